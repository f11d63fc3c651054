// A headless run's sound, rendered into a WAV file and measured with sox, as a person would.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// Runs a shell command; what it printed on stdout and stderr, and its exit code.
int Shell(const std::string& cmd, std::string& out)
{
    out.clear();
    // The redirection folds stderr into the pipe, which matters because sox prints its stat report
    // there and not on stdout.
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p)
        return -1;
    std::array<char, 4096> buf;
    size_t n;
    // Reading to the end before pclose keeps a command with much output from blocking on a full
    // pipe.
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        out.append(buf.data(), n);
    const int status = pclose(p);
    // A shell ended by a signal has no exit code, so it gives -1, as a failed popen does.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The name goes into the regex as it stands, so callers escape parentheses and match sox's spacing
// exactly. A line that isn't found gives -1, which falls below the RMS floor.
double Stat(const std::string& stats, const std::string& name)
{
    std::smatch m;
    if (!std::regex_search(stats, m, std::regex(name + ":\\s+(-?[0-9.]+)")))
        return -1;
    return std::stod(m[1]);
}

class AudioOut : public ::testing::Test
{
protected:
    fs::path dir;
    void SetUp() override
    {
        // The process id and test name keep tests running in parallel out of each other's folders.
        dir = fs::temp_directory_path() / ("tp-audio-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override { fs::remove_all(dir); }
    int Game(const std::string& args, std::string& out)
    {
        return Shell(std::string(TP_EXECUTABLE) + " " + args + " --data-dir " + (dir / "data").string(), out);
    }
};
} // namespace

TEST_F(AudioOut, AMinuteOfAutoplayIsWellAboveSilenceNeverClipsAndReplaysExactly)
{
    std::string out;
    if (Shell("command -v sox", out) != 0)
        GTEST_SKIP() << "sox is not installed (tools/deps.sh installs it)";
    const fs::path wav = dir / "run.wav";
    ASSERT_EQ(Game("--headless --autoplay --seconds 60 --audio-out " + wav.string(), out), 0) << out;
    ASSERT_EQ(Shell("sox " + wav.string() + " -n stat", out), 0) << out;
    EXPECT_NEAR(Stat(out, "Length \\(seconds\\)"), 60.0, 1e-3);
    const double rms = Stat(out, "RMS     amplitude");
    // The minimum is normally negative, so its sign is flipped: a maximum of 0.5 and a minimum of
    // -0.7 give a peak of 0.7.
    const double peak = std::max(Stat(out, "Maximum amplitude"), -Stat(out, "Minimum amplitude"));
    // In decibels, 20 * log10(0.03) is about -30.5 and 20 * log10(0.2) about -14.
    EXPECT_GT(rms, 0.03) << "about -24 dBFS expected; -30 dBFS is the floor\n" << out;
    EXPECT_LT(rms, 0.2) << out;
    EXPECT_LT(peak, 0.99) << "below 0 dBFS\n" << out;

    // The same seed gives the same file, byte for byte.
    fs::remove_all(dir / "data");
    // Only the data folder is emptied, so the second run starts without saves while run.wav stays
    // for the comparison.
    fs::create_directories(dir / "data");
    const fs::path again = dir / "again.wav";
    ASSERT_EQ(Game("--headless --autoplay --seconds 60 --audio-out " + again.string(), out), 0) << out;
    std::ifstream a(wav, std::ios::binary), b(again, std::ios::binary);
    const std::string first((std::istreambuf_iterator<char>(a)), {}),
        second((std::istreambuf_iterator<char>(b)), {});
    // Comparing inside EXPECT_TRUE keeps a mismatch from dumping both binary files into the log.
    EXPECT_TRUE(first == second);
}

TEST_F(AudioOut, TheFileNeedsAHeadlessRunAndAPlaceItCanBeWritten)
{
    std::string out;
    EXPECT_EQ(Game("--audio-out x.wav --frames 1", out), 2);
    EXPECT_NE(out.find("--audio-out"), std::string::npos) << out;
    // SetUp never creates "no/such", so opening the file fails; that exits with 1, while the
    // missing --headless above exits with 2.
    EXPECT_EQ(Game("--headless --frames 1 --audio-out " + (dir / "no" / "such" / "x.wav").string(), out), 1);
    EXPECT_NE(out.find("cannot write the sound"), std::string::npos) << out;
}
