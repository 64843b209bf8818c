// The chain's last step, and the schema check it ends on: the database is
// compared with a fresh one of this build's schema, as a restore compares an
// archive. Triggers and indexes that differ are replaced by this build's, a
// table with this build's columns but another statement text is rebuilt
// from its definition, and a table with other columns ends the run: no
// step can have meant it.

#include "GOrchidraDatabaseUpgradeManager.h"

#include <map>
#include <set>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GOrchidraSchemaDef.h"
#include "GOrchidraSchemaObjects.h"
#include "GOrchidraSettingsTableDefs.h"
#include "GOrchidraSql.h"
#include "GSqliteResultset.h"
#include "GSqliteTableDef.h"
#include "GUpgradeInternal.h"

using GUpgradeInternal::kLogId;

namespace
{
typedef GOrchidraSchemaObjects::TSchemaObject TSchemaObject;

// A schema object as stored: its real name and statement text.
struct SStoredObject
{
    std::string type;
    std::string name;
    std::string table;
    std::string sql;
};

TUInt32 ReadStoredObjects(GSqliteDatabase& db, std::vector<SStoredObject>& objects)
{
    objects.clear();
    GSqliteResultset rs;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            db.ExecQuery(&rs, "SELECT type, name, tbl_name, sql FROM main.sqlite_master WHERE sql IS NOT NULL;"));
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        SStoredObject object;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(row, 0u, object.type));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(row, 1u, object.name));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(row, 2u, object.table));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(row, 3u, object.sql));
        objects.push_back(object);
    }
    return CoreErrorCodes::kSuccess;
}

bool IsReplaceable(const SStoredObject& object)
{
    return object.type == "trigger" || object.type == "index";
}

// A trigger or index as the restore's comparison sees it.
std::string ComparedForm(const SStoredObject& object)
{
    typedef GOrchidraSchemaObjects O;
    return object.type + '\x1f' + O::NormaliseTriggerNumbers(object.name) + '\x1f' + object.table + '\x1f' +
           O::NormaliseSqlLayout(O::NormaliseTriggerNumbers(object.sql));
}

// The counters of sets and libraries as this build's triggers keep them:
// member rows, and for sets the activation rows of their faces, permanent
// (user, server, Typekit while active; system always) and temporary (user,
// plug-in, auto and web while active).
const char* const kRecountCounters =
    "UPDATE FontSet SET fontCount = ( SELECT COUNT(*) FROM FontFaceSet WHERE FontFaceSet.FontSet_id = FontSet.id ), "
    "permActiveFontCount = ( SELECT COUNT(*) FROM FontFaceSet JOIN FontActivation ON FontActivation.face_id = "
    "FontFaceSet.FontFace_id WHERE FontFaceSet.FontSet_id = FontSet.id AND ( ( FontActivation.status IN ( '4', '11', "
    "'5' ) AND FontActivation.activationID != 0 ) OR FontActivation.status IN ( '6' ) ) ), "
    "tempActiveFontCount = ( SELECT COUNT(*) FROM FontFaceSet JOIN FontActivation ON FontActivation.face_id = "
    "FontFaceSet.FontFace_id WHERE FontFaceSet.FontSet_id = FontSet.id AND FontActivation.status IN ( '3', '10', "
    "'1', '9', '2' ) AND FontActivation.activationID != 0 ); "
    "UPDATE FontWorkgroup SET fontCount = ( SELECT COUNT(*) FROM FontFaceWorkgroup WHERE "
    "FontFaceWorkgroup.FontWorkgroup_id = FontWorkgroup.id );";

const SStoredObject* FindTable(const std::vector<SStoredObject>& objects, const std::string& name)
{
    for (const SStoredObject& object : objects)
        if (object.type == "table" && object.name == name)
            return &object;
    return nullptr;
}
}  // namespace

TUInt32 GOrchidraDatabaseUpgradeManager::Upgrade1010To1011(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GOrchidraSql::SetSettingsValue(db, GSettingsTableDef::GetScanForCorruptFontsKey(), "true"));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReplaceSchemaObjectsByCurrentSchema(db));
    // Older builds' triggers counted otherwise; counted once afresh, the
    // replaced triggers keep the counters true from here on.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecNonQuery(kRecountCounters));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->SetSchemaVersion(1011));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraDatabaseUpgradeManager::ReplaceSchemaObjectsByCurrentSchema(TDatabasePtr& db)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, db != nullptr, CoreErrorCodes::kInvalidParam);
    // The comparison must see every index the steps made.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CreateDeferredIndexes(db));
    boost::shared_ptr<GOrchidraSchemaDef> schemaDef(new GOrchidraSchemaDef());
    GSqliteDatabase fresh(schemaDef);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, fresh.OpenInMemoryDatabase());
    std::multiset<TSchemaObject> expected;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSchemaObjects::Read(fresh, expected));
    std::vector<SStoredObject> expectedStored;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadStoredObjects(fresh, expectedStored));

    // Tables first: a rebuild brings its own triggers and indexes.
    std::multiset<TSchemaObject> found;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSchemaObjects::Read(*db, found));
    std::vector<SStoredObject> foundStored;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadStoredObjects(*db, foundStored));
    for (const TSchemaObject& object : expected)
    {
        if (std::get<0>(object) != "table")
            continue;
        const std::string& name = std::get<1>(object);
        if (found.count(object) == 0)
        {
            GLogger::GetSharedInstance().LogError(kLogId, "The table %s lacks or has other columns than this build's",
                                                  name.c_str());
            CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, kCannotUpgrade);
        }
        const SStoredObject* have = FindTable(foundStored, name);
        const SStoredObject* want = FindTable(expectedStored, name);
        if (have == nullptr || want == nullptr ||
            GOrchidraSchemaObjects::NormaliseSqlLayout(have->sql) == GOrchidraSchemaObjects::NormaliseSqlLayout(want->sql))
            continue;
        boost::shared_ptr<GSqliteTableDef> tableDef;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, schemaDef->GetTableDefByName(name, tableDef));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReplaceTable(db, name, *tableDef, {}));
    }

    std::set<std::string> wanted;
    for (const SStoredObject& object : expectedStored)
        if (IsReplaceable(object))
            wanted.insert(ComparedForm(object));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadStoredObjects(*db, foundStored));
    std::set<std::string> kept;
    for (const SStoredObject& object : foundStored)
    {
        if (!IsReplaceable(object))
            continue;
        if (wanted.count(ComparedForm(object)) != 0)
        {
            kept.insert(ComparedForm(object));
            continue;
        }
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
                db->ExecNonQuery(object.type == "trigger"
                                     ? GSqliteDatabase::FormatSql("DROP TRIGGER \"%w\";", object.name.c_str())
                                     : GSqliteDatabase::FormatSql("DROP INDEX \"%w\";", object.name.c_str())));
    }
    for (const SStoredObject& object : expectedStored)
        if (IsReplaceable(object) && kept.count(ComparedForm(object)) == 0)
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecNonQuery(object.sql));
    return CoreErrorCodes::kSuccess;
}
