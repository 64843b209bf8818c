// From faces to the paths of their files, and from files and folders back
// to the faces stored there.
#include "GOrchidraSqlInternal.h"

#include "GAssetFileTableDef.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GFontFaceFileTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontQuery.h"
#include "GOrchidraAttributeTableDefs.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraConfig.h"
#include "GSqliteResultset.h"
#include "GSqliteTableDef.h"
#include "GStringUtils.h"
#include "GSystem.h"

using namespace OrchidraSql;

namespace
{
typedef GFontFaceTableDef FF;
typedef GAssetFileTableDef AF;
typedef GFontFaceFileTableDef FaceFile;
typedef GFontActivationTableDef Act;


// "AssetFile JOIN FontFaceFile ON ... JOIN FontFace ON ...": files with the
// faces they hold.
std::string FilesWithFaces()
{
    // Both joins are inner, so a file without linked faces yields no row, and a file that holds
    // three faces yields three. The text begins with the file table's name, so the callers put
    // FROM or another JOIN in front of it and their conditions after it.
    return AF::GetTableName() + " JOIN " + FaceFile::GetTableName() + " ON " +
           Qualified(FaceFile::GetTableName(), FaceFile::GetAssetFileFKColumnName()) + " = " +
           Qualified(AF::GetTableName(), PK()) + " JOIN " + FF::GetTableName() + " ON " +
           Qualified(FF::GetTableName(), PK()) + " = " +
           Qualified(FaceFile::GetTableName(), FaceFile::GetFontFaceFKColumnName());
}
}  // namespace

// Appends the current process id as a folder below the design fonts directory, so processes that
// run at the same time get different folders. For process 4312 the result ends in the separator
// and "4312". No separator follows the id; GetFontFilePaths adds that itself.
TUInt32 GOrchidraSql::GetProcessFontPath(const std::string& vaultRoot, std::string& basePath)
{
    const int processID = GSystem::OSGetProcessIdentifier();
    CHK_SQL(GOrchidraConfig::GetDesignFontsDirectory(vaultRoot, basePath));
    basePath += GFileSystem::OSGetPathSeparator() + GStringUtils::AsciiStringFromNumber(processID);
    return CoreErrorCodes::kSuccess;
}

namespace
{
// The font query of the face files: path, main-file flag and location (and
// the face id, for several faces).
TUInt32 BuildFilePathQuery(GFontQuery& query, const std::vector<TUInt32>& faceIDs, bool withFaceID)
{
    CHK_SQL(query.FontsByIds(faceIDs));
    // The batch call needs the face id to sort the rows by face. The single-face call leaves it
    // out, since all its rows belong to the face it asked for.
    if (withFaceID)
        CHK_SQL(query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName()));
    CHK_SQL(query.AddColumn(GOrchidraColumnID::GetLocalPathColumnName()));
    CHK_SQL(query.AddColumn(GOrchidraColumnID::GetIsDizovariFileColumnName()));
    CHK_SQL(query.AddColumn(GOrchidraColumnID::GetFontLocationColumnName()));
    return CoreErrorCodes::kSuccess;
}

