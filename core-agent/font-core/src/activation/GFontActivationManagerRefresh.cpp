// Reconciling the database's activation state with what the OS reports.

#include "GFontActivationManager.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"

namespace
{
const char* const kLogId = "Font Activator";
}  // namespace

TUInt32 GFontActivationManager::GetOSReportedActiveFonts(std::vector<GActiveFontScanner::SActiveScannerInfo>& vScannerInfo)
{
    bool isClient = false;
    CHK_ERR(GLogger::kLoggingLevel_Error, "AttributeManager", GetIsClient(isClient));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GActiveFontScanner::OSGetActiveFonts(isClient, vScannerInfo));
    return 0;
}
