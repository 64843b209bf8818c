// Shapeforge: the font-analysis helper the agent starts beside itself, one
// per analysis thread; it answers the agent's requests over the local IPC.

#include "GCrashReportWriter.h"
#include "GProgramUsage.h"
#include "GScopedManagedMemory.h"
#include "GShapeforgeServer.h"

namespace
{
const char* const kUsage =
    "Usage: Shapeforge -listenOnPort NAME -sendOnPort NAME [-logFile \"PATH\"] [-nameserverPath PATH]\n"
    "The agent's font-analysis helper; the agent starts it and it answers the agent's requests.\n";
} // namespace

int main(int argc, char** argv)
{
    if (int status = 0; GProgramUsage::AnswerHelpWords("Shapeforge", argc, argv, kUsage, status))
        return status;
    GScopedManagedMemory managedMemory;
    SShapeforgeOptions options;
    std::string notTaken;
    if (GShapeforgeServer::ParseArguments(argc, argv, options, notTaken) != 0)
        return GProgramUsage::Refuse(notTaken.empty() ? std::string("Shapeforge needs -listenOnPort NAME and -sendOnPort NAME, each option with its value.")
                                                      : GProgramUsage::NotTaken("Shapeforge", notTaken),
                                     kUsage);
    // First of the run, so a crash anywhere after it leaves a report; a
    // command line refused above makes no report folder.
    (void)GCrashReportWriter::Install();
    return GShapeforgeServer::Run(options);
}
