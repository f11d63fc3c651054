// The executable as a player or a script runs it.
#include "app/CommandLine.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace
{
// What a finished command leaves behind. The code stays -1 unless the shell exits normally, which
// covers a failed popen() and a shell ended by a signal.
struct ProcessResult
{
    int code = -1;
    std::string out;
    // Where the tests look for the one-line report, so that anything printed before it does not
    // matter.
    std::string lastLine;
};

// Runs a shell command line and keeps what it printed on stdout.
ProcessResult Shell(const std::string& cmd)
{
    ProcessResult r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return r;
    std::array<char, 4096> buf;
    // Read to the end of the output before pclose(), which closes the pipe: a command still
    // writing would be cut off and its exit code lost.
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::string trimmed = r.out;
    while (!trimmed.empty() && trimmed.back() == '\n')
        trimmed.pop_back();
    // Starts after the last newline, or at 0 if there is none. "a\nb\n\n" is trimmed to "a\nb",
    // whose newline is at 1, so the line starts at 2 and is "b".
    r.lastLine = trimmed.substr(trimmed.rfind('\n') == std::string::npos ? 0 : trimmed.rfind('\n') + 1);
    return r;
}

// Drops stderr, so the result holds stdout alone. Tests that look at warnings or errors call
// Shell() and redirect stderr themselves. The shell splits the arguments at blanks, so a path
// among them must not contain one.
ProcessResult Exec(const std::string& args)
{
    return Shell(std::string(TP_EXECUTABLE) + " " + args + " 2>/dev/null");
}

// Gives each test an empty folder of its own, named after the process and the test, so that tests
// running in parallel do not share stored progress. It is cleared before the test as well as
// after, since an aborted run with the same process id may have left one behind.
class AppTest : public ::testing::Test
{
protected:
    fs::path dir;
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("tp-app-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    // Creates the parent folders, which ofstream does not do, and replaces earlier content. The
    // temporary stream closes at the end of its statement, so a process started next sees the
    // whole text.
    void Write(const fs::path& p, const std::string& text)
    {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    // A file that cannot be opened reads as an empty string, and a look-up for an entry in it then
    // fails.
    std::string Read(const fs::path& p)
    {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};
} // namespace

// A stored level past the last scene wraps around. The frame count must be exactly the 5 asked
// for, while wallSeconds need merely be present, as its value differs from run to run.
TEST_F(AppTest, TheStoredLevelPicksTheSceneToPlay)
{
    // Build index 1 + (4 mod 3) = 2.
    Write(dir / "preferences.json", R"({"Level": 4})");
    ProcessResult r = Exec("--headless --frames 5 --report json --data-dir " + dir.string());
    // The exit code is checked first and ends the test on failure: a failed run may have no report
    // to search.
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.lastLine.find(R"("scene":"Level2")"), std::string::npos) << r.lastLine;
    EXPECT_NE(r.lastLine.find(R"("buildIndex":2)"), std::string::npos) << r.lastLine;
    EXPECT_NE(r.lastLine.find(R"("frames":5)"), std::string::npos) << r.lastLine;
    EXPECT_NE(r.lastLine.find(R"("errors":0)"), std::string::npos) << r.lastLine;
    EXPECT_NE(r.lastLine.find(R"("wallSeconds":)"), std::string::npos) << r.lastLine;
}

// Three frames without input earn and spend nothing, so the stored level and coins must come back
// unchanged. levelsWon is 0 although the stored level is 4, so it cannot be derived from the
// level.
TEST_F(AppTest, TheReportShowsTheProgressAndThePark)
{
    // Level index 4 plays Level2, whose four trampolines all wait to be bought.
    Write(dir / "preferences.json", R"({"Level": 4, "CountCoin": 40})");
    ProcessResult r = Exec("--headless --frames 3 --report json --data-dir " + dir.string());
    ASSERT_EQ(r.code, 0) << r.out;
    for (const char* field : {R"("level":4)", R"("coins":40)", R"("trampolinesBought":0)",
                              R"("trampolinesTotal":4)", R"("levelsWon":0)"})
        EXPECT_NE(r.lastLine.find(field), std::string::npos) << field << " in " << r.lastLine;
}

// Starts from a fresh store, whose purse holds 25 coins. The first trampoline costs 20, which
// leaves the 5 coins expected here.
TEST_F(AppTest, TheTutorialScriptReplayedBuysTheFirstTrampoline)
{
    const std::string script = std::string(TP_SOURCE_ASSETS) + "/../tests/data/Level1Tutorial.json";
    ProcessResult r = Exec("--headless --scene Level1 --input-script " + script +
                           " --seconds 32 --report json --data-dir " + dir.string());
    ASSERT_EQ(r.code, 0) << r.out;
    for (const char* field : {R"("scene":"Level1")", R"("errors":0)", R"("coins":5)",
                              R"("trampolinesBought":1)", R"("trampolinesTotal":3)", R"("levelsWon":0)"})
        EXPECT_NE(r.lastLine.find(field), std::string::npos) << field << " in " << r.lastLine;
}

// One field of a one-line report, as its text: `"key":value` gives `value`. The last one of that
// name: the top-level "workers" comes after the one inside "upgradesBought".
std::string Field(const std::string& report, const std::string& key)
{
    // The quotes and the colon belong to the tag, so "workers" does not match "workersHired".
    const std::string tag = "\"" + key + "\":";
    const size_t at = report.rfind(tag);
    if (at == std::string::npos)
        return "(none)";
    const size_t from = at + tag.size();
    size_t to = from;
    // A comma ends the value at depth 0, and the closing brace of the enclosing object ends it by
    // taking the depth to -1. In {"a":{"b":1,"c":2},"d":3}, key a gives {"b":1,"c":2} and key d
    // gives 3. Square brackets and quotes are not tracked, so a value must not hold a comma inside
    // an array or a string.
    for (int depth = 0; to < report.size(); ++to)
    {
        const char c = report[to];
        depth += c == '{' ? 1 : c == '}' ? -1 : 0;
        if (depth < 0 || (depth == 0 && c == ','))
            break;
    }
    return report.substr(from, to - from);
}

// Two processes share one data folder, the way a player closes and reopens the game. The first
// must leave a park worth restoring; the second must show the same one.
TEST_F(AppTest, TheParkOfTheLevelSurvivesClosingTheGame)
{
    // From a fresh store the bot buys trampolines 1 and 2, a worker, one capacity and one speed
    // upgrade in Level 1 within 200 s.
    const std::string data = " --report json --data-dir " + dir.string();
    ProcessResult first = Exec("--headless --autoplay --seconds 200" + data);
    ASSERT_EQ(first.code, 0) << first.out;
    // Preconditions of the comparison below: had the bot bought less, an equal second report would
    // prove little about restoring.
    ASSERT_EQ(Field(first.lastLine, "scene"), "\"Level1\"") << first.lastLine;
    ASSERT_EQ(Field(first.lastLine, "trampolinesBought"), "2") << first.lastLine;
    ASSERT_EQ(Field(first.lastLine, "workers"), "1") << first.lastLine;
    EXPECT_EQ(Field(first.lastLine, "parkRestored"), "false");
    EXPECT_EQ(Field(first.lastLine, "started"), "true");
    // Taken now, because the second run writes the same file again.
    const std::string park = Read(dir / "park.json");

    // With no autoplay and 3 frames the second run buys nothing, so a difference must come from
    // saving or restoring.
    ProcessResult second = Exec("--headless --frames 3" + data);
    ASSERT_EQ(second.code, 0) << second.out;
    for (const char* key : {"scene", "level", "coins", "trampolinesBought", "trampolinesTotal", "workers"})
        EXPECT_EQ(Field(second.lastLine, key), Field(first.lastLine, key))
            << key << " in " << second.lastLine;
    EXPECT_EQ(Field(second.lastLine, "parkRestored"), "true");
    EXPECT_EQ(Field(second.lastLine, "started"), "false");
    EXPECT_EQ(Field(second.lastLine, "workersHired"), "0") << "restored workers were hired in the first run";
    // Written again from what was restored: the same park, upgrade levels and jump points too.
    EXPECT_EQ(Read(dir / "park.json"), park);
    // Two files with the same gap would also be equal, so the entries are looked up by name. The
    // file's workersHired of 1 and the report's 0 agree: the file keeps the park's hires, the
    // report those of its own run.
    for (const char* entry :
         {R"("upgrade.workers": 1)", R"("upgrade.trampolineCapacity": 1)", R"("upgrade.workerSpeed": 1)",
          R"("trampoline1.price": 0)", R"("trampoline2.price": 0)", R"("trampoline1.points": 1)",
          R"("workersHired": 1)"})
        EXPECT_NE(park.find(entry), std::string::npos) << entry << " in " << park;
}

// Each case spoils the park file in one way and expects the game to run on: exit code 0, nothing
// bought, and the coins kept, since they come from preferences.json.
TEST_F(AppTest, ABrokenOrForeignParkFileGivesAFreshLevelAndOneWarning)
{
    // A complete park without its braces, so that a case can append a key. It holds one bought
    // trampoline, at price 0, and one hired worker: a park taken over by mistake would report 1
    // and 1 where the test expects 0 and 0.
    const std::string ok = R"("format": 1, "level": 0, "scene": 1, "trampolines": 3, "trampoline1.price": 0,
        "trampoline1.points": 0, "trampoline2.price": 60, "trampoline2.points": 0, "trampoline3.price": 120,
        "trampoline3.points": 0, "upgrade.workerSpeed": 0, "upgrade.workers": 1,
        "upgrade.trampolineCapacity": 0, "workersHired": 1)";
    struct Case
    {
        const char* what;
        std::string park;
        const char* warning;
    };
    // The range cases sit one step outside the level's design: the second trampoline costs 60, so
    // 61 is refused, and the level has at most 3 workers, so 4 is.
    const Case cases[] = {
        {"not JSON", "{\"format\": 1, \"level\"", "not valid JSON"},
        {"not an object", "[1, 2]", "not an object"},
        {"a value that is no integer", "{" + ok + R"(, "extra": "x"})", "not a 32-bit integer"},
        {"another level", "{" + ok + R"(, "level": 1})", "another level"},
        {"an older format", "{" + ok + R"(, "format": 0})", "format 0"},
        {"another scene's layout", "{" + ok + R"(, "trampolines": 4})", "another scene"},
        {"a price above the designed one", "{" + ok + R"(, "trampoline2.price": 61})", "not from 0 to 60"},
        {"more workers than the level has", "{" + ok + R"(, "workersHired": 4})", "not from 0 to 3"},
        {"a key missing", R"({"format": 1, "level": 0, "scene": 1, "trampolines": 3})", "lacks"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // The previous case left the fresh park its run wrote, so every case starts from an empty
        // folder.
        fs::remove_all(dir);
        // Duplicate keys in the text: the last one wins, which is how a case overrides one value.
        Write(dir / "park.json", c.park);
        Write(dir / "preferences.json", R"({"Level": 0, "CountCoin": 30})");
        // A file of its own for stderr keeps the warnings out of stdout, whose last line must stay
        // the report.
        const fs::path log = dir / "stderr.txt";
        ProcessResult r =
            Shell(std::string(TP_EXECUTABLE) + " --headless --frames 3 --report json --data-dir " +
                  dir.string() + " 2>" + log.string());
        ASSERT_EQ(r.code, 0) << r.out;
        EXPECT_EQ(Field(r.lastLine, "trampolinesBought"), "0") << r.lastLine;
        EXPECT_EQ(Field(r.lastLine, "workers"), "0") << r.lastLine;
        EXPECT_EQ(Field(r.lastLine, "parkRestored"), "false") << r.lastLine;
        EXPECT_EQ(Field(r.lastLine, "coins"), "30") << r.lastLine;
        const std::string err = Read(log);
        size_t warnings = 0;
        // Searching on from one past each match counts every warning. More than one would mean
        // that a single bad file set off follow-up messages.
        for (size_t at = err.find("warning: "); at != std::string::npos; at = err.find("warning: ", at + 1))
            ++warnings;
        EXPECT_EQ(warnings, 1u) << err;
        EXPECT_NE(err.find(c.warning), std::string::npos) << err;
        // The fresh park replaces it; a file the store could not keep whole is kept aside.
        EXPECT_NE(Read(dir / "park.json").find(R"("trampoline1.price": 20)"), std::string::npos);
    }
}

// The data folder does not exist yet, so the game has to create it. Half a second gives 30 frames,
// which pins the default rate at 60 per second, and stored level 0 leads to build index 1.
TEST_F(AppTest, AFreshInstallStartsAtTheFirstLevelAndStoresTheDefaults)
{
    ProcessResult r = Exec("--headless --seconds 0.5 --report json --data-dir " + (dir / "new").string());
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.lastLine.find(R"("buildIndex":1)"), std::string::npos) << r.lastLine;
    EXPECT_NE(r.lastLine.find(R"("frames":30)"), std::string::npos) << r.lastLine;
    std::string prefs = Read(dir / "new" / "preferences.json");
    EXPECT_NE(prefs.find(R"("CountCoin": 25)"), std::string::npos) << prefs;
    EXPECT_NE(prefs.find(R"("Level": 0)"), std::string::npos) << prefs;
}

// Code 2 stands for a command line that cannot be run: a missing, malformed or out-of-range value,
// an unknown option, or options that exclude each other, such as two run lengths at once or --at
// without --screenshot. The unknown scene gets a data folder because its options are well formed.
TEST_F(AppTest, ExitCodesAndMessages)
{
    struct Case
    {
        std::string args;
        int code;
    };
    const Case cases[] = {
        {"--help", 0},
        {"--frames", 2},
        {"--frames -3 --headless", 2},
        {"--fps 0 --headless", 2},
        {"--report xml --headless", 2},
        {"--bogus", 2},
        {"--frames 1 --seconds 1 --headless", 2},
        {"--headless --frames 1 --scene NoSuchScene --data-dir " + dir.string(), 2},
        {"--at 2 --headless", 2},
        {"--screenshot shot.png --headless", 2},
        {"--screenshot shot.png --at -1", 2},
        {"--screenshot shot.png --frames 3", 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Exec(c.args).code, c.code) << c.args;
}

// env -u takes both display variables away for this command, so a desktop gives the same result as
// a build machine. stderr is joined to stdout, and the single newline allowed means that the
// message stands alone, without a report beside it.
TEST_F(AppTest, WithoutADisplayTheWindowedGameSaysSoAndExitsWith3)
{
    const std::string cmd = "env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(TP_EXECUTABLE) +
                            " --frames 1 --data-dir " + dir.string() + " 2>&1";
    const ProcessResult run = Shell(cmd);
    const std::string& all = run.out;
    ASSERT_EQ(run.code, 3) << all;
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 1) << all;
    EXPECT_NE(all.find("no display"), std::string::npos) << all;
    EXPECT_NE(all.find("--headless"), std::string::npos) << all;
}

TEST_F(AppTest, AScreenshotNeedsNoDisplayAndWritesThePicture)
{
    const fs::path png = dir / "shot.png";
    ProcessResult r =
        Exec("--screenshot " + png.string() + " --at 0.5 --report json --data-dir " + dir.string());
    // Code 1 is taken to mean that this machine offers no GL context, so the test is skipped; any
    // other code but 0 fails it.
    if (r.code == 1)
        GTEST_SKIP() << "no GL context here";
    ASSERT_EQ(r.code, 0);
    // 540 x 960 and the run stopped at the frame that reached 0.5 s.
    std::ifstream in(png, std::ios::binary);
    // A PNG begins with an 8-byte signature, with the letters at 1 to 3. The length and type of
    // the first chunk take 8 bytes more, so the width is at 16 and the height at 20, and 24 bytes
    // cover both. If the file is missing, the zeros stay and the next check fails.
    std::string head(24, '\0');
    in.read(head.data(), 24);
    ASSERT_EQ(head.substr(1, 3), "PNG");
    // PNG numbers are big-endian. The step through uint8_t keeps a byte above 127 from being
    // sign-extended where char is signed. The bytes 0, 0, 2, 28 give 2 * 256 + 28 = 540.
    auto be32 = [&](size_t at)
    {
        return (uint32_t(uint8_t(head[at])) << 24) | (uint32_t(uint8_t(head[at + 1])) << 16) |
               (uint32_t(uint8_t(head[at + 2])) << 8) | uint32_t(uint8_t(head[at + 3]));
    };
    EXPECT_EQ(be32(16), 540u);
    EXPECT_EQ(be32(20), 960u);
    EXPECT_NE(r.lastLine.find("\"frames\":30"), std::string::npos) << r.lastLine;
}

namespace
{
// Reads the number after the 13 characters of the tag; stod stops at the comma or brace that
// follows. Without the field it gives -1, far outside the callers' tolerance.
double SimSeconds(const std::string& report)
{
    const size_t at = report.find("\"simSeconds\":");
    return at == std::string::npos ? -1 : std::stod(report.substr(at + 13));
}
} // namespace

// Escape pauses the game wherever it runs, once play has begun: from then on the frames go by
// and the game's time stands. A screenshot's time counts the paused frames, so it is still taken.
TEST_F(AppTest, EscapePausesTheGameInEveryMode)
{
    // Enter starts play at 0.2 s and the second Escape halts it at 0.5 s, so 60 frames, a whole
    // second, count as about 0.5 s of game time. The tolerance of 0.02 is a little more than one
    // frame, 1/60 = 0.0167 s.
    Write(dir / "esc.json", R"({"events": [{"time": 0.1, "key": "Escape"}, {"time": 0.2, "key": "Enter"},
                                           {"time": 0.5, "key": "Escape"}]})");
    const std::string script =
        " --input-script " + (dir / "esc.json").string() + " --report json --data-dir " + dir.string();

    // The first Escape comes before the start: nothing to pause.
    ProcessResult headless = Exec("--headless --frames 60" + script);
    ASSERT_EQ(headless.code, 0) << headless.out;
    EXPECT_NEAR(SimSeconds(headless.lastLine), 0.5, 0.02) << headless.lastLine;
    EXPECT_NE(headless.lastLine.find("\"started\":true"), std::string::npos) << headless.lastLine;

    // The picture is due 0.3 s after the pause began, yet the report must still show 0.5 s.
    ProcessResult shot = Exec("--screenshot " + (dir / "s.png").string() + " --at 0.8" + script);
    if (shot.code == 1)
        GTEST_SKIP() << "no GL context here";
    ASSERT_EQ(shot.code, 0) << shot.out;
    EXPECT_NEAR(SimSeconds(shot.lastLine), 0.5, 0.02) << shot.lastLine;
}

