// The chain on the fixture databases of the start versions (made by plain
// SQLite from the hand-written manifests): every start version whose steps
// this program carries ends on this build's schema, with each step's change
// to the rows done and the counters true.

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GDateTime.h"
#include "GFileSystem.h"
#include "GOrchidraConfig.h"
#include "GOrchidraDatabaseUpgradeManager.h"
#include "GOrchidraSchemaDef.h"
#include "GOrchidraSchemaObjects.h"
#include "GSmartSetQuery.h"
#include "GSqliteColumnDef.h"
#include "OrchidraSchemaTestSupport.h"
#include "SchemaHistoryFixture.h"
#include "SfTestFonts.h"

namespace
{
typedef GOrchidraDatabaseUpgradeManager M;

class VaultUpgradeManager : public GOrchidraDatabaseUpgradeManager
{
public:
    explicit VaultUpgradeManager(const std::string& root) : m_root(root) {}
    TUInt32 GetVaultRoot(GFileSystemSpec& vaultRoot) override
    {
        vaultRoot = m_root;
        return CoreErrorCodes::kSuccess;
    }

private:
    GFileSystemSpec m_root;
};

const char* const kAfterQuery =
    "<custom-find criteria=\"All\"><query-term target=\"date-added\" operator=\"GreaterThan\" value=\"2016-03-01\"/>"
    "<query-term target=\"date-added\" operator=\"LessThan\" value=\"2016-06-01\"/></custom-find>";
const char* const kEpochQuery =
    "<custom-find criteria=\"All\"><query-term target=\"date-added\" operator=\"GreaterThan\" "
    "value=\"1970-01-01\"/></custom-find>";
const char* const kEarliestDate = "2025-12-31T00:00:00.000Z";
const char* const kShortFontFolder = "SA/l/OTPS";
const char* const kLongFontFolder = "SA/local/OpenType - PS";

// Whether a start version's vault still has the long folder names: until
// 64, and at 62 and a 68 that came from it, which the step from 68 shortens.
bool HasLongVaultFolders(int version)
{
    return version < 71 && version != 64;
}

// Rows every start version gets beside its canonical ones: empty attribute
// names, smart sets with date conditions (one that cannot move), a second
// library that face 1 joined earlier, face 2 in no library.
std::string ExtraRows(int version)
{
    std::string sql =
        "INSERT INTO FontStyle (id, style) VALUES (2, '-- 1'), (4, ''), (9, '  '), (12, char(9));"
        "INSERT INTO FontClassification (id, value) VALUES (5, '');"
        "INSERT INTO FontKeyword (id, keyword) VALUES (3, 'Bold ');"
        "INSERT INTO FontWorkgroup (id, name, type) VALUES (2, 'Earlier', '1');"
        "DELETE FROM FontFaceWorkgroup WHERE FontFace_id = 2;";
    sql += GSqliteDatabase::FormatSql(
        "INSERT INTO FontSmartSet (id, name, query_terms) VALUES (21, 'After', %Q), (22, 'Epoch', %Q);", kAfterQuery,
        kEpochQuery);
    if (version < 1005)
        sql += GSqliteDatabase::FormatSql(
            "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id, date_added) VALUES (1, 2, %Q);",
            kEarliestDate);
    else
        sql += "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (1, 2);";
    // Face 1's file in the vault, under the folder names of its version;
    // its folder filled again from 111 on, first made at 91.
    const std::string folder = HasLongVaultFolders(version) ? kLongFontFolder : kShortFontFolder;
    sql += "UPDATE AssetFile SET local_path = '" + folder + "/FamilyA-Regular.otf'";
    if (version >= 91)
        sql += std::string(", local_dir = '") + (version < 111 ? "stale" : kShortFontFolder) + "'";
    sql += ";";
    // Values the steps before 94 give their new columns, or keep: each set
    // from the version on which the column exists.
    sql +=
        "UPDATE User SET serverGlobalChangeNumber = 42, serverDatastoreID = 'ds-1';"
        "UPDATE FontFace SET fontLocation = '6' WHERE id = 2;"
        "INSERT INTO FontWorkgroupUserPermissions (canAddFonts) SELECT 1 WHERE NOT EXISTS ( SELECT 1 FROM "
        "FontWorkgroupUserPermissions );";
    sql += version < 91 ? "UPDATE User SET systemFontManagementEnabled = 1;"
                        : "UPDATE User SET systemFontManagementSetting = 2;"
                          "UPDATE FontWorkgroupUserPermissions SET canActivateFonts = 0;"
                          "UPDATE Server SET isFontLicensingEnabled = 0;"
                          "UPDATE FontFace SET win_full_name = 'Windows ' || full_name;";
    sql += GSqliteDatabase::FormatSql(
        "INSERT INTO ServerSession (user_id, server_id, session_uuid, online_state%s) VALUES (1, 1, 'session-1', 1%s);",
        version < 68 ? "" : ", last_offline", version < 68 ? "" : ", '2025-06-06T00:00:00.000Z'");
    if (version >= 68)
        sql += "UPDATE FontWorkgroupUserPermissions SET canCreateServerPermActiveSets = 1;";
    if (version >= 71)
        sql += "UPDATE AllowedSystemFonts SET serverAssignedUuid = 'asf-1', serverAssignedVersion = 3;";
    if (version >= 74)
        sql += "UPDATE User SET disableStartupSets = 1, dateLastReplicated = '2025-05-05T00:00:00.000Z';";
    if (version >= 77)
        sql += "UPDATE FontFaceWorkgroup SET webFontUUID = 'w-' || FontWorkgroup_id;";
    if (version >= 80)
        sql += "UPDATE FontSet SET appIdentifier = 'app';";
    if (version >= 94)
        sql += "UPDATE FontFace SET gwf = 'g-' || id;";
    return sql;
}

std::vector<std::string> Column(GSqliteDatabase& db, const std::string& sql)
{
    std::vector<std::string> values;
    for (const std::vector<std::string>& row : QueryRows(db, sql))
        values.push_back(row.at(0));
    return values;
}

std::string Terms(GSqliteDatabase& db, int smartSetID)
{
    GSmartSetQuery query;
    const std::string xml =
        QueryText(db, "SELECT query_terms FROM FontSmartSet WHERE id = " + std::to_string(smartSetID));
    if (query.SetFromXMLString(xml) != 0)
        return "{unparsed}";
    std::string out;
    for (const GSmartSetQuery::SQueryTerm& term : query.GetQueryTerms())
        out += std::to_string(term.queryOperator) + ":" + term.valueText + ";";
    return out;
}

class UpgradeChainTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
        m_folder = FmTestMakeTempFolder("upgrade-chain");
        m_vault = m_folder + "/vault";
        ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(GFileSystemSpec(m_vault), true));
    }

    // The fixture of a start version with the rows given, at a path of its own.
    std::string MakeStartDatabase(const std::string& version, const std::string& extraRows)
    {
        const std::string path = m_folder + "/start-" + version + ".db";
        std::remove(path.c_str());
        std::string error;
        EXPECT_TRUE(SchemaHistory::BuildDatabase(version, path, error)) << error;
        sqlite3* db = nullptr;
        EXPECT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
        EXPECT_TRUE(SchemaHistory::Exec(db, extraRows, error)) << error;
        sqlite3_close(db);
        return path;
    }

    TUInt32 Upgrade(const std::string& path)
    {
        VaultUpgradeManager manager(m_vault);
        return manager.UpgradeSchema(GFileSystemSpec(path));
    }

    size_t Backups()
    {
        const std::string folder = m_vault + "/backups";
        return GFileSystem::OSDoesDirectoryExist(GFileSystemSpec(folder)) ? FmTestFolderNames(folder).size() : 0;
    }

    std::string m_folder;
    std::string m_vault;
};

