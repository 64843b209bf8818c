/*
 * Runs the GWebFontSql lookups and the identifier setter against the fixture library, whose rows
 * are written by plain SQL. Output arguments mostly start with stale content, so a call that fails
 * to clear them shows up. The two tests share nothing, since each adjusts its own fixture rows
 * first.
 */
#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "GWebFontSql.h"
#include "QueryTestSupport.h"

namespace
{
typedef GWebFontSql W;
}  // namespace

// Face 3 of the fixture is the Google web font; asset file 6 is shared by
// faces 6 and 2 below, file 8 by none.
class GWebFontSqlTest : public QueryLibraryTest
{
};

TEST_F(GWebFontSqlTest, StoresAndFindsIdentifiersQuotedAsTheyAre)
{
    std::set<std::string> identifiers{"left over"};
    ASSERT_EQ(0u, W::GetAllGoogleWebFontIdentifiers(m_db, identifiers));
    EXPECT_TRUE(identifiers.empty());

    // The single quote would end a pasted SQL literal, and % and _ are LIKE wildcards, so only
    // bound or escaped text compared exactly survives the round trip.
    const std::string tricky = "O'Neil 100% _x_ \"q\"";
    ASSERT_EQ(0u, W::SetGoogleWebFontIdentifier(m_db, 3, tricky));
    ASSERT_EQ(0u, W::SetGoogleWebFontIdentifier(m_db, 4, "typekit-only"));
    // The fixture has no face 99: the call still returns 0, and the listing below shows that
    // "nobody" was not stored.
    ASSERT_EQ(0u, W::SetGoogleWebFontIdentifier(m_db, 99, "nobody"));
    EXPECT_EQ(tricky, Text("SELECT gwf FROM FontFace WHERE id = 3"));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, W::SetGoogleWebFontIdentifier(m_db, 3, ""));
    EXPECT_EQ(tricky, Text("SELECT gwf FROM FontFace WHERE id = 3"));

    ASSERT_EQ(0u, W::GetAllGoogleWebFontIdentifiers(m_db, identifiers));
    // Face 4 has an identifier too, but it is the Typekit face (location 11), so it is not listed;
    // the lookup by identifier below does find it.
    EXPECT_EQ((std::set<std::string>{tricky}), identifiers);

    std::set<TUInt32> ids{42};
    ASSERT_EQ(0u, W::GetFontIDsForGoogleWebFontIdentifiers(m_db, {tricky, "typekit-only", "x' OR 1=1 --"}, ids));
    EXPECT_EQ((std::set<TUInt32>{3, 4}), ids);
    ASSERT_EQ(0u, W::GetFontIDsForGoogleWebFontIdentifiers(m_db, {"none"}, ids));
    EXPECT_TRUE(ids.empty());
    ids.insert(5);
    // An empty request is an error rather than an empty answer, yet the 5 put into the set is
    // still cleared.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, W::GetFontIDsForGoogleWebFontIdentifiers(m_db, {}, ids));
    EXPECT_TRUE(ids.empty());
    W::TDatabasePtr none;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, W::GetAllGoogleWebFontIdentifiers(none, identifiers));
}

TEST_F(GWebFontSqlTest, ReadsTheOwnerOfAnAssetFile)
{
    const GUuid uuid = TestUuid(3);
    Exec("UPDATE FontFace SET serverAssignedUuid = '" + uuid.GetString() + "' WHERE id = 3;"
         "UPDATE AssetFile SET mime_type = 'font/otf' WHERE id IN (3, 4);"
         "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (2, 6);"
         "INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile) VALUES "
         "(8, 'x.ttf', '', 1, 1);");
    GUuid fontUUID = TestUuid(9);
    std::string mime = "left over";
    ASSERT_EQ(0u, W::GetAssetFileFontUUIDAndMimeType(m_db, 3, fontUUID, mime));
    EXPECT_EQ(uuid, fontUUID);
    EXPECT_EQ("font/otf", mime);
    // File 6 now belongs to faces 6 and 2, so there is no single owner to report.
    EXPECT_EQ(CoreErrorCodes::kNotSupported, W::GetAssetFileFontUUIDAndMimeType(m_db, 6, fontUUID, mime));
    // File 8 has a row but no face link; after this failure both outputs are empty.
    EXPECT_EQ(CoreErrorCodes::kNotFound, W::GetAssetFileFontUUIDAndMimeType(m_db, 8, fontUUID, mime));
    EXPECT_EQ(GUuid::kEmptyUuid, fontUUID);
    EXPECT_EQ("", mime);
    // Face 4 has no server UUID.
    ASSERT_EQ(0u, W::GetAssetFileFontUUIDAndMimeType(m_db, 4, fontUUID, mime));
    EXPECT_EQ(GUuid::kEmptyUuid, fontUUID);
    EXPECT_EQ("font/otf", mime);
}