TEST_F(AppTest, ABadDataFileStopsTheStartWithItsMessage)
{
    // Each message must name the file and the place in it; the parts are searched one by one, so
    // the words between them are free to change. A million open brackets would exhaust the stack
    // of a recursive reader without a depth limit and end in a signal instead of code 2. 1e39 fits
    // a double but not a float, whose largest value is about 3.4e38.
    struct Case
    {
        std::string boot;
        std::vector<const char*> parts;
    } cases[] = {
        {R"({"objects": [{"name": "L", "components": [{"type": "LevelLoader", "gameSettings": 3}]}]})",
         {"scenes/Boot.json", "LevelLoader", "gameSettings"}},
        // Hostile files: the process itself must live to say what is wrong.
        {"{\"objects\": " + std::string(1000000, '['), {"scenes/Boot.json", "nested deeper than 256"}},
        {R"({"objects": [{"name": "Far", "scale": [1, 1e39, 1]}]})",
         {"scenes/Boot.json", "object \"Far\"", "scale.y", "1e+39 does not fit"}},
    };
    fs::path assets = dir / "assets";
    Write(assets / "build.json", R"({"scenes": ["scenes/Boot.json"]})");
    for (const Case& c : cases)
    {
        Write(assets / "scenes/Boot.json", c.boot);
        std::string cmd = std::string(TP_EXECUTABLE) + " --headless --frames 1 --assets " + assets.string() +
                          " --data-dir " + dir.string() + " 2>&1";
        const ProcessResult run = Shell(cmd);
        const std::string& all = run.out;
        EXPECT_EQ(run.code, 2) << all;
        for (const char* part : c.parts)
            EXPECT_NE(all.find(part), std::string::npos) << part << " in " << all;
    }
}

