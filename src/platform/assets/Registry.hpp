// The registry of everything a data file may name: component types, settings asset types,
// records, enums, field sets shared by several types, and the operations that designer callback
// lists may call.
//
// Each type lists its design-time fields once; that one list drives loading, validation and the
// debug listing (Describe). Field types are deduced from the member pointer:
//
//   bool, integers, float, double, std::string, Vec2, Vec3 ([x, y, z]), Quat (Euler degrees
//   [x, y, z]), Color ("#rrggbb", "#rrggbbaa" or [r, g, b(, a)]), registered enums (by name),
//   registered records (an object), std::vector<X> of any of these, Ref<GameObject>,
//   Ref<Transform>, Ref<T> for a component type or interface T ("#id", resolved with
//   GetComponent<T>), std::shared_ptr<T> of a settings asset type (a path), TemplateRef and
//   TemplateOf<T> (a template path), CallbackList (a list of calls) and DataValue (raw data).
//
//   registry.AddComponent<PlayerPrefsController>("PlayerPrefsController")
//       .Field("gameSettings", &PlayerPrefsController::gameSettings).Required();
//   registry.AddRecord<TrampolinePosition>("TrampolinePosition")
//       .Field("transform", &TrampolinePosition::transform).Required()
//       .Field("isBusy", &TrampolinePosition::isBusy);
//   registry.AddEnum<Panels>("Panels", {{"StartGame", Panels::StartGame}, {"Game", Panels::Game}});
//   registry.AddBase<BaseCharacterController>("BaseCharacterController").Field("speed", ...);
//   registry.AddComponent<PlayerController>("PlayerController").Base<BaseCharacterController>();
//   registry.AddOperation<Door>("Open", &Door::Open);
//
// Rules apply to the field just listed: Required() (present in the data; a reference, or every
// entry of an array of them, also set), Min / Max / Range (numbers, each component of Vec2 and
// Vec3, each entry of an array), NonEmpty() (arrays, strings). Check(fn) states an invariant
// between fields; Loaded(fn) lets a settings asset build derived tables. Fields absent from the
// data keep their C++ defaults.
//
// Binding happens at load: a field is a member pointer behind a small virtual decoder, so nothing
// is looked up by string once the objects run. Registration mistakes (a duplicate name, a rule
// on the wrong kind of field) throw std::logic_error: they are programming errors found at
// start-up, not data errors.
#pragma once

#include "common/Handle.hpp"
#include "common/Math.hpp"
#include "platform/assets/Asset.hpp"
#include "platform/assets/CallbackList.hpp"
#include "platform/assets/DataValue.hpp"
#include "platform/scene/GameObject.hpp"

#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

namespace platform
{
class Engine;
class Registry;

// What went wrong while decoding a value, and where inside the field (".pointsJump[2].transform").
struct DecodeError
{
    std::string path;
    std::string what;
    // Which of the bound sources held the bad value (the loader names that source's file).
    int source = 0;

    bool Fail(std::string message)
    {
        what = std::move(message);
        return false;
    }
    bool Expected(std::string_view expected, const DataValue& got)
    {
        return Fail("expected " + std::string(expected) + ", got " + got.Describe());
    }
    void Prefix(std::string_view p) { path.insert(0, p); }
};

// What a decoder may ask of the file being loaded: its objects, assets and templates.
class BindContext
{
public:
    virtual ~BindContext() = default;
    virtual const Registry& Types() const = 0;
    // "#id" or "#id/Child/Grandchild", resolved among the objects of this file.
    virtual GameObject* ResolveObject(const std::string& ref, std::string& error) = 0;
    // How messages name an object ("Park/Player").
    virtual std::string Describe(const GameObject& object) const = 0;
    virtual std::shared_ptr<Asset> LoadAsset(const std::string& path, std::string& error) = 0;
    // A template proven to build; `rootCheck`, when given, must hold on its root.
    virtual TemplateRef LoadTemplate(const std::string& path, bool (*rootCheck)(GameObject&),
                                     std::string_view rootLabel, std::string& error) = 0;
    // Null while no scene has been built (a settings asset loaded by code before any scene).
    virtual Engine* GetEngine() = 0;
};

// One data object to bind and the file context its references resolve in. A template instance's
// root component has two: the template's values, then the instance's overrides.
struct BindSource
{
    const DataValue* data = nullptr;
    BindContext* context = nullptr;
};

struct FieldRules
{
    bool required = false;
    bool nonEmpty = false;
    bool hasMin = false;
    bool hasMax = false;
    double min = 0;
    double max = 0;
};

class FieldBase
{
public:
    virtual ~FieldBase() = default;
    const std::string& Name() const { return name_; }
    const FieldRules& Rules() const { return rules_; }
    FieldRules& MutableRules() { return rules_; }

