// Folder names of an export and the making of its folders.

#include "GOrchidraExportFonts.h"

#include "CoreErrorCodes.h"
#include "GAssetStoreInternal.h"
#include "GFileSystem.h"
#include "GFontQuery.h"
#include "GFontSetTableDef.h"
#include "GOrchidraColumnID.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GSqliteSimpleOperator.h"
#include "GStringUtils.h"

#include <boost/make_shared.hpp>

using namespace GAssetStoreInternal;

namespace
{
const char* const kLog = GOrchidraExportFonts::kLogId;

// One name column of the row whose id is given, from a set table.
TUInt32 ReadName(GOrchidraExportFonts::TDatabasePtr& db, const std::string& table, const std::string& column,
                 TUInt32 id, std::string& name)
{
    // Cleared before the first check, so a lookup that fails early leaves an empty name and not
    // the caller's old value.
    name.clear();
    CHK_NULL(kError, kLog, db, CoreErrorCodes::kInvalidParam);
    GSqliteQuery query(false);
    CHK_ERR(kError, kLog, query.AddColumn(column));
    CHK_ERR(kError, kLog, query.AddTableToFromClause(table));
    auto byID = boost::make_shared<GSqliteSimpleOperator>();
    CHK_ERR(kError, kLog, byID->Init(GSqliteSimpleOperator::kOperator_Equals, table, "id", id));
    CHK_ERR(kError, kLog, query.SetRootOperator(byID));
    GSqliteResultset rs;
    CHK_ERR(kError, kLog, db->ExecQuery(query, rs));
    // The id has to match one row. No row gives kNotFound, and several rows give kFatalError,
    // since the name could then be any of them.
    CHK_COND(kError, kLog, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    CHK_COND(kError, kLog, rs.GetRowCount() > 1, CoreErrorCodes::kFatalError);
    CHK_ERR(kError, kLog, rs.GetValue(0, column, name));
    return 0;
}
}  // namespace

// The characters are replaced before the end is stripped, so whitespace that a replacement leaves
// at the end goes too. The result can be empty when nothing usable remains.
std::string GOrchidraExportFonts::CleanUpFolderNameChars(const std::string& name)
{
    return GStringUtils::StripTrailingWhitespace(GFileSystem::ReplaceIllegalFilenameChars(name));
}

// Compares in lower case, so "Fonts" and "fonts" count as one name, as they do on a file system
// that ignores case. This works because InsertNameIntoSet stores names in lower case; an entry
// added to the set directly with capitals would not be found.
bool GOrchidraExportFonts::IsDuplicateName(const TNameSet& names, const std::string& name)
{
    return names.count(GStringUtils::OSToLowerCase(name)) != 0;
}

// Refuses an empty name, so a set filled through here holds no empty entry. Inserting a name that
// is already there changes nothing and still returns 0.
TUInt32 GOrchidraExportFonts::InsertNameIntoSet(TNameSet& names, const std::string& name)
{
    CHK_COND(kError, kLog, name.empty(), CoreErrorCodes::kInvalidParam);
    names.insert(GStringUtils::OSToLowerCase(name));
    return 0;
}

std::string GOrchidraExportFonts::CreateNameWithIndex(const std::string& name, TUInt32 index)
{
    return name + "_" + GStringUtils::AsciiStringFromUnsignedNumber(index);
}

// Swaps the last component of the folder for the indexed name, which gives a sibling and not a
// subfolder: name "Arial", index 2 and folder /out/Arial give /out/Arial_2. Nothing is created on
// disk.
GFileSystemSpec GOrchidraExportFonts::CreateFolderPathWithIndex(const std::string& name, TUInt32 index,
                                                                const GFileSystemSpec& folder)
{
    GFileSystemSpec sibling = folder;
    sibling.RemoveLastPathComponent();
    sibling.AppendPathComponent(CreateNameWithIndex(name, index));
    return sibling;
}

// Looks for a folder in which the file's full path is not yet in exportedPaths, starting with the
// folder itself. With /out/Arial/a.ttf and /out/Arial_1/a.ttf taken, the result is /out/Arial_2.
// The disk is not consulted and the folder is not made; the caller does that with CreateFolder.
TUInt32 GOrchidraExportFonts::FindFolderForDupFilename(const std::string& fileName, const TNameSet& exportedPaths,
                                                       const GFileSystemSpec& folder, GFileSystemSpec& result)
{
    CHK_COND(kError, kLog, fileName.empty(), CoreErrorCodes::kInvalidParam);
    result = folder;
    GFileSystemSpec candidate = folder;
    candidate.AppendPathComponent(fileName);
    // The suffix is put on this unchanged base in each round, so the names run Arial_1, Arial_2
    // and not Arial_1_2.
    const std::string base = folder.GetLastPathComponent();
    for (TUInt32 index = 1; IsDuplicateName(exportedPaths, candidate.GetFullPath()); ++index)
    {
        result = CreateFolderPathWithIndex(base, index, folder);
        candidate = result;
        candidate.AppendPathComponent(fileName);
    }
    return 0;
}

TUInt32 GOrchidraExportFonts::CreateFolder(const GFileSystemSpec& folder)
{
    // A link at the path is never followed into.
    CHK_COND(kError, kLog, OSIsSymbolicLink(folder), GFileSystem::kFileOrDirectoryAlreadyExists);
    const TUInt32 err = GFileSystem::EnsureDirectory(folder);
    // The general error is turned into the export's own code; other codes pass through unchanged.
    CHK_COND(kError, kLog, err == CoreErrorCodes::kError, kCouldNotCreateFolder);
    CHK_ERR(kError, kLog, err);
    return 0;
}

TUInt32 GOrchidraExportFonts::GetFamilyName(TDatabasePtr& db, TUInt32 fontID, std::string& name)
{
    name.clear();
    CHK_NULL(kError, kLog, db, CoreErrorCodes::kInvalidParam);
    GFontQuery query(db);
    CHK_ERR(kError, kLog, query.FontsByIds(std::vector<TUInt32>{fontID}));
    const std::string& column = GOrchidraColumnID::GetFamilyColumnName();
    CHK_ERR(kError, kLog, query.AddColumn(column));
    GSqliteResultset rs;
    CHK_ERR(kError, kLog, db->ExecQuery(query, rs));
    CHK_COND(kError, kLog, rs.GetRowCount() == 0, CoreErrorCodes::kNotFound);
    CHK_COND(kError, kLog, rs.GetRowCount() > 1, CoreErrorCodes::kFatalError);
    CHK_ERR(kError, kLog, rs.GetValue(0, column, name));
    return 0;
}

// Reads the names for a whole pass with one query. A font without a row is no error here: it is
// just absent from the map, and the caller has to check for that.
TUInt32 GOrchidraExportFonts::GetFamilyNames(TDatabasePtr& db, const std::vector<TUInt32>& fontIDs,
                                             std::map<TUInt32, std::string>& names)
{
    names.clear();
    CHK_NULL(kError, kLog, db, CoreErrorCodes::kInvalidParam);
    GFontQuery query(db);
    CHK_ERR(kError, kLog, query.FontsByIds(fontIDs));
    const std::string& idColumn = GOrchidraColumnID::GetFontFaceIdColumnName();
    const std::string& familyColumn = GOrchidraColumnID::GetFamilyColumnName();
    CHK_ERR(kError, kLog, query.AddColumn(idColumn));
    CHK_ERR(kError, kLog, query.AddColumn(familyColumn));
    GSqliteResultset rs;
    CHK_ERR(kError, kLog, db->ExecQuery(query, rs));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        unsigned int id = 0;
        std::string name;
        CHK_ERR(kError, kLog, rs.GetValue(row, idColumn, id));
        CHK_ERR(kError, kLog, rs.GetValue(row, familyColumn, name));
        names[id] = name;
    }
    return 0;
}

