// The fixture databases of the start versions, made by plain SQLite from
// the manifests alone: each must be a sound file at its version that holds
// its canonical rows.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "FmTestSandbox.h"
#include "SchemaHistoryFixture.h"

using SchemaHistory::One;

TEST(SchemaHistoryManifests, EveryStartVersionBuildsASoundDatabaseWithItsRows)
{
    struct SCase
    {
        const char* version;
        bool bSettings;        // the settings table came at 1010
        const char* libraryTypes;  // the highest library type the version takes
    };
    const SCase cases[] = {
        {"1010", true, "11"},
        {"1008", false, "11"},
        {"1007", false, "10"},
        {"1006", false, "10"},
        {"1005", false, "10"},
        {"1004", false, "10"},
        {"112", false, "9"},
        {"111", false, "9"},
        {"110", false, "9"},
        {"108", false, "8"},
        {"107", false, "8"},
        {"98", false, "8"},
        {"97", false, "8"},
        {"94", false, "8"},
        {"93", false, "8"},
        {"91", false, "7"},
        {"80", false, "6"},
        {"77", false, "6"},
        {"76", false, "6"},
        {"75", false, "6"},
        {"74", false, "6"},
        {"72", false, "6"},
        {"71", false, "6"},
        {"68", false, "6"},
        {"64", false, "6"},
        {"63", false, "6"},
        {"62", false, "6"},
        {"59", false, "6"},
        {"57", false, "6"},
    };
    const std::string folder = FmTestMakeTempFolder("schema-history");
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.version);
        const std::string path = folder + "/start-" + c.version + ".db";
        std::remove(path.c_str());
        std::string error;
        ASSERT_TRUE(SchemaHistory::BuildDatabase(c.version, path, error)) << error;

        sqlite3* db = nullptr;
        ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
        EXPECT_EQ("ok", One(db, "PRAGMA integrity_check"));
        EXPECT_EQ(c.version, One(db, "PRAGMA user_version"));
        EXPECT_EQ("2", One(db, "SELECT COUNT(*) FROM FontFace"));
        // The counter triggers of the layouts ran while the rows went in.
        EXPECT_EQ("2", One(db, "SELECT fontCount FROM FontWorkgroup WHERE id = 1"));
        EXPECT_EQ("1", One(db, "SELECT fontCount FROM FontSet WHERE id = 1"));
        // The classification moved out of the face at 1006, the favourite
        // flag came with it.
        const int version = std::stoi(c.version);
        const bool bLinks = version >= 1006;
        EXPECT_EQ(bLinks ? "1" : "{error}",
                  One(db, "SELECT FontClassification_id FROM FontFaceClassification WHERE FontFace_id = 1"));
        EXPECT_EQ(bLinks ? "{error}" : "1", One(db, "SELECT assigned_classification_id FROM FontFace WHERE id = 1"));
        EXPECT_EQ(bLinks ? "1" : "{error}", One(db, "SELECT is_favorite FROM Favorite"));
        // Attribute values gained their upload state at 1006.
        EXPECT_EQ(bLinks ? "0" : "{error}", One(db, "SELECT uploaded FROM FontStyle"));
        EXPECT_EQ("1", One(db, "SELECT isLocked FROM FontStyle"));
        // Faces kept their assigned family group, and libraries the date
        // a face came, until 1005.
        const bool b1005 = version >= 1005;
        EXPECT_EQ(b1005 ? "{error}" : "1", One(db, "SELECT assigned_family_group_id FROM FontFace WHERE id = 1"));
        EXPECT_EQ(b1005 ? "{error}" : "2026-01-02T03:04:05.000Z",
                  One(db, "SELECT date_added FROM FontFaceWorkgroup WHERE FontFace_id = 1"));
        EXPECT_EQ(c.bSettings ? "0" : "{error}", One(db, "SELECT COUNT(*) FROM Settings"));
        EXPECT_EQ("0", One(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'FontPreviewActivation_fontface_id_idx'"));
        // Guard triggers in the layer's own text, as the steps look for them.
        EXPECT_NE("0", One(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND "
                               "sql LIKE '%VIOLATES FOREIGN KEY CONSTRAINT \"fkc_FontFace_scanned_foundry_id_insert_%'"));
        const int highest = std::stoi(c.libraryTypes);
        for (int type = 9; type <= 12; ++type)
        {
            SCOPED_TRACE(type);
            const std::string insert =
                "INSERT INTO FontWorkgroup (name, type) VALUES ('L', '" + std::to_string(type) + "')";
            EXPECT_EQ(type <= highest, SchemaHistory::Exec(db, insert, error)) << error;
        }
        // The favourite: a flag of the face from 97 until the step to 107
        // moves it.
        EXPECT_EQ(version >= 107 ? "1" : "{error}", One(db, "SELECT COUNT(*) FROM Favorite"));
        EXPECT_EQ(version >= 107 || version < 97 ? "{error}" : "1",
                  One(db, "SELECT isFavorite FROM FontFace WHERE id = 1"));
        EXPECT_EQ(version >= 107 ? "0" : "{error}", One(db, "SELECT enforcement_mode FROM FontLicense"));
        sqlite3_close(db);
    }
}

