#pragma once

// GAgentServices: the agent's managers as its controller starts and stops
// them. The controller sits low in the agent and knows none of them; the
// program installs the one implementation, which does, before it runs the
// controller.

#include <memory>
#include <vector>

#include "GStartRefusal.h"
#include "GTypes.h"

class GAgentServices
{
public:
    virtual ~GAgentServices() = default;

    // Before anything else of the start: 0, or the code that refuses it
    // because one of the services' own files cannot be had (something other
    // than a file at its name).
    virtual TUInt32 CheckOwnFiles() { return 0; }
    // Before the start writes anything (its instance lock too): 0, or the
    // code that refuses it because a folder of the user's data is another
    // user's or open to other users' writes.
    virtual TUInt32 CheckOwnFolders() { return 0; }
    // Those files, for the sentence of a refused start.
    virtual std::vector<GStartRefusal::SOwnFile> GetOwnFiles() const { return {}; }
    // The standing tasks, registered before the task manager starts.
    virtual TUInt32 InstallTasks() = 0;
    // Once the database is open: the repeating recycling of unused font files.
    virtual TUInt32 ScheduleAssetRecycling() = 0;
    // Then, once the built-in libraries exist: the services that run beside
    // the tasks.
    virtual TUInt32 Start() = 0;
    // First thing at shutdown, before the task manager stops: the services
    // whose own threads must end while the agent still serves them.
    virtual void StopAtShutdown() = 0;
    // While the agent finalises, before the database is released.
    virtual void Stop() = 0;

    // Null until the program installs its services (tests of the shell).
    static GAgentServices* GetInstalled();
    static void Install(std::unique_ptr<GAgentServices> services);
};
