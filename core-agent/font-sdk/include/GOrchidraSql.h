#pragma once

// GOrchidraSql: the SQL operations on the font database, as static functions
// that run on the caller's connection (a shared pointer from the per-thread
// connection manager). They keep no state between calls and take no locks;
// consistency with other connections comes from SQLite transactions alone, so
// any thread may call them with its own connection.
//
// Every operation returns 0 or an error code, logged once under "Database" by
// the check macro; results go to reference parameters, which are emptied
// before anything else. A missing connection is CoreErrorCodes::kInvalidParam.
// Values reach SQLite bound or quoted (%Q, GSqliteDatabase::EscapeString);
// table and column names come from the schema's getters only.
//
// The operations are grouped by subject: one section of this class and one
// source file under src/sql/ each (fonts and faces, activation, attributes,
// sets, libraries and users, server synchronisation).

#include <boost/shared_ptr.hpp>

#include <set>
#include <string>
#include <vector>

#include "GOrchidraFontMetaData.h"
#include "GSqliteQuery.h"
#include "GTypes.h"

class GSqliteDatabase;
class GSqliteResultset;

class GOrchidraSql
{
public:
    typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;

    // "1" for true, "0" for false: the SQL literal of a flag.
    static const char* BoolToSqlString(bool bValue);

    // ---- Fonts and faces (GOrchidraSqlFonts.cpp) ----
    //
    // Faces (FontFace) with their family groups, asset files and links, the
    // metadata record of a face and the font identifier that names a face on
    // every machine and on the font server. Writes of several statements
    // hold one GScopedSqliteTransaction in kChangeRecordingMode_InheritOrDontRecord:
    // a savepoint inside the caller's transaction, recording exactly when it
    // does; alone they record nothing. A read that expects one row fails
    // with kNotFound for none and kFatalError for more, unless noted.
    // Sources: GOrchidraSqlFonts.cpp (faces, family groups, metadata),
    // GOrchidraSqlFontIdentifiers.cpp (identifiers, server metadata query).

    // -- Reading font metadata --

    // The identifying part of each face's metadata (id, PostScript name,
    // GlyphSeal checksum, version, type, location, scanned foundry and
    // classification, family), one record per face found, ascending by id;
    // every other field keeps its default. Unknown ids are skipped.
    // kInvalidParam for an empty list; kNotFound (logged at Info, records
    // untouched) when no face is found; a value that cannot be read stops
    // there, the records before it kept.
    static TUInt32 GetFontMetaDataFromIDs(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds,
                                          std::vector<SFontMetaData>& vMetaData);

    // -- Asset files (GOrchidraSqlAssets.cpp) --
    //
    // A file inside the vault folder is stored by its path relative to that
    // folder (no leading "/"), any other file by its absolute path; local_dir
    // is the stored path less its last component. A relative stored path
    // with a ".." component is refused (GFileSystem::kInvalidPath) on the way
    // in and before it is joined to the vault. Paths compare byte for byte.

