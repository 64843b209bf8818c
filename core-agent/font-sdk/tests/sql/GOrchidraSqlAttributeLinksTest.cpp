/*
 * Checks how keywords and licences are linked to faces, unlinked, and replaced as a whole from a
 * list of server UUIDs. Keyword removal also writes to DeletedFontFaceTag, and linking the same
 * keyword again clears the matching entry, so several tests follow both tables through a sequence
 * of calls. Links and Tombstones read the two tables back per face. In the calls tested here the
 * attribute ids come before the face ids.
 */
#include "CoreErrorCodes.h"
#include "GFontFaceKeywordTableDef.h"
#include "OrchidraSqlTestSupport.h"

typedef GOrchidraSql S;

namespace
{
const char* const kOld = "2020-02-02T02:02:02.002Z";
}

// Faces 1-3 in the vault and in a library (so they have font identifiers),
// face 4 left in place; keywords Warm and Cold known to the server, Plain not.
class GOrchidraSqlAttributeLinksTest : public OrchidraSqlFaceTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlFaceTest::SetUp();
        AddLibraryFaces(4);
        // Plain has an empty UUID on purpose: a tombstone names its keyword by UUID, so removing
        // Plain can leave none.
        Exec("INSERT INTO FontKeyword (id, keyword, serverAssignedUuid) VALUES "
             "(1, 'Warm', " + Quoted(TestUuid(1).GetString()) + "), "
             "(2, 'Cold', " + Quoted(TestUuid(2).GetString()) + "), (3, 'Plain', '');");
    }

    // Gives "keyword/uploaded" pairs sorted by keyword id, such as "1/1 2/0", and an empty string
    // for a face without links.
    std::string Links(int face)
    {
        std::string text;
        for (const auto& row : Rows("SELECT FontKeyword_id, uploaded FROM FontFaceKeyword WHERE "
                                    "FontFace_id = " + std::to_string(face) +
                                    " ORDER BY FontKeyword_id;"))
            text += (text.empty() ? "" : " ") + row[0] + "/" + row[1];
        return text;
    }

    std::string Identifier(int face)
    {
        std::string id;
        EXPECT_EQ(0u, S::GetFontIdentifierFromFontID(m_db, face, id));
        return id;
    }

    // Looks the face up by its font identifier, so it suits only faces that have one; for others
    // the check inside Identifier fails.
    long long Tombstones(int face, int keywordUuid)
    {
        return Number("SELECT COUNT(*) FROM DeletedFontFaceTag WHERE font_identifier = " +
                      Quoted(Identifier(face)) + " AND uuid = " +
                      Quoted(TestUuid(keywordUuid).GetString()) + ";");
    }
};

TEST_F(GOrchidraSqlAttributeLinksTest, AddingLinksEveryPairOnceAndKeepsExistingLinks)
{
    // Uploaded is 1 and the date is old, so any rewrite of this link by the call below would show
    // in either column.
    Exec(std::string("INSERT INTO FontFaceKeyword VALUES (2, 1, 1, '") + kOld + "');");
    // With the repeats removed, two keywords and three faces make six pairs. One exists already,
    // so five rows are added, all with uploaded 0.
    ASSERT_EQ(0u, S::AddKeywordsToFonts(m_db, {1, 2, 1}, {1, 2, 3, 2}, GDateTime::kEmptyDateTime));
    EXPECT_EQ("1/0 2/0", Links(1));
    EXPECT_EQ("1/1 2/0", Links(2));
    EXPECT_EQ(kOld, Text("SELECT date_updated FROM FontFaceKeyword WHERE FontFace_id = 2 AND "
                         "FontKeyword_id = 1;"));
    // One instant for the whole call.
    EXPECT_EQ(1, Number("SELECT COUNT(DISTINCT date_updated) FROM FontFaceKeyword WHERE "
                        "uploaded = 0;"));

    const GDateTime given(std::string("2023-05-06T07:08:09.010Z"));
    ASSERT_EQ(0u, S::AddKeywordsToFont(m_db, {3}, 4, given));
    // A date passed in is stored unchanged down to the millisecond; the empty date of the call
    // above leaves the choice of the instant to the function.
    EXPECT_EQ("2023-05-06T07:08:09.010Z",
              Text("SELECT date_updated FROM FontFaceKeyword WHERE FontFace_id = 4;"));
}

