// The file operations the preferences store goes through, one call per step that can fail.
//
// The default implementation is plain POSIX. Tests derive from it and override one step to fail
// (or to leave a half-written file behind), which is how the crash-safety of a save is checked
// without pulling a disk out.
#pragma once

#include <string>
#include <string_view>

namespace platform
{
class PreferencesFiles
{
public:
    enum class ReadResult
    {
        Ok,
        Missing, // no such file: a first run, not an error
        Failed,
    };

    PreferencesFiles() = default;
    virtual ~PreferencesFiles();
    PreferencesFiles(const PreferencesFiles&) = delete;
    PreferencesFiles& operator=(const PreferencesFiles&) = delete;

    // Reads the whole file; a file larger than MaxReadBytes, or one that is not a regular file (a
    // directory, a FIFO, a device), fails rather than blocking or eating memory.
    virtual ReadResult Read(const std::string& path, std::string& contents, std::string& error);
    virtual bool Exists(const std::string& path);
    virtual bool Remove(const std::string& path, std::string& error);
    virtual bool MakeDirectories(const std::string& dir, std::string& error);

    // One file is open for writing at a time; Open creates or truncates it.
    virtual bool Open(const std::string& path, std::string& error);
    virtual bool Write(std::string_view data, std::string& error);
    // Flushes the open file to the device (fsync).
    virtual bool Sync(std::string& error);
    virtual bool Close(std::string& error);
    // Atomically replaces `to` with `from`.
    virtual bool Rename(const std::string& from, const std::string& to, std::string& error);
    // Makes a rename durable; failures are ignored, the rename itself already happened.
    virtual void SyncDirectory(const std::string& dir);

    static constexpr size_t MaxReadBytes = 1 << 20;

private:
    int fd_ = -1;
};
} // namespace platform
