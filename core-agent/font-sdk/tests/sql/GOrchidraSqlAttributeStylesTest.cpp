/*
 * Runs the calls that link styles to faces against a seeded database and checks the rows they
 * leave. A face holds two sets in FontFaceStyle, told apart by IsScanned: the scanned set and the
 * assigned set. Most tests change the sets through the static calls, then compare both at once
 * through the fixture's short text form. Removals are also checked in DeletedFontFaceStyle, where
 * some of them must leave a tombstone and others must not. The fixed face and style numbers of the
 * fixture carry meaning in the tests, so changing them changes what is covered.
 */
#include <algorithm>
#include <map>

#include "CoreErrorCodes.h"
#include "OrchidraSqlTestSupport.h"

typedef GOrchidraSql S;

// Faces 1-3 in the vault and a library, face 4 left in place; styles 1-4
// (Regular, Bold, Italic, Wide) with server UUIDs, 5 (Local) without.
class GOrchidraSqlAttributeStylesTest : public OrchidraSqlFaceTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlFaceTest::SetUp();
        AddLibraryFaces(4);
        const char* names[] = {"Regular", "Bold", "Italic", "Wide"};
        // Style id and UUID number stay equal so that TombstoneCount can turn a style id into its
        // UUID; id 3 takes names[2], Italic, and TestUuid(3).
        for (int s = 1; s <= 4; ++s)
            Exec("INSERT INTO FontStyle (id, style, serverAssignedUuid) VALUES (" +
                 std::to_string(s) + ", '" + names[s - 1] + "', " +
                 Quoted(TestUuid(s).GetString()) + ");");
        Exec("INSERT INTO FontStyle (id, style) VALUES (5, 'Local');");
    }

    // "<style><s|a>" of the face's rows, in style order.
    std::string Styles(int face)
    {
        std::string text;
        // Descending IsScanned puts the scanned row before the assigned row of the same style,
        // which makes the text repeatable: rows (1,1), (1,0), (2,1) give "1s 1a 2s". A face
        // without rows gives an empty string.
        for (const auto& row : Rows("SELECT FontStyle_id, IsScanned FROM FontFaceStyle WHERE "
                                    "FontFace_id = " + std::to_string(face) +
                                    " ORDER BY FontStyle_id, IsScanned DESC;"))
            text += (text.empty() ? "" : " ") + row[0] + (row[1] == "1" ? "s" : "a");
        return text;
    }

    // Tombstones name the face by its font identifier and the style by its UUID, not by row ids,
    // so the identifier is looked up first. Style 5 has no stored UUID and can't be checked this
    // way.
    long long TombstoneCount(int face, int style)
    {
        std::string id;
        EXPECT_EQ(0u, S::GetFontIdentifierFromFontID(m_db, face, id));
        return Number("SELECT COUNT(*) FROM DeletedFontFaceStyle WHERE font_identifier = " +
                      Quoted(id) + " AND uuid = " + Quoted(TestUuid(style).GetString()) + ";");
    }
};

TEST_F(GOrchidraSqlAttributeStylesTest, AddingWritesOneRowPerStyleAndSet)
{
    ASSERT_EQ(0u, S::AddStylesToFont(m_db, {1, 2}, 1, GDateTime::kEmptyDateTime, true));
    ASSERT_EQ(0u, S::AddStylesToFont(m_db, {1}, 1, GDateTime::kEmptyDateTime, false));
    EXPECT_EQ("1s 1a 2s", Styles(1));
    // Marks the rows as old and uploaded, so the next add can show that it rewrites a row that
    // already exists: the date becomes the given one and uploaded falls back to 0.
    Exec("UPDATE FontFaceStyle SET uploaded = 1, date_updated = '2000-01-01T00:00:00.000Z';");
    const GDateTime date(std::string("2025-03-04T05:06:07.008Z"));
    ASSERT_EQ(0u, S::AddStylesToFont(m_db, {1, 3}, 1, date, false));
    EXPECT_EQ("1s 1a 2s 3a", Styles(1));
    EXPECT_EQ("2025-03-04T05:06:07.008Z|0",
              Text("SELECT date_updated || '|' || uploaded FROM FontFaceStyle WHERE FontFace_id = 1 "
                   "AND FontStyle_id = 1 AND IsScanned = 0;"));

    // The assigned row goes, the scanned row of the same style stays.
    ASSERT_EQ(0u, S::RemoveStylesFromFont(m_db, {1, 2}, 1, GDateTime()));
    // Style 2 had no assigned row, so asking for its removal is not an error and its scanned row
    // stays.
    EXPECT_EQ("1s 2s 3a", Styles(1));
}

