#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The whole of a regular file that holds at most maxBytes, read without
// waiting for anyone: a FIFO, a socket, a device or a folder at the path
// (which a user may leave in a folder we scan), a larger file (also one that
// grows past the bound while read) or a failed read gives nothing. The open
// follows links: what counts is what the path leads to.
std::optional<std::string> GReadSmallFile(const std::string& path, size_t maxBytes);
// The same of an open descriptor, which it closes.
std::optional<std::string> GReadSmallFile(int fd, size_t maxBytes);
// The same into the caller's buffer (not empty), for a caller that keeps it
// on its stack because most files fit: once it is full the text spills into
// `spill`. The view is of the whole text, in one of the two.
std::optional<std::string_view> GReadSmallFile(int fd, size_t maxBytes, std::span<char> buffer, std::string& spill);
// Opens a path for GReadSmallFile(int): non-blocking, so that opening a FIFO
// does not wait for a writer. dirFd as openat takes it.
int GOpenSmallFile(int dirFd, const char* path);
