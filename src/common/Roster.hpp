// The members a system drives, in the order they joined.
//
// A member joins when it starts taking part (usually its onEnabled) and leaves when it stops; both
// are O(1), because each member keeps its place in the roster in the field `Place` (-1 while it
// is out). Walks are safe whatever the members do meanwhile:
// - a member that joins during a walk waits for the next one;
// - a member that leaves is skipped at once and leaves a hole; the holes are closed, the order
//   kept, when the next outermost walk begins, when the list would otherwise grow, or by Sweep;
//   never during a walk;
// - walks may nest (a member's step may walk the same roster again).
// Once the roster has held its largest crowd, joining and leaving allocate nothing.
#pragma once

#include <cstddef>
#include <vector>

template <class T, int T::*Place>
class Roster
{
public:
    Roster() = default;
    Roster(const Roster&) = delete;
    Roster& operator=(const Roster&) = delete;

    // A member already in keeps its place.
    void Add(T& member)
    {
        if (member.*Place >= 0)
            return;
        // Holes are closed before the list grows, so members that come and go between walks
        // cannot grow it without bound.
        if (holes_ && items_.size() == items_.capacity())
            Sweep();
        member.*Place = static_cast<int>(items_.size());
        items_.push_back(&member);
        ++live_;
    }

    void Remove(T& member)
    {
        const int place = member.*Place;
        if (place < 0 || static_cast<size_t>(place) >= items_.size() || items_[size_t(place)] != &member)
            return;
        items_[size_t(place)] = nullptr;
        member.*Place = -1;
        --live_;
        holes_ = true;
    }

    bool Contains(const T& member) const
    {
        const int place = member.*Place;
        return place >= 0 && static_cast<size_t>(place) < items_.size() && items_[size_t(place)] == &member;
    }
    size_t Size() const { return live_; }
    void Reserve(size_t members) { items_.reserve(members); }

    // Visits the members present when the walk begins, in the order they joined.
    template <class Fn>
    void ForEach(Fn&& fn)
    {
        if (walks_ == 0)
            Sweep();
        WalkGuard guard{walks_};
        const size_t count = items_.size();
        for (size_t i = 0; i < count; ++i)
            if (T* member = items_[i])
                fn(*member);
    }

    // The same walk for a reader that holds the roster const: it closes no holes, the list being
    // left as it is, and hands out the members as the roster keeps them (as a const vector of
    // pointers would). It counts as a walk, so nothing it calls can shift the places under it.
    template <class Fn>
    void ForEach(Fn&& fn) const
    {
        WalkGuard guard{walks_};
        const size_t count = items_.size();
        for (size_t i = 0; i < count; ++i)
            if (T* member = items_[i])
                fn(*member);
    }

    // Closes the holes; does nothing during a walk, whose places must not shift under it.
    void Sweep()
    {
        if (!holes_ || walks_ > 0)
            return;
        size_t kept = 0;
        for (T* member : items_)
            if (member)
            {
                member->*Place = static_cast<int>(kept);
                items_[kept++] = member;
            }
        items_.resize(kept);
        holes_ = false;
    }

    // Every member leaves: for a system that goes away before its members, so none reaches back.
    void Clear()
    {
        for (T*& member : items_)
            if (member)
            {
                member->*Place = -1;
                member = nullptr;
            }
        live_ = 0;
        holes_ = !items_.empty();
        Sweep();
    }

private:
    struct WalkGuard
    {
        int& walks;
        explicit WalkGuard(int& w) : walks(w) { ++walks; }
        ~WalkGuard() { --walks; }
        WalkGuard(const WalkGuard&) = delete;
        WalkGuard& operator=(const WalkGuard&) = delete;
    };

    std::vector<T*> items_;
    size_t live_ = 0;
    mutable int walks_ = 0;
    bool holes_ = false;
};
