// Tavenrue: removes the user's autostart entries that start a Typewarden;
// the agent now starts through its systemd user unit. Exit status 0 when no
// such entry is left.

#include <string>

#include "GCrashReportWriter.h"
#include "GProgramUsage.h"
#include "LoginItemAPI.h"

namespace
{
const char* const kUsage = "Usage: Tavenrue\n"
                           "Removes the user's autostart entries that start a Typewarden; the installer runs it.\n";
} // namespace

int main(int argc, char** argv)
{
    if (int status = 0; GProgramUsage::AnswerHelpWords("Tavenrue", argc, argv, kUsage, status))
        return status;
    if (argc > 1)
        return GProgramUsage::Refuse(std::string("Tavenrue does not take '") + argv[1] + "'.", kUsage);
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
