// Product modes and the names that follow from them.

#include "GOrchidraConfig.h"

#include <unistd.h>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GOrchidraConfigInternal.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GStringUtils.h"
#include "GSystem.h"

namespace
{
const char* const kLogId = "Config";

// Written during start-up before other threads exist, read freely after.
GOrchidraConfig::EProductMode gProductMode = GOrchidraConfig::eUnknown;

GOrchidraConfig::TLoginStateReader& LoginStateReader()
{
    static GOrchidraConfig::TLoginStateReader sReader = nullptr;
    return sReader;
}

const std::string& GetProductModeString_Standalone()
{
    static const std::string s("standalone");
    return s;
}
const std::string& GetProductModeString_ClientServer()
{
    static const std::string s("clientserver");
    return s;
}
const std::string& GetProductModeString_Veridane()
{
    static const std::string s("veridane");
    return s;
}
const std::string& GetProductModeString_Test()
{
    static const std::string s("test");
    return s;
}
const std::string& GetProductModeString_ThinClient()
{
    static const std::string s("thinclient");
    return s;
}

const char* const kClientServerProductName = "VDC";
const char* const kThinClientProductName = "Vuziva Client";
const char* const kStandaloneProductName = "Tressory Lumera";

// Logs an unset mode the way every raw-mode name getter does.
void LogUnsetMode()
{
    CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, gProductMode == GOrchidraConfig::eUnknown,
                 CoreErrorCodes::kError);
}
}  // namespace

const TUInt32 GOrchidraConfig::kLoginSessionRequired;
const TUInt32 GOrchidraConfig::kAgentNotFound;
const TUInt32 GOrchidraConfig::kAgentRunningInWrongMode;

void GOrchidraConfig::SetLoginStateReader(TLoginStateReader reader)
{
    LoginStateReader() = reader;
}

TUInt32 GOrchidraConfig::SetProductMode(EProductMode productMode, bool skipAgentAvailableCheck)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, static_cast<TUInt32>(productMode) > eThinClient,
             CoreErrorCodes::kNotSupported);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, productMode != eUnknown, CoreErrorCodes::kInvalidParam);

    if (productMode == eTest)
    {
        gProductMode = eTest;
        return CoreErrorCodes::kSuccess;
    }

    if (productMode == eVeridane)
    {
        bool isAvailable = false;
        const TUInt32 err = GetIsProductModeAvailable(eStandalone, isAvailable);
        if (err != kAgentRunningInWrongMode)
        {
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
            if (isAvailable)
            {
                gProductMode = eStandalone;
                return CoreErrorCodes::kSuccess;
            }
        }
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetIsProductModeAvailable(eClientServer, isAvailable));
        EProductMode actualProductMode = isAvailable ? eClientServer : eUnknown;
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, actualProductMode == eUnknown, kAgentNotFound);
        gProductMode = actualProductMode;
        return CoreErrorCodes::kSuccess;
    }

    if (!skipAgentAvailableCheck)
    {
        bool isAvailable = false;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetIsProductModeAvailable(productMode, isAvailable));
        EProductMode actualProductMode = isAvailable ? productMode : eUnknown;
        CHK_COND(GLogger::kLoggingLevel_Error, kLogId, actualProductMode == eUnknown, kAgentNotFound);
    }
    gProductMode = productMode;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::GetIsProductModeAvailable(EProductMode productMode, bool& isAvailable)
{
    isAvailable = false;
    bool isRunning = false;
    const TUInt32 err = GetIsAgentRunningByProductMode(productMode, isRunning);
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, err == kAgentRunningInWrongMode, kAgentRunningInWrongMode);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    if (isRunning)
    {
        isAvailable = true;
        return CoreErrorCodes::kSuccess;
    }
    GFileSystemSpec agentPath;
    const TUInt32 findErr = OSGetPathToInstalledAgent(productMode, agentPath);
    if (findErr == kAgentNotFound)
        return CoreErrorCodes::kSuccess;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, findErr);
    isAvailable = true;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::GetProductMode(EProductMode& productMode)
{
    if (gProductMode != eTest)
    {
        LogUnsetMode();
        productMode = gProductMode;
        return CoreErrorCodes::kSuccess;
    }

    boost::shared_ptr<GSqliteDatabase> db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    const TLoginStateReader reader = LoginStateReader();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, reader, CoreErrorCodes::kNotSupported);
    bool loggedIn = false;
    TSInt32 serverType = 1;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, reader(loggedIn, serverType));
    if (!loggedIn || serverType == 3)
        productMode = eStandalone;
    else
        productMode = GetAgentClientProductMode();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraConfig::GetRawProductMode(EProductMode& productMode)
{
    productMode = gProductMode;
    return CoreErrorCodes::kSuccess;
}