TUInt32 GOrchidraExportFonts::CreateFamilyNameFolder(TDatabasePtr& db, TUInt32 fontID,
                                                     const GFileSystemSpec& destination, GFileSystemSpec& folder)
{
    CHK_NULL(kError, kLog, db, CoreErrorCodes::kInvalidParam);
    std::string name;
    CHK_ERR(kError, kLog, GetFamilyName(db, fontID, name));
    return CreateFamilyNameFolder(name, destination, folder);
}

// Families whose names clean up to the same text share one folder, as no index is added here.
// Files that clash inside it are sorted out by ExportFontsToDestinationFolder.
TUInt32 GOrchidraExportFonts::CreateFamilyNameFolder(std::string name, const GFileSystemSpec& destination,
                                                     GFileSystemSpec& folder)
{
    if (name.empty())
        name = "--";
    // The "#" goes first and the "." second, so "#.Foo" becomes "Foo", while ".#Foo" becomes
    // "#Foo". A leading dot would hide the folder on Unix-like systems.
    name = GStringUtils::StripPrecedingString(GStringUtils::StripPrecedingString(name, "#"), ".");
    folder = destination;
    folder.AppendPathComponent(CleanUpFolderNameChars(name));
    CHK_ERR(kError, kLog, CreateFolder(folder));
    return 0;
}

// Gives the name as stored; CreateSetFolder makes it fit for a folder.
TUInt32 GOrchidraExportFonts::GetSetName(TDatabasePtr& db, TUInt32 setID, std::string& name)
{
    return ReadName(db, GFontSetTableDef::GetTableName(), GOrchidraColumnID::GetSetNameColumnName(), setID, name);
}

TUInt32 GOrchidraExportFonts::GetSmartSetName(TDatabasePtr& db, TUInt32 smartSetID, std::string& name)
{
    return ReadName(db, GFontSmartSetTableDef::GetTableName(), GOrchidraColumnID::GetSmartSetNameColumnName(),
                    smartSetID, name);
}

// On entry folder is the parent, on return it is the new set's folder. The names set holds what is
// already used in that parent, so two sets called "Logos" become "Logos" and "Logos_1".
TUInt32 GOrchidraExportFonts::CreateSetFolder(GFileSystemSpec& folder, const std::string& setName, TNameSet& names)
{
    CHK_COND(kError, kLog, setName.empty(), CoreErrorCodes::kInvalidParam);
    std::string chosen = CleanUpFolderNameChars(setName);
    for (TUInt32 index = 1; IsDuplicateName(names, chosen); ++index)
        chosen = CreateNameWithIndex(CleanUpFolderNameChars(setName), index);
    // Recorded before the folder is made, so the next sibling sees the name. A set name that
    // cleans up to nothing is refused here, before folder is changed.
    CHK_ERR(kError, kLog, InsertNameIntoSet(names, chosen));
    folder.AppendPathComponent(chosen);
    CHK_ERR(kError, kLog, CreateFolder(folder));
    return 0;
}
