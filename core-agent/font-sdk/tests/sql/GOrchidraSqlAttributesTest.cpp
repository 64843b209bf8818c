#include <functional>

#include "CoreErrorCodes.h"
#include "OrchidraSqlTestSupport.h"

typedef GOrchidraSql S;

namespace
{
const char* const kEpoch = "1970-01-01T00:00:00.000Z";
}

class GOrchidraSqlAttributesTest : public OrchidraSqlFaceTest
{
protected:
    // value,uuid,version,server,locked,uploaded,date of each row of the value.
    std::string Row(const std::string& table, const std::string& valueColumn,
                    const std::string& value, bool bLockColumn = true, bool bDate = true)
    {
        const TestRows rows = QueryRows(
            Db(), "SELECT " + valueColumn + ", serverAssignedUuid, serverAssignedVersion, server_id, " +
                      (bLockColumn ? "isLocked" : "'-'") + ", uploaded, date_updated FROM " + table +
                      " WHERE " + valueColumn + " = " + Quoted(value) + " ORDER BY id;");
        std::string text;
        for (const auto& row : rows)
        {
            text += text.empty() ? "" : " | ";
            for (size_t c = 0; c < (bDate ? row.size() : row.size() - 1); ++c)
                text += (c ? "," : "") + row[c];
        }
        return text;
    }
};

// Every insert and rename that validates refuses blank names and writes
// nothing; the rename by UUID and the family insert store them as given.
TEST_F(GOrchidraSqlAttributesTest, BlankNamesAreRefusedWhereValidated)
{
    Exec("INSERT INTO FontKeyword (id, keyword, serverAssignedUuid, serverAssignedVersion) "
         "VALUES (5, 'Old', " + Quoted(TestUuid(5).GetString()) + ", 1);");
    AddFaceAt(1, 1);
    const GUuid uuid = TestUuid(9);
    SServerMetaDataField field("  ");
    field.uuidServerAssigned = uuid;
    for (const std::string& blank : std::vector<std::string>{"   ", "\t\n", "\x7f \r"})
    {
        SCOPED_TRACE(testing::PrintToString(blank));
        const std::vector<std::function<TUInt32()>> validated = {
            [&] { return S::InsertClassification(m_db, blank); },
            [&] { return S::InsertClassification(m_db, blank, uuid, 1, false); },
            [&] { return S::InsertFontFoundry(m_db, blank); },
            [&] { return S::InsertFontFoundry(m_db, blank, uuid, 1, true); },
            [&] { return S::InsertKeyword(m_db, blank, uuid, 1); },
            [&] { return S::InsertStyle(m_db, blank); },
            [&] { return S::InsertStyle(m_db, field); },
            [&] { return S::InsertStyle(m_db, blank, uuid, 1, false); },
            [&] { return S::UpdateKeyword(m_db, 5, blank); },
            [&] { return S::UpdateStyle(m_db, 1, blank); },
            [&] { return S::UpdateDisplayName(m_db, 1, blank); },
        };
        for (size_t i = 0; i < validated.size(); ++i)
            EXPECT_EQ(CoreErrorCodes::kInvalidParam, validated[i]()) << "operation " << i;
    }
    EXPECT_EQ(1, Number("SELECT COUNT(*) FROM FontClassification;"));
    EXPECT_EQ(1, Number("SELECT COUNT(*) FROM FontFoundry;"));
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM FontStyle;"));
    EXPECT_EQ("Old", Text("SELECT keyword FROM FontKeyword;"));
    EXPECT_EQ("Face", Text("SELECT display_name FROM FontFace;"));

    EXPECT_EQ(0u, S::InsertFontFamily(m_db, "  "));
    EXPECT_EQ(1, Number("SELECT COUNT(*) FROM FontFamily WHERE value = '  ';"));
    EXPECT_EQ(0u, S::UpdateKeyword(m_db, TestUuid(5), 2, " "));
    EXPECT_EQ(" ", Text("SELECT keyword FROM FontKeyword;"));
}

