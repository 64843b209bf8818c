// The fixture databases of start versions 57 to 68: what sets each apart
// from the next, as the steps up to 68 expect to find it.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "FmTestSandbox.h"
#include "SchemaHistoryFixture.h"

using SchemaHistory::One;

namespace
{

std::string Count(sqlite3* db, const std::string& type, const std::string& nameLike)
{
    return One(db, "SELECT COUNT(*) FROM sqlite_master WHERE type = '" + type + "' AND name LIKE '" + nameLike + "'");
}
}  // namespace

TEST(SchemaHistoryManifests57To68, EachStartVersionHoldsWhatItsFirstStepExpects)
{
    struct SCase
    {
        const char* version;
        bool bChecksumIndex;  // the step to 59 creates it
        bool bGroupCounts;    // the family groups count until 63
        bool bFaceAt68;       // 62 is a branch with the faces of 68
        bool bTablesOf68;     // settings, allowed fonts, the new columns
    };
    const SCase cases[] = {
        {"57", false, true, false, false}, {"59", true, true, false, false},  {"62", true, false, true, false},
        {"63", true, false, false, false}, {"64", true, false, false, false}, {"68", true, false, true, true},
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

        EXPECT_EQ(c.bChecksumIndex ? "1" : "0", Count(db, "index", "FontFace_glyphseal_chk_idx"));
        // The five group triggers on the faces, and their counts: two faces,
        // one permanently active.
        EXPECT_EQ(c.bGroupCounts ? "5" : "0", Count(db, "trigger", "familyGroup%"));
        EXPECT_EQ(c.bGroupCounts ? "2/0/1" : "{error}",
                  One(db,
                      "SELECT fontCount || '/' || tempActiveFontCount || '/' || permActiveFontCount "
                      "FROM FamilyGroup WHERE id = 1"));
        // The six set triggers always; the activation triggers of 68 count
        // system fonts in a thirteenth.
        EXPECT_EQ("6", One(db,
                           "SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND "
                           "tbl_name = 'FontFaceSet' AND name NOT LIKE 'fkc_%'"));
        EXPECT_EQ(c.bTablesOf68 ? "13" : "12", Count(db, "trigger", "set_font%"));
        EXPECT_EQ(c.bTablesOf68 ? "0" : "1", Count(db, "index", "FontActivation_face_id_idx"));
        EXPECT_EQ("0/1", One(db, "SELECT tempActiveFontCount || '/' || permActiveFontCount FROM FontSet"));
        EXPECT_EQ(c.bFaceAt68 ? "0|text" : "{error}",
                  One(db, "SELECT system_font_kind || '|' || typeof(fontLocation) FROM FontFace WHERE id = 1"));
        EXPECT_EQ(c.bFaceAt68 ? "text" : "integer", One(db, "SELECT typeof(fontLocation) FROM FontFace"));
        EXPECT_EQ(c.bTablesOf68 ? "1" : "{error}", One(db, "SELECT COUNT(*) FROM UserSettings"));
        EXPECT_EQ(c.bTablesOf68 ? "1" : "{error}", One(db, "SELECT COUNT(*) FROM AllowedSystemFonts"));
        EXPECT_EQ(c.bTablesOf68 ? "0" : "{error}", One(db, "SELECT COUNT(*) FROM ServerSession WHERE last_offline"));
        EXPECT_EQ(c.bTablesOf68 ? "0" : "{error}",
                  One(db, "SELECT canCreateServerPermActiveSets FROM FontWorkgroupUserPermissions"));
        EXPECT_EQ(c.bTablesOf68 ? "{error}" : "3600", One(db, "SELECT systemFontManagementInterval FROM User"));
        // Until 91 a table no layout describes; until 75 libraries without
        // their sites, the type a number.
        EXPECT_EQ("0", One(db, "SELECT COUNT(*) FROM Pragma"));
        EXPECT_EQ("{error}", One(db, "SELECT sites FROM FontWorkgroup"));
        EXPECT_EQ("integer|2", One(db, "SELECT typeof(type) || '|' || fontCount FROM FontWorkgroup"));
        EXPECT_FALSE(SchemaHistory::Exec(db, "INSERT INTO FontWorkgroup (name, type) VALUES ('L', '7')", error));
        sqlite3_close(db);
    }
}
