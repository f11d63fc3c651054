#include "common/Random.hpp"

// PCG32 (O'Neill): small state, good statistics, the same sequence on every platform.
void Random::Seed(uint64_t seed)
{
    state_ = 0;
    inc_ = (seed << 1u) | 1u;
    NextU32();
    state_ += seed + 0x853c49e6748fea9bULL;
    NextU32();
}

uint32_t Random::NextU32()
{
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

int Random::Range(int minInclusive, int maxExclusive)
{
    if (minInclusive == maxExclusive)
        return minInclusive;
    bool reversed = maxExclusive < minInclusive;
    int64_t lo = reversed ? int64_t(maxExclusive) + 1 : minInclusive;
    int64_t span = reversed ? int64_t(minInclusive) - maxExclusive : int64_t(maxExclusive) - minInclusive;
    // Rejection keeps the draw unbiased for spans that do not divide 2^32.
    uint64_t limit = (uint64_t(1) << 32) - ((uint64_t(1) << 32) % uint64_t(span));
    uint64_t r;
    do
        r = NextU32();
    while (r >= limit);
    return static_cast<int>(lo + int64_t(r % uint64_t(span)));
}

float Random::Range(float min, float max)
{
    // Dividing by 2^32 - 1 makes both ends reachable.
    double u = double(NextU32()) / 4294967295.0;
    return static_cast<float>(double(min) + (double(max) - double(min)) * u);
}

Random& Random::Global()
{
    static Random r(1);
    return r;
}
