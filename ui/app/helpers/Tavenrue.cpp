// Tavenrue: removes the user's autostart entries that start a Typewarden;
// the agent now starts through its systemd user unit. Exit status 0 when no
// such entry is left.

#include <cstdio>

#include "GCrashReportWriter.h"
#include "LoginItemAPI.h"

int main()
{
    (void)GCrashReportWriter::Install();
    const char* const kAgentName = "Typewarden";
    bool failed = false;
    TSInt32 index = 0;
    // Removing shifts the later items down, so the search starts again.
    while (FindLoginItemForAppName(kCurrentUser, kAgentName, &index))
    {
        if (!RemoveLoginItemAtIndex(kCurrentUser, index))
        {
            failed = true;
            break;
        }
    }
    return failed ? 1 : 0;
}
