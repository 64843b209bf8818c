#pragma once

// Reading another process's files under /proc in tests that look for the
// processes a program started.

#include <string>

#include <fcntl.h>
#include <sys/types.h>
#include <unistd.h>

// The text of /proc/<pid>/<name>; empty when it cannot be read. Read with
// read(): the process may end while its file is read, which a file stream
// reports by throwing.
inline std::string FmReadProcessFile(pid_t pid, const std::string& name)
{
    std::string text;
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[65536];
    ssize_t length = 0;
    while ((length = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(length));
    ::close(fd);
    return length < 0 ? std::string() : text;
}