    // The path less its last component; a trailing "/" is ignored. "a/b/c"
    // and "a/b/c/" give "a/b", "/a/b" gives "/a"; "name" and "name/" come
    // back unchanged; "/name", "/name/" and "/" give "".
    static std::string RemoveLastPathComponent(const std::string& strPath);
    // Stores a file row or reuses the row of the same file: for a vault file
    // the row of its folder with the same main-file flag, otherwise the row
    // of its path. A reused row gets the size, flag, server data and font
    // identifier and loses its deleted mark; bAlreadyExists tells which.
    // kError (nothing changed) when the path is stored with the other flag.
    static TUInt32 InsertAssetFileRow(TDatabasePtr& db, const std::string& strStoredPath,
                                      bool bIsDizovariFile, bool bIsVault, TUInt64 nFileSize,
                                      const std::string& strMimeType, const GUuid& uuidServer,
                                      TUInt32 nServerVersion, const GUuid& fuid,
                                      const std::string& strFontIdentifier, TUInt32& nAssetID,
                                      bool& bAlreadyExists);
    // The same without server data, MIME type or font identifier.
    static TUInt32 InsertAssetFileRow(TDatabasePtr& db, const std::string& strStoredPath,
                                      bool bIsDizovariFile, bool bIsVault, TUInt64 nFileSize,
                                      TUInt32& nAssetID, bool& bAlreadyExists);
    // Links a face to a file; an existing link is kept. A face or file that
    // does not exist is GSqliteDatabase::kConstraintViolation.
    static TUInt32 InsertAssetFileLookupRow(TDatabasePtr& db, TSInt64 nFontID, TSInt64 nAssetID);
    // Whether a face with that PostScript name is stored from that file (for
    // a vault file: from a file of that folder with the same flag). On a
    // match bExists, the face id and the matching file's stored path are
    // set; several matches are kFatalError. Empty path or name: kInvalidParam
    // before the outputs are touched.
    static TUInt32 DoesAssetFileAndFontFaceExist(TDatabasePtr& db, const std::string& strFilePath,
                                                 const std::string& strPostScriptName,
                                                 bool bIsVault, bool bIsDizovariFile,
                                                 std::string& strStoredPath, bool& bExists,
                                                 TUInt32& nFontID);
    // The row of a stored path; a relative main-file path finds the main
    // file of its folder whatever its name (kInvalidParam for a relative
    // path without a folder). kNotFound is logged at Debug; the output
    // changes only on success.
    static TUInt32 GetAssetIDForFileLocalPath(TDatabasePtr& db, const std::string& strStoredPath,
                                              bool bIsDizovariFile, TUInt32& nAssetID);
    // The file's absolute path: an absolute stored path as it is, a relative
    // one after the vault folder and "/" (an empty one gives the vault folder
    // and "/"). Cleared first.
    static TUInt32 GetAssetFileLocalPath(TDatabasePtr& db, TUInt32 nAssetID, std::string& strPath);
    // Moves a row to a new path: an absolute path inside the vault is stored
    // relative to it, any other path as given. Another row holding the path
    // is GSqliteDatabase::kConstraintViolation.
    static TUInt32 SetAssetFileLocalPath(TDatabasePtr& db, TUInt32 nAssetID,
                                         const std::string& strPath);
    // Marks the file for deletion; the row stays until DeleteAssetFile.
    static TUInt32 MarkAssetFileDeleted(TDatabasePtr& db, TUInt32 nAssetID);
    // bDeleted is false first.
    static TUInt32 IsAssetFileDeleted(TDatabasePtr& db, TUInt32 nAssetID, bool& bDeleted);
    // An id without a row deletes nothing and succeeds; a file that a face
    // still links is GSqliteDatabase::kConstraintViolation.
    static TUInt32 DeleteAssetFile(TDatabasePtr& db, TUInt32 nAssetID);

    // -- Asset availability and font locality (GOrchidraSqlAssets.cpp) --
    //
    // After every write here each face linked to the changed file has
    // fontIsLocal 1 exactly when all of its files are ready.

    // Sets the file's readiness and the local flag of its faces (faces whose
    // flag does not change are not written). kNotFound for an unknown file.
    static TUInt32 SetAssetFileAvailability(TDatabasePtr& db, TUInt32 nAssetID, bool bIsReady);
    // bReady is false first.
    static TUInt32 IsAssetFileReady(TDatabasePtr& db, TUInt32 nAssetID, bool& bReady);
    // Whether the face belongs to a local personal library; false first.
    static TUInt32 IsFontFaceInLocalPersonalWorkgroup(TDatabasePtr& db, TUInt32 nFontID,
                                                      bool& bInLocalPersonal);
    // Whether a face that uses the file belongs to a local personal library.
    static TUInt32 IsAssetFileInLocalPersonalWorkgroup(TDatabasePtr& db, TUInt32 nAssetID,
                                                       bool& bInLocalPersonal);
    // Whether activations (with a non-zero activation id, status other than
    // inactive-user-permanent) or preview activations hold the file, and
    // whether only previews do. Both false first.
    static TUInt32 IsAssetFileIDInUse(TDatabasePtr& db, TUInt32 nAssetID, bool& bIsInUse,
                                      bool& bIsPreviewOnlyUsage);
    // The platform of a face linked to the file (the first the database
    // returns). kNotFound, logged at Info, for a file without faces; the
    // output changes only on success.
    static TUInt32 GetPlatformTypeFromAssetID(TDatabasePtr& db, TUInt32 nAssetID,
                                              EPlatformType& ePlatformType);

    // -- Font identifiers and the server metadata query --