// Numbers a run cannot use: --seconds 1e17 overflowed the frame count, and strtoull read a
// seed of " -1" as the largest one.
TEST(CommandLine, RefusesNumbersBeyondWhatTheRunCanUse)
{
    // The limits are tried from both sides: a seed of 2^64 - 1 passes and one more is refused; 1e9
    // seconds pass, even at 1000 frames per second, and half a second more is refused.
    struct Case
    {
        std::vector<std::string> args;
        const char* error; // null: accepted
    } cases[] = {
        {{"--seconds", "1e17"}, "--seconds needs a number of seconds from 0 to 1000000000"},
        {{"--seconds", "1000000000.5"}, "--seconds needs"},
        {{"--seconds", "1e9", "--fps", "1000"}, nullptr},
        {{"--seconds", "nan"}, "--seconds needs"},
        {{"--seconds", "inf"}, "--seconds needs"},
        {{"--screenshot", "x.png", "--at", "1e300"}, "--at needs a number of seconds from 0 to 1000000000"},
        {{"--seed", " -1"}, "--seed needs"},
        {{"--seed", "-1"}, "--seed needs"},
        {{"--seed", "+1"}, "--seed needs"},
        {{"--seed", "18446744073709551616"}, "--seed needs"},
        {{"--seed", "18446744073709551615"}, nullptr},
        {{"--frames", " 5"}, "--frames needs"},
        {{"--frames", "99999999999999999999"}, "--frames needs"},
        {{"--fps", "1e3"}, "--fps needs"},
    };
    for (const Case& c : cases)
    {
        const ParseResult r = ParseCommandLine(c.args);
        // rfind with position 0 matches at the very start or not at all, so the message must begin
        // with the expected text. The second argument, the value, names the case on failure.
        if (c.error)
            EXPECT_EQ(r.error.rfind(c.error, 0), 0u) << c.args[1] << ": " << r.error;
        else
            EXPECT_EQ(r.error, "") << c.args[1];
    }
    // Being accepted is not enough: the value must arrive unchanged, and a detour through double
    // would round it up to 2^64.
    EXPECT_EQ(ParseCommandLine({"--seed", "18446744073709551615"}).options.seed, 18446744073709551615ull);
}