    // "float", "array of TrampolinePosition", ...; adds names of unregistered types to `missing`.
    virtual std::string TypeLabel(const Registry& types, std::vector<std::string>* missing) const = 0;
    virtual bool Decode(void* object, const DataValue& value, BindContext& ctx, DecodeError& error) const = 0;
    // Rules on the value the field holds now, whether it came from data or is the C++ default.
    virtual bool Validate(const void* object, DecodeError& error) const = 0;
    virtual bool IsNumeric() const = 0;
    virtual bool IsSized() const = 0;

protected:
    explicit FieldBase(std::string name) : name_(std::move(name)) {}
    std::string name_;
    FieldRules rules_;
};

enum class TypeKind
{
    Component,
    Asset,
    Record,
    Base,
    Enum,
};

struct TypeInfo
{
    TypeKind kind;
    std::string name;
    std::type_index type;
    // In registration order; inherited fields (Base<B>) come where Base was called.
    std::vector<const FieldBase*> fields;
    std::vector<std::unique_ptr<FieldBase>> ownedFields;
    std::vector<std::function<std::string(const void*)>> checks;

    // Components.
    std::unique_ptr<Component> (*createComponent)() = nullptr;
    Component* (*findOn)(const GameObject&) = nullptr;
    void* (*componentObject)(Component*) = nullptr;
    uint32_t hooks = 0;
    // Settings assets.
    std::shared_ptr<Asset> (*createAsset)() = nullptr;
    void* (*assetObject)(Asset*) = nullptr;
    std::vector<std::function<std::string(void*)>> loaded;
    // Enums: names and values in declaration order.
    std::vector<std::pair<std::string, long long>> enumValues;

    TypeInfo(TypeKind k, std::string n, std::type_index t) : kind(k), name(std::move(n)), type(t) {}
    const FieldBase* FindField(std::string_view fieldName) const;
};

// An invocable operation for callback lists. `owner` is "GameObject", "Transform", "Component"
// (any component), a registered component type, or a group of target-less operations ("Log").
struct OperationInfo
{
    std::string owner;
    std::string name;
    bool needsTarget = true;
    bool takesArg = false;
    std::function<std::string(const Registry&, std::vector<std::string>*)> argLabel;
    // Builds the call on `target` (the GameObject, Transform or component the owner names; null
    // without a target) with the decoded argument.
    std::function<bool(Trackable* target, const DataValue* arg, BindContext& ctx, DecodeError& error,
                       std::function<void()>& call)>
        bind;
};

template <class T>
class TypeBuilder;

class Registry
{
public:
    // Registers the runtime's own operations: GameObject.SetActive, Component.SetEnabled,
    // Transform.SetPosition / SetLocalPosition / SetLocalScale / SetRotation / SetLocalRotation,
    // Log.Info / Warning / Error (no target) and Scene.Load (a name) / Scene.LoadIndex.
    Registry();
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    template <class T>
    TypeBuilder<T> AddComponent(std::string name);
    template <class T>
    TypeBuilder<T> AddAsset(std::string name);
    template <class T>
    TypeBuilder<T> AddRecord(std::string name);
    // Fields shared by several types (an abstract base class); pulled in with Base<T>().
    template <class T>
    TypeBuilder<T> AddBase(std::string name);
    template <class E>
    void AddEnum(std::string name, std::initializer_list<std::pair<const char*, E>> values);

    // An operation of T (GameObject, Transform, Component or a registered component type):
    // a member function pointer with 0 or 1 parameter, or a callable taking (T&) or (T&, Arg).
    template <class T, class Fn>
    void AddOperation(std::string name, Fn fn);
    // A target-less operation in a group: a callable taking (), (Arg), (Engine&) or (Engine&, Arg).
    template <class Fn>
    void AddGlobalOperation(std::string group, std::string name, Fn fn);

    // A settings asset made at run time, not backed by a file.
    template <class T>
    std::shared_ptr<T> CreateAsset(std::string name = {}) const;
    std::shared_ptr<Asset> CreateAsset(std::string_view typeName, std::string name = {}) const;