// Values are stored exactly as given: surrounding spaces, non-ASCII text,
// quotes and percent signs.
TEST_F(GOrchidraSqlAttributesTest, ValuesAreStoredAsGiven)
{
    const std::string values[] = {" Padded ", "\xE6\x97\xA5\xE6\x9C\xAC", "O'Brien 100%", "%_x"};
    for (const std::string& value : values)
    {
        SCOPED_TRACE(value);
        ASSERT_EQ(0u, S::InsertStyle(m_db, value));
        ASSERT_EQ(0u, S::InsertKeyword(m_db, value, GUuid::kEmptyUuid, 0));
        EXPECT_EQ(1, Number("SELECT COUNT(*) FROM FontStyle WHERE style = " + Quoted(value) + ";"));
        EXPECT_EQ(1, Number("SELECT COUNT(*) FROM FontKeyword WHERE keyword = " + Quoted(value) + ";"));
    }
    EXPECT_EQ(4, Number("SELECT COUNT(*) FROM FontStyle;"));
}

// The built-in values: locked classifications and foundries, unlocked
// styles, all local and dated at the epoch; an existing value is left as it is.
TEST_F(GOrchidraSqlAttributesTest, BuiltInValuesKeepAnExistingRow)
{
    ASSERT_EQ(0u, S::InsertClassification(m_db, "Serif"));
    ASSERT_EQ(0u, S::InsertFontFoundry(m_db, "Maker"));
    ASSERT_EQ(0u, S::InsertStyle(m_db, "Bold"));
    EXPECT_EQ(std::string("Serif,,0,0,1,0,") + kEpoch, Row("FontClassification", "value", "Serif"));
    EXPECT_EQ(std::string("Maker,,0,0,1,0,") + kEpoch, Row("FontFoundry", "value", "Maker"));
    EXPECT_EQ(std::string("Bold,,0,0,0,0,") + kEpoch, Row("FontStyle", "style", "Bold"));

    Exec("UPDATE FontClassification SET isLocked = 0, uploaded = 1, "
         "date_updated = '2020-01-01T00:00:00.000Z' WHERE value = 'Serif';");
    ASSERT_EQ(0u, S::InsertClassification(m_db, "Serif"));
    EXPECT_EQ("Serif,,0,0,0,1,2020-01-01T00:00:00.000Z", Row("FontClassification", "value", "Serif"));

    // A style held by one row is rewritten: unlocked, not uploaded, epoch.
    Exec("UPDATE FontStyle SET isLocked = 1, uploaded = 1 WHERE style = 'Bold';");
    ASSERT_EQ(0u, S::InsertStyle(m_db, "Bold"));
    EXPECT_EQ(std::string("Bold,,0,0,0,0,") + kEpoch, Row("FontStyle", "style", "Bold"));
}

// Values from the server take the UUID and the logged-in server; the
// version is stored only for families.
TEST_F(GOrchidraSqlAttributesTest, ServerValuesAndTheirVersions)
{
    const GUuid uuid = TestUuid(1);
    ASSERT_EQ(0u, S::InsertClassification(m_db, "Script", uuid, 7, true));
    ASSERT_EQ(0u, S::InsertFontFoundry(m_db, "Type Co", uuid, 7, false));
    ASSERT_EQ(0u, S::InsertKeyword(m_db, "Warm", uuid, 7));
    ASSERT_EQ(0u, S::InsertStyle(m_db, "Light", uuid, 7, true));
    ASSERT_EQ(0u, S::InsertFontFamily(m_db, "Family B", uuid, 7));
    const std::string u = uuid.GetString();
    EXPECT_EQ("Script," + u + ",0,0,1,0", Row("FontClassification", "value", "Script", true, false));
    EXPECT_EQ("Type Co," + u + ",0,0,0,0", Row("FontFoundry", "value", "Type Co", true, false));
    EXPECT_EQ("Warm," + u + ",0,0,-,0", Row("FontKeyword", "keyword", "Warm", false, false));
    EXPECT_EQ("Light," + u + ",0,0,1,0", Row("FontStyle", "style", "Light", true, false));
    EXPECT_EQ("7", Text("SELECT serverAssignedVersion FROM FontFamily WHERE value = 'Family B';"));

    // Dated now, in the one form every date column holds.
    const std::string date = Text("SELECT date_updated FROM FontKeyword;");
    EXPECT_EQ(24u, date.size()) << date;
    EXPECT_EQ('Z', date.back());
}

