/*
 * Puts the process-wide state into a known condition and supplies small helpers for the fuzz
 * targets. The log's echo is set once per process; the log's contents and the global random
 * generator are reset for each input, before anything uses them. The helpers keep no state between
 * calls.
 */
#include "FuzzHarness.hpp"

#include "common/Random.hpp"
#include "platform/log/Log.hpp"

#include <cstdio>
#include <cstdlib>

namespace fuzz
{
const char* AssetsDir()
{
    return TP_SOURCE_ASSETS;
}

void Quiet()
{
    // TP_FUZZ_LOG=1 keeps the log on stderr, to see what a saved input does.
    const char* keep = std::getenv("TP_FUZZ_LOG");
    platform::Log::SetEcho(keep && keep[0] == '1');
}

void BeginInput()
{
    platform::Log::Clear();
    Random::Global().Seed(1);
}

std::vector<std::string> SplitOnNul(const uint8_t* data, size_t size)
{
    // Starts with one empty piece, so an empty input gives one piece, and a, NUL, NUL, b gives
    // "a", "" and "b".
    std::vector<std::string> pieces(1);
    for (size_t i = 0; i < size; ++i)
    {
        if (data[i] == 0)
            pieces.emplace_back();
        else
            pieces.back() += static_cast<char>(data[i]);
    }
    return pieces;
}

float FrameDuration(int index)
{
    static constexpr float Durations[] = {1.0f / 60, 0.0f, 1.0f / 60, 0.25f, 1.0f / 30, 1.5f};
    constexpr int Count = int(sizeof Durations / sizeof Durations[0]);
    // The index must be 0 or more; 7 wraps to entry 1, a frame of 0 seconds.
    return Durations[index % Count];
}

bool SpellsNumber(std::string_view text, uint64_t value)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    const bool minus = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '+' || minus))
        ++i;
    // Stops before the last character, so "000" keeps one zero and matches "0".
    while (i + 1 < text.size() && text[i] == '0')
        ++i;
    // Minus zero is zero; any other negative number is not a whole number 0 or more.
    return text.substr(i) == std::to_string(value) && (!minus || value == 0);
}

void Fail(const std::string& what)
{
    std::fprintf(stderr, "fuzz property broken: %s\n", what.c_str());
    std::fflush(stderr);
    std::abort();
}
} // namespace fuzz
