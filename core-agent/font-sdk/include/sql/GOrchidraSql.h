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

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "GDateTime.h"
#include "GFontActivationTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontSetTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "GOrchidraActivationTypes.h"
#include "GOrchidraAttributeType.h"
#include "GOrchidraFontMetaData.h"
#include "GOrchidraServerBaseTableDef.h"
#include "GFontWorkgroupTableDef.h"
#include "SFontAddedInfo.h"
#include "GSqliteQuery.h"
#include "GTypes.h"
#include "GUuid.h"
#include "SFontAddedInfo.h"

class GFileSystemSpec;
class GSqliteDatabase;
class GSqliteResultset;
class GSqliteSimpleOperator;
class GScopedSqliteTempTable;
class GFontQuery;
class GSmartSetQuery;

// Id lists of the SQL operations: in order with repeats, and ascending
// without repeats.
typedef std::vector<TUInt32> TUInt32Vector;
typedef std::set<TUInt32> TUInt32Set;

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
    // Sources: GOrchidraSqlFonts.cpp (faces, family groups, metadata), and
    // the files the sub-sections below name.

    // -- Storing faces and family groups --
    //
    // Every successful InsertFontFace makes a new FontFace row (whether the
    // face exists already is the caller's question, DoesAssetFileAndFontFaceExist);
    // attribute values, families and family groups are shared and reused.
    // A row with a server UUID needs a login session: without one it is
    // refused with kError (logged at Debug). All or nothing: a failure rolls
    // back everything the call wrote.

    // The face of a metadata record (its scanned family group, assigned and
    // scanned values, names, checksums, styles and keywords) in the given
    // libraries; nFontID is valid only on success.
    static TUInt32 InsertFontFace(TDatabasePtr& db, TUInt32& nFontID, const SFontMetaData& metaData,
                                  const std::vector<TUInt32>& vWorkgroupIds,
                                  EFontLocationType eFontLocationType,
                                  ESystemFontKind eSystemFontKind);
    // The same with every value given on its own. Each value is found or
    // created (scanned ones locked, assigned ones unlocked); an assigned
    // value equal to the scanned one takes the scanned value's UUID, and on
    // a face from a server (the scanned classification has a UUID) an
    // assigned style without one takes that of the scanned style of the same
    // value. A face without a server family group joins the group of its
    // family, scanned foundry and type, named after the family.
    static TUInt32 InsertFontFace(
        TDatabasePtr& db, TUInt32& nFontID, const SServerFamilyGroupData& scannedFamilyGroup,
        const std::string& strAssignedClassification, const GUuid& uuidAssignedClassification,
        TUInt32 nAssignedClassificationVersion, const std::string& strScannedClassification,
        const GUuid& uuidScannedClassification, TUInt32 nScannedClassificationVersion,
        const std::string& strDisplayName, const std::string& strFamily, const GUuid& uuidFamily,
        TUInt32 nFamilyVersion, const std::string& strAssignedFoundry,
        const GUuid& uuidAssignedFoundry, TUInt32 nAssignedFoundryVersion,
        const std::string& strScannedFoundry, const GUuid& uuidScannedFoundry,
        TUInt32 nScannedFoundryVersion, const std::string& strVersion, TUInt32 nLegacyGlyphSeal,
        TUInt32 nGlyphSeal, const std::string& strFullName, const std::string& strWindowsFullName,
        TUInt32 nKerningChecksum, const std::string& strPostScriptName, EFontType eFontType,
        EPlatformType ePlatformType, const std::vector<SServerMetaDataField>& vAssignedStyles,
        const std::vector<SServerMetaDataField>& vScannedStyles,
        const std::vector<TUInt32>& vWorkgroupIds, const std::string& strAddedBy,
        const GDateTime& addedDate, const GUuid& uuidServerAssigned, TUInt32 nServerAssignedVersion,
        const std::vector<SServerMetaDataField>& vKeywords, EFontLocationType eFontLocationType,
        ESystemFontKind eSystemFontKind);
    // The same with styles and keywords as plain names (local values).
    static TUInt32 InsertFontFace(
        TDatabasePtr& db, TUInt32& nFontID, const SServerFamilyGroupData& scannedFamilyGroup,
        const std::string& strAssignedClassification, const GUuid& uuidAssignedClassification,
        TUInt32 nAssignedClassificationVersion, const std::string& strScannedClassification,
        const GUuid& uuidScannedClassification, TUInt32 nScannedClassificationVersion,
        const std::string& strDisplayName, const std::string& strFamily, const GUuid& uuidFamily,
        TUInt32 nFamilyVersion, const std::string& strAssignedFoundry,
        const GUuid& uuidAssignedFoundry, TUInt32 nAssignedFoundryVersion,
        const std::string& strScannedFoundry, const GUuid& uuidScannedFoundry,
        TUInt32 nScannedFoundryVersion, const std::string& strVersion, TUInt32 nLegacyGlyphSeal,
        TUInt32 nGlyphSeal, const std::string& strFullName, const std::string& strWindowsFullName,
        TUInt32 nKerningChecksum, const std::string& strPostScriptName, EFontType eFontType,
        EPlatformType ePlatformType, const std::vector<std::string>& vAssignedStyles,
        const std::vector<std::string>& vScannedStyles, const std::vector<TUInt32>& vWorkgroupIds,
        const std::string& strAddedBy, const GDateTime& addedDate, const GUuid& uuidServerAssigned,
        TUInt32 nServerAssignedVersion, const std::vector<std::string>& vKeywords,
        EFontLocationType eFontLocationType, ESystemFontKind eSystemFontKind);
    // The face row from row ids, with its classification and foundry
    // assignments (an assigned value equal to the scanned one is recorded
    // as uploaded and dated at the epoch), styles, keywords and library
    // memberships. fontIsLocal starts as 1 only for the system locations
    // (4 to 8). vLicenseIDs must be empty (kNotImplemented otherwise).
    static TUInt32 InsertFontFace(
        TDatabasePtr& db, TUInt32& nFontID, TUInt32 nScannedFamilyGroupID,
        TUInt32 nAssignedClassificationID, TUInt32 nScannedClassificationID,
        const std::string& strDisplayName, TUInt32 nFamilyID, TUInt32 nAssignedFoundryID,
        TUInt32 nScannedFoundryID, const std::string& strVersion, TUInt32 nLegacyGlyphSeal,
        TUInt32 nGlyphSeal, const std::string& strFullName, const std::string& strWindowsFullName,
        TUInt32 nKerningChecksum, const std::string& strPostScriptName, EFontType eFontType,
        EPlatformType ePlatformType, const std::vector<TUInt32>& vAssignedStyleIDs,
        const std::vector<TUInt32>& vScannedStyleIDs, const std::vector<TUInt32>& vWorkgroupIds,
        const std::string& strAddedBy, const GDateTime& addedDate, const GUuid& uuidServerAssigned,
        TUInt32 nServerAssignedVersion, const std::vector<TUInt32>& vKeywordIDs,
        const std::vector<TUInt32>& vLicenseIDs, EFontLocationType eFontLocationType,
        ESystemFontKind eSystemFontKind);
    // The same from server UUIDs, each resolved to its row first (outside
    // the insert's transaction); an empty UUID is kInvalidParam, an unknown
    // one kNotFound.
    static TUInt32 InsertFontFace(
        TDatabasePtr& db, TUInt32& nFontID, const GUuid& uuidScannedFamilyGroup,
        const GUuid& uuidAssignedClassification, const GUuid& uuidScannedClassification,
        const std::string& strDisplayName, const GUuid& uuidFamily, const GUuid& uuidAssignedFoundry,
        const GUuid& uuidScannedFoundry, const std::string& strVersion, TUInt32 nLegacyGlyphSeal,
        TUInt32 nGlyphSeal, const std::string& strFullName, const std::string& strWindowsFullName,
        TUInt32 nKerningChecksum, const std::string& strPostScriptName, EFontType eFontType,
        EPlatformType ePlatformType, const std::vector<GUuid>& vAssignedStyleUuids,
        const std::vector<GUuid>& vScannedStyleUuids, const std::vector<TUInt32>& vWorkgroupIds,
        const std::string& strAddedBy, const GDateTime& addedDate, const GUuid& uuidServerAssigned,
        TUInt32 nServerAssignedVersion, const std::vector<GUuid>& vKeywordUuids,
        EFontLocationType eFontLocationType, ESystemFontKind eSystemFontKind);
    // The group of the family, foundry, type and server (the logged-in
    // server when a UUID is given), created when missing; an existing group
    // takes the given UUID (an empty one clears it) and keeps its name and
    // version. kFatalError when the row is refused and not found again
    // (a type word the schema does not admit).
    static TUInt32 InsertFamilyGroup(TDatabasePtr& db, const std::string& strScannedName,
                                     EFontType eFontType, TUInt32 nFamilyID, TUInt32 nFoundryID,
                                     TUInt32& nFamilyGroupID,
                                     const GUuid& uuidServerAssigned = GUuid::kEmptyUuid,
                                     TUInt32 nServerVersion = static_cast<TUInt32>(
                                         GOrchidraServerBaseTableDef::kDefaultServerVersion));
    // A family group as the server describes it: its foundry (locked) and
    // family values first, then the group.
    static TUInt32 InsertFamilyGroup(TDatabasePtr& db, const SServerFamilyGroupData& familyGroup,
                                     TUInt32& nFamilyGroupID);
    // kNotFound (logged at Debug) when no group has the UUID, kFatalError
    // for several; the empty UUID matches the groups without one.
    static TUInt32 GetFamilyGroupIDForUUID(TDatabasePtr& db, const GUuid& uuid,
                                           TUInt32& nFamilyGroupID);

    // -- Family-group values, locations and corrupt marks --

    // One group's stored values; kFatalError unless exactly one row has the
    // id. A failing read leaves the outputs read before it set.
    static TUInt32 GetFamilyGroupValuesByID(TDatabasePtr& db, TUInt32 nFamilyGroupID,
                                            std::string& strScannedName, EFontType& eFontType,
                                            TUInt32& nFamilyID, TUInt32& nFoundryID,
                                            TUInt32& nVersion);
    // The server's record of the group with the UUID, with the names,
    // UUIDs and versions of its family and foundry. kNotFound (record
    // untouched) when no group has the UUID.
    static TUInt32 GetFamilyGroupEverythingForUUID(TDatabasePtr& db, const GUuid& familyGroupUuid,
                                                   SServerFamilyGroupData& familyGroupData);
    // Sets the face's location (a missing face changes nothing); face id 0
    // and kLocationType_Invalid are kInvalidParam. fontIsLocal is untouched.
    static TUInt32 UpdateLocation(TDatabasePtr& db, TUInt32 nFontID, EFontLocationType eLocation);
    // Marks the face corrupt: location kLocationType_LeftInPlaceCorrupt.
    static TUInt32 SetFontCorrupt(TDatabasePtr& db, TUInt32 nFontID);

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
    // One file of a face as making it usable reads it: the file's absolute
    // path (as GetAssetFileLocalPath gives it), whether it is ready for use,
    // and the platform of the faces it carries when they all have the same.
    struct SFaceAssetFile
    {
        TUInt32 faceID = 0;
        TUInt32 assetID = 0;
        std::string localPath;
        bool bReady = false;
        bool bOnePlatform = false;
        EPlatformType platformType = kPlatform_None;
    };
    // The files of the faces in one query, by face and then asset; faces
    // without files have none. Emptied first.
    static TUInt32 GetFaceAssetFiles(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds,
                                     std::vector<SFaceAssetFile>& files);
    // Moves a row to a new path: an absolute path inside the vault is stored
    // relative to it, any other path as given. Another row holding the path
    // is GSqliteDatabase::kConstraintViolation.
    static TUInt32 SetAssetFileLocalPath(TDatabasePtr& db, TUInt32 nAssetID,
                                         const std::string& strPath);
    // The same against the given vault folder instead of the configured one.
    static TUInt32 SetAssetFileLocalPath(TDatabasePtr& db, TUInt32 nAssetID, const std::string& strPath,
                                         const std::string& strVault);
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

    // -- Asset queries: users, downloads and missing files (GOrchidraSqlAssets.cpp) --
    //
    // List reads empty their output first (GetFontFaceIDsFromAssetID
    // excepted) and succeed with an empty list when nothing matches; a read
    // that fails part-way is a failure. The current user is the user of the
    // ServerSession row (the no-user id 0 without one).

    // The faces linked to the file; kNotFound (logged at Info, list left as
    // it was) when there are none.
    static TUInt32 GetFontFaceIDsFromAssetID(TDatabasePtr& db, TUInt32 nAssetID,
                                             std::vector<TUInt32>& vFontIDs);
    // The face's main file and printer file, 0 where it has none (both 0
    // first); kNotFound (Debug) when the face has no file at all.
    static TUInt32 GetAssetFileIDsFromFontID(TDatabasePtr& db, const TUInt32& nFontID,
                                             TUInt32& nDizovariFileID, TUInt32& nPrinterFileID);
    // Faces of the library (0: of every library) with a missing activation
    // row of any user, once per such row and library link.
    static TUInt32 GetAllMissingFontIDsForWorkgroup(TDatabasePtr& db, TUInt32 nWorkgroupID,
                                                    std::vector<TUInt32>& vFontIDs);
    // Files with those flags none of whose faces lies in a library (with a
    // member row) that is the system-fonts library or has the current user
    // as a member.
    static TUInt32 GetAssetsNotForCurrentUser(TDatabasePtr& db, bool bIsReady, bool bDeleted,
                                              std::vector<TUInt32>& vAssetIDs);
    // Files with those flags of faces in the current user's libraries (the
    // system-fonts library not counted); none without a session.
    static TUInt32 GetAssetsForCurrentUser(TDatabasePtr& db, bool bIsReady, bool bDeleted,
                                           std::vector<TUInt32>& vAssetIDs);
    // Whether a face of the file lies in a library the current user is a
    // member of; false first.
    static TUInt32 DoesAssetBelongToCurrentUser(TDatabasePtr& db, TUInt32 nAssetID,
                                                bool& bBelongs);
    // Every file marked for deletion.
    static TUInt32 GetAssetsMarkedForDelete(TDatabasePtr& db, std::vector<TUInt32>& vAssetIDs);
    // The library's files that are not ready, leaving out files only of
    // faces made for a platform this system cannot activate; the deleted
    // mark is not looked at.
    static TUInt32 GetAssetsNotDownloaded(TDatabasePtr& db, TUInt32 nWorkgroupID,
                                          std::vector<TUInt32>& vAssetIDs);
    // Marks the faces of a file found missing on disk as missing (for the
    // user whose activation rows the caller's writes concern), with the
    // faces whose files are gone from the file's folder too, or, when the
    // folder itself is gone, every face with a file below the highest
    // folder that is gone. The ids marked, ascending; when the file's faces
    // are missing already, its face ids and nothing changed. No transaction
    // of its own: callers hold one. Uses the font query (GFontQuery).
    static TUInt32 SetAssetFileAsMissing(TDatabasePtr& db, TUInt32 nAssetID,
                                         std::vector<TUInt32>& vFontIDs);

    // -- Deleting faces (GOrchidraSqlFontRemoval.cpp) --
    //
    // Rows only: font files belong to the asset store. Lists of ids go into
    // one statement per table. Outputs are emptied first.

    // The distinct given faces held by at least one local personal or
    // font-server library; an empty list succeeds at once.
    static TUInt32 GetFontsCanBeDeleted(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds,
                                        std::vector<TUInt32>& vDeletableFontIDs);
    // The rows of one link table that name the faces; no transaction, an
    // empty list deletes nothing.
    static TUInt32 DeleteFontFaceFileRows(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds);
    static TUInt32 DeleteFontFaceStyleRows(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds);
    static TUInt32 DeleteFontFaceKeywordRows(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds);
    static TUInt32 DeleteFontFaceLicenseRows(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds);
    static TUInt32 DeleteFontFaceClassificationRows(TDatabasePtr& db,
                                                    const std::vector<TUInt32>& vFontIds);
    static TUInt32 DeleteFontFaceFoundryRows(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds);
    // Every face in no library, with every row that names it (activation
    // files first), all or nothing. Files and family groups stay.
    static TUInt32 DeleteOrphanedFonts(TDatabasePtr& db);
    // The faces with their attribute, favourite and file links, all or
    // nothing; the faces must be in no library or set and have no
    // activation rows any more (GSqliteDatabase::kConstraintViolation
    // otherwise). An empty list is kInvalidParam.
    static TUInt32 DeleteFontFaceRows(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds);
    // The asset files linked to any of the faces; kNotFound (Debug) when
    // there is none. The list form gives them in ascending order.
    static TUInt32 GetFontFaceAssetIDs(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds,
                                       std::set<TUInt32>& setAssetIds);
    static TUInt32 GetFontFaceAssetIDs(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds,
                                       std::vector<TUInt32>& vAssetIds);
    // The asset files of each of the faces, in ascending order, in one
    // query; faces without files have no entry. Emptied first.
    static TUInt32 GetFontFaceAssetIDsByFace(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds,
                                             std::map<TUInt32, std::vector<TUInt32>>& assetsOfFaces);
    // Every asset file no face links to.
    static TUInt32 GetUnReferencedAssetFileIDs(TDatabasePtr& db,
                                               std::vector<TUInt32>& vUnReferencedAssetIds);
    // Deletes every family group no face belongs to.
    static TUInt32 DeleteUnreferencedFamilyGroups(TDatabasePtr& db);

    // -- Moving faces between containers (GOrchidraSqlFontRemoval.cpp) --

    // Moves the faces from the source sets or libraries to the destination
    // set or library as the kind of move says, all or nothing. Leaving a
    // library also leaves its sets; entering a set also enters its library.
    // A kind outside ETypeMoveFont is kError.
    static TUInt32 MoveFonts(TDatabasePtr& db, const std::vector<TUInt32>& vFontIds,
                             const std::vector<TUInt32>& vSrcContainerIDs, TUInt32 nDestContainerID,
                             ETypeMoveFont eMoveType);

    // -- Font identifiers and the server metadata query (GOrchidraSqlFontIdentifiers.cpp) --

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

    // -- Family-group list (GOrchidraSqlFamilyList.cpp) --
    //
    // One row per family group for the family list: a per-face value is
    // shown where all faces of the group agree and kBlankValueString
    // otherwise, the group's activation state is counted from its faces'
    // activation rows (in the client modes the logged-in user's only).
    // Column ids from callers are accepted only when the schema defines
    // them or they are one of the computed ids (FamilyGroup__activationState,
    // Favorite__isFavorite, AssetFile__local_pathSubbingVault); any other is
    // kInvalidParam before SQL is built.

    // What a per-face column shows when the faces of a group disagree: "--".
    static const char* const kBlankValueString;

    // One row per requested family group found, one column per written
    // column, named by its alias or column id (the activation state by
    // FamilyGroup__activationState). Needs a FamilyGroup column other than
    // the activation state among the specs (FamilyGroup__id first, as the
    // agent passes it): only that brings in the join the WHERE rests on.
    static TUInt32 GetFamilyGroupDataByIDs(TDatabasePtr& db,
                                           const std::vector<TUInt32>& vFamilyGroupIDs,
                                           const std::vector<GSqliteQuery::SDataColumnSpec>& vColumnSpecs,
                                           GSqliteResultset& rs);
    // The distinct family groups of the faces; none is success with an
    // empty list. The output keeps its rows when there is no connection.
    static TUInt32 GetFamilyGroupIDsContainingFonts(TDatabasePtr& db,
                                                    const std::vector<TUInt32>& vFontIDs,
                                                    std::vector<TUInt32>& vFamilyGroupIDs);
    // The distinct family groups of the faces the font query finds: its
    // FROM, join and WHERE clauses with the face id as the one column (its
    // grouping, ordering and paging dropped). The query needs a column
    // (kNoColumnsAdded otherwise); its statement is built, which changes it
    // as GFontQuery::GetSqlString does.
    static TUInt32 GetFamilyGroupIDsFromFontQuery(TDatabasePtr& db, GFontQuery& query,
                                                  std::vector<TUInt32>& vFamilyGroupIDs);
    // The activation-state column (an EActivationState): 0 none active, 1
    // all missing, 2 all permanently active, 3 all temporarily active, 4
    // anything else; with bAppendName followed by " AS FamilyGroup__activationState".
    static std::string GetFamilyGroupActivationStateCaseSql(bool bAppendName);
    // The SQL of one family-level column, empty for FontFace__id (which
    // contributes nothing); with bAppendName followed by its name. On
    // failure strCountSql is left as it was.
    static TUInt32 CreateFamilyGroupCount(const GSqliteQuery::SDataColumnSpec& spec,
                                          std::string& strCountSql, bool bAppendName);
    // The join clauses the column needs, in order; cleared first and left
    // empty on failure.
    static TUInt32 CreateFamilyGroupJoin(const GSqliteQuery::SDataColumnSpec& spec,
                                         std::vector<std::string>& vJoinSql);
    // " (CASE WHEN t.c IS NULL THEN 0 ELSE 1 END) " appended to ss: 1 where the
    // face has a row in the joined table. kInvalidParam, nothing written, for
    // an empty name.
    static TUInt32 CreateNullCaseColumn(const std::string& tableName, const std::string& columnName,
                                        std::stringstream& ss);
    // " ( COALESCE(t.c , '<default>' ) ) " appended to ss, the default quoted.
    static TUInt32 CreateCoalesceColumn(const std::string& tableName, const std::string& columnName,
                                        const std::string& defaultValue, std::stringstream& ss);
    // The left outer join of tableName on rightTable.rightColumn =
    // tableName.tableJoinColumn; limited to the logged-in user's rows (the
    // no-user id 0 without a session) when limitToLoggedInUser. On failure
    // (logged under "DataFacade") strJoinClause is left as it was.
    static TUInt32 CreateUserLimitedJoinClause(const std::string& tableName,
                                               const std::string& tableJoinColumn,
                                               const std::string& tableUserColumn,
                                               const std::string& rightTableName,
                                               const std::string& rightTableColumn,
                                               bool limitToLoggedInUser, std::string& strJoinClause);
    // The face's family group; kNotFound or kFatalError (logged at Info)
    // unless exactly one face has the id, the output left as it was.
    static TUInt32 GetScannedFamilyGroup(TDatabasePtr& db, TUInt32 nFontID, TUInt32& nFamilyGroupID);
    // The family group's scanned name, under the same rule.
    static TUInt32 GetFamilyGroupScannedName(TDatabasePtr& db, TUInt32 nFamilyGroupID,
                                             std::string& strFamilyGroupName);

    // ---- Activation (GOrchidraSqlActivation.cpp) ----
    // Activation state of faces per user, preview activations per process,
    // the files and paths behind activations, system fonts and allowed
    // system font files, duplicates and candidate lists. The implicit user
    // of an operation is the logged-in user in the client modes (no user,
    // 0, without a session) and always no user in standalone mode; every
    // operation that works for the implicit user writes and reads rows of
    // that one user. Writes of several statements run in one scoped
    // transaction (a savepoint inside the caller's).

    // The value GetActiveFontIDs callers pass to leave server-permanent
    // activations out.
    static constexpr bool kExcludeServerPermActiveFonts = false;

    // State records (GOrchidraSqlActivation.cpp).
    // Replaces the face's record for the user as a whole: its file links go,
    // the row is inserted or updated (keeping its id) and linked to every
    // current file of the face; kActivationMode_inactive with id 0 removes
    // it. kInvalidParam for kActivationMode_invalid, kNotFound for a face
    // that does not exist; nothing remains of a failed call.
    static TUInt32 SetActivationState(TDatabasePtr& db, TUInt32 faceID, EActivationMode mode,
                                      unsigned long long activationID = 0);
    static TUInt32 SetActivationState(TDatabasePtr& db, TUInt32 userID, TUInt32 faceID,
                                      EActivationMode mode, unsigned long long activationID);
    // One face's record in a SetActivationStates batch.
    struct SActivationState
    {
        TUInt32 faceID = 0;
        EActivationMode mode = kActivationMode_invalid;
        unsigned long long activationID = 0;
    };
    // SetActivationState of each face in turn, for one user, in a fixed
    // number of statements whatever the count: the rows and links that the
    // calls one by one would leave (only the ids new rows take may differ).
    // Each face at most once (kInvalidParam otherwise, as for an invalid
    // mode); kNotFound when any face does not exist; all or nothing.
    static TUInt32 SetActivationStates(TDatabasePtr& db, TUInt32 userID, const std::vector<SActivationState>& states);
    // The same for the user SetActivationState without one writes for: the
    // logged-in user in the client modes, otherwise none.
    static TUInt32 SetActivationStates(TDatabasePtr& db, const std::vector<SActivationState>& states);
    // The faces' rows with their links: every user's, or the implicit user's.
    static TUInt32 DeleteFontActivationRows(TDatabasePtr& db, const std::vector<TUInt32>& faceIDs,
                                            bool bFilterByUser = false);
    // The examined faces the implicit user holds active (system activations
    // of any user and server-permanent ones only when asked); one entry per
    // matching row, emptied first.
    static TUInt32 GetActiveFontIDs(TDatabasePtr& db, const std::vector<TUInt32>& faceIDs,
                                    std::vector<TUInt32>& activeIDs, bool bIncludeSystemFonts,
                                    bool bIncludeServerPermActiveFonts);
    // One entry per examined face that exists: active for the implicit user,
    // or preview-activated by the process.
    static TUInt32 GetFontIsActivated(TDatabasePtr& db, TUInt32 processID,
                                      const std::vector<TUInt32>& faceIDs,
                                      std::map<TUInt32, bool>& activated);
    // Faces with a design-mode row of any user (emptied first).
    static TUInt32 GetAllDesignActivatedFontIDs(TDatabasePtr& db, std::vector<TUInt32>& faceIDs);
    // Whether the user holds a permanent activation linked to the file.
    static TUInt32 IsAssetPermActiveForUser(TDatabasePtr& db, TUInt32 assetFileID, TUInt32 userID,
                                            bool& bPermActive);
    // One row per active vault face (any user) and dizovari file, columns
    // named by their query column ids.
    static TUInt32 GetActiveFontsInVault(TDatabasePtr& db, GSqliteResultset& rs);
    // Faces at the temporary left-in-place location (emptied first).
    static TUInt32 GetAllTemporaryFonts(TDatabasePtr& db, std::vector<TUInt32>& faceIDs);
    // Appends each face that a library of the logged-in user (other than the
    // all-server-fonts and administration libraries) lets the user activate.
    // kNotFound without a session.
    static TUInt32 GetFontsCurrentUserCanActivate(TDatabasePtr& db,
                                                  const std::vector<TUInt32>& faceIDs,
                                                  std::vector<TUInt32>& allowedIDs);

    // Preview activations (GOrchidraSqlPreviewActivation.cpp). A process
    // changes only rows of its own process id; the file group of a face in
    // a process is its rows linked to the face's first asset file.
    // One more reference of the process on the face. A new row starts at 1,
    // pending, with its links to every file of the face (kNotFound for a
    // face without files: no row stays). The outputs are the stored count,
    // sub-token and pending flag after the call.
    static TUInt32 AddPreviewActivationReference(TDatabasePtr& db, TUInt32 faceID,
                                                 TUInt32 processID, TUInt32& refCount,
                                                 TActivationToken& subToken, bool& bPending);
    // Links the preview row to every file of the face; kNotFound (Debug)
    // for a face without files.
    static TUInt32 InsertFontPreviewActivationFile(TDatabasePtr& db, TUInt32 faceID,
                                                   TUInt32 previewActivationID);
    // Records the OS handles and clears pending; a face of the activated file
    // without a row of the process gets a sibling row (count 0).
    static TUInt32 UpdatePreviewActivation(TDatabasePtr& db, TUInt32 faceID, TUInt32 processID,
                                           TActivationToken activationToken,
                                           TActivationToken subToken);
    // Drops one reference of the face, or, for a group count below 2, the
    // whole file group with its links. kFatalError when the face does not
    // have exactly one row, or its count is 0, where one is to be dropped.
    static TUInt32 RemovePreviewActivationReference(TDatabasePtr& db, TUInt32 faceID,
                                                    TUInt32 processID, TUInt32 groupRefCount);
    // The file group's reference count and the face's own token (0 and 0
    // when the process does not preview it).
    static TUInt32 GetPreviewActivationRefCount(TDatabasePtr& db, TUInt32 faceID,
                                                TUInt32 processID, TUInt32& groupRefCount,
                                                TActivationToken& activationToken);
    // Face ids and tokens of the process's rows, pairwise (emptied first).
    static TUInt32 GetAllPreviewsForProcess(TDatabasePtr& db, TUInt32 processID,
                                            std::vector<TUInt32>& faceIDs,
                                            std::vector<TActivationToken>& tokens);
    // kNotFound (Debug) when no process holds a preview.
    static TUInt32 GetAllPreviewActivationProcessIDs(TDatabasePtr& db,
                                                     std::set<TUInt32>& processIDs);
    // Whether a process outside the set holds a preview linked to the file.
    static TUInt32 IsAssetPreviewedActivatedInOtherProcesses(
        TDatabasePtr& db, TUInt32 assetFileID, const std::set<TUInt32>& excludedProcessIDs,
        bool& bPreviewed);
    // Every preview linked to the file (any process), with all its links.
    static TUInt32 DeletePreviewActivationsForAssetID(TDatabasePtr& db, TUInt32 assetFileID);
    // Every preview of the processes, with its links; an empty list deletes nothing.
    static TUInt32 DeletePreviewActivationsForProcessIDs(TDatabasePtr& db,
                                                         const std::vector<TUInt32>& processIDs);

    // Activation files and paths (GOrchidraSqlActivationFiles.cpp).
    // The calling process's folder for design copies: the design-fonts
    // folder of the vault root and the process id. kInvalidParam for an
    // empty root; nothing is created.
    static TUInt32 GetProcessFontPath(const std::string& vaultRoot, std::string& basePath);
    // The face's file paths through the font query (so in the client modes
    // only a face of the logged-in user's libraries): vault, web and Google
    // files below the vault root (below the process's design folder with
    // designFont), any other file at its stored path; with dizovariFileOnly
    // the main file alone. Both emptied first; kNotFound (Info) for no row,
    // kNotSupported (Info) for more than two files; a vault path climbing
    // out of the root is GFileSystem::kInvalidPath.
    static TUInt32 GetFontFilePaths(TDatabasePtr& db, const std::string& vaultRoot, TUInt32 faceID,
                                    bool dizovariFileOnly, bool designFont,
                                    std::string& dizovariPath, std::string& printerPath);
    // What GetFontFilePaths gives one face (both flags false): its code and
    // paths.
    struct SFontFilePaths
    {
        TUInt32 error = 0;
        std::string dizovariPath;
        std::string printerPath;
    };
    // GetFontFilePaths of many faces through one font query, by face id; a
    // face the query does not list has kNotFound. Emptied first; fails only
    // when the query does (a face's own failure is in its entry, unlogged).
    static TUInt32 GetFontFilePathsForFaces(TDatabasePtr& db, const std::string& vaultRoot,
                                            const std::set<TUInt32>& faceIDs,
                                            std::map<TUInt32, SFontFilePaths>& paths);
    // The main file's path; kFatalError for a face without one.
    static TUInt32 GetActivationPathForFont(TDatabasePtr& db, const std::string& vaultRoot,
                                            TUInt32 faceID, std::string& activationPath);
    // Every face stored in the file (looked up by its path below the vault
    // folder, or its full path outside it) with its PostScript name and the
    // implicit user's activation token and mode (0 and 0 without a row);
    // the four lists are parallel and emptied first. kNotFound (Debug) when
    // the file holds no face.
    static TUInt32 GetFacesForActivationFile(TDatabasePtr db, const GFileSystemSpec& file,
                                             std::vector<std::string>& postscriptNames,
                                             std::vector<TActivationToken>& tokens,
                                             std::vector<TUInt32>& faceIDs,
                                             std::vector<TUInt32>& modes);
    // The vault folder and the implicit user, for GetFacesForActivationFiles.
    static TUInt32 GetActivationFileContext(TDatabasePtr db, GFileSystemSpec& vault, TUInt32& userID);
    // What GetFacesForActivationFile gives each of many files, through one
    // statement: the entry of each file in their order, empty for a file
    // that holds no face. A scan looks up thousands.
    struct SActivationFileFaces
    {
        std::vector<std::string> postscriptNames;
        std::vector<TActivationToken> tokens;
        std::vector<TUInt32> faceIDs;
        std::vector<TUInt32> modes;
    };
    static TUInt32 GetFacesForActivationFiles(TDatabasePtr db, const GFileSystemSpec& vault, TUInt32 userID,
                                              const std::vector<GFileSystemSpec>& files,
                                              std::vector<SActivationFileFaces>& faces);
    // The faces with a file below the folder, compared as stored paths from
    // their start and byte for byte (quotes, "%" and "_" match themselves).
    // kInvalidParam for an empty path; kNotFound, the set untouched, for none.
    static TUInt32 FontFacesWithAssetsInDir(TDatabasePtr& db, const std::string& strDirPath,
                                            std::set<TUInt32>& faceIDs);
    // The type of the face stored in the file at this full path; kNotFound
    // (Debug) when there is none.
    static TUInt32 GetFontTypeFromPath(TDatabasePtr& db, const GFileSystemSpec& file,
                                       EFontType& fontType);
    // The font records of the files at the paths (exactly as passed), one
    // row per file, face and activation row, columns named by their query
    // column ids; files without a face, faces without a scanned foundry
    // give no row. An empty list leaves rs as it was.
    static TUInt32 GetGFontActivationManagerResultSetFromPaths(TDatabasePtr& db,
                                                               const std::vector<std::string>& paths,
                                                               GSqliteResultset& rs);

    // System fonts (GOrchidraSqlSystemFonts.cpp). One statement each, in the
    // caller's transaction; file names are kept upper-cased (ASCII).
    static TUInt32 SetSystemFontKind(TDatabasePtr& db, TUInt32 faceID, ESystemFontKind kind);
    // One face's kind in a SetSystemFontKinds batch.
    struct SSystemFontKind
    {
        TUInt32 faceID = 0;
        ESystemFontKind kind = kSystemFontKind_None;
    };
    // SetSystemFontKind of each face, in one statement whatever the count;
    // each face at most once (kInvalidParam otherwise).
    static TUInt32 SetSystemFontKinds(TDatabasePtr& db, const std::vector<SSystemFontKind>& kinds);
    // Whether the face lies at a system location (4 to 8); false for no face.
    static TUInt32 IsSystemFont(TDatabasePtr& db, const TUInt32& faceID, bool& bSystemFont);
    // How many of the listed faces (each counted once) lie at system locations.
    static TUInt32 GetSystemFontCount(TDatabasePtr& db, const std::vector<TUInt32>& faceIDs,
                                      TUInt32& count);
    // The allowed file names of one server (emptied first).
    static TUInt32 GetAllowedSystemFontFileNames(TDatabasePtr& db, TUInt32 serverID,
                                                 std::set<std::string>& fileNames);
    // A name the server's list holds already keeps its UUID and version.
    static TUInt32 InsertAllowedSystemFontFileName(TDatabasePtr& db, TUInt32 serverID,
                                                   const std::string& fileName, const GUuid& uuid,
                                                   TUInt32 nServerVersion);
    static TUInt32 DeleteAllowedSystemFontFileName(TDatabasePtr& db, TUInt32 serverID,
                                                   const std::string& fileName);
    // Every entry of the UUID, whatever its server (the empty UUID: every
    // entry made locally).
    static TUInt32 DeleteAllowedSystemFontFileName(TDatabasePtr& db, const GUuid& uuid);

    // Duplicates and candidate lists (GOrchidraSqlFontLists.cpp). Read only.
    // The SELECT (without ";") of every face sharing its PostScript name or
    // GlyphSeal checksum (the two column ids accepted) with another face, in
    // the library or, for 0, anywhere; kNotFound (Debug) for a library that
    // does not exist. The text is left as it was on failure.
    static TUInt32 GetFindDuplicatesSql(TDatabasePtr& db, const std::string& strColumnID,
                                        TUInt32 workgroupID, std::string& strSql);
    // Faces of the libraries sharing the source face's assigned
    // classification and/or one of its assigned styles (emptied first).
    // kInvalidParam for source 0 or no library.
    static TUInt32 GetFontIDsFromWorkgroupsMatchingClassificationAndStyles(
        TDatabasePtr& db, TUInt32 sourceFaceID, const std::vector<TUInt32>& workgroupIDs,
        bool bMatchClassification, bool bMatchStyles, std::set<TUInt32>& faceIDs);
    // The faces the similar-font index renders: not of the other platform;
    // in client modes only those of the user's libraries (the system-fonts
    // library without a session); in standalone mode no web faces unless a
    // user is logged in.
    static TUInt32 GetIndexableFontsForKinseeker(TDatabasePtr& db, std::set<TUInt32>& faceIDs);
    static TUInt32 GetAllFontIDs(TDatabasePtr& db, std::vector<TUInt32>& faceIDs);

    // ---- Attributes (GOrchidraSqlAttributes.cpp) ----
    // Value rows of keywords, foundries, classifications, families, styles
    // and licences, their lookups, their links to faces, their removal,
    // usage counts and relationships. Table and column names passed in are
    // refused with kInvalidParam unless the schema defines them. Blank
    // values (nothing left once whitespace is stripped) are refused with
    // kInvalidParam where a comment says "validated"; values are stored as
    // given. Writes of several statements run in one scoped transaction
    // (a savepoint inside the caller's, following its change recording).

    // Value rows (GOrchidraSqlAttributes.cpp).
    // Inserts the row unless (value, server) exists; a non-empty UUID also
    // goes to the logged-in server's row of that value. Not validated.
    static TUInt32 InsertUniqueAttributeValue(TDatabasePtr& db, const std::string& strTable,
                                              const std::string& strValueColumn,
                                              const std::string& value, const GUuid& uuid,
                                              TUInt32 nServerVersion);
    // As InsertUniqueAttributeValue, then sets the locked flag of the rows of
    // that value and UUID (after the insert has committed).
    static TUInt32 InsertUniqueLockedValue(TDatabasePtr& db, const std::string& strTable,
                                           const std::string& strValueColumn,
                                           const std::string& strLockedColumn,
                                           const std::string& value, const GUuid& uuid,
                                           TUInt32 nServerVersion, bool bLocked);
    // UpsertAttribute, not uploaded, whatever date the row holds. Validated.
    static TUInt32 InsertAttribute(TDatabasePtr& db, const std::string& strTable,
                                   const std::string& strValueColumn, bool bWriteLockedColumn,
                                   const GUuid& uuid, const std::string& value,
                                   const GDateTime& dateUpdated, bool bLocked);
    // With a UUID: InsertAttribute dated now (the version is not stored).
    // Value alone: the built-in row (local, locked, dated at the epoch),
    // left unchanged when it exists.
    static TUInt32 InsertClassification(TDatabasePtr& db, const std::string& value,
                                        const GUuid& uuid, TUInt32 nServerVersion, bool bLocked);
    static TUInt32 InsertClassification(TDatabasePtr& db, const std::string& value);
    static TUInt32 InsertFontFoundry(TDatabasePtr& db, const std::string& value, const GUuid& uuid,
                                     TUInt32 nServerVersion, bool bLocked);
    static TUInt32 InsertFontFoundry(TDatabasePtr& db, const std::string& value);
    // InsertUniqueAttributeValue on FontFamily (the version is stored).
    static TUInt32 InsertFontFamily(TDatabasePtr& db, const std::string& value, const GUuid& uuid,
                                    TUInt32 nServerVersion);
    static TUInt32 InsertFontFamily(TDatabasePtr& db, const std::string& value);
    static TUInt32 InsertKeyword(TDatabasePtr& db, const std::string& value, const GUuid& uuid,
                                 TUInt32 nServerVersion);
    // Value alone: local, not locked, dated at the epoch. A field: its UUID
    // and value, dated now, locked unless told otherwise.
    static TUInt32 InsertStyle(TDatabasePtr& db, const std::string& value);
    static TUInt32 InsertStyle(TDatabasePtr& db, const SServerMetaDataField& field);
    static TUInt32 InsertStyle(TDatabasePtr& db, const SServerMetaDataField& field, bool bLocked);
    static TUInt32 InsertStyle(TDatabasePtr& db, const std::string& value, const GUuid& uuid,
                               TUInt32 nServerVersion, bool bLocked);
    // Renames by id (validated; a missing id succeeds; a value the server's
    // rows hold already fails with the database's code).
    static TUInt32 UpdateKeyword(TDatabasePtr& db, TUInt32 id, const std::string& value);
    static TUInt32 UpdateFoundry(TDatabasePtr& db, TUInt32 id, const std::string& value);
    static TUInt32 UpdateClassification(TDatabasePtr& db, TUInt32 id, const std::string& value);
    static TUInt32 UpdateStyle(TDatabasePtr& db, TUInt32 id, const std::string& value);
    static TUInt32 UpdateDisplayName(TDatabasePtr& db, TUInt32 faceID, const std::string& value);
    // Renames by server UUID: value and version, only where the stored
    // version differs (not validated).
    static TUInt32 UpdateKeyword(TDatabasePtr& db, const GUuid& uuid, TUInt32 nServerVersion,
                                 const std::string& value);
    static TUInt32 UpdateFoundry(TDatabasePtr& db, const GUuid& uuid, TUInt32 nServerVersion,
                                 const std::string& value);
    static TUInt32 UpdateClassification(TDatabasePtr& db, const GUuid& uuid,
                                        TUInt32 nServerVersion, const std::string& value);
    static TUInt32 UpdateStyle(TDatabasePtr& db, const GUuid& uuid, TUInt32 nServerVersion,
                               const std::string& value);

    // Lookups (GOrchidraSqlAttributeLookups.cpp). Read only; single results
    // are written only on success, lists are emptied first.
    // One id per matching row (a value held for two servers gives both).
    static TUInt32 GetIDsForValues(TDatabasePtr& db, const std::string& strTable,
                                   const std::string& strValueColumn,
                                   const std::string& strIdColumn,
                                   const std::vector<std::string>& values,
                                   std::vector<TUInt32>& ids);
    static TUInt32 GetIDsForValues(TDatabasePtr& db, const std::string& strTable,
                                   const std::string& strValueColumn,
                                   const std::string& strIdColumn, const std::vector<GUuid>& values,
                                   std::vector<TUInt32>& ids);
    static TUInt32 GetIDsForValues(TDatabasePtr& db, const std::string& strTable,
                                   const std::string& strValueColumn,
                                   const std::string& strIdColumn, const std::set<GUuid>& values,
                                   std::vector<TUInt32>& ids);
    // The non-empty server UUIDs of the logged-in server's rows (the local
    // rows when nobody is logged in).
    static TUInt32 GetClassificationUuidsForCurrentUser(TDatabasePtr& db, std::vector<GUuid>& uuids);
    static TUInt32 GetFoundryUuidsForCurrentUser(TDatabasePtr& db, std::vector<GUuid>& uuids);
    static TUInt32 GetFamilyUuidsForCurrentUser(TDatabasePtr& db, std::vector<GUuid>& uuids);
    static TUInt32 GetStyleUuidsForCurrentUser(TDatabasePtr& db, std::vector<GUuid>& uuids);
    static TUInt32 GetKeywordUuidsForCurrentUser(TDatabasePtr& db, std::vector<GUuid>& uuids);
    static TUInt32 GetLicenseUuidsForCurrentUser(TDatabasePtr& db, std::vector<GUuid>& uuids);
    // kNotFound (Info) when no row has the id.
    static TUInt32 GetFoundryValueByID(TDatabasePtr& db, std::string& value, TUInt32 id);
    static TUInt32 GetFamilyValueByID(TDatabasePtr& db, std::string& value, TUInt32 id);
    static TUInt32 GetStyleValueFromID(TDatabasePtr& db, TUInt32 id, std::string& value);
    // The first row holding the value, whatever its server; the flag does
    // not narrow the lookup. kNotFound (Info) for none.
    static TUInt32 GetKeywordID(TDatabasePtr& db, const std::string& value, TUInt32& id,
                                bool bAreAttributesLocal);
    static TUInt32 GetFoundryID(TDatabasePtr& db, const std::string& value, TUInt32& id,
                                bool bAreAttributesLocal);
    static TUInt32 GetFamilyID(TDatabasePtr& db, const std::string& value, TUInt32& id,
                               bool bAreAttributesLocal);
    static TUInt32 GetClassificationID(TDatabasePtr& db, const std::string& value, TUInt32& id,
                                       bool bAreAttributesLocal);
    static TUInt32 GetStyleID(TDatabasePtr& db, const std::string& value, TUInt32& id,
                              bool bAreAttributesLocal);
    // The one row of the server UUID: kNotFound for none, kFatalError for several.
    static TUInt32 GetKeywordIDForUUID(TDatabasePtr& db, const GUuid& uuid, TUInt32& id);
    static TUInt32 GetLicenseIDForUUID(TDatabasePtr& db, const GUuid& uuid, TUInt32& id);
    static TUInt32 GetFoundryIDForUUID(TDatabasePtr& db, const GUuid& uuid, TUInt32& id);
    static TUInt32 GetFamilyIDForUUID(TDatabasePtr& db, const GUuid& uuid, TUInt32& id);
    static TUInt32 GetClassificationIDForUUID(TDatabasePtr& db, const GUuid& uuid, TUInt32& id);
    static TUInt32 GetStyleIDForUUID(TDatabasePtr& db, const GUuid& uuid, TUInt32& id);
    // kNotFound (Info) for a missing id, the flag untouched.
    static TUInt32 GetIsFoundryLocked(TDatabasePtr& db, TUInt32 id, bool& bLocked);
    static TUInt32 GetIsClassificationLocked(TDatabasePtr& db, TUInt32 id, bool& bLocked);
    static TUInt32 GetIsStyleLocked(TDatabasePtr& db, TUInt32 id, bool& bLocked);
    // Whether any listed row is locked; an empty list gives false.
    static TUInt32 AreAnyFoundriesLocked(TDatabasePtr& db, const std::vector<TUInt32>& ids,
                                         bool& bAnyLocked);
    static TUInt32 AreAnyClassificationsLocked(TDatabasePtr& db, const std::vector<TUInt32>& ids,
                                               bool& bAnyLocked);
    static TUInt32 AreAnyStylesLocked(TDatabasePtr& db, const std::vector<TUInt32>& ids,
                                      bool& bAnyLocked);
    // The value and server version of the one row of the UUID.
    static TUInt32 GetAttributeValueAndVersionFromUuid(TDatabasePtr& db, const std::string& strTable,
                                                       const std::string& strValueColumn,
                                                       const GUuid& uuid, std::string& value,
                                                       TUInt32& nServerVersion);

    // Deleting (GOrchidraSqlAttributeDeletion.cpp). Each is all or nothing.
    // Faces assigned one of the foundries (locked or not) fall back to
    // their scanned foundry; then the unlocked foundries go. A foundry that
    // is some face's scanned foundry makes the call fail with
    // GSqliteDatabase::kConstraintViolation. Callers refuse locked ones first.
    static TUInt32 DeleteCustomFoundries(TDatabasePtr& db, const std::vector<TUInt32>& ids);
    static TUInt32 DeleteCustomClassifications(TDatabasePtr& db, const std::vector<TUInt32>& ids);
    // The unlocked styles among the ids with all their face links.
    static TUInt32 DeleteCustomStyles(TDatabasePtr& db, const std::vector<TUInt32>& ids);
    // The keywords with all their face links; no tombstones.
    static TUInt32 DeleteKeywords(TDatabasePtr& db, const std::vector<TUInt32>& ids);
    // Rows by server UUID (an empty list is kInvalidParam); the first three
    // take neither locks nor face rows into account.
    static TUInt32 RemoveClassificationsByUuid(TDatabasePtr& db, const std::vector<GUuid>& uuids);
    static TUInt32 RemoveFoundriesByUuid(TDatabasePtr& db, const std::vector<GUuid>& uuids);
    static TUInt32 RemoveFamiliesByUuid(TDatabasePtr& db, const std::vector<GUuid>& uuids);
    // The links naming the attributes of the UUIDs, then the attributes.
    static TUInt32 RemoveAttributesAndReferencesByUuid(TDatabasePtr& db,
                                                       const std::string& strAttributeTable,
                                                       const std::string& strAttributeKeyColumn,
                                                       const std::string& strUuidColumn,
                                                       const std::string& strLinkTable,
                                                       const std::string& strLinkColumn,
                                                       const std::vector<GUuid>& uuids);
    static TUInt32 RemoveStylesByUuid(TDatabasePtr& db, const std::vector<GUuid>& uuids);
    static TUInt32 RemoveKeywordsByUuid(TDatabasePtr& db, const std::vector<GUuid>& uuids);
    static TUInt32 RemoveLicensesByUuid(TDatabasePtr& db, const std::vector<GUuid>& uuids);
    // Families that no face and no family group names.
    static TUInt32 DeleteUnreferencedFontFamilyRows(TDatabasePtr& db);

    // Keywords and licences on faces (GOrchidraSqlAttributeLinks.cpp).
    // The empty date means the time of the call, one instant for every row.
    // Links every keyword to every face (existing links stay as they are),
    // then clears the faces' keyword tombstones of these keywords. The links
    // commit before the tombstones are cleared; callers wanting both atomic
    // hold a transaction. kInvalidParam for an empty list, kNotFound when a
    // face or keyword does not exist (nothing linked).
    static TUInt32 AddKeywordsToFont(TDatabasePtr& db, const std::vector<TUInt32>& vKeywordIDs,
                                     TUInt32 nFontID,
                                     const GDateTime& dateUpdated = GDateTime::kEmptyDateTime);
    static TUInt32 AddKeywordsToFonts(TDatabasePtr& db, const std::vector<TUInt32>& vKeywordIDs,
                                      const std::vector<TUInt32>& vFontIDs,
                                      const GDateTime& dateUpdated);
    // The shared link insert: every (face, attribute) pair in one statement,
    // not uploaded, dated (where the link table has upload columns).
    static TUInt32 AddAttributesToFonts(TDatabasePtr& db, const std::vector<TUInt32>& vAttributeIDs,
                                        const std::vector<TUInt32>& vFontIDs,
                                        const std::string& strTableName,
                                        const std::string& strFontFKColumnName,
                                        const std::string& strAttributeFKColumnName,
                                        const GDateTime& dateUpdated);
    static TUInt32 AddAttributesToFont(TDatabasePtr& db, const std::vector<TUInt32>& vAttributeIDs,
                                       TUInt32 nFontID, const std::string& strTableName,
                                       const std::string& strFontFKColumnName,
                                       const std::string& strAttributeFKColumnName);
    // Makes the face's links those of the attributes with the UUIDs (an
    // empty list removes every link); no tombstones. UUIDs that match no
    // attribute drop out; when none matches, kInvalidParam and no change.
    static TUInt32 UpdateKeywordsAssignedToFont(TDatabasePtr& db,
                                                const std::vector<GUuid>& vAttributeUuids,
                                                TUInt32 nFontID);
    static TUInt32 UpdateLicensesAssignedToFont(TDatabasePtr& db,
                                                const std::vector<GUuid>& vAttributeUuids,
                                                TUInt32 nFontID);
    static TUInt32 UpdateAttributesAssignedToFont(TDatabasePtr& db,
                                                  const std::vector<GUuid>& vAttributeUuids,
                                                  TUInt32 nFontID,
                                                  const std::string& strLookUpTableName,
                                                  const std::string& strFontFKColumnName,
                                                  const std::string& strAttributeFKColumnName,
                                                  const std::string& strAttributeTableName,
                                                  const std::string& strAttributePKName,
                                                  const std::string& strServerUuidName);
    // Tombstones (vault faces, keywords with a UUID), then the links.
    static TUInt32 RemoveKeywordsFromFont(TDatabasePtr& db, const std::vector<TUInt32>& vKeywordIDs,
                                          TUInt32 nFontID, const GDateTime& dateUpdated);
    // kNotImplemented; nothing is touched.
    static TUInt32 AddLicensesToFont(TDatabasePtr& db, const std::vector<TUInt32>& vLicenseIDs,
                                     TUInt32 nFontID);
    static TUInt32 AddLicensesToFonts(TDatabasePtr& db, const std::vector<TUInt32>& vLicenseIDs,
                                      const std::vector<TUInt32>& vFontIDs);
    // The links only; licence links have no tombstones (the date is unused).
    static TUInt32 RemoveLicensesFromFont(TDatabasePtr& db, const std::vector<TUInt32>& vLicenseIDs,
                                          TUInt32 nFontID, const GDateTime& dateUpdated);

    // Foundry and classification assignment (GOrchidraSqlAttributeAssignment.cpp).
    // Makes the value the assigned one of every face, in one transaction: a
    // face whose relation is dated later than the call keeps it; otherwise
    // the replaced relation of a vault face leaves a tombstone and the new
    // one's tombstone is cleared. The empty date means the time of the call.
    // kNotFound for a value id without a row (no face changed).
    static TUInt32 AssignFoundryToFonts(TDatabasePtr& db, TUInt32 foundryID,
                                        const std::vector<TUInt32>& vFontIDs, bool isUploaded,
                                        const GDateTime& dateUpdated);
    static TUInt32 AssignClassificationToFonts(TDatabasePtr& db, TUInt32 classificationID,
                                               const std::vector<TUInt32>& vFontIDs,
                                               bool isUploaded, const GDateTime& dateUpdated);
    // The listed faces grouped by their scanned value (cleared first).
    static TUInt32 GetScannedFoundriesForFonts(TDatabasePtr& db, const std::vector<TUInt32>& vFontIDs,
                                               std::map<TUInt32, std::vector<TUInt32>>& groups);
    static TUInt32 GetScannedClassificationsForFonts(
        TDatabasePtr& db, const std::vector<TUInt32>& vFontIDs,
        std::map<TUInt32, std::vector<TUInt32>>& groups);
    // Whether the assigned value differs from the scanned one; kNotFound
    // for a face without its relation row.
    static TUInt32 GetFontHasAssignedFoundry(TDatabasePtr& db, TUInt32 nFontID, bool& bAssigned);
    static TUInt32 GetFontHasAssignedClassification(TDatabasePtr& db, TUInt32 nFontID,
                                                    bool& bAssigned);

    // Styles on faces (GOrchidraSqlAttributeStyles.cpp). A face holds a
    // scanned set and an assigned set of styles.
    // Writes (or rewrites) the styles into one set of the face, not
    // uploaded, one date, and clears the face's tombstones of them; one
    // transaction. kNotFound when the face or a style does not exist.
    static TUInt32 AddStylesToFont(TDatabasePtr& db, const std::vector<TUInt32>& vStyleIDs,
                                   TUInt32 nFontID, const GDateTime& dateUpdated, bool isScanned);
    // AddStylesToFont face by face; faces before a failing one keep their rows.
    static TUInt32 AddStylesToFonts(TDatabasePtr& db, const std::vector<TUInt32>& vStyleIDs,
                                    const std::vector<TUInt32>& vFontIDs,
                                    const GDateTime& dateUpdated, bool isScanned);
    // Assigned rows only, with tombstones (vault faces, styles with a UUID).
    static TUInt32 RemoveStylesFromFont(TDatabasePtr& db, const std::vector<TUInt32>& vStyleIDs,
                                        TUInt32 nFontID, const GDateTime& dateUpdated);
    // Makes the assigned set the styles with the UUIDs (empty: none), no
    // tombstones; when no UUID matches, kInvalidParam and no change.
    static TUInt32 UpdateStylesAssignedToFont(TDatabasePtr& db, const std::vector<GUuid>& vStyleUuids,
                                              TUInt32 nFontID);
    // Each face's assigned set becomes a copy of its scanned set.
    static TUInt32 RevertToScannedStyles(TDatabasePtr& db, const std::vector<TUInt32>& vFontIDs);
    // The ids or names of one set; kNotFound (Debug) for an empty set (the
    // id form then leaves the vector as it was, the name form empty).
    static TUInt32 GetScannedOrAssignedStyles(TDatabasePtr& db, TUInt32 nFontID, bool isScanned,
                                              std::vector<TUInt32>& vStyleIDs);
    static TUInt32 GetScannedOrAssignedStyles(TDatabasePtr& db, TUInt32 nFontID, bool isScanned,
                                              std::vector<std::string>& vStyleNames);
    static TUInt32 GetScannedStyles(TDatabasePtr& db, TUInt32 nFontID,
                                    std::vector<TUInt32>& vStyleIDs);
    static TUInt32 GetScannedStyles(TDatabasePtr& db, TUInt32 nFontID,
                                    std::vector<std::string>& vStyleNames);
    // The scanned style names of many faces by one statement, by face id
    // (each face's names as GetScannedStyles gives them); faces without
    // any are absent. Emptied first.
    static TUInt32 GetScannedStylesForFaces(TDatabasePtr& db, const std::set<TUInt32>& faceIDs,
                                            std::map<TUInt32, std::vector<std::string>>& styleNames);
    static TUInt32 GetAssignedStyles(TDatabasePtr& db, TUInt32 nFontID,
                                     std::vector<TUInt32>& vStyleIDs);
    static TUInt32 GetAssignedStyles(TDatabasePtr& db, TUInt32 nFontID,
                                     std::vector<std::string>& vStyleNames);
    // Whether the assigned set equals the scanned set (both empty counts).
    static TUInt32 AreScannedStylesAssigned(TDatabasePtr& db, TUInt32 nFontID, bool& bAssigned);
    // Whether the face has an assigned style; kNotFound for no such face.
    static TUInt32 GetFontHasAssignedStyle(TDatabasePtr& db, TUInt32 nFontID, bool& bAssigned);

    // Usage counts and relationships (GOrchidraSqlAttributeCounts.cpp).
    // Each count is 0 first; read only, no user filter.
    static TUInt32 GetCountOfKeywordsAssignedToFonts(TDatabasePtr& db, TUInt32& count);
    static TUInt32 GetCountOfFontsWithCustomClassifications(TDatabasePtr& db, TUInt32& count);
    static TUInt32 GetCountOfFontsWithCustomFoundries(TDatabasePtr& db, TUInt32& count);
    static TUInt32 GetCountOfFontsWithCustomStyles(TDatabasePtr& db, TUInt32& count);
    static TUInt32 GetCountOfFontsWithCustomTags(TDatabasePtr& db, TUInt32& count);
    // One row per listed attribute that exists, ascending by id: its id
    // ("attrState_attributeID") and its EAttributeRelationshipState over
    // the faces ("attributeStateAlias"); only assigned styles count. A face
    // listed twice counts twice. kInvalidParam for an empty list or a type
    // above kAttributeType_License.
    static TUInt32 GetFontAttributeRelationships(TDatabasePtr& db,
                                                 const std::vector<TUInt32>& vFontIDs,
                                                 const std::vector<TUInt32>& vAttributeIDs,
                                                 EAttributeType attributeType,
                                                 GSqliteResultset& rs);

    // ---- Sets, smart sets and smart lists (GOrchidraSqlSets.cpp) ----
    // Static sets form a forest inside each library. Every "FontSet" row
    // carries its lineage: "/" and the ids of its ancestors from the top down,
    // each followed by "/" ("/" for a top-level set, "/5/9/" for a child of 9
    // under 5), so set D lies below set A exactly when D's lineage holds
    // "/A/". A set tree shares one library, type and server-permanent flag.
    // Owners are the logged-in user, or kNoUserId with nobody logged in.

    // -- The set tree (GOrchidraSqlSets.cpp) --
    // Creates a top-level set of the library (lineage "/"); the application
    // identifier is stored upper-cased. Empty name or library 0: kInvalidParam.
    static TUInt32 InsertTopLevelSetRow(TDatabasePtr& db, unsigned int workgroupID,
                                        const std::string& strName, ESetType eType,
                                        bool bIsServerPermActive, const std::string& strCreatedBy,
                                        const GDateTime& creationDate, unsigned int& nSetID,
                                        const std::string& appIdentifier,
                                        const GUuid& serverAssignedUUID,
                                        unsigned int serverAssignedVersion);
    // Creates a child with the parent's library, type and flag (never its
    // application identifier); kNotFound for a missing parent.
    static TUInt32 InsertChildSetRow(TDatabasePtr& db, unsigned int nParentSetId,
                                     const std::string& strName, const std::string& strCreatedBy,
                                     const GDateTime& creationDate, unsigned int& nSetID,
                                     const GUuid& serverAssignedUUID,
                                     unsigned int serverAssignedVersion);
    static TUInt32 RenameSet(TDatabasePtr& db, unsigned int nSetID, const std::string& strName);
    // The condition "lineage holds /<id>/": true for the set's descendants.
    static boost::shared_ptr<GSqliteSimpleOperator> GetLineageLikeOperator(unsigned int nSetId);
    // Clears the query and makes it select from "FontSet" the descendants of
    // the set; the caller adds the columns.
    static TUInt32 GetQueryForDescendantSets(unsigned int nSetId, GSqliteQuery& query);
    // Whether nSetId lies anywhere below nParentSetId (false for a missing
    // set); equal ids are kInvalidParam.
    static TUInt32 IsDescendantSet(TDatabasePtr& db, unsigned int nParentSetId, unsigned int nSetId,
                                   bool& result);
    static TUInt32 IsTopLevelSet(TDatabasePtr& db, unsigned int nSetId, bool& result);
    // Direct children, or with bRecursive every descendant; emptied first.
    static TUInt32 GetChildSetIDs(TDatabasePtr& db, unsigned int nSetId, bool bRecursive,
                                  TUInt32Vector& childSetIDs);
    // The distinct parents of the sets (top-level sets have none).
    static TUInt32 GetUniqueParentSetIDs(TDatabasePtr& db, const TUInt32Vector& vChildSets,
                                         TUInt32Vector& vParentSetIDs);
    // Every ancestor of the sets, one query per tree level.
    static TUInt32 GetUniqueParentSetIDsRecursively(TDatabasePtr& db, const TUInt32Vector& vChildSets,
                                                    TUInt32Set& vUniqueParentSetIDs);
    // false first; false also when the query fails.
    static TUInt32 DoesSetExist(TDatabasePtr& db, unsigned int nSetId, bool& result);
    static TUInt32 GetSetType(TDatabasePtr& db, unsigned int nSetId, ESetType& eType);
    static TUInt32 GetSetWorkgroupType(TDatabasePtr& db, unsigned int nSetId, EWorkgroupType& eType);
    // The distinct libraries of the sets; kNotFound (Debug) when none of
    // them exists.
    static TUInt32 GetWorkgroupIDsForSets(TDatabasePtr& db, const TUInt32Vector& vSetIDs,
                                          TUInt32Vector& vWorkgroupIDs);
    static TUInt32 GetWorkgroupIDFromSetID(TDatabasePtr& db, unsigned int nSetId,
                                           unsigned int& workgroupID);
    // Every set of the libraries; emptied first.
    static TUInt32 GetSetIdsByWorkgroupIds(TDatabasePtr& db, const TUInt32Vector& vWorkgroupIDs,
                                           TUInt32Vector& vSetIds);
    // The sets whose server UUID is one of these, in the database's order.
    static TUInt32 GetSetIDsFromUuids(TDatabasePtr& db, const std::vector<GUuid>& uuids,
                                      TUInt32Vector& vSetIds);
    static TUInt32 GetSetIDsFromUuids(TDatabasePtr& db, const std::set<GUuid>& uuids,
                                      TUInt32Vector& vSetIds);

    // -- Fonts in sets ("FontFaceSet") --
    // Refuses a face that the set's library does not hold (kInvalidParam).
    static TUInt32 AddFontToSet(TDatabasePtr& db, unsigned int fontID, unsigned int setID);
    // Adds the faces to the sets' one library (kNotSupported for sets of
    // several) and to every set, in one transaction; empty lists do nothing.
    static TUInt32 AddFontsToSets(TDatabasePtr& db, const std::vector<SFontAddedInfo>& vFonts,
                                  const TUInt32Vector& vSetIds);
    // Empty lists are kInvalidParam. Library memberships stay.
    static TUInt32 RemoveFontsFromSets(TDatabasePtr& db, const TUInt32Vector& vFontIds,
                                       const TUInt32Vector& vSetIds);
    static TUInt32 RemoveFontsFromSetsInWorkgroups(TDatabasePtr& db, const TUInt32Vector& vFontIds,
                                                   const TUInt32Vector& vWorkgroupIds);
    static TUInt32 GetFontSetMembership(TDatabasePtr& db, unsigned int fontID,
                                        unsigned int workgroupID, TUInt32Vector& vSetIDs);
    static TUInt32 IsFontInAnySets(TDatabasePtr& db, unsigned int fontID, bool& inAnySet);
    static TUInt32 IsFontInSets(TDatabasePtr& db, unsigned int fontID, const TUInt32Vector& setIDs,
                                bool& inSets);
    // True when every listed face is in the set (a face listed twice makes
    // it false); false for an empty list.
    static TUInt32 AreAllFontsInSet(TDatabasePtr& db, const TUInt32Vector& fontIDs,
                                    unsigned int setID, bool& allInSet);
    static TUInt32 GetStaticSetIdsContainingFonts(TDatabasePtr& db, const TUInt32Vector& fontIDs,
                                                  TUInt32Vector& vStaticSetIDs);
    // Among the roots and their descendants, the sets that hold one of the
    // faces, each once, ascending.
    static TUInt32 GetSetsForFontsInSetAncestry(TDatabasePtr& db, const TUInt32Vector& vFontIds,
                                                const TUInt32Vector& vRootSetIds,
                                                TUInt32Vector& vSetIds);
    // Gives the destination the source's own members (one plain INSERT: a
    // shared member fails it whole with kConstraintViolation).
    static TUInt32 CopyFontsFromSetToSet(TDatabasePtr& db, unsigned int nSrcSetId,
                                         unsigned int nDestSetId);

    // -- Deleting, moving and copying set trees (GOrchidraSqlSetTrees.cpp) --
    // Each runs in one transaction (a savepoint inside the caller's).
    // Deletes the sets with their descendants and their font links.
    static TUInt32 DeleteSets(TDatabasePtr& db, const TUInt32Vector& vSetIds);
    // Hangs the set with its subtree under the destination, which gives the
    // whole subtree its library, type, flag and new lineages; refuses a
    // missing destination (kNotFound) and one inside the subtree
    // (kInvalidParam).
    static TUInt32 MoveSetToSet(TDatabasePtr& db, unsigned int nSrcSetId, unsigned int nDestSetId);
    // Makes the set a top-level set of the library (a library id that names
    // no library is refused by the schema); its children follow.
    static TUInt32 MoveSetToWorkgroup(TDatabasePtr& db, unsigned int nSrcSetId,
                                      unsigned int nDestWorkgroupId);
    // Copies the set tree under the destination set; with bAddFonts the
    // copies get their sources' fonts, which join the destination library.
    static TUInt32 CopySetToSet(TDatabasePtr& db, unsigned int nSrcSetId, unsigned int nDestSetId,
                                unsigned int& nNewSetId, bool bAddFonts = true);
    // Copies the set tree as a new top-level set of the library (private and
    // not server-permanent in a local personal library); kNotFound for a
    // missing source.
    static TUInt32 CopySetToWorkgroup(TDatabasePtr& db, unsigned int nSrcSetId,
                                      unsigned int nDestWorkgroupId, unsigned int& nNewSetId,
                                      bool bAddFonts = true);

    // -- Set data and visibility (GOrchidraSqlSetKinds.cpp) --
    // One row per existing set: "FontSet__id" and the requested columns, of
    // "FontSet" (kInvalidParam for any other) or the two computed ones,
    // "FontSet__immediateChildSetCount" (never sorted: kNotSupported) and
    // "FontSetActivationState__activationState" over the set's whole tree.
    // The result set is released first.
    static TUInt32 GetSetDataByIDs(TDatabasePtr& db, const TUInt32Vector& vSetIDs,
                                   const std::vector<GSqliteQuery::SDataColumnSpec>& vColumnSpecs,
                                   GSqliteResultset& rs);
    // Joins the number of direct children of each set; cannot fail.
    static TUInt32 AddImmediateChildSetCountJoinToQuery(GSqliteQuery& query,
                                                        const TUInt32Vector& vSetIDs);
    // Fills the scratch table of tree activation states and joins it. The
    // caller keeps activationStateTempTable until the rows are read.
    static TUInt32 AddRecursiveSetActivationStateJoinToQuery(
        GSqliteQuery& query, const TUInt32Vector& vSetIDs, TDatabasePtr& db,
        boost::shared_ptr<GScopedSqliteTempTable>& activationStateTempTable);
    // The sets of the libraries the logged-in user may see: all, or with
    // !appSets || topLevelOnly the top-level sets that belong to an
    // application (appSets) or to none. Emptied first.
    static TUInt32 GetWorkgroupSetIDs(TDatabasePtr& db, const TUInt32Vector& vWorkgroupIDs,
                                      bool appSets, bool topLevelOnly, TUInt32Vector& vSetIDs);
    // Whether the set exists and the logged-in user of a client mode may see
    // it; false first.
    static TUInt32 IsCurrentClientUserSet(TDatabasePtr& db, unsigned int setID, bool& bResult);
    // The server UUIDs of the library's sets; with filterByUser only the
    // shared ones and the logged-in user's private ones (kNotFound with
    // nobody logged in). Emptied first.
    static TUInt32 GetWorkgroupSetUuidsFilterByUser(TDatabasePtr& db, unsigned int workgroupID,
                                                    bool filterByUser, std::set<GUuid>& uuids);

    // -- Set kinds (GOrchidraSqlSetKinds.cpp) --
    // The type and owner (the logged-in user, or 0) of the set and its
    // descendants.
    static TUInt32 SetTopLevelSetType(TDatabasePtr& db, unsigned int setID, ESetType eType);
    // The server-permanent flag of the set and its descendants.
    static TUInt32 SetIsServerPermActiveSet(TDatabasePtr& db, unsigned int setID,
                                            bool bIsServerPermActive);
    // The fonts of the flagged sets the logged-in user sees (a member of the
    // library; shared, or private and own). kNotFound (Debug) with nobody
    // logged in. Emptied first.
    static TUInt32 GetFontIdsFromServerPermActiveSets(TDatabasePtr& db, TUInt32Vector& vFontIds);
    static TUInt32 ContainsAtLeastOneServerPermActiveSets(TDatabasePtr& db,
                                                          const TUInt32Vector& vSetIDs,
                                                          bool& bContains);
    static TUInt32 GetSPASFromSets(TDatabasePtr& db, const TUInt32Vector& vSetIDs,
                                   TUInt32Vector& vServerPermActiveSetIDs);
    // The fonts that lie in a flagged set other than the excluded ones.
    static TUInt32 GetSPASedFonts(TDatabasePtr& db, const TUInt32Set& fontIDs,
                                  const TUInt32Set& excludedSetIDs, TUInt32Set& spasedFontIDs);
    // The fonts that lie in no flagged set; input and output may be one set.
    static TUInt32 GetNonSPASedFonts(TDatabasePtr& db, const TUInt32Set& fontIDs,
                                     TUInt32Set& nonSpasedFontIDs);
    // An empty list is kInvalidParam; the flag is written only on success.
    static TUInt32 AreAnySetsInWorkgroup(TDatabasePtr& db, const TUInt32Vector& vSetIDs,
                                         const unsigned int& workgroupID, bool& bAny);
    // Stores the identifier upper-cased on this one set; empty makes it an
    // ordinary set again.
    static TUInt32 SetAppSetIdentifier(TDatabasePtr& db, unsigned int setID,
                                       const std::string& appIdentifier);
    static TUInt32 GetIsAppSet(TDatabasePtr& db, unsigned int setID, bool& bIsAppSet);
    // The fonts of every set of the application (matched without regard to
    // ASCII case) and of their descendants, in every library.
    static TUInt32 GetFontIdsFromAppIdentifier(TDatabasePtr& db, const std::string& appIdentifier,
                                               TUInt32Vector& vFontIds);
    static TUInt32 SetDisableStartupSetsSetting(TDatabasePtr& db, unsigned int userID, bool bDisable);
    // kNotFound (Debug) for a user without a row.
    static TUInt32 GetDisableStartupSetsSetting(TDatabasePtr& db, unsigned int userID,
                                                bool& bDisable);
    // The system-font set of the location in the system-fonts library, by
    // name; kNotFound (Info) when there is none.
    static TUInt32 GetSystemFontsSetIDByLocation(TDatabasePtr& db, EFontLocationType eLocation,
                                                 unsigned int& setID);
    // The same, created when missing, in one transaction; kInvalidParam for
    // a location without a system-font set.
    static TUInt32 InsertSystemFontsSet(TDatabasePtr& db, EFontLocationType eLocation,
                                        unsigned int& setID);

    // -- Smart sets (GOrchidraSqlSmartSets.cpp) --
    // Saved font searches: a name and the query as XML. Local changes pass
    // the current time, server changes the server's date; a change applies
    // only when its date is not earlier than the stored one, and marks the
    // row as not uploaded. Deletions of sets the server knows leave
    // tombstones for the next synchronisation.
    // A new row for the query's compact XML, owned by the logged-in user (or
    // kNoUserId), not uploaded, dated dateUpdated. Empty name or XML is
    // kInvalidParam; smartSetID is written only on success.
    static TUInt32 InsertSmartSetRow(TDatabasePtr& db, const GSmartSetQuery& query,
                                     const std::string& strName, bool bIsLocked,
                                     unsigned int& smartSetID,
                                     const GUuid& serverAssignedUUID = GUuid::kEmptyUuid,
                                     unsigned int serverAssignedVersion = 0,
                                     const GDateTime& dateUpdated = GDateTime());
    static TUInt32 RenameSmartSet(TDatabasePtr& db, unsigned int smartSetID,
                                  const std::string& strName,
                                  const GDateTime& dateUpdated = GDateTime());
    // Never changes a locked (built-in) smart set.
    static TUInt32 SetSmartSetQuery(TDatabasePtr& db, unsigned int smartSetID,
                                    const std::string& strQueryXml,
                                    const GDateTime& dateUpdated = GDateTime());
    static TUInt32 GetSmartSetQuery(TDatabasePtr& db, unsigned int smartSetID,
                                    std::string& strQueryXml);
    // Outputs read before a failure keep their new values; a NULL owner is
    // kNoUserId.
    static TUInt32 GetSmartSetInfo(TDatabasePtr& db, unsigned int smartSetID, std::string& strName,
                                   std::string& strQueryXml, bool& bIsLocked, unsigned int& userID,
                                   bool& bIsUploaded, GDateTime& dateUpdated);
    static TUInt32 GetSmartSetUser(TDatabasePtr& db, unsigned int smartSetID, unsigned int& userID);
    static TUInt32 DoesSmartSetExist(TDatabasePtr& db, unsigned int smartSetID, bool& bExists);
    static TUInt32 GetLockedSmartSets(TDatabasePtr& db, TUInt32Vector& vSmartSetIDs);
    // kNotFound with nobody logged in; emptied first.
    static TUInt32 GetWorkgroupSmartSetUuidsForCurrentUser(TDatabasePtr& db, std::set<GUuid>& uuids);
    static TUInt32 GetSmartSetIDsFromUuids(TDatabasePtr& db, const std::vector<GUuid>& uuids,
                                           TUInt32Vector& vSmartSetIDs);
    // One transaction; with bTombstone the server UUIDs of the deleted rows
    // are kept in "DeletedSmartSets".
    static TUInt32 DeleteSmartSets(TDatabasePtr& db, const TUInt32Vector& vSmartSetIDs,
                                   bool bTombstone = true);
    // By server UUID, with tombstones; the empty UUID matches nothing.
    static TUInt32 DeleteSmartSets(TDatabasePtr& db, const std::vector<GUuid>& uuids);
    static TUInt32 ClearDeletedSmartSet(TDatabasePtr& db, const GUuid& uuid);

    // -- Smart lists (GOrchidraSqlSmartSets.cpp) --
    // Named search scopes kept as opaque XML. A list made in a client mode
    // while a user is logged in belongs to that user; all others to nobody
    // (NULL owner).
    // The id is 0 before anything else.
    static TUInt32 InsertSmartList(TDatabasePtr& db, const std::string& strName,
                                   const std::string& strQueryXml, unsigned int& smartListID,
                                   const GUuid& serverUuid, unsigned int serverVersion);
    // Both outputs emptied first; kNotFound for an id without a row.
    static TUInt32 GetSmartList(TDatabasePtr& db, unsigned int smartListID, std::string& strName,
                                std::string& strQueryXml);
    static TUInt32 RenameSmartList(TDatabasePtr& db, unsigned int smartListID,
                                   const std::string& strName);
    static TUInt32 SetSmartListQuery(TDatabasePtr& db, unsigned int smartListID,
                                     const std::string& strQueryXml);
    static TUInt32 DeleteSmartLists(TDatabasePtr& db, const TUInt32Vector& vSmartListIDs);
    // The empty UUID matches nothing.
    static TUInt32 DeleteSmartLists(TDatabasePtr& db, const std::vector<GUuid>& uuids);
    static TUInt32 DeleteSmartList(TDatabasePtr& db, unsigned int smartListID);
    static TUInt32 DeleteSmartList(TDatabasePtr& db, const GUuid& uuid);
    // kNotFound with nobody logged in; emptied first.
    static TUInt32 GetSmartListUuidsForCurrentUser(TDatabasePtr& db, std::set<GUuid>& uuids);
    static TUInt32 GetSmartListIDsFromUuids(TDatabasePtr& db, const std::vector<GUuid>& uuids,
                                            TUInt32Vector& vSmartListIDs);

    // -- Favourites (GOrchidraSqlFavorites.cpp) --
    // One "Favorite" row per face and user; unmarking keeps the row (flag 0,
    // not uploaded) so that the change reaches the server. The rows of this
    // family belong to userID, by default kNoUserId, which the callers and
    // the server merge use; reads take the same user.
    // Marks or unmarks the faces now, not uploaded, in one transaction.
    static TUInt32 SetFavoriteFonts(TDatabasePtr& db, const TUInt32Vector& vFontIDs,
                                    bool bIsFavorite,
                                    unsigned int userID = GServerUserTableDef::kNoUserId);
    // Merges the server's state: inserted when absent, else taken over only
    // when its date is later than the stored one. The empty date is
    // kInvalidParam.
    static TUInt32 UpsertFavoriteFont(TDatabasePtr& db, unsigned int fontID, bool bIsFavorite,
                                      bool bUploaded, const GDateTime& dateUpdated);
    // false first.
    static TUInt32 GetFontIsFavorite(TDatabasePtr& db, unsigned int fontID, bool& bIsFavorite,
                                     unsigned int userID = GServerUserTableDef::kNoUserId);
    // Every column of the no-user rows of the faces, either flag.
    static TUInt32 GetFavoritesRowsForFonts(TDatabasePtr& db, const TUInt32Set& fontIDs,
                                            GSqliteResultset& rs);
    static TUInt32 GetNumberOfFavoriteFonts(TDatabasePtr& db, unsigned int& count);
    // The rows of every user of the faces, in one transaction.
    static TUInt32 DeleteAllFavoritesForFonts(TDatabasePtr& db, const TUInt32Vector& vFontIDs);

    // ---- Libraries and users (GOrchidraSqlLibraries.cpp) ----

    // -- The login session and the logged-in user and server
    //    (GOrchidraSqlSessions.cpp) --
    // A user is logged in exactly while "ServerSession" holds its one row,
    // whatever its online state. Nothing caches the session: every answer
    // reads the row as it is when the statement runs. With nobody logged in
    // the fallbacks are GServerUserTableDef::kNoUserId and
    // GOrchidraServerBaseTableDef::kStandaloneServerFKValue (both 0).

    // Sub-query texts for embedding in other statements; they cannot fail.
    // "SELECT user_id FROM ServerSession": bare (the caller brackets it);
    // yields NULL when nobody is logged in.
    static std::string GetLoggedInUserIdQuery();
    // "SELECT server_id FROM ServerSession", bare, NULL when nobody is logged in.
    static std::string GetLoggedInServerIdQuery();
    // A bracketed scalar sub-query: the logged-in user's id, or 0.
    static std::string GetLoggedInUserIdOrNoUserIdQuery();
    // A complete SELECT without brackets: the logged-in server's id, or 0.
    static std::string GetLoggedInServerFKSubQuery();

    // The session's user id. kNotFound (never logged) when nobody is logged
    // in, kNotSupported for more than one session row; userID is written
    // only on success.
    static TUInt32 GetLoggedInUserID(TDatabasePtr& db, unsigned int& userID);
    // The session's server id, 0 (success) when nobody is logged in; serverID
    // is set to 0 before anything else.
    static TUInt32 GetLoggedInServerID(TDatabasePtr& db, unsigned int& serverID);
    // True while a session row exists (online or not). The flag is untouched
    // for a missing connection and false on every other failure.
    static TUInt32 GetIsLoggedIn(TDatabasePtr& db, bool& bLoggedIn);
    // "isServerAdmin" of the logged-in user; kNotFound (never logged) when
    // nobody is logged in or the user has no row, kNotSupported for more rows.
    static TUInt32 GetIsLoggedInUserServerAdmin(TDatabasePtr& db, bool& bIsServerAdmin);

    // Records the session; the schema refuses a second row, a missing user or
    // server and a state outside 1 to 3 (kConstraintViolation). last_offline
    // starts at the creation time.
    static TUInt32 CreateSession(TDatabasePtr& db, unsigned int nServerId, unsigned int nUserId,
                                 const GUuid& uuidSession, EOnlineState eOnlineState,
                                 unsigned int& nSessionId);
    // Ends the session; no session is success.
    static TUInt32 DeleteSession(TDatabasePtr& db);
    // Sets the state; last_offline is stamped with the current time exactly
    // when the session leaves the online state.
    static TUInt32 SetSessionOnlineState(TDatabasePtr& db, EOnlineState eOnlineState);
    // kNotFound (logged at Debug) without a session; kFatalError for more rows.
    static TUInt32 GetSessionOnlineState(TDatabasePtr& db, EOnlineState& eOnlineState);
    // kNotFound (never logged) without a session; kFatalError for more rows.
    static TUInt32 GetSessionLastOfflineTime(TDatabasePtr& db, GDateTime& lastOfflineTime);
    // The session with its user and server. The first three outputs are
    // emptied first; the stored password hash is handed out as stored and
    // never logged. kNotFound (never logged) without a session.
    static TUInt32 GetSessionInfo(TDatabasePtr& db, GUuid& uuidSession, std::string& strUserId,
                                  std::string& strHashedPassword, std::string& strServerAddress,
                                  TUInt16& nPortNumber, EServerType& eServerType);
    static TUInt32 GetIsLoggedIntoServer(TDatabasePtr& db, unsigned int nServerId,
                                         bool& bLoggedIn);
    // The given columns of the logged-in server's "Server" row: one row with
    // a session, none without (success). An empty list is kInvalidParam.
    static TUInt32 GetLoggedInServerInfo(TDatabasePtr& db,
                                         const std::vector<GSqliteQuery::SDataColumnSpec>& vColumnSpecs,
                                         GSqliteResultset& rs);
    // One column of it; kNotFound (Debug, "ServerFacade") without a session.
    static TUInt32 GetLoggedInServerColumnValue(TDatabasePtr db, const std::string& strColumnId,
                                                GSqliteResultset& rs);
    static TUInt32 GetLoggedInServerType(TDatabasePtr& db, EServerType& eServerType);
    // The server's "address".
    static TUInt32 GetLoggedInServerName(TDatabasePtr& db, std::string& serverName);
    static TUInt32 GetLoggedInServerUuid(TDatabasePtr& db, GUuid& serverUuid);
    // kNotFound (Debug) without a session, kNotSupported for more rows.
    static TUInt32 GetLoggedInUserName(TDatabasePtr& db, std::string& userName);
    // Whether any library membership of the logged-in user carries
    // "isWorkgroupAdmin"; false with nobody logged in.
    static TUInt32 GetIsLoggedInUserWorkgroupAdmin(TDatabasePtr& db, bool& bIsWorkgroupAdmin);
    // Stamp the logged-in user's row with the current time; kNotFound when
    // nobody is logged in, nothing written.
    static TUInt32 SetUserLastLoggedInDate(TDatabasePtr& db);
    static TUInt32 SetUserLastReplicatedDate(TDatabasePtr& db);
    // The empty date (success) when never set; kNotFound (Debug) without a
    // session.
    static TUInt32 GetUserLastReplicatedDate(TDatabasePtr& db, GDateTime& dateUserLastSynced);
    // Whether exactly one "User" row carries the server UUID; kFatalError
    // (output untouched) for more than one.
    static TUInt32 GetUserHasLoggedIn(TDatabasePtr& db, const GUuid& uuidUser, bool& bHasLoggedIn);

    // -- Servers and users (GOrchidraSqlUsers.cpp) --
    // The hashed password and the session texts are credentials: they are
    // bound into their statements, handed back as stored, and no log line
    // carries them.
    // One row per server UUID; a second call refreshes address, type and the
    // remembered flag (the port stays). The id is 0 before anything else.
    static TUInt32 InsertUniqueServer(TDatabasePtr& db, const std::string& strAddress,
                                      TUInt16 nPort, const GUuid& serverUuid,
                                      EServerType eServerType, bool bRemembered,
                                      unsigned int& serverID);
    static TUInt32 ClearCachedServers(TDatabasePtr& db);
    // The schema refuses a server that users or the session still name.
    static TUInt32 DeleteCachedServer(TDatabasePtr& db, unsigned int serverID);
    static TUInt32 GetServerAddress(TDatabasePtr& db, unsigned int serverID, std::string& strAddress,
                                    TUInt16& nPort, EServerType& eServerType);
    static TUInt32 SetIsFontLicensingEnabled(TDatabasePtr& db, const GUuid& serverUuid, bool bEnabled);
    // For the logged-in server; kNotFound (Debug) with nobody logged in.
    static TUInt32 GetIsFontLicensingEnabled(TDatabasePtr& db, bool& bEnabled);
    // One row per user UUID and server: a known user of that server gets the
    // new name, password and version. Users of other servers are never
    // matched, and a user without a server UUID is matched only by the same
    // login name. kNotFound for an unknown server; the id is 0 first.
    static TUInt32 InsertUniqueUser(TDatabasePtr& db, const std::string& strUserName,
                                    const std::string& strHashedPassword, unsigned int serverID,
                                    const GUuid& userUuid, unsigned int serverVersion,
                                    unsigned int& userID);
    // The logged-in user's password; kNotFound with nobody logged in.
    static TUInt32 UpdatePassword(TDatabasePtr& db, const std::string& strHashedPassword);
    // Marking one user unmarks all others; unmarking touches that user only.
    static TUInt32 MarkUserAutoLogin(TDatabasePtr& db, unsigned int userID, bool bAutoLogin);
    static TUInt32 MarkPrimaryUser(TDatabasePtr& db, unsigned int userID);
    // The one user marked for the automatic login with its server;
    // kNotFound (never logged) for none, kFatalError for several.
    static TUInt32 GetAutoLoginInfo(TDatabasePtr& db, std::string& strUserName,
                                    std::string& strHashedPassword, unsigned int& userID,
                                    std::string& strServerAddress, TUInt16& nPort,
                                    EServerType& eServerType, unsigned int& serverID);
    // The server of the login name's most recent login (exact name).
    static TUInt32 GetLastLoggedInServerForUserName(TDatabasePtr& db, const std::string& strUserName,
                                                    unsigned int& serverID);
    // The other users of the logged-in server; emptied first.
    static TUInt32 GetFromCurrentServerAllUsersNotCurrentlyLoggedIn(TDatabasePtr& db,
                                                                    TUInt32Vector& vUserIDs);

    // -- Per-user settings in "User" (GOrchidraSqlUsers.cpp) --
    // The generic pair takes only the nine setting columns of "User"
    // (kInvalidParam for any other name). Reads: kNotFound (Error) for a user
    // without a row. Writes to a missing user change nothing.
    static TUInt32 GetUserSetting(const std::string& strColumnName, TDatabasePtr& db,
                                  unsigned int userID, unsigned int& value);
    static TUInt32 SetUserSetting(const std::string& strColumnName, TDatabasePtr& db,
                                  unsigned int userID, unsigned int value);
    static TUInt32 GetVaultCacheSetting(TDatabasePtr& db, unsigned int userID,
                                        GServerUserTableDef::EVaultCacheMode& eMode);
    static TUInt32 SetVaultCacheSetting(TDatabasePtr& db, unsigned int userID,
                                        GServerUserTableDef::EVaultCacheMode eMode);
    // The distinct modes of all users, or of all but the logged-in one.
    static TUInt32 GetVaultCacheSettingForAllUsers(TDatabasePtr& db, bool bExcludeLoggedInUser,
                                                   TUInt32Vector& vModes);
    static TUInt32 GetUserWorkgroupSetting(TDatabasePtr& db, unsigned int userID,
                                           GServerUserTableDef::EPersonalWorkgroupSetting& eSetting);
    static TUInt32 SetPersonalWorkgroupSetting(TDatabasePtr& db, unsigned int userID,
                                               GServerUserTableDef::EPersonalWorkgroupSetting eSetting);
    static TUInt32 GetSystemFontManagementSetting(
        TDatabasePtr& db, unsigned int userID,
        GServerUserTableDef::ESystemFontManagementSetting& eSetting);
    static TUInt32 SetSystemFontManagementSetting(
        TDatabasePtr& db, unsigned int userID,
        GServerUserTableDef::ESystemFontManagementSetting eSetting);
    static TUInt32 GetServerReplicationIntervalSetting(TDatabasePtr& db, unsigned int userID,
                                                       unsigned int& interval);
    static TUInt32 SetServerReplicationIntervalSetting(TDatabasePtr& db, unsigned int userID,
                                                       unsigned int interval);
    static TUInt32 SetUserPermissions(TDatabasePtr& db, unsigned int userID, bool bIsServerAdmin,
                                      bool bCanChangePassword, bool bCanViewAllServerFontsWorkgroup,
                                      bool bCanActivateAcrossWorkgroups, bool bCanAccessGoogleFonts);

    // -- Settings stores and the cloud session (GOrchidraSqlUsers.cpp) --
    // Empty keys are kInvalidParam. The per-user store works on the logged-in
    // user (kNotFound with nobody logged in).
    static TUInt32 SetSettingsValue(TDatabasePtr& db, const std::string& strKey,
                                    const std::string& strValue);
    // kNotFound (Debug) for a missing key.
    static TUInt32 GetSettingsValue(TDatabasePtr& db, const std::string& strKey, std::string& strValue);
    static TUInt32 DeleteSettingsValue(TDatabasePtr& db, const std::string& strKey);
    // The UUID text of the cached cloud user ("UserUUID"); emptied first.
    static TUInt32 GetCachedUser(TDatabasePtr& db, std::string& strUserUuid);
    // The one row of column "value"; kNotFound (Debug) for a missing key.
    static TUInt32 GetUserSettingValue(TDatabasePtr& db, const std::string& strKey,
                                       GSqliteResultset& rs);
    static TUInt32 SetUserSettingValue(TDatabasePtr& db, const std::string& strKey,
                                       const std::string& strValue);
    // Without it a text literal would choose the boolean overload.
    static TUInt32 SetUserSettingValue(TDatabasePtr& db, const std::string& strKey,
                                       const char* szValue);
    static TUInt32 SetUserSettingValue(TDatabasePtr& db, const std::string& strKey,
                                       unsigned int value);
    static TUInt32 SetUserSettingValue(TDatabasePtr& db, const std::string& strKey, int value);
    static TUInt32 SetUserSettingValue(TDatabasePtr& db, const std::string& strKey, bool value);
    static TUInt32 DeleteUserSetting(TDatabasePtr& db, const std::string& strKey);
    static TUInt32 DeleteUserSettingsForCurrentUser(TDatabasePtr& db);
    // The cached cloud session text (a credential); kNotFound (Debug) when
    // none is stored.
    static TUInt32 GetTressoryServerSessionInfo(TDatabasePtr& db, std::string& strSessionInfo);
    // Replaces the stored text in one transaction: a failure keeps the old one.
    static TUInt32 SetTressoryServerSessionInfo(TDatabasePtr& db, const std::string& strSessionInfo);
    static TUInt32 DeleteTressoryServerSessionInfo(TDatabasePtr& db);

    // -- Library rows and types --
    // Libraries are "FontWorkgroup" rows; none of these opens a transaction.

    // Inserts a library (plain INSERT); an empty name is kInvalidParam. The
    // type goes in as its decimal text, which the schema limits to 0..11.
    static TUInt32 InsertWorkgroupRow(TDatabasePtr& db, const std::string& strName,
                                      EWorkgroupType eType, const std::string& strCreatedBy,
                                      const GDateTime& creationDate, const std::string& strModifiedBy,
                                      const GDateTime& modificationDate, const GUuid& serverUuid,
                                      unsigned int serverVersion, unsigned int& workgroupID);
    // Finds the library of the type (GetWorkgroupID) or creates it with "--"
    // as creator and modifier. bCreated is written only on success; a failed
    // lookup other than kNotFound is returned.
    static TUInt32 CreateDefaultLibrary(TDatabasePtr& db, const std::string& strName,
                                        EWorkgroupType eType, bool& bCreated,
                                        unsigned int& workgroupID);
    static TUInt32 RenameWorkgroup(TDatabasePtr& db, unsigned int workgroupID,
                                   const std::string& strName);
    static TUInt32 SetWorkgroupType(TDatabasePtr& db, unsigned int workgroupID, EWorkgroupType eType);
    static TUInt32 UpdateWorkgroupModifiedByAndDate(TDatabasePtr& db, const std::string& strModifiedBy,
                                                    const GDateTime& modificationDate,
                                                    unsigned int workgroupID);
    // Stamps any table with the created/modified columns. The table and id
    // column names must be the schema's (kInvalidParam otherwise).
    static TUInt32 UpdateModifiedByAndDate(TDatabasePtr& db, const std::string& strTableName,
                                           const std::string& strIdColumnName,
                                           const std::string& strModifiedBy,
                                           const GDateTime& modificationDate, unsigned int rowID);
    // kNotFound (output untouched) when no library has the id.
    static TUInt32 GetWorkgroupType(TDatabasePtr& db, unsigned int workgroupID, EWorkgroupType& eType);
    // The distinct types of the libraries; kNotFound when none exists,
    // kFatalError unless every listed id names one library. The output is
    // touched only by the final read (the set form clears it first).
    static TUInt32 GetWorkgroupsTypes(TDatabasePtr& db, const TUInt32Vector& vWorkgroupIDs,
                                      std::set<unsigned int>& types);
    static TUInt32 GetWorkgroupsTypes(TDatabasePtr& db, const TUInt32Set& workgroupIDs,
                                      std::set<unsigned int>& types);
    // One library of the type (the first the database returns); in the client
    // modes a personal type means a personal library of the logged-in user.
    // kNotFound (Debug) with the id 0 when there is none.
    static TUInt32 GetWorkgroupID(TDatabasePtr& db, EWorkgroupType eType, unsigned int& workgroupID);
    static TUInt32 GetWorkgroupIDsForType(TDatabasePtr& db, EWorkgroupType eType,
                                          TUInt32Vector& vWorkgroupIDs);
    // An empty set of types is kInvalidParam (output untouched).
    static TUInt32 GetWorkgroupIDsByTypes(TDatabasePtr& db, const std::set<EWorkgroupType>& types,
                                          TUInt32Vector& vWorkgroupIDs);

    // -- Library lookups used across subjects --
    // The one library of type 4; the id is 0 before anything else. kNotFound
    // (Debug) when there is none, kFatalError for more.
    static TUInt32 GetSystemFontsWorkgroupId(TDatabasePtr& db, unsigned int& workgroupID);
    // The permissions row of a membership; kNotFound (Debug) when the user is
    // no member, kFatalError for more rows; output written only on success.
    static TUInt32 GetWorkgroupUserPermissionsID(TDatabasePtr& db, unsigned int userID,
                                                 unsigned int workgroupID,
                                                 unsigned int& permissionsID);
    // A user's login name; emptied first. kNotFound (Error) without the row.
    static TUInt32 GetUserName(TDatabasePtr& db, unsigned int userID, std::string& strUserName);

    // -- Fonts in libraries ("FontFaceWorkgroup") --
    // Adds every face with its web-font UUID (INSERT OR IGNORE), in one
    // transaction; an empty list is kInvalidParam.
    static TUInt32 AddFontsToWorkgroup(TDatabasePtr& db, const std::vector<SFontAddedInfo>& vFonts,
                                       unsigned int workgroupID);
    // Puts every face of the source libraries into the library, each with
    // the smallest of its web-font UUIDs. All or nothing: a face already in
    // the target fails the whole call with kConstraintViolation.
    static TUInt32 AddFontsToWorkgroupFromWorkgroups(TDatabasePtr& db, unsigned int workgroupID,
                                                     TUInt32Vector vFromWorkgroups);
    static TUInt32 IsFontInWorkgroups(TDatabasePtr& db, unsigned int fontID,
                                      const TUInt32Vector& workgroupIDs, bool& bIsFontInWorkgroup);
    // The libraries of a face for display (never types 0 and 7), ordered by
    // type text and then name, case-insensitively; in the client modes only
    // those of the logged-in user (or of user 0 with nobody logged in).
    static TUInt32 GetFontWorkgroupMembershipInfo(TDatabasePtr& db, unsigned int fontID,
                                                  GSqliteResultset& rs);
    // Those of the faces that GetFontWorkgroupMembershipInfo gives a row,
    // in one query; emptied first.
    static TUInt32 GetFacesWithWorkgroupMembership(TDatabasePtr& db, const std::vector<TUInt32>& fontIDs,
                                                   std::set<TUInt32>& withMembership);
    // The libraries of type 7; kError with nobody logged in. Emptied first.
    static TUInt32 GetAllWorkgroupAdminWorkgroupIDs(TDatabasePtr& db, TUInt32Vector& vWorkgroupIDs);
    // The faces that, among the libraries of the user, lie only in libraries
    // of type 7; kError with nobody logged in. Emptied first.
    static TUInt32 GetFontsToRemoveFromWorkgroupAdminWorkgroup(TDatabasePtr& db, unsigned int userID,
                                                               TUInt32Vector& vFontsToRemove);

    // -- Users and permissions of libraries --
    // Makes every user a member; a new member gets a fresh permissions row
    // (activation only). All or nothing; an empty list is kInvalidParam.
    static TUInt32 AddUsersToWorkgroup(TDatabasePtr& db, const TUInt32Vector& vUserIds,
                                       unsigned int workgroupID);
    // Overwrites the member's nineteen flags; no membership is success and
    // writes nothing.
    static TUInt32 SetWorkgroupUserPermissions(
        TDatabasePtr& db, unsigned int userID, unsigned int workgroupID, bool canAddFonts,
        bool canActivateFonts, bool canDeleteFonts, bool canExportFonts, bool canCreateSharedSets,
        bool canModifyAnySharedSet, bool canCreateServerPermActiveSets, bool canRenameFamily,
        bool canRegroupFamily, bool canApplyKeywords, bool canApplyStyles,
        bool canApplyClassifications, bool canApplyFoundries, bool canApplyLicenses,
        bool canModStylesList, bool canModClassificationsList, bool canModKeywordsList,
        bool canModFoundryList, bool isWorkgroupAdmin);

    // -- Deleting libraries and web users --
    // Deletes the libraries with their font links, sets (and the sets' font
    // links), user links and the permission rows no link needs any more; one
    // transaction. Fonts stay.
    static TUInt32 DeleteWorkgroups(TDatabasePtr& db, const TUInt32Vector& vWorkgroupIDs);
    // Standalone only (kNotSupported in the client modes): forgets every
    // server user, server, setting of users and the session; libraries stay.
    static TUInt32 DeleteWebUsersServers(TDatabasePtr& db);

    // -- The all-server-fonts library --
    // With bForLoggedInUser the library of the type linked to the logged-in
    // user; without, the type-0 library linked to any user of the logged-in
    // server. kError with nobody logged in or for several libraries,
    // kNotFound (Debug) for none; the id is written only on success.
    static TUInt32 GetAllServerFontsWorkgroupID(TDatabasePtr& db, bool bForLoggedInUser,
                                                EWorkgroupType eType, unsigned int& workgroupID);
    // Finds or creates the logged-in user's library for the fonts brought to
    // the server (type 0 for an administrator, 7 otherwise), links the user
    // and writes the user's fixed flags; one transaction.
    static TUInt32 CreateAllServerFontsWorkgroup(TDatabasePtr& db, const GUuid& serverUuid,
                                                 unsigned int& workgroupID);

    // -- Members of libraries (GOrchidraSqlLibraryMembers.cpp) --
    // "The logged-in user's" means the user of the session row: with nobody
    // logged in such a listing is empty. Listings answer no row with success
    // and an empty output.
    // Whether exactly one library has the id; untouched when the query fails.
    static TUInt32 DoesWorkgroupExist(TDatabasePtr& db, TUInt32 workgroupID, bool& bExists);
    // The logged-in user's libraries, the system-fonts library only with
    // bIncludeSystemFonts; emptied first.
    static TUInt32 GetAllWorkgroupsForCurrentUser(TDatabasePtr& db, bool bIncludeSystemFonts,
                                                  TUInt32Vector& vWorkgroupIDs);
    // The logged-in user's global and personal libraries; emptied first.
    static TUInt32 GetServerWorkgroupsForCurrentUser(TDatabasePtr& db, TUInt32Vector& vWorkgroupIDs);
    // Every library of types 1, 2, 0 and 7, members or not; emptied first.
    static TUInt32 GetAllServerWorkgroupIDs(TDatabasePtr& db, TUInt32Vector& vWorkgroupIDs);
    static TUInt32 GetWorkgroupIDsForUser(TDatabasePtr& db, unsigned int userID,
                                          TUInt32Vector& vWorkgroupIDs);
    // An empty id list is kInvalidParam (output untouched).
    static TUInt32 GetWorkgroupUuids(TDatabasePtr& db, const TUInt32Vector& vWorkgroupIDs,
                                     std::vector<GUuid>& uuids);
    static TUInt32 GetWorkgroupUuidsForUser(TDatabasePtr& db, unsigned int userID,
                                            std::vector<GUuid>& uuids);
    // The UUIDs of the libraries of the users of a server.
    static TUInt32 GetWorkgroupUuidsForServer(TDatabasePtr& db, unsigned int serverID,
                                              std::set<GUuid>& uuids);
    // The library of a server UUID; a library of type 0 or 7 only when the
    // logged-in user is a member. kNotFound (Debug), kFatalError for two.
    static TUInt32 GetWorkgroupFromUuid(TDatabasePtr& db, const GUuid& uuid,
                                        unsigned int& workgroupID);
    // kNotFound (Error) for a library that does not exist.
    static TUInt32 GetUsersInWorkgroup(TDatabasePtr& db, unsigned int workgroupID,
                                       TUInt32Vector& vUserIDs);
    static TUInt32 IsUserInWorkgroup(TDatabasePtr& db, unsigned int userID, unsigned int workgroupID,
                                     bool& bIsMember);
    // The memberships go, their permission rows stay; an empty list is
    // kInvalidParam.
    static TUInt32 RemoveUsersFromWorkgroup(TDatabasePtr& db, const TUInt32Vector& vUserIDs,
                                            unsigned int workgroupID);
    // Finds or creates, in one transaction, the local personal library: the
    // logged-in user's in the client modes, the one without members in
    // standalone mode.
    static TUInt32 CreateLocalPersonalWorkgroup(TDatabasePtr& db, unsigned int& workgroupID);
    // True when every listed set that exists lies in one library.
    static TUInt32 SetsInSameWorkgroup(TDatabasePtr& db, const TUInt32Vector& vSetIDs, bool& bSame);
    static TUInt32 SetInWorkgroup(TDatabasePtr& db, unsigned int setID, unsigned int workgroupID,
                                  bool& bInWorkgroup);

    // -- Fonts of libraries and export (GOrchidraSqlLibraryMembers.cpp) --
    // Boolean and list outputs are reset first (the two named below after
    // the connection check).
    // Empty lists are kInvalidParam.
    static TUInt32 RemoveFontsFromWorkgroups(TDatabasePtr& db, const TUInt32Vector& vFontIDs,
                                             const TUInt32Vector& vWorkgroupIDs);
    static TUInt32 RemoveAllFontsFromWorkgroups(TDatabasePtr& db, const TUInt32Vector& vWorkgroupIDs);
    // Reset after the connection check.
    static TUInt32 IsFontInAnyWorkgroups(TDatabasePtr& db, unsigned int fontID, bool& bInAny);
    // Whether every listed font lies in one of the libraries (a font listed
    // twice makes it false); an empty font list is kInvalidParam.
    static TUInt32 AreFontsInWorkgroups(TDatabasePtr& db, const TUInt32Vector& vFontIDs,
                                        const TUInt32Vector& vWorkgroupIDs, bool& bAllIn);
    static TUInt32 AreFontsInWorkgroups(TDatabasePtr& db, const TUInt32Set& fontIDs,
                                        const TUInt32Set& workgroupIDs, bool& bAllIn);
    static TUInt32 AreFontsInWorkgroup(TDatabasePtr& db, const TUInt32Vector& vFontIDs,
                                       unsigned int workgroupID, bool& bAllIn);
    // The server UUIDs of the listed fonts that lie in some library but in
    // none of the listed ones; empty lists are kInvalidParam.
    static TUInt32 GetFontsNotInWorkgroups(TDatabasePtr& db, const TUInt32Vector& vFontIDs,
                                           const TUInt32Vector& vWorkgroupIDs,
                                           std::vector<GUuid>& uuids);
    static TUInt32 GetFontsNotInWorkgroup(TDatabasePtr& db, const TUInt32Vector& vFontIDs,
                                          unsigned int workgroupID, std::vector<GUuid>& uuids);
    // Reset after the connection check.
    static TUInt32 GetWorkgroupIDsContainingFonts(TDatabasePtr& db, const TUInt32Vector& vFontIDs,
                                                  TUInt32Vector& vWorkgroupIDs);
    // True when some listed font has no library outside the list.
    static TUInt32 AreAnyFontsOnlyInWorkgroups(TDatabasePtr& db, const TUInt32Vector& vFontIDs,
                                               const TUInt32Vector& vWorkgroupIDs, bool& bAny);
    // The listed fonts that lie in a library outside the list.
    static TUInt32 FilterOutFontsOnlyInWorkgroups(TDatabasePtr& db, const TUInt32Vector& vFontIDs,
                                                  const TUInt32Vector& vWorkgroupIDs,
                                                  TUInt32Vector& vFontsOutside);
    // "canExportFonts" of the user's membership; kNotFound for no member.
    static TUInt32 GetExportFontsPermission(TDatabasePtr& db, unsigned int userID,
                                            unsigned int workgroupID, bool& bCanExport);
    // Whether every listed font lies in a library where the user may export.
    static TUInt32 AreAllFontsInWorkgroupsWithExportPermissions(TDatabasePtr& db, unsigned int userID,
                                                                const TUInt32Vector& vFontIDs,
                                                                bool& bAllExportable);
    // Standalone only (kNotSupported, Debug, in the client modes): the fonts
    // in a library of type 3, 4, 8, 10 or 11.
    static TUInt32 GetAllFontsInExportableWorkgroups(TDatabasePtr& db, const TUInt32Set& fontIDs,
                                                     TUInt32Set& exportableFontIDs);

    // ---- Server synchronisation (GOrchidraSqlSync.cpp) ----
    // Replicated rows carry the server's UUID ("serverAssignedUuid", the
    // empty text for none; written upper-case, compared exactly) and version
    // ("serverAssignedVersion", written signed, read as unsigned). Table and
    // column names that callers pass must be the schema's (kInvalidParam).

    // -- Server identity columns (GOrchidraSqlSync.cpp) --
    struct SServerValues
    {
        SServerValues() : uuid(GUuid::kEmptyUuid), version(0), Id(0) {}
        GUuid uuid;
        TUInt32 version;
        TUInt32 Id;
    };
    // The server UUID of the table's row with the id: kNotFound (Info) for
    // none, kFatalError for several; written only on success.
    static TUInt32 GetUuidFromID(TDatabasePtr& db, const std::string& strTable, TUInt32 id,
                                 GUuid& uuid);
    // The server identity of the rows with the ids (emptied first; each row
    // once); kNotFound (Debug) when none exists. A row that cannot be read
    // ends the read, the records before it kept.
    static TUInt32 QueryForServerColumnValues(TDatabasePtr& db, const std::string& strTable,
                                              const TUInt32Vector& vIDs,
                                              std::vector<SServerValues>& values);
    // The server UUID and version of the table's row with the id: kNotFound
    // (Debug) for none, kFatalError for several; written only on success.
    static TUInt32 QueryForServerColumnValues(TDatabasePtr& db, const std::string& strTable,
                                              TUInt32 id, GUuid& uuid, TUInt32& nVersion);
    static TUInt32 SetServerVersionValue(TDatabasePtr& db, const std::string& strTable, TUInt32 id,
                                         TSInt32 nVersion);
    // The empty UUID clears the row's server identity.
    static TUInt32 SetServerUUID(TDatabasePtr& db, TUInt32 id, const std::string& strTable,
                                 const GUuid& uuid);
    // Every row whose column holds exactly the value takes the UUID.
    static TUInt32 SetAttributeUUID(TDatabasePtr& db, const std::string& strTable,
                                    const std::string& strColumn, const std::string& value,
                                    const GUuid& uuid);
    // The id of the row with exactly this UUID text (0 first); an empty text
    // is kInvalidParam, several rows kError.
    static TUInt32 ConvertServerIdToId(TDatabasePtr& db, const std::string& strTable,
                                       const std::string& serverID, TUInt32& outID);
    // The stored UUID text of the row, unchanged (emptied first).
    static TUInt32 ConvertIdToServerId(TDatabasePtr& db, const std::string& strTable, TUInt32 id,
                                       std::string& serverID);
    // The users (of any server) with those UUIDs; emptied first.
    static TUInt32 GetUsersFromUuids(TDatabasePtr& db, const std::vector<GUuid>& uuids,
                                     TUInt32Set& userIDs);