// The boot scene is fine and hands over to Level1; what is broken lies behind it.
TEST_F(AppTest, ABadFileBehindTheBootSceneStopsTheStartWithItsMessage)
{
    // The fault sits at a different depth in each case: in the level itself, in a template it
    // names and in a settings asset it names. The message must give the file at fault, not the
    // scene that led to it.
    struct Case
    {
        const char* name;
        std::string level1;
        std::string expected; // in the message
    };
    const Case cases[] = {
        {"a field",
         R"({"objects": [{"name": "Dusty", "components": [{"type": "DustController", "indexLeg": "left"}]}]})",
         "scenes/Level1.json"},
        {"a template a field names",
         R"({"objects": [{"name": "Dusty", "components": [{"type": "DustController",
             "dustTemplate": "templates/Dust.json"}]}]})",
         "templates/Dust.json"},
        {"a settings asset",
         R"({"objects": [{"name": "L", "components": [{"type": "LevelLoader",
             "gameSettings": "settings/Missing.json"}]}]})",
         "settings/Missing.json"},
    };
    const fs::path assets = dir / "assets";
    Write(assets / "build.json", R"({"scenes": ["scenes/Boot.json", "scenes/Level1.json"]})");
    Write(assets / "scenes/Boot.json", R"({"objects": [{"name": "L", "components": [{"type": "LevelLoader",
        "gameSettings": "settings/GameSettings.json"}]}]})");
    // With one level and an offset of 1, the fresh store's level 0 gives 1 + (0 mod 1) = 1, the
    // build index of Level1.
    Write(assets / "settings/GameSettings.json",
          R"({"type": "GameSettings", "countLevels": 1, "offsetCountScene": 1})");
    // Cut off in the middle of its JSON. It is there in every case, but the second case alone
    // names it.
    Write(assets / "templates/Dust.json",
          R"({"name": "Dust", "components": [{"type": "ParticleSystem", "rate": )");
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Write(assets / "scenes/Level1.json", c.level1);
        const std::string common = " --assets " + assets.string() + " --data-dir " + (dir / "data").string();
        const ProcessResult run =
            Shell(std::string(TP_EXECUTABLE) + " --headless --frames 5" + common + " 2>&1");
        EXPECT_EQ(run.code, 2) << run.out;
        EXPECT_NE(run.out.find(c.expected), std::string::npos) << run.out;

        // A screenshot needs no display, so it shows that the check comes before any window.
        const ProcessResult shot = Shell(std::string(TP_EXECUTABLE) + " --screenshot " +
                                         (dir / "s.png").string() + common + " 2>&1");
        // No skip is needed without a GL context: the data is refused before one is asked for, so
        // the code is 2 and not 1.
        EXPECT_EQ(shot.code, 2) << shot.out;
        EXPECT_FALSE(fs::exists(dir / "s.png"));
    }
}

