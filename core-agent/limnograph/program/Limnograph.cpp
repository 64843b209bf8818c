// Limnograph: the renderer helper a process starts through its
// GLimnographConnector; it draws glyph masks or PNG previews of the fonts
// the agent's database names and answers over the local IPC.

#include <cstdio>

#include "GCrashReportWriter.h"
#include "GLimnographServer.h"
#include "GScopedManagedMemory.h"

int main(int argc, char** argv)
{
    // First, so a crash anywhere after it leaves a report.
    (void)GCrashReportWriter::Install();
    GScopedManagedMemory managedMemory;
    SLimnographOptions options;
    if (GLimnographServer::ParseArguments(argc, argv, options) != 0)
    {
        std::fprintf(stderr,
                     "usage: Limnograph -generateGlyphs|-generatePNGs -agentIPC=NAME -receiverIPC=NAME "
                     "-agentProcessID=PID -productMode=N\n");
        return 2;
    }
    return GLimnographServer::Run(options);
}
