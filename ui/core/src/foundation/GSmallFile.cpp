/*
 * Opens a file and reads the whole of it into a string, giving nullopt if it cannot be opened or
 * read, is not a regular file, or holds more than the caller's limit.
 */
#include "GSmallFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int GOpenSmallFile(int dirFd, const char* path)
{
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer; GReadSmallFile turns
    // such a file away afterwards.
    return ::openat(dirFd, path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
}

// Takes over fd: a valid descriptor is closed before returning, whatever the outcome. An empty
// file gives an empty string, not nullopt.
std::optional<std::string> GReadSmallFile(int fd, size_t maxBytes)
{
    if (fd < 0)
        return std::nullopt;
    struct stat info;
    std::optional<std::string> text;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && static_cast<unsigned long long>(info.st_size) <= maxBytes)
    {
        text.emplace();
        // The size read above may grow meanwhile: the read stops one byte
        // past the bound, which refuses the file.
        char buffer[16384];
        for (;;)
        {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                text.reset();
            if (got <= 0)
                break;
            text->append(buffer, static_cast<size_t>(got));
            if (text->size() > maxBytes)
            {
                text.reset();
                break;
            }
        }
    }
    (void)::close(fd);
    return text;
}

std::optional<std::string> GReadSmallFile(const std::string& path, size_t maxBytes)
{
    return GReadSmallFile(GOpenSmallFile(AT_FDCWD, path.c_str()), maxBytes);
}
