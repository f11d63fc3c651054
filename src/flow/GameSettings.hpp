// How many level scenes the build has and where they start in the scene list.
#pragma once

#include "platform/assets/Asset.hpp"

// The build index of level index `level` (counted from 0). With `countLevels` 0 the levels do not
// wrap; with -1 every level is the first level scene; otherwise the level index wraps by the
// remainder of a division truncated towards zero, so a negative level lands below the offset and a
// negative count acts like its absolute value. Sums wrap like 32-bit integers.
int LevelSceneIndex(int level, int countLevels, int offsetCountScene);

class GameSettings : public platform::Asset
{
public:
    int countLevels = 0;
    int offsetCountScene = 0;

    int CountLevels() const { return countLevels; }
    int OffsetCountScene() const { return offsetCountScene; }
};