#define ORCHIDRA_SERVER_LIST_yes(Name)                                                      \
    static TUInt32 Get##Name##ServerColumnValues(TDatabasePtr& db, const TUInt32Vector& vIDs, \
                                                 std::vector<SServerValues>& values);
#define ORCHIDRA_SERVER_LIST_no(Name)
#define ORCHIDRA_SERVER_READER(Name, TableDef, ListForm)                                    \
    static TUInt32 Get##Name##ServerColumnValues(TDatabasePtr& db, TUInt32 id, GUuid& uuid,   \
                                                 TUInt32& nVersion);                          \
    ORCHIDRA_SERVER_LIST_##ListForm(Name)
#define ORCHIDRA_SERVER_VERSION_SETTER(Setter, TableDef, VersionType)                       \
    static TUInt32 Setter(TDatabasePtr& db, TUInt32 id, VersionType nVersion);
#include "GOrchidraSqlServerColumns.def"
#undef ORCHIDRA_SERVER_READER
#undef ORCHIDRA_SERVER_VERSION_SETTER
#undef ORCHIDRA_SERVER_LIST_yes
#undef ORCHIDRA_SERVER_LIST_no

    // -- Replication state and ETags (GOrchidraSqlReplication.cpp) --
    // The logged-in user's datastore and change number: kNotFound with
    // nobody logged in. The getters reset their output first.
    static TUInt32 SetServerDatastoreID(TDatabasePtr& db, const GUuid& datastoreID);
    static TUInt32 GetServerDatastoreID(TDatabasePtr& db, GUuid& datastoreID);
    // The datastores of every user of the logged-in server; kNotFound (Error)
    // for none. Emptied first.
    static TUInt32 GetServerDatastoreIDs(TDatabasePtr& db, std::set<GUuid>& datastoreIDs);
    static TUInt32 SetServerGlobalChangeNumber(TDatabasePtr& db, TUInt32 changeNumber);
    static TUInt32 GetServerGlobalChangeNumber(TDatabasePtr& db, TUInt32& changeNumber);
    // Every user of every server back to a new row's state.
    static TUInt32 ClearAllServerReplicationStates(TDatabasePtr& db);
    // Lowers the change numbers above the ceiling of the logged-in server's
    // users to it.
    static TUInt32 RewindServerGlobalChangeNumbers(TDatabasePtr& db, TUInt32 changeNumber);
    // Clears the server UUIDs of locked foundries, classifications and
    // styles, in one transaction.
    static TUInt32 ClearAllLockedAttributeServerUUIDs(TDatabasePtr& db);
    // The ETag key of a URL: its path without scheme and host ("a/b/c").
    static std::string GetETagKey(const std::string& strURL);
    // The stored ETag of the URL's key; the empty text (success) for none.
    static TUInt32 GetETagForURL(TDatabasePtr& db, const std::string& strURL, std::string& eTag);
    static TUInt32 SetETagForURL(TDatabasePtr& db, const std::string& strURL,
                                 const std::string& eTag);
    static TUInt32 DeleteAllETags(TDatabasePtr& db);
    // The ETags of the prefix's key and of every key below it (matched
    // exactly, at a "/" boundary); an empty prefix is kInvalidParam, a prefix
    // whose key is empty (a bare host) takes every ETag.
    static TUInt32 DeleteAllETagsWithPrefix(TDatabasePtr& db, const std::string& prefixURL);

    // -- Pending uploads (GOrchidraSqlReplication.cpp) --
    // Upload flags are 1 once the server has the row. The Mark operations
    // have forms that take the change stamps ("date_updated") read with the
    // pending rows, by row id: they mark only rows whose stamp is still the
    // one read, so a change made meanwhile stays pending.
    typedef std::map<TUInt32, std::string> TChangeStamps;
    // Sets the flag of the key's rows whose id column is in the list (an
    // empty list does nothing), or of all the key's rows.
    static TUInt32 SetUploadedColumnForTable(TDatabasePtr& db, const std::string& strTable,
                                             const std::string& strKeyColumn, TUInt32 keyID,
                                             const std::string& strIdColumn,
                                             const TUInt32Vector& vIDs,
                                             const std::string& strFlagColumn, bool bUploaded);
    static TUInt32 SetUploadedColumnForTable(TDatabasePtr& db, const std::string& strTable,
                                             const std::string& strKeyColumn, TUInt32 keyID,
                                             const std::string& strFlagColumn, bool bUploaded);
    static TUInt32 SetUploadedColumnForWorkgroupFonts(TDatabasePtr& db, TUInt32 workgroupID,
                                                      const TUInt32Vector& fontIDs, bool uploaded);
    static TUInt32 SetUploadedColumnForWorkgroup(TDatabasePtr& db, TUInt32 workgroupID, bool uploaded);
    static TUInt32 SetFontUploadedColumnForSetFonts(TDatabasePtr& db, TUInt32 setID,
                                                    const TUInt32Vector& fontIDs, bool uploaded);
    static TUInt32 SetFontUploadedColumnForSet(TDatabasePtr& db, TUInt32 setID, bool uploaded);
    // The fonts of the library or set whose link flag is bUploaded.
    static TUInt32 GetUploadedFontsForWorkgroup(TDatabasePtr& db, TUInt32 workgroupID, bool bUploaded,
                                                TUInt32Set& fontIDs);
    static TUInt32 GetUploadedFontsForSet(TDatabasePtr& db, TUInt32 setID, bool bUploaded,
                                          TUInt32Set& fontIDs);
    static TUInt32 GetWorkgroupsWithUnuploadedFonts(TDatabasePtr& db, TUInt32Vector& vWorkgroupIDs);
    static TUInt32 GetSetsWithUnuploadedFonts(TDatabasePtr& db, TUInt32Vector& vSetIDs);
    // Sets of font-server and team libraries that have no server UUID yet.
    static TUInt32 GetUnuploadedSets(TDatabasePtr& db, TUInt32Vector& vSetIDs);
    // Unlocked smart sets the server knows that changed since sent.
    static TUInt32 GetUnuploadedSmartSets(TDatabasePtr& db, TUInt32Vector& vSmartSetIDs);
    static TUInt32 SetSmartSetIsUploaded(TDatabasePtr& db, TUInt32 smartSetID, bool isUploaded);
    // Marks the smart set sent only while its "date_updated" is the text read.
    static TUInt32 SetSmartSetIsUploaded(TDatabasePtr& db, TUInt32 smartSetID,
                                         const std::string& strDateRead);
    // The unsent favourites of no user, every column.
    static TUInt32 GetAllFavoriteFontsPendingUpload(TDatabasePtr& db, GSqliteResultset& rs);
    static TUInt32 MarkFavoriteFontsAsUploaded(TDatabasePtr& db, const TUInt32Set& fontIDs);
    // By face id.
    static TUInt32 MarkFavoriteFontsAsUploaded(TDatabasePtr& db, const TChangeStamps& stamps);
    static TUInt32 GetAttributesPendingUpload(TDatabasePtr& db, const std::string& strTable,
                                              GSqliteResultset& rs);
    static TUInt32 MarkAttributesAsUploaded(TDatabasePtr& db, const TUInt32Set& attributeIDs,
                                            const std::string& strTable);
    // By attribute id.
    static TUInt32 MarkAttributesAsUploaded(TDatabasePtr& db, const TChangeStamps& stamps,
                                            const std::string& strTable);
    // The unsent relations of vault faces in font-server or team libraries
    // to attributes the server knows (assigned styles only), one row each:
    // rowid, the attribute's UUID, date_updated and what the face's font
    // identifier needs.
    static TUInt32 GetAllAttributeRelationsPendingUpload(TDatabasePtr& db,
                                                         const std::string& strRelationTable,
                                                         const std::string& strAttributeKeyColumn,
                                                         const std::string& strAttributeTable,
                                                         bool hasIsScannedColumn,
                                                         GSqliteResultset& rs);
    static TUInt32 MarkAttributeRelationsAsUploaded(TDatabasePtr& db, const TUInt32Set& rowIDs,
                                                    const std::string& strRelationTable);
    // By rowid.
    static TUInt32 MarkAttributeRelationsAsUploaded(TDatabasePtr& db, const TChangeStamps& stamps,
                                                    const std::string& strRelationTable);

    // -- Deletion records (GOrchidraSqlServerAttributes.cpp) --
    // Records of deleted attribute values and relations that the server
    // still has to hear of, kept in the tombstone tables of each kind.
    // One record per UUID (a recorded UUID keeps its first date); lists of
    // different lengths are kInvalidParam.
    static TUInt32 AddDeletedAttributes(TDatabasePtr& db, const std::string& tableName,
                                        const std::vector<GUuid>& uuids,
                                        const std::vector<std::string>& deletedDates);
    // Both lists are emptied first, then hold one entry per record.
    static TUInt32 GetAttributesPendingDeletion(TDatabasePtr& db, const std::string& tableName,
                                                std::vector<GUuid>& uuids,
                                                std::vector<std::string>& deletedDates);
    static TUInt32 ClearAttributesPendingDeletion(TDatabasePtr& db, const std::string& tableName,
                                                  const std::vector<GUuid>& uuids);
    // The four lists are emptied first; entry i of each is one record.
    static TUInt32 GetRelationsPendingDeletion(TDatabasePtr& db, const std::string& tableName,
                                               TUInt32Vector& rowIDs,
                                               std::vector<std::string>& fontIdentifiers,
                                               std::vector<GUuid>& uuids,
                                               std::vector<GDateTime>& deletedDates);
    // By the row ids read: records added since stay.
    static TUInt32 ClearRelationsPendingDeletion(TDatabasePtr& db, const std::string& tableName,
                                                 const TUInt32Vector& rowIDs);

    // -- Server attributes and relations (GOrchidraSqlServerAttributes.cpp) --
    // The id of the first row holding the value; kNotFound (Info) for none.
    static TUInt32 GetAttributeIDFromValue(TDatabasePtr& db, const std::string& tableName,
                                           const std::string& valueColumnName,
                                           const std::string& value, TUInt32& attributeID);
    // Adds every row's UUID and id to the map (entries already there stay
    // unless a row overwrites them; rows sharing a UUID leave one entry).
    static TUInt32 GetIDsByUUIDs(TDatabasePtr& db, const std::string& tableName,
                                 std::map<GUuid, TUInt32>& attributeIDsByUUID);
    // The face's assigned classification and foundry (one each: kNotFound
    // for none, kError for several) with their dates, and its assigned
    // styles, keywords and licences. Outputs reset first except the dates.
    static TUInt32 GetFontFaceAssignedAttributeIDs(TDatabasePtr& db, TUInt32 fontID,
                                                   TUInt32& assignedClassification,
                                                   GDateTime& assignedClassificationDate,
                                                   TUInt32& assignedFoundry,
                                                   GDateTime& assignedFoundryDate,
                                                   TUInt32Vector& assignedStyles,
                                                   TUInt32Vector& keywords, TUInt32Vector& licenses);
    // The same as the attributes' server UUIDs.
    static TUInt32 GetFontFaceAssignedAttributeUuids(TDatabasePtr& db, TUInt32 fontID,
                                                     GUuid& assignedClassification,
                                                     GUuid& assignedFoundry,
                                                     std::vector<GUuid>& assignedStyles,
                                                     std::vector<GUuid>& keywords,
                                                     std::vector<GUuid>& licenses);
    // Writes the fonts the server lists for one attribute (uploaded, with
    // their dates); relations of shared fonts the list lacks are removed
    // with removeMissing, or fall back to the face's scanned value where a
    // scanned column is named. Only shared fonts (vault faces of font-server
    // and team libraries) lose relations. Lists of different sizes are
    // kInvalidParam.
    static TUInt32 UpsertRelations(TDatabasePtr& db, const std::string& lookupTableName,
                                   const std::string& attributeFKName,
                                   const std::string& scannedColumnName, TUInt32 attributeID,
                                   const TUInt32Vector& fontIDs,
                                   const std::vector<GDateTime>& datesUpdated,
                                   bool hasIsScannedColumn, bool removeMissing);
    // Removes (or resets to the scanned value) the shared fonts' relations to
    // attributes not in the list; an empty list takes them all.
    static TUInt32 TrimRelations(TDatabasePtr& db, const std::string& lookupTableName,
                                 const std::string& attributeFKName,
                                 const std::string& scannedColumnName,
                                 const TUInt32Vector& attributeIDs, bool hasIsScannedColumn);
    // Of the given fonts and libraries, those in global or personal
    // libraries; empty lists are kInvalidParam.
    static TUInt32 ExtractServerFontsAndWorkgroups(TDatabasePtr& db, const TUInt32Vector& vFontIDs,
                                                   const TUInt32Vector& vWorkgroupIDs,
                                                   TUInt32Vector& serverFontIDs,
                                                   TUInt32Vector& serverWorkgroupIDs);
    // Inserts or updates one attribute value row in one transaction: the row
    // of the UUID (only when its date is not later, unless
    // bIgnoreStoredDate), else the given row id or the one row of the
    // value (taking a non-empty UUID), else a new row. Several rows of the
    // value give kFatalError. Validated; the empty date is kInvalidParam.
    static TUInt32 UpsertAttribute(TDatabasePtr& db, const std::string& strTable,
                                   const std::string& strValueColumn, bool bIncludeLockedColumn,
                                   const GUuid& uuid, const std::string& value,
                                   const GDateTime& dateUpdated, bool bLocked, bool bUploaded,
                                   bool bIgnoreStoredDate, TUInt32 attributeID = 0);

    // ---- Set and library managers of the agent (GOrchidraSqlSetManager.cpp) ----
    // Reads the agent's managers and their permission checks need beyond
    // the subjects above.

    // One flag of the user's permissions row for the library; the column
    // must be one of "FontWorkgroupUserPermissions"'s flags (kInvalidParam).
    // kNotFound (Debug) when the user is no member; false first.
    static TUInt32 GetWorkgroupUserPermission(TDatabasePtr& db, unsigned int userID,
                                              unsigned int workgroupID,
                                              const std::string& strPermissionColumn,
                                              bool& bGranted);
    // The location of each listed face that exists, ascending by id (ids
    // that name no face are left out); emptied first.
    static TUInt32 GetFontLocations(TDatabasePtr& db, const TUInt32Vector& vFontIDs,
                                    std::vector<std::pair<TUInt32, EFontLocationType> >& locations);
    // The faces held directly by the sets, ascending, each once; emptied
    // first.
    static TUInt32 GetFontIDsInSets(TDatabasePtr& db, const TUInt32Vector& vSetIDs, TUInt32Vector& vFontIDs);
    // The faces held by the sets or any set of their trees; emptied first.
    static TUInt32 GetFontIDsInSetTrees(TDatabasePtr& db, const TUInt32Vector& vSetIDs, TUInt32Set& fontIDs);
    // Every face the library holds; emptied first.
    static TUInt32 GetFontIDsInWorkgroup(TDatabasePtr& db, unsigned int workgroupID, TUInt32Set& fontIDs);
    // The faces in the vault with exactly this PostScript name (case and
    // all) and GlyphSeal checksum, ascending; emptied first.
    static TUInt32 GetVaultFaceIDsByIdentity(TDatabasePtr& db, const std::string& strPostScriptName,
                                             TUInt32 nGlyphSeal, TUInt32Vector& vFontIDs);

private:
    GOrchidraSql() = delete;
};
