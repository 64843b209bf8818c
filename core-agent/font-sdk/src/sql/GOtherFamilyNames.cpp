#include "GOtherFamilyNames.h"

#include <sys/stat.h>

#include <memory>
#include <set>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystemSpec.h"
#include "GLogger.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFontMetaData.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteColumnDef.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GSqliteSchemaDef.h"
#include "GSqliteTableDef.h"
#include "GStringUtils.h"

namespace
{
const char* const kLogId = "Database";
const char* const kTable = "OtherFamilyName";
// The name with its ASCII letters in lower case: matched as the family
// look-ups match families (LIKE), through the table's own index.
const char* const kName = "name";
const char* const kPostScriptName = "postscript_name";
const char* const kGlyphSeal = "glyphseal_chk";

boost::shared_ptr<GSqliteSchemaDef> Schema()
{
    static const boost::shared_ptr<GSqliteSchemaDef> sSchema = []
    {
        boost::shared_ptr<GSqliteSchemaDef> schema(new GSqliteSchemaDef());
        boost::shared_ptr<GSqliteTableDef> table(new GSqliteTableDef(kTable));
        table->AddColumnDef(
            new GSqliteStringColumnDef(kName, GSqliteColumnDef::eNotNull, GSqliteColumnDef::eNotUnique));
        table->AddColumnDef(
            new GSqliteStringColumnDef(kPostScriptName, GSqliteColumnDef::eNotNull, GSqliteColumnDef::eNotUnique));
        table->AddColumnDef(
            new GSqliteIntColumnDef(kGlyphSeal, GSqliteColumnDef::eNotNull, GSqliteColumnDef::eNotUnique));
        // Led by the name: the look-ups' index.
        table->AddClusteredUniqueConstraint({kName, kPostScriptName, kGlyphSeal});
        schema->AddTableDef(table);
        return schema;
    }();
    return sSchema;
}

TUInt32 OpenBeside(const std::string& databasePath, GSqliteDatabase& db)
{
    return db.Open(GFileSystemSpec(GOtherFamilyNames::PathBeside(databasePath)), false,
                   GSqliteDatabase::kOpenMode_Defensive);
}
}  // namespace

std::vector<std::string> GOtherFamilyNames::Kept(const std::string& family, const std::vector<std::string>& names)
{
    std::set<std::string> seen = {GStringUtils::OSToLowerCase(family)};
    std::vector<std::string> kept;
    for (const std::string& name : names)
    {
        if (kept.size() == kMaxNames)
            break;
        if (name.empty() || name.size() > kMaxNameBytes)
            continue;
        if (seen.insert(GStringUtils::OSToLowerCase(name)).second)
            kept.push_back(name);
    }
    return kept;
}

std::string GOtherFamilyNames::PathBeside(const std::string& databasePath)
{
    return GOrchidraConfig::GetFamilyNamesPathBeside(databasePath);
}

TUInt32 GOtherFamilyNames::Record(const std::string& databasePath, const std::vector<const SFontMetaData*>& faces)
{
    bool any = false;
    for (const SFontMetaData* face : faces)
        any = any || (face != nullptr && !face->vOtherFamilyNames.empty() && !face->strPostScriptName.empty());
    if (!any)
        return CoreErrorCodes::kSuccess;
    boost::shared_ptr<GSqliteDatabase> db(new GSqliteDatabase(Schema()));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OpenBeside(databasePath, *db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->EnableWriteAheadLogging());
    GScopedSqliteTransaction transaction;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            transaction.Begin(db, kTransactionType_Immediate, GScopedSqliteTransaction::kChangeRecordingMode_Never));
    const std::string sql = std::string("INSERT OR IGNORE INTO ") + kTable + " ( " + kName + ", " + kPostScriptName +
                            ", " + kGlyphSeal + " ) VALUES ( ?1, ?2, ?3 ) ;";
    for (const SFontMetaData* face : faces)
        if (face != nullptr && !face->strPostScriptName.empty())
            for (const std::string& name : face->vOtherFamilyNames)
                CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                        db->ExecNonQuery(
                            sql, {GSqliteBindValue(GStringUtils::OSToLowerCase(name)),
                                  GSqliteBindValue(face->strPostScriptName), GSqliteBindValue(face->nGlyphSeal)}));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, transaction.Commit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOtherFamilyNames::FacesNamed(const std::string& databasePath, const std::vector<std::string>& names,
                                      std::map<std::string, std::vector<SFace>>& faces)
{
    faces.clear();
    // A thread's look-ups share a connection while the file stays the same
    // file: a document's opening asks many times.
    struct SOpenFile
    {
        std::string path;
        dev_t device = 0;
        ino_t inode = 0;
        std::unique_ptr<GSqliteDatabase> db;
    };
    thread_local SOpenFile tOpen;
    struct stat info;
    const std::string path = PathBeside(databasePath);
    if (names.empty() || ::stat(path.c_str(), &info) != 0)
    {
        tOpen.db.reset();
        return CoreErrorCodes::kSuccess;
    }
    if (!tOpen.db || tOpen.path != path || tOpen.device != info.st_dev || tOpen.inode != info.st_ino)
    {
        tOpen.db.reset();
        auto opened = std::make_unique<GSqliteDatabase>(Schema());
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OpenBeside(databasePath, *opened));
        tOpen = {path, info.st_dev, info.st_ino, std::move(opened)};
    }
    GSqliteDatabase& db = *tOpen.db;
    // One more row than a name may have tells a name that has too many; the
    // limit holds whatever the file holds.
    const std::string sql = std::string("SELECT ") + kPostScriptName + ", " + kGlyphSeal + " FROM " + kTable +
                            " WHERE " + kName + " = ?1 ORDER BY " + kPostScriptName + ", " + kGlyphSeal + " LIMIT " +
                            std::to_string(kMaxFacesOfName + 1) + " ;";
    for (const std::string& name : names)
    {
        if (name.empty() || name.size() > kMaxNameBytes || faces.count(name) != 0)
            continue;
        GSqliteResultset rs;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                db.ExecQuery(&rs, sql, {GSqliteBindValue(GStringUtils::OSToLowerCase(name))}));
        if (rs.GetRowCount() == 0 || rs.GetRowCount() > kMaxFacesOfName)
            continue;
        std::vector<SFace>& named = faces[name];
        for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
        {
            SFace face;
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(row, 0u, face.postScriptName));
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(row, 1u, face.glyphSeal));
            named.push_back(std::move(face));
        }
    }
    return CoreErrorCodes::kSuccess;
}
