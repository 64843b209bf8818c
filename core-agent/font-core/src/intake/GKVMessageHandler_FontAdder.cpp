/*
 * Sets up and tears down the font adder and supplies what its runs draw on: vaults, database
 * connection, product settings and the mapping from an add location to the location type recorded
 * for a face. The two vaults are looked up on first use and kept in members, while the connection
 * and the settings are asked for again on each call. Accessors report through their return code
 * and fill the reference argument only once their checks have passed.
 */
#include "GKVMessageHandler_FontAdder.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontAdderVaultPaths.h"
#include "GFileSystemSpec.h"
#include "GFontMetaDataManager.h"
#include "GOSFontRegistry.h"
#include "GOrchidraConfig.h"
#include "GSqliteDatabaseConnMgr.h"

namespace
{
const char* const kLogId = "FontAdderHandler";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
}  // namespace

GKVMessageHandler_FontAdder::GKVMessageHandler_FontAdder()
    : m_WorkgroupID(0),
      m_pTaskThread(nullptr),
      m_AddLocation(kAddFontLocation_Vault),
      m_FontAddServer(kFontAddServer_LocalOnly),
      m_AddCorruptOnly(false),
      m_ProgressTotal(0),
      m_ProgressBase(0),
      m_FoundCorruptFonts(false)
{
}

// Members are destroyed in reverse order of declaration, so without the explicit reset the vaults
// and error texts, declared after the manager, would be gone while its threads could still be
// running.
GKVMessageHandler_FontAdder::~GKVMessageHandler_FontAdder()
{
    // The manager's threads use this object until they have ended.
    m_FontMetaDataManager.reset();
}

TUInt32 GKVMessageHandler_FontAdder::GetFileVault(TVaultPtr& vault)
{
    if (!m_FileVault)
        CHK_ERR(kErr, kLogId, GFontIntakeServices::Get().GetFileVault(m_FileVault));
    // Catches a lookup that reports success yet leaves the pointer null, so a caller that gets 0
    // can use the vault at once.
    CHK_NULL(kErr, kLogId, m_FileVault.get(), CoreErrorCodes::kNullPointer);
    vault = m_FileVault;
    return 0;
}

// The location and server mode count only while no vault is held; later calls return the kept one
// whatever those fields say by then, so both must be set before the first call.
TUInt32 GKVMessageHandler_FontAdder::GetServerFileVault(TVaultPtr& vault)
{
    if (!m_ServerFileVault)
    {
        bool isClient = false;
        CHK_ERR(kErr, kLogId, GetIsClient(isClient));
        GOrchidraFileVault::EServerVaultType type = GOrchidraFileVault::kServerVaultType_local;
        // A client adding to the vault with kFontAddServer_LocalOnly gets the local type, with
        // kFontAddServer_ClientServer the server type; a non-client gets the server type in any
        // mode. In-place, system and Typekit adds stay local.
        if (m_AddLocation == kAddFontLocation_Vault)
            type = isClient && m_FontAddServer != kFontAddServer_ClientServer ? GOrchidraFileVault::kServerVaultType_local
                                                                              : GOrchidraFileVault::kServerVaultType_server;
        else if (m_AddLocation == kAddFontLocation_Google)
            type = GOrchidraFileVault::kServerVaultType_google;
        // Start-up clears the work folders of the listed kinds only.
        CHK_COND(kErr, kLogId, !GFontAdderVaultPaths::IsWorkVaultType(type), CoreErrorCodes::kInvalidParam);
        CHK_ERR(kErr, kLogId, GFontIntakeServices::Get().GetServerVault(type, m_ServerFileVault));
    }
    CHK_NULL(kErr, kLogId, m_ServerFileVault.get(), CoreErrorCodes::kNullPointer);
    vault = m_ServerFileVault;
    return 0;
}

TUInt32 GKVMessageHandler_FontAdder::GetDatabaseConnection(GOrchidraSql::TDatabasePtr& db)
{
    CHK_ERR(kErr, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
    return 0;
}

TUInt32 GKVMessageHandler_FontAdder::GetProductMode(GOrchidraConfig::EProductMode& mode)
{
    CHK_ERR(kErr, kLogId, GOrchidraConfig::GetProductMode(mode));
    return 0;
}

TUInt32 GKVMessageHandler_FontAdder::GetIsClient(bool& isClient)
{
    CHK_ERR(kErr, kLogId, GOrchidraConfig::GetIsClient(isClient));
    return 0;
}

TUInt32 GKVMessageHandler_FontAdder::GetFontLocation(EAddFontLocation addLocation, const std::string& fontFilePath,
                                                     EFontLocationType& outFontLocation)
{
    switch (addLocation)
    {
    case kAddFontLocation_InPlace:
        outFontLocation = kLocationType_LeftInPlace;
        return 0;
    case kAddFontLocation_InPlaceTemp:
        outFontLocation = kLocationType_LeftInPlaceTemporary;
        return 0;
    case kAddFontLocation_Vault:
        outFontLocation = kLocationType_Vault;
        return 0;
    case kAddFontLocation_System:
        // The only case that reads fontFilePath, and the only one that can fail.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOSFontRegistry::GetSystemFontLocation(fontFilePath, outFontLocation));
        return 0;
    case kAddFontLocation_Google:
        outFontLocation = kLocationType_Google;
        return 0;
    case kAddFontLocation_Typekit:
        outFontLocation = kLocationType_Typekit;
        return 0;
    case kAddFontLocation_InPlaceCorrupt:
        outFontLocation = kLocationType_LeftInPlaceCorrupt;
        return 0;
    }
    // Reached by a value outside the cases above; the code is still 0, so callers must test the
    // location itself.
    outFontLocation = kLocationType_Invalid;
    return 0;
}

bool GKVMessageHandler_FontAdder::IsTypekitFont(const std::string& path)
{
    return GOSFontRegistry::IsTypekitFont(path);
}

TUInt32 GKVMessageHandler_FontAdder::GetSetNameFromPath(const std::string& path, std::string& setName)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, path.empty(), CoreErrorCodes::kInvalidParam);
    setName = GFileSystemSpec::GetLastPathComponent(path);
    return 0;
}
