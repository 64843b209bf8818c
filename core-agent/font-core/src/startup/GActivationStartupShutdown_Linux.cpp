#include "GActivationStartupShutdown.h"

#include "GCheck.h"
#include "GOSFontRegistry.h"

TUInt32 GActivationStartupShutdown::OSPostDeactivationCleanup()
{
    // Temporary activations end with every deactivation run: the temporary
    // link scope is emptied and its caches rebuilt, so a fontconfig client
    // started afterwards no longer lists those faces.
    CHK_ERR(GLogger::kLoggingLevel_Warning, "StartupShutdown", GOSFontRegistry::GetSharedInstance()->Stop());
    return 0;
}
