/*
 * Exercises an integer key-value store kept as a JSON file, using real files in a temporary
 * directory made for each test. Constructing a store loads its file, so the tests prepare a file
 * or save through one store, then open another on the same directory to see what reached the disk.
 * Failure tests hand the store file operations that record calls and fail on demand. Logged
 * messages are checked as results too, so the log is cleared before each phase whose counts
 * matter. Later tests reach the stores through an engine, which decides when they are written, and
 * the last one checks how the default directory follows the environment.
 */
#include "platform/store/PreferencesStore.hpp"
#include "platform/log/Log.hpp"
#include "platform/loop/Engine.hpp"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <sys/stat.h>

using namespace platform;
namespace fs = std::filesystem;

namespace
{
// The operations that can be made to fail. Read, Exists, Remove and SyncDirectory have no entry
// here, so they are recorded but run for real.
enum class Step
{
    MakeDirectories,
    Open,
    Write,
    Sync,
    Close,
    Rename,
};

// The failure test uses these names both in its trace and as directory names, so they must be
// distinct and valid as a single path component.
const char* StepName(Step s)
{
    switch (s)
    {
    case Step::MakeDirectories:
        return "MakeDirectories";
    case Step::Open:
        return "Open";
    case Step::Write:
        return "Write";
    case Step::Sync:
        return "Sync";
    case Step::Close:
        return "Close";
    case Step::Rename:
        return "Rename";
    }
    // Reached only by a value outside the enumerators. With no default label, a compiler can still
    // warn when a new step is left out of the switch.
    return "?";
}

// Real file operations that record every call and fail at one chosen step, the way a full disk
// or a yanked drive would: a failed write leaves half the bytes behind, a failed close has still
// closed the descriptor.
struct ScriptedFiles : PreferencesFiles
{
    // Empty means that no step fails. Once set, it fails every call of that step until it is
    // reset, so retries fail as well.
    std::optional<Step> failAt;
    // Renames to a path with this ending fail.
    std::string failRenameTo;
    // Each operation is recorded before the failure check, so a call that fails by injection still
    // appears here.
    std::vector<std::string> calls;

    // Returns true, with the error filled in, when the given step is the chosen one. An empty
    // optional compares unequal to every step, so no separate check for it is needed.
    bool Fail(Step s, std::string& error)
    {
        if (failAt != s)
            return false;
        error = "injected failure";
        return true;
    }
    ReadResult Read(const std::string& path, std::string& contents, std::string& error) override
    {
        calls.push_back("Read");
        return PreferencesFiles::Read(path, contents, error);
    }
    bool Exists(const std::string& path) override
    {
        calls.push_back("Exists");
        return PreferencesFiles::Exists(path);
    }
    bool Remove(const std::string& path, std::string& error) override
    {
        calls.push_back("Remove");
        return PreferencesFiles::Remove(path, error);
    }
    bool MakeDirectories(const std::string& dir, std::string& error) override
    {
        calls.push_back("MakeDirectories");
        // The real call comes second, so an injected failure short-circuits it and no directory is
        // created. Open, Sync and Rename follow the same pattern.
        return !Fail(Step::MakeDirectories, error) && PreferencesFiles::MakeDirectories(dir, error);
    }
    bool Open(const std::string& path, std::string& error) override
    {
        calls.push_back("Open");
        return !Fail(Step::Open, error) && PreferencesFiles::Open(path, error);
    }
    bool Write(std::string_view data, std::string& error) override
    {
        calls.push_back("Write");
        if (failAt == Step::Write)
        {
            // Half is rounded down: 41 bytes leave 20 in the file. The real result is ignored
            // because Fail then sets the error and the call reports failure either way.
            PreferencesFiles::Write(data.substr(0, data.size() / 2), error);
            return !Fail(Step::Write, error);
        }
        return PreferencesFiles::Write(data, error);
    }
    bool Sync(std::string& error) override
    {
        calls.push_back("Sync");
        return !Fail(Step::Sync, error) && PreferencesFiles::Sync(error);
    }
    bool Close(std::string& error) override
    {
        calls.push_back("Close");
        // The real result is kept so that a genuine close failure is still reported when none is
        // injected.
        const bool closed = PreferencesFiles::Close(error);
        return !Fail(Step::Close, error) && closed;
    }
    bool Rename(const std::string& from, const std::string& to, std::string& error) override
    {
        calls.push_back("Rename");
        // The empty check is needed because every string ends with the empty string; without it
        // every rename would fail.
        if (!failRenameTo.empty() && to.ends_with(failRenameTo))
        {
            error = "injected failure";
            return false;
        }
        return !Fail(Step::Rename, error) && PreferencesFiles::Rename(from, to, error);
    }
    void SyncDirectory(const std::string& dir) override
    {
        calls.push_back("SyncDirectory");
        PreferencesFiles::SyncDirectory(dir);
    }
};

// Adds up the counts carried by the entries rather than counting the entries, so one entry with a
// count of 3 gives 3.
int CountAt(LogLevel level)
{
    int n = 0;
    for (const auto& e : Log::Entries())
        if (e.level == level)
            n += e.count;
    return n;
}

// Gives an empty string when no entry has that level, so a search in the result fails an
// expectation instead of reading a missing entry.
std::string FirstAt(LogLevel level)
{
    for (const auto& e : Log::Entries())
        if (e.level == level)
            return e.text;
    return {};
}

// Gives each test its own directory, so files left by one test cannot be loaded by another.
class PreferencesStoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "tp-prefs-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, and the
        // string holds the final path only after the call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }
    void TearDown() override { fs::remove_all(dir); }

