/*
 * Analyses a font file by asking the helper process and turning its reply into per-face records.
 * Both public queries go through Analyze, which checks the helper's version, sends one request and
 * lets GShapeforgeResults read the answer. The connector is a member, so successive files can
 * share one running helper.
 */
#include "GShapeforgeFontFileAnalyzer.h"

#include "CoreErrorCodes.h"
#include "GAddFontLocation.h"
#include "GCheck.h"
#include "GOrchidraAssetManager.h"
#include "GShapeforgeKeys.h"
#include "GShapeforgeResults.h"

namespace
{
const char* const kLogId = "FontManager";
}  // namespace

void GShapeforgeFontFileAnalyzer::Install()
{
    // Each call of the factory makes a new analyzer, and with it a separate connector and helper.
    TFactory::Set([] { return std::unique_ptr<GFontFileAnalyzer>(new GShapeforgeFontFileAnalyzer()); });
}

TUInt32 GShapeforgeFontFileAnalyzer::Analyze(const GFileSystemSpec& file, bool corruptionCheck,
                                             std::vector<SFontMetaData>& faces)
{
    // Cleared first, so that a failure leaves no faces of an earlier file behind.
    faces.clear();
    GOrchidraAssetManager::TFileVaultPtr vault = GOrchidraAssetManager::GetSharedInstance().GetFileVault();
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, vault, CoreErrorCodes::kNullPointer);
    // Runs for every file: it starts the helper when none is running and returns before the file
    // is sent if the versions do not match.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, mConnector.ValidateShapeforge());
    GKVTree request;
    request.SetValueForKey(GValue(file.GetFullPath()), GShapeforgeKeys::GetFontFileToAdd());
    request.SetValueForKey(GValue(corruptionCheck), GShapeforgeKeys::GetCorruptionCheck());
    request.SetValueForKey(GValue(false), GShapeforgeKeys::GetRepair());
    GKVTree reply;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, mConnector.ProcessFile(request, reply));
    // With an empty work folder PlaceInVault never treats the source as a separated copy, so the
    // analysed file cannot be moved away.
    GShapeforgeResults results(reply, *vault, file.GetFullPath(), "", "", false, kAddFontLocation_System, true);
    // The records are copied out before results is destroyed. Success means that the helper
    // answered, not that it found a face.
    faces = results.GetFontMetaDataVector();
    return CoreErrorCodes::kSuccess;
}

TUInt32 GShapeforgeFontFileAnalyzer::GetFontMetaData(const GFileSystemSpec& file, bool corruptionCheck,
                                                     std::vector<SFontMetaData>& faces)
{
    return Analyze(file, corruptionCheck, faces);
}

TUInt32 GShapeforgeFontFileAnalyzer::CheckForCorruption(const GFileSystemSpec& file, bool& corrupt)
{
    std::vector<SFontMetaData> faces;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, Analyze(file, true, faces));
    // No face at all counts as corrupt; otherwise the first record's status decides, so a status
    // of GetCorrupt() gives kCorrupt and true. When Analyze fails, corrupt is left untouched.
    corrupt = faces.empty() || GShapeforgeResults::GetErrorCodeFromShapeforgeError(faces[0].strError) != 0;
    return CoreErrorCodes::kSuccess;
}
