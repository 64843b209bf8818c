// Font metadata records from the database: how a local face is described to
// the server before it is added to a server library or set, and which faces
// a local library or set holds. Nothing here touches the network.

#include <map>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystemSpec.h"
#include "GFontMetadata.h"
#include "GFontQuery.h"
#include "GLogger.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraSql.h"
#include "GRestFontServerProxy.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GTaskManager.h"

namespace
{
const char* const kLogId = "FontServerProxy";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

typedef GOrchidraColumnID C;

// Faces left in place are the user's own files outside the vault: the server
// never gets them. Temporary and corrupt ones are not even collected.
bool IsLeftInPlace(EFontLocationType location)
{
    // SerializeToMetadata uses this to decide which rows to describe. It covers one location more
    // than IsCollected rejects: plain kLocationType_LeftInPlace.
    return location == kLocationType_LeftInPlace || location == kLocationType_LeftInPlaceTemporary ||
           location == kLocationType_LeftInPlaceCorrupt;
}

// Used when ids are gathered from a library or set. A kLocationType_LeftInPlace face passes here
// but gets no record later, so a gathered id is no promise of a metadata record.
bool IsCollected(EFontLocationType location)
{
    return location != kLocationType_LeftInPlaceTemporary && location != kLocationType_LeftInPlaceCorrupt;
}

// The columns of one metadata row, read in the order the server's record
// lists them; checksums start at 0 and the platform at none.
struct SFaceRow
{
    TUInt32 fontID = 0;
    std::string displayName;
    std::string postScriptName;
    std::string fullName;
    std::string winFullName;
    std::string foundry;
    TUInt32 legacyGlyphSeal = 0;
    TUInt32 glyphSeal = 0;
    TUInt32 kerning = 0;
    std::string version;
    std::string typeText;
    EPlatformType platform = kPlatform_None;
    std::string classification;
    std::string family;
};

// Any column that can't be read fails the whole row, and through the caller the whole query.
// Values that can be read but are empty pass here and are judged by IsComplete.
TUInt32 ReadFaceRow(const GSqliteResultset& rs, unsigned int row, SFaceRow& face)
{
    CHK_ERR(kError, kLogId, rs.GetValue(row, C::GetFontFaceIdColumnName(), face.fontID));
    CHK_ERR(kError, kLogId, rs.GetValue(row, C::GetDisplayNameColumnName(), face.displayName));
    CHK_ERR(kError, kLogId, rs.GetValue(row, C::GetPostscriptNameColumnName(), face.postScriptName));
    CHK_ERR(kError, kLogId, rs.GetValue(row, C::GetFullNameColumnName(), face.fullName));
    CHK_ERR(kError, kLogId, rs.GetValue(row, C::GetWindowsFullNameColumnName(), face.winFullName));
    CHK_ERR(kError, kLogId, rs.GetValue(row, C::GetFoundryColumnName(), face.foundry));
    CHK_ERR(kError, kLogId, rs.GetValue(row, C::GetLegacyGlyphsealChecksumColumnName(), face.legacyGlyphSeal));
    CHK_ERR(kError, kLogId, rs.GetValue(row, C::GetGlyphsealChecksumColumnName(), face.glyphSeal));
    CHK_ERR(kError, kLogId, rs.GetValue(row, C::GetKerningChecksumColumnName(), face.kerning));
    CHK_ERR(kError, kLogId, rs.GetValue(row, C::GetFontVersionColumnName(), face.version));
    CHK_ERR(kError, kLogId, rs.GetValue(row, C::GetFontTypeColumnName(), face.typeText));
    CHK_ERR(kError, kLogId, GSqliteResultset::GetEnumValue(rs, row, C::GetPlatformTypeColumnName(), face.platform));
    CHK_ERR(kError, kLogId, rs.GetValue(row, C::GetClassificationColumnName(), face.classification));
    CHK_ERR(kError, kLogId, rs.GetValue(row, C::GetFamilyColumnName(), face.family));
    return CoreErrorCodes::kSuccess;
}

// The server refuses records with an empty name, foundry, family,
// classification or style; the version alone may be empty.
bool IsComplete(const SFaceRow& face, const std::string& fontIdentifier, const std::vector<std::string>& styles)
{
    // Only a style that is present but empty fails. For example, {"Bold", ""} is refused, while a
    // face with no styles at all passes this loop.
    for (const std::string& style : styles)
        if (style.empty())
            return false;
    // Pointers are listed so that no string is copied for the test. The version is left out on
    // purpose, as are the file names: the caller has already required a main file path, and a
    // printer file is optional.
    for (const std::string* text : {&face.typeText, &fontIdentifier, &face.postScriptName, &face.foundry,
                                    &face.family, &face.fullName, &face.displayName, &face.winFullName,
                                    &face.classification})
        if (text->empty())
            return false;
    return true;
}

// A plain copy of the row apart from the type, which is stored as text in the database and turned
// into its enum value here. The caller runs IsComplete first, so the required texts are known to
// be filled.
GFontMetadata MakeRecord(const SFaceRow& face, const std::string& fontIdentifier, const std::string& mainFile,
                         const std::string& printerFile, const std::vector<std::string>& styles)
{
    GFontMetadata record;
    record.fontID = face.fontID;
    record.font_identifier = fontIdentifier;
    record.dizovari_filename = mainFile;
    record.printer_filename = printerFile;
    record.display_name = face.displayName;
    record.postScriptName = face.postScriptName;
    record.full_name = face.fullName;
    record.win_full_name = face.winFullName;
    record.foundry = face.foundry;
    record.legacyGlyphSeal = face.legacyGlyphSeal;
    record.glyphSeal = face.glyphSeal;
    record.kerning_checksum = face.kerning;
    record.version = face.version;
    record.classification = face.classification;
    record.family = face.family;
    record.styles = styles;
    record.SetFontType(GFontManagerConstants::GetFontTypeForString(face.typeText));
    record.SetPlatform(face.platform);
    return record;
}
}  // namespace

