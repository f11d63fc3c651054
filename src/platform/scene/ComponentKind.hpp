// The concrete type of a component, and the type tests made against it.
//
// A type test by `dynamic_cast` walks the class hierarchy and, across libraries, compares type
// names; the scene's lookups make it for every component they pass. A component's concrete type
// fixes whether it is a given class or interface and where that part sits inside it, so each kind
// remembers the answer per asked-for type, keyed by a type id (the address of a per-type tag), and
// answers every later test with a short search and a pointer adjustment.
//
// The runtime runs one engine per thread at most; the caches are not locked.
#pragma once

#include <cstddef>
#include <type_traits>
#include <vector>

namespace platform
{
class Component;

// A unique address per type: a type id that costs one comparison.
template <class T>
inline constexpr char TypeTag = 0;
using TypeId = const void*;
template <class T>
constexpr TypeId TypeIdOf()
{
    return &TypeTag<std::remove_cv_t<T>>;
}

class ComponentKind
{
public:
    // The kind of components whose concrete type is T.
    template <class T>
    static const ComponentKind& Of()
    {
        static const ComponentKind kind(TypeIdOf<T>());
        return kind;
    }
    // Stamps a component built as exactly T with its kind.
    template <class T>
    static void Mark(T& component);

    TypeId Id() const { return id_; }

    // `c` as a T, or null; `c` must be of this kind.
    template <class T>
    T* Cast(Component* c) const;

private:
    explicit ComponentKind(TypeId id) : id_(id) {}

    struct Answer
    {
        TypeId type;
        std::ptrdiff_t offset; // from the component to its T part
        bool is;
    };

    TypeId id_;
    mutable std::vector<Answer> answers_;
};

} // namespace platform