    const TypeInfo* Find(std::string_view name) const;
    const TypeInfo* Find(std::type_index type) const;
    template <class T>
    const TypeInfo* Find() const
    {
        return Find(std::type_index(typeid(T)));
    }
    const OperationInfo* FindOperation(std::string_view owner, std::string_view name) const;
    // The registered name of a C++ type, or its demangled name.
    std::string LabelOf(std::type_index type) const;
    const std::vector<const TypeInfo*>& Types() const { return order_; }

    // The debug listing: every type with its fields, rules and operations.
    std::string Describe() const;
    // Field and argument types used but never registered (enums, records), one per line; empty
    // when everything is known.
    std::string Verify() const;

    // Binds the fields of `type` from `sources` (later sources win) into `object`, then checks the
    // rules and the type's checks. Keys in `reserved` are the caller's; any other unknown key is
    // an error.
    bool BindFields(const TypeInfo& type, void* object, std::span<const BindSource> sources,
                    std::initializer_list<std::string_view> reserved, DecodeError& error) const;
    bool BindCallbacks(const DataValue& value, CallbackList& out, BindContext& ctx, DecodeError& error) const;
    bool RunLoaded(const TypeInfo& type, Asset& asset, std::string& error) const;

private:
    template <class T>
    friend class TypeBuilder;

    TypeInfo& Add(TypeKind kind, std::string name, std::type_index type);
    std::string OwnerName(std::type_index type) const;
    void AddOperationInfo(OperationInfo op);

    std::vector<std::unique_ptr<TypeInfo>> types_;
    std::vector<const TypeInfo*> order_;
    std::unordered_map<std::string, TypeInfo*> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
    std::map<std::string, OperationInfo, std::less<>> operations_; // "owner.name"
};

std::string DemangledName(const std::type_info& type);
} // namespace platform

#include "platform/assets/RegistryCodecs.hpp"

namespace platform
{
namespace detail
{
// A target-less operation that needs the engine ran from a file loaded before any scene.
void ReportNoEngine(const std::string& operation);

template <class M>
constexpr bool RefTargetsDefined = true;
template <class T>
constexpr bool RefTargetsDefined<Ref<T>> = requires
{
    sizeof(T);
};
template <class X>
constexpr bool RefTargetsDefined<std::vector<X>> = RefTargetsDefined<X>;

template <class T, class C, class M>
class MemberField final : public FieldBase
{
public:
    MemberField(std::string name, M C::*member) : FieldBase(std::move(name)), member_(member) {}