    std::string File() const { return (fs::path(dir) / "preferences.json").string(); }
    // The name under which the store writes new contents before renaming them to File(). Tests
    // plant leftovers here and check that none remains.
    std::string Temp() const { return File() + ".tmp"; }

    static void WriteText(const std::string& path, const std::string& text)
    {
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before a store can read it.
        std::ofstream(path, std::ios::binary) << text;
    }
    // Gives an empty string for a missing file, so comparing with non-empty text also proves that
    // the file exists.
    static std::string ReadText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }

    // A store with scripted file operations; `files` points into it.
    std::unique_ptr<PreferencesStore> Scripted(const std::string& at, ScriptedFiles*& files)
    {
        auto owned = std::make_unique<ScriptedFiles>();
        // The pointer is taken before ownership moves to the store, and is valid only while that
        // store lives. The constructor has already loaded by the time the caller can set a
        // failure, so injected failures affect later calls only.
        files = owned.get();
        return std::make_unique<PreferencesStore>(at, std::move(owned));
    }

    LogCapture capture;
    std::string dir;
};
} // namespace

// The values include both int limits, a negative number, zero, and a key whose quote, backslash
// and non-ASCII letter must survive escaping and parsing.
TEST_F(PreferencesStoreTest, KeysRoundTripThroughAFreshStore)
{
    const std::map<std::string, int> values = {
        {"CountCoin", 40},
        {"Level", 2},
        {"Negative", -7},
        {"Max", INT_MAX},
        {"Min", INT_MIN},
        {"Zero", 0},
        {"quote\" back\\slash é", 11},
    };
    {
        PreferencesStore store(dir);
        for (const auto& [k, v] : values)
            store.SetInt(k, v);
        // Set and deleted before the save, so the key must not show up in the fresh store.
        store.SetInt("Gone", 5);
        store.DeleteKey("Gone");
        EXPECT_TRUE(store.Save());
    }
    PreferencesStore fresh(dir);
    EXPECT_EQ(fresh.Values(), values);
    EXPECT_EQ(fresh.GetInt("Level", 0), 2);
    EXPECT_EQ(fresh.GetInt("Absent", 25), 25);
    EXPECT_FALSE(fresh.HasKey("Gone"));
    // Pins the text form in the file, including the single space after the colon, which a round
    // trip alone would not notice.
    EXPECT_NE(ReadText(File()).find("\"CountCoin\": 40"), std::string::npos);
    EXPECT_EQ(CountAt(LogLevel::Warning) + CountAt(LogLevel::Error), 0);

    fresh.DeleteAll();
    fresh.Save();
    EXPECT_TRUE(PreferencesStore(dir).Values().empty());
}

