#include "WebEngineSetup.h"

#include <unistd.h>

// Chromium refuses its sandbox to root (effective uid 0).
bool WebEngineSetup::OSCanSandboxRenderers()
{
    return ::geteuid() != 0;
}