// The objects of a fresh database of this build, by the restore's
// comparison, and its table statements.
struct SFreshSchema
{
    std::multiset<GOrchidraSchemaObjects::TSchemaObject> objects;
    std::vector<std::vector<std::string>> tables;
};

SFreshSchema FreshSchema()
{
    SFreshSchema fresh;
    GSqliteDatabase db(boost::shared_ptr<GSqliteSchemaDef>(new GOrchidraSchemaDef()));
    EXPECT_EQ(0u, db.OpenInMemoryDatabase());
    EXPECT_EQ(0u, GOrchidraSchemaObjects::Read(db, fresh.objects));
    fresh.tables = QueryRows(db,
                             "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT LIKE "
                             "'sqlite_%' ORDER BY name");
    return fresh;
}

// What the steps before 94 leave in the columns that 1011 still has, and
// the vault's short folder names.
void ExpectWhatTheStepsBefore94Did(GSqliteDatabase& db, int version, const std::string& vault,
                                   const std::string& runStart)
{
    const bool to91 = version < 91;
    EXPECT_EQ((TestRows{{to91 ? "0" : "42", to91 ? "" : "ds-1", to91 ? "0" : "2", version < 74 ? "0" : "1",
                         version < 74 ? "" : "2025-05-05T00:00:00.000Z"}}),
              QueryRows(db,
                        "SELECT serverGlobalChangeNumber, serverDatastoreID, systemFontManagementSetting, "
                        "disableStartupSets, dateLastReplicated FROM User"));
    // A session stored before 68 counts as offline since the upgrade.
    const std::string lastOffline = QueryText(db, "SELECT last_offline FROM ServerSession");
    if (version < 68)
    {
        EXPECT_LE(runStart, lastOffline);
        EXPECT_TRUE(GDateTime(lastOffline).GetAsISO8601String(true) == lastOffline) << lastOffline;
    }
    else
        EXPECT_EQ("2025-06-06T00:00:00.000Z", lastOffline);
    EXPECT_EQ(
        (TestRows{{version < 68 ? "0" : "1", to91 ? "1" : "0"}}),
        QueryRows(db, "SELECT canCreateServerPermActiveSets, canActivateFonts FROM FontWorkgroupUserPermissions"));
    // The tables of 68 start empty; those of a file at 68 take the server
    // columns of 71.
    EXPECT_EQ((version < 68 ? TestRows()
                            : TestRows{{"Helvetica.ttc", version < 71 ? "" : "asf-1", version < 71 ? "0" : "3"}}),
              QueryRows(db, "SELECT fileName, serverAssignedUuid, serverAssignedVersion FROM AllowedSystemFonts"));
    EXPECT_EQ((version < 68 ? TestRows() : TestRows{{"1", "lastView", "list"}}),
              QueryRows(db, "SELECT UserSettings_id, key, value FROM UserSettings"));
    EXPECT_EQ(to91 ? "1" : "0", QueryText(db, "SELECT isFontLicensingEnabled FROM Server WHERE id = 1"));
    EXPECT_EQ((TestRows{{to91 ? "Family A Regular" : "Windows Family A Regular", version < 94 ? "{null}" : "g-1", "0"},
                        {to91 ? "Family A Bold" : "Windows Family A Bold", version < 94 ? "{null}" : "g-2",
                         version <= 64 && version != 62 ? "3" : "0"}}),
              QueryRows(db, "SELECT win_full_name, gwf, system_font_kind FROM FontFace ORDER BY id"));
    EXPECT_EQ((TestRows{{version < 77 ? "" : "w-1"}, {version < 77 ? "" : "w-2"}}),
              QueryRows(db, "SELECT webFontUUID FROM FontFaceWorkgroup ORDER BY FontWorkgroup_id"));
    EXPECT_EQ(version < 80 ? "" : "app", QueryText(db, "SELECT appIdentifier FROM FontSet"));
    EXPECT_EQ((TestRows{{"4", "text"}}), QueryRows(db, "SELECT status, typeof(status) FROM FontActivation"));
    EXPECT_EQ(std::string(kShortFontFolder) + "/FamilyA-Regular.otf",
              QueryText(db, "SELECT local_path FROM AssetFile"));
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(vault + "/" + kShortFontFolder + "/FamilyA-Regular.otf")));
    EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(GFileSystemSpec(vault + "/SA/local")));
}