// Past the start-up check a load can still fail: here the stored level points past the build.
// The run stops there with the message, and a window shows it instead of the empty boot scene.
TEST_F(AppTest, ALoadThatFailsInPlayStopsTheGameWithItsMessage)
{
    const fs::path assets = dir / "assets";
    Write(assets / "build.json", R"({"scenes": ["scenes/Boot.json", "scenes/Level1.json"]})");
    Write(assets / "scenes/Boot.json", R"({"objects": [{"name": "L", "components": [{"type": "LevelLoader",
        "gameSettings": "settings/GameSettings.json"}]}]})");
    Write(assets / "scenes/Level1.json", R"({"objects": []})");
    // Stored level 1 of 2 gives build index 1 + (1 mod 2) = 2, while build.json lists just 0 and
    // 1.
    Write(assets / "settings/GameSettings.json",
          R"({"type": "GameSettings", "countLevels": 2, "offsetCountScene": 1})");
    Write(dir / "preferences.json", R"({"Level": 1})");
    const std::string common = " --report json --assets " + assets.string() + " --data-dir " + dir.string();

    const ProcessResult headless =
        Shell(std::string(TP_EXECUTABLE) + " --headless --seconds 5" + common + " 2>&1");
    EXPECT_EQ(headless.code, 2) << headless.out;
    EXPECT_NE(headless.out.find("error: Cannot load scene with build index 2"), std::string::npos)
        << headless.out;
    // The run stops at its first frame instead of playing 5 s, and still prints its report. The
    // comma is part of the search, or 10 frames would match too.
    EXPECT_NE(headless.lastLine.find(R"("frames":1,)"), std::string::npos) << headless.lastLine;

    const fs::path png = dir / "failed.png";
    const ProcessResult shot = Exec("--screenshot " + png.string() + " --at 3" + common);
    if (shot.code == 1)
        GTEST_SKIP() << "no GL context here";
    // Unlike a file refused at start-up, a failure in play still produces the picture, along with
    // exit code 2.
    EXPECT_EQ(shot.code, 2) << shot.out;
    EXPECT_TRUE(fs::exists(png)) << "the picture shows the failure";

    // xvfb-run supplies a virtual X display for the windowed run; the command gives 0 when it is
    // installed.
    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed: the window is not tried";
    // Leaks found by LeakSanitizer change the exit code, so those passing through libdbus are left
    // out. Others are still reported.
    Write(dir / "lsan.supp", "leak:libdbus-1.so\n");
    // With an authority file of its own, xvfb-run makes no temporary folder, whose removal at its
    // exit failed now and then under a parallel ctest and replaced the game's exit code with 5.
    const ProcessResult window =
        Shell("LSAN_OPTIONS=suppressions=" + (dir / "lsan.supp").string() + " xvfb-run -a -f " +
              (dir / "Xauthority").string() + " -s '-screen 0 640x1024x24' " + std::string(TP_EXECUTABLE) +
              " --frames 20" + common + " 2>/dev/null");
    EXPECT_EQ(window.code, 2) << window.out;
    // The window stays up, showing the failure, until it is closed.
    EXPECT_NE(window.lastLine.find(R"("frames":20,)"), std::string::npos) << window.lastLine;
}