TEST_F(GOrchidraSqlAttributeLinksTest, UnknownIdsOrEmptyListsLinkNothing)
{
    // Keyword 1 exists, but one unknown id refuses the whole list. The row count at the end of the
    // test proves that the valid pairs were not linked either.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::AddKeywordsToFonts(m_db, {1, 99}, {1, 2}, GDateTime()));
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::AddKeywordsToFonts(m_db, {1}, {1, 404}, GDateTime()));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::AddKeywordsToFonts(m_db, {}, {1}, GDateTime()));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::AddKeywordsToFonts(m_db, {1}, {}, GDateTime()));
    EXPECT_EQ(CoreErrorCodes::kNotFound,
              S::AddAttributesToFont(m_db, {1}, 404, GFontFaceKeywordTableDef::GetTableName(),
                                     "FontFace_id", "FontKeyword_id"));
    // The column argument has to be a single plain name; a list of two columns is turned down.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::AddAttributesToFont(m_db, {1}, 1, "FontFaceKeyword", "FontFace_id",
                                     "FontKeyword_id, uploaded"));
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM FontFaceKeyword;"));
}

// Removing a known keyword from a vault face leaves a tombstone; linking it
// again clears that face's tombstone and no other.
TEST_F(GOrchidraSqlAttributeLinksTest, TombstonesFollowRemovalAndRelinking)
{
    ASSERT_EQ(0u, S::AddKeywordsToFonts(m_db, {1, 2, 3}, {1, 2, 4}, GDateTime()));
    const GDateTime removed(std::string("2024-01-01T00:00:00.000Z"));
    // The three removals take away five links but leave two tombstones, for keyword 1 on faces 1
    // and 2.
    ASSERT_EQ(0u, S::RemoveKeywordsFromFont(m_db, {1, 3}, 1, removed));
    ASSERT_EQ(0u, S::RemoveKeywordsFromFont(m_db, {1}, 2, GDateTime::kEmptyDateTime));
    ASSERT_EQ(0u, S::RemoveKeywordsFromFont(m_db, {1, 2}, 4, removed));
    EXPECT_EQ("2/0", Links(1));
    EXPECT_EQ("2/0 3/0", Links(2));
    EXPECT_EQ("3/0", Links(4));
    // Keyword 3 has no UUID, face 4 is not in the vault.
    EXPECT_EQ(2, Number("SELECT COUNT(*) FROM DeletedFontFaceTag;"));
    EXPECT_EQ("2024-01-01T00:00:00.000Z",
              Text("SELECT date_updated FROM DeletedFontFaceTag WHERE font_identifier = " +
                   Quoted(Identifier(1)) + ";"));
    EXPECT_EQ(1, Tombstones(2, 1));

    // Puts keyword 1 back on face 1 only. Its tombstone goes, while face 2, which still lacks the
    // keyword, keeps its own.
    ASSERT_EQ(0u, S::AddKeywordsToFont(m_db, {1}, 1));
    EXPECT_EQ(0, Tombstones(1, 1));
    EXPECT_EQ(1, Tombstones(2, 1));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::RemoveKeywordsFromFont(m_db, {}, 1, removed));
}

