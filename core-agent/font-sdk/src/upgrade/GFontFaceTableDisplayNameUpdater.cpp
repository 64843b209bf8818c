/*
 * Compares the display name stored for each face with the full name its font file carries now, and
 * writes back the ones that differ. The scan runs one query over the faces, drops rows it may not
 * handle, resolves each path and asks GetDisplayNameForFont, which goes by font type to the
 * collection search or to the single-face reader with its resource fork fallback. Results travel
 * between the two phases as parallel lists, where index i of both belongs to the same face.
 * SetPendingRebuilds has to be called before either phase if the face table is being rebuilt,
 * because both look at m_rebuilds to decide where the rows are. Trouble with a single font file is
 * logged and the scan moves on, while a database error ends the phase it occurs in.
 */
#include "GFontFaceTableDisplayNameUpdater.h"

#include <optional>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFontQuery.h"
#include "GLogger.h"
#include "GOrchidraColumnID.h"
#include "GPendingTableRebuilds.h"
#include "GScopedSqliteTransaction.h"
#include "GSfntFont.h"
#include "GShapeforgeUtils.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GStringUtils.h"

namespace
{
const char* const kLogId = "Font";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
typedef GOrchidraColumnID C;

// A stored path names no other file than it shows: no ".." leads out of the
// vault.
bool HasParentComponent(const std::string& path)
{
    // The tests cover the whole path, a leading, an inner and a trailing component.
    // "fonts/../a.ttf" is caught, while "fonts/a..b.ttf" is not, since two dots count only as a
    // full component.
    return path == ".." || path.rfind("../", 0) == 0 || path.find("/../") != std::string::npos ||
           (path.size() >= 3 && path.compare(path.size() - 3, 3, "/..") == 0);
}

// The names a scan found, by face, while they are written.
const char* const kFoundNamesTable = "display_names_found";

// True for empty text too. The scan uses it to drop such names and the update to refuse them, so
// both must keep the same idea of blank.
bool IsBlank(const std::string& text)
{
    return GStringUtils::StripPrecedingWhitespace(GStringUtils::StripTrailingWhitespace(text)).empty();
}
}  // namespace

// The vault root is kept as plain text, and a "/" is added wherever it is used as a prefix.
GFontFaceTableDisplayNameUpdater::GFontFaceTableDisplayNameUpdater(TDatabasePtr db, std::ostream* out,
                                                                   const GFileSystemSpec& vaultRoot, bool bVaultOnly)
    : m_db(db), m_out(out), m_vaultRoot(vaultRoot.GetFullPath()), m_bVaultOnly(bVaultOnly)
{
}

GFontFaceTableDisplayNameUpdater::~GFontFaceTableDisplayNameUpdater() = default;

// Both switches work as allow lists: a type or location not named here leaves its flag false and
// the face is skipped, so a new enum value stays excluded until it is added. The server identifier
// must equal the empty one as text, which keeps faces of a font server out.
bool GFontFaceTableDisplayNameUpdater::ShouldProcessFont(EFontType fontType, EFontLocationType location,
                                                         const GUuid& serverUuid)
{
    bool typeRead = false;
    switch (fontType)
    {
    case kFontType_TrueType:
    case kFontType_OpenTypeTrueType:
    case kFontType_OpenTypePostscript:
    case kFontType_DoubleByteOCF:
    case kFontType_DoubleByteCID:
    case kFontType_TrueTypeCollection:
        typeRead = true;
        break;
    default:
        break;
    }
    bool locationRead = false;
    switch (location)
    {
    case kLocationType_Vault:
    case kLocationType_LeftInPlace:
    case kLocationType_LeftInPlaceTemporary:
    case kLocationType_SystemUnknown:
    case kLocationType_SystemUser:
    case kLocationType_SystemLocal:
    case kLocationType_SystemNetwork:
    case kLocationType_System:
    case kLocationType_Google:
    case kLocationType_LeftInPlaceCorrupt:
        locationRead = true;
        break;
    default:
        break;
    }
    return typeRead && locationRead && serverUuid.GetString() == GUuid::kEmptyUuid.GetString();
}