TEST_F(GOrchidraSqlAttributeStylesTest, UnknownFacesOrStylesWriteNothingOfTheCall)
{
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::AddStylesToFont(m_db, {1, 99}, 1, GDateTime(), false));
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::AddStylesToFont(m_db, {1}, 404, GDateTime(), false));
    // Style 1 exists, yet it was not written either, because 99 in the same list is unknown.
    EXPECT_EQ("", Styles(1));
    // An empty list is refused here, whereas UpdateStylesAssignedToFont and RevertToScannedStyles
    // accept one.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::AddStylesToFont(m_db, {}, 1, GDateTime(), false));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::AddStylesToFonts(m_db, {1}, {}, GDateTime(), false));

    // Outside a transaction the faces before the failing one keep their rows.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::AddStylesToFonts(m_db, {2}, {1, 404, 3}, GDateTime(), false));
    EXPECT_EQ("2a", Styles(1));
    // Face 3 follows the unknown 404 in the list, so the call ended before reaching it.
    EXPECT_EQ("", Styles(3));
}

TEST_F(GOrchidraSqlAttributeStylesTest, TombstonesOfRemovedAndReaddedStyles)
{
    // Three removals follow from this setup: face 1 with style 2 leaves a tombstone, face 1 with
    // style 5 has no UUID to record, and face 4 is not in the vault.
    ASSERT_EQ(0u, S::AddStylesToFonts(m_db, {2, 5}, {1, 4}, GDateTime(), false));
    ASSERT_EQ(0u, S::RemoveStylesFromFont(m_db, {2, 5}, 1, GDateTime()));
    ASSERT_EQ(0u, S::RemoveStylesFromFont(m_db, {2}, 4, GDateTime()));
    // Only the vault face's style with a UUID leaves a tombstone.
    EXPECT_EQ(1, Number("SELECT COUNT(*) FROM DeletedFontFaceStyle;"));
    EXPECT_EQ(1, TombstoneCount(1, 2));
    // Adding it back, even as scanned, clears it.
    ASSERT_EQ(0u, S::AddStylesToFont(m_db, {2}, 1, GDateTime(), true));
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM DeletedFontFaceStyle;"));
}

TEST_F(GOrchidraSqlAttributeStylesTest, ReplacingTheAssignedSetFromServerUuids)
{
    ASSERT_EQ(0u, S::AddStylesToFont(m_db, {1}, 1, GDateTime(), true));
    ASSERT_EQ(0u, S::AddStylesToFont(m_db, {3, 4, 5}, 1, GDateTime(), false));
    // The assigned set is 3, 4, 5 and the wanted one is 3, 2: row 3 stays, 2 is added, 4 and 5 go.
    // The scanned row of style 1 is outside the comparison.
    ASSERT_EQ(0u, S::UpdateStylesAssignedToFont(m_db, {TestUuid(3), TestUuid(2)}, 1));
    EXPECT_EQ("1s 2a 3a", Styles(1));  // Wide and the UUID-less Local go
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::UpdateStylesAssignedToFont(m_db, {TestUuid(9)}, 1));
    EXPECT_EQ("1s 2a 3a", Styles(1));
    ASSERT_EQ(0u, S::UpdateStylesAssignedToFont(m_db, {}, 1));
    EXPECT_EQ("1s", Styles(1));
    // Replacing the set leaves no tombstones even for Wide, which has a UUID and sat on a vault
    // face; RemoveStylesFromFont would have left one.
    EXPECT_EQ(0, Number("SELECT COUNT(*) FROM DeletedFontFaceStyle;"));
}

TEST_F(GOrchidraSqlAttributeStylesTest, RevertingCopiesTheScannedSet)
{
    ASSERT_EQ(0u, S::AddStylesToFont(m_db, {1, 2}, 1, GDateTime(), true));
    ASSERT_EQ(0u, S::AddStylesToFont(m_db, {3}, 1, GDateTime(), false));
    ASSERT_EQ(0u, S::AddStylesToFont(m_db, {4}, 2, GDateTime(), false));  // no scanned styles
    // Face 1 swaps its assigned 3 for copies of 1 and 2, face 2 loses 4 because its scanned set is
    // empty, and face 3 has no rows at all, which is no failure. Unlike the replacement from
    // server UUIDs, the dropped styles leave tombstones.
    ASSERT_EQ(0u, S::RevertToScannedStyles(m_db, {1, 2, 3}));
    EXPECT_EQ("1s 1a 2s 2a", Styles(1));
    EXPECT_EQ("", Styles(2));
    EXPECT_EQ(1, TombstoneCount(1, 3));
    EXPECT_EQ(1, TombstoneCount(2, 4));
    EXPECT_EQ(0u, S::RevertToScannedStyles(m_db, {}));
}

