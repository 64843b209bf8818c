// Shapeforge: the font-analysis helper the agent starts beside itself, one
// per analysis thread; it answers the agent's requests over the local IPC.

#include <cstdio>

#include "GScopedManagedMemory.h"
#include "GShapeforgeServer.h"

int main(int argc, char** argv)
{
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
