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
    if (GProgramUsage::AsksForHelp(argc, argv))
        return GProgramUsage::WriteHelp(kUsage);
    GScopedManagedMemory managedMemory;
    SShapeforgeOptions options;
    if (GShapeforgeServer::ParseArguments(argc, argv, options) != 0)
        return GProgramUsage::Refuse(argc > 1 ? "Shapeforge does not take these words." : "Shapeforge needs its words.",
                                     kUsage);
    // First of the run, so a crash anywhere after it leaves a report; a
    // command line refused above makes no report folder.
    (void)GCrashReportWriter::Install();
    return GShapeforgeServer::Run(options);
}
