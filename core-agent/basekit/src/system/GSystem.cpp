#include "GSystem.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GScopedManagedMemory.h"
#include "GStringUtils.h"
#include "GSystemNetwork.h"

namespace
{
const char* const kLogId = "Miscellaneous";
}

struct GSystem::SOSRuntimeData
{
    GScopedManagedMemory managedMemory;
};

GSystem::SOSRuntimeData* GSystem::g_pOSRuntimeData = nullptr;
TSInt32 GSystem::s_nInitCount = 0;

bool GSystem::IsMacOSX()
{
    static const int s_nSystem = OSGetSystem();
    return s_nSystem == 0;
}

bool GSystem::IsWindows()
{
    static const int s_nSystem = OSGetSystem();
    return s_nSystem == 1 || s_nSystem == 2;
}

bool GSystem::IsWindows64()
{
    static const int s_nSystem = OSGetSystem();
    return s_nSystem == 2;
}

bool GSystem::IsBigEndian()
{
    const unsigned int one = 1;
    return *reinterpret_cast<const unsigned char*>(&one) == 0;
}

TUInt32 GSystem::OSGetVersionString(std::string& strVersion)
{
    unsigned int majorVersion = 0, minorVersion = 0, patchVersion = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            OSGetVersion(majorVersion, minorVersion, patchVersion));
    strVersion = std::to_string(majorVersion) + "." + std::to_string(minorVersion) + "." +
                 std::to_string(patchVersion);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GSystem::GetPrimaryMACAddress(std::string& strMACAddress)
{
    return OSGetPrimaryMACAddress(strMACAddress);
}

TUInt32 GSystem::GetMachineID(std::string& strMachineID)
{
    std::string strOSMachineID;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSGetMachineID(strOSMachineID));
    strMachineID = GStringUtils::OSToLowerCase(strOSMachineID);
    return CoreErrorCodes::kSuccess;
}

void GSystem::InitializeSockets()
{
    if (s_nInitCount++ == 0)
        OSInitializeSockets();
}

TUInt32 GSystem::UninitializeSockets()
{
    const TSInt32 nBefore = s_nInitCount--;
    if (nBefore > 0)
    {
        if (s_nInitCount == 0)
            OSUninitializeSockets();
        return CoreErrorCodes::kSuccess;
    }
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, s_nInitCount < 0, CoreErrorCodes::kError);
    return CoreErrorCodes::kError;
}

void GSystem::OSInitializeRuntime()
{
    if (g_pOSRuntimeData != nullptr)
    {
        CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, g_pOSRuntimeData != NULL,
                     CoreErrorCodes::kError);
        return;
    }
    g_pOSRuntimeData = new SOSRuntimeData;
}

void GSystem::OSShutdownRuntime()
{
    delete g_pOSRuntimeData;
    g_pOSRuntimeData = nullptr;
}

void GSystemChooseLocalIPAddress(const std::vector<std::string>& vAddresses,
                                 std::string& strAddress)
{
    for (const std::string& address : vAddresses)
    {
        if (address.find(':') != std::string::npos)
            continue;
        if (address.compare(0, 4, "127.") == 0)
        {
            strAddress = address;
            continue;
        }
        if (address.find('.') != std::string::npos)
        {
            strAddress = address;
            return;
        }
    }
}

std::string GSystemChoosePrimaryMACAddress(const std::vector<SNetworkInterface>& vInterfaces)
{
    std::string chosen;
    for (const SNetworkInterface& iface : vInterfaces)
    {
        GLogger::GetSharedInstance().LogInfo(
            kLogId, "Examining service: class name = '%s', BSD name = '%s', primary = %d",
            "ether", iface.name.c_str(), iface.primary ? 1 : 0);
        if (!iface.primary && !chosen.empty())
        {
            GLogger::GetSharedInstance().LogInfo(
                kLogId,
                "Skipping service, already have address and new one is not primary interface, "
                "cur addr = '%s'",
                chosen.c_str());
            continue;
        }
        if (!iface.macAddress.empty())
        {
            chosen = iface.macAddress;
            GLogger::GetSharedInstance().LogInfo(kLogId, "New MAC address found - %s",
                                                 chosen.c_str());
        }
        else
        {
            GLogger::GetSharedInstance().LogInfo(
                kLogId, "Didn't overwrite MAC address (cur addr = '%s', candidate MAC Address = '%s')",
                chosen.c_str(), iface.macAddress.c_str());
        }
        if (iface.primary && !chosen.empty())
            break;
    }
    return chosen;
}
