// The sandbox's keeper (FmTestSandboxInstall): reads the folders a test
// process hands it, one a line, until that process has gone, whether it
// exited or was killed at its time-out; then ends what still runs of each
// folder that is left and removes it. It leaves the test's process tree
// first: a runner that kills a test at its time-out kills that tree.

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "FmProcessFiles.h"

int main()
{
    const pid_t child = ::fork();
    if (child != 0)
        return child < 0 ? 1 : 0;
    (void)::setsid();
    (void)!::chdir("/");
    std::string text;
    char buffer[4096];
    for (;;)
    {
        const ssize_t length = ::read(0, buffer, sizeof buffer);
        if (length > 0)
            text.append(buffer, static_cast<size_t>(length));
        else if (length == 0 || errno != EINTR)
            break;
    }
    std::vector<std::string> folders;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty())
            folders.push_back(line);
    // A folder that is gone was cleaned up by the test process itself.
    const bool keep = std::getenv("FM_TEST_KEEP") != nullptr;
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
    {
        std::error_code error;
        if (!std::filesystem::exists(*folder, error))
            continue;
        (void)FmEndProcessesOf(*folder);
        if (!keep)
            std::filesystem::remove_all(*folder, error);
    }
    return 0;
}
