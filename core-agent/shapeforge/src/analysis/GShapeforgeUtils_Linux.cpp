#include "GShapeforgeUtils.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

unsigned int GShapeforgeUtils::IdleCores()
{
    // The fourth field of /proc/loadavg, "runnable/total", counts the
    // threads running or waiting for a core now; the averages beside it
    // lag by seconds.
    const unsigned int cores = Cores();
    const int fd = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return cores;
    char text[128] = {};
    const ssize_t n = ::read(fd, text, sizeof(text) - 1);
    ::close(fd);
    if (n <= 0)
        return cores;
    const char* field = text;
    for (int skipped = 0; skipped < 3 && field != nullptr; ++skipped)
    {
        field = std::strchr(field, ' ');
        if (field != nullptr)
            ++field;
    }
    if (field == nullptr || std::strchr(field, '/') == nullptr)
        return cores;
    const long runnable = std::strtol(field, nullptr, 10);
    if (runnable < 1)
        return cores;
    return static_cast<unsigned int>(std::clamp<long>(static_cast<long>(cores) - (runnable - 1), 1, cores));
}