TEST_F(PreferencesStoreTest, SaveWritesOnlyWhenAValueChanged)
{
    ScriptedFiles* files = nullptr;
    auto store = Scripted(dir, files);
    store->SetInt("Level", 1);
    ASSERT_TRUE(store->Dirty());
    store->Save();
    EXPECT_FALSE(store->Dirty());

    // Tells whether a save touched the files at all. The record has to be cleared first, since
    // loading and earlier saves add to it.
    auto wrote = [&]
    {
        files->calls.clear();
        store->Save();
        return !files->calls.empty();
    };
    EXPECT_FALSE(wrote()) << "nothing changed";
    store->SetInt("Level", 1);
    EXPECT_FALSE(wrote()) << "the same value again";
    store->DeleteKey("Absent");
    EXPECT_FALSE(wrote()) << "deleting an absent key";
    store->SetInt("Level", 2);
    EXPECT_TRUE(wrote());
    store->DeleteKey("Level");
    EXPECT_TRUE(wrote());
    // The key was already deleted and saved, so emptying the store again changes nothing and must
    // not mark it dirty.
    store->DeleteAll();
    EXPECT_FALSE(wrote()) << "already empty";
}

TEST_F(PreferencesStoreTest, DamagedFilesGiveTheDefaultsOrTheirGoodKeysAndOneWarning)
{
    struct Case
    {
        const char* name;
        std::optional<std::string> contents; // nullopt: no file at all
        std::map<std::string, int> expected;
        int warnings;
        // Text that the first warning must contain. It is looked at only when a warning is
        // expected.
        const char* fragment;
    };
    // A file that does not parse, or is not an object, gives no values at all, while a bad value
    // loses only its own key. The limits are tight: 2147483647 is kept and 2147483648 is refused.
    // Four bad values in one file still make one warning. The garbage case passes a length of 8
    // because its embedded zero byte would otherwise end the string early, and splits the literal
    // so that the E is not taken as another hex digit.
    const std::vector<Case> cases = {
        {"missing", std::nullopt, {}, 0, ""},
        {"valid", R"({"CountCoin": 40, "Level": 2})", {{"CountCoin", 40}, {"Level", 2}}, 0, ""},
        {"int limits", R"({"a": 2147483647, "b": -2147483648})", {{"a", INT_MAX}, {"b", INT_MIN}}, 0, ""},
        {"empty object", "{}", {}, 0, ""},
        {"empty", "", {}, 1, "empty"},
        {"blank", " \n\t", {}, 1, "empty"},
        {"truncated", R"({"Level": 4)", {}, 1, "not valid JSON"},
        {"garbage",
         std::string("\x7f"
                     "ELF\0\x01\xff\xfe",
                     8),
         {},
         1,
         "not valid JSON"},
        {"trailing bytes", R"({"Level": 1} x)", {}, 1, "not valid JSON"},
        {"array", "[1, 2]", {}, 1, "array"},
        {"number", "42", {}, 1, "number"},
        {"string value", R"({"Level": "4", "CountCoin": 40})", {{"CountCoin", 40}}, 1, "\"Level\""},
        {"float value", R"({"Level": 4.0, "CountCoin": 40})", {{"CountCoin", 40}}, 1, "\"Level\""},
        {"over 2^31", R"({"Level": 2147483648, "CountCoin": 40})", {{"CountCoin", 40}}, 1, "\"Level\""},
        {"under -2^31", R"({"Level": -2147483649})", {}, 1, "\"Level\""},
        {"beyond 64 bits", R"({"Level": 99999999999999999999})", {}, 1, "\"Level\""},
        {"several bad values",
         R"({"a": true, "b": null, "c": {}, "d": [], "e": 1})",
         {{"e", 1}},
         1,
         "4 values"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Clears away the previous case's file, so that a case without contents really starts with
        // none.
        fs::remove(File());
        if (c.contents)
            WriteText(File(), *c.contents);
        // Has to come before the store is constructed, because that is when the file is read and
        // the warning logged.
        Log::Clear();
        PreferencesStore store(dir);
        EXPECT_EQ(store.Values(), c.expected);
        EXPECT_EQ(CountAt(LogLevel::Warning), c.warnings);
        EXPECT_EQ(CountAt(LogLevel::Error), 0);
        if (c.warnings > 0)
        {
            const std::string warning = FirstAt(LogLevel::Warning);
            EXPECT_NE(warning.find(File()), std::string::npos) << warning;
            EXPECT_NE(warning.find(c.fragment), std::string::npos) << warning;
        }
    }
}

TEST_F(PreferencesStoreTest, AnUnreadableFileGivesTheDefaultsAndOneWarning)
{
    // Runs as root too, where permissions would not stop a read.
    fs::create_directory(File());
    PreferencesStore store(dir);
    EXPECT_TRUE(store.Values().empty());
    EXPECT_EQ(CountAt(LogLevel::Warning), 1);
    EXPECT_TRUE(capture.Contains("cannot be read"));
    EXPECT_TRUE(capture.Contains(File()));
}

// Opening a FIFO waits for a writer, and reading a device need never end: neither is read.
TEST_F(PreferencesStoreTest, AFifoInPlaceOfTheFileGivesTheDefaultsWithoutWaitingForAWriter)
{
    // A store that opened the FIFO with a blocking read would hang here, so a regression would
    // show as a test that never ends rather than as a failed expectation.
    ASSERT_EQ(::mkfifo(File().c_str(), 0600), 0);
    PreferencesStore store(dir);
    EXPECT_TRUE(store.Values().empty());
    EXPECT_EQ(CountAt(LogLevel::Warning), 1);
    EXPECT_TRUE(capture.Contains("it is a FIFO, not a regular file"));
}

TEST_F(PreferencesStoreTest, ADamagedFileStaysUntilTheNextWriteWhichKeepsItAsBad)
{
    const std::string damaged = R"({"Level": "x", "CountCoin": 40})";
    WriteText(File(), damaged);
    {
        PreferencesStore store(dir);
        // Loading kept CountCoin and dropped Level, yet neither counts as a change, so this save
        // must leave the file alone.
        store.Save();
        EXPECT_EQ(ReadText(File()), damaged) << "no change, no write";
        store.SetInt("Level", 3);
        EXPECT_TRUE(store.Save());
    }
    EXPECT_EQ(ReadText(File() + ".bad"), damaged);
    Log::Clear();
    PreferencesStore fresh(dir);
    // CountCoin comes from the good part of the damaged file and Level from the later SetInt, so
    // the rewrite must merge the two.
    EXPECT_EQ(fresh.Values(), (std::map<std::string, int>{{"CountCoin", 40}, {"Level", 3}}));
    EXPECT_EQ(CountAt(LogLevel::Warning), 0);
}

TEST_F(PreferencesStoreTest, ADamagedFileIsNeverReplacedUnlessItIsKeptWhole)
{
    // Level and Padding are bad values and CountCoin is good. Comparing the whole text with the
    // .bad file would reveal any cut or reformatted copy.
    const std::string damaged = R"({"Level": "x", "CountCoin": 40, "Padding": [1, 2, 3, 4, 5, 6, 7, 8]})";
    {
        // Put aside by a rename, it takes no room on the disk and cannot be cut short.
        WriteText(File(), damaged);
        ScriptedFiles* files = nullptr;
        auto store = Scripted(dir, files);
        store->SetInt("Level", 3);
        EXPECT_TRUE(store->Save());
        EXPECT_EQ(ReadText(File() + ".bad"), damaged);
        EXPECT_EQ(PreferencesStore(dir).Values(),
                  (std::map<std::string, int>{{"CountCoin", 40}, {"Level", 3}}));
        // Removed so that the next block's check for a missing .bad file is not upset by this one.
        fs::remove(File() + ".bad");
    }
    {
        // Keeping it aside fails: it stays in place, untouched, and the write waits.
        WriteText(File(), damaged);
        Log::Clear();
        ScriptedFiles* files = nullptr;
        auto store = Scripted(dir, files);
        // Only renames to the .bad name fail, so a store that went on regardless could still
        // replace the damaged file, which the checks below would catch.
        files->failRenameTo = ".bad";
        store->SetInt("Level", 3);
        EXPECT_FALSE(store->Save());
        EXPECT_TRUE(store->Dirty());
        EXPECT_EQ(ReadText(File()), damaged);
        EXPECT_FALSE(fs::exists(File() + ".bad"));
        EXPECT_FALSE(fs::exists(Temp()));
        EXPECT_EQ(CountAt(LogLevel::Error), 1);
        EXPECT_TRUE(capture.Contains(File() + ".bad")) << FirstAt(LogLevel::Error);

        // The store is still dirty, so the retry needs no new change, only a rename that works.
        files->failRenameTo.clear();
        EXPECT_TRUE(store->Save()) << "the next save retries";
        EXPECT_EQ(ReadText(File() + ".bad"), damaged);
    }
}

TEST_F(PreferencesStoreTest, AWriteFailingAtAnyStepLeavesTheOldOrTheNewValues)
{
    using Values = std::map<std::string, int>;
    // Only Level differs between the two sets, so a mixture of old and new would match neither.
    const Values oldValues = {{"CountCoin", 30}, {"Level", 1}};
    const Values newValues = {{"CountCoin", 30}, {"Level", 2}};
    for (Step step : {Step::MakeDirectories, Step::Open, Step::Write, Step::Sync, Step::Close, Step::Rename})
    {
        for (bool firstWrite : {false, true})
        {
            SCOPED_TRACE(std::string(StepName(step)) + (firstWrite ? ", first write" : ", over an old file"));
            // A first write also has to create the data directory and its parents.
            const std::string at = firstWrite ? (fs::path(dir) / StepName(step) / "a" / "b").string() : dir;
            const std::string file = (fs::path(at) / "preferences.json").string();
            if (!firstWrite)
                WriteText(file, R"({"CountCoin": 30, "Level": 1})");
            Log::Clear();

            ScriptedFiles* files = nullptr;
            auto store = Scripted(at, files);
            // Over an old file this sets the value already loaded and changes nothing. On a first
            // write it is needed for both variants to end with the same new values.
            store->SetInt("CountCoin", 30);
            store->SetInt("Level", 2);
            // Set after the store has loaded, so that the failure strikes the save.
            files->failAt = step;
            EXPECT_FALSE(store->Save());
            EXPECT_TRUE(store->Dirty());
            // A failed save keeps the changes in memory, which is what makes the retry below
            // possible.
            EXPECT_EQ(store->Values(), newValues);
            EXPECT_EQ(CountAt(LogLevel::Error), 1);
            EXPECT_NE(FirstAt(LogLevel::Error).find(file), std::string::npos) << FirstAt(LogLevel::Error);
            EXPECT_FALSE(fs::exists(file + ".tmp"));

            Log::Clear();
            // Opens a separate store to see what a restart would find: no values if the first
            // write failed, otherwise Level 1 as before.
            EXPECT_EQ(PreferencesStore(at).Values(), firstWrite ? Values{} : oldValues);
            EXPECT_EQ(CountAt(LogLevel::Warning), 0) << "the file on disk is whole";

            files->failAt.reset();
            EXPECT_TRUE(store->Save()) << "the next save retries";
            EXPECT_FALSE(store->Dirty());
            // A successful save after a failed one is announced in the log. The log was cleared
            // above, so the message must come from the retry.
            EXPECT_TRUE(capture.Contains("written again"));
            EXPECT_EQ(PreferencesStore(at).Values(), newValues);
            fs::remove(file);
        }
    }
}

TEST_F(PreferencesStoreTest, APersistentFailureIsLoggedOnceNotEveryFrame)
{
    ScriptedFiles* files = nullptr;
    auto store = Scripted(dir, files);
    store->SetInt("Level", 1);
    files->failAt = Step::Open;
    for (int frame = 0; frame < 5; ++frame)
        store->Save();
    // CountAt sums counts, so a single entry with a count of 5 would fail this just as five
    // entries would.
    EXPECT_EQ(CountAt(LogLevel::Error), 1);
    // The store now gets past Open and fails later, which must be logged again although no save
    // has succeeded in between.
    files->failAt = Step::Rename;
    store->Save();
    EXPECT_EQ(CountAt(LogLevel::Error), 2) << "a different failure is news";
}

TEST_F(PreferencesStoreTest, ATempFileLeftByACrashIsIgnoredAndRemoved)
{
    // Whether the crash came mid-write or just before the rename, the old file is the truth.
    for (const char* leftover : {R"({"Level": 9)", R"({"Level": 9})"})
    {
        SCOPED_TRACE(leftover);
        WriteText(File(), R"({"Level": 1})");
        WriteText(Temp(), leftover);
        Log::Clear();
        PreferencesStore store(dir);
        EXPECT_EQ(store.GetInt("Level", 0), 1);
        // No save has been made, so the leftover must be removed by loading alone.
        EXPECT_FALSE(fs::exists(Temp()));
        EXPECT_EQ(CountAt(LogLevel::Warning), 0);
    }
}

TEST_F(PreferencesStoreTest, WithNoFileATempFileThatParsesIsTheNewFileAndIsPutInPlace)
{
    // A crash between putting a damaged file aside and renaming the new one in place.
    WriteText(File() + ".bad", R"({"Level": "x"})");
    WriteText(Temp(), "{\n  \"CountCoin\": 40,\n  \"Level\": 3\n}\n");
    // Level 3 can come only from the temporary file, because the .bad file holds a string for it.
    // The unnamed store is gone after this line, and the next two checks show that loading moved
    // the file into place.
    EXPECT_EQ(PreferencesStore(dir).Values(), (std::map<std::string, int>{{"CountCoin", 40}, {"Level", 3}}));
    EXPECT_FALSE(fs::exists(Temp()));
    EXPECT_TRUE(fs::exists(File()));

    // Cut short by a crash mid-write, it never parses and is dropped.
    fs::remove(File());
    WriteText(Temp(), "{\n  \"CountCoin\": 40,\n  \"Level\": 3\n");
    Log::Clear();
    // Only the closing brace is missing, yet CountCoin is not salvaged: a temporary file counts
    // whole or not at all.
    EXPECT_TRUE(PreferencesStore(dir).Values().empty());
    EXPECT_FALSE(fs::exists(Temp()));
    EXPECT_FALSE(fs::exists(File()));
    EXPECT_EQ(CountAt(LogLevel::Warning), 0);
}

TEST_F(PreferencesStoreTest, AnInMemoryStoreTouchesNoFile)
{
    ScriptedFiles* files = nullptr;
    // An empty directory name selects the in-memory mode. Save then succeeds and clears the dirty
    // state without writing.
    auto store = Scripted("", files);
    EXPECT_TRUE(store->InMemory());
    store->SetInt("Level", 4);
    EXPECT_TRUE(store->Save());
    EXPECT_FALSE(store->Dirty());
    store->Load();
    EXPECT_EQ(store->GetInt("Level", 0), 4) << "Load keeps the values of an in-memory store";
    store->DeleteKey("Level");
    store->Save();
    // The record was never cleared, so this covers construction and Load as well as both saves.
    EXPECT_TRUE(files->calls.empty());
    EXPECT_EQ(store->FilePath(), "");
}

TEST_F(PreferencesStoreTest, LoadReplacesUnsavedValuesWithTheFile)
{
    PreferencesStore reader(dir);
    // The reader was opened before any file existed and is never saved. Level 7 lives only in its
    // memory, and Load must discard it instead of merging it with the file.
    reader.SetInt("Level", 7);
    PreferencesStore writer(dir);
    writer.SetInt("CountCoin", 50);
    writer.Save();
    reader.Load();
    EXPECT_EQ(reader.Values(), (std::map<std::string, int>{{"CountCoin", 50}}));
    EXPECT_FALSE(reader.Dirty());
}

TEST_F(PreferencesStoreTest, TheEngineSavesAtTheEndOfAFrame)
{
    EngineOptions options;
    options.dataDir = dir;
    // A hand-driven clock, captured by reference. It is declared before the engine so that it
    // outlives it.
    double wall = 100;
    options.wallClock = [&] { return wall; };
    Engine engine(options);
    // Opens a new store on each call, so it reports what is in the file and not what the engine
    // holds in memory.
    auto onDisk = [&] { return PreferencesStore(dir).GetInt("Level", 0); };
    engine.Preferences().SetInt("Level", 3);
    engine.Frame(0.02f);
    EXPECT_EQ(onDisk(), 3);
    // Writes are at most a second of play and a second of real time apart, and the last change
    // is never lost at shutdown.
    engine.Preferences().SetInt("Level", 4);
    engine.Frame(0.02f);
    EXPECT_EQ(onDisk(), 3);
    // With the frame above this makes 50 frames of 0.02, about one second of play, while the clock
    // still reads 100.
    for (int i = 0; i < 49; ++i)
        engine.Frame(0.02f);
    EXPECT_EQ(onDisk(), 3) << "a second of play went by in no time: a fast-forward writes no more often";
    wall += 0.5;
    engine.Frame(0.02f);
    EXPECT_EQ(onDisk(), 3);
    // The clock reaches 101, a full second after the first write, and enough play has passed
    // already, so the next frame writes.
    wall += 0.5;
    engine.Frame(0.02f);
    EXPECT_EQ(onDisk(), 4);
    // A second of real time with the game standing still is not enough either.
    engine.Preferences().SetInt("Level", 5);
    wall += 5;
    // A frame of zero length adds no play time, so five more seconds on the clock do not lead to a
    // write.
    engine.Frame(0.0f);
    EXPECT_EQ(onDisk(), 4);
    for (int i = 0; i < 50; ++i)
        engine.Frame(0.02f);
    EXPECT_EQ(onDisk(), 5);
    engine.Preferences().SetInt("Level", 6);
    // Shutdown writes the pending change at once, with no frame run since it was made.
    engine.Shutdown();
    EXPECT_EQ(onDisk(), 6);
}

TEST_F(PreferencesStoreTest, TheEngineWritesItsDocumentsWithThePreferencesAndAtAFlush)
{
    EngineOptions options;
    options.dataDir = dir;
    Engine engine(options);
    PreferencesStore& park = engine.Document("park.json");
    // Asking again for the same name must give the same store; two stores on one file could
    // overwrite each other's values.
    EXPECT_EQ(&engine.Document("park.json"), &park);
    park.SetInt("bought", 1);
    engine.Frame(0.02f);
    // Passing null for the file operations still reads the real file, and the last two arguments
    // choose the file name and the label used in messages.
    auto onDisk = [&] { return PreferencesStore(dir, nullptr, "park.json", "Park").GetInt("bought", 0); };
    EXPECT_EQ(onDisk(), 1);
    // Within the second after a write, only a flush writes; it lets subscribers put their state
    // in first.
    engine.OnFlushStores.Subscribe([&] { park.SetInt("bought", 3); });
    park.SetInt("bought", 2);
    engine.Frame(0.02f);
    // Only 0.02 seconds of play have passed since the write, so this holds however slowly the test
    // runs.
    EXPECT_EQ(onDisk(), 1);
    engine.FlushStores();
    // The subscriber runs before the stores are written, so its 3 replaces the pending 2, which
    // never reaches the disk.
    EXPECT_EQ(onDisk(), 3);
    EXPECT_FALSE(fs::exists(fs::path(dir) / "preferences.json")) << "nothing changed in the preferences";
}

TEST_F(PreferencesStoreTest, ADamagedDocumentWarnsUnderItsOwnNameAndIsKeptAside)
{
    std::ofstream(fs::path(dir) / "park.json") << "{\"bought\": ";
    LogCapture log;
    EngineOptions options;
    options.dataDir = dir;
    Engine engine(options);
    PreferencesStore& park = engine.Document("park.json");
    EXPECT_TRUE(park.FileDamaged());
    EXPECT_TRUE(park.Values().empty());
    EXPECT_EQ(CountAt(LogLevel::Warning), 1);
    // A reverse search limited to position 0 tests for a prefix: the message must begin with the
    // label derived from park.json.
    EXPECT_EQ(FirstAt(LogLevel::Warning).rfind("Park file ", 0), 0u) << FirstAt(LogLevel::Warning);
    park.SetInt("bought", 1);
    engine.FlushStores();
    // The damaged state lasts from loading until a successful write has put the old file aside.
    EXPECT_FALSE(park.FileDamaged());
    EXPECT_EQ(ReadText((fs::path(dir) / "park.json.bad").string()), "{\"bought\": ");
}

TEST_F(PreferencesStoreTest, ADocumentNameThatIsNoPlainFileNameIsKeptInMemory)
{
    // A subdirectory that does not exist yet, so that a name starting with ../ would land in the
    // test's own directory, where the last check looks for it.
    const fs::path data = fs::path(dir) / "data";
    for (const std::string name : {"../park.json", "sub/park.json", "/tmp/park.json", ".park", "", "a\\b"})
    {
        SCOPED_TRACE(name);
        LogCapture log;
        EngineOptions options;
        options.dataDir = data.string();
        Engine engine(options);
        PreferencesStore& store = engine.Document(name);
        EXPECT_TRUE(store.InMemory());
        EXPECT_EQ(CountAt(LogLevel::Error), 1);
        store.SetInt("x", 1);
        engine.FlushStores();
        EXPECT_EQ(store.GetInt("x", 0), 1);
    }
    // Neither the documents nor the unchanged preferences may have caused the data directory to be
    // created.
    EXPECT_FALSE(fs::exists(data));
    EXPECT_FALSE(fs::exists(fs::path(dir) / "park.json"));
}

TEST(PreferencesStoreDefaultDataDir, FollowsXdgDataHomeElseHome)
{
    // Saves an environment variable and restores it on leaving the scope, since the environment is
    // shared by the whole process. The optional keeps an unset variable apart from an empty one,
    // so the former is unset again.
    struct Env
    {
        std::string name;
        std::optional<std::string> saved;
        explicit Env(std::string n) : name(std::move(n))
        {
            // The text is copied because a later setenv may invalidate the pointer that getenv
            // returned.
            if (const char* v = std::getenv(name.c_str()))
                saved = v;
        }
        ~Env()
        {
            if (saved)
                ::setenv(name.c_str(), saved->c_str(), 1);
            else
                ::unsetenv(name.c_str());
        }
    };
    // Must come before the first setenv, or the test's own values would be saved and restored.
    Env xdg("XDG_DATA_HOME"), home("HOME");
    ::setenv("HOME", "/home/player", 1);

    ::setenv("XDG_DATA_HOME", "/data/xdg", 1);
    EXPECT_EQ(PreferencesStore::DefaultDataDir(), "/data/xdg/trampoline-park");
    // An empty or relative value is treated as if the variable were unset, so the path falls back
    // to .local/share under HOME.
    for (const char* ignored : {"", "relative/dir"})
    {
        ::setenv("XDG_DATA_HOME", ignored, 1);
        EXPECT_EQ(PreferencesStore::DefaultDataDir(), "/home/player/.local/share/trampoline-park") << ignored;
    }
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(PreferencesStore::DefaultDataDir(), "/home/player/.local/share/trampoline-park");
}
