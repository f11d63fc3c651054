/*
 * Maps names used in data files to C++ types, fields and operations, and decodes parsed data into
 * objects through them. Registration fills the lookup tables and throws std::logic_error on a
 * conflict, while bad data is reported through a DecodeError or error string and a false return.
 * BindFields drives the fields, whose record values come back to it through DecodeRecord;
 * BindCallbacks turns call entries into closures. The decoders in detail describe what went wrong,
 * and their callers prefix the path on the way out, so a message ends up naming the full place in
 * the data. Describe and Verify report on the tables themselves.
 */
#include "platform/assets/Registry.hpp"

#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"
#include "platform/scene/Scene.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cxxabi.h>
#include <limits>

namespace platform
{
namespace
{
// Falls back to the mangled name when the ABI call fails, so callers get some text in either case.
std::string Demangle(const char* mangled)
{
    // The returned buffer is malloc'd and owned here, so it is copied into the string before free;
    // free accepts null after a failure. The 10 characters erased below are the length of
    // "platform::", and only a leading one goes: a template argument keeps its namespace.
    int status = 0;
    char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = (status == 0 && d) ? d : mangled;
    std::free(d);
    // The runtime's own types read better without their namespace ("Collider").
    if (name.rfind("platform::", 0) == 0)
        name.erase(0, 10);
    return name;
}
} // namespace

std::string DemangledName(const std::type_info& type)
{
    return Demangle(type.name());
}

// Linear, exact-case search that gives the first match, or null when the type has no such field;
// BindFields relies on the null to spot misspelled keys.
const FieldBase* TypeInfo::FindField(std::string_view fieldName) const
{
    for (const FieldBase* f : fields)
        if (f->Name() == fieldName)
            return f;
    return nullptr;
}

namespace detail
{
// Only logs and returns, so the operation is skipped and the code that invoked it carries on.
void ReportNoEngine(const std::string& operation)
{
    Log::Error("Operation " + operation +
               " was invoked from a file loaded before any scene; it needs the engine");
}
} // namespace detail

Registry::Registry()
{
    // Operations of the runtime's own types, present before any game type is registered. Their
    // owners are not entries in the type table, which is why OwnerName, Add and BindCallbacks
    // treat the three names specially.
    AddOperation<GameObject>("SetActive", &GameObject::SetActive);
    // Goes through the scene that holds the object instead of deleting it directly.
    AddOperation<GameObject>("Destroy", [](GameObject& o) { o.GetScene().Destroy(&o); });
    // Registered once for Component; BindCallbacks falls back to this owner, so a call naming a
    // registered component type reaches it too.
    AddOperation<Component>("SetEnabled", &Component::SetEnabled);
    AddOperation<Transform>("SetPosition", &Transform::SetPosition);
    AddOperation<Transform>("SetLocalPosition", &Transform::SetLocalPosition);
    AddOperation<Transform>("SetLocalScale", &Transform::SetLocalScale);
    AddOperation<Transform>("SetRotation", &Transform::SetRotation);
    AddOperation<Transform>("SetLocalRotation", &Transform::SetLocalRotation);
    // Global operations belong to a group name instead of an object type, and a call reaches them
    // by giving the group as "component" and leaving out "target".
    AddGlobalOperation("Log", "Info", [](const std::string& text) { Log::Info(text); });
    AddGlobalOperation("Log", "Warning", [](const std::string& text) { Log::Warning(text); });
    AddGlobalOperation("Log", "Error", [](const std::string& text) { Log::Error(text); });
    // The Engine parameter is not part of the data: the only argument a file supplies is the scene
    // name, or the index below.
    AddGlobalOperation("Scene", "Load", [](Engine& e, const std::string& name) { e.LoadScene(name); });
    AddGlobalOperation("Scene", "LoadIndex", [](Engine& e, int index) { e.LoadScene(index); });
}

Registry::~Registry() = default;

// All checks come before the first change, so a throw leaves the tables as they were. Both the
// name and the C++ type must be new, which keeps the two lookups one to one.
TypeInfo& Registry::Add(TypeKind kind, std::string name, std::type_index type)
{
    if (name.empty())
        throw std::logic_error("a registered type needs a name");
    if (byName_.count(name))
        throw std::logic_error("type name \"" + name + "\" is registered twice");
    if (byType_.count(type))
        throw std::logic_error("the C++ type of \"" + name + "\" is already registered as \"" +
                               byType_.at(type)->name + "\"");
    // These names are resolved without the type table in BindCallbacks, so a registered type using
    // one could not be reached there.
    if (name == "GameObject" || name == "Transform" || name == "Component")
        throw std::logic_error("\"" + name + "\" is a runtime name");
    // Each TypeInfo has its own heap allocation, so the raw pointers in the two maps and in order_
    // stay valid when types_ grows. The name is moved from here on; use t.name.
    types_.push_back(std::make_unique<TypeInfo>(kind, std::move(name), type));
    TypeInfo& t = *types_.back();
    byName_[t.name] = &t;
    byType_.emplace(type, &t);
    order_.push_back(&t);
    return t;
}

// Gives the owner half of an operation's key. Assets, records, bases and enums are refused,
// because a call's target is an object, its transform or one of its components.
std::string Registry::OwnerName(std::type_index type) const
{
    if (type == typeid(GameObject))
        return "GameObject";
    if (type == typeid(Transform))
        return "Transform";
    if (type == typeid(Component))
        return "Component";
    const TypeInfo* t = Find(type);
    if (!t || t->kind != TypeKind::Component)
        throw std::logic_error("operations belong to GameObject, Transform, Component or a registered "
                               "component type; " +
                               Demangle(type.name()) + " is none");
    return t->name;
}

// The key is "Owner.Name", such as "Transform.SetPosition", so two owners may share an operation
// name but one owner cannot overload it.
void Registry::AddOperationInfo(OperationInfo op)
{
    std::string key = op.owner + "." + op.name;
    if (operations_.count(key))
        throw std::logic_error("operation " + key + " is registered twice");
    operations_.emplace(std::move(key), std::move(op));
}

const TypeInfo* Registry::Find(std::string_view name) const
{
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : it->second;
}

const TypeInfo* Registry::Find(std::type_index type) const
{
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

// Builds the same "Owner.Name" key as AddOperationInfo; null means no such operation. There is no
// fallback to Component here, callers do that themselves.
const OperationInfo* Registry::FindOperation(std::string_view owner, std::string_view name) const
{
    std::string key;
    key.reserve(owner.size() + name.size() + 1);
    key.append(owner).append(".").append(name);
    auto it = operations_.find(key);
    return it == operations_.end() ? nullptr : &it->second;
}

// A name for messages that works for unregistered types too: the registered name first, then the
// demangled C++ one. It does not throw, unlike OwnerName.
std::string Registry::LabelOf(std::type_index type) const
{
    if (const TypeInfo* t = Find(type))
        return t->name;
    if (type == typeid(GameObject))
        return "GameObject";
    return Demangle(type.name());
}

// Returns null for an unknown name and also for a registered type that is not an asset, such as a
// component.
std::shared_ptr<Asset> Registry::CreateAsset(std::string_view typeName, std::string name) const
{
    const TypeInfo* t = Find(typeName);
    if (!t || t->kind != TypeKind::Asset)
        return nullptr;
    std::shared_ptr<Asset> a = t->createAsset();
    // Points at the registry's own string instead of copying it, so the registry has to outlive
    // the asset.
    a->typeName_ = &t->name;
    a->name_ = std::move(name);
    return a;
}

namespace
{
const char* KindName(TypeKind k)
{
    switch (k)
    {
    case TypeKind::Component:
        return "component";
    case TypeKind::Asset:
        return "asset";
    case TypeKind::Record:
        return "record";
    case TypeKind::Base:
        return "base";
    case TypeKind::Enum:
        return "enum";
    }
    // Reached only by a value outside the enum; the switch has no default.
    return "?";
}

// Each part brings its own leading comma, so the text can follow a type label directly. A required
// field with min 0 and max 1 gives ", required, range [0, 1]", and a field without rules gives an
// empty string.
std::string RulesText(const FieldRules& r)
{
    std::string s;
    auto add = [&](const std::string& part) { s += ", " + part; };
    if (r.required)
        add("required");
    if (r.nonEmpty)
        add("non-empty");
    if (r.hasMin && r.hasMax)
        add("range [" + FormatNumber(r.min) + ", " + FormatNumber(r.max) + "]");
    else if (r.hasMin)
        add("min " + FormatNumber(r.min));
    else if (r.hasMax)
        add("max " + FormatNumber(r.max));
    return s;
}

// Lists the valid names to make a typo easy to spot, for example: unknown field "sped" (Door has:
// speed, angle).
std::string UnknownField(const TypeInfo& type, const std::string& key)
{
    std::string known;
    for (const FieldBase* f : type.fields)
        known += (known.empty() ? "" : ", ") + f->Name();
    return "unknown field \"" + key + "\" (" + type.name +
           (known.empty() ? " has no fields)" : " has: " + known + ")");
}
} // namespace

// Types appear in registration order, operations sorted by key because they live in a map.
std::string Registry::Describe() const
{
    std::string out;
    for (const TypeInfo* t : order_)
    {
        out += std::string(KindName(t->kind)) + " " + t->name;
        // An enum takes a single line, such as "enum Mode: Off, On", and skips the field and check
        // output below.
        if (t->kind == TypeKind::Enum)
        {
            out += ":";
            for (size_t i = 0; i < t->enumValues.size(); ++i)
                out += (i ? ", " : " ") + t->enumValues[i].first;
            out += "\n";
            continue;
        }
        out += "\n";
        for (const FieldBase* f : t->fields)
            out += "  " + f->Name() + ": " + f->TypeLabel(*this, nullptr) + RulesText(f->Rules()) + "\n";
        if (!t->checks.empty())
            out += "  (" + std::to_string(t->checks.size()) + " check" + (t->checks.size() > 1 ? "s" : "") +
                   ")\n";
    }
    out += "operations\n";
    for (const auto& [key, op] : operations_)
    {
        out += "  " + key + "(" + (op.takesArg ? op.argLabel(*this, nullptr) : std::string()) + ")";
        if (!op.needsTarget)
            out += ", no target";
        out += "\n";
    }
    return out;
}

// Returns one line per unregistered type that a field or operation argument refers to, empty when
// there is none. Run it once registration is finished: a type may be used by a field before it is
// registered itself.
std::string Registry::Verify() const
{
    std::vector<std::string> missing;
    std::string out;
    for (const TypeInfo* t : order_)
        for (const FieldBase* f : t->fields)
        {
            missing.clear();
            // Called for its side effect of filling `missing`; the label it returns is dropped.
            // The list is cleared before each field so that a name is reported against the right
            // one.
            f->TypeLabel(*this, &missing);
            for (const std::string& m : missing)
                out += t->name + "." + f->Name() + ": type " + m + " is not registered\n";
        }
    for (const auto& [key, op] : operations_)
        if (op.takesArg)
        {
            missing.clear();
            op.argLabel(*this, &missing);
            for (const std::string& m : missing)
                out += "operation " + key + ": type " + m + " is not registered\n";
        }
    return out;
}

// Fills `object` from layered sources, where a later source overrides an earlier one field by
// field. With {"speed": 1, "angle": 90} followed by {"speed": 3}, speed becomes 3 and angle stays
// 90. On failure `error` holds the source index and path, and fields decoded before the failing
// one keep their new values.
bool Registry::BindFields(const TypeInfo& type, void* object, std::span<const BindSource> sources,
                          std::initializer_list<std::string_view> reserved, DecodeError& error) const
{
    const int count = static_cast<int>(sources.size());
    // Checks the keys of all sources before anything is written, so an unknown key fails with the
    // object untouched. Reserved names are keys the caller handles itself.
    for (int s = 0; s < count; ++s)
    {
        const DataValue& data = *sources[s].data;
        error.source = s;
        if (!data.IsObject())
            return error.Expected("an object", data);
        for (const auto& member : data.Members())
        {
            if (std::find(reserved.begin(), reserved.end(), member.first) != reserved.end())
                continue;
            if (!type.FindField(member.first))
            {
                error.path.clear();
                return error.Fail(UnknownField(type, member.first));
            }
        }
    }
    for (const FieldBase* f : type.fields)
    {
        const DataValue* value = nullptr;
        int from = 0;
        // Searches from the last source back and stops at the first hit. A key present with the
        // value null counts as found: it hides earlier sources, satisfies `required`, and is left
        // to Decode to accept or refuse.
        for (int s = count - 1; s >= 0 && !value; --s)
            if ((value = sources[s].data->Find(f->Name())))
                from = s;
        error.source = from;
        if (!value)
        {
            // An absent optional field keeps whatever value the object already holds, normally its
            // default.
            if (f->Rules().required)
            {
                error.path = "." + f->Name();
                return error.Fail("missing required field");
            }
        }
        else if (!f->Decode(object, *value, *sources[from].context, error))
        {
            // Set again because decoding a nested record runs BindFields with the same error
            // object, which overwrites `source` with its own index 0.
            error.source = from;
            error.Prefix("." + f->Name());
            return false;
        }
        // Runs for absent fields as well, so a default that breaks the field's own rules is
        // reported too.
        if (!f->Validate(object, error))
        {
            error.source = from;
            error.Prefix("." + f->Name());
            return false;
        }
    }
    // These checks see the whole object and may compare fields, so they wait until all fields are
    // decoded and valid. A problem belongs to no single field, hence the empty path and source 0.
    for (const auto& check : type.checks)
    {
        std::string problem = check(object);
        if (!problem.empty())
        {
            error.source = 0;
            error.path.clear();
            return error.Fail(problem);
        }
    }
    return true;
}

// Runs the functions in list order and stops at the first that returns a non-empty problem; later
// ones are not called.
bool Registry::RunLoaded(const TypeInfo& type, Asset& asset, std::string& error) const
{
    for (const auto& fn : type.loaded)
    {
        // assetObject converts the Asset pointer to the object pointer these functions take.
        std::string problem = fn(type.assetObject(&asset));
        if (!problem.empty())
        {
            error = problem;
            return false;
        }
    }
    return true;
}

namespace
{
// Names for an error message, in key order. It compares op.owner instead of a key prefix, and
// gives "none" for an owner without operations.
std::string OperationsOf(const std::map<std::string, OperationInfo, std::less<>>& ops, std::string_view owner)
{
    std::string list;
    for (const auto& [key, op] : ops)
        if (op.owner == owner)
            list += (list.empty() ? "" : ", ") + op.name;
    return list.empty() ? "none" : list;
}
} // namespace

// Resolves each entry to an operation, a target and a decoded argument, then adds the closure that
// op->bind makes. On failure `out` keeps the calls bound before the bad entry, so callers should
// discard it.
bool Registry::BindCallbacks(const DataValue& value, CallbackList& out, BindContext& ctx,
                             DecodeError& e) const
{
    // Cleared before the null test, so null empties a list that already held calls.
    out = CallbackList();
    if (value.IsNull())
        return true;
    if (!value.IsArray())
        return e.Expected("an array of calls", value);
    const auto& entries = value.Items();
    for (size_t i = 0; i < entries.size(); ++i)
    {
        const DataValue& entry = entries[i];
        const std::string at = "[" + std::to_string(i) + "]";
        // Default place for errors in this entry; branches below narrow it to ".op", ".component"
        // or ".target" where one key is to blame.
        e.path = at;
        if (!entry.IsObject())
            return e.Expected("a call {\"target\", \"component\", \"op\", \"arg\"}", entry);
        // Unknown keys are refused so that a misspelled "arg" or "target" does not quietly change
        // what the call does.
        for (const auto& m : entry.Members())
            if (m.first != "target" && m.first != "component" && m.first != "op" && m.first != "arg")
                return e.Fail("unknown key \"" + m.first + "\" in a call (keys: target, component, op, arg)");
        const DataValue* opName = entry.Find("op");
        const DataValue* component = entry.Find("component");
        const DataValue* targetRef = entry.Find("target");
        const DataValue* arg = entry.Find("arg");
        if (!opName || !opName->IsString())
        {
            e.path = at + ".op";
            return e.Expected("an operation name", opName ? *opName : DataValue());
        }
        if (component && !component->IsString())
        {
            e.path = at + ".component";
            return e.Expected("a type name", *component);
        }
        const std::string& name = opName->AsString();
        const OperationInfo* op = nullptr;
        Trackable* target = nullptr;
        GameObject* object = nullptr;
        // "target": null means the same as no target, whereas "component": null was already
        // refused above.
        if (targetRef && !targetRef->IsNull())
        {
            if (!detail::DecodeObjectRef(*targetRef, object, ctx, e))
            {
                e.path = at + ".target";
                return false;
            }
        }
        // Without an object only a global operation can run, and "component" is read as its group.
        if (!object)
        {
            std::string group = component ? component->AsString() : std::string();
            op = FindOperation(group, name);
            if (!op)
            {
                // Tells a forgotten target from a wrong name: {"op": "SetActive"} has no group and
                // is reported as GameObject.SetActive needing a target, while an unheard-of group
                // is an unknown operation.
                if (group.empty() || group == "GameObject" || group == "Transform" || Find(group))
                    return e.Fail("operation " + (group.empty() ? "GameObject" : group) + "." + name +
                                  " needs a target (\"target\": \"#id\")");
                return e.Fail("unknown operation " + group + "." + name);
            }
            if (op->needsTarget)
                return e.Fail("operation " + group + "." + name + " needs a target (\"target\": \"#id\")");
        }
        else
        {
            // With a target, "component" defaults to the object itself, so {"target": "#door",
            // "op": "SetActive"} acts on the GameObject.
            std::string owner = component ? component->AsString() : std::string("GameObject");
            if (owner == "GameObject")
                target = object;
            else if (owner == "Transform")
                target = &object->transform();
            else
            {
                const TypeInfo* t = Find(owner);
                if (!t || t->kind != TypeKind::Component)
                {
                    e.path = at + ".component";
                    // A group such as "Log" is not a component type, so a target on Log.Info ends
                    // up here and gets the more exact message.
                    if (FindOperation(owner, name))
                        return e.Fail("operation " + owner + "." + name + " takes no target");
                    return e.Fail("unknown component type \"" + owner + "\"");
                }
                Component* c = t->findOn(*object);
                if (!c)
                {
                    e.path = at + ".target";
                    return detail::MissingComponent(*targetRef, *object, owner, ctx, e);
                }
                target = c;
            }
            op = FindOperation(owner, name);
            // The type's own operation wins over one shared by all components. GameObject and
            // Transform are left out, so they do not pick up SetEnabled this way.
            if (!op && owner != "GameObject" && owner != "Transform")
                op = FindOperation("Component", name);
            if (!op)
            {
                e.path = at + ".op";
                return e.Fail(owner + " has no operation \"" + name +
                              "\" (it has: " + OperationsOf(operations_, owner) + ")");
            }
        }
        // Uses op->owner because the fallback may have changed it: Door.SetEnabled is reported as
        // Component.SetEnabled.
        if (op->takesArg && !arg)
            return e.Fail("operation " + op->owner + "." + name + " takes an argument (" +
                          op->argLabel(*this, nullptr) + ")");
        if (!op->takesArg && arg)
            return e.Fail("operation " + op->owner + "." + name + " takes no argument");
        std::function<void()> call;
        // Emptied so that bind reports a path relative to the argument; the prefix then makes
        // something like "[2].arg.y".
        e.path.clear();
        if (!op->bind(target, arg, ctx, e, call))
        {
            e.Prefix(at + ".arg");
            return false;
        }
        out.AddListener(std::move(call));
    }
    e.path.clear();
    return true;
}

namespace detail
{
// No conversion from other kinds: the string "5" and true are both refused. `out` is written only
// on success, as in the two decoders below.
bool DecodeNumber(const DataValue& v, double& out, DecodeError& e)
{
    if (!v.IsNumber())
        return e.Expected("a number", v);
    out = v.AsNumber();
    return true;
}

bool DecodeFloat(const DataValue& v, float& out, DecodeError& e)
{
    double d = 0;
    if (!DecodeNumber(v, d, e))
        return false;
    // Tested before the cast, since a value like 1e39 is a valid double but has no finite float.
    // Excess precision is simply rounded.
    if (!FitsFloat(d))
    {
        const std::string max = FormatNumber(double(std::numeric_limits<float>::max()));
        return e.Fail(FormatNumber(d) + " does not fit this number field (-" + max + " to " + max + ")");
    }
    out = static_cast<float>(d);
    return true;
}

// Accepts numbers with no fractional part, so 3.0 reads as 3 and 2.5 is refused. NaN fails the
// first test because it never equals itself. With limits 0 and 255, the value 256 gives "256 does
// not fit this integer field (0 to 255)".
bool DecodeInteger(const DataValue& v, long long lo, long long hi, long long& out, DecodeError& e)
{
    if (!v.IsNumber() || v.AsNumber() != std::floor(v.AsNumber()))
        return e.Expected("an integer", v);
    double d = v.AsNumber();
    // double(LLONG_MAX) rounds up to 2^63, which no long long holds.
    if (d < double(lo) || d > double(hi) || d >= 9223372036854775808.0)
        return e.Fail(FormatNumber(d) + " does not fit this integer field (" + std::to_string(lo) + " to " +
                      std::to_string(hi) + ")");
    out = static_cast<long long>(d);
    return true;
}

namespace
{
// An array of `min` to `max` numbers that floats hold. A number beyond the float range is named
// by `parts` (".y"); anything else is the `expected` shape.
bool Floats(const DataValue& v, float* out, size_t minCount, size_t maxCount, const char* const* parts,
            std::string_view expected, DecodeError& e)
{
    // The count and the kinds are checked before any number is converted, so a wrong shape is
    // reported as such even when an earlier element is also out of range.
    if (!v.IsArray() || v.Items().size() < minCount || v.Items().size() > maxCount)
        return e.Expected(expected, v);
    for (size_t i = 0; i < v.Items().size(); ++i)
        if (!v.Items()[i].IsNumber())
            return e.Expected(expected, v);
    // `out` may be partly written on failure, which is why the callers decode into a local array.
    // Elements beyond the given count are not touched.
    for (size_t i = 0; i < v.Items().size(); ++i)
        if (!DecodeFloat(v.Items()[i], out[i], e))
        {
            e.path = parts[i];
            return false;
        }
    return true;
}

// Indexed by element; a Vec2 uses only the first two.
constexpr const char* kXyz[] = {".x", ".y", ".z"};
constexpr const char* kRgba[] = {".r", ".g", ".b", ".a"};
} // namespace

bool DecodeVec2(const DataValue& v, Vec2& out, DecodeError& e)
{
    float f[2];
    if (!Floats(v, f, 2, 2, kXyz, "[x, y]", e))
        return false;
    out = {f[0], f[1]};
    return true;
}

bool DecodeVec3(const DataValue& v, Vec3& out, DecodeError& e)
{
    float f[3];
    if (!Floats(v, f, 3, 3, kXyz, "[x, y, z]", e))
        return false;
    out = {f[0], f[1], f[2]};
    return true;
}

// Data holds Euler angles in degrees, not the four quaternion components, so an array of four
// numbers is refused.
bool DecodeQuat(const DataValue& v, Quat& out, DecodeError& e)
{
    float f[3];
    if (!Floats(v, f, 3, 3, kXyz, "Euler angles in degrees [x, y, z]", e))
        return false;
    out = Quat::Euler(f[0], f[1], f[2]);
    return true;
}

bool DecodeColor(const DataValue& v, Color& out, DecodeError& e)
{
    constexpr std::string_view expected = "a colour \"#rrggbb\", \"#rrggbbaa\" or [r, g, b, a]";
    if (v.IsString())
    {
        if (Color::FromHex(v.AsString().c_str(), out))
            return true;
        return e.Expected(expected, v);
    }
    // Starts at 1 so that [r, g, b] without alpha comes out opaque; Floats leaves the fourth
    // element alone.
    float f[4] = {1, 1, 1, 1};
    if (!Floats(v, f, 3, 4, kRgba, expected, e))
        return false;
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

// Matches the exact registered name. Numbers are refused even when they equal an enumerator's
// value, and any failure lists the accepted names.
bool DecodeEnum(const DataValue& v, std::type_index type, long long& out, BindContext& ctx, DecodeError& e)
{
    const TypeInfo* t = ctx.Types().Find(type);
    if (!t || t->kind != TypeKind::Enum)
        return e.Fail("enum type " + ctx.Types().LabelOf(type) + " is not registered");
    if (v.IsString())
        for (const auto& [name, value] : t->enumValues)
            if (name == v.AsString())
            {
                out = value;
                return true;
            }
    std::string names;
    for (const auto& [name, value] : t->enumValues)
        names += (names.empty() ? "" : ", ") + name;
    return e.Expected("one of " + names + " (" + t->name + ")", v);
}

// A record is bound like a top-level object but from a single source and with no reserved keys, so
// its unknown keys, required fields and checks follow the same rules. Fields missing from the data
// keep what `out` already holds.
bool DecodeRecord(const DataValue& v, std::type_index type, void* out, BindContext& ctx, DecodeError& e)
{
    const TypeInfo* t = ctx.Types().Find(type);
    if (!t || t->kind != TypeKind::Record)
        return e.Fail("type " + ctx.Types().LabelOf(type) + " is not registered as a record");
    if (!v.IsObject())
        return e.Expected("an object (" + t->name + ")", v);
    BindSource source{&v, &ctx};
    return ctx.Types().BindFields(*t, out, std::span<const BindSource>(&source, 1), {}, e);
}

// Null is a valid reference to nothing: it succeeds with `out` null, so callers must test the
// pointer as well as the result. The text goes to ResolveObject with its "#".
bool DecodeObjectRef(const DataValue& v, GameObject*& out, BindContext& ctx, DecodeError& e)
{
    out = nullptr;
    if (v.IsNull())
        return true;
    if (!v.IsString() || v.AsString().empty() || v.AsString()[0] != '#')
        return e.Expected("a reference \"#id\"", v);
    std::string problem;
    out = ctx.ResolveObject(v.AsString(), problem);
    if (!out)
        return e.Fail(problem);
    return true;
}

// Names both the reference as written and the object it led to, since the reference was valid and
// only the component is absent.
bool MissingComponent(const DataValue& v, const GameObject& o, const std::string& what, BindContext& ctx,
                      DecodeError& e)
{
    return e.Fail(v.Describe() + " (object \"" + ctx.Describe(o) + "\") has no " + what);
}

// Succeeds with an empty pointer on null, like DecodeObjectRef; a path that fails to load is an
// error.
bool DecodeAssetRef(const DataValue& v, std::shared_ptr<Asset>& out, BindContext& ctx, DecodeError& e)
{
    out = nullptr;
    if (v.IsNull())
        return true;
    if (!v.IsString())
        return e.Expected("an asset path", v);
    std::string problem;
    out = ctx.LoadAsset(v.AsString(), problem);
    if (!out)
        return e.Fail(problem);
    return true;
}

bool WrongAssetType(const DataValue& v, const Asset& got, const std::string& expected, DecodeError& e)
{
    std::string kind = dynamic_cast<const TemplateAsset*>(&got) ? std::string("a template")
                                                                : "an asset of type " + got.TypeName();
    return e.Fail("expected an asset of type " + expected + ", " + v.Describe() + " is " + kind);
}

// The root check is handed on to LoadTemplate, so a template with an unsuitable root fails here,
// while the file loads, and not when it is used.
bool DecodeTemplateRef(const DataValue& v, TemplateRef& out, bool (*rootCheck)(GameObject&),
                       std::string_view rootLabel, BindContext& ctx, DecodeError& e)
{
    out = nullptr;
    if (v.IsNull())
        return true;
    if (!v.IsString())
        return e.Expected("a template path", v);
    std::string problem;
    out = ctx.LoadTemplate(v.AsString(), rootCheck, rootLabel, problem);
    if (!out)
        return e.Fail(problem);
    return true;
}

// A type registered under another kind counts as missing too, for example an enum used where a
// record is expected. `missing` may be null when only the label is wanted, as in Describe; Verify
// passes a list to collect the names.
std::string RegisteredLabel(const Registry& r, std::type_index type, TypeKind kind,
                            std::vector<std::string>* missing)
{
    const TypeInfo* t = r.Find(type);
    if (t && t->kind == kind)
        return t->name;
    std::string name = r.LabelOf(type);
    if (missing)
        missing->push_back(name);
    return "unregistered " + name;
}
} // namespace detail
} // namespace platform
