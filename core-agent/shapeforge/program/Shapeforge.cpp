// Shapeforge: the font-analysis helper the agent starts beside itself, one
// per analysis thread; it answers the agent's requests over the local IPC.

#include <cstdio>

#include "GCrashReportWriter.h"
#include "GScopedManagedMemory.h"
#include "GShapeforgeServer.h"

int main(int argc, char** argv)
{
    // First, so a crash anywhere after it leaves a report.
    (void)GCrashReportWriter::Install();
    GScopedManagedMemory managedMemory;
    SShapeforgeOptions options;
    if (GShapeforgeServer::ParseArguments(argc, argv, options) != 0)
    {
        std::fprintf(stderr,
                     "usage: Shapeforge -listenOnPort NAME -sendOnPort NAME [-logFile \"PATH\"] "
                     "[-nameserverPath PATH]\n");
        return 2;
    }
    return GShapeforgeServer::Run(options);
}
