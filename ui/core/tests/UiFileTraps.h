#pragma once

// What anyone who may write in a user's folder can leave under a name the
// GUI reads there: nothing, a FIFO (whose open waits for a writer for ever)
// or a regular file one byte past the reader's bound. A reader's test puts
// each in turn under the name and runs the read within a time limit: it must
// come back at once with what it makes of a missing file.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <vector>

enum class EUiFileTrap
{
    kMissing,
    kFifo,
    kOversized
};

// The FIFO last: a read it holds ends the test's loop.
inline constexpr EUiFileTrap kUiFileTraps[] = {EUiFileTrap::kMissing, EUiFileTrap::kOversized, EUiFileTrap::kFifo};

inline const char* UiFileTrapName(EUiFileTrap trap)
{
    switch (trap)
    {
        case EUiFileTrap::kMissing:
            return "nothing";
        case EUiFileTrap::kFifo:
            return "a FIFO";
        case EUiFileTrap::kOversized:
            return "a file past the bound";
    }
    return "?";
}

// The trap at path, its folder made. An oversized file is text and then
// newlines up to one byte past bound, so that a read that ignored the bound
// would find what text says.
inline void UiPlaceFileTrap(EUiFileTrap trap, const std::string& path, const std::string& text, size_t bound)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::filesystem::remove(path);
    if (trap == EUiFileTrap::kFifo)
        ASSERT_EQ(0, ::mkfifo(path.c_str(), 0600)) << path;
    else if (trap == EUiFileTrap::kOversized)
    {
        ASSERT_LE(text.size(), bound);
        std::ofstream(path, std::ios::binary) << text << std::string(bound + 1 - text.size(), '\n');
    }
}

// read() on a thread of its own: what it gave, or none when it took longer
// than limit. A read still held in the open of a FIFO at one of the paths
// is then let go (a writer opens and closes it, as often as the read opens
// it again), so that a test of a reader that waits fails instead of hanging.
template <class FRead>
auto UiReadWithin(FRead read, const std::vector<std::string>& fifos,
                  std::chrono::milliseconds limit = std::chrono::seconds(5)) -> std::optional<decltype(read())>
{
    auto reading = std::async(std::launch::async, std::move(read));
    if (reading.wait_for(limit) == std::future_status::ready)
        return reading.get();
    while (reading.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready)
        for (const std::string& fifo : fifos)
            if (const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC); fd >= 0)
                (void)::close(fd);
    (void)reading.get();
    return std::nullopt;
}
