// What the worker tree's nodes share: the key of the trampoline a worker was sent to, kept on the
// tree's root, and the level's trampolines as every worker's tree sees them.
#pragma once

#include "common/Handle.hpp"

#include <string_view>
#include <vector>

class IAITrampoline;

inline constexpr std::string_view KeyTrampoline = "Trampoline";

// Locked trampolines included, in the designer's order of preference.
using TrampolineList = std::vector<Ref<IAITrampoline>>;
