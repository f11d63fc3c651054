// The preferences store: integers by string key, kept between runs in one small file,
// `preferences.json` in the data directory (one JSON object of keys to integers).
//
// - The file is read once, in the constructor; Load() reads it again. A missing file is a first
//   run and gives the defaults silently. A file that cannot be read or parsed, or is not an
//   object, gives the defaults and one warning; within an object, values that are not 32-bit
//   integers are skipped with one warning for the file and the other keys are kept. The store
//   never throws and never stops the game over its file.
// - A damaged file stays where it is until the next write replaces it; that write first renames
//   it to `preferences.json.bad` so that what was lost can still be looked at. A rename never
//   leaves half a file, whatever room the disk has; when it fails, the write fails too and the
//   damaged file stays in place, untouched.
// - Save() writes only when a value changed, so calling it every frame costs nothing. A write goes
//   to `preferences.json.tmp`, is fsynced, then renamed over the file: a crash at any instant
//   leaves the old file or the new one. A temp file found on load is a crash's leftover and is
//   removed, unless there is no file beside it and it parses: that is the new file of a crash
//   between putting a damaged file aside and renaming the new one in place, and it is put in
//   place. A failed write keeps the values in memory, stays dirty and is retried by the next
//   Save(); the error is logged once per run of identical failures, not once per frame.
// - An empty data directory keeps everything in memory: nothing is read or written.
//
// The same store keeps any other small file of integers by key in the data directory (the engine's
// documents, see Engine::Document): only the file's name and the word its messages start with
// differ.
#pragma once

#include "platform/store/PreferencesFiles.hpp"

#include <cstdint>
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
    // A store of `fileName` in the data directory, whose log messages start with `label`.
    PreferencesStore(std::string dataDir, std::unique_ptr<PreferencesFiles> files, std::string fileName,
                     std::string label);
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
    // Grows whenever the values may have changed (a set, a delete, a load): a caller that keeps a
    // copy of what it wrote knows the store still holds it while this stays the same.
    uint64_t Changes() const { return changes_; }

    // Replaces the values in memory with the file's, dropping unsaved changes. Does nothing for an
    // in-memory store.
    void Load();
    // Writes the values if any changed since the last write. Returns false when a write was needed
    // and failed (the store stays dirty).
    bool Save();
    bool Dirty() const { return dirty_; }
    // The file last read held something the store could not keep (it warned about it), and no
    // write has replaced it since: what the store holds is not the whole of what was written.
    bool FileDamaged() const { return fileDamaged_; }

    bool InMemory() const { return dir_.empty(); }
    const std::string& DataDir() const { return dir_; }
    // The file's full path; empty for an in-memory store.
    std::string FilePath() const;

private:
    void Parse(const std::string& path, const std::string& text);
    bool Write(std::string& error);

    std::string dir_;
    std::string fileName_;
    std::string label_;
    std::unique_ptr<PreferencesFiles> files_;
    std::map<std::string, int> values_;
    bool dirty_ = false;
    uint64_t changes_ = 0;
    // The file on disk held something the store could not keep.
    bool fileDamaged_ = false;
    std::string lastSaveError_;
};
} // namespace platform