bool GFontFaceTableDisplayNameUpdater::MayRead(const std::string& path) const
{
    if (!m_bVaultOnly)
        return true;
    // The slash belongs to the prefix: with the root "/data/vault", "/data/vault2/a.ttf" would
    // pass a comparison without it. The prefix alone is not enough either, since
    // "/data/vault/../x.ttf" begins correctly and still leads out.
    const std::string prefix = m_vaultRoot + "/";
    return path.compare(0, prefix.size(), prefix) == 0 && !HasParentComponent(path);
}

TUInt32 GFontFaceTableDisplayNameUpdater::ScanFontsForNewDisplayNames(std::vector<TUInt32>& fontIds,
                                                                      std::vector<std::string>& displayNames)
{
    // Emptied before the first check that can fail, so a caller never finds pairs of an earlier
    // scan after an error.
    fontIds.clear();
    displayNames.clear();
    CHK_NULL(kErr, kLogId, m_db.get(), CoreErrorCodes::kNullPointer);

    GFontQuery query(m_db);
    query.SetOverrideLimitQueriesToLoggedInUser(true);
    CHK_ERR(kErr, kLogId, query.AddColumn(C::GetFontFaceIdColumnName()));
    CHK_ERR(kErr, kLogId, query.AddColumn(C::GetPostscriptNameColumnName()));
    CHK_ERR(kErr, kLogId, query.AddColumn(C::GetDisplayNameColumnName()));
    CHK_ERR(kErr, kLogId, query.AddColumn(C::GetLocalPathColumnName()));
    CHK_ERR(kErr, kLogId, query.AddColumn(C::GetFontTypeColumnName()));
    CHK_ERR(kErr, kLogId, query.AddColumn(C::GetFontLocationColumnName()));
    CHK_ERR(kErr, kLogId, query.AddColumn(C::GetFontFaceUuidColumnName()));
    std::string sql;
    GSqliteBindValues params;
    CHK_ERR(kErr, kLogId, query.GetSqlString(sql, params));
    // Only read: rows of the chain waiting for their copy serve as they are.
    std::optional<GPendingTableRebuilds::GScopedHeldRowsRead> faces;
    if (m_rebuilds != nullptr)
    {
        // Declared outside this block because the query text names its source, so it has to live
        // until the query has run; it is released when the scan returns.
        faces.emplace(*m_rebuilds, GFontFaceTableDef::GetTableName());
        std::string from;
        CHK_ERR(kErr, kLogId, query.GetFromClause(from));
        // The FROM clause is swapped only if it occurs exactly once in the statement. With no
        // match, or with a second one that makes the place ambiguous, the statement is left as the
        // query built it.
        const std::string::size_type at = sql.find(from);
        if (at != std::string::npos && sql.find(from, at + 1) == std::string::npos)
            sql.replace(at, from.size(), " FROM " + faces->Source() + " ");
    }
    GSqliteResultset rs;
    CHK_ERR(kErr, kLogId, m_db->ExecQuery(&rs, sql, params));
    const unsigned int n = rs.GetRowCount();
    if (n == 0)
    {
        if (m_out != nullptr)
            *m_out << "Nothing to process." << std::endl;
        return CoreErrorCodes::kSuccess;
    }
    const std::string vaultRoot = m_vaultRoot + "/";

    for (unsigned int i = 0; i < n; ++i)
    {
        std::string fontTypeStr;
        EFontLocationType eFontLocation = kLocationType_Invalid;
        TUInt32 fontID = 0;
        std::string fontUuidText;
        CHK_ERR(kErr, kLogId, rs.GetValue(i, C::GetFontTypeColumnName(), fontTypeStr));
        CHK_ERR(kErr, kLogId, GSqliteResultset::GetEnumValue(rs, i, C::GetFontLocationColumnName(), eFontLocation));
        CHK_ERR(kErr, kLogId, rs.GetValue(i, C::GetFontFaceIdColumnName(), fontID));
        CHK_ERR(kErr, kLogId, rs.GetValue(i, C::GetFontFaceUuidColumnName(), fontUuidText));
        GUuid fontUuid(true);
        // A text that is no identifier is some server's all the same.
        const bool bNoServer = fontUuidText.empty() || fontUuid.Set(fontUuidText) == CoreErrorCodes::kSuccess;
        const EFontType fontType = GFontManagerConstants::GetFontTypeForString(fontTypeStr);
        // Three cases meet here. An empty text passes on to ShouldProcessFont, a text that does
        // not parse is skipped through bNoServer, and one that parses to a real identifier is
        // turned down by ShouldProcessFont.
        if (!bNoServer || !ShouldProcessFont(fontType, eFontLocation, fontUuid))
        {
            // Skipped rows are reported as well, with empty names that count as no change, so that
            // the progress line still appears if the row is a hundredth one or the last.
            LogResult(i, n, fontID, "", "", "", "");
            continue;
        }
        std::string postScriptName;
        std::string existingDisplayName;
        std::string path;
        CHK_ERR(kErr, kLogId, rs.GetValue(i, C::GetPostscriptNameColumnName(), postScriptName));
        CHK_ERR(kErr, kLogId, rs.GetValue(i, C::GetDisplayNameColumnName(), existingDisplayName));
        // A face without a file row has no path (the join gives NULL):
        // nothing to read, like a file that gives no name.
        char* rawPath = nullptr;
        CHK_ERR(kErr, kLogId, rs.GetRawValue(i, C::GetLocalPathColumnName(), rawPath));
        if (rawPath == nullptr)
        {
            LogResult(i, n, fontID, postScriptName, existingDisplayName, "", "");
            continue;
        }
        path = rawPath;
        // Paths at these locations are stored relative to the vault: with the root "/data/vault",
        // "a/b.ttf" becomes "/data/vault/a/b.ttf". For other locations the stored path is used
        // unchanged.
        if (eFontLocation == kLocationType_Vault || eFontLocation == kLocationType_Cloud ||
            eFontLocation == kLocationType_Google)
            path = vaultRoot + path;

        std::string newDisplayName;
        // The error is logged and the loop goes on. The name is empty after a failure, so the face
        // adds no pair and its stored name stays.
        CHK_ERR_LOG(kErr, kLogId, GetDisplayNameForFont(path, fontType, postScriptName, newDisplayName));
        // A name of white space only is no name: the store refuses it.
        if (!IsBlank(newDisplayName) && newDisplayName != existingDisplayName)
        {
            // The two pushes belong together: the update pairs the lists by index and refuses them
            // if their lengths differ.
            displayNames.push_back(newDisplayName);
            fontIds.push_back(fontID);
        }
        // A blank name is passed as empty, because LogResult takes a non-empty name that differs
        // from the old one for a change.
        LogResult(i, n, fontID, postScriptName, existingDisplayName, IsBlank(newDisplayName) ? "" : newDisplayName,
                  path);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontFaceTableDisplayNameUpdater::GetDisplayNameForFont(const std::string& path, EFontType fontType,
                                                                const std::string& postScriptName,
                                                                std::string& outDisplayName)
{
    outDisplayName.clear();
    // MayRead comes first, so in vault-only mode a path outside the vault is not even looked up on
    // disk. Both refusals return success with an empty name, which the scan treats as nothing to
    // change.
    if (!MayRead(path) || !GFileSystem::OSDoesFileExist(GFileSystemSpec(path)))
        return CoreErrorCodes::kSuccess;
    if (fontType == kFontType_TrueTypeCollection)
    {
        // A collection has no resource fork fallback: its name comes from the data fork or not at
        // all. The error goes back to the caller with the name cleared, so no partial result can
        // be stored.
        const TUInt32 err = FindDisplayNameFromTrueTypeCollectionFont(path, postScriptName, outDisplayName);
        if (err != CoreErrorCodes::kSuccess)
        {
            GCheckReportFailure(kErr, kLogId, err, __FILE__, __LINE__,
                                "FindDisplayNameFromTrueTypeCollectionFont(path, postScriptName, outDisplayName)");
            outDisplayName.clear();
            return err;
        }
        return CoreErrorCodes::kSuccess;
    }

    std::vector<TByte> memoryFont;
    CHK_TRUE(kErr, kLogId, GShapeforgeUtils::ReadWholeFile(path, memoryFont, !m_bVaultOnly),
             CoreErrorCodes::kNotSupported);
    // A file with an empty data fork is no error here, as its font may lie in the resource fork.
    // Data that is present but does not parse returns its error at once and the fork is not tried.
    if (!memoryFont.empty())
    {
        std::vector<TUInt32> offsets;
        bool bIsCollection = false;
        CHK_ERR(kErr, kLogId, GSfntReader::GetFaceOffsets(memoryFont.data(), memoryFont.size(), offsets, bIsCollection));
        // Guards the read of offsets[0] below. This path is for types other than a collection, so
        // the first face is the one taken.
        CHK_TRUE(kErr, kLogId, !offsets.empty(), CoreErrorCodes::kNotSupported);
        SSfntFace face;
        CHK_ERR(kErr, kLogId, GSfntReader::ReadFace(memoryFont.data(), memoryFont.size(), offsets[0], face));
        outDisplayName = face.strFullName;
    }
    // Reached with an empty name in two cases: the data fork holds nothing, or its face carries no
    // full name. A failure in the fork is only logged, leaving the name empty.
    if (outDisplayName.empty())
        CHK_ERR_LOG(kErr, kLogId, OSGetDisplayNameFromMacResourceFork(path, postScriptName, outDisplayName));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontFaceTableDisplayNameUpdater::FindDisplayNameFromTrueTypeCollectionFont(const std::string& path,
                                                                                    const std::string& postScriptName,
                                                                                    std::string& outDisplayName)
{
    std::vector<TByte> data;
    CHK_TRUE(kErr, kLogId, GShapeforgeUtils::ReadWholeFile(path, data, !m_bVaultOnly), CoreErrorCodes::kFatalError);
    std::vector<TUInt32> offsets;
    bool bIsCollection = false;
    const TUInt32 ttcError = GSfntReader::GetFaceOffsets(data.data(), data.size(), offsets, bIsCollection);
    CHK_COND(kErr, kLogId, ttcError != CoreErrorCodes::kSuccess, CoreErrorCodes::kFatalError);
    const size_t count = offsets.size();
    CHK_COND(kErr, kLogId, count == 0, CoreErrorCodes::kFatalError);
    // The first match ends the search. If the second of three faces matches, the third is never
    // read; if none matches, the name stays as it came in and the result is still success. A face
    // that cannot be read before a match ends the search with its error.
    for (const TUInt32 offset : offsets)
    {
        std::string displayName;
        bool matches = false;
        CHK_ERR(kErr, kLogId, checkForMatch(postScriptName, data, offset, displayName, matches));
        if (count == 1 || matches)
        {
            outDisplayName = displayName;
            break;
        }
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GFontFaceTableDisplayNameUpdater::checkForMatch(const std::string& postScriptName,
                                                        const std::vector<TByte>& data, TUInt32 directoryOffset,
                                                        std::string& displayName, bool& matches)
{
    // Set before the read, so a face that fails to parse never counts as a match.
    matches = false;
    SSfntFace face;
    CHK_ERR(kErr, kLogId, GSfntReader::ReadFace(data.data(), data.size(), directoryOffset, face));
    // The caller takes the name of a one-face collection whatever it matches.
    displayName = face.strFullName;
    matches = GShapeforgeUtils::DoPostScriptNamesMatch(face.strPostScriptName, postScriptName, 1);
    return CoreErrorCodes::kSuccess;
}

void GFontFaceTableDisplayNameUpdater::LogResult(unsigned int rowIndex, unsigned int rowCount, TUInt32 fontID,
                                                 const std::string& postScriptName, const std::string& oldDisplayName,
                                                 const std::string& newDisplayName, const std::string& path)
{
    if (m_out == nullptr)
        return;
    const unsigned int n = rowIndex + 1;
    const bool bChanged = !newDisplayName.empty() && newDisplayName != oldDisplayName;
    // A changed row gets its own full line below instead of a bare counter. With 250 rows and no
    // change, counters appear at 100, 200 and 250.
    if (!bChanged && (n == rowCount || n % 100 == 0))
    {
        *m_out << "( " << n << ", " << rowCount << " ) " << std::endl;
    }
    else if (bChanged)
    {
        *m_out << "( " << n << ", " << rowCount << " ) "
               << "fontID = " << fontID << ", "
               << "fileName = \"" << GFileSystemSpec::GetLastPathComponent(path) << "\", "
               << "postscript = \"" << postScriptName << "\", old \"" << oldDisplayName << "\", new = \""
               << newDisplayName << "\"" << std::endl;
    }
}

TUInt32 GFontFaceTableDisplayNameUpdater::UpdateDatabaseWithNewDisplayNames(const std::vector<TUInt32>& fontIds,
                                                                            const std::vector<std::string>& displayNames)
{
    // The checks on the lists come before the transaction begins. One blank name refuses the whole
    // call, so none of the other pairs is written either.
    CHK_TRUE(kErr, kLogId, fontIds.size() == displayNames.size(), CoreErrorCodes::kInvalidParam);
    CHK_NULL(kErr, kLogId, m_db.get(), CoreErrorCodes::kNullPointer);
    for (const std::string& displayName : displayNames)
        CHK_TRUE(kErr, kLogId, !IsBlank(displayName), CoreErrorCodes::kInvalidParam);
    GScopedSqliteTransaction transaction;
    CHK_ERR(kErr, kLogId, transaction.Begin(m_db));
    // Empty lists skip the temporary table and the update, yet still commit and report 0.
    if (!fontIds.empty())
    {
        // One update of every face named, folded into rows of the chain that
        // wait for their copy; a later pair of a face wins, as it would
        // written after the earlier.
        CHK_ERR(kErr, kLogId,
                m_db->ExecNonQuery(std::string("CREATE TEMP TABLE ") + kFoundNamesTable +
                                   " ( id INTEGER PRIMARY KEY, name TEXT );"));
        // The primary key makes a repeated face collapse into one row: the pairs (7, "A") and (7,
        // "B") leave only "B". The subquery of the update can therefore find at most one name for
        // a face.
        for (size_t i = 0; i < fontIds.size(); ++i)
            CHK_ERR(kErr, kLogId,
                    m_db->ExecNonQuery(std::string("INSERT OR REPLACE INTO temp.") + kFoundNamesTable +
                                           " ( id, name ) VALUES ( ?1, ?2 );",
                                       {fontIds[i], displayNames[i]}));
        const std::string& faces = GFontFaceTableDef::GetTableName();
        const std::string& id = GSqlitePrimaryKeyTableDef::GetPKColumnName();
        // The filter on the id is essential: for a face without a found name the subquery gives
        // NULL, which would wipe its stored name. The outer id is qualified with the table name
        // because a bare one could bind to the id column of the temporary table inside the
        // subquery.
        const GPendingTableRebuilds::SUpdate update = {
            faces, GFontFaceTableDef::GetDisplayNameColumnName(),
            std::string("( SELECT name FROM temp.") + kFoundNamesTable + " AS found WHERE found.id = " + faces + "." +
                id + " )",
            id + " IN ( SELECT id FROM temp." + kFoundNamesTable + " )",
            {}};
        // Stands in when no chain was set, so that a plain database goes through the same Update
        // call.
        GPendingTableRebuilds off;
        CHK_ERR(kErr, kLogId, (m_rebuilds != nullptr ? *m_rebuilds : off).Update(*m_db, update));
        // Dropped before the commit, so that a later update on the same connection can create the
        // table again.
        CHK_ERR(kErr, kLogId, m_db->ExecNonQuery(std::string("DROP TABLE temp.") + kFoundNamesTable + ";"));
    }
    CHK_ERR(kErr, kLogId, transaction.Commit());
    if (m_out != nullptr)
        *m_out << "Number of fonts Updated = " << fontIds.size() << std::endl;
    return CoreErrorCodes::kSuccess;
}
