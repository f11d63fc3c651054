/*
 * Owns the table of object slots and publishes its generation array for the inline IsAlive test,
 * again after each Acquire because the table may have grown.
 */
#include "common/Handle.hpp"

#include "common/SlotPool.hpp"

namespace liveness
{
namespace
{
struct Tracked
{
};
using Table = SlotPool<Tracked, ObjectTag>;

Table& table()
{
    // Built on first use, so objects created during static initialisation can already acquire a
    // slot.
    static Table t;
    return t;
}
} // namespace

namespace detail
{
constinit Generations generations;
}

ObjectId Acquire()
{
    Table& t = table();
    const ObjectId id = t.Acquire();
    detail::generations = {t.Generations(), t.Size()};
    return id;
}

void Release(ObjectId id)
{
    table().Release(id);
}

uint32_t LiveCount()
{
    return table().LiveCount();
}
} // namespace liveness
