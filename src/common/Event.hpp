// Callback lists with exact unsubscription.
//
// Subscribing returns a token; unsubscribing by that token removes exactly that subscription,
// even when the same callable was added twice. Subscribing or unsubscribing while the list is
// being invoked is safe: new subscribers are called from the next invocation on, removed ones are
// not called again.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

struct EventToken
{
    uint64_t id = 0;
    constexpr explicit operator bool() const { return id != 0; }
    constexpr bool operator==(const EventToken&) const = default;
};

template <class... Args>
class Event
{
public:
    using Callback = std::function<void(Args...)>;

    EventToken Subscribe(Callback cb)
    {
        EventToken t{nextId_++};
        entries_.push_back({t.id, std::move(cb)});
        return t;
    }

    // Returns whether the token was subscribed.
    bool Unsubscribe(EventToken& token)
    {
        if (!token)
            return false;
        for (auto& e : entries_)
            if (e.id == token.id)
            {
                e.id = 0;
                token = {};
                if (depth_ == 0)
                    Compact();
                return true;
            }
        return false;
    }

    void Invoke(Args... args)
    {
        ++depth_;
        const size_t n = entries_.size();
        for (size_t i = 0; i < n; ++i)
        {
            if (entries_[i].id == 0)
                continue;
            // Copy: the callback may subscribe and grow the vector under us.
            Callback cb = entries_[i].cb;
            cb(args...);
        }
        if (--depth_ == 0)
            Compact();
    }

    void Clear()
    {
        for (auto& e : entries_)
            e.id = 0;
        if (depth_ == 0)
            entries_.clear();
    }

    size_t Count() const
    {
        size_t c = 0;
        for (auto& e : entries_)
            c += e.id != 0;
        return c;
    }

private:
    struct Entry
    {
        uint64_t id;
        Callback cb;
    };

    void Compact()
    {
        std::erase_if(entries_, [](const Entry& e) { return e.id == 0; });
    }

    std::vector<Entry> entries_;
    uint64_t nextId_ = 1;
    int depth_ = 0;
};
