// Reading a whole file from outside the program (data files, input scripts, preferences, fonts)
// under the two rules every such reader keeps: only a regular file is read, so a directory, a
// FIFO or a device such as /dev/zero is refused before anything blocks or reads without end;
// and a file larger than the reader's cap is refused rather than eating memory.
#pragma once

#include <cstddef>
#include <string>

namespace platform
{
enum class ReadFileResult
{
    Ok,
    Missing, // no such file
    Failed,
};

// Reads all of `path` into `text`. On Missing and Failed `error` says why, in words that follow
// the file's name: "No such file or directory", "it is a directory, not a regular file", "it is
// larger than 64 MiB".
ReadFileResult ReadWholeFile(const std::string& path, size_t maxBytes, std::string& text, std::string& error);

// "64 MiB", "1 MiB", "512 bytes": a cap as messages give it.
std::string DescribeBytes(size_t bytes);
} // namespace platform
