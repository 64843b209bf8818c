#pragma once

// Tests that start the real agent and must wait for one of its tasks to end
// (the start-up sequence, a refresh) make its task manager log each task it
// completes, and count those lines in the sandbox's agent logs.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

// Adds the task manager's Info level to the agent's configuration file,
// after whatever the file already holds.
inline void FmLogAgentTasks(const std::string& configFile)
{
    std::filesystem::create_directories(std::filesystem::path(configFile).parent_path());
    std::ofstream(configFile, std::ios::app) << "\ndiagnostics.logging-level.TaskManager = Info\n";
}

// How many runs of the task the agents of the sandbox logged as completed,
// in the logs of every product mode. Task ids are kept lower-cased.
inline size_t FmCompletedAgentTasks(const std::string& taskId)
{
    const char* state = getenv("XDG_STATE_HOME");
    if (state == nullptr)
        return 0;
    const std::string line = "Completed task: " + taskId;
    size_t count = 0;
    std::error_code error;
    for (std::filesystem::recursive_directory_iterator it(std::string(state) + "/corvanta/logs", error), end;
         !error && it != end; it.increment(error))
    {
        if (it->path().filename() != "Typewarden.log")
            continue;
        std::ifstream in(it->path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
            ++count;
    }
    return count;
}