TEST_F(UpgradeChainTest, EveryCarriedStartVersionEndsOnThisBuildsSchemaWithItsRowsMoved)
{
    const char* const versions[] = {"1010", "1008", "1007", "1006", "1005", "1004", "112", "111", "110", "108",
                                    "107",  "98",   "97",   "94",   "93",   "91",   "80",  "77",  "76",  "75",
                                    "74",   "72",   "71",   "68",   "64",   "63",   "62",  "59",  "57"};
    const SFreshSchema fresh = FreshSchema();
    for (const char* versionText : versions)
    {
        SCOPED_TRACE(versionText);
        const int version = std::stoi(versionText);
        SetUp();
        ASSERT_TRUE(M().CanUpgradeFrom(version));
        const std::string path = MakeStartDatabase(versionText, ExtraRows(version));
        // The file names the face anew: the rescan before 97 takes it.
        const std::string fontFolder =
            m_vault + "/" + (HasLongVaultFolders(version) ? kLongFontFolder : kShortFontFolder);
        ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(GFileSystemSpec(fontFolder), true));
        SfWriteFile(fontFolder + "/FamilyA-Regular.otf",
                    SfWithNameTexts(SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf"),
                                    {{4, U"Family A Renamed"}, {6, U"FamilyA-Regular"}}));
        const std::string runStart = GDateTime().GetAsISO8601String(true);
        ASSERT_EQ(0u, Upgrade(path));
        EXPECT_EQ(1u, Backups());

        GSqliteDatabase db;
        ASSERT_EQ(0u, db.Open(GFileSystemSpec(path), false));
        EXPECT_EQ(1011, QueryNumber(db, "PRAGMA user_version"));
        EXPECT_EQ("ok", QueryText(db, "PRAGMA integrity_check"));

        // This build's schema, by the restore's comparison and by text.
        std::multiset<GOrchidraSchemaObjects::TSchemaObject> objects;
        ASSERT_EQ(0u, GOrchidraSchemaObjects::Read(db, objects));
        EXPECT_TRUE(objects == fresh.objects);
        const TestRows tables = QueryRows(db,
                                          "SELECT name, sql FROM sqlite_master WHERE type = 'table' AND name NOT "
                                          "LIKE 'sqlite_%' ORDER BY name");
        ASSERT_EQ(fresh.tables.size(), tables.size());
        for (size_t i = 0; i < tables.size(); ++i)
        {
            EXPECT_EQ(fresh.tables[i][0], tables[i][0]);
            EXPECT_EQ(GOrchidraSchemaObjects::NormaliseSqlLayout(fresh.tables[i][1]),
                      GOrchidraSchemaObjects::NormaliseSqlLayout(tables[i][1]))
                << tables[i][0];
        }

        // Favourites: a row of no particular user for a flag of 97 and 98;
        // none before the flag came.
        const TestRows favourites = version < 97 ? TestRows() : TestRows{{"1", version < 107 ? "0" : "1", "1"}};
        EXPECT_EQ(favourites, QueryRows(db, "SELECT FontFace_id, User_id, is_favorite FROM Favorite"));
        // The earliest date a face joined a library; none keeps the empty one.
        EXPECT_EQ((std::vector<std::string>{version < 1005 ? kEarliestDate : "2026-01-02T03:04:05.000Z",
                                            version < 1005 ? "" : "2026-01-02T03:04:06.000Z"}),
                  Column(db, "SELECT date_added FROM FontFace ORDER BY id"));
        // One classification and one foundry link per face, from its columns.
        const std::vector<std::string> links =
            version < 1006 ? std::vector<std::string>{"1|1", "2|1"} : std::vector<std::string>{"1|1"};
        EXPECT_EQ(links, Column(db,
                                "SELECT FontFace_id || '|' || FontClassification_id FROM FontFaceClassification "
                                "ORDER BY FontFace_id"));
        EXPECT_EQ(links, Column(db,
                                "SELECT FontFace_id || '|' || FontFoundry_id FROM FontFaceFoundry ORDER BY "
                                "FontFace_id"));
        // Empty names become "-- n", each table counted on its own.
        const bool renamed = version < 1007;
        EXPECT_EQ((std::vector<std::string>{"Bold", "-- 1", renamed ? "-- 2" : "", renamed ? "-- 3" : "  ",
                                            renamed ? "-- 4" : "\t"}),
                  Column(db, "SELECT style FROM FontStyle ORDER BY id"));
        EXPECT_EQ(renamed ? "-- 1" : "", QueryText(db, "SELECT value FROM FontClassification WHERE id = 5"));
        EXPECT_EQ("Bold ", QueryText(db, "SELECT keyword FROM FontKeyword WHERE id = 3"));
        // "Added after" one day back; a date that cannot move and a text
        // that does not parse keep their sets as they were.
        const bool moved = version < 1010;
        EXPECT_EQ(moved ? "6:2016-02-29;7:2016-06-01;" : "6:2016-03-01;7:2016-06-01;", Terms(db, 21));
        EXPECT_EQ("6:1970-01-01;", Terms(db, 22));
        EXPECT_EQ("<query/>", QueryText(db, "SELECT query_terms FROM FontSmartSet WHERE name = 'Recent'"));
        EXPECT_EQ(5, QueryNumber(db, "SELECT COUNT(*) FROM FontSmartSet WHERE isLocked = 1"));
        EXPECT_EQ("true", QueryText(db, "SELECT value FROM Settings WHERE key = 'ScanForCorruptFonts'"));
        // What the other steps add.
        EXPECT_EQ("0", QueryText(db, "SELECT enforcement_mode FROM FontLicense"));
        EXPECT_EQ("{null}", QueryText(db, "SELECT font_identifier FROM AssetFile"));
        EXPECT_EQ(kShortFontFolder, QueryText(db, "SELECT local_dir FROM AssetFile"));
        ExpectWhatTheStepsBefore94Did(db, version, m_vault, runStart);
        EXPECT_EQ((std::vector<std::string>{version < 97 ? "Family A Renamed" : "Family A Regular", "Family A Bold"}),
                  Column(db, "SELECT display_name FROM FontFace ORDER BY id"));
        EXPECT_EQ((std::vector<std::string>{"0", "0"}),
                  Column(db, "SELECT uploaded FROM FontFaceWorkgroup ORDER BY FontWorkgroup_id"));
        EXPECT_EQ(0, QueryNumber(db,
                                 "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE '%\\_upgrade' ESCAPE '\\' "
                                 "OR name IN ('TempDatesAdded', 'idx_temp_fontface')"));

        // Counters true, and kept by this build's triggers from here on.
        EXPECT_EQ((TestRows{{"1", "1", "0"}}),
                  QueryRows(db, "SELECT fontCount, permActiveFontCount, tempActiveFontCount FROM FontSet"));
        EXPECT_EQ((std::vector<std::string>{"1", "1"}), Column(db, "SELECT fontCount FROM FontWorkgroup ORDER BY id"));
        ASSERT_EQ(0u, db.ExecNonQuery("INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (2, 1);"
                                      "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (2, 1);"));
        EXPECT_EQ("2", QueryText(db, "SELECT fontCount FROM FontSet"));
        EXPECT_EQ("2", QueryText(db, "SELECT fontCount FROM FontWorkgroup WHERE id = 1"));
    }
}