// One face's rows of that query (at most two) into its paths.
TUInt32 ResolveFilePaths(const GSqliteResultset& rs, const std::vector<unsigned int>& rows,
                         const std::string& basePath, bool dizovariFileOnly, std::string& dizovariPath,
                         std::string& printerPath)
{
    // The values are read by column name, not by position, because the optional face id column in
    // front would otherwise shift them.
    const std::string& pathColumn = GOrchidraColumnID::GetLocalPathColumnName();
    const std::string& flagColumn = GOrchidraColumnID::GetIsDizovariFileColumnName();
    const std::string& locationColumn = GOrchidraColumnID::GetFontLocationColumnName();
    // No row at all means the query did not find the face. More than two rows cannot be told as
    // one main file and one printer file, so such a face is refused instead of being answered in
    // part.
    CHK_COND(kInfo, kLogId, rows.empty(), CoreErrorCodes::kNotFound);
    CHK_COND(kInfo, kLogId, rows.size() > 2, CoreErrorCodes::kNotSupported);
    for (unsigned int row : rows)
    {
        // A face without files has one row without a file.
        bool bDizovari = false;
        const TUInt32 flagErr = rs.GetValue(row, flagColumn, bDizovari);
        // A NULL flag is an expected answer, so the row is skipped before CHK_SQL would turn the
        // code into a failure. A face with just such a row ends in success with both paths empty,
        // and callers that need a path have to test for that.
        if (flagErr == CoreErrorCodes::kNullPointer)
            continue;
        CHK_SQL(flagErr);
        // Printer files are passed over before their path and location are read, so a bad printer
        // row cannot fail a call that wants only the main file.
        if (!bDizovari && dizovariFileOnly)
            continue;
        std::string localPath;
        EFontLocationType eLocation = kLocationType_Invalid;
        CHK_SQL(rs.GetValue(row, pathColumn, localPath));
        CHK_SQL(GSqliteResultset::GetEnumValue(rs, row, locationColumn, eLocation));
        // For these three locations the stored path is relative and needs the base folder in
        // front. For the other locations the path is handed out just as it is stored.
        if (eLocation == kLocationType_Vault || eLocation == kLocationType_Cloud ||
            eLocation == kLocationType_Google)
        {
            // Stored relative to the vault; never a path that climbs out of it.
            CHK_COND(kErr, kLogId, HasParentComponent(localPath), GFileSystem::kInvalidPath);
            // Nothing is put between the two parts, so basePath must already end with a separator:
            // "/vault/" and "12/a.otf" give "/vault/12/a.otf".
            localPath = basePath + localPath;
        }
        if (bDizovari)
        {
            dizovariPath = localPath;
            // The first main file settles the answer in this mode, as the remaining rows could add
            // only a printer path, which was not asked for.
            if (dizovariFileOnly)
                break;
        }
        else
        {
            printerPath = localPath;
        }
    }
    return CoreErrorCodes::kSuccess;
}
}  // namespace

// Finds the main and printer file of one face. Both outputs are cleared before the first check, so
// a call that fails early leaves no old paths behind. The design flag changes only the base folder
// that relative paths are joined to, from the vault root to the folder of the current process.
TUInt32 GOrchidraSql::GetFontFilePaths(TDatabasePtr& db, const std::string& vaultRoot,
                                       TUInt32 faceID, bool dizovariFileOnly, bool designFont,
                                       std::string& dizovariPath, std::string& printerPath)
{
    std::string basePath = vaultRoot;
    dizovariPath.clear();
    printerPath.clear();
    CHK_SQL_DB(db);
    if (designFont)
        CHK_SQL(GetProcessFontPath(vaultRoot, basePath));
    basePath += GFileSystem::OSGetPathSeparator();

    GFontQuery query(db);
    CHK_SQL(BuildFilePathQuery(query, std::vector<TUInt32>{faceID}, false));
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(query, rs));
    std::vector<unsigned int> rows;
    // The query asked for a single face, so the row numbers go to ResolveFilePaths without any
    // grouping.
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
        rows.push_back(row);
    const TUInt32 err = ResolveFilePaths(rs, rows, basePath, dizovariFileOnly, dizovariPath, printerPath);
    // A face that was not found or has too many files is an ordinary answer and is logged as
    // information; other failures are logged as errors. The caller gets the code in both cases.
    CHK_ERR(err == CoreErrorCodes::kNotFound || err == CoreErrorCodes::kNotSupported ? kInfo : kErr, kLogId, err);
    return CoreErrorCodes::kSuccess;
}