    std::string TypeLabel(const Registry& types, std::vector<std::string>* missing) const override
    {
        return FieldCodec<M>::Label(types, missing);
    }
    bool Decode(void* object, const DataValue& value, BindContext& ctx, DecodeError& error) const override
    {
        return FieldCodec<M>::Decode(value, Member(object), ctx, error);
    }
    bool Validate(const void* object, DecodeError& error) const override
    {
        return ValidateValue(Member(const_cast<void*>(object)), rules_, error);
    }
    bool IsNumeric() const override { return ValueTraits<M>::numeric; }
    bool IsSized() const override { return ValueTraits<M>::sized; }

private:
    M& Member(void* object) const { return static_cast<C*>(static_cast<T*>(object))->*member_; }
    M C::*member_;
};

// A field of a registered base, reached through the derived type's pointer.
template <class T, class B>
class InheritedField final : public FieldBase
{
public:
    explicit InheritedField(const FieldBase& inner) : FieldBase(inner.Name()), inner_(&inner)
    {
        rules_ = inner.Rules();
    }
    std::string TypeLabel(const Registry& types, std::vector<std::string>* missing) const override
    {
        return inner_->TypeLabel(types, missing);
    }
    bool Decode(void* object, const DataValue& value, BindContext& ctx, DecodeError& error) const override
    {
        return inner_->Decode(Up(object), value, ctx, error);
    }
    bool Validate(const void* object, DecodeError& error) const override
    {
        return inner_->Validate(Up(const_cast<void*>(object)), error);
    }
    bool IsNumeric() const override { return inner_->IsNumeric(); }
    bool IsSized() const override { return inner_->IsSized(); }

private:
    static void* Up(void* object) { return static_cast<B*>(static_cast<T*>(object)); }
    const FieldBase* inner_;
};

template <class T>
std::unique_ptr<Component> MakeComponent()
{
    auto c = std::make_unique<T>();
    ComponentKind::Mark(*c);
    return c;
}
template <class T>
Component* FindComponentOn(const GameObject& o)
{
    return o.GetComponent<T>();
}
template <class T>
void* ComponentObject(Component* c)
{
    return static_cast<T*>(c);
}
template <class T>
std::shared_ptr<Asset> MakeAsset()
{
    return std::make_shared<T>();
}
template <class T>
void* AssetObject(Asset* a)
{
    return static_cast<T*>(a);
}

// Parameter lists of the callables that operations accept.
template <class F>
struct CallTraits : CallTraits<decltype(&F::operator())>
{
};
template <class R, class C, class... A>
struct CallTraits<R (C::*)(A...)>
{
    using Class = C;
    using Args = std::tuple<A...>;
};
template <class R, class C, class... A>
struct CallTraits<R (C::*)(A...) const>
{
    using Class = C;
    using Args = std::tuple<A...>;
};
template <class R, class... A>
struct CallTraits<R (*)(A...)>
{
    using Args = std::tuple<A...>;
};

template <class Owner, class Arg, class Call>
OperationInfo MakeOperation(std::string owner, std::string name, Call call)
{
    OperationInfo op;
    op.owner = std::move(owner);
    op.name = std::move(name);
    op.needsTarget = !std::is_void_v<Owner>;
    op.takesArg = !std::is_void_v<Arg>;
    if constexpr (!std::is_void_v<Arg>)
        op.argLabel = [](const Registry& r, std::vector<std::string>* missing)
        { return FieldCodec<Arg>::Label(r, missing); };
    op.bind = [call](Trackable* target, const DataValue* argData, BindContext& ctx, DecodeError& error,
                     std::function<void()>& out) -> bool
    {
        if constexpr (std::is_void_v<Owner>)
        {
            Engine* engine = ctx.GetEngine();
            if constexpr (std::is_void_v<Arg>)
                out = [call, engine] { call(engine); };
            else
            {
                Arg arg{};
                if (!FieldCodec<Arg>::Decode(*argData, arg, ctx, error))
                    return false;
                out = [call, engine, arg] { call(engine, arg); };
            }
        }
        else
        {
            Ref<Owner> ref(static_cast<Owner*>(target));
            if constexpr (std::is_void_v<Arg>)
                out = [call, ref]
                {
                    if (Owner* o = ref.Get())
                        call(*o);
                };
            else
            {
                Arg arg{};
                if (!FieldCodec<Arg>::Decode(*argData, arg, ctx, error))
                    return false;
                out = [call, ref, arg]
                {
                    if (Owner* o = ref.Get())
                        call(*o, arg);
                };
            }
        }
        return true;
    };
    return op;
}
} // namespace detail

template <class T>
class TypeBuilder
{
public:
    TypeBuilder(Registry& registry, TypeInfo& type) : registry_(&registry), type_(&type) {}

    template <class C, class M>
    TypeBuilder& Field(std::string name, M C::*member)
    {
        static_assert(!std::is_function_v<M>, "Field takes a data member");
        static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>, "the member must belong to the type");
        if constexpr (!detail::RefTargetsDefined<M>)
            static_assert(detail::RefTargetsDefined<M>,
                          "a Ref<X> field needs the definition of X: include X's header where the field is "
                          "registered");
        else
            AddField(std::make_unique<detail::MemberField<T, C, M>>(std::move(name), member));
        return *this;
    }

    // The data must give this field; a reference (or every entry of an array of references) must
    // also be set.
    TypeBuilder& Required()
    {
        Last("Required").MutableRules().required = true;
        return *this;
    }
    TypeBuilder& Min(double min)
    {
        FieldBase& f = Numeric("Min");
        f.MutableRules().hasMin = true;
        f.MutableRules().min = min;
        return *this;
    }
    TypeBuilder& Max(double max)
    {
        FieldBase& f = Numeric("Max");
        f.MutableRules().hasMax = true;
        f.MutableRules().max = max;
        return *this;
    }
    TypeBuilder& Range(double min, double max)
    {
        if (max < min)
            throw std::logic_error(type_->name + ": Range with max below min");
        return Min(min).Max(max);
    }
    // Arrays and strings: at least one entry.
    TypeBuilder& NonEmpty()
    {
        FieldBase& f = Last("NonEmpty");
        if (!f.IsSized())
            throw std::logic_error(type_->name + "." + f.Name() + ": NonEmpty needs an array or a string");
        f.MutableRules().nonEmpty = true;
        return *this;
    }

    // An invariant between fields, checked after they are bound: an error text, or "".
    TypeBuilder& Check(std::function<std::string(const T&)> check)
    {
        type_->checks.push_back([check = std::move(check)](const void* p)
                                { return check(*static_cast<const T*>(p)); });
        return *this;
    }