// The activation counters of the sets, as the triggers of 93 keep them: the
// design modes count with their plain counterparts, and a permanent or
// inactive-permanent row losing its activation id leaves the count.
TEST(SchemaHistoryManifests, ActivationTriggersOf93KeepTheSetCounters)
{
    const std::string folder = FmTestMakeTempFolder("schema-history");
    const std::string path = folder + "/activation-98.db";
    std::remove(path.c_str());
    std::string error;
    ASSERT_TRUE(SchemaHistory::BuildDatabase("98", path, error)) << error;
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(path.c_str(), &db));
    // Face 2 joins the set before it has an activation row, so only the
    // activation triggers move the counters from here on.
    ASSERT_TRUE(SchemaHistory::Exec(db, "INSERT INTO FontFaceSet (FontFace_id, FontSet_id) VALUES (2, 1)", error))
        << error;
    const auto counters = [db] {
        return One(db, "SELECT tempActiveFontCount || '/' || permActiveFontCount FROM FontSet WHERE id = 1");
    };
    const std::string start = counters();
    const int temp0 = std::stoi(start.substr(0, start.find('/')));
    const int perm0 = std::stoi(start.substr(start.find('/') + 1));

    struct SStep
    {
        const char* sql;
        int temp;  // the counters against the start
        int perm;
    };
    const SStep steps[] = {
        {"INSERT INTO FontActivation (face_id, user_id, status, activationID) VALUES (2, 1, '10', 5)", 1, 0},
        {"UPDATE FontActivation SET status = '11' WHERE face_id = 2", 0, 1},
        {"UPDATE FontActivation SET activationID = 0 WHERE face_id = 2", 0, 0},
        {"UPDATE FontActivation SET activationID = 9 WHERE face_id = 2", 0, 1},
        {"UPDATE FontActivation SET status = '8' WHERE face_id = 2", 0, 0},
        {"UPDATE FontActivation SET activationID = 0 WHERE face_id = 2", 0, -1},
        {"DELETE FROM FontActivation WHERE face_id = 2", 0, -1},
        {"INSERT INTO FontActivation (face_id, user_id, status, activationID) VALUES (2, 1, '3', 0)", 0, -1},
        {"DELETE FROM FontActivation WHERE face_id = 2", -1, -1},
        {"INSERT INTO FontActivation (face_id, user_id, status, activationID) VALUES (2, 1, '6', 0)", -1, 0},
        {"UPDATE FontActivation SET status = '0' WHERE face_id = 2", -1, 0},
    };
    for (const SStep& step : steps)
    {
        SCOPED_TRACE(step.sql);
        ASSERT_TRUE(SchemaHistory::Exec(db, step.sql, error)) << error;
        EXPECT_EQ(std::to_string(temp0 + step.temp) + "/" + std::to_string(perm0 + step.perm), counters());
    }
    // Mode 11 is the highest the column takes.
    EXPECT_FALSE(SchemaHistory::Exec(
        db, "INSERT INTO FontActivation (face_id, user_id, status, activationID) VALUES (1, NULL, '12', 1)", error));
    sqlite3_close(db);
}
