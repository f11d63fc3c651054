/*
 * Turns a level index into a build index: with 3 levels and offset 1, level 4 gives 1 + 4 % 3 = 2.
 */
#include "flow/GameSettings.hpp"

#include <cstdint>

namespace
{
int WrappingAdd(int a, int b)
{
    // Added as unsigned, since signed overflow is undefined.
    return static_cast<int>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}
} // namespace

int LevelSceneIndex(int level, int countLevels, int offsetCountScene)
{
    if (countLevels == 0)
        return WrappingAdd(offsetCountScene, level);
    if (countLevels == -1)
        return offsetCountScene; // also keeps INT_MIN % -1 from trapping
    return WrappingAdd(offsetCountScene, level % countLevels);
}
