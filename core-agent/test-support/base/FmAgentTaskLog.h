#pragma once

// Tests that start the real agent and must wait for one of its tasks to end
// (the start-up sequence, a refresh) make its task manager log each task it
// completes, and count those lines in the sandbox's agent logs.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FmTestWait.h"

// Adds the task manager's Info level to the agent's configuration file,
// after whatever the file already holds.
inline void FmLogAgentTasks(const std::string& configFile)
{
    std::filesystem::create_directories(std::filesystem::path(configFile).parent_path());
    std::ofstream(configFile, std::ios::app) << "\ndiagnostics.logging-level.TaskManager = Info\n";
}

// The same for the sandbox's standalone agents, where the file is where
// its user finds it: for tests that do not link the SDK, which names it
// otherwise (FcLogAgentTasks). Nothing without a sandboxed XDG_CONFIG_HOME.
inline void FmLogStandaloneAgentTasks()
{
    const char* config = getenv("XDG_CONFIG_HOME");
    if (config != nullptr)
        FmLogAgentTasks(std::string(config) + "/corvanta/com.corvanta.TressoryLumera.conf");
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

// The tasks that record the system's faces when an agent starts: its
// start-up sequence and the refresh of the active fonts after it. Until both
// have ended, the system library is still filling, and the changes they
// announce come in the middle of a test's conversation.
inline const std::vector<std::string>& FmAgentStartTasks()
{
    static const std::vector<std::string> kTasks = {"startupactivationtask", "refreshfontstask"};
    return kTasks;
}

// How many runs of each start task the sandbox's agents completed so far.
inline std::vector<size_t> FmAgentStartTaskCounts()
{
    std::vector<size_t> counts;
    for (const std::string& task : FmAgentStartTasks())
        counts.push_back(FmCompletedAgentTasks(task));
    return counts;
}

// Empty once every start task completed again since the counts were taken,
// else the first one that did not within timeoutMs.
inline std::string FmAgentStartTasksEnded(const std::vector<size_t>& before, long long timeoutMs = 60000)
{
    for (size_t i = 0; i < FmAgentStartTasks().size(); ++i)
        if (!EventuallyTrue([&] { return FmCompletedAgentTasks(FmAgentStartTasks()[i]) > before[i]; }, timeoutMs))
            return FmAgentStartTasks()[i];
    return std::string();
}
