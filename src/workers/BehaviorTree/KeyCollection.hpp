// Keys offered to trees that share data through their root. The worker tree keeps its own key.
#pragma once

#include <string>

namespace BehaviorTree
{
class KeyCollection
{
public:
    static inline const std::string TargetPosition = "TargetPosition";
    static inline const std::string TaskBuild = "TaskBuild";
    static inline const std::string IsFindEnemyTower = "IsFindEnemyTower";
};
} // namespace BehaviorTree
