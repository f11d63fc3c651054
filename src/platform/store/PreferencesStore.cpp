/*
 * Keeps integers by key in a map and mirrors them in one JSON file through files_. The constructor
 * runs Load, which settles what an interrupted write left behind, then has Parse fill values_.
 * Sets and deletes touch only memory and mark real changes in dirty_ and changes_; Save acts on
 * dirty_ and has Write build a temp file and rename it into place. fileDamaged_ links the two
 * directions: reading sets it, and Write uses it to put the old file aside.
 */
#include "platform/store/PreferencesStore.hpp"

#include "platform/log/Log.hpp"

#include <nlohmann/json.hpp>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform
{
namespace
{
using Json = nlohmann::json;

constexpr size_t MaxNamedKeys = 5;

// The suffix keeps the temp file in the real file's directory, because a rename cannot cross file
// systems.
std::string TempPath(const std::string& path)
{
    return path + ".tmp";
}

std::string BadPath(const std::string& path)
{
    return path + ".bad";
}

// nlohmann's messages start with "[json.exception.parse_error.101] "; the player needs the rest.
std::string ParseProblem(const char* what)
{
    std::string text = what;
    if (!text.empty() && text[0] == '[')
    {
        const size_t end = text.find("] ");
        if (end != std::string::npos)
            text.erase(0, end + 2);
    }
    return text;
}

bool FitsInt(const Json& value, int& out)
{
    // The unsigned test comes first because is_number_integer is true for unsigned values too, and
    // a huge one read as int64_t could turn negative. 3000000000 is stored unsigned, exceeds
    // INT_MAX and is refused; -5 goes to the signed branch.
    if (value.is_number_unsigned())
    {
        const auto v = value.get<uint64_t>();
        if (v > static_cast<uint64_t>(INT_MAX))
            return false;
        out = static_cast<int>(v);
        return true;
    }
    if (value.is_number_integer())
    {
        const auto v = value.get<int64_t>();
        if (v < INT_MIN || v > INT_MAX)
            return false;
        out = static_cast<int>(v);
        return true;
    }
    return false;
}

// Called for values FitsInt refused, so an integer here is too large or too small for an int. 1.5,
// and even 1.0, is a float to the parser and is described as "number".
std::string Describe(const Json& value)
{
    if (value.is_number_integer())
        return "out of range";
    return value.type_name();
}
} // namespace

PreferencesStore::PreferencesStore(std::string dataDir) : PreferencesStore(std::move(dataDir), nullptr) {}

PreferencesStore::PreferencesStore(std::string dataDir, std::unique_ptr<PreferencesFiles> files)
    : PreferencesStore(std::move(dataDir), std::move(files), FileName, "Preferences")
{
}

PreferencesStore::PreferencesStore(std::string dataDir, std::unique_ptr<PreferencesFiles> files,
                                   std::string fileName, std::string label)
    : dir_(std::move(dataDir)), fileName_(std::move(fileName)), label_(std::move(label)),
      files_(files ? std::move(files) : std::make_unique<PreferencesFiles>())
{
    // Load goes through files_, so it has to wait until the members are set.
    Load();
}

PreferencesStore::~PreferencesStore() = default;

std::string PreferencesStore::DefaultDataDir()
{
    const char* xdg = std::getenv("XDG_DATA_HOME");
    // Relative values are invalid for this variable and would depend on the working directory.
    if (xdg && xdg[0] == '/')
        return (std::filesystem::path(xdg) / "trampoline-park").string();
    std::string home;
    // An empty HOME counts as unset, and the user database is asked instead.
    if (const char* env = std::getenv("HOME"); env && env[0] != '\0')
        home = env;
    else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir)
        home = pw->pw_dir;
    if (home.empty())
        return {};
    return (std::filesystem::path(home) / ".local" / "share" / "trampoline-park").string();
}

std::string PreferencesStore::FilePath() const
{
    if (dir_.empty())
        return {};
    return (std::filesystem::path(dir_) / fileName_).string();
}

int PreferencesStore::GetInt(const std::string& key, int def) const
{
    auto it = values_.find(key);
    return it == values_.end() ? def : it->second;
}

