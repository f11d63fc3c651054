/*
 * Turns parsed scene files and templates into live objects in two phases. Building walks the data
 * depth first, creates the objects, attaches their components and queues each component's data in
 * pending_; Bind then fills in the component fields. Because of that order a reference can name an
 * object that appears later in the file. Each file or template instance gets a scope of its own,
 * so ids and names in one do not clash with those in another. Queued entries point into the data
 * and the scopes, so both must live until Bind has run. The first failure stops the work with a
 * message in error_, and objects already created are not removed here.
 */
#include "platform/assets/SceneBuilder.hpp"

#include "platform/scene/Scene.hpp"

#include <algorithm>
#include <unordered_map>

namespace platform
{
namespace
{
// Other keys are refused, so that a misspelt one is reported instead of silently ignored.
// "template" is absent because BuildObject hands such data to BuildInstance before it checks this
// list.
constexpr std::string_view kObjectKeys[] = {"id",       "name",  "active",     "persistent", "position",
                                            "rotation", "scale", "components", "children"};
constexpr std::string_view kInstanceKeys[] = {"template", "overrides",  "id",       "name",
                                              "active",   "persistent", "position", "rotation",
                                              "scale",    "components", "children"};

template <size_t N>
bool IsOneOf(std::string_view key, const std::string_view (&keys)[N])
{
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}

template <size_t N>
std::string KeyList(const std::string_view (&keys)[N])
{
    std::string s;
    for (std::string_view k : keys)
        s += (s.empty() ? "" : ", ") + std::string(k);
    return s;
}

// Climbs from the object to its root and joins the names in reverse: a Hand under Arm under Body
// gives "Body/Arm/Hand". It reads the current names, so an instance's new name shows up as soon as
// it is set.
std::string PathOf(const GameObject& o)
{
    std::vector<const std::string*> names;
    for (const Transform* t = &o.transform(); t; t = t->Parent())
        names.push_back(&t->gameObject().Name());
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        path += (path.empty() ? "" : "/") + **it;
    return path;
}

// The name an object will get: its "name", else its "id", else the default.
std::string NameIn(const DataValue& data)
{
    // A name of the wrong type is passed over here and reported later by ApplyObjectKeys.
    if (const DataValue* n = data.Find("name"); n && n->IsString())
        return n->AsString();
    if (const DataValue* id = data.Find("id"); id && id->IsString())
        return id->AsString();
    return "GameObject";
}
} // namespace

// Holds the ids and names of one file's objects and resolves references among them. Two instances
// of one template have separate scopes and can therefore use the same ids. Queued component data
// points to its scope as the binding context.
struct SceneBuilder::Scope final : BindContext
{
    // A template instance's scope also knows the scope placing it, the parent it was placed
    // under and the name it was given, so that messages can name the instance.
    Scope(SceneBuilder& builder, std::string file, const Scope* outer = nullptr, Transform* parent = nullptr,
          std::string instance = {})
        : b(builder), file(std::move(file)), outer(outer), parent(parent), instance(std::move(instance))
    {
    }

    SceneBuilder& b;
    std::string file; // the file whose objects this scope holds
    // Null for a scene file and for a template built on its own; otherwise the scope of the file
    // that places the instance.
    const Scope* outer;
    // Null when the instance is placed at the top level.
    Transform* parent;
    std::string instance;

    // How messages name the scope: put together only for a message, since the path of a deep
    // instance is long.
    std::string Where() const
    {
        if (!outer)
            return file;
        // For an instance Door under House this gives: door file (instance "House/Door" in level
        // file). Only the nearest placing file is named, not the whole chain.
        return file + " (instance \"" + (parent ? PathOf(parent->gameObject()) + "/" : std::string()) +
               instance + "\" in " + outer->file + ")";
    }
    // Ids are unique within a scope; ApplyObjectKeys refuses a second use.
    std::unordered_map<std::string, GameObject*> ids;
    // Every object's name as it was built, indexed only when a reference first looks one up:
    // most scopes (a visitor spawned) resolve no name at all.
    std::vector<std::pair<std::string, GameObject*>> named;
    // How many entries of named are already in names, so a later lookup adds just the new ones.
    size_t indexed = 0;
    std::unordered_map<std::string, GameObject*> names; // null: the name is not unique

