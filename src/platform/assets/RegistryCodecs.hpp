// Decoders and rule checks for every field type the registry accepts. Part of Registry.hpp,
// which includes it after the registry's declaration; include Registry.hpp instead.
//
// FieldCodec<M> turns a DataValue into an M (Label names the type in the listing and in
// messages); ValueTraits<M> tells the rules what an M holds: numbers for Min/Max, a size for
// NonEmpty, references for Required.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace platform
{
namespace detail
{
// The non-template halves, in Registry.cpp.
bool DecodeNumber(const DataValue& v, double& out, DecodeError& e);
// A number within the float range: a larger double would become infinity.
bool DecodeFloat(const DataValue& v, float& out, DecodeError& e);
// Callers cast the result to a narrower type without another check, so a true return has to mean
// that out lies within lo and hi.
bool DecodeInteger(const DataValue& v, long long lo, long long hi, long long& out, DecodeError& e);
bool DecodeVec2(const DataValue& v, Vec2& out, DecodeError& e);
bool DecodeVec3(const DataValue& v, Vec3& out, DecodeError& e);
bool DecodeQuat(const DataValue& v, Quat& out, DecodeError& e);
bool DecodeColor(const DataValue& v, Color& out, DecodeError& e);
// The enum is known here only by its type_index, so its value travels as a long long and the
// template half casts it back.
bool DecodeEnum(const DataValue& v, std::type_index type, long long& out, BindContext& ctx, DecodeError& e);
// out is untyped: it has to point to a live object of exactly the type that type names.
bool DecodeRecord(const DataValue& v, std::type_index type, void* out, BindContext& ctx, DecodeError& e);
// Null data gives true with a null object.
bool DecodeObjectRef(const DataValue& v, GameObject*& out, BindContext& ctx, DecodeError& e);
// May give true with a null asset, which the shared_ptr codec tests for before it casts.
bool DecodeAssetRef(const DataValue& v, std::shared_ptr<Asset>& out, BindContext& ctx, DecodeError& e);
// rootCheck may be null and rootLabel empty, for a field that takes a template with any root.
bool DecodeTemplateRef(const DataValue& v, TemplateRef& out, bool (*rootCheck)(GameObject&),
                       std::string_view rootLabel, BindContext& ctx, DecodeError& e);
// The object has no T: names the object and what it lacks.
bool MissingComponent(const DataValue& v, const GameObject& o, const std::string& what, BindContext& ctx,
                      DecodeError& e);
// The codec returns this result as its own, so like MissingComponent it has to report failure with
// false.
bool WrongAssetType(const DataValue& v, const Asset& got, const std::string& expected, DecodeError& e);
std::string RegisteredLabel(const Registry& r, std::type_index type, TypeKind kind,
                            std::vector<std::string>* missing);

// Gives DecodeTemplateRef a plain function pointer that knows T, so the non-template half can test
// a root for a component type it never sees.
template <class T>
bool RootHas(GameObject& root)
{
    return root.GetComponent<T>() != nullptr;
}
} // namespace detail

// Numbers, enums and records.
template <class M>
struct FieldCodec
{
    // Only enums and records have to be registered to get a label, so only those two branches pass
    // missing on.
    static std::string Label(const Registry& r, std::vector<std::string>* missing)
    {
        if constexpr (std::is_same_v<M, bool>)
            return "bool";
        else if constexpr (std::is_integral_v<M>)
            return "integer";
        else if constexpr (std::is_floating_point_v<M>)
            return "number";
        else if constexpr (std::is_enum_v<M>)
            return detail::RegisteredLabel(r, typeid(M), TypeKind::Enum, missing);
        else
            return detail::RegisteredLabel(r, typeid(M), TypeKind::Record, missing);
    }

    // The branch is picked at compile time and the order matters: bool comes before the integers
    // and float before the other floating types, because each also satisfies the later test.
    static bool Decode(const DataValue& v, M& out, BindContext& ctx, DecodeError& e)
    {
        if constexpr (std::is_same_v<M, bool>)
        {
            if (!v.IsBool())
                return e.Expected("true or false", v);
            out = v.AsBool();
            return true;
        }
        else if constexpr (std::is_integral_v<M>)
        {
            long long n = 0;
            // The limits of M become the accepted range: 0 to 255 for an unsigned char. An
            // unsigned 64-bit maximum does not fit a long long, so there the upper limit is
            // 9223372036854775807. Without the comparison the cast would turn that maximum into -1
            // and leave an empty range.
            if (!detail::DecodeInteger(v, (long long)std::numeric_limits<M>::min(),
                                       std::numeric_limits<M>::max() > std::numeric_limits<long long>::max()
                                           ? std::numeric_limits<long long>::max()
                                           : (long long)std::numeric_limits<M>::max(),
                                       n, e))
                return false;
            // The range was checked against M above, so the cast loses nothing.
            out = static_cast<M>(n);
            return true;
        }
        else if constexpr (std::is_same_v<M, float>)
            return detail::DecodeFloat(v, out, e);
        else if constexpr (std::is_floating_point_v<M>)
        {
            // float has its own branch with a range check; what arrives here is at least as wide
            // as double, so the number needs none.
            double d = 0;
            if (!detail::DecodeNumber(v, d, e))
                return false;
            out = static_cast<M>(d);
            return true;
        }
        else if constexpr (std::is_enum_v<M>)
        {
            long long n = 0;
            if (!detail::DecodeEnum(v, typeid(M), n, ctx, e))
                return false;
            out = static_cast<M>(n);
            return true;
        }
        else
        {
            // The condition depends on M, so it is tested only for types that reach this branch. A
            // raw pointer field, for example, stops the build here instead of failing when data is
            // loaded.
            static_assert(std::is_class_v<M> && std::is_default_constructible_v<M>,
                          "unsupported field type: register it as a record, or use a supported type");
            // A record is filled in place through its type id; its own fields are decoded with the
            // same context, so references inside it resolve like those outside.
            return detail::DecodeRecord(v, typeid(M), &out, ctx, e);
        }
    }
};

// A string is a class, so without this specialization it would take the record branch above. The
// same goes for the vector, color and other class types below.
template <>
struct FieldCodec<std::string>
{
    static std::string Label(const Registry&, std::vector<std::string>*) { return "string"; }
    static bool Decode(const DataValue& v, std::string& out, BindContext&, DecodeError& e)
    {
        if (!v.IsString())
            return e.Expected("a string", v);
        out = v.AsString();
        return true;
    }
};

template <>
struct FieldCodec<Vec2>
{
    static std::string Label(const Registry&, std::vector<std::string>*) { return "Vec2"; }
    static bool Decode(const DataValue& v, Vec2& out, BindContext&, DecodeError& e)
    {
        return detail::DecodeVec2(v, out, e);
    }
};

template <>
struct FieldCodec<Vec3>
{
    static std::string Label(const Registry&, std::vector<std::string>*) { return "Vec3"; }
    static bool Decode(const DataValue& v, Vec3& out, BindContext&, DecodeError& e)
    {
        return detail::DecodeVec3(v, out, e);
    }
};

// The label tells the person writing data to give angles in degrees, although the field itself
// holds a quaternion.
template <>
struct FieldCodec<Quat>
{
    static std::string Label(const Registry&, std::vector<std::string>*)
    {
        return "rotation (Euler degrees)";
    }
    static bool Decode(const DataValue& v, Quat& out, BindContext&, DecodeError& e)
    {
        return detail::DecodeQuat(v, out, e);
    }
};

template <>
struct FieldCodec<Color>
{
    static std::string Label(const Registry&, std::vector<std::string>*) { return "Color"; }
    static bool Decode(const DataValue& v, Color& out, BindContext&, DecodeError& e)
    {
        return detail::DecodeColor(v, out, e);
    }
};

// Takes the data as it stands, null included, so decoding cannot fail and whoever owns the field
// interprets it later.
template <>
struct FieldCodec<DataValue>
{
    static std::string Label(const Registry&, std::vector<std::string>*) { return "any data"; }
    static bool Decode(const DataValue& v, DataValue& out, BindContext&, DecodeError&)
    {
        out = v;
        return true;
    }
};

// The registry reached through the context does the work, so this codec needs no registry argument
// of its own.
template <>
struct FieldCodec<CallbackList>
{
    static std::string Label(const Registry&, std::vector<std::string>*) { return "callback list"; }
    static bool Decode(const DataValue& v, CallbackList& out, BindContext& ctx, DecodeError& e)
    {
        return ctx.Types().BindCallbacks(v, out, ctx, e);
    }
};

// Works for whatever element type has a codec, arrays included: a vector of vectors of float is
// labelled "array of array of number".
template <class X>
struct FieldCodec<std::vector<X>>
{
    static std::string Label(const Registry& r, std::vector<std::string>* missing)
    {
        return "array of " + FieldCodec<X>::Label(r, missing);
    }
    static bool Decode(const DataValue& v, std::vector<X>& out, BindContext& ctx, DecodeError& e)
    {
        // Null stands for an empty array, not an error. Elements the field held by default are
        // dropped.
        if (v.IsNull())
        {
            out.clear();
            return true;
        }
        if (!v.IsArray())
            return e.Expected("an array", v);
        const auto& items = v.Items();
        // Built apart from out, so a bad element leaves the field as it was.
        std::vector<X> result(items.size());
        for (size_t i = 0; i < items.size(); ++i)
        {
            // Decoded into a local because the elements of a std::vector<bool> are proxies, which
            // cannot bind to the bool& that Decode takes.
            X x{};
            if (!FieldCodec<X>::Decode(items[i], x, ctx, e))
            {
                // Each array level adds its index as the failure returns: a bad element 0 inside
                // item 2 gets "[0]" first and then "[2]" in front of it.
                e.Prefix("[" + std::to_string(i) + "]");
                return false;
            }
            result[i] = std::move(x);
        }
        out = std::move(result);
        return true;
    }
};

// Resolves to an object first and then to the part of it that T asks for. The components must
// already be attached at that point, which SceneBuilder ensures by decoding fields only in Bind.
template <class T>
struct FieldCodec<Ref<T>>
{
    static std::string Label(const Registry& r, std::vector<std::string>*)
    {
        return "reference to " + r.LabelOf(typeid(T));
    }
    static bool Decode(const DataValue& v, Ref<T>& out, BindContext& ctx, DecodeError& e)
    {
        GameObject* o = nullptr;
        if (!detail::DecodeObjectRef(v, o, ctx, e))
            return false;
        // An unset reference is a valid value here; whether the field may stay unset is decided by
        // ValidateValue.
        if (!o)
        {
            out = nullptr;
            return true;
        }
        // A GameObject is the target itself and its Transform is reached directly, so neither is
        // looked up as a component.
        if constexpr (std::is_same_v<T, GameObject>)
            out = o;
        else if constexpr (std::is_same_v<T, Transform>)
            out = &o->transform();
        else
        {
            T* c = o->GetComponent<T>();
            if (!c)
                return detail::MissingComponent(v, *o, ctx.Types().LabelOf(typeid(T)), ctx, e);
            out = c;
        }
        return true;
    }
};

// Serves both templates and assets. Plain drops the const, so a field may hold a const or a
// mutable asset and still be looked up under the same registered type.
template <class T>
struct FieldCodec<std::shared_ptr<T>>
{
    using Plain = std::remove_const_t<T>;
    static_assert(std::is_base_of_v<Asset, Plain>, "shared_ptr fields hold settings assets or templates");

    static std::string Label(const Registry& r, std::vector<std::string>*)
    {
        if constexpr (std::is_same_v<Plain, TemplateAsset>)
            return "template";
        else
            return "asset " + r.LabelOf(typeid(Plain));
    }
    static bool Decode(const DataValue& v, std::shared_ptr<T>& out, BindContext& ctx, DecodeError& e)
    {
        if constexpr (std::is_same_v<Plain, TemplateAsset>)
        {
            // DecodeTemplateRef writes through a TemplateRef&, which out can bind to only if it
            // points to a const TemplateAsset.
            static_assert(std::is_const_v<T>, "hold templates as TemplateRef");
            return detail::DecodeTemplateRef(v, out, nullptr, {}, ctx, e);
        }
        else
        {
            std::shared_ptr<Asset> a;
            if (!detail::DecodeAssetRef(v, a, ctx, e))
                return false;
            // Must come before the cast: a null asset would also give a null cast result and then
            // be reported as the wrong type.
            if (!a)
            {
                out = nullptr;
                return true;
            }
            // The cast shares ownership with a and leaves it set, so the message below can still
            // describe the asset that was found.
            auto typed = std::dynamic_pointer_cast<Plain>(a);
            if (!typed)
                return detail::WrongAssetType(v, *a, ctx.Types().LabelOf(typeid(Plain)), e);
            out = std::move(typed);
            return true;
        }
    }
};

// Unlike a plain TemplateRef, this field demands a T on the template's root, and that is tested
// while decoding rather than when the template is first used.
template <class T>
struct FieldCodec<TemplateOf<T>>
{
    static std::string Label(const Registry& r, std::vector<std::string>*)
    {
        return "template with " + r.LabelOf(typeid(T));
    }
    static bool Decode(const DataValue& v, TemplateOf<T>& out, BindContext& ctx, DecodeError& e)
    {
        TemplateRef t;
        if (!detail::DecodeTemplateRef(v, t, &detail::RootHas<T>, ctx.Types().LabelOf(typeid(T)), ctx, e))
            return false;
        out = TemplateOf<T>(std::move(t));
        return true;
    }
};

// What the rules can see in a value.
template <class M>
struct ValueTraits
{
    // bool is arithmetic but left out, so Min and Max do not apply to it. Enums and records are
    // not arithmetic and are left out as well.
    static constexpr bool numeric = std::is_arithmetic_v<M> && !std::is_same_v<M, bool>;
    static constexpr bool sized = false;
    static constexpr bool refLike = false;
    template <class F>
    static bool ForEachNumber(const M& v, const std::string& where, F& f)
    {
        // Has to be if constexpr: the conversion to double would not compile for a record.
        if constexpr (numeric)
            return f(double(v), where);
        else
            return true;
    }
    // Placeholders that let each type offer the same interface. ValidateValue looks at sized and
    // refLike first and does not call these when they are false.
    static size_t Size(const M&) { return 0; }
    static bool FindUnset(const M&, std::string&) { return false; }
};

template <>
struct ValueTraits<Vec2>
{
    static constexpr bool numeric = true, sized = false, refLike = false;
    template <class F>
    static bool ForEachNumber(const Vec2& v, const std::string& where, F& f)
    {
        // Stops at the first component that fails. With a minimum of 0, the value (1, -2) passes
        // ".x" and is reported at ".y".
        return f(double(v.x), where + ".x") && f(double(v.y), where + ".y");
    }
    static size_t Size(const Vec2&) { return 0; }
    static bool FindUnset(const Vec2&, std::string&) { return false; }
};

template <>
struct ValueTraits<Vec3>
{
    static constexpr bool numeric = true, sized = false, refLike = false;
    template <class F>
    static bool ForEachNumber(const Vec3& v, const std::string& where, F& f)
    {
        // The same limits apply to each of the three components, not to the length of the vector.
        return f(double(v.x), where + ".x") && f(double(v.y), where + ".y") && f(double(v.z), where + ".z");
    }
    static size_t Size(const Vec3&) { return 0; }
    static bool FindUnset(const Vec3&, std::string&) { return false; }
};

template <>
struct ValueTraits<std::string>
{
    static constexpr bool numeric = false, sized = true, refLike = false;
    template <class F>
    static bool ForEachNumber(const std::string&, const std::string&, F&)
    {
        return true;
    }
    // Counts characters, blanks included, so NonEmpty refuses "" but accepts " ".
    static size_t Size(const std::string& v) { return v.size(); }
    static bool FindUnset(const std::string&, std::string&) { return false; }
};

// Shared by the handle types below, which can all be tested for being unset with !v. where stays
// empty because the field itself is the reference.
template <class T>
struct RefTraits
{
    static constexpr bool numeric = false, sized = false, refLike = true;
    template <class F>
    static bool ForEachNumber(const T&, const std::string&, F&)
    {
        return true;
    }
    static size_t Size(const T&) { return 0; }
    static bool FindUnset(const T& v, std::string&) { return !v; }
};
template <class T>
struct ValueTraits<Ref<T>> : RefTraits<Ref<T>>
{
};
template <class T>
struct ValueTraits<std::shared_ptr<T>> : RefTraits<std::shared_ptr<T>>
{
};
template <class T>
struct ValueTraits<TemplateOf<T>> : RefTraits<TemplateOf<T>>
{
};

// Takes numeric and refLike from its elements, so limits and Required reach into the array, while
// its size is its own. NonEmpty therefore counts only the outer level: [[]] has one item and
// passes.
template <class X>
struct ValueTraits<std::vector<X>>
{
    static constexpr bool numeric = ValueTraits<X>::numeric;
    static constexpr bool sized = true;
    static constexpr bool refLike = ValueTraits<X>::refLike;
    template <class F>
    static bool ForEachNumber(const std::vector<X>& v, const std::string& where, F& f)
    {
        // The index goes in front of what the element adds, so the y of the third Vec2 is reported
        // as "[2].y".
        if constexpr (numeric)
            for (size_t i = 0; i < v.size(); ++i)
                if (!ValueTraits<X>::ForEachNumber(v[i], where + "[" + std::to_string(i) + "]", f))
                    return false;
        return true;
    }
    static size_t Size(const std::vector<X>& v) { return v.size(); }
    // Finds the first unset element and writes where only then. An empty array has no unset
    // element and passes Required; refusing it takes NonEmpty.
    static bool FindUnset(const std::vector<X>& v, std::string& where)
    {
        if constexpr (refLike)
            for (size_t i = 0; i < v.size(); ++i)
            {
                std::string inner;
                if (ValueTraits<X>::FindUnset(v[i], inner))
                {
                    where = "[" + std::to_string(i) + "]" + inner;
                    return true;
                }
            }
        return false;
    }
};

namespace detail
{
// Checks a value that has already been decoded and stops at the first broken rule: Required, then
// NonEmpty, then the limits. A rule that the type's traits do not support is compiled out and has
// no effect here.
template <class M>
bool ValidateValue(const M& v, const FieldRules& rules, DecodeError& e)
{
    using Traits = ValueTraits<M>;
    if constexpr (Traits::refLike)
    {
        std::string where;
        if (rules.required && Traits::FindUnset(v, where))
        {
            // Relative to the field: empty for a single reference, "[1]" for the second element of
            // an array.
            e.path = where;
            return e.Fail("a required reference is not set");
        }
    }
    if constexpr (Traits::sized)
        if (rules.nonEmpty && Traits::Size(v) == 0)
            return e.Fail("must not be empty");
    if constexpr (Traits::numeric)
    {
        if (rules.hasMin || rules.hasMax)
        {
            // Kept in a named variable because ForEachNumber takes its callback by non-const
            // reference. Both limits are inclusive: with 0 and 1 as limits, 0 and 1 pass while
            // -0.5 and 1.5 fail.
            auto check = [&](double x, const std::string& where)
            {
                if (rules.hasMin && x < rules.min)
                {
                    e.path = where;
                    return e.Fail(FormatNumber(x) + " is below the minimum " + FormatNumber(rules.min));
                }
                if (rules.hasMax && x > rules.max)
                {
                    e.path = where;
                    return e.Fail(FormatNumber(x) + " is above the maximum " + FormatNumber(rules.max));
                }
                return true;
            };
            if (!Traits::ForEachNumber(v, std::string(), check))
                return false;
        }
    }
    return true;
}
} // namespace detail
} // namespace platform