// Seeds are plain decimal digits: leading zeros do not make 007 octal, and the prefix in 0x10 is
// refused. The whole message is compared here, not just its beginning.
TEST(CommandLine, ASeedIsTheWholeNumberWritten)
{
    EXPECT_EQ(ParseCommandLine({"--seed", "18446744073709551615"}).options.seed, 18446744073709551615ull);
    EXPECT_EQ(ParseCommandLine({"--seed", "007"}).options.seed, 7u);
    // strtoull reads past blanks to a minus sign and wraps: " -1" would be 2^64 - 1.
    for (const char* bad : {"-1", " -1", "\t\r-5", "+3", " 3", "", "18446744073709551616", "0x10"})
        EXPECT_EQ(ParseCommandLine({"--seed", bad}).error, "--seed needs a whole number, 0 or more") << bad;
}

// --headless takes no value, so the parser must read --frames as the next option. The values
// differ from one another, so two options swapped in the parser would show. The paths need not
// exist, as nothing is opened here.
TEST(CommandLine, ParsesEveryOption)
{
    ParseResult r =
        ParseCommandLine({"--headless", "--frames", "12", "--fps", "30", "--seed", "99", "--data-dir", "/d",
                          "--assets", "/a", "--scene", "Level3", "--report", "json"});
    // Ends the test on an error, because frames is dereferenced below.
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(*r.options.frames, 12);
    EXPECT_EQ(r.options.fps, 30);
    EXPECT_EQ(r.options.seed, 99u);
    EXPECT_EQ(r.options.dataDir, "/d");
    EXPECT_EQ(r.options.assetsDir, "/a");
    EXPECT_EQ(r.options.scene, "Level3");
    EXPECT_TRUE(r.options.reportJson);
}
