#pragma once

// The loaders, the globals and the bundles are process-wide and made once:
// each scenario runs in a child process of its own and hands back a text
// that the test compares.

#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

// The text scenario returns in a fresh child; "{died}" when the child ends
// without finishing.
inline std::string RunIsolated(const std::function<std::string()>& scenario)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "{no pipe}";
    fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(fds[0]);
        std::string text = scenario() + "\n{done}";
        size_t written = 0;
        while (written < text.size())
        {
            const ssize_t n = write(fds[1], text.data() + written, text.size() - written);
            if (n <= 0)
                break;
            written += static_cast<size_t>(n);
        }
        _exit(0);
    }
    close(fds[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof(buffer))) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    const std::string done = "\n{done}";
    if (text.size() < done.size() || text.compare(text.size() - done.size(), done.size(), done) != 0)
        return "{died} " + text;
    return text.substr(0, text.size() - done.size());
}
