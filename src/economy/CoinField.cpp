/*
 * Lays out the clones when the object starts, filling one row along z before moving on to the next
 * along x, each coin in the middle of its cell.
 */
#include "economy/CoinField.hpp"

#include "platform/assets/AssetDatabase.hpp"
#include "platform/scene/Transform.hpp"

#include <algorithm>

void CoinField::onStarted()
{
    const Vec3 origin = transform().Position();
    // A spacing wider than the depth still gives one coin a row. Depth 10 and spacing 3 give 3 a
    // row, so coin 4 lies 4.5 along x and 4.5 along z.
    const int perRow = std::max(1, static_cast<int>(depth / spacing));
    for (int i = 0; i < count; ++i)
    {
        const Vec3 at = origin + Vec3((static_cast<float>(i / perRow) + 0.5f) * spacing, 0,
                                      (static_cast<float>(i % perRow) + 0.5f) * spacing);
        platform::Instantiate(GetScene(), coinTemplate, at, Quat::Identity());
    }
}