    const Registry& Types() const override { return b.db_.Types(); }

    // Drops the leading marker character, finds the part before the first slash by id or else by
    // name, and follows the rest down the hierarchy. Failure gives null and sets error.
    GameObject* ResolveObject(const std::string& ref, std::string& error) override
    {
        std::string_view body(ref);
        // The first character is removed unread, so ref must not be empty.
        body.remove_prefix(1);
        const size_t slash = body.find('/');
        const std::string head(body.substr(0, slash));
        if (head.empty())
        {
            error = "reference \"" + ref + "\" names no object";
            return nullptr;
        }
        GameObject* o = nullptr;
        // An id wins over a name: if one object has the id "door" and another is named "door", the
        // first is meant. Names are indexed only after the id lookup has failed.
        if (auto it = ids.find(head); it != ids.end())
            o = it->second;
        else if (auto n = (IndexNames(), names.find(head)); n != names.end())
        {
            // A null entry means the name exists but is shared, which deserves a different message
            // from a name that is not found.
            if (!n->second)
            {
                error = "reference \"" + ref + "\" is ambiguous: several objects of " + file +
                        " are named \"" + head + "\"; give the one you mean an \"id\"";
                return nullptr;
            }
            o = n->second;
        }
        if (!o)
        {
            error =
                "reference \"" + ref + "\" names no object of " + file + " (no id or name \"" + head + "\")";
            return nullptr;
        }
        if (slash != std::string_view::npos)
        {
            // Only the first part is looked up in this scope. The rest goes through the transform
            // tree, so it can reach children that a nested template built and that have no entry
            // here.
            std::string_view rest = body.substr(slash + 1);
            Transform* t = o->transform().Find(rest);
            if (!t)
            {
                error = "reference \"" + ref + "\": object \"" + PathOf(*o) + "\" has no child \"" +
                        std::string(rest) + "\"";
                return nullptr;
            }
            o = &t->gameObject();
        }
        return o;
    }

    std::string Describe(const GameObject& o) const override { return PathOf(o); }

    std::shared_ptr<Asset> LoadAsset(const std::string& path, std::string& error) override
    {
        return b.db_.Load(path, error);
    }

    TemplateRef LoadTemplate(const std::string& path, bool (*rootCheck)(GameObject&),
                             std::string_view rootLabel, std::string& error) override
    {
        return b.db_.ProvenTemplate(path, rootCheck, rootLabel, error);
    }

    Engine* GetEngine() override { return &b.scene_.GetEngine(); }