// A manager whose chain ends at 94, to see what the steps before it leave
// in the columns that later steps drop.
class UpgradeTo94Manager : public VaultUpgradeManager
{
public:
    using VaultUpgradeManager::VaultUpgradeManager;
    TUInt32 GetSdkSchemaVersion() override { return 94; }
};

// Every start version before 94 reaches the layouts a file of 94 has, by the
// restore's comparison, with the values the steps give their new columns.
TEST_F(UpgradeChainTest, EveryStartVersionBefore94ReachesTheLayoutsOf94)
{
    std::multiset<GOrchidraSchemaObjects::TSchemaObject> layoutsOf94;
    {
        GSqliteDatabase db;
        ASSERT_EQ(0u, db.Open(GFileSystemSpec(MakeStartDatabase("94", "")), false));
        ASSERT_EQ(0u, GOrchidraSchemaObjects::Read(db, layoutsOf94));
    }
    const char* const versions[] = {"93", "91", "80", "77", "76", "75", "74", "72",
                                    "71", "68", "64", "63", "62", "59", "57"};
    for (const char* versionText : versions)
    {
        SCOPED_TRACE(versionText);
        const int version = std::stoi(versionText);
        SetUp();
        const std::string path = MakeStartDatabase(versionText, "");
        UpgradeTo94Manager manager(m_vault);
        ASSERT_EQ(0u, manager.UpgradeSchema(GFileSystemSpec(path)));
        GSqliteDatabase db;
        ASSERT_EQ(0u, db.Open(GFileSystemSpec(path), false));
        EXPECT_EQ(94, QueryNumber(db, "PRAGMA user_version"));
        std::multiset<GOrchidraSchemaObjects::TSchemaObject> objects;
        ASSERT_EQ(0u, GOrchidraSchemaObjects::Read(db, objects));
        EXPECT_TRUE(objects == layoutsOf94);
        for (const auto& object : objects)
            if (layoutsOf94.count(object) == 0)
                ADD_FAILURE() << "not of 94: " << std::get<1>(object) << " " << std::get<3>(object);
        for (const auto& object : layoutsOf94)
            if (objects.count(object) == 0)
                ADD_FAILURE() << "missing: " << std::get<1>(object) << " " << std::get<3>(object);

        EXPECT_EQ((TestRows{{"0", "", "{null}", "0"}, {"0", "", "{null}", "0"}}),
                  QueryRows(db, "SELECT font_price, da, gwf, blacklist_scope FROM FontFace ORDER BY id"));
        // Libraries of 77 and older are not offered for web use.
        EXPECT_EQ((TestRows{{"1", "text", "", "0", "0", "1", version < 80 ? "0" : "1"}}),
                  QueryRows(db,
                            "SELECT type, typeof(type), sites, price, usage, subsetting, enabled FROM "
                            "FontWorkgroup"));
        EXPECT_EQ("0", QueryText(db, "SELECT compliance_status FROM AssetFile"));
        EXPECT_EQ("/vault/1", QueryText(db, "SELECT local_dir FROM AssetFile"));
    }
}

