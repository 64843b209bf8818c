#include "GOrchidraSchemaDef.h"

#include <algorithm>
#include <iostream>
#include <regex>
#include <sstream>

#include "GOrchidraSchemaObjects.h"
#include "GOrchidraTombstoneTableDefs.h"
#include "OrchidraSchemaTestSupport.h"

namespace
{
// The expected contents of sqlite_master of a new file, one object a line:
// type|name|table|sql, foreign-key trigger numbers counted from 0.
const char* const kGoldenSchema =
#include "GOrchidraSchemaGolden.inc"
    ;

// Foreign-key trigger names carry a process-wide number; count them from the
// lowest one so the listing does not depend on what ran before.
std::string NormaliseTriggerNumbers(const std::string& text)
{
    static const std::regex kNumber(R"((fkc_[A-Za-z_]+?_(?:insert|update|delete)_)(\d+))");
    long long base = -1;
    for (std::sregex_iterator it(text.begin(), text.end(), kNumber), end; it != end; ++it)
    {
        const long long n = std::stoll((*it)[2].str());
        if (base < 0 || n < base)
            base = n;
    }
    std::string out;
    std::string::const_iterator last = text.begin();
    for (std::sregex_iterator it(text.begin(), text.end(), kNumber), end; it != end; ++it)
    {
        out.append(last, text.begin() + it->position());
        out += (*it)[1].str() + std::to_string(std::stoll((*it)[2].str()) - base);
        last = text.begin() + it->position() + it->length();
    }
    out.append(last, text.end());
    return out;
}

// Sorted after the numbers are normalised, so the order does not depend on
// them either.
std::string SchemaListing(GSqliteDatabase& db)
{
    std::string listing;
    for (const std::vector<std::string>& row :
         QueryRows(db, "SELECT type, name, tbl_name, sql FROM sqlite_master;"))
        listing += row[0] + "|" + row[1] + "|" + row[2] + "|" + row[3] + "\n";
    std::istringstream in(NormaliseTriggerNumbers(listing));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    std::string sorted;
    for (const std::string& line : lines)
        sorted += line + "\n";
    return sorted;
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty())
            lines.push_back(line);
    return lines;
}
}  // namespace

class GOrchidraSchemaDefTest : public OrchidraDatabaseTest
{
};

TEST_F(GOrchidraSchemaDefTest, NewDatabaseHasVersion1011AndExactlyTheGoldenObjects)
{
    TUInt32 version = 0;
    ASSERT_EQ(0u, Db().GetSchemaVersion(version));
    EXPECT_EQ(1011u, version);
    EXPECT_EQ(1011u, GOrchidraSchemaDef::GetStaticSchemaVersion());
    const GSqliteSchemaDef& base = *m_spSchema;
    EXPECT_EQ(1011u, base.GetSchemaVersion());

    const std::vector<std::string> actual = Lines(SchemaListing(Db()));
    const std::vector<std::string> expected = Lines(kGoldenSchema);
    // Line by line, so a failure names the object that differs.
    for (size_t i = 0; i < std::max(actual.size(), expected.size()); ++i)
    {
        EXPECT_EQ(i < expected.size() ? expected[i] : "{missing}",
                  i < actual.size() ? actual[i] : "{missing}")
            << "object " << i;
    }
    EXPECT_EQ(48, QueryNumber(Db(), "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
                                    "AND name != 'sqlite_sequence';"));
}

// A file of this version made before an index joined the schema gains it,
// with the text a new file has; indexes present are left alone.
TEST_F(GOrchidraSchemaDefTest, FileWithoutAnIndexOfItsVersionGainsIt)
{
    const std::string listing = SchemaListing(Db());
    for (const char* index :
         {"FontFace_postscript_name_nocase_idx", "FontFace_family_id_idx", "FontFamily_value_nocase_idx"})
    {
        SCOPED_TRACE(index);
        ASSERT_EQ(0u, Db().ExecNonQuery(std::string("DROP INDEX ") + index + " ;"));
        ASSERT_NE(listing, SchemaListing(Db()));
        ASSERT_EQ(0u, GOrchidraSchemaObjects::AddMissingIndexes(Db()));
        EXPECT_EQ(listing, SchemaListing(Db()));
        ASSERT_EQ(0u, GOrchidraSchemaObjects::AddMissingIndexes(Db()));
        EXPECT_EQ(listing, SchemaListing(Db()));
    }
}

// Prints the listing that the golden file holds (run by hand after a
// reviewed change of the schema).
TEST_F(GOrchidraSchemaDefTest, DISABLED_PrintSchemaListing)
{
    std::cout << SchemaListing(Db());
}

TEST(GOrchidraSchemaDefTextTest, SchemaTextCreatesTablesInNameOrderAfterTheVersion)
{
    GOrchidraSchemaDef schema;
    const std::string sql = schema.GetSchemaSql();
    EXPECT_EQ(0u, sql.find("PRAGMA user_version=1011 ; "));
    std::vector<std::string> names;
    static const std::regex kCreate(R"( CREATE  TABLE IF NOT EXISTS (\w+) \( )");
    for (std::sregex_iterator it(sql.begin(), sql.end(), kCreate), end; it != end; ++it)
        names.push_back((*it)[1].str());
    ASSERT_EQ(48u, names.size());
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ("AllowedSystemFonts", names.front());
    EXPECT_EQ("UserSettings", names.back());

    const std::vector<std::string> collations{"StringNoCase", "PlatformCompatibilitySort",
                                              "FontLocationTypeSort", "LocalPath",
                                              "FontWorkgroupType", "FontActivationModeSort"};
    ASSERT_EQ(collations.size(), schema.GetCollationHandlers().size());
    for (size_t i = 0; i < collations.size(); ++i)
        EXPECT_EQ(collations[i], schema.GetCollationHandlers()[i]->GetName());
}

TEST(GOrchidraSchemaDefTextTest, RegisteringATombstoneTableAgainChangesNothing)
{
    GOrchidraSchemaDef schema;
    const std::string recording = schema.GetRecordingTriggerSql();
    const size_t tables = schema.GetTableDefs().size();
    schema.AddTableDef(new GDeletedStyleTableDef());
    EXPECT_EQ(tables, schema.GetTableDefs().size());
    EXPECT_EQ(recording, schema.GetRecordingTriggerSql());
    // The foreign-key trigger numbers move on with each generation.
    EXPECT_EQ(NormaliseTriggerNumbers(GOrchidraSchemaDef().GetSchemaSql()),
              NormaliseTriggerNumbers(schema.GetSchemaSql()));
}

TEST_F(GOrchidraSchemaDefTest, EveryCollationIsUsableInOrderByOnEveryConnection)
{
    // A second connection to the same file registers them too.
    GSqliteDatabase second(m_spSchema);
    ASSERT_EQ(0u, second.Open(GFileSystemSpec(m_strPath), false));
    for (const auto& spCollation : m_spSchema->GetCollationHandlers())
    {
        for (GSqliteDatabase* db : {&Db(), &second})
        {
            GSqliteResultset rs;
            EXPECT_EQ(0u, db->ExecQuery(&rs, "SELECT name FROM sqlite_master ORDER BY name COLLATE " +
                                                 spCollation->GetName() + ";"))
                << spCollation->GetName();
        }
    }
    EXPECT_EQ("1", QueryText(second, "PRAGMA recursive_triggers;"));
}
