// Whole-file reads of outside files: regular files only, and never past the reader's cap.
#include "platform/files/ReadFile.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

using namespace platform;
namespace fs = std::filesystem;

namespace
{
TEST(ReadWholeFile, ReadsRegularFilesUpToTheCapAndRefusesEverythingElse)
{
    char pattern[] = "/tmp/tp-read-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const fs::path dir = pattern;
    std::ofstream(dir / "small.json") << "{\"a\": 1}";
    std::ofstream(dir / "empty.json");
    ASSERT_EQ(::mkfifo((dir / "fifo.json").c_str(), 0600), 0);
    fs::create_directory(dir / "folder.json");
    // Sparse: a size far past the cap without writing it.
    std::ofstream(dir / "huge.json").close();
    fs::resize_file(dir / "huge.json", (size_t(64) << 20) + 1);

    struct Case
    {
        std::string path;
        size_t cap;
        ReadFileResult result;
        const char* text; // or the error
    } cases[] = {
        {(dir / "small.json").string(), 64, ReadFileResult::Ok, "{\"a\": 1}"},
        {(dir / "small.json").string(), 8, ReadFileResult::Ok, "{\"a\": 1}"}, // exactly the cap
        {(dir / "small.json").string(), 7, ReadFileResult::Failed, "it is larger than 7 bytes"},
        {(dir / "empty.json").string(), 64, ReadFileResult::Ok, ""},
        {(dir / "missing.json").string(), 64, ReadFileResult::Missing, "No such file or directory"},
        {(dir / "folder.json").string(), 64, ReadFileResult::Failed, "it is a directory, not a regular file"},
        // Opening a FIFO without a writer would wait for one forever.
        {(dir / "fifo.json").string(), 64, ReadFileResult::Failed, "it is a FIFO, not a regular file"},
        // /dev/zero never ends.
        {"/dev/zero", size_t(1) << 30, ReadFileResult::Failed, "it is a device, not a regular file"},
        {(dir / "huge.json").string(), size_t(64) << 20, ReadFileResult::Failed, "it is larger than 64 MiB"},
    };
    for (const Case& c : cases)
    {
        std::string text = "stale", error;
        EXPECT_EQ(ReadWholeFile(c.path, c.cap, text, error), c.result) << c.path << ": " << error;
        if (c.result == ReadFileResult::Ok)
            EXPECT_EQ(text, c.text) << c.path;
        else
        {
            EXPECT_EQ(error, c.text) << c.path;
            EXPECT_EQ(text, "") << c.path;
        }
    }
    fs::remove_all(dir);
}

// Files under /proc say they are empty and still have text.
TEST(ReadWholeFile, AFileThatUnderstatesItsSizeIsReadToItsEndButNotPastTheCap)
{
    std::string text, error;
    ASSERT_EQ(ReadWholeFile("/proc/self/status", 1 << 20, text, error), ReadFileResult::Ok) << error;
    EXPECT_NE(text.find("Pid:"), std::string::npos);
    EXPECT_EQ(ReadWholeFile("/proc/self/status", 16, text, error), ReadFileResult::Failed);
    EXPECT_EQ(error, "it is larger than 16 bytes");
}
} // namespace
