// The preferences store: integers by string key, kept between runs in one small file,
// `preferences.json` in the data directory (one JSON object of keys to integers).
//
// - The file is read once, in the constructor; Load() reads it again. A missing file is a first
//   run and gives the defaults silently. A file that cannot be read or parsed, or is not an
//   object, gives the defaults and one warning; within an object, values that are not 32-bit
//   integers are skipped with one warning for the file and the other keys are kept. The store
//   never throws and never stops the game over its file.
// - A damaged file stays where it is until the next write replaces it; that write first copies it
//   to `preferences.json.bad` so that what was lost can still be looked at.
// - Save() writes only when a value changed, so calling it every frame costs nothing. A write goes
//   to `preferences.json.tmp`, is fsynced, then renamed over the file: a crash at any instant
//   leaves the old file or the new one. A temp file found on load is a crash's leftover and is
//   removed. A failed write keeps the values in memory, stays dirty and is retried by the next
//   Save(); the error is logged once per run of identical failures, not once per frame.
// - An empty data directory keeps everything in memory: nothing is read or written.
#pragma once

#include "platform/store/PreferencesFiles.hpp"

#include <map>
#include <memory>
#include <string>

namespace platform
{
class PreferencesStore
{
public:
    explicit PreferencesStore(std::string dataDir);
    // `files` replaces the file operations, for tests; null keeps the real ones.
    PreferencesStore(std::string dataDir, std::unique_ptr<PreferencesFiles> files);
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    // `$XDG_DATA_HOME/trampoline-park` when that variable holds an absolute path, else
    // `~/.local/share/trampoline-park`; empty when no home directory can be found.
    static std::string DefaultDataDir();
    static constexpr const char* FileName = "preferences.json";

    int GetInt(const std::string& key, int def) const;
    void SetInt(const std::string& key, int value);
    bool HasKey(const std::string& key) const;
    void DeleteKey(const std::string& key);
    void DeleteAll();
    const std::map<std::string, int>& Values() const { return values_; }

    // Replaces the values in memory with the file's, dropping unsaved changes. Does nothing for an
    // in-memory store.
    void Load();
    // Writes the values if any changed since the last write. Returns false when a write was needed
    // and failed (the store stays dirty).
    bool Save();
    bool Dirty() const { return dirty_; }

    bool InMemory() const { return dir_.empty(); }
    const std::string& DataDir() const { return dir_; }
    // The file's full path; empty for an in-memory store.
    std::string FilePath() const;

private:
    void Parse(const std::string& path, const std::string& text);
    bool Write(std::string& error);

    std::string dir_;
    std::unique_ptr<PreferencesFiles> files_;
    std::map<std::string, int> values_;
    bool dirty_ = false;
    // The file on disk held something the store could not keep.
    bool fileDamaged_ = false;
    std::string lastSaveError_;
};
} // namespace platform