void PreferencesStore::SetInt(const std::string& key, int value)
{
    // try_emplace leaves an existing value alone, so the old one can still be compared. Setting 3
    // over 3 causes no write, while a new key is a change whatever its value.
    auto [it, inserted] = values_.try_emplace(key, value);
    if (inserted || it->second != value)
    {
        it->second = value;
        dirty_ = true;
        ++changes_;
    }
}

bool PreferencesStore::HasKey(const std::string& key) const
{
    return values_.count(key) != 0;
}

void PreferencesStore::DeleteKey(const std::string& key)
{
    if (values_.erase(key) != 0)
    {
        dirty_ = true;
        ++changes_;
    }
}

void PreferencesStore::DeleteAll()
{
    if (!values_.empty())
    {
        dirty_ = true;
        ++changes_;
    }
    values_.clear();
}

void PreferencesStore::Load()
{
    if (dir_.empty())
        return;
    // Counted even if the file turns out to hold the same values, because unsaved ones are dropped
    // here.
    ++changes_;
    values_.clear();
    dirty_ = false;
    fileDamaged_ = false;

    const std::string path = FilePath();
    const std::string temp = TempPath(path);
    std::string error;
    // A write that puts a damaged file aside leaves, for the moment between its two renames, no
    // file but the new one, whole under the temp name (it was flushed before either rename).
    // Otherwise the old file is whole whenever a temp file is left over: the rename never
    // happened. A temp file cut short by a crash mid-write never parses, so it is never taken.
    std::string text;
    // The parse comes before the rename, so a torn file never gets the real name. With false as
    // its third argument, parse returns a discarded value, which is not an object, rather than
    // throwing.
    if (files_->Exists(temp) && !files_->Exists(path) &&
        files_->Read(temp, text, error) == PreferencesFiles::ReadResult::Ok &&
        Json::parse(text, nullptr, false).is_object() && files_->Rename(temp, path, error))
        Log::Info(label_ + ": " + temp + ", written whole before a crash, is put in place as " + path);
    if (files_->Exists(temp))
    {
        if (files_->Remove(temp, error))
            Log::Info(label_ + ": removed " + temp + ", left over from an interrupted write");
        else
            Log::Warning(label_ + ": cannot remove " + temp +
                         " left over from an interrupted write: " + error);
    }

    switch (files_->Read(path, text, error))
    {
    case PreferencesFiles::ReadResult::Missing:
        return;
    case PreferencesFiles::ReadResult::Failed:
        // Nothing was parsed, but the flag makes the next write put the unreadable file aside
        // instead of replacing it.
        fileDamaged_ = true;
        Log::Warning(label_ + " file " + path + " cannot be read (" + error + "); using the defaults");
        return;
    case PreferencesFiles::ReadResult::Ok:
        Parse(path, text);
        return;
    }
}

void PreferencesStore::Parse(const std::string& path, const std::string& text)
{
    // Blank text is caught before the parser so that the warning can say the file is empty instead
    // of quoting a syntax error.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
    {
        fileDamaged_ = true;
        Log::Warning(label_ + " file " + path + " is empty; using the defaults");
        return;
    }
    Json root;
    try
    {
        root = Json::parse(text);
    }
    catch (const Json::exception& e)
    {
        fileDamaged_ = true;
        Log::Warning(label_ + " file " + path + " is not valid JSON (" + ParseProblem(e.what()) +
                     "); using the defaults");
        return;
    }
    if (!root.is_object())
    {
        fileDamaged_ = true;
        Log::Warning(label_ + " file " + path + " holds a JSON " + root.type_name() +
                     ", not an object; using the defaults");
        return;
    }

    std::vector<std::string> skipped;
    // Bad values are gathered first so that the file gets a single warning. From {"speed": 4,
    // "mode": "x"}, speed is kept and mode is listed as "mode" (string).
    for (const auto& [key, value] : root.items())
    {
        int v = 0;
        if (FitsInt(value, v))
            values_[key] = v;
        else
            skipped.push_back("\"" + key + "\" (" + Describe(value) + ")");
    }
    if (skipped.empty())
        return;
    fileDamaged_ = true;
    std::string list;
    // With 7 skipped values the warning gives the count 7, names the first five and ends the list
    // with ", ...".
    for (size_t i = 0; i < skipped.size() && i < MaxNamedKeys; ++i)
        list += (i ? ", " : "") + skipped[i];
    if (skipped.size() > MaxNamedKeys)
        list += ", ...";
    Log::Warning(label_ + " file " + path + ": skipped " + std::to_string(skipped.size()) +
                 (skipped.size() == 1 ? " value" : " values") + " that " +
                 (skipped.size() == 1 ? "is" : "are") + " not a 32-bit integer: " + list +
                 "; the other keys are kept");
}

