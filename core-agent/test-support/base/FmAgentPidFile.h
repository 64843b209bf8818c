#pragma once

// The agent's pid file as a test reads it, to find an agent a plug-in
// relaunched: "key=value" lines ended by CR LF, naming its program and pid.

#include <sys/types.h>

#include <cstdlib>
#include <sstream>
#include <string>

// The pid the file's text names when it names that program; -1 otherwise.
inline pid_t FmAgentPidOfProgram(const std::string& pidFileText, const std::string& program)
{
    std::istringstream lines(pidFileText);
    std::string path;
    pid_t pid = -1;
    for (std::string line; std::getline(lines, line);)
    {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.rfind("typewarden.path=", 0) == 0)
            path = line.substr(16);
        else if (line.rfind("typewarden.pid=", 0) == 0)
            pid = std::atoi(line.c_str() + 15);
    }
    return path == program && pid > 0 ? pid : -1;
}