TEST_F(GOrchidraSqlAttributesTest, UniqueValuesFollowTheLoggedInServer)
{
    const GUuid uuid = TestUuid(3);
    Exec("INSERT INTO FontFamily (value) VALUES ('Sans Family');");
    LogIn(7, 70);
    ASSERT_EQ(0u, S::InsertUniqueAttributeValue(m_db, "FontFamily", "value", "Sans Family", uuid, 4));
    EXPECT_EQ(",0,0 | " + uuid.GetString() + ",4,7",
              [&] {
                  std::string s;
                  for (const auto& r : QueryRows(Db(), "SELECT serverAssignedUuid, "
                                                       "serverAssignedVersion, server_id FROM "
                                                       "FontFamily WHERE value = 'Sans Family' "
                                                       "ORDER BY id;"))
                      s += (s.empty() ? "" : " | ") + r[0] + "," + r[1] + "," + r[2];
                  return s;
              }());

    // Nobody logged in: the local row takes the UUID, its version stays.
    Logout();
    const GUuid other = TestUuid(4);
    ASSERT_EQ(0u, S::InsertUniqueAttributeValue(m_db, "FontFamily", "value", "Sans Family", other, 9));
    EXPECT_EQ(other.GetString(), Text("SELECT serverAssignedUuid FROM FontFamily WHERE server_id = 0 "
                                      "AND value = 'Sans Family';"));
    EXPECT_EQ("0", Text("SELECT serverAssignedVersion FROM FontFamily WHERE server_id = 0 AND "
                        "value = 'Sans Family';"));

    // The locked form sets the flag of the rows of that value and UUID.
    ASSERT_EQ(0u, S::InsertUniqueLockedValue(m_db, "FontStyle", "style", "isLocked", "Wide",
                                             GUuid::kEmptyUuid, 0, false));
    EXPECT_EQ("0", Text("SELECT isLocked FROM FontStyle WHERE style = 'Wide';"));
}

TEST_F(GOrchidraSqlAttributesTest, RenamesByIdAndByUuid)
{
    const GUuid uuid = TestUuid(2);
    Exec("INSERT INTO FontStyle (id, style, serverAssignedUuid, serverAssignedVersion) VALUES "
         "(1, 'Bold', " + Quoted(uuid.GetString()) + ", 3), (2, 'Thin', '', 0);");
    ASSERT_EQ(0u, S::UpdateStyle(m_db, 2, "Hairline"));
    EXPECT_EQ("Hairline", Text("SELECT style FROM FontStyle WHERE id = 2;"));
    EXPECT_EQ(0u, S::UpdateStyle(m_db, 99, "Nothing"));
    // A clash with another row of the same server keeps the old value.
    EXPECT_EQ(GSqliteDatabase::kConstraintViolation, S::UpdateStyle(m_db, 2, "Bold"));
    EXPECT_EQ("Hairline", Text("SELECT style FROM FontStyle WHERE id = 2;"));

    // The stored version: nothing changes; another version: value and version.
    ASSERT_EQ(0u, S::UpdateStyle(m_db, uuid, 3, "Heavy"));
    EXPECT_EQ("Bold", Text("SELECT style FROM FontStyle WHERE id = 1;"));
    ASSERT_EQ(0u, S::UpdateStyle(m_db, uuid, 4, "Heavy"));
    EXPECT_EQ("Heavy|4", Text("SELECT style || '|' || serverAssignedVersion FROM FontStyle WHERE id = 1;"));
}