// Fonts allowed on no server (NULL until 68) are allowed on server 0 from
// 71 on, once for each name.
TEST_F(UpgradeChainTest, AllowedSystemFontsOfNoServerTakeServerZero)
{
    const std::string path = MakeStartDatabase(
        "68",
        "DELETE FROM AllowedSystemFonts; INSERT INTO AllowedSystemFonts (fileName, Server_id) VALUES ('A', NULL), "
        "('A', NULL), ('B', NULL), ('B', 0), ('C', 1), ('C', NULL);");
    UpgradeTo94Manager manager(m_vault);
    ASSERT_EQ(0u, manager.UpgradeSchema(GFileSystemSpec(path)));
    GSqliteDatabase db;
    ASSERT_EQ(0u, db.Open(GFileSystemSpec(path), false));
    EXPECT_EQ((TestRows{{"A", "0"}, {"B", "0"}, {"C", "0"}, {"C", "1"}}),
              QueryRows(db, "SELECT fileName, server_id FROM AllowedSystemFonts ORDER BY fileName, server_id"));
}

// A type-2 server has no place in 1004's table: the run stops there and
// leaves the file as it was.
TEST_F(UpgradeChainTest, ServerOfTypeTwoStopsTheRunBefore1004)
{
    const char* const versions[] = {"112", "107", "98"};
    for (const char* versionText : versions)
    {
        SCOPED_TRACE(versionText);
        SetUp();
        const std::string path = MakeStartDatabase(versionText, "UPDATE Server SET type = 2;");
        std::string before;
        ASSERT_TRUE(SchemaHistory::ReadText(path, before));
        EXPECT_NE(0u, Upgrade(path));
        std::string after;
        ASSERT_TRUE(SchemaHistory::ReadText(path, after));
        EXPECT_TRUE(before == after);
        EXPECT_EQ(1u, Backups());
    }
}

