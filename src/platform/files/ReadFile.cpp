/*
 * Loads a regular file whole into a string, up to a cap given by the caller, and words the reason
 * when it cannot. ReadWholeFile opens first and then examines the open descriptor, so its checks
 * and its reads concern the same file even if the path is replaced meanwhile. The cap is tested
 * against the reported size to refuse early, and again on each chunk. After any result but Ok the
 * text is empty.
 */
#include "platform/files/ReadFile.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform
{
namespace
{
const char* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a directory";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "a device";
    if (S_ISSOCK(mode))
        return "a socket";
    return "not a file";
}

// Closes the descriptor on every way out.
struct Descriptor
{
    int fd;
    ~Descriptor()
    {
        if (fd >= 0)
            ::close(fd);
    }
};
} // namespace

std::string DescribeBytes(size_t bytes)
{
    constexpr size_t MiB = size_t(1) << 20;
    // Only whole multiples are given in MiB: 1048576 is "1 MiB" but 1572864 stays "1572864 bytes",
    // so the cap in a message is exact.
    if (bytes >= MiB && bytes % MiB == 0)
        return std::to_string(bytes / MiB) + " MiB";
    return std::to_string(bytes) + " bytes";
}

ReadFileResult ReadWholeFile(const std::string& path, size_t maxBytes, std::string& text, std::string& error)
{
    text.clear();
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK)};
    if (file.fd < 0)
    {
        // Saved at once, because strerror or the string assignment may change errno before it is
        // compared with ENOENT.
        const int problem = errno;
        error = std::strerror(problem);
        return problem == ENOENT ? ReadFileResult::Missing : ReadFileResult::Failed;
    }
    struct stat st;
    if (::fstat(file.fd, &st) != 0)
    {
        error = std::strerror(errno);
        return ReadFileResult::Failed;
    }
    if (!S_ISREG(st.st_mode))
    {
        error = std::string("it is ") + KindOf(st.st_mode) + ", not a regular file";
        return ReadFileResult::Failed;
    }
    const std::string tooLarge = "it is larger than " + DescribeBytes(maxBytes);
    if (st.st_size > 0 && static_cast<unsigned long long>(st.st_size) > maxBytes)
    {
        error = tooLarge;
        return ReadFileResult::Failed;
    }
    // The size is a hint: a file can grow while it is read, and some (under /proc) say 0.
    text.reserve(static_cast<size_t>(st.st_size));
    char buffer[16384];
    while (true)
    {
        const ssize_t n = ::read(file.fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
        {
            error = std::strerror(errno);
            text.clear();
            return ReadFileResult::Failed;
        }
        if (n == 0)
            return ReadFileResult::Ok;
        // Tested before the append, so the text never grows past maxBytes; a file of exactly
        // maxBytes bytes still passes.
        if (text.size() + static_cast<size_t>(n) > maxBytes)
        {
            error = tooLarge;
            text.clear();
            return ReadFileResult::Failed;
        }
        text.append(buffer, static_cast<size_t>(n));
    }
}
} // namespace platform
