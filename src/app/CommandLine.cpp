/*
 * Turns the program's arguments into an AppOptions, or into a single error message. One pass from
 * left to right stores each option and checks its own value; options are checked against one
 * another only after it, so a pair is judged the same in either order. The first problem ends the
 * parse, and what was gathered by then comes back beside the error, so a caller has to look at the
 * error first. Numbers go through small helpers that accept a value only when the whole text was
 * read.
 */
#include "app/CommandLine.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace
{
// The longest run --seconds and --at may ask for: some 32 years of game time, far past any run,
// where the frame count still fits and the clock (a double) still moves by the shortest frame.
constexpr long kMaxSeconds = 1000000000;

// Digits only (and a '-' for a signed value): strtol and strtoull would take leading spaces, and
// strtoull reads " -1" as the largest value.
template <class T>
bool ParseWhole(const std::string& s, T& out)
{
    // from_chars stops at the first character it cannot use: "12x" stores 12 and leaves end at the
    // x, so the test below returns false though out has changed. A number too large for T sets ec
    // instead and leaves out alone.
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return !s.empty() && ec == std::errc() && end == s.data() + s.size();
}

bool ParseLong(const std::string& s, long& out)
{
    return ParseWhole(s, out);
}

// The unsigned type makes from_chars refuse a minus sign, so "-1" fails here, while
// 18446744073709551615, the largest 64-bit value, passes.
bool ParseU64(const std::string& s, uint64_t& out)
{
    return ParseWhole(s, out);
}

bool ParseDouble(const std::string& s, double& out)
{
    // Finding no number, strtod leaves end at the start, which in an empty string is already the
    // terminator, so the test below would take it as 0.
    if (s.empty())
        return false;
    // strtod sets errno on a range error such as 1e999 but does not clear it, so a value left by
    // an earlier call would fail a good number.
    errno = 0;
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // The words "inf" and "nan" parse without an error, so it is isfinite that turns them away.
    if (errno != 0 || *end != '\0' || !std::isfinite(v))
        return false;
    out = v;
    return true;
}
} // namespace