TEST_F(GOrchidraSqlAttributeStylesTest, ComparingTheTwoSets)
{
    struct Case
    {
        std::vector<TUInt32> scanned, assigned;
        bool expected;
    } const kCases[] = {
        {{}, {}, true},       {{1}, {}, false},        {{}, {1}, false},
        {{1, 2}, {2, 1}, true}, {{1, 2}, {1, 3}, false}, {{1, 2}, {1}, false},
    };
    for (const Case& c : kCases)
    {
        SCOPED_TRACE(testing::PrintToString(c.scanned) + " / " + testing::PrintToString(c.assigned));
        // The cases share one database, so rows of the previous case would leak into this one.
        Exec("DELETE FROM FontFaceStyle;");
        // AddStylesToFont refuses an empty list, so an empty set is made by not calling it.
        if (!c.scanned.empty())
        {
            ASSERT_EQ(0u, S::AddStylesToFont(m_db, c.scanned, 1, GDateTime(), true));
        }
        if (!c.assigned.empty())
        {
            ASSERT_EQ(0u, S::AddStylesToFont(m_db, c.assigned, 1, GDateTime(), false));
        }
        // Starts at the wrong answer, so a call that returns 0 without setting the result is
        // caught; bHas below does the same.
        bool bSame = !c.expected;
        ASSERT_EQ(0u, S::AreScannedStylesAssigned(m_db, 1, bSame));
        EXPECT_EQ(c.expected, bSame);
        bool bHas = c.assigned.empty();
        ASSERT_EQ(0u, S::GetFontHasAssignedStyle(m_db, 1, bHas));
        EXPECT_EQ(!c.assigned.empty(), bHas);
    }
    bool bHas = false;
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetFontHasAssignedStyle(m_db, 404, bHas));
}

// A read that fails is a failure, not "the sets differ".
TEST_F(GOrchidraSqlAttributeStylesTest, AFailedReadIsNotAnAnswer)
{
    // Reading the scanned set fails (integer overflow), the assigned set is empty.
    ASSERT_EQ(0u, S::AddStylesToFont(m_db, {1}, 1, GDateTime(), true));
    // SQLite resolves an unqualified name to the temp schema first, so this view hides the real
    // table. It has to come after the insert above, since a view can't be written to.
    Exec("CREATE TEMP VIEW FontFaceStyle AS SELECT FontFace_id, CASE WHEN IsScanned = 1 THEN "
         "abs(-9223372036854775807 - 1) ELSE FontStyle_id END AS FontStyle_id, IsScanned "
         "FROM main.FontFaceStyle;");
    bool bSame = false;
    EXPECT_NE(0u, S::AreScannedStylesAssigned(m_db, 1, bSame));
}

TEST_F(GOrchidraSqlAttributeStylesTest, ReadingOneSet)
{
    ASSERT_EQ(0u, S::AddStylesToFont(m_db, {2, 1}, 1, GDateTime(), true));
    std::vector<std::string> names{"x"};
    ASSERT_EQ(0u, S::GetScannedStyles(m_db, 1, names));
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"Bold", "Regular"}), names);
    std::vector<TUInt32> ids{9};
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetAssignedStyles(m_db, 1, ids));
    // On kNotFound the id overload leaves the caller's vector as it was, while the name overload
    // empties it.
    EXPECT_EQ((std::vector<TUInt32>{9}), ids);
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetAssignedStyles(m_db, 1, names));
    EXPECT_TRUE(names.empty());
}

TEST_F(GOrchidraSqlAttributeStylesTest, ScannedStylesOfManyFacesAreThoseOfEachFace)
{
    Exec("INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned) VALUES "
         "(1, 4, 1), (1, 2, 1), (1, 3, 0), (2, 1, 0), (3, 3, 1);");
    // The stale entry for face 9 must vanish, as the call replaces the map instead of adding to
    // it.
    std::map<TUInt32, std::vector<std::string>> styles{{9, {"old"}}};
    ASSERT_EQ(0u, S::GetScannedStylesForFaces(m_db, {1, 2, 3, 4}, styles));
    // Faces 1 and 3 have scanned styles; assigned ones do not count.
    EXPECT_EQ(2u, styles.size());
    for (TUInt32 face : {1u, 2u, 3u, 4u})
    {
        std::vector<std::string> one;
        const TUInt32 err = S::GetScannedStyles(m_db, face, one);
        if (err == CoreErrorCodes::kNotFound)
        {
            // Uses count because styles[face] would insert an empty entry and hide a missing key.
            EXPECT_EQ(0u, styles.count(face)) << face;
            continue;
        }
        ASSERT_EQ(0u, err);
        // Neither side is sorted, so both calls must also return the names in the same order.
        EXPECT_EQ(one, styles[face]) << face;
    }
    EXPECT_EQ(2u, styles[1].size());
    ASSERT_EQ(0u, S::GetScannedStylesForFaces(m_db, {}, styles));
    EXPECT_TRUE(styles.empty());
}