// The file's own guard triggers may carry any number the process that made
// them reached; the new tables' guards of 1006 are numbered above them,
// whatever this process's counter says.
TEST_F(UpgradeChainTest, GuardTriggersOf1006AreNumberedAboveTheFilesOwn)
{
    const unsigned int counters[] = {0, 250, 800};
    const SFreshSchema fresh = FreshSchema();
    for (const unsigned int counter : counters)
    {
        SCOPED_TRACE(counter);
        SetUp();
        const std::string path = MakeStartDatabase("1005", "");
        {
            // Guards on the faces numbered from 0 to 500, as a file of a
            // long-running process may hold: every number where the new
            // guards of a counter below would fall, and the highest.
            GSqliteDatabase db;
            ASSERT_EQ(0u, db.Open(GFileSystemSpec(path), false));
            std::string sql;
            for (unsigned int n = 0; n <= 500; ++n)
            {
                if (!(n < 80 || (n >= 250 && n < 330) || n == 500))
                    continue;
                const std::string name = "fkc_FontFace_id_delete_" + std::to_string(n);
                if (QueryNumber(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = '" + name + "'") == 0)
                    sql += "CREATE TRIGGER " + name +
                           " BEFORE DELETE ON FontFace FOR EACH ROW BEGIN SELECT RAISE "
                           "( ABORT, 'in use' ) WHERE OLD.id < 0 ; END ; ";
            }
            ASSERT_EQ(0u, db.ExecNonQuery(sql));
        }
        GSqliteForeignKeyColumnDef::sSequenceNum.store(counter);
        ASSERT_EQ(0u, Upgrade(path));
        GSqliteDatabase db;
        ASSERT_EQ(0u, db.Open(GFileSystemSpec(path), false));
        EXPECT_EQ(1011, QueryNumber(db, "PRAGMA user_version"));
        std::multiset<GOrchidraSchemaObjects::TSchemaObject> objects;
        ASSERT_EQ(0u, GOrchidraSchemaObjects::Read(db, objects));
        EXPECT_TRUE(objects == fresh.objects);
        const std::vector<std::string> numbers =
            Column(db,
                   "SELECT substr(name, length(rtrim(name, '0123456789')) + 1) FROM sqlite_master WHERE name "
                   "LIKE 'fkc_FontFaceClassification_%'");
        ASSERT_FALSE(numbers.empty());
        for (const std::string& number : numbers)
        {
            EXPECT_GT(std::stoul(number), 500u) << number;
            EXPECT_GE(std::stoul(number), counter) << number;
        }
    }
}
// Each "added after" condition moves back a day, as a date alone; other
// conditions, locked sets and sets changed later stay; a set that cannot be
// read or moved is left whole, and the repair goes on with the next.
TEST_F(UpgradeChainTest, DateConditionsOfSmartSetsMoveBackOneDay)
{
    auto xml = [](const std::string& terms) { return "<custom-find criteria=\"All\">" + terms + "</custom-find>"; };
    auto term = [](const char* target, const char* op, const char* value)
    { return std::string("<query-term target=\"") + target + "\" operator=\"" + op + "\" value=\"" + value + "\"/>"; };
    const struct
    {
        int id;
        std::string query;
        const char* extra;  // columns of the row
        const char* terms;  // afterwards; null: the stored text unchanged
    } cases[] = {
        {31, xml(term("date-added", "GreaterThan", "2016-03-01") + term("date-added", "LessThan", "2016-06-01")), "",
         "6:2016-02-29;7:2016-06-01;"},
        {32, xml(term("date-added", "GreaterThan", "2015-07-14T10:20:30.000Z")), "", "6:2015-07-13;"},
        {33, xml(term("date-added", "GreaterThan", "1970-01-02")), "", "6:1970-01-01;"},
        {34, xml(term("date-added", "GreaterThan", "2099-12-31")), "", "6:2099-12-30;"},
        {35, xml(term("date-added", "Contains", "Recent") + term("display-name", "GreaterThan", "M")), "", nullptr},
        {36, xml(term("date-added", "GreaterThan", "2016-03-01")), "locked", nullptr},
        {37, xml(term("date-added", "GreaterThan", "2016-03-01")), "later", nullptr},
        {38, xml(term("date-added", "GreaterThan", "1970-01-01")), "", nullptr},
        {39, xml(term("date-added", "GreaterThan", "2016-03-01") + term("date-added", "GreaterThan", "2100-01-01")), "",
         nullptr},
        {40, xml(term("date-added", "GreaterThan", "soon")), "", nullptr},
        {41, "<custom-find criteria=\"All\"><query-term", "", nullptr},
        {42, xml(term("date-added", "GreaterThan", "2020-01-01")), "", "6:2019-12-31;"},
    };
    std::string rows;
    for (const auto& c : cases)
        rows += GSqliteDatabase::FormatSql(
            "INSERT INTO FontSmartSet (id, name, query_terms, isLocked, date_updated) VALUES (%d, %Q, %Q, %d, %Q);",
            c.id, ("Set " + std::to_string(c.id)).c_str(), c.query.c_str(), std::string(c.extra) == "locked" ? 1 : 0,
            std::string(c.extra) == "later" ? "2999-01-01T00:00:00.000Z" : "2001-01-01T00:00:00.000Z");
    const std::string path = MakeStartDatabase("1008", rows);
    M::TDatabasePtr db(new GSqliteDatabase());
    ASSERT_EQ(0u, db->Open(GFileSystemSpec(path), false));
    VaultUpgradeManager manager(m_vault);
    ASSERT_EQ(0u, manager.OSCorrectSmartSetGreaterThenBug_1010(db));
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.id);
        const std::string where = " FROM FontSmartSet WHERE id = " + std::to_string(c.id);
        if (c.terms == nullptr)
        {
            EXPECT_EQ(c.query, QueryText(*db, "SELECT query_terms" + where));
            EXPECT_EQ(std::string(c.extra) == "later" ? "2999-01-01T00:00:00.000Z" : "2001-01-01T00:00:00.000Z",
                      QueryText(*db, "SELECT date_updated" + where));
            continue;
        }
        EXPECT_EQ(c.terms, Terms(*db, c.id));
        EXPECT_EQ("0", QueryText(*db, "SELECT is_uploaded" + where));
        EXPECT_LT("2001-01-01T00:00:00.000Z", QueryText(*db, "SELECT date_updated" + where));
    }
}
// A step given no connection refuses before it touches anything.
TEST_F(UpgradeChainTest, StepsRefuseAMissingConnection)
{
    typedef TUInt32 (M::*TStep)(M::TDatabasePtr&);
    const TStep steps[] = {&M::Upgrade57To59,
                           &M::Upgrade59To63,
                           &M::Upgrade63To64,
                           &M::UpgradeTo68,
                           &M::Upgrade68To71,
                           &M::Upgrade71To72,
                           &M::Upgrade72To74,
                           &M::Upgrade74To75,
                           &M::Upgrade75To76,
                           &M::Upgrade76To77,
                           &M::Upgrade77To80,
                           &M::Upgrade80To91,
                           &M::Upgrade91To93,
                           &M::Upgrade93To94,
                           &M::Upgrade94To97,
                           &M::Upgrade97To98,
                           &M::Upgrade98To107,
                           &M::Upgrade107To108,
                           &M::Upgrade108To110,
                           &M::Upgrade110To111,
                           &M::Upgrade111To112,
                           &M::Upgrade112To1004,
                           &M::Upgrade1004To1005,
                           &M::Upgrade1005To1006,
                           &M::Upgrade1006To1007,
                           &M::Upgrade1007To1008,
                           &M::Upgrade1008To1010,
                           &M::RenameEmptyAttributes,
                           &M::OSCorrectSmartSetGreaterThenBug_1010};
    VaultUpgradeManager manager(m_vault);
    for (const TStep step : steps)
    {
        M::TDatabasePtr none;
        EXPECT_EQ(CoreErrorCodes::kInvalidParam, (manager.*step)(none));
    }
    std::vector<TUInt32> ids{7};
    M::TDatabasePtr none;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, manager.GetAllFavoriteFontsFromSchema98(none, ids));
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, manager.SetFavoriteFonts_107(none, {1}));
}