bool PreferencesStore::Save()
{
    if (!dirty_)
        return true;
    if (dir_.empty())
    {
        dirty_ = false;
        return true;
    }
    std::string error;
    if (!Write(error))
    {
        // A repeat of the same error text is not logged again. dirty_ stays set on this path,
        // which is what makes the next Save try once more.
        if (error != lastSaveError_)
            Log::Error(label_ + ": cannot write " + FilePath() + ": " + error +
                       "; the values are kept in memory and the write is retried");
        lastSaveError_ = error;
        return false;
    }
    // A text left in lastSaveError_ means the previous attempt failed, so the recovery is logged
    // once.
    if (!lastSaveError_.empty())
        Log::Info(label_ + ": " + FilePath() + " written again");
    lastSaveError_.clear();
    dirty_ = false;
    return true;
}

bool PreferencesStore::Write(std::string& error)
{
    // Starting from an object matters for an empty map: a default Json would be written as null,
    // which Parse rejects, while this gives {}.
    Json root = Json::object();
    for (const auto& [key, value] : values_)
        root[key] = value;
    // Replacing invalid UTF-8 in a key keeps a bad key from making the whole file unwritable.
    const std::string text = root.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";

    const std::string path = FilePath();
    const std::string temp = TempPath(path);
    std::string ignored;
    if (!files_->MakeDirectories(dir_, error))
    {
        error = "cannot create the directory " + dir_ + " (" + error + ")";
        return false;
    }
    if (!files_->Open(temp, error))
    {
        error = "cannot create " + temp + " (" + error + ")";
        return false;
    }
    // For steps that fail while the temp file is open. Cleanup errors go to ignored, so error
    // keeps the reason the step itself gave.
    auto abandon = [&](const std::string& step)
    {
        error = step + " " + temp + " failed (" + error + ")";
        files_->Close(ignored);
        files_->Remove(temp, ignored);
        return false;
    };
    if (!files_->Write(text, error))
        return abandon("writing");
    // The flush has to precede the renames: otherwise a crash could leave the real name on
    // contents that never reached the disk.
    if (!files_->Sync(error))
        return abandon("flushing");
    // abandon is not used here: Close gives up the descriptor even when it fails, so only the file
    // is left to remove.
    if (!files_->Close(error))
    {
        error = "closing " + temp + " failed (" + error + ")";
        files_->Remove(temp, ignored);
        return false;
    }
    // The damaged file goes aside by a rename: unlike a copy, it cannot be cut short by a full
    // disk. While it cannot go aside it stays where it is and is not written over.
    const std::string bad = BadPath(path);
    const bool keepDamaged = fileDamaged_ && files_->Exists(path);
    if (keepDamaged && !files_->Rename(path, bad, error))
    {
        error = "cannot keep the damaged file as " + bad + " (" + error + "), so it is not written over";
        files_->Remove(temp, ignored);
        return false;
    }
    if (!files_->Rename(temp, path, error))
    {
        error = "renaming " + temp + " failed (" + error + ")";
        files_->Remove(temp, ignored);
        // Back in place, the damaged file is at least the file the next run finds.
        if (keepDamaged)
            files_->Rename(bad, path, ignored);
        return false;
    }
    if (keepDamaged)
    {
        Log::Info(label_ + ": the damaged " + path + " is kept as " + bad);
        // Cleared only after both renames, so a failed attempt leaves it set and the retry still
        // puts the damaged file aside.
        fileDamaged_ = false;
    }
    // A rename changes directory entries, which the earlier flush of the file does not cover.
    files_->SyncDirectory(dir_);
    return true;
}
} // namespace platform