TUInt32 GRestFontServerProxy::QueryForFontMetadata(const TIdSet& fontIDs, GFontMetadataCollection& metadata)
{
    // Emptied before anything can fail, so the caller never keeps records of an earlier query
    // after an error.
    metadata.font_metadata.clear();
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    // One consistent state for the query and the per-face reads after it.
    GScopedSqliteTransaction transaction;
    // This call only reads, hence the mode that doesn't ask for change recording, unlike the one
    // UpdateWorkgroup uses for its writes.
    CHK_ERR(kError, kLogId, transaction.Begin(db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord));
    GSqliteQuery query(false);
    CHK_ERR(kError, kLogId, GOrchidraSql::GetQueryForMetadata(fontIDs, query));
    GSqliteResultset rs;
    CHK_ERR(kError, kLogId, db->ExecQuery(query, rs));
    CHK_ERR(kError, kLogId, SerializeToMetadata(rs, metadata));
    CHK_ERR(kError, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

// Works in two passes over the same rows. The first notes each location and gathers the ids worth
// describing, the bulk reads then fetch styles and paths for those ids, and the second pass joins
// them by face id into records, in row order.
TUInt32 GRestFontServerProxy::SerializeToMetadata(const GSqliteResultset& rs, GFontMetadataCollection& metadata)
{
    metadata.font_metadata.clear();
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));

    // The faces to describe, then their styles and files in one read each
    // rather than two statements per face.
    std::vector<EFontLocationType> locations(rs.GetRowCount(), kLocationType_Invalid);
    // Ids are kept in a set, so a face that appears in several rows is looked up once.
    TIdSet described;
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        CHK_ERR(kError, kLogId, GSqliteResultset::GetEnumValue(rs, row, C::GetFontLocationColumnName(), locations[row]));
        TUInt32 fontID = 0;
        // An unreadable id is passed over silently here because ReadFaceRow reads the same column
        // again in the second pass and returns the error there.
        if (!IsLeftInPlace(locations[row]) && rs.GetValue(row, C::GetFontFaceIdColumnName(), fontID) == 0)
            described.insert(fontID);
    }
    std::map<TUInt32, std::vector<std::string>> scannedStyles;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetScannedStylesForFaces(db, described, scannedStyles));
    // Stored paths as they are: only their last components are sent.
    std::map<TUInt32, GOrchidraSql::SFontFilePaths> filePaths;
    CHK_ERR(kError, kLogId, GOrchidraSql::GetFontFilePathsForFaces(db, std::string(), described, filePaths));

    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        // Must match the test of the first pass: a row skipped there has no styles or paths
        // fetched for it.
        if (IsLeftInPlace(locations[row]))
            continue;
        SFaceRow face;
        CHK_ERR(kError, kLogId, ReadFaceRow(rs, row, face));
        std::string fontIdentifier;
        CHK_ERR(kError, kLogId, GOrchidraSql::GetFontIdentifierFromResultset(rs, row, fontIdentifier));
        // Uses find because a face without scanned styles is a normal case and gets an empty list.
        const auto stylesFound = scannedStyles.find(face.fontID);
        const std::vector<std::string> styles =
            stylesFound == scannedStyles.end() ? std::vector<std::string>() : stylesFound->second;

        // The index operator adds a blank entry for a face the bulk read returned nothing for. Its
        // main path is empty, so such a face is caught by the check on the path below.
        const GOrchidraSql::SFontFilePaths& paths = filePaths[face.fontID];
        // Path errors are kept per face in the bulk result, so success of the bulk read alone
        // doesn't mean that this face's paths are usable.
        CHK_ERR(kError, kLogId, paths.error);
        const std::string& localDizovariFilePath = paths.dizovariPath;
        // A missing main file ends the whole call with an error, whereas an incomplete description
        // further down only drops the one face.
        CHK_COND(kError, kLogId, localDizovariFilePath.empty(), CoreErrorCodes::kIndexOutOfRange);
        // Only the file name goes into the record: a stored path such as "a/b/Font.otf" is sent as
        // "Font.otf", without the folders of this machine.
        const std::string mainFile = GFileSystemSpec::GetLastPathComponent(localDizovariFilePath);
        const std::string printerFile =
            paths.printerPath.empty() ? std::string() : GFileSystemSpec::GetLastPathComponent(paths.printerPath);

        // One refused record shouldn't hold back the others, so the face is logged and skipped.
        // The result can therefore hold fewer records than there were rows, and callers can't pair
        // the two by position.
        if (!IsComplete(face, fontIdentifier, styles))
        {
            GLogger::GetSharedInstance().Log(kLogId, GLogger::kLoggingLevel_Debug,
                                             "Skipping font %d with invalid metadata", face.fontID);
            continue;
        }
        metadata.font_metadata.push_back(MakeRecord(face, fontIdentifier, mainFile, printerFile, styles));
    }
    return CoreErrorCodes::kSuccess;
}