// Resolves many faces with one query instead of one query each. A failure of the query fails the
// call, but a problem with a single face is kept in that face's error field while the call still
// returns success, so callers must look at each entry. Relative paths are joined to the vault root
// here, never to a design folder.
TUInt32 GOrchidraSql::GetFontFilePathsForFaces(TDatabasePtr& db, const std::string& vaultRoot,
                                               const std::set<TUInt32>& faceIDs,
                                               std::map<TUInt32, SFontFilePaths>& paths)
{
    paths.clear();
    CHK_SQL_DB(db);
    if (faceIDs.empty())
        return CoreErrorCodes::kSuccess;
    const std::string basePath = vaultRoot + GFileSystem::OSGetPathSeparator();
    GFontQuery query(db);
    CHK_SQL(BuildFilePathQuery(query, std::vector<TUInt32>(faceIDs.begin(), faceIDs.end()), true));
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(query, rs));
    // Holds row numbers, not values, so that ResolveFilePaths can read the shared result set once
    // for each face.
    std::map<TUInt32, std::vector<unsigned int>> rowsByFace;
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        TUInt32 faceID = 0;
        CHK_SQL(rs.GetValue(row, GOrchidraColumnID::GetFontFaceIdColumnName(), faceID));
        rowsByFace[faceID].push_back(row);
    }
    // Walks the asked ids and not the rows, so each asked face gets an entry. With 7 and 9 asked
    // and rows for 7 alone, rowsByFace[9] is created empty and paths[9].error becomes kNotFound.
    for (TUInt32 faceID : faceIDs)
    {
        SFontFilePaths& face = paths[faceID];
        face.error = ResolveFilePaths(rs, rowsByFace[faceID], basePath, false, face.dizovariPath, face.printerPath);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetActivationPathForFont(TDatabasePtr& db, const std::string& vaultRoot,
                                               TUInt32 faceID, std::string& activationPath)
{
    activationPath.clear();
    std::string dizovariPath;
    std::string printerPath;
    CHK_ERR(kInfo, kLogId,
            GetFontFilePaths(db, vaultRoot, faceID, true, false, dizovariPath, printerPath));
    // GetFontFilePaths can succeed without a main path, when the face has no file or only a
    // printer file. There is nothing to activate then, so this becomes an error here.
    CHK_COND(kErr, kLogId, dizovariPath.empty(), CoreErrorCodes::kFatalError);
    activationPath = dizovariPath;
    return CoreErrorCodes::kSuccess;
}

// The one-file form of GetFacesForActivationFiles, which fetches the vault and user itself. The
// four output lists run in parallel: index 2 in each of them speaks of the same face.
TUInt32 GOrchidraSql::GetFacesForActivationFile(TDatabasePtr db, const GFileSystemSpec& file,
                                                std::vector<std::string>& postscriptNames,
                                                std::vector<TActivationToken>& tokens,
                                                std::vector<TUInt32>& faceIDs,
                                                std::vector<TUInt32>& modes)
{
    postscriptNames.clear();
    tokens.clear();
    faceIDs.clear();
    modes.clear();
    GFileSystemSpec vault;
    TUInt32 userID = GServerUserTableDef::kNoUserId;
    CHK_SQL(GetActivationFileContext(db, vault, userID));
    std::vector<SActivationFileFaces> faces;
    CHK_SQL(GetFacesForActivationFiles(db, vault, userID, {file}, faces));
    // front() is valid because the batch call makes one entry for each file passed, even for a
    // file it does not know. An entry without faces is reported as kNotFound.
    CHK_COND(kDebug, kLogId, faces.front().faceIDs.empty(), CoreErrorCodes::kNotFound);
    postscriptNames.swap(faces.front().postscriptNames);
    tokens.swap(faces.front().tokens);
    faceIDs.swap(faces.front().faceIDs);
    modes.swap(faces.front().modes);
    return CoreErrorCodes::kSuccess;
}

// Fetches what GetFacesForActivationFiles needs besides the files, so that a caller with several
// batches can get the vault and user once and pass them along.
TUInt32 GOrchidraSql::GetActivationFileContext(TDatabasePtr db, GFileSystemSpec& vault, TUInt32& userID)
{
    CHK_SQL_DB(db);
    CHK_SQL(GOrchidraConfig::GetVaultDirectory(vault));
    CHK_SQL(GetActivationUserID(db, userID));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetFacesForActivationFiles(TDatabasePtr db, const GFileSystemSpec& vault, TUInt32 userID,
                                                 const std::vector<GFileSystemSpec>& files,
                                                 std::vector<SActivationFileFaces>& faces)
{
    // One entry for each file, in the order of files, made before the query runs. A file without
    // faces keeps its empty entry and is not an error.
    faces.assign(files.size(), SActivationFileFaces());
    CHK_SQL_DB(db);
    if (files.empty())
        return CoreErrorCodes::kSuccess;
    // Vault files are stored relative to the vault folder, others in full;
    // the paths go in as bound rows, whatever their bytes.
    auto paths = std::make_shared<GSqliteRows>();
    paths->reserve(files.size());
    for (const GFileSystemSpec& file : files)
    {
        std::string storedPath;
        // A result other than 0 means that no path below the vault could be formed, so the full
        // path is used. The text must equal the stored one exactly, as the query compares the two
        // with a plain "=".
        if (vault.GetSubPathFromSpec(file, storedPath) != 0)
            storedPath = file.GetFullPath();
        paths->push_back({std::move(storedPath)});
    }

    // The user test stands in the ON clause of the outer join and not in WHERE. A face without an
    // activation row for this user therefore keeps its result row, with NULL as activation id and
    // status; in WHERE the test would drop it.
    const std::string& act = Act::GetTableName();
    // The same text for every call, made once. Each file's rows come as its
    // own look-up by path lists them.
    static const std::string sql =
        "WITH wanted AS ( SELECT seq, c0 AS path FROM bound_rows( ?1 ) ) SELECT wanted.seq AS seq, " +
        Qualified(FaceFile::GetTableName(), FaceFile::GetFontFaceFKColumnName()) + ", " +
        Qualified(act, Act::GetActivationIdColumnName()) + ", " +
        Qualified(FF::GetTableName(), FF::GetPostscriptNameColumnName()) + ", " +
        Qualified(act, Act::GetStatusColumnName()) + " FROM wanted JOIN " + FilesWithFaces() + " LEFT OUTER JOIN " +
        act + " ON " + Qualified(FaceFile::GetTableName(), FaceFile::GetFontFaceFKColumnName()) + " = " +
        Qualified(act, Act::GetFaceIdFKColumnName()) + " AND " + Qualified(act, Act::GetUserIdFKColumnName()) +
        " = ?2 WHERE " + Qualified(AF::GetTableName(), AF::GetFilePathColumnName()) + " = wanted.path ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql, {GSqliteBindValue::Rows(std::move(paths)), userID}));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        TUInt32 seq = 0;
        TUInt32 faceID = 0;
        std::string name;
        char* rawToken = nullptr;
        char* rawStatus = nullptr;
        CHK_SQL(rs.GetValue(row, "seq", seq));
        // seq comes back from the query and is used as an index into faces, so it is checked
        // before the access.
        CHK_COND(kErr, kLogId, seq >= faces.size(), CoreErrorCodes::kIndexOutOfRange);
        CHK_SQL(rs.GetValue(row, FaceFile::GetFontFaceFKColumnName(), faceID));
        CHK_SQL(rs.GetValue(row, FF::GetPostscriptNameColumnName(), name));
        // Read raw because both columns can be NULL after the outer join. The pointers then stay
        // null and the defaults below apply.
        CHK_SQL(rs.GetRawValue(row, Act::GetActivationIdColumnName(), rawToken));
        CHK_SQL(rs.GetRawValue(row, Act::GetStatusColumnName(), rawStatus));
        // A face without an activation row has token 0 and mode 0.
        TUInt64 token = 0;
        TUInt32 mode = 0;
        if (rawToken)
            CHK_SQL(GSqliteResultset::RawValueToTUInt64(rawToken, token));
        if (rawStatus)
            CHK_SQL(GSqliteResultset::RawValueToTUInt32(rawStatus, mode));
        SActivationFileFaces& file = faces[seq];
        // The four lists grow together, after every read that can fail, so they keep the same
        // length even when a later row ends the call with an error.
        file.tokens.push_back(token);
        file.postscriptNames.push_back(name);
        file.faceIDs.push_back(faceID);
        file.modes.push_back(mode);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::FontFacesWithAssetsInDir(TDatabasePtr& db, const std::string& strDirPath,
                                               std::set<TUInt32>& faceIDs)
{
    CHK_SQL_DB(db);
    // An empty folder would become a bare separator below, and that is the beginning of every
    // absolute path on systems whose paths start with one.
    CHK_TRUE(kErr, kLogId, strDirPath.empty() == false, CoreErrorCodes::kInvalidParam);
    const std::string separator = GFileSystem::OSGetPathSeparator();
    std::string prefix = strDirPath;
    // The closing separator keeps sibling folders apart: "/fonts/a" becomes "/fonts/a/" and so
    // does not match "/fonts/ab/x.otf". A folder that already ends with it is left alone. The min
    // keeps the start position from wrapping below zero when the folder's text is shorter than the
    // separator.
    if (prefix.compare(prefix.size() - std::min(prefix.size(), separator.size()), separator.size(),
                       separator) != 0)
        prefix += separator;
    // A byte-exact prefix test of the bound folder: no character of the
    // folder's name acts as a wildcard, and paths that merely contain the
    // folder further on do not match.
    const std::string& path = Qualified(AF::GetTableName(), AF::GetFilePathColumnName());
    // Both length and substr count characters, so names outside ASCII compare correctly. For
    // "/f/a/" the length is 5, and the first five characters of "/f/a/x.otf" are equal to it. The
    // test runs on the path as stored, so a relative stored path matches only a relative folder.
    const std::string sql =
        "SELECT " + Qualified(FaceFile::GetTableName(), FaceFile::GetFontFaceFKColumnName()) +
        " FROM " + FaceFile::GetTableName() + " JOIN " + AF::GetTableName() + " ON " +
        Qualified(FaceFile::GetTableName(), FaceFile::GetAssetFileFKColumnName()) + " = " +
        Qualified(AF::GetTableName(), PK()) + " WHERE substr( " + path +
        ", 1, length( ?1 ) ) = ?1 ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql, {prefix}));
    // faceIDs is cleared only after this check, so on kNotFound the caller's set keeps what it
    // held.
    CHK_COND(kErr, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    faceIDs.clear();
    CHK_SQL(rs.GetColumnAsTUInt32Set(FaceFile::GetFontFaceFKColumnName(), faceIDs));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetFontTypeFromPath(TDatabasePtr& db, const GFileSystemSpec& file,
                                          EFontType& fontType)
{
    CHK_SQL_DB(db);
    // A file may hold several faces; LIMIT 1 takes the type of one of them, with no order defined
    // among them.
    const std::string sql = "SELECT " + Qualified(FF::GetTableName(), FF::GetTypeColumnName()) +
                            " FROM " + FilesWithFaces() + " WHERE " +
                            Qualified(AF::GetTableName(), AF::GetFilePathColumnName()) +
                            " = ?1 LIMIT 1 ;";
    GSqliteResultset rs;
    CHK_SQL(db->ExecQuery(&rs, sql, {file.GetFullPath()}));
    CHK_COND(kDebug, kLogId, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    // The column holds the type's stored word.
    std::string word;
    CHK_SQL(rs.GetValue(0, 0u, word));
    fontType = GFontManagerConstants::GetFontTypeForString(word);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraSql::GetGFontActivationManagerResultSetFromPaths(
    TDatabasePtr& db, const std::vector<std::string>& paths, GSqliteResultset& rs)
{
    CHK_SQL_DB(db);
    // Without paths no query is run, and rs stays as the caller passed it in.
    if (paths.empty())
        return CoreErrorCodes::kSuccess;
    typedef GOrchidraColumnID C;
    const std::string& face = FF::GetTableName();
    const std::string& asset = AF::GetTableName();
    const std::string& act = Act::GetTableName();
    const std::string& foundry = GFontFoundryTableDef::GetTableName();
    // One entry for each result column: its table, its name there, and the id it is given with AS.
    // Callers read the result by these ids, which also keeps apart columns that share a name in
    // several tables.
    struct SColumn
    {
        const std::string& table;
        const std::string& column;
        const std::string& id;
    } const columns[] = {
        {face, PK(), C::GetFontFaceIdColumnName()},
        {face, FF::GetPostscriptNameColumnName(), C::GetPostscriptNameColumnName()},
        {face, FF::GetDisplayNameColumnName(), C::GetDisplayNameColumnName()},
        {foundry, GFontFoundryTableDef::GetValueColumnName(), C::GetFoundryColumnName()},
        {face, FF::GetGlyphSealChecksumColumnName(), C::GetGlyphsealChecksumColumnName()},
        {face, FF::GetTypeColumnName(), C::GetFontTypeColumnName()},
        {face, FF::GetFontVersionColumnName(), C::GetFontVersionColumnName()},
        {face, FF::GetFontLocationColumnName(), C::GetFontLocationColumnName()},
        {face, FF::GetPlatformTypeColumnName(), C::GetPlatformTypeColumnName()},
        {face, FF::GetSystemFontKindColumnName(), C::GetSystemFontKindColumnName()},
        {act, Act::GetStatusColumnName(), C::GetActivationModeColumnName()},
        {act, Act::GetUserIdFKColumnName(), C::GetActivationUserIdColumnName()},
        {act, Act::GetActivationIdColumnName(), C::GetActivationIdColumnName()},
        {asset, AF::GetFilePathColumnName(), C::GetLocalPathColumnName()},
        {asset, AF::GetIsDizovariFileColumnName(), C::GetIsDizovariFileColumnName()},
    };
    // The activation join is an outer one, so faces that are not activated stay in the result. It
    // is not limited to one user: a face activated by two users gives two rows, told apart by the
    // user id column. The closing inner join to the foundry needs a face, so a file without faces
    // gives no row.
    std::string sql = "SELECT DISTINCT ";
    // Comparing the element's address with the start of the array finds the first column, which is
    // the one that gets no comma in front.
    for (const SColumn& c : columns)
        sql += (&c == columns ? "" : ", ") + Qualified(c.table, c.column) + " AS " + c.id;
    // An IN list, not a chain of ORs: SQLite refuses expression trees deeper
    // than 1,000 terms, and a caller may list any number of files.
    sql += " FROM " + asset + " LEFT OUTER JOIN " + FaceFile::GetTableName() + " ON " +
           Qualified(FaceFile::GetTableName(), FaceFile::GetAssetFileFKColumnName()) + " = " +
           Qualified(asset, PK()) + " LEFT OUTER JOIN " + face + " ON " + Qualified(face, PK()) +
           " = " + Qualified(FaceFile::GetTableName(), FaceFile::GetFontFaceFKColumnName()) +
           " LEFT OUTER JOIN " + act + " ON " + Qualified(face, PK()) + " = " +
           Qualified(act, Act::GetFaceIdFKColumnName()) + " JOIN " + foundry + " ON " +
           Qualified(face, FF::GetScannedFoundryFKColumnName()) + " = " + Qualified(foundry, PK()) +
           " WHERE " + Qualified(asset, AF::GetFilePathColumnName()) +
           SequenceToInOperatorSql(paths.begin(), paths.end(), true) + ";";
    CHK_SQL(db->ExecQuery(&rs, sql));
    return CoreErrorCodes::kSuccess;
}