    // Settings assets: runs once the asset's fields are bound (to build derived tables); an error
    // text stops the load.
    TypeBuilder& Loaded(std::function<std::string(T&)> fn)
    {
        if (type_->kind != TypeKind::Asset)
            throw std::logic_error(type_->name + ": Loaded is for settings assets");
        type_->loaded.push_back([fn = std::move(fn)](void* p) { return fn(*static_cast<T*>(p)); });
        return *this;
    }

    // Takes in the fields and checks of a registered base (AddBase, AddComponent, ...) of T.
    template <class B>
    TypeBuilder& Base()
    {
        static_assert(std::is_base_of_v<B, T>, "Base<B> needs B to be a base of the type");
        const TypeInfo* base = registry_->Find<B>();
        if (!base)
            throw std::logic_error(type_->name + ": base type " + DemangledName(typeid(B)) +
                                   " is not registered");
        for (const FieldBase* f : base->fields)
        {
            CheckName(f->Name());
            auto field = std::make_unique<detail::InheritedField<T, B>>(*f);
            type_->fields.push_back(field.get());
            type_->ownedFields.push_back(std::move(field));
        }
        for (const auto& check : base->checks)
            type_->checks.push_back([check](const void* p)
                                    { return check(static_cast<const B*>(static_cast<const T*>(p))); });
        last_ = nullptr;
        return *this;
    }

    // An operation of this component type for callback lists (see Registry::AddOperation).
    template <class Fn>
    TypeBuilder& Operation(std::string name, Fn fn)
    {
        registry_->AddOperation<T>(std::move(name), std::move(fn));
        return *this;
    }

    const TypeInfo& Info() const { return *type_; }

private:
    void AddField(std::unique_ptr<FieldBase> field)
    {
        if (type_->kind == TypeKind::Enum)
            throw std::logic_error("enum " + type_->name + " has no fields");
        CheckName(field->Name());
        last_ = field.get();
        type_->fields.push_back(field.get());
        type_->ownedFields.push_back(std::move(field));
    }
    // Files use "type" (components and assets) and "enabled" (components) themselves.
    void CheckName(const std::string& name) const
    {
        if (type_->FindField(name))
            throw std::logic_error(type_->name + ": field \"" + name + "\" is registered twice");
        const bool component = type_->kind == TypeKind::Component;
        if ((component || type_->kind == TypeKind::Asset) &&
            (name == "type" || (component && name == "enabled")))
            throw std::logic_error(type_->name + ": \"" + name + "\" is a reserved key in data files");
    }
    FieldBase& Last(const char* what)
    {
        if (!last_)
            throw std::logic_error(type_->name + ": " + what + " must follow a Field");
        return *last_;
    }
    FieldBase& Numeric(const char* what)
    {
        FieldBase& f = Last(what);
        if (!f.IsNumeric())
            throw std::logic_error(type_->name + "." + f.Name() + ": " + what + " needs a numeric field");
        return f;
    }

    Registry* registry_;
    TypeInfo* type_;
    FieldBase* last_ = nullptr;
};

template <class T>
TypeBuilder<T> Registry::AddComponent(std::string name)
{
    static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
    static_assert(std::is_default_constructible_v<T>, "component types need a default constructor");
    TypeInfo& t = Add(TypeKind::Component, std::move(name), typeid(T));
    t.createComponent = &detail::MakeComponent<T>;
    t.findOn = &detail::FindComponentOn<T>;
    t.componentObject = &detail::ComponentObject<T>;
    t.hooks = Component::HookMaskOf<T>();
    return TypeBuilder<T>(*this, t);
}

template <class T>
TypeBuilder<T> Registry::AddAsset(std::string name)
{
    static_assert(std::is_base_of_v<Asset, T>, "settings asset types derive from platform::Asset");
    static_assert(std::is_default_constructible_v<T>, "settings asset types need a default constructor");
    TypeInfo& t = Add(TypeKind::Asset, std::move(name), typeid(T));
    t.createAsset = &detail::MakeAsset<T>;
    t.assetObject = &detail::AssetObject<T>;
    return TypeBuilder<T>(*this, t);
}

template <class T>
TypeBuilder<T> Registry::AddRecord(std::string name)
{
    static_assert(std::is_class_v<T> && std::is_default_constructible_v<T> && std::is_copy_constructible_v<T>,
                  "records are default-constructible values");
    return TypeBuilder<T>(*this, Add(TypeKind::Record, std::move(name), typeid(T)));
}