    // The font identifier: PostScript name, foundry, version, type number,
    // platform number and GlyphSeal checksum joined by ":CRV:". Texts go in
    // unchanged, so a text holding ":CRV:" makes an identifier that cannot
    // be taken apart. kInvalidParam (output empty) for type 0 or -1.
    static TUInt32 GetFontIdentifier(const std::string& strPostScriptName,
                                     const std::string& strFoundry,
                                     const std::string& strVersion, EFontType eFontType,
                                     EPlatformType ePlatformType, TUInt32 nGlyphSeal,
                                     std::string& strFontIdentifier);
    // The six parts of an identifier; kInvalidParam, outputs untouched,
    // unless there are exactly six. Number fields that hold no number read 0;
    // type and platform are read as signed numbers and not checked.
    static TUInt32 DecomposeFontIdentifier(const std::string& strFontIdentifier,
                                           std::string& strPostScriptName,
                                           std::string& strFoundry, std::string& strVersion,
                                           EFontType& eFontType, EPlatformType& ePlatformType,
                                           TUInt32& nGlyphSeal);
    // The identifier of one row of a result set whose columns carry the
    // query column ids of the metadata query (GetQueryForMetadata).
    // kIndexOutOfRange for a row past the end; a NULL cell is kNullPointer.
    static TUInt32 GetFontIdentifierFromResultset(const GSqliteResultset& rs, TUInt32 nRow,
                                                  std::string& strFontIdentifier);
    // Through the metadata query, so a face in no library, or lacking its
    // scanned foundry, classification or family row, has none: kNotFound,
    // not logged, output left as it was.
    static TUInt32 GetFontIdentifierFromFontID(TDatabasePtr& db, TUInt32 nFontID,
                                               std::string& strFontIdentifier);
    // The vault face (location 1) that the identifier names; nFontID is 0
    // first. kNotFound, not logged, when there is none; the first match when
    // several are.
    static TUInt32 GetFontIDFromFontIdentifier(TDatabasePtr& db,
                                               const std::string& strFontIdentifier,
                                               TUInt32& nFontID);
    // Server UUIDs of the faces, in database order, one per face found (not
    // aligned with the ids). kInvalidParam for an empty list; no face found
    // leaves vUuids as the caller passed it.
    static TUInt32 GetFontFaceUuids(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds,
                                    std::vector<GUuid>& vUuids);
    // kInvalidParam for the empty UUID; kNotFound (logged at Debug) when no
    // face has it; the first face otherwise.
    static TUInt32 GetFontFaceIDForUUID(TDatabasePtr& db, const GUuid& uuid, TUInt32& nFontID);
    // Ids of the faces holding any of the UUIDs, in database order; none
    // found (or no UUID given) is success with an empty list.
    static TUInt32 GetFontFaceIDsFromUuids(TDatabasePtr& db, const std::vector<GUuid>& vUuids,
                                           std::vector<TUInt32>& vFontIds);
    // kFatalError unless exactly one face has the id (a missing face too).
    // The location is written only when all three reads succeed.
    static TUInt32 GetFontFaceIdentifyingInformation(TDatabasePtr& db, TUInt32 nFontID,
                                                     std::string& strPostScriptName,
                                                     TUInt32& nGlyphSeal,
                                                     EFontLocationType& eLocation);
    // Columns "id" and "serverAssignedVersion" of the faces, ascending by id.
    // kInvalidParam for an empty list.
    static TUInt32 GetFontFaceVersions(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds,
                                       GSqliteResultset& rs);
    // Whether any library is shared through a server (font-server or
    // Cohortia type); false first.
    static TUInt32 AreAnySharedLibraries(TDatabasePtr& db, bool& bShared);
    // Clears the query (keeping DISTINCT) and fills it with what the font
    // server needs of each face: fifteen columns named by their query column
    // ids, the scanned foundry, classification, family and library joins
    // (inner, so faces in no library are left out), the ids as an IN filter
    // and a grouping by face. Only builds; the caller runs it.
    static TUInt32 GetQueryForMetadata(const std::set<TUInt32>& setFontIds, GSqliteQuery& query);

    // ---- Activation (GOrchidraSqlActivation.cpp) ----

    // ---- Attributes (GOrchidraSqlAttributes.cpp) ----

    // ---- Sets, smart sets and smart lists (GOrchidraSqlSets.cpp) ----

    // ---- Libraries and users (GOrchidraSqlLibraries.cpp) ----

    // ---- Server synchronisation (GOrchidraSqlSync.cpp) ----

private:
    GOrchidraSql() = delete;
};
