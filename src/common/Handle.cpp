#include "common/Handle.hpp"

#include <vector>

namespace liveness
{
namespace
{
struct Table
{
    // generation[i] is odd while slot i is in use, so a released slot never matches a live id.
    std::vector<uint32_t> generation{0};
    std::vector<uint32_t> freeSlots;
    uint32_t live = 0;
};

Table& table()
{
    static Table t;
    return t;
}
} // namespace

ObjectId Acquire()
{
    Table& t = table();
    uint32_t index;
    if (!t.freeSlots.empty())
    {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    }
    else
    {
        index = static_cast<uint32_t>(t.generation.size());
        t.generation.push_back(0);
    }
    uint32_t g = ++t.generation[index]; // becomes odd
    ++t.live;
    return {index, g};
}

void Release(ObjectId id)
{
    Table& t = table();
    if (id.index == 0 || id.index >= t.generation.size() || t.generation[id.index] != id.generation)
        return;
    ++t.generation[id.index]; // becomes even
    t.freeSlots.push_back(id.index);
    --t.live;
}

bool IsAlive(ObjectId id)
{
    const Table& t = table();
    return id.index != 0 && id.index < t.generation.size() && t.generation[id.index] == id.generation;
}

uint32_t LiveCount()
{
    return table().live;
}
} // namespace liveness