// What a file that strays from its version's layout does to the run: a
// missing trigger the step drops stops it with the file as it was; a table
// a step adds without checking may be there already.
TEST_F(UpgradeChainTest, FilesThatStrayFromTheirLayoutStopOrPassAsTheStepsSay)
{
    SchemaHistory::SLayout etags;
    std::string error;
    ASSERT_TRUE(SchemaHistory::ReadLayout("layouts/1006/ReplicationETags.sql", etags, error)) << error;
    const struct
    {
        const char* version;
        std::string edit;
        TUInt32 result;
        int versionAfter;
    } cases[] = {
        {"1004", "DROP TRIGGER {guard};", CoreErrorCodes::kNotFound, 1004},
        {"1005", etags.createTable + etags.indexes.at(0), CoreErrorCodes::kSuccess, 1011},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.version);
        SetUp();
        std::string edit = c.edit;
        const size_t at = edit.find("{guard}");
        const std::string path = MakeStartDatabase(c.version, "");
        {
            GSqliteDatabase db;
            ASSERT_EQ(0u, db.Open(GFileSystemSpec(path), false));
            if (at != std::string::npos)
            {
                // The only trigger that reads the face's family group.
                const std::vector<std::string> names = Column(
                    db, "SELECT name FROM sqlite_master WHERE sql LIKE '%assigned_family_group_id FROM FontFace%'");
                ASSERT_EQ(1u, names.size());
                edit.replace(at, 7, names[0]);
            }
            ASSERT_EQ(0u, db.ExecNonQuery(edit));
        }
        std::string before;
        ASSERT_TRUE(SchemaHistory::ReadText(path, before));
        EXPECT_EQ(c.result, Upgrade(path));
        GSqliteDatabase db;
        ASSERT_EQ(0u, db.Open(GFileSystemSpec(path), false));
        EXPECT_EQ(c.versionAfter, QueryNumber(db, "PRAGMA user_version"));
        if (c.result != 0)
        {
            std::string after;
            ASSERT_TRUE(SchemaHistory::ReadText(path, after));
            EXPECT_TRUE(before == after);
        }
    }
}
}  // namespace
