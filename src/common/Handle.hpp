// Handles, identity and weak references.
//
// A `Handle<Tag>` names a slot of a `SlotPool` (SlotPool.hpp) and the generation the slot had when
// it was handed out; the tag keeps handles of different pools apart. Once the slot is released its
// generation moves on, so the handle is stale: the pool reads it as empty, never as whatever took
// the slot next.
//
// Every scene object and component is `Trackable`: it holds a slot in one process-wide pool. A
// `Ref<T>` keeps the pointer together with that handle, and reads as null once the target is
// gone, because destruction releases the slot. A stale reference is therefore detected, never
// dereferenced.
#pragma once

#include <cstdint>
#include <type_traits>

template <class Tag>
struct Handle
{
    uint32_t index = 0;
    // Odd while the slot is in use; 0 is the empty handle, which names nothing.
    uint32_t generation = 0;

    constexpr bool IsSet() const { return generation != 0; }
    constexpr explicit operator bool() const { return IsSet(); }
    constexpr bool operator==(const Handle&) const = default;
};

using ObjectId = Handle<struct ObjectTag>;
// Started routines and tweens. An empty handle, or one whose routine or tween has ended, is safe
// to stop or kill.
using RoutineHandle = Handle<struct RoutineTag>;
using TweenHandle = Handle<struct TweenTag>;

namespace liveness
{
ObjectId Acquire();
void Release(ObjectId id);
namespace detail
{
// Where the table's generations stand, kept current by Acquire: every Ref's Get reads it, often
// hundreds of times a frame, so the test is inline rather than a call into the table.
struct Generations
{
    const uint32_t* data = nullptr;
    uint32_t size = 0;
};
extern Generations generations;
} // namespace detail
inline bool IsAlive(ObjectId id)
{
    const detail::Generations& g = detail::generations;
    return id.index < g.size && g.data[id.index] == id.generation && (id.generation & 1u);
}
// Slots in use, for leak checks in tests.
uint32_t LiveCount();
} // namespace liveness

class Trackable
{
public:
    Trackable() : trackId_(liveness::Acquire()) {}
    Trackable(const Trackable&) = delete;
    Trackable& operator=(const Trackable&) = delete;
    virtual ~Trackable() { Untrack(); }

    ObjectId TrackId() const { return trackId_; }
    bool IsTracked() const { return static_cast<bool>(trackId_); }

protected:
    // Turns every Ref to this object null now, ahead of the destructor.
    void Untrack()
    {
        if (trackId_)
        {
            liveness::Release(trackId_);
            trackId_ = {};
        }
    }

private:
    ObjectId trackId_;
};

template <class T>
class Ref
{
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    // T may be a Trackable or an interface implemented by one.
    Ref(T* p) { Reset(p); }
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& o) : ptr_(o.RawUnchecked()), id_(o.Id())
    {
    }

    T* Get() const { return (ptr_ && liveness::IsAlive(id_)) ? ptr_ : nullptr; }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    explicit operator bool() const { return Get() != nullptr; }
    bool operator==(const Ref& o) const { return Get() == o.Get(); }
    bool operator==(const T* p) const { return Get() == p; }
    bool operator==(std::nullptr_t) const { return Get() == nullptr; }

    void Reset(T* p = nullptr)
    {
        ptr_ = p;
        id_ = {};
        if (!p)
            return;
        if constexpr (std::is_base_of_v<Trackable, T>)
            id_ = static_cast<const Trackable*>(p)->TrackId();
        else if constexpr (std::is_polymorphic_v<T>)
        {
            if (auto* t = dynamic_cast<const Trackable*>(p))
                id_ = t->TrackId();
        }
        if (!id_)
            ptr_ = nullptr;
    }

    // Whether the reference was ever set, whatever became of its target.
    bool WasSet() const { return ptr_ != nullptr; }
    ObjectId Id() const { return id_; }
    T* RawUnchecked() const { return ptr_; }

private:
    T* ptr_ = nullptr;
    ObjectId id_;
};

// Converts between reference types the way dynamic_cast converts pointers.
template <class To, class From>
Ref<To> RefCast(const Ref<From>& from)
{
    From* p = from.Get();
    return Ref<To>(p ? dynamic_cast<To*>(p) : nullptr);
}
