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
    if (int status = 0; GProgramUsage::AnswerHelpWords("Limnograph", argc, argv, kUsage, status))
        return status;
    GScopedManagedMemory managedMemory;
    SLimnographOptions options;
    std::string notTaken;
    if (GLimnographServer::ParseArguments(argc, argv, options, notTaken) != 0)
        return GProgramUsage::Refuse(notTaken.empty() ? std::string("Limnograph needs its five words.")
                                                      : GProgramUsage::NotTaken("Limnograph", notTaken),
                                     kUsage);
    // First of the run, so a crash anywhere after it leaves a report; a
    // command line refused above makes no report folder.
    (void)GCrashReportWriter::Install();
    return GLimnographServer::Run(options);
}