// The defaults quoted here, 60 frames a second and seed 1, repeat the initial values in AppOptions
// and have to change with them.
const char* UsageText()
{
    return "Usage: trampoline-park [options]\n"
           "\n"
           "  --headless          run without a window (simulation, tests, demos)\n"
           "  --frames N          run N frames, then exit\n"
           "  --seconds S         run S seconds of simulated time, then exit\n"
           "  --fps N             fixed frame rate of a headless run (default 60)\n"
           "  --seed N            seed of the random generator (default 1)\n"
           "  --data-dir DIR      where preferences.json lives\n"
           "                      (default $XDG_DATA_HOME/trampoline-park or "
           "~/.local/share/trampoline-park)\n"
           "  --assets DIR        the assets folder (default: next to the executable, else the source tree)\n"
           "  --scene NAME        start in this scene instead of the boot scene\n"
           "  --report json       print a one-line JSON report as the last line of stdout at exit\n"
           "  --input-script FILE replay the input events of FILE (its seed and frame times too, unless\n"
           "                      --seed or --frames / --seconds say otherwise)\n"
           "  --autoplay          a bot plays: it taps start, buys, pumps, fills, collects, upgrades and\n"
           "                      continues after a win, through the stick and the buttons only\n"
           "  --record FILE       write the run's input, seed and frame times to FILE as an input script\n"
           "  --audio-out FILE    with --headless: write the run's mixed sound to FILE (16-bit stereo WAV)\n"
           "  --screenshot FILE   play at the fixed frame time up to --at, draw that frame into FILE (PNG),\n"
           "                      then exit; needs no display\n"
           "  --at SECONDS        the time of the screenshot, paused time included (default 0: the first "
           "frame)\n"
           "  --help              show this text\n"
           "\n"
           "Without --headless or --screenshot the game opens a window (540 x 960; F11 toggles fullscreen).\n"
           "\n"
           "Exit codes: 0 ok, 1 runtime failure, 2 bad command line or bad data files, 3 no display to\n"
           "show the window on.\n";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args)
{
    ParseResult r;
    AppOptions& o = r.options;
    auto fail = [&](std::string msg)
    {
        r.error = std::move(msg);
        return r;
    };
    for (size_t i = 0; i < args.size(); ++i)
    {
        const std::string& a = args[i];
        // Takes the next argument whatever it looks like, so a negative number reaches its
        // option's own range check, and moves i on so that the loop does not read it as an option.
        // After the last argument it returns false and leaves out untouched.
        auto value = [&](std::string& out)
        {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--headless")
            o.headless = true;
        else if (a == "--frames")
        {
            long n;
            if (!value(v) || !ParseLong(v, n) || n < 0)
                return fail("--frames needs a whole number of frames, 0 or more");
            o.frames = n;
        }
        else if (a == "--seconds")
        {
            double s;
            if (!value(v) || !ParseDouble(v, s) || s < 0 || s > double(kMaxSeconds))
                return fail("--seconds needs a number of seconds from 0 to " + std::to_string(kMaxSeconds));
            o.seconds = s;
        }
        else if (a == "--fps")
        {
            long n;
            if (!value(v) || !ParseLong(v, n) || n < 1 || n > 1000)
                return fail("--fps needs a whole number from 1 to 1000");
            // The range was checked while n was still a long, so the cast loses nothing, and the
            // lower bound of 1 keeps 1/fps defined.
            o.fps = static_cast<int>(n);
            o.fpsGiven = true;
        }
        else if (a == "--seed")
        {
            if (!value(v) || !ParseU64(v, o.seed))
                return fail("--seed needs a whole number, 0 or more");
            // Tells a typed --seed 1 from the default of 1, since an input script's seed gives way
            // only to one given here.
            o.seedGiven = true;
        }
        else if (a == "--data-dir")
        {
            // An empty directory is refused because an empty string in AppOptions means the option
            // was not given.
            if (!value(o.dataDir) || o.dataDir.empty())
                return fail("--data-dir needs a directory");
        }
        else if (a == "--assets")
        {
            if (!value(o.assetsDir) || o.assetsDir.empty())
                return fail("--assets needs a directory");
        }
        else if (a == "--scene")
        {
            if (!value(o.scene) || o.scene.empty())
                return fail("--scene needs a scene name");
        }
        else if (a == "--input-script")
        {
            if (!value(o.inputScript) || o.inputScript.empty())
                return fail("--input-script needs a file");
        }
        else if (a == "--autoplay")
            o.autoplay = true;
        else if (a == "--record")
        {
            if (!value(o.recordPath) || o.recordPath.empty())
                return fail("--record needs a file");
        }
        else if (a == "--audio-out")
        {
            if (!value(o.audioOut) || o.audioOut.empty())
                return fail("--audio-out needs a file");
        }
        else if (a == "--screenshot")
        {
            if (!value(o.screenshot) || o.screenshot.empty())
                return fail("--screenshot needs a file");
        }
        else if (a == "--at")
        {
            if (!value(v) || !ParseDouble(v, o.screenshotAt) || o.screenshotAt < 0 ||
                o.screenshotAt > double(kMaxSeconds))
                return fail("--at needs a number of seconds from 0 to " + std::to_string(kMaxSeconds));
            o.screenshotAtGiven = true;
        }
        else if (a == "--report")
        {
            if (!value(v) || v != "json")
                return fail("--report takes one format: json");
            o.reportJson = true;
        }
        else
            return fail("unknown option: " + a);
    }
    // This asks whether both values are present, not whether they are above zero: --frames 0
    // --seconds 5 is refused too.
    if (o.frames && o.seconds)
        return fail("give --frames or --seconds, not both");
    if (o.autoplay && !o.inputScript.empty())
        return fail("give --autoplay or --input-script, not both");
    if (!o.audioOut.empty() && !o.headless)
        return fail("--audio-out renders a --headless run's sound; a window plays it instead");
    // The flag is needed because --at 0 leaves screenshotAt equal to its default.
    if (o.screenshotAtGiven && o.screenshot.empty())
        return fail("--at is the moment of a --screenshot; give --screenshot FILE too");
    if (!o.screenshot.empty() && o.headless)
        return fail("a --screenshot is drawn, so it cannot be --headless");
    if (!o.screenshot.empty() && (o.frames || o.seconds))
        return fail("--screenshot runs up to --at; leave out --frames and --seconds");
    return r;
}
