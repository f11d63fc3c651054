// What the fuzz targets share: a quiet log, the real assets, a headless engine that plays a few
// frames, and the limits that keep known faults out of the way of new ones.
//
// Each target is one LLVMFuzzerTestOneInput in its own file; tools/fuzz.sh builds and runs them.
#pragma once

#include "platform/loop/Engine.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace fuzz
{
// The assets folder of the source tree the targets were built from.
const char* AssetsDir();

// Once per process: the log keeps to its in-memory sink, so a million malformed files do not
// print a million messages (TP_FUZZ_LOG=1 prints them). Call from LLVMFuzzerInitialize.
void Quiet();
// Per input: the sink starts empty and the random generator from the same seed, so an input
// replays the same way on its own as inside a run.
void BeginInput();

// Pieces of the input between NUL bytes (no text format of ours contains a raw NUL).
std::vector<std::string> SplitOnNul(const uint8_t* data, size_t size);

// The duration of headless frame `index`: frames at rest, normal ones, a stall that hits the
// physics catch-up cap and a long one that fires timers, in a cycle.
float FrameDuration(int index);

// Whether `text` reads as the whole number `value`: the same digits, give or take leading blanks,
// a sign and leading zeros.
bool SpellsNumber(std::string_view text, uint64_t value);

// A broken property that no sanitizer sees (a round trip that changed a value): prints and aborts,
// which libFuzzer reports as a crash with the input saved.
[[noreturn]] void Fail(const std::string& what);
} // namespace fuzz
