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
struct ProcessResult
{
    int code = -1;
    std::string out;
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
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    int status = pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::string trimmed = r.out;
    while (!trimmed.empty() && trimmed.back() == '\n')
        trimmed.pop_back();
    r.lastLine = trimmed.substr(trimmed.rfind('\n') == std::string::npos ? 0 : trimmed.rfind('\n') + 1);
    return r;
}

ProcessResult Exec(const std::string& args)
{
    return Shell(std::string(TP_EXECUTABLE) + " " + args + " 2>/dev/null");
}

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
    void Write(const fs::path& p, const std::string& text)
    {
        fs::create_directories(p.parent_path());
        std::ofstream(p) << text;
    }
    std::string Read(const fs::path& p)
    {
        std::ifstream in(p);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};
} // namespace

TEST_F(AppTest, TheStoredLevelPicksTheSceneToPlay)
{
    // Build index 1 + (4 mod 3) = 2.
    Write(dir / "preferences.json", R"({"Level": 4})");
    ProcessResult r = Exec("--headless --frames 5 --report json --data-dir " + dir.string());
    ASSERT_EQ(r.code, 0) << r.out;
    EXPECT_NE(r.lastLine.find(R"("scene":"Level2")"), std::string::npos) << r.lastLine;
    EXPECT_NE(r.lastLine.find(R"("buildIndex":2)"), std::string::npos) << r.lastLine;
    EXPECT_NE(r.lastLine.find(R"("frames":5)"), std::string::npos) << r.lastLine;
    EXPECT_NE(r.lastLine.find(R"("errors":0)"), std::string::npos) << r.lastLine;
    EXPECT_NE(r.lastLine.find(R"("wallSeconds":)"), std::string::npos) << r.lastLine;
}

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
    if (r.code == 1)
        GTEST_SKIP() << "no GL context here";
    ASSERT_EQ(r.code, 0);
    // 540 x 960 and the run stopped at the frame that reached 0.5 s.
    std::ifstream in(png, std::ios::binary);
    std::string head(24, '\0');
    in.read(head.data(), 24);
    ASSERT_EQ(head.substr(1, 3), "PNG");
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
double SimSeconds(const std::string& report)
{
    const size_t at = report.find("\"simSeconds\":");
    return at == std::string::npos ? -1 : std::stod(report.substr(at + 13));
}
} // namespace

// Escape pauses a window's game: the frames go on being shown, the game's time stops. The same
// script run headless, or for a screenshot, never pauses.
TEST_F(AppTest, EscapePausesTheWindowOnly)
{
    Write(dir / "esc.json", R"({"events": [{"time": 0.25, "key": "Escape"}]})");
    const std::string script =
        " --input-script " + (dir / "esc.json").string() + " --report json --data-dir " + dir.string();

    ProcessResult headless = Exec("--headless --frames 60" + script);
    ASSERT_EQ(headless.code, 0) << headless.out;
    EXPECT_NEAR(SimSeconds(headless.lastLine), 1.0, 0.01) << headless.lastLine;

    ProcessResult shot = Exec("--screenshot " + (dir / "s.png").string() + " --at 0.5" + script);
    if (shot.code == 1)
        GTEST_SKIP() << "no GL context here";
    ASSERT_EQ(shot.code, 0) << shot.out;
    EXPECT_NEAR(SimSeconds(shot.lastLine), 0.5, 0.02) << shot.lastLine;

    if (std::system("command -v xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "xvfb-run is not installed: the window's pause is not tried";
    // SDL's X11 video opens a D-Bus connection that the system library never frees; a sanitizer
    // build would fail the run on it.
    Write(dir / "lsan.supp", "leak:libdbus-1.so\n");
    const std::string cmd = "LSAN_OPTIONS=suppressions=" + (dir / "lsan.supp").string() +
                            " xvfb-run -a -s '-screen 0 640x1024x24' " + std::string(TP_EXECUTABLE) +
                            " --frames 45" + script + " 2>/dev/null";
    const ProcessResult run = Shell(cmd);
    const std::string& all = run.out;
    ASSERT_EQ(run.code, 0) << all;
    // Real time in a window: the pause comes after about a quarter of a second of play, and the
    // frames shown after it add nothing.
    const double sim = SimSeconds(all);
    EXPECT_GT(sim, 0.2) << all;
    EXPECT_LT(sim, 0.45) << all;
    EXPECT_NE(all.find("\"frames\":45"), std::string::npos) << all;
}

TEST_F(AppTest, ABadDataFileStopsTheStartWithItsMessage)
{
    fs::path assets = dir / "assets";
    Write(assets / "build.json", R"({"scenes": ["scenes/Boot.json"]})");
    Write(assets / "scenes/Boot.json",
          R"({"objects": [{"name": "L", "components": [{"type": "LevelLoader", "gameSettings": 3}]}]})");
    std::string cmd = std::string(TP_EXECUTABLE) + " --headless --frames 1 --assets " + assets.string() +
                      " --data-dir " + dir.string() + " 2>&1";
    const ProcessResult run = Shell(cmd);
    const std::string& all = run.out;
    EXPECT_EQ(run.code, 2);
    EXPECT_NE(all.find("scenes/Boot.json"), std::string::npos) << all;
    EXPECT_NE(all.find("LevelLoader"), std::string::npos) << all;
    EXPECT_NE(all.find("gameSettings"), std::string::npos) << all;
}

TEST(CommandLine, ParsesEveryOption)
{
    ParseResult r =
        ParseCommandLine({"--headless", "--frames", "12", "--fps", "30", "--seed", "99", "--data-dir", "/d",
                          "--assets", "/a", "--scene", "Level3", "--report", "json"});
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
