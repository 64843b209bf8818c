// Adding fonts to a library: the library's rules, the caller's permissions
// and what the library may take, the vault copies that stand for fonts left
// in place in server libraries, the server first, then the local rows.

#include "GOrchidraWorkgroupManager.h"

#include "GCheck.h"
#include "GFontManagerConstants.h"
#include "GLibraryServices.h"
#include "GOrchidraFontMetaData.h"
#include "GPermissionGate.h"
#include "GSetsInternal.h"
#include "SFontAddedInfo.h"

using namespace OrchidraSets;

namespace
{
const char* const kLogId = "WorkgroupManager";
typedef GFontManagerConstants TTexts;

bool TakesNoFonts(EWorkgroupType type)
{
    return type == kWorkgroupType_System || type == kWorkgroupType_AllServerFonts ||
           type == kWorkgroupType_MasterGoogle || type == kWorkgroupType_Typekit;
}

void ReportAddProgress(TUInt32 value, TUInt32 maximum)
{
    GBroadcastHelpers::ReportTaskThreadProgress(TTexts::GetProgressTitle_AddFontsToWorkgroupString(),
                                                TTexts::GetProgressMsg_AddFontsToWorkgroupProcessingString(),
                                                value, maximum);
}
}  // namespace

TUInt32 GOrchidraWorkgroupManager::AddFontsToWorkgroup(const TUInt32Vector& fontIDs, TUInt32 workgroupID,
                                                       bool& foundProblemFonts)
{
    TUInt32Vector added;
    return AddFontsToWorkgroup(fontIDs, workgroupID, added, foundProblemFonts);
}

TUInt32 GOrchidraWorkgroupManager::AddFontsToWorkgroup(const TUInt32Vector& fontIDs, TUInt32 workgroupID,
                                                       TUInt32Vector& addedFontIDs, bool& foundProblemFonts)
{
    addedFontIDs.clear();
    TUInt32 maximum = 2;
    const TUInt32 result = RunAddFontsToWorkgroup(fontIDs, workgroupID, addedFontIDs, foundProblemFonts, maximum);
    return FinishTask(result, TTexts::GetProgressTitle_AddFontsToWorkgroupString(),
                      TTexts::GetProgressMsg_AddFontsToWorkgroupCompleteString(),
                      TTexts::GetErrorMsg_AddFontToWorkgroupGenericErrorString(), maximum);
}

