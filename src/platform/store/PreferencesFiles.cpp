/*
 * Wraps the POSIX calls of a save so that its steps can fail one by one. Open, Write, Sync and
 * Close share one descriptor, fd_, and must run in that order; the other methods work on paths and
 * leave fd_ alone. A reported failure comes back as the result plus a text in error, taken from
 * errno or an error_code.
 */
#include "platform/store/PreferencesFiles.hpp"

#include "platform/files/ReadFile.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{
// Must run straight after the failing call, since a later library call may change errno.
std::string ErrnoText()
{
    return std::strerror(errno);
}
} // namespace

PreferencesFiles::~PreferencesFiles()
{
    if (fd_ >= 0)
        ::close(fd_);
}

PreferencesFiles::ReadResult PreferencesFiles::Read(const std::string& path, std::string& contents,
                                                    std::string& error)
{
    switch (ReadWholeFile(path, MaxReadBytes, contents, error))
    {
    case ReadFileResult::Ok:
        return ReadResult::Ok;
    case ReadFileResult::Missing:
        return ReadResult::Missing;
    case ReadFileResult::Failed:
        break;
    }
    return ReadResult::Failed;
}

bool PreferencesFiles::Exists(const std::string& path)
{
    // lstat does not follow links, so a symlink whose target is missing still counts as existing.
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

bool PreferencesFiles::Remove(const std::string& path, std::string& error)
{
    // A file that is already gone counts as removed, so callers need no check beforehand.
    if (::unlink(path.c_str()) == 0 || errno == ENOENT)
        return true;
    error = ErrnoText();
    return false;
}

bool PreferencesFiles::MakeDirectories(const std::string& dir, std::string& error)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
    {
        error = ec.message();
        return false;
    }
    return true;
}

bool PreferencesFiles::Open(const std::string& path, std::string& error)
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd_ < 0)
    {
        error = ErrnoText();
        return false;
    }
    return true;
}

bool PreferencesFiles::Write(std::string_view data, std::string& error)
{
    // write may take only part of the data: if 6 of 10 bytes go out, the next turn starts at the
    // 7th. A call interrupted before it wrote anything is repeated.
    while (!data.empty())
    {
        const ssize_t n = ::write(fd_, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            error = ErrnoText();
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

bool PreferencesFiles::Sync(std::string& error)
{
    if (::fsync(fd_) != 0)
    {
        error = ErrnoText();
        return false;
    }
    return true;
}

bool PreferencesFiles::Close(std::string& error)
{
    // fd_ is cleared before the close, so the destructor does not close a failed descriptor again,
    // and closing with nothing open succeeds.
    const int fd = fd_;
    fd_ = -1;
    // Retrying close after EINTR could close a descriptor another thread just got.
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR)
    {
        error = ErrnoText();
        return false;
    }
    return true;
}

bool PreferencesFiles::Rename(const std::string& from, const std::string& to, std::string& error)
{
    if (std::rename(from.c_str(), to.c_str()) != 0)
    {
        error = ErrnoText();
        return false;
    }
    return true;
}

void PreferencesFiles::SyncDirectory(const std::string& dir)
{
    // A directory can be opened only for reading, which is enough for fsync.
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}
} // namespace platform
