#include "GSmallFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace
{
// A regular file's read comes back short only at its end: a short read
// that reached the size fstat gave saves the read that would find the end.
// The size may grow meanwhile; a text past the bound is refused.
std::optional<std::string_view> ReadToTheEnd(int fd, size_t size, size_t maxBytes, std::span<char> buffer,
                                             std::string& spill)
{
    spill.clear();
    size_t used = 0;
    for (;;)
    {
        if (used == buffer.size())
        {
            spill.append(buffer.data(), used);
            used = 0;
        }
        const ssize_t got = ::read(fd, buffer.data() + used, buffer.size() - used);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        const bool shortRead = static_cast<size_t>(got) < buffer.size() - used;
        used += static_cast<size_t>(got);
        const size_t total = spill.size() + used;
        if (total > maxBytes)
            return std::nullopt;
        if (shortRead && total >= size)
            break;
    }
    if (spill.empty())
        return std::string_view(buffer.data(), used);
    spill.append(buffer.data(), used);
    return std::string_view(spill);
}
}  // namespace

int GOpenSmallFile(int dirFd, const char* path)
{
    return ::openat(dirFd, path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

std::optional<std::string_view> GReadSmallFile(int fd, size_t maxBytes, std::span<char> buffer, std::string& spill)
{
    if (fd < 0)
        return std::nullopt;
    struct stat info;
    std::optional<std::string_view> text;
    if (!buffer.empty() && ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        static_cast<unsigned long long>(info.st_size) <= maxBytes)
        text = ReadToTheEnd(fd, static_cast<size_t>(info.st_size), maxBytes, buffer, spill);
    (void)::close(fd);
    return text;
}

std::optional<std::string> GReadSmallFile(int fd, size_t maxBytes)
{
    char buffer[16384];
    std::string spill;
    const std::optional<std::string_view> text = GReadSmallFile(fd, maxBytes, buffer, spill);
    if (!text)
        return std::nullopt;
    // A text that spilled is the whole spill.
    if (!spill.empty())
        return spill;
    return std::string(*text);
}

std::optional<std::string> GReadSmallFile(const std::string& path, size_t maxBytes)
{
    return GReadSmallFile(GOpenSmallFile(AT_FDCWD, path.c_str()), maxBytes);
}