// Adds the faces of a library, a set or both to fontIDs, which is not emptied first, so several
// calls can build up one set. An id of 0 switches its filter off: (7, 0) asks for library 7, (7,
// 12) applies both filters, and (0, 0) runs the query with neither.
TUInt32 GRestFontServerProxy::GetFontIDsFromContainers(TUInt32 workgroupID, TUInt32 setID, TIdSet& fontIDs)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLogId, GetDatabase(db));
    GFontQuery query(db);
    CHK_ERR(kError, kLogId, query.AddColumn(C::GetFontFaceIdColumnName()));
    // The location is selected along with the id because the loop below filters on it.
    CHK_ERR(kError, kLogId, query.AddColumn(C::GetFontLocationColumnName()));
    if (workgroupID != 0)
        CHK_ERR(kError, kLogId, query.FilterByFontsInWorkgroups(std::vector<TUInt32>{workgroupID}));
    if (setID != 0)
        CHK_ERR(kError, kLogId, query.FilterByFontsInSets(std::vector<TUInt32>{setID}, true));
    GSqliteResultset rs;
    CHK_ERR(kError, kLogId, db->ExecQuery(query, rs));
    GTaskManager& taskManager = GTaskManager::GetSharedInstance();
    // Asked once, after the query and before the first row, so a stop returns kStopped with
    // fontIDs exactly as the caller passed it.
    CHK_COND(GLogger::kLoggingLevel_Info, kLogId, taskManager.IsCurrentTaskThreadStopping(), CoreErrorCodes::kStopped);
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        EFontLocationType location = kLocationType_Invalid;
        CHK_ERR(kError, kLogId, GSqliteResultset::GetEnumValue(rs, row, C::GetFontLocationColumnName(), location));
        // Location is judged before the id is read, so a row that isn't collected can't fail the
        // call through its id.
        if (!IsCollected(location))
            continue;
        TUInt32 fontID = 0;
        CHK_ERR(kError, kLogId, rs.GetValue(row, C::GetFontFaceIdColumnName(), fontID));
        fontIDs.insert(fontID);
    }
    return CoreErrorCodes::kSuccess;
}