TEST_F(GOrchidraSqlAttributeLinksTest, FacesWithoutAnIdentifierAreLinkedAllTheSame)
{
    AddFaceAt(5, 1);  // in no library: no font identifier
    // This tombstone has the keyword's UUID but a different identifier, so it must outlive the
    // call: clearing has to match both columns.
    Exec("INSERT INTO DeletedFontFaceTag (font_identifier, uuid, date_updated) VALUES "
         "('x', " + Quoted(TestUuid(1).GetString()) + ", '');");
    // Face 5 comes first, so the missing identifier is met before face 1 is handled; the call must
    // still return 0.
    ASSERT_EQ(0u, S::AddKeywordsToFonts(m_db, {1}, {5, 1}, GDateTime()));
    EXPECT_EQ("1/0", Links(5));
    EXPECT_EQ(1, Number("SELECT COUNT(*) FROM DeletedFontFaceTag;"));
}

TEST_F(GOrchidraSqlAttributeLinksTest, ReplacingLinksFromServerUuids)
{
    Exec(std::string("INSERT INTO FontFaceKeyword VALUES (1, 1, 1, '") + kOld + "'), "
         "(1, 3, 1, '" + kOld + "');");
    // Keyword 1 is in both the old and the new set and stays untouched, 2 is added, and 3 is
    // dropped. The unknown TestUuid(9) is ignored because other UUIDs in the list match.
    ASSERT_EQ(0u, S::UpdateKeywordsAssignedToFont(m_db, {TestUuid(1), TestUuid(2), TestUuid(9)}, 1));
    EXPECT_EQ("1/1 2/0", Links(1));  // the kept link keeps its row; Plain has no UUID
    EXPECT_EQ(kOld, Text("SELECT date_updated FROM FontFaceKeyword WHERE FontKeyword_id = 1;"));

    // A list in which no UUID is known is refused and changes nothing. An empty list, by contrast,
    // is a valid request to remove all links, as the call further down shows.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::UpdateKeywordsAssignedToFont(m_db, {TestUuid(9)}, 1));
    EXPECT_EQ("1/1 2/0", Links(1));
    ASSERT_EQ(0u, S::UpdateKeywordsAssignedToFont(m_db, {}, 1));
    EXPECT_EQ("", Links(1));
    // Keywords 1 and 2 were dropped from a face with an identifier and both have UUIDs, yet
    // replacing from server UUIDs records no tombstone, unlike RemoveKeywordsFromFont.
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM DeletedFontFaceTag;"));
}

TEST_F(GOrchidraSqlAttributeLinksTest, LicenceLinks)
{
    Exec("INSERT INTO FontLicense (id, name, seats, vendor, enforcement_mode, serverAssignedUuid) "
         "VALUES (1, 'Desktop', 5, 'V', 0, " + Quoted(TestUuid(11).GetString()) + "), "
         "(2, 'Web', 1, 'V', 1, " + Quoted(TestUuid(12).GetString()) + ");");
    // Licences cannot be added by local id: both calls report kNotImplemented. The links in this
    // test come from UpdateLicensesAssignedToFont, which takes server UUIDs.
    EXPECT_EQ(CoreErrorCodes::kNotImplemented, S::AddLicensesToFont(m_db, {1}, 1));
    EXPECT_EQ(CoreErrorCodes::kNotImplemented, S::AddLicensesToFonts(m_db, {1}, {1}));
    ASSERT_EQ(0u, S::UpdateLicensesAssignedToFont(m_db, {TestUuid(11), TestUuid(12)}, 1));
    EXPECT_EQ(2, Number("SELECT COUNT(*) FROM FontFaceLicense WHERE FontFace_id = 1;"));
    // Replaces the whole set, so licence 1 loses its link just by being absent from the list.
    ASSERT_EQ(0u, S::UpdateLicensesAssignedToFont(m_db, {TestUuid(12)}, 1));
    EXPECT_EQ("2", Text("SELECT FontLicense_id FROM FontFaceLicense WHERE FontFace_id = 1;"));
    // Removal takes the local licence id, here 2, and not the UUID used for the update.
    ASSERT_EQ(0u, S::RemoveLicensesFromFont(m_db, {2}, 1, GDateTime()));
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM FontFaceLicense;"));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::RemoveLicensesFromFont(m_db, {}, 1, GDateTime()));
}