GOrchidraConfig::EProductMode GOrchidraConfig::GetAgentClientProductMode()
{
    const std::string mode =
        GetConfigFileSettingOrDefault<std::string>("test.client-product-mode", GetProductModeString_ClientServer());
    if (GStringUtils::CompareStringsNoCase(mode, GetProductModeString_ThinClient()) == 0)
        return eThinClient;
    CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId,
                 GStringUtils::CompareStringsNoCase(mode, GetProductModeString_ClientServer()) != 0,
                 CoreErrorCodes::kNotSupported);
    return eClientServer;
}

TUInt32 GOrchidraConfig::GetIsClient(bool& isClient)
{
    isClient = false;
    EProductMode productMode = eUnknown;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetProductMode(productMode));
    switch (productMode)
    {
    case eStandalone:
        return CoreErrorCodes::kSuccess;
    case eClientServer:
    case eThinClient:
        isClient = true;
        return CoreErrorCodes::kSuccess;
    default:
        break;
    }
    CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
    return CoreErrorCodes::kError;
}

std::string GOrchidraConfig::ProductModeToString(EProductMode productMode)
{
    static const std::string sUnknown("unknown");
    switch (productMode)
    {
    case eStandalone:
        return GetProductModeString_Standalone();
    case eClientServer:
        return GetProductModeString_ClientServer();
    case eVeridane:
        return GetProductModeString_Veridane();
    case eTest:
        return GetProductModeString_Test();
    case eThinClient:
        return GetProductModeString_ThinClient();
    default:
        return sUnknown;
    }
}

GOrchidraConfig::EProductMode GOrchidraConfig::StringToProductMode(const std::string& text)
{
    if (text == GetProductModeString_Standalone())
        return eStandalone;
    if (text == GetProductModeString_ClientServer())
        return eClientServer;
    if (text == GetProductModeString_Veridane())
        return eVeridane;
    if (text == GetProductModeString_Test())
        return eTest;
    if (text == GetProductModeString_ThinClient())
        return eThinClient;
    return eUnknown;
}

const std::string& GOrchidraConfig::GetStandaloneModeCmdLineOption()
{
    static const std::string s("-standalone");
    return s;
}
const std::string& GOrchidraConfig::GetClientServerModeCmdLineOption()
{
    static const std::string s("-clientserver");
    return s;
}
const std::string& GOrchidraConfig::GetThinClientModeCmdLineOption()
{
    static const std::string s("-thinclient");
    return s;
}
const std::string& GOrchidraConfig::GetNoLoginAtLaunchCmdLineOption()
{
    static const std::string s("-nologinatlaunch");
    return s;
}
const std::string& GOrchidraConfig::GetLaunchUIIfNoLoginCmdLineOption()
{
    static const std::string s("-launch-ui-if-no-login");
    return s;
}

std::string GOrchidraConfig::GetDatabaseFileName()
{
    LogUnsetMode();
    if (gProductMode == eStandalone)
        return "TressoryLumera.db";
    if (gProductMode == eThinClient)
        return "VuzivaClient.db";
    return "Veridane.db";
}

std::string GOrchidraConfig::GetFamilyNamesPathBeside(const std::string& databasePath)
{
    const std::string suffix = ".db";
    std::string stem = databasePath;
    if (stem.size() > suffix.size() && stem.compare(stem.size() - suffix.size(), suffix.size(), suffix) == 0)
        stem.resize(stem.size() - suffix.size());
    return stem + ".familynames";
}

std::string GOrchidraConfig::GetProductName(bool /*bShort*/)
{
    LogUnsetMode();
    return GOrchidraConfigInternal::GetProductNameForMode(gProductMode);
}

