// State that the layers above keep per engine rather than per process (the game's run
// statistics, say): one instance of each type for each engine, made on first use and destroyed
// with the engine, so two engines in one process (tests, a server-side simulation) never share
// it. Types are told apart by the address of a per-type key, not by name.
#pragma once

#include <memory>
#include <vector>

namespace platform
{
class Services
{
public:
    // The engine's one T, default-constructed on first use. Meant for what happens now and then
    // (a visitor spawned, a purchase), not for a per-frame hot path: the lookup is a short scan.
    template <class T>
    T& Get()
    {
        const void* key = &Key<T>;
        for (Entry& e : entries_)
            if (e.key == key)
                return *static_cast<T*>(e.object.get());
        Entry& e =
            entries_.emplace_back(Entry{key, Holder(new T(), [](void* p) { delete static_cast<T*>(p); })});
        return *static_cast<T*>(e.object.get());
    }

private:
    template <class T>
    static inline const char Key = 0;

    using Holder = std::unique_ptr<void, void (*)(void*)>;
    struct Entry
    {
        const void* key;
        Holder object;
    };
    std::vector<Entry> entries_;
};
} // namespace platform