// The upsert's cases: the row of the UUID (with its date guard), the given
// id, the one row of the value, or a new row.
TEST_F(GOrchidraSqlAttributesTest, UpsertChoosesTheRowToWrite)
{
    const GUuid uuid = TestUuid(1);
    const GDateTime older(std::string("2021-01-01T00:00:00.000Z"));
    const GDateTime newer(std::string("2022-01-01T00:00:00.000Z"));
    Exec("INSERT INTO FontKeyword (id, keyword, serverAssignedUuid, date_updated) VALUES "
         "(1, 'A', " + Quoted(uuid.GetString()) + ", '2021-06-01T00:00:00.000Z');");
    auto upsert = [&](const GUuid& u, const std::string& name, const GDateTime& d, bool bIgnore,
                      TUInt32 id = 0) {
        return S::UpsertAttribute(m_db, "FontKeyword", "keyword", false, u, name, d, false, true,
                                  bIgnore, id);
    };

    // A later stored date wins over the guard; equal or earlier dates lose.
    ASSERT_EQ(0u, upsert(uuid, "B", older, false));
    EXPECT_EQ("A", Text("SELECT keyword FROM FontKeyword WHERE id = 1;"));
    ASSERT_EQ(0u, upsert(uuid, "B", older, true));
    EXPECT_EQ("B|1|2021-01-01T00:00:00.000Z",
              Text("SELECT keyword || '|' || uploaded || '|' || date_updated FROM FontKeyword WHERE id = 1;"));
    ASSERT_EQ(0u, upsert(uuid, "C", older, false));
    EXPECT_EQ("C", Text("SELECT keyword FROM FontKeyword WHERE id = 1;"));
    Exec("UPDATE FontKeyword SET date_updated = '' WHERE id = 1;");
    ASSERT_EQ(0u, upsert(uuid, "D", older, false));
    EXPECT_EQ("D", Text("SELECT keyword FROM FontKeyword WHERE id = 1;"));

    // A local row found by its value takes the UUID; server_id stays.
    Exec("INSERT INTO FontKeyword (id, keyword) VALUES (2, 'Local');");
    LogIn(7, 70);
    ASSERT_EQ(0u, upsert(TestUuid(2), "Local", newer, false));
    EXPECT_EQ(TestUuid(2).GetString() + "|0",
              Text("SELECT serverAssignedUuid || '|' || server_id FROM FontKeyword WHERE id = 2;"));
    EXPECT_EQ(2, Number("SELECT COUNT(*) FROM FontKeyword;"));

    // A UUID two rows share counts as not found: the value decides.
    Exec("UPDATE FontKeyword SET serverAssignedUuid = " + Quoted(uuid.GetString()) + ";");
    ASSERT_EQ(0u, upsert(uuid, "Local", newer, false));
    EXPECT_EQ("1", Text("SELECT uploaded FROM FontKeyword WHERE id = 2;"));

    // A given id that no row has writes nothing.
    ASSERT_EQ(0u, upsert(GUuid::kEmptyUuid, "Ghost", newer, true, 42));
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM FontKeyword WHERE keyword = 'Ghost';"));

    // Empty UUID, new name: a local row, server 0 even while logged in.
    ASSERT_EQ(0u, upsert(GUuid::kEmptyUuid, "Fresh", newer, true));
    EXPECT_EQ("|0", Text("SELECT serverAssignedUuid || '|' || server_id FROM FontKeyword WHERE keyword = 'Fresh';"));
    // New UUID, new name: the logged-in server's row.
    ASSERT_EQ(0u, upsert(TestUuid(8), "Served", newer, true));
    EXPECT_EQ("7", Text("SELECT server_id FROM FontKeyword WHERE keyword = 'Served';"));

    // Several rows of the value: no write, kFatalError.
    Exec("INSERT INTO FontKeyword (keyword, server_id) VALUES ('Twice', 0), ('Twice', 7);");
    EXPECT_EQ(CoreErrorCodes::kFatalError, upsert(GUuid::kEmptyUuid, "Twice", newer, true));

    EXPECT_EQ(CoreErrorCodes::kInvalidParam, upsert(GUuid::kEmptyUuid, "X", GDateTime::kEmptyDateTime, true));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, upsert(GUuid::kEmptyUuid, " \t", newer, true));
}

// Table and column names that callers pass in must be the schema's.
TEST_F(GOrchidraSqlAttributesTest, CallerNamesOutsideTheSchemaAreRefused)
{
    const GDateTime now;
    std::vector<TUInt32> ids;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::InsertUniqueAttributeValue(m_db, "FontFamily; DROP TABLE FontFace", "value",
                                            "x", GUuid::kEmptyUuid, 0));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::InsertAttribute(m_db, "FontKeyword", "keyword = 1 --", false, GUuid::kEmptyUuid,
                                 "x", now, false));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::InsertAttribute(m_db, "FontKeyword", "keyword", true, GUuid::kEmptyUuid, "x",
                                 now, false));  // keywords have no lock column
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::GetIDsForValues(m_db, "FontStyle", "style", "id) OR (1", {std::string("x")}, ids));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::InsertUniqueLockedValue(m_db, "FontStyle", "style", "uploaded = 1, isLocked",
                                         "x", GUuid::kEmptyUuid, 0, true));
    EXPECT_EQ(1, Number("SELECT COUNT(*) FROM sqlite_master WHERE name = 'FontFace';"));
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM FontKeyword;"));
}

TEST_F(GOrchidraSqlAttributesTest, EveryOperationRefusesAMissingConnection)
{
    GOrchidraSql::TDatabasePtr none;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::InsertClassification(none, "x"));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::InsertKeyword(none, "x", GUuid::kEmptyUuid, 0));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::InsertFontFamily(none, "x"));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::UpdateStyle(none, 1, "x"));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::UpdateStyle(none, TestUuid(1), 1, "x"));
}