std::string GOrchidraConfigInternal::GetProductNameForMode(GOrchidraConfig::EProductMode productMode)
{
    if (productMode == GOrchidraConfig::eStandalone)
        return kStandaloneProductName;
    if (productMode == GOrchidraConfig::eThinClient)
        return kThinClientProductName;
    return kClientServerProductName;
}

std::string GOrchidraConfig::GetSdkDebugLogFileName()
{
    LogUnsetMode();
    if (gProductMode == eStandalone)
        return "TL-SDK.log";
    if (gProductMode == eThinClient)
        return "VuzivaClient-SDK.log";
    return "VDC-SDK.log";
}

std::string GOrchidraConfig::GetDebugLogFolderName(EProductMode productMode)
{
    if (productMode == eStandalone)
        return "Tressory Lumera Logs";
    if (productMode == eThinClient)
        return "Vuziva Client Logs";
    return "VDC Logs";
}

std::string GOrchidraConfig::GetConfigFileName()
{
    if (gProductMode == eStandalone)
        return "com.corvanta.TressoryLumera.conf";
    if (gProductMode == eThinClient)
        return "com.corvanta.HalvernVuzivaClient.conf";
    return "com.corvanta.VeridaneClient.conf";
}

std::string GOrchidraConfig::GetPreferencesFileName()
{
    bool isClient = false;
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, "Miscellaneous", GetIsClient(isClient));
    return isClient ? "com.corvanta.VeridaneClient.db" : "com.corvanta.TressoryLumera.db";
}

TUInt32 GOrchidraConfig::GetVaultPathExtensionForProductMode(EProductMode productMode, std::string& extension)
{
    extension.clear();
    switch (productMode)
    {
    case eStandalone:
        extension = "lumeravault";
        return CoreErrorCodes::kSuccess;
    case eClientServer:
    case eThinClient:
    case eTest:
    case eVeridane:
        extension = "vdcache";
        return CoreErrorCodes::kSuccess;
    default:
        break;
    }
    CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
    return CoreErrorCodes::kError;
}

std::string GOrchidraConfig::GetVaultPathExtension()
{
    std::string extension;
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, GetVaultPathExtensionForProductMode(gProductMode, extension));
    return extension;
}

TUInt32 GOrchidraConfig::GetProcessNameForProductMode(EProductMode productMode, std::string& processName)
{
    processName.clear();
    switch (productMode)
    {
    case eUnknown:
    case eStandalone:
    case eClientServer:
    case eVeridane:
    case eThinClient:
        processName = "Typewarden";
        return CoreErrorCodes::kSuccess;
    case eTest:
        processName = "VERazu-rizo";
        return CoreErrorCodes::kSuccess;
    default:
        break;
    }
    CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kNotSupported);
    return CoreErrorCodes::kNotSupported;
}

const std::string& GOrchidraConfig::GetStandaloneDatabaseName()
{
    static const std::string s("TressoryLumera.db");
    return s;
}

const std::string& GOrchidraConfig::GetStandaloneVaultName()
{
    static const std::string s(std::string(kStandaloneProductName) + "." + "lumeravault");
    return s;
}

std::string GOrchidraConfig::GetCompanyName()
{
    return "Corvanta";
}

std::string GOrchidraConfig::GetDebugLogFileName()
{
    return GetConfigFileSettingOrDefault<std::string>("diagnostics.agent-log-filename", "Typewarden.log");
}

std::set<std::string> GOrchidraConfig::GetClientProcessNames()
{
    std::string agentName;
    (void)GetProcessNameForProductMode(gProductMode, agentName);
    std::set<std::string> names;
    names.insert(agentName);
    names.insert("Limnograph");
    names.insert("Veridane Client");
    names.insert("TressoryLumera");
    return names;
}

std::string GOrchidraConfig::GetAgentIPCReceiverBaseName()
{
    // The agent link's receiver stem (GAgentConstants::GetAgentIPCReceiverNameStem).
    return "corvanta.agent";
}

std::string GOrchidraConfig::GetAgentIPCReceiverName(const std::string& stem)
{
    return stem + "." + GSystem::OSGetUserSessionIdentifier();
}

std::string GOrchidraConfig::GetClientIPCIdentifier()
{
    return "TWClient";
}

const std::string& GOrchidraConfig::GetPreviewTemplatesFolder()
{
    static const std::string s("preview-templates");
    return s;
}
