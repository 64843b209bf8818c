/*
 * Checks the usage counts of keywords, styles, classifications and foundries, and the query that
 * tells how a list of faces relates to a list of attributes. Links are inserted straight into the
 * relation tables, then Count or Relationships calls the function under test and turns its result
 * into a plain number or string. The tests add links step by step, so later expectations build on
 * the rows inserted earlier in the same test.
 */
#include "CoreErrorCodes.h"
#include "GOrchidraColumnID.h"
#include "GSqliteResultset.h"
#include "OrchidraSqlTestSupport.h"

typedef GOrchidraSql S;

class GOrchidraSqlAttributeCountsTest : public OrchidraSqlFaceTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlFaceTest::SetUp();
        for (int face = 1; face <= 3; ++face)
            AddFaceAt(face, 1);
        Exec("INSERT INTO FontKeyword (id, keyword) VALUES (1, 'a'), (2, 'b'), (3, 'c');");
        Exec("INSERT INTO FontStyle (id, style) VALUES (1, 'Regular'), (2, 'Bold'), (3, 'Italic');");
        Exec("INSERT INTO FontClassification (id, value) VALUES (2, 'Serif');");
    }

    TUInt32 Count(TUInt32 (*count)(GOrchidraSql::TDatabasePtr&, TUInt32&))
    {
        // Starts at an unlikely number so that a count left unwritten cannot pass for a real 0.
        TUInt32 n = 12345;
        EXPECT_EQ(0u, count(m_db, n));
        return n;
    }

    // "<id>:<state>" rows of the relationship query.
    std::string Relationships(const std::vector<TUInt32>& faces, const std::vector<TUInt32>& ids,
                              EAttributeType type)
    {
        GSqliteResultset rs;
        EXPECT_EQ(0u, S::GetFontAttributeRelationships(m_db, faces, ids, type, rs));
        std::string text;
        for (unsigned int r = 0; r < rs.GetRowCount(); ++r)
        {
            // 9 is none of the states the tests expect: 0 means no listed face has the attribute,
            // 1 means all have it, 2 means only some do.
            TUInt32 id = 0, state = 9;
            EXPECT_EQ(0u, rs.GetValue(r, GOrchidraColumnID::GetAttributeIDColumnAlias(), id));
            EXPECT_EQ(0u, rs.GetValue(r, GOrchidraColumnID::GetAttributeStateColumnAlias(), state));
            text += (text.empty() ? "" : " ") + std::to_string(id) + ":" + std::to_string(state);
        }
        return text;
    }
};

TEST_F(GOrchidraSqlAttributeCountsTest, UsageCounts)
{
    EXPECT_EQ(0u, Count(&S::GetCountOfKeywordsAssignedToFonts));
    EXPECT_EQ(0u, Count(&S::GetCountOfFontsWithCustomStyles));

    // Two faces share keyword a, a third has b and c.
    Exec("INSERT INTO FontFaceKeyword (FontFace_id, FontKeyword_id) VALUES (1, 1), (2, 1), (3, 2), (3, 3);");
    EXPECT_EQ(3u, Count(&S::GetCountOfKeywordsAssignedToFonts));
    // Counts links, not faces or distinct keywords: the rows (1,1), (2,1), (3,2) and (3,3) make 4,
    // though only three faces and three keywords are involved.
    EXPECT_EQ(4u, Count(&S::GetCountOfFontsWithCustomTags));

    // Face 1: scanned Regular, Bold, assigned Italic: counts. Face 2: Regular
    // both scanned and assigned: does not. Face 3: two assigned-only: once.
    Exec("INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned) VALUES "
         "(1, 1, 1), (1, 2, 1), (1, 3, 0), (2, 1, 1), (2, 1, 0), (3, 2, 0), (3, 3, 0);");
    EXPECT_EQ(2u, Count(&S::GetCountOfFontsWithCustomStyles));

    // Classification 1 equals what face 1 was scanned as, so only face 2 with classification 2 is
    // custom. The foundry row below repeats the scanned foundry too, hence a count of 0.
    Exec("INSERT INTO FontFaceClassification (FontFace_id, FontClassification_id) VALUES (1, 1), (2, 2);");
    Exec("INSERT INTO FontFaceFoundry (FontFace_id, FontFoundry_id) VALUES (1, 1);");
    EXPECT_EQ(1u, Count(&S::GetCountOfFontsWithCustomClassifications));
    EXPECT_EQ(0u, Count(&S::GetCountOfFontsWithCustomFoundries));
}

TEST_F(GOrchidraSqlAttributeCountsTest, RelationshipStatesOverAListOfFaces)
{
    Exec("INSERT INTO FontFaceKeyword (FontFace_id, FontKeyword_id) VALUES (1, 1), (2, 1), (3, 1), (2, 2);");
    // Keyword 1 is on all three faces, keyword 2 on face 2 alone, keyword 3 on none. Rows come
    // back by ascending id whatever the order asked for, and the unknown 99 gives no row.
    EXPECT_EQ("1:1 2:2 3:0", Relationships({1, 2, 3}, {3, 2, 1, 99}, kAttributeType_Keyword));
    // Repeated attribute ids give one row; a repeated face counts twice.
    EXPECT_EQ("1:1", Relationships({1, 2}, {1, 1}, kAttributeType_Keyword));
    // The two links of keyword 1 are measured against a list of length three, so the state is
    // "some" although both distinct faces have it.
    EXPECT_EQ("1:2", Relationships({1, 2, 2}, {1}, kAttributeType_Keyword));

    // Only assigned styles count.
    Exec("INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned) VALUES (1, 1, 1), (2, 1, 0);");
    // Face 1 has the style only as scanned and face 2 as assigned, so one of two faces counts and
    // the state is 2; face 1 alone gives 0.
    EXPECT_EQ("1:2", Relationships({1, 2}, {1}, kAttributeType_Style));
    EXPECT_EQ("1:0", Relationships({1}, {1}, kAttributeType_Style));
    Exec("INSERT INTO FontFaceClassification (FontFace_id, FontClassification_id) VALUES (1, 2), (2, 2);");
    EXPECT_EQ("1:0 2:1", Relationships({1, 2}, {1, 2}, kAttributeType_Classification));

    GSqliteResultset rs;
    // Both lists have to hold at least one id, and the type has to be a supported one; otherwise
    // the call reports kInvalidParam instead of an empty result.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::GetFontAttributeRelationships(m_db, {}, {1}, kAttributeType_Keyword, rs));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::GetFontAttributeRelationships(m_db, {1}, {}, kAttributeType_Keyword, rs));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              S::GetFontAttributeRelationships(m_db, {1}, {1}, static_cast<EAttributeType>(5), rs));
}
