// The bot plays the real executable headless and the process is killed with SIGKILL at random
// moments (a fixed seed picks them), each run going on from what the last one left. After every
// kill the saves must be ones the game wrote whole, and progress must never go back.
//
// The park's file (park.json), when there is one, must be whole too, an object of integers, and
// either empty (cleared by a win) or the park of the level preferences.json holds: the park goes
// to disk before the preferences, so a kill between the two writes of a win leaves a cleared park
// beside the level won, never the park of one level beside another level. Within a level the
// trampolines bought never become unbought again.
//
// TP_KILL_RUNS=N sets the number of kills (by default a few dozen; fewer under the sanitizers,
// where the game runs several times slower), TP_KILL_DIR the folder the saves go in (by default
// the temporary folder).
#include "platform/assets/DataValue.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace
{
#if defined(__SANITIZE_ADDRESS__)
constexpr int DefaultRuns = 10;
constexpr double SlowerBy = 3;
#else
constexpr int DefaultRuns = 30;
constexpr double SlowerBy = 1;
#endif

// A balance the bot can buy every trampoline and upgrade with at once, so that levels are won
// within the short runs between kills and the win's write is among those interrupted.
constexpr int SeedCoins = 100000;

std::string ReadText(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Starts the game with its output thrown away; the child's pid, or -1.
pid_t Spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

struct Saved
{
    int level = 0;
    int coins = 0;
};

// The game writes one JSON object holding exactly its two keys as integers, ending in a newline:
// anything else was not written whole by it.
bool ReadSaved(const std::string& text, Saved& out, std::string& why)
{
    platform::DataValue data;
    std::string error;
    if (text.empty() || text.back() != '\n' || !platform::ParseJson(text, data, error))
    {
        why = "not a whole JSON file" + (error.empty() ? std::string() : " (" + error + ")");
        return false;
    }
    if (!data.IsObject() || data.Members().size() != 2)
    {
        why = "not an object of two keys";
        return false;
    }
    const platform::DataValue* level = data.Find("Level");
    const platform::DataValue* coins = data.Find("CountCoin");
    auto integral = [](const platform::DataValue* v) {
        return v && v->IsNumber() &&
               v->AsNumber() == static_cast<double>(static_cast<long long>(v->AsNumber()));
    };
    if (!integral(level) || !integral(coins))
    {
        why = "\"Level\" and \"CountCoin\" are not both integers";
        return false;
    }
    out.level = static_cast<int>(level->AsNumber());
    out.coins = static_cast<int>(coins->AsNumber());
    return true;
}
struct Park
{
    bool cleared = true;
    int level = 0;
    int bought = 0;
};

bool ReadPark(const std::string& text, Park& out, std::string& why)
{
    platform::DataValue data;
    std::string error;
    if (text.empty() || text.back() != '\n' || !platform::ParseJson(text, data, error) || !data.IsObject())
    {
        why = "not a whole JSON object" + (error.empty() ? std::string() : " (" + error + ")");
        return false;
    }
    out = Park{};
    out.cleared = data.Members().empty();
    for (const auto& [key, value] : data.Members())
    {
        if (!value.IsNumber() ||
            value.AsNumber() != static_cast<double>(static_cast<long long>(value.AsNumber())))
        {
            why = "\"" + key + "\" is not an integer";
            return false;
        }
        const bool price = key.size() > 6 && key.compare(key.size() - 6, 6, ".price") == 0;
        out.bought += price && value.AsNumber() == 0;
    }
    if (out.cleared)
        return true;
    const platform::DataValue* format = data.Find("format");
    const platform::DataValue* level = data.Find("level");
    if (!format || format->AsNumber() != 1 || !level)
    {
        why = "not a park of format 1 with its level";
        return false;
    }
    out.level = static_cast<int>(level->AsNumber());
    return true;
}
} // namespace

TEST(HardKill, SavesStayWholeAndProgressNeverGoesBack)
{
    int runs = DefaultRuns;
    if (const char* env = std::getenv("TP_KILL_RUNS"))
        runs = std::max(1, std::atoi(env));

    // On a disk, where each write waits for its fsync, kills often land between a write and its
    // rename and leave the temp file behind.
    fs::path base = fs::temp_directory_path();
    if (const char* env = std::getenv("TP_KILL_DIR"))
        base = env;
    const fs::path dir = base / ("tp-kill-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Gone also when an assertion ends the test early.
    struct Cleanup
    {
        fs::path dir;
        ~Cleanup()
        {
            std::error_code ec;
            fs::remove_all(dir, ec);
        }
    } cleanup{dir};
    const fs::path file = dir / "preferences.json";
    const fs::path temp = dir / "preferences.json.tmp";
    std::ofstream(file) << "{\"CountCoin\": " << SeedCoins << ", \"Level\": 0}\n";

    std::mt19937 random(20240611);
    // Most kills come between the start and a few seconds of play; every sixth lets the bot play
    // for a minute or so, long enough to win a level (and so to go on to the next).
    std::uniform_real_distribution<double> shortRun(0.01 * SlowerBy, 0.6 * SlowerBy);
    std::uniform_real_distribution<double> longRun(1.2 * SlowerBy, 2.0 * SlowerBy);
    const std::vector<std::string> args = {TP_EXECUTABLE, "--headless", "--autoplay", "--seconds",
                                           "100000",      "--data-dir", dir.string()};
    Saved last{0, SeedCoins};
    Park lastPark;
    int changed = 0, tempsLeft = 0, parks = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int run = 0; run < runs; ++run)
    {
        SCOPED_TRACE("kill " + std::to_string(run + 1));
        const pid_t pid = Spawn(args);
        ASSERT_GT(pid, 0) << "cannot start " << TP_EXECUTABLE;
        const double delay = run % 6 == 5 ? longRun(random) : shortRun(random);
        std::this_thread::sleep_for(std::chrono::duration<double>(delay));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the game ended on its own before the kill, "
            << (WIFEXITED(status) ? "exit code " + std::to_string(WEXITSTATUS(status))
                                  : "signal " + std::to_string(WTERMSIG(status)));

        // A temp file is a write cut short, or one not yet renamed: the file beside it is whole.
        tempsLeft += fs::exists(temp);
        ASSERT_TRUE(fs::exists(file)) << "the saves are gone";
        const std::string text = ReadText(file);
        Saved now;
        std::string why;
        ASSERT_TRUE(ReadSaved(text, now, why)) << why << ":\n" << text;
        // Coins go down when they are spent, so only the level must never fall.
        EXPECT_GE(now.level, last.level) << text;
        EXPECT_GE(now.coins, 0) << text;
        EXPECT_LT(now.coins, 2 * SeedCoins) << text;
        // Every run read the file it found: a damaged one would have been put aside.
        ASSERT_FALSE(fs::exists(dir / "preferences.json.bad")) << ReadText(dir / "preferences.json.bad");
        const fs::path parkFile = dir / "park.json";
        if (fs::exists(parkFile))
        {
            const std::string parkText = ReadText(parkFile);
            Park park;
            ASSERT_TRUE(ReadPark(parkText, park, why)) << why << ":\n" << parkText;
            if (!park.cleared)
            {
                EXPECT_EQ(park.level, now.level) << parkText << "\nbeside\n" << text;
                if (!lastPark.cleared && lastPark.level == park.level)
                {
                    EXPECT_GE(park.bought, lastPark.bought) << parkText;
                }
                ++parks;
            }
            lastPark = park;
        }
        ASSERT_FALSE(fs::exists(dir / "park.json.bad")) << ReadText(dir / "park.json.bad");
        changed += now.level != last.level || now.coins != last.coins;
        last = now;
    }
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf(
        "%d kills in %.1f s: %d left new saves, %d a temp file, %d a park; level %d reached, %d coins "
        "left\n",
        runs, wall, changed, tempsLeft, parks, last.level, last.coins);
    EXPECT_GT(changed, 0) << "no run got as far as saving anything";
    EXPECT_GT(parks, 0) << "no run got as far as saving a park";

    // What the kills left is what the next start plays, without a warning.
    const std::string cmd = std::string(TP_EXECUTABLE) + " --headless --frames 2 --report json --data-dir " +
                            dir.string() + " 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string out;
    char buf[4096];
    for (size_t n; (n = fread(buf, 1, sizeof buf, p)) > 0;)
        out.append(buf, n);
    EXPECT_EQ(pclose(p), 0) << out;
    EXPECT_EQ(out.find("warning"), std::string::npos) << out;
    EXPECT_NE(out.find("\"level\":" + std::to_string(last.level) + ","), std::string::npos) << out;
}
