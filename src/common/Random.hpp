// The one seedable generator behind every random choice, so a headless run is reproducible from
// its seed.
//
// Integer ranges include the lower bound and exclude the upper one; equal bounds give the lower
// bound. Float ranges include both bounds.
#pragma once

#include <cstdint>

class Random
{
public:
    explicit Random(uint64_t seed = 1) { Seed(seed); }

    void Seed(uint64_t seed);
    uint32_t NextU32();

    // [minInclusive, maxExclusive); equal bounds give minInclusive. Reversed bounds mirror the
    // rule: the result lies in (maxExclusive, minInclusive].
    int Range(int minInclusive, int maxExclusive);
    // [min, max], both bounds reachable.
    float Range(float min, float max);
    // [0, 1].
    float Value() { return Range(0.0f, 1.0f); }

    // The generator game code draws from; the app seeds it from the command line.
    static Random& Global();

private:
    uint64_t state_ = 0;
    uint64_t inc_ = 0;
};
