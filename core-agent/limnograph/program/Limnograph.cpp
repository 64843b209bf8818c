// Limnograph: the renderer helper a process starts through its
// GLimnographConnector; it draws glyph masks or PNG previews of the fonts
// the agent's database names and answers over the local IPC.

#include "GCrashReportWriter.h"
#include "GLimnographServer.h"
#include "GProgramUsage.h"
#include "GScopedManagedMemory.h"

namespace
{
const char* const kUsage =
    "Usage: Limnograph -generateGlyphs|-generatePNGs -agentIPC=NAME -receiverIPC=NAME -agentProcessID=PID "
    "-productMode=N\n"
    "The renderer helper; a process of the font manager starts it and it answers over the local IPC.\n";
} // namespace

int main(int argc, char** argv)
{
    if (GProgramUsage::AsksForHelp(argc, argv))
        return GProgramUsage::WriteHelp(kUsage);
    GScopedManagedMemory managedMemory;
    SLimnographOptions options;
    if (GLimnographServer::ParseArguments(argc, argv, options) != 0)
        return GProgramUsage::Refuse(argc > 1 ? "Limnograph does not take these words." : "Limnograph needs its words.",
                                     kUsage);
    // First of the run, so a crash anywhere after it leaves a report; a
    // command line refused above makes no report folder.
    (void)GCrashReportWriter::Install();
    return GLimnographServer::Run(options);
}