TUInt32 GOrchidraWorkgroupManager::RunAddFontsToWorkgroup(const TUInt32Vector& fontIDs, TUInt32 workgroupID,
                                                          TUInt32Vector& addedFontIDs, bool& foundProblemFonts,
                                                          TUInt32& maximum)
{
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    CHK_COND(kErr, kLogId, fontIDs.empty(), CoreErrorCodes::kInvalidParam);
    EWorkgroupType type = kWorkgroupType_Unknown;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupType(db, workgroupID, type));
    CHK_COND(kErr, kLogId, TakesNoFonts(type), kCannotAddFontsToUnsupportedWorkgroup);
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eUnknown;
    CHK_ERR(kErr, kLogId, GetProductMode(mode));
    GPermissionGate gate(db, mode, GetFontServerProxy());
    // The caller's permission in the target, re-checked here whatever the
    // client decided; a read-only team library refuses too.
    CHK_ERR(kDebug, kLogId, gate.CheckWorkgroup(kWorkgroupPermission_AddFonts, workgroupID));
    const bool isServer = IsServerWorkgroupType(type);
    if (isServer)
        maximum = static_cast<TUInt32>(fontIDs.size()) + 2;
    ReportAddProgress(1, maximum);
    CHK_ERR(kDebug, kLogId, CheckFontsForCollectPermission(fontIDs, workgroupID));
    // What the library may take: no system or Typekit fonts, Google fonts
    // only for the Google library.
    TUInt32Vector allowed = fontIDs;
    CHK_ERR(kDebug, kLogId, gate.PreflightFontsForWorkgroup(allowed, workgroupID));
    if (isServer)
    {
        GUuid libraryUuid(GUuid::kEmptyUuid);
        TUInt32 version = 0;
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupServerColumnValues(db, workgroupID, libraryUuid, version));
        CHK_TRUE(kErr, kLogId, !libraryUuid.empty(), CoreErrorCodes::kNotSupported);
    }
    TUInt32Vector fontsToAdd;
    bool stopped = false;
    if (isServer)
    {
        // The library's own fonts: a re-added file keeps only these and its copy.
        TUInt32Set existingFontIDs;
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetFontIDsInWorkgroup(db, workgroupID, existingFontIDs));
        CHK_ERR(kErr, kLogId,
                ChooseFontsToAdd(db, allowed, workgroupID, existingFontIDs, fontsToAdd, foundProblemFonts, maximum,
                                 stopped));
    }
    else
    {
        // A local library takes the fonts as they are; one read finds the
        // corrupt ones.
        std::vector<std::pair<TUInt32, EFontLocationType> > locations;
        CHK_ERR(kErr, kLogId, GOrchidraSql::GetFontLocations(db, allowed, locations));
        for (const std::pair<TUInt32, EFontLocationType>& font : locations)
        {
            if (font.second == kLocationType_LeftInPlaceCorrupt)
                foundProblemFonts = true;
        }
        fontsToAdd = allowed;
    }
    if (!fontsToAdd.empty())
    {
        const std::vector<SFontAddedInfo> records(fontsToAdd.begin(), fontsToAdd.end());
        if (isServer)
            CHK_ERR(kErr, kLogId,
                    GetFontServerProxy().AddFontsToWorkgroup(TUInt32Set(fontsToAdd.begin(), fontsToAdd.end()),
                                                             workgroupID, GUuid::kEmptyUuid));
        GScopedOrchidraSqliteTransaction transaction;
        CHK_ERR(kErr, kLogId, transaction.Begin(db, kRecord));
        CHK_ERR(kErr, kLogId, GOrchidraSql::AddFontsToWorkgroup(db, records, workgroupID));
        CHK_ERR(kErr, kLogId, transaction.Commit());
    }
    if (isServer)
    {
        CHK_ERR_LOG(kErr, "FontManager", GetFontServerProxy().UploadAllPendingAttributeRelations());
        CHK_ERR_LOG(kErr, "FontManager", GetFontServerProxy().UploadAllPendingFavorites());
    }
    addedFontIDs = fontsToAdd;
    // The fonts chosen before a stop are added; the caller still learns of
    // the stop, so that it goes no further.
    return stopped ? CoreErrorCodes::kStopped : CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraWorkgroupManager::ChooseFontsToAdd(TDatabasePtr& db, const TUInt32Vector& fontIDs,
                                                    TUInt32 workgroupID, TUInt32Set& existingFontIDs,
                                                    TUInt32Vector& fontsToAdd, bool& foundProblemFonts,
                                                    TUInt32 progressMaximum, bool& stopped)
{
    fontsToAdd.clear();
    stopped = false;
    for (size_t i = 0; i < fontIDs.size(); ++i)
    {
        if (GBroadcastHelpers::CheckTaskThreadStopping() == CoreErrorCodes::kStopped)
        {
            stopped = true;
            break;
        }
        const TUInt32 fontID = fontIDs[i];
        std::string postScriptName;
        TUInt32 glyphSeal = 0;
        EFontLocationType location = kLocationType_Invalid;
        CHK_ERR(kErr, kLogId,
                GOrchidraSql::GetFontFaceIdentifyingInformation(db, fontID, postScriptName, glyphSeal, location));
        if (location == kLocationType_LeftInPlaceCorrupt)
            foundProblemFonts = true;
        if (location != kLocationType_LeftInPlace)
        {
            fontsToAdd.push_back(fontID);
        }
        else
        {
            // A server library takes the vault copy of a font left in place.
            TUInt32 copyID = 0;
            CHK_ERR(kErr, kLogId, FindOrMakeVaultCopy(db, fontID, workgroupID, existingFontIDs, copyID));
            if (copyID != 0 && copyID != fontID)
            {
                CHK_ERR(kErr, kLogId, GetLibraryServices().CopyFontFaceAttributes(fontID, copyID));
                fontsToAdd.push_back(copyID);
            }
        }
        ReportAddProgress(static_cast<TUInt32>(i) + 2, progressMaximum);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraWorkgroupManager::FindOrMakeVaultCopy(TDatabasePtr& db, TUInt32 fontID, TUInt32 workgroupID,
                                                       TUInt32Set& existingFontIDs, TUInt32& copyID)
{
    copyID = 0;
    std::string postScriptName;
    TUInt32 glyphSeal = 0;
    EFontLocationType location = kLocationType_Invalid;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetFontFaceIdentifyingInformation(db, fontID, postScriptName, glyphSeal, location));
    TUInt32Vector vaultFaces;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetVaultFaceIDsByIdentity(db, postScriptName, glyphSeal, vaultFaces));
    CHK_COND(kErr, kLogId, vaultFaces.size() > 1, CoreErrorCodes::kIndexOutOfRange);
    if (vaultFaces.size() == 1)
    {
        copyID = vaultFaces[0];
        return CoreErrorCodes::kSuccess;
    }

    // No copy yet: the face's file goes into the vault again.
    TUInt32 mainFileID = 0, printerFileID = 0;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetAssetFileIDsFromFontID(db, fontID, mainFileID, printerFileID));
    std::string localPath;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetAssetFileLocalPath(db, mainFileID, localPath));
    TUInt32Vector added;
    const TUInt32 addErr = GetLibraryServices().AddFontFileToVault(localPath, workgroupID, added);
    CHK_COND(kInfo, kLogId, addErr == CoreErrorCodes::kStopped, addErr);
    CHK_ERR(kErr, kLogId, addErr);
    if (added.empty())
        return CoreErrorCodes::kSuccess;
    std::vector<SFontMetaData> metadata;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetFontMetaDataFromIDs(db, added, metadata));
    for (TUInt32 addedID : added)
    {
        for (const SFontMetaData& face : metadata)
        {
            if (copyID == 0 && face.databaseID == addedID &&
                (face.strPostScriptName == postScriptName || face.nGlyphSeal == glyphSeal))
                copyID = addedID;
        }
    }
    if (copyID != 0)
        existingFontIDs.insert(copyID);
    // The file's other faces leave the library again, unless it held them.
    TUInt32Vector extra;
    for (TUInt32 addedID : added)
    {
        if (existingFontIDs.count(addedID) == 0)
            extra.push_back(addedID);
    }
    if (!extra.empty())
        CHK_ERR(kErr, kLogId, GOrchidraSql::RemoveFontsFromWorkgroups(db, extra, TUInt32Vector{workgroupID}));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraWorkgroupManager::CheckFontsForCollectPermission(const TUInt32Vector& fontIDs, TUInt32 workgroupID)
{
    TDatabasePtr db;
    CHK_ERR(kErr, kLogId, GetDatabase(db));
    CHK_COND(kErr, kLogId, fontIDs.empty(), CoreErrorCodes::kInvalidParam);
    TUInt32Vector sources;
    CHK_ERR(kErr, kLogId, GOrchidraSql::GetWorkgroupIDsContainingFonts(db, fontIDs, sources));
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eUnknown;
    CHK_ERR(kErr, kLogId, GetProductMode(mode));
    GPermissionGate gate(db, mode, GetFontServerProxy());
    TUInt32Vector restricted;
    for (TUInt32 source : sources)
    {
        if (source == workgroupID)
            continue;
        const TUInt32 err = gate.CheckWorkgroup(kWorkgroupPermission_Collect, source);
        if (err == kFromRestrictedWorkgroup)
            restricted.push_back(source);
        else
            CHK_ERR(kErr, kLogId, err);
    }
    if (restricted.empty())
        return CoreErrorCodes::kSuccess;
    bool anyOnlyThere = false;
    CHK_ERR(kErr, kLogId, GOrchidraSql::AreAnyFontsOnlyInWorkgroups(db, fontIDs, restricted, anyOnlyThere));
    CHK_COND(kDebug, kLogId, anyOnlyThere, kFromRestrictedWorkgroup);
    return CoreErrorCodes::kSuccess;
}