    // Stores the object's address, so it must stay alive until the references are bound.
    void AddName(const std::string& name, GameObject& o) { named.emplace_back(name, &o); }
    // The first object with a name is stored, and a second, different one turns the entry to null.
    // A third finds null, which also differs from it, so the entry stays null.
    void IndexNames()
    {
        for (; indexed < named.size(); ++indexed)
        {
            auto& [name, o] = named[indexed];
            auto [it, inserted] = names.try_emplace(name, o);
            if (!inserted && it->second != o)
                it->second = nullptr;
        }
    }
};

// A component that is attached but whose fields are not yet filled in. owner lets overrides pick
// out the components of an instance's root.
struct SceneBuilder::Pending
{
    Component* component;
    const TypeInfo* type;
    GameObject* owner;
    // The component's own data, then any overrides from the file placing its template.
    std::vector<BindSource> sources;
};

// Appends a name to the builder's path of the object being built for as long as it lives.
class SceneBuilder::Named
{
public:
    // Remembers the old length, so the destructor can cut the path back. Adding Arm to "Body"
    // gives "Body/Arm" with a mark of 4; an empty path gets no slash.
    Named(std::string& path, std::string_view name) : path_(path), mark_(path.size())
    {
        if (mark_)
            path_ += '/';
        path_ += name;
    }
    // Right only if later Named objects are gone first, which holds as long as they are locals.
    ~Named() { path_.resize(mark_); }
    Named(const Named&) = delete;
    Named& operator=(const Named&) = delete;

private:
    std::string& path_;
    size_t mark_;
};

// Counts the levels of objects being built, across the builders of templates proven on the way.
class SceneBuilder::Level
{
public:
    // The counter belongs to the database, not to one builder. The destructor lowers it on each
    // early return too.
    explicit Level(int& depth) : depth_(depth) { ++depth_; }
    ~Level() { --depth_; }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;

private:
    int& depth_;
};

SceneBuilder::SceneBuilder(AssetDatabase& db, Scene& scene) : db_(db), scene_(scene) {}

// Defined here because destroying the scopes and pending entries needs their full types, which
// only this source has.
SceneBuilder::~SceneBuilder() = default;

// Returns false so that callers can return its result directly. The message uses path_ as it is
// now, so a Named for the object has to be alive at the call.
bool SceneBuilder::Fail(const Scope& scope, const std::string& message)
{
    error_ = scope.Where() + ": object \"" + path_ + "\": " + message;
    return false;
}

// Builds a file's objects without binding their fields. The data is not copied: queued components
// point into it until Bind.
bool SceneBuilder::AddSceneFile(const std::string& file, const DataValue& data)
{
    scopes_.push_back(std::make_unique<Scope>(*this, file));
    Scope& scope = *scopes_.back();
    if (!data.IsObject())
    {
        error_ = file + ": expected {\"objects\": [...]}, got " + data.Describe();
        return false;
    }
    for (const auto& m : data.Members())
        if (m.first != "objects")
        {
            error_ = file + ": unknown key \"" + m.first + "\" (a scene file has \"objects\")";
            return false;
        }
    const DataValue* objects = data.Find("objects");
    // A file without "objects" is a valid, empty scene.
    if (!objects)
        return true;
    if (!objects->IsArray())
    {
        error_ = file + ": \"objects\" must be an array, got " + objects->Describe();
        return false;
    }
    for (size_t i = 0; i < objects->Items().size(); ++i)
        if (!BuildObject(objects->Items()[i], nullptr, scope, {"objects", i}))
            return false;
    return true;
}

// Builds one template as the outermost one, with no placing scope. The caller keeps tpl alive
// until Bind, since only nested templates are added to held_.
GameObject* SceneBuilder::AddTemplate(const TemplateAsset& tpl, Transform* parent)
{
    scopes_.push_back(std::make_unique<Scope>(*this, tpl.Path()));
    // Starts from the parent's path, so that messages give the full place of each object in the
    // scene.
    path_ = parent ? PathOf(parent->gameObject()) : std::string();
    // Listed while it is being built, so that an instance of the same template further down is
    // noticed.
    instancing_.push_back(&tpl);
    GameObject* root = BuildObject(tpl.Data(), parent, *scopes_.back(), {"root"});
    instancing_.pop_back();
    return root;
}

std::string SceneBuilder::Slot::Name() const
{
    // An index of -1 marks a slot that is not in a list: "root" stays as it is, while the third
    // child is "children[2]".
    return index == size_t(-1) ? std::string(list) : std::string(list) + "[" + std::to_string(index) + "]";
}

// Creates an object and then, through AddChildren, everything below it. Its components are queued
// before those of its children.
GameObject* SceneBuilder::BuildObject(const DataValue& data, Transform* parent, Scope& scope, Slot slot)
{
    if (!data.IsObject())
    {
        // There is no name to show yet, so the slot, such as "children[2]", stands in for it.
        Named at(path_, slot.Name());
        Fail(scope, "expected an object, got " + data.Describe());
        return nullptr;
    }
    // An instance is counted once, as the template's root it builds.
    if (data.Find("template"))
        return BuildInstance(data, parent, scope, slot);
    // Tested before the count goes up, so exactly MaxObjectDepth levels are allowed and the next
    // one is refused. This also bounds the recursion of this function.
    if (db_.buildDepth_ >= AssetDatabase::MaxObjectDepth)
    {
        Named at(path_, slot.Name());
        Fail(scope, "objects nest deeper than " + std::to_string(AssetDatabase::MaxObjectDepth) +
                        " levels (children and template instances)");
        return nullptr;
    }
    // Lives until the function returns, so the children built below count as deeper levels.
    Level level(db_.buildDepth_);

    const std::string name = NameIn(data);
    Named at(path_, name);
    // Done before CreateObject, so an unknown key does not leave a half-described object behind.
    for (const auto& m : data.Members())
        if (!IsOneOf(m.first, kObjectKeys))
        {
            Fail(scope, "unknown key \"" + m.first + "\" (object keys: " + KeyList(kObjectKeys) + ")");
            return nullptr;
        }
    GameObject& o = scene_.CreateObject(name, parent);
    if (!ApplyObjectKeys(data, o, scope))
        return nullptr;
    // If this is a template's root, the instance may rename it later. The template's own scope
    // keeps the name recorded here, so references inside the template still work.
    scope.AddName(o.Name(), o);
    if (const DataValue* list = data.Find("components"); list && !AddComponents(*list, o, scope))
        return nullptr;
    if (const DataValue* list = data.Find("children"); list && !AddChildren(*list, o, scope))
        return nullptr;
    return &o;
}

// Builds the template's root in a new scope, then applies the instance's own keys, overrides,
// components and children on top in the placing scope. Expects data to have a "template" key.
GameObject* SceneBuilder::BuildInstance(const DataValue& data, Transform* parent, Scope& scope, Slot slot)
{
    const DataValue& pathValue = *data.Find("template");
    if (!pathValue.IsString())
    {
        Named at(path_, slot.Name());
        Fail(scope, "\"template\" must be a template path, got " + pathValue.Describe());
        return nullptr;
    }
    std::string problem;
    std::shared_ptr<const TemplateAsset> tpl = db_.TemplateFile(pathValue.AsString(), problem);
    if (!tpl)
    {
        Named at(path_, data.Find("name") ? NameIn(data) : slot.Name());
        Fail(scope, problem);
        return nullptr;
    }
    // The instance's name or id wins over the template's. For a template root named Door, an
    // instance with only the id "exit" is called "exit", and one with neither is called "Door".
    const std::string name = (data.Find("name") || data.Find("id")) ? NameIn(data) : NameIn(tpl->Data());
    {
        // The braces end this Named before the root is built. BuildObject adds the root's name
        // itself, and the path would otherwise show the instance twice.
        Named at(path_, name);
        for (const auto& m : data.Members())
            if (!IsOneOf(m.first, kInstanceKeys))
            {
                Fail(scope, "unknown key \"" + m.first +
                                "\" (template instance keys: " + KeyList(kInstanceKeys) + ")");
                return nullptr;
            }
        // Only templates being built right now are listed, so two instances side by side are fine,
        // while A inside B inside A is refused before it can recurse without end.
        if (std::find(instancing_.begin(), instancing_.end(), tpl.get()) != instancing_.end())
        {
            Fail(scope, "template " + tpl->Path() + " contains an instance of itself");
            return nullptr;
        }
    }
    // Queued components point into the template's data, so the template has to be kept beyond this
    // call.
    held_.push_back(tpl);

    // Scopes are allocated one by one, so growing the list does not move them and references such
    // as scope and inner stay valid.
    scopes_.push_back(std::make_unique<Scope>(*this, tpl->Path(), &scope, parent, name));
    Scope& inner = *scopes_.back();
    // An index rather than an iterator, because building the template can make pending_
    // reallocate.
    const size_t firstPending = pending_.size();
    instancing_.push_back(tpl.get());
    // The template's root stands in the instance's place: it is built at the parent's path.
    GameObject* root = BuildObject(tpl->Data(), parent, inner, {"root"});
    instancing_.pop_back();
    if (!root)
        return nullptr;

    Named at(path_, name);
    if (data.Find("name") || data.Find("id"))
        root->SetName(name);
    // The root already has the template's settings, and only keys present in the instance replace
    // them. Its id is entered in the placing scope, apart from an id the template gave the same
    // object.
    if (!ApplyObjectKeys(data, *root, scope))
        return nullptr;
    scope.AddName(root->Name(), *root);

    if (const DataValue* overrides = data.Find("overrides"))
    {
        if (!overrides->IsObject())
        {
            Fail(scope, "\"overrides\" must be an object {\"ComponentType\": {\"field\": value}}, got " +
                            overrides->Describe());
            return nullptr;
        }
        for (const auto& [typeName, fields] : overrides->Members())
        {
            // Looks only at what this template queued and only at components of its root, so a
            // child's component cannot be overridden here. If the root has two components of the
            // type, the first one is taken. Components the instance adds itself are queued later
            // and are not found.
            auto it = std::find_if(pending_.begin() + firstPending, pending_.end(),
                                   // Named capture: clang 14 cannot capture a structured binding.
                                   [&, &name = typeName](const Pending& p)
                                   { return p.owner == root && p.type->name == name; });
            if (it == pending_.end())
            {
                Fail(scope, "overrides: the root of " + tpl->Path() + " has no component " + typeName);
                return nullptr;
            }
            if (!fields.IsObject())
            {
                Fail(scope, "overrides of " + typeName + " must be an object, got " + fields.Describe());
                return nullptr;
            }
            // Goes after the component's own data and after overrides from templates nested
            // deeper. It carries the placing scope, so references in an override resolve in the
            // file that wrote it.
            it->sources.push_back({&fields, &scope});
        }
    }
    // Added components belong to the placing file, so their references are resolved in its scope
    // and not in the template's.
    if (const DataValue* list = data.Find("components"); list && !AddComponents(*list, *root, scope))
        return nullptr;
    if (const DataValue* list = data.Find("children"); list && !AddChildren(*list, *root, scope))
        return nullptr;
    return root;
}

// Runs once for a plain object and twice for an instance's root. Absent keys leave the object as
// it is, and keys applied before a failure are not undone.
bool SceneBuilder::ApplyObjectKeys(const DataValue& data, GameObject& o, Scope& scope)
{
    DecodeError e;
    // Reads e when it is called, so it has to follow directly on the decoder that failed.
    auto keyFail = [&](const char* key)
    { return Fail(scope, "key \"" + std::string(key) + e.path + "\": " + e.what); };
    if (const DataValue* v = data.Find("name"); v && !v->IsString())
        return Fail(scope, "key \"name\": expected a string, got " + v->Describe());
    if (const DataValue* v = data.Find("id"))
    {
        if (!v->IsString() || v->AsString().empty())
            return Fail(scope, "key \"id\": expected a non-empty string, got " + v->Describe());
        // try_emplace leaves the first entry in place and reports the clash. The same id in
        // another scope does not count as a second use.
        if (!scope.ids.try_emplace(v->AsString(), &o).second)
            return Fail(scope, "id \"" + v->AsString() + "\" is used twice in " + scope.file);
    }
    if (const DataValue* v = data.Find("active"))
    {
        if (!v->IsBool())
            return Fail(scope, "key \"active\": expected true or false, got " + v->Describe());
        o.SetActive(v->AsBool());
    }
    if (const DataValue* v = data.Find("persistent"))
    {
        if (!v->IsBool())
            return Fail(scope, "key \"persistent\": expected true or false, got " + v->Describe());
        // false changes nothing, so an instance cannot take back a "persistent" set by its
        // template.
        if (v->AsBool())
        {
            // A template's root is built under the instance's parent, so a template marked
            // persistent can be placed only at the top level.
            if (o.transform().Parent())
                return Fail(scope, "only root objects can be persistent");
            scene_.MarkPersistent(o);
        }
    }
    Transform& t = o.transform();
    if (const DataValue* v = data.Find("position"))
    {
        // Decoded into a local first, so a bad value does not reach the transform.
        Vec3 p;
        if (!detail::DecodeVec3(*v, p, e))
            return keyFail("position");
        t.SetLocalPosition(p);
    }
    if (const DataValue* v = data.Find("rotation"))
    {
        Quat q;
        if (!detail::DecodeQuat(*v, q, e))
            return keyFail("rotation");
        t.SetLocalRotation(q);
    }
    if (const DataValue* v = data.Find("scale"))
    {
        Vec3 s;
        if (!detail::DecodeVec3(*v, s, e))
            return keyFail("scale");
        t.SetLocalScale(s);
    }
    return true;
}

// Attaches the components at once but leaves their fields to Bind, so that references can find
// components attached later.
bool SceneBuilder::AddComponents(const DataValue& list, GameObject& o, Scope& scope)
{
    if (!list.IsArray())
        return Fail(scope, "\"components\" must be an array, got " + list.Describe());
    const Registry& types = db_.Types();
    for (size_t i = 0; i < list.Items().size(); ++i)
    {
        const DataValue& c = list.Items()[i];
        // A function, so that the text is put together only when a message needs it.
        auto slot = [i] { return Slot{"components", i}.Name(); };
        if (!c.IsObject())
            return Fail(scope, slot() + ": expected a component {\"type\": ...}, got " + c.Describe());
        const DataValue* typeName = c.Find("type");
        if (!typeName || !typeName->IsString())
            return Fail(scope, slot() + ": a component needs \"type\", the name of its type");
        const TypeInfo* type = types.Find(typeName->AsString());
        // A name registered as a record or enum is refused as well, with a note that tells it
        // apart from a misspelt one.
        if (!type || type->kind != TypeKind::Component)
            return Fail(scope, slot() + ": unknown component type \"" + typeName->AsString() + "\"" +
                                   (type ? " (it is registered, but not as a component)" : ""));
        // Checked before the component is attached, so a wrong value does not leave one behind
        // without a queued entry.
        const DataValue* enabled = c.Find("enabled");
        if (enabled && !enabled->IsBool())
            return Fail(scope, "component " + type->name + ", key \"enabled\": expected true or false, got " +
                                   enabled->Describe());
        Component& added = o.AttachComponent(type->createComponent(), type->hooks, &type->name);
        if (enabled && !enabled->AsBool())
            added.SetEnabled(false);
        // Keeps pointers to the data and the scope rather than copies. BuildInstance may append
        // overrides to this entry afterwards.
        pending_.push_back({&added, type, &o, {BindSource{&c, &scope}}});
    }
    return true;
}

// Recurses through BuildObject, which also enforces the depth limit, and stops at the first child
// that fails.
bool SceneBuilder::AddChildren(const DataValue& list, GameObject& o, Scope& scope)
{
    if (!list.IsArray())
        return Fail(scope, "\"children\" must be an array, got " + list.Describe());
    for (size_t i = 0; i < list.Items().size(); ++i)
        if (!BuildObject(list.Items()[i], &o.transform(), scope, {"children", i}))
            return false;
    return true;
}

// Call it after everything has been added, since references are resolved here against the finished
// scopes. Components bound before a failure keep their values.
bool SceneBuilder::Bind()
{
    const Registry& types = db_.Types();
    for (Pending& p : pending_)
    {
        DecodeError e;
        // "type" and "enabled" were already used by AddComponents, so they are listed here as keys
        // that are not fields.
        if (types.BindFields(*p.type, p.type->componentObject(p.component), p.sources, {"type", "enabled"},
                             e))
            continue;
        // e.source tells which source held the bad value, so a wrong override is reported with the
        // placing file and not the template. The cast is valid because each source queued here has
        // a Scope as its context.
        const Scope* scope = static_cast<const Scope*>(p.sources[size_t(e.source)].context);
        std::string path = e.path;
        // A field path can start with a dot, which would look odd in the message: ".speed" is
        // shown as "speed".
        if (!path.empty() && path[0] == '.')
            path.erase(0, 1);
        // Building is over and path_ no longer follows an object, so the path is taken from the
        // scene itself.
        error_ = scope->Where() + ": object \"" + PathOf(*p.owner) + "\", component " + p.type->name +
                 (path.empty() ? std::string() : ", field \"" + path + "\"") + ": " + e.what;
        return false;
    }
    return true;
}
} // namespace platform