template <class T>
TypeBuilder<T> Registry::AddBase(std::string name)
{
    static_assert(std::is_class_v<T>, "a base is a class whose fields several types share");
    return TypeBuilder<T>(*this, Add(TypeKind::Base, std::move(name), typeid(T)));
}

template <class E>
void Registry::AddEnum(std::string name, std::initializer_list<std::pair<const char*, E>> values)
{
    static_assert(std::is_enum_v<E>, "AddEnum needs an enum type");
    TypeInfo& t = Add(TypeKind::Enum, std::move(name), typeid(E));
    for (const auto& [n, v] : values)
        t.enumValues.emplace_back(n, static_cast<long long>(v));
}

template <class T, class Fn>
void Registry::AddOperation(std::string name, Fn fn)
{
    std::string owner = OwnerName(typeid(T));
    if constexpr (std::is_member_function_pointer_v<Fn>)
    {
        using Traits = detail::CallTraits<Fn>;
        using C = typename Traits::Class;
        using Args = typename Traits::Args;
        static_assert(std::is_base_of_v<C, T> || std::is_same_v<C, T>,
                      "the function must belong to the type");
        static_assert(std::tuple_size_v<Args> <= 1, "operations take at most one argument");
        if constexpr (std::tuple_size_v<Args> == 0)
            AddOperationInfo(
                detail::MakeOperation<T, void>(std::move(owner), std::move(name), [fn](T& t) { (t.*fn)(); }));
        else
        {
            using A = std::decay_t<std::tuple_element_t<0, Args>>;
            AddOperationInfo(detail::MakeOperation<T, A>(std::move(owner), std::move(name),
                                                         [fn](T& t, const A& a) { (t.*fn)(a); }));
        }
    }
    else
    {
        using Args = typename detail::CallTraits<Fn>::Args;
        static_assert(std::tuple_size_v<Args> == 1 || std::tuple_size_v<Args> == 2,
                      "an operation callable takes (T&) or (T&, Arg)");
        if constexpr (std::tuple_size_v<Args> == 1)
            AddOperationInfo(
                detail::MakeOperation<T, void>(std::move(owner), std::move(name), [fn](T& t) { fn(t); }));
        else
        {
            using A = std::decay_t<std::tuple_element_t<1, Args>>;
            AddOperationInfo(detail::MakeOperation<T, A>(std::move(owner), std::move(name),
                                                         [fn](T& t, const A& a) { fn(t, a); }));
        }
    }
}

template <class Fn>
void Registry::AddGlobalOperation(std::string group, std::string name, Fn fn)
{
    using Args = typename detail::CallTraits<Fn>::Args;
    constexpr size_t n = std::tuple_size_v<Args>;
    constexpr bool withEngine = []
    {
        if constexpr (n > 0)
            return std::is_same_v<std::tuple_element_t<0, Args>, Engine&>;
        else
            return false;
    }();
    constexpr size_t argCount = n - (withEngine ? 1 : 0);
    static_assert(argCount <= 1, "operations take at most one argument");
    if constexpr (argCount == 0)
        AddOperationInfo(detail::MakeOperation<void, void>(group, name,
                                                           [fn, label = group + "." + name](Engine* e)
                                                           {
                                                               if constexpr (withEngine)
                                                               {
                                                                   if (e)
                                                                       fn(*e);
                                                                   else
                                                                       detail::ReportNoEngine(label);
                                                               }
                                                               else
                                                                   fn();
                                                           }));
    else
    {
        using A = std::decay_t<std::tuple_element_t<n - 1, Args>>;
        AddOperationInfo(
            detail::MakeOperation<void, A>(group, name,
                                           [fn, label = group + "." + name](Engine* e, const A& a)
                                           {
                                               if constexpr (withEngine)
                                               {
                                                   if (e)
                                                       fn(*e, a);
                                                   else
                                                       detail::ReportNoEngine(label);
                                               }
                                               else
                                                   fn(a);
                                           }));
    }
}

template <class T>
std::shared_ptr<T> Registry::CreateAsset(std::string name) const
{
    const TypeInfo* t = Find<T>();
    if (!t || t->kind != TypeKind::Asset)
        throw std::logic_error(DemangledName(typeid(T)) + " is not a registered settings asset type");
    auto asset = std::make_shared<T>();
    static_cast<Asset&>(*asset).typeName_ = &t->name;
    static_cast<Asset&>(*asset).name_ = std::move(name);
    return asset;
}
} // namespace platform
