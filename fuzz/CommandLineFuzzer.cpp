// The command line: the input split on NUL bytes into arguments, through the parser only (not the
// game). An accepted command line must hold options the game can run with.
#include "FuzzHarness.hpp"

#include "app/CommandLine.hpp"

#include <algorithm>
#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::vector<std::string> args = fuzz::SplitOnNul(data, size);
    const ParseResult parsed = ParseCommandLine(args);
    if (!parsed.error.empty())
        return 0;
    const AppOptions& o = parsed.options;
    // With one "--seed" on the line, the seed is the number that follows it.
    if (o.seedGiven && std::count(args.begin(), args.end(), "--seed") == 1)
    {
        const auto at = std::find(args.begin(), args.end(), "--seed");
        if (!fuzz::SpellsNumber(*(at + 1), o.seed))
            fuzz::Fail("--seed \"" + *(at + 1) + "\" was read as " + std::to_string(o.seed));
    }
    if (o.frames && *o.frames < 0)
        fuzz::Fail("a negative --frames was accepted");
    if (o.seconds && !(std::isfinite(*o.seconds) && *o.seconds >= 0))
        fuzz::Fail("--seconds accepted " + std::to_string(*o.seconds));
    if (!(std::isfinite(o.screenshotAt) && o.screenshotAt >= 0))
        fuzz::Fail("--at accepted " + std::to_string(o.screenshotAt));
    if (o.fps < 1 || o.fps > 1000)
        fuzz::Fail("--fps accepted " + std::to_string(o.fps));
    if (o.frames && o.seconds)
        fuzz::Fail("both --frames and --seconds were accepted");
    if (o.autoplay && !o.inputScript.empty())
        fuzz::Fail("both --autoplay and --input-script were accepted");
    if (!o.screenshot.empty() && (o.headless || o.frames || o.seconds))
        fuzz::Fail("--screenshot was accepted with --headless, --frames or --seconds");
    return 0;
}
