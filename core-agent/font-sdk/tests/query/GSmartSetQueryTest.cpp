/*
 * Checks a smart set query from its terms to the font faces it selects. The first group needs no
 * library fixture: it fills a query with terms, a match criterion and library ids, writes it as
 * "custom-find" XML and reads such XML back, with the codes for bad words and structure. The
 * second group hands the query to a GFontQuery, which runs against the rows of the
 * QueryLibraryTest fixture, so the numbers in the expected lists are ids of faces there. Some
 * tests look past the faces at the SQL nodes and joins the query produces, or at the steps of the
 * database's query plan.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "CoreErrorCodes.h"
#include "GFontQuery.h"
#include "GLibXML.h"
#include "GSmartSetQuery.h"
#include "QueryTestSupport.h"

namespace
{
typedef GSmartSetQuery Q;

// Unformatted output with no prefix at level 0. The tests also use it to compare two whole queries
// in one step, since it holds the criterion, the terms and the libraries.
std::string Compact(const Q& query)
{
    std::ostringstream ss;
    query.WriteToXMLStream(ss, "", false, 0);
    return ss.str();
}

// The prefix goes before custom-find, workgroup-ids and id but not before query-term, and level
// sets the starting indentation in tabs.
std::string Pretty(const Q& query, const std::string& prefix = "", short level = 0)
{
    std::ostringstream ss;
    query.WriteToXMLStream(ss, prefix, true, level);
    return ss.str();
}
}  // namespace

// ---- Terms and the "custom-find" XML form ----

TEST(GSmartSetQueryXmlTest, WritesTheStoredFormByteForByte)
{
    // A query without terms or libraries still writes its criterion, Any by default, and a blank
    // between the tags.
    Q empty;
    EXPECT_EQ("<custom-find criteria=\"Any\"> </custom-find>", Compact(empty));

    Q query(kFontMatchCriteria_All, true);
    query.AddQueryTerm(kQueryTarget_DisplayName, kQueryOperator_Contains, "a&b<c>'d\"");
    query.AddWorkgroupID(7);
    // Without formatting the line breaks go but the tabs around the library list stay, and these
    // bytes are part of the form. All five special characters of XML in the value are escaped.
    EXPECT_EQ("<custom-find criteria=\"All\"> <query-term target=\"display-name\" "
              "operator=\"Contains\" value=\"a&amp;b&lt;c&gt;&apos;d&quot;\" />\t<workgroup-ids>"
              "\t\t<id>7</id>\t</workgroup-ids></custom-find>",
              Compact(query));
    // Starting at level 1, the root has one tab and its children two, while an id has four, two
    // more than the list around it.
    EXPECT_EQ("\t<p:custom-find criteria=\"All\"> \n"
              "\t\t<query-term target=\"display-name\" operator=\"Contains\" "
              "value=\"a&amp;b&lt;c&gt;&apos;d&quot;\" />\n"
              "\t\t<p:workgroup-ids>\n"
              "\t\t\t\t<p:id>7</p:id>\n"
              "\t\t</p:workgroup-ids>\n"
              "\t</p:custom-find>\n",
              Pretty(query, "p:", 1));
}

TEST(GSmartSetQueryXmlTest, ReadsBackWhatItWrites)
{
    Q query(kFontMatchCriteria_All, true);
    query.AddQueryTerm(kQueryTarget_TemporaryFonts, kQueryOperator_Matches, "LeftInPlaceTemp");
    query.AddQueryTerm(kQueryTarget_Keyword, kQueryOperator_NotStartsWith, "a&b<c>'d\"");
    query.AddWorkgroupID(12);
    query.AddWorkgroupID(3);
    Q read;
    ASSERT_EQ(0u, read.SetFromXMLString(Compact(query)));
    EXPECT_EQ(query.GetQueryTerms(), read.GetQueryTerms());
    EXPECT_EQ(kFontMatchCriteria_All, read.GetFontMatchCriteria());
    // Libraries are kept as an ordered set, so 12 and 3 come back as 3 and 12.
    EXPECT_EQ((std::set<TUInt32>{3, 12}), read.GetWorkgroupIDs());
    EXPECT_EQ(Compact(query), Compact(read));
    // Reading has to skip the line breaks and tabs of the formatted form to arrive at the same
    // query.
    Q fromPretty;
    ASSERT_EQ(0u, fromPretty.SetFromXMLString(Pretty(query)));
    EXPECT_EQ(Compact(query), Compact(fromPretty));
}

TEST(GSmartSetQueryXmlTest, ReadingFollowsTheRulesOfWordsNamesAndIds)
{
    // An id that reads as 0 stays beside the others here, so 12, x and 5 give {0, 5, 12}, unlike
    // AddWorkgroupID(0), which drops the rest. {0} is also what a query without libraries reports.
    const struct
    {
        const char* xml;
        TUInt32 code;
        size_t terms;
        std::set<TUInt32> libraries;  // as GetWorkgroupIDs reports them
    } cases[] = {
        // Words in any case; names exactly; unknown children, text and comments skipped.
        {"<custom-find criteria=\"all\"> <query-term target=\"Display-Name\" operator=\"CONTAINS\" "
         "value=\"x\" /><Query-term target=\"family\" operator=\"Matches\" value=\"y\" /><!-- c -->"
         "<other/>text</custom-find>",
         0, 1, {0}},
        {"<Custom-find criteria=\"Any\"/>", CoreErrorCodes::kInvalidParam, 0, {0}},
        // A word outside the tables, or a missing one, is refused.
        {"<custom-find criteria=\"Some\"/>", CoreErrorCodes::kInvalidParam, 0, {0}},
        {"<custom-find/>", CoreErrorCodes::kInvalidParam, 0, {0}},
        {"<custom-find criteria=\"Any\"><query-term target=\"colour\" operator=\"Matches\" "
         "value=\"x\"/></custom-find>",
         CoreErrorCodes::kInvalidParam, 0, {0}},
        {"<custom-find criteria=\"Any\"><query-term target=\"family\" value=\"x\"/></custom-find>",
         CoreErrorCodes::kInvalidParam, 0, {0}},
        // Ids: blanks around a number, 0 and non-numbers read as 0, lists add up.
        {"<custom-find criteria=\"Any\"><workgroup-ids><id> 12 </id><id>x</id></workgroup-ids>"
         "<workgroup-ids><id>5</id></workgroup-ids></custom-find>",
         0, 0, {0, 5, 12}},
        {"<custom-find criteria=\"Any\"><workgroup-ids><id></id></workgroup-ids></custom-find>",
         GLibXMLNode::kNullObject, 0, {0}},
        {"<custom-find criteria=\"Any\"><workgroup-ids><id><!--c-->3</id></workgroup-ids></custom-find>",
         GLibXMLNode::kWrongNodeType, 0, {0}},
        {"<custom-find criteria=\"Any\"><workgroup-ids><id>3<b/></id></workgroup-ids></custom-find>",
         GLibXMLNode::kUnexpectedNodes, 0, {0}},
        // The terms before a failure stay.
        {"<custom-find criteria=\"Any\"><query-term target=\"family\" operator=\"Matches\" value=\"a\"/>"
         "<query-term target=\"family\" operator=\"Matches\" value=\"b\"/><query-term target=\"x\"/>"
         "</custom-find>",
         CoreErrorCodes::kInvalidParam, 2, {0}},
        {"<custom-find", GLibXML::kParseFailed, 0, {0}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.xml);
        Q query;
        // This term must be gone even when the root or its criterion is refused, which is why
        // those cases expect 0 terms.
        query.AddQueryTerm(kQueryTarget_FullName, kQueryOperator_Matches, "left over");
        EXPECT_EQ(c.code, query.SetFromXMLString(c.xml));
        // For text that does not parse only the code is checked; the test promises nothing about
        // the terms and libraries left in the query.
        if (c.code == GLibXML::kParseFailed)
            continue;
        EXPECT_EQ(c.terms, query.GetQueryTerms().size());
        EXPECT_EQ(c.libraries, query.GetWorkgroupIDs());
    }
}

TEST(GSmartSetQueryXmlTest, ExternalEntitiesAreNeverLoaded)
{
    Q query;
    const TUInt32 err = query.SetFromXMLString(
        "<!DOCTYPE custom-find [<!ENTITY e SYSTEM \"file:///etc/passwd\">]>"
        "<custom-find criteria=\"Any\"><query-term target=\"family\" operator=\"Matches\" "
        "value=\"&e;\"/></custom-find>");
    // Refusing the document and reading it without the entity's content are both accepted. If it
    // is read, the value must not hold "root:", which that file normally contains on Unix systems.
    if (err == 0)
    {
        ASSERT_EQ(1u, query.GetQueryTerms().size());
        EXPECT_EQ(std::string::npos, query.GetQueryTerms()[0].valueText.find("root:"));
    }
}

TEST(GSmartSetQueryTermsTest, FontTypesAndLibrariesFollowTheirRules)
{
    Q query;
    // For the font type target a number is turned into the type's name when the term is added, "5"
    // into "OpenType - PS", while a name stays as it is. A display name of "5" is left alone.
    query.AddQueryTerm(kQueryTarget_FontType, kQueryOperator_Matches, "5");
    query.AddQueryTerm(kQueryTarget_FontType, kQueryOperator_Matches, "TrueType");
    // This overload takes no target: it implies the font type and turns the enum value into the
    // type's name.
    query.AddQueryTerm(kQueryOperator_NotMatches, kFontType_OpenTypeTrueType);
    query.AddQueryTerm(kQueryTarget_DisplayName, kQueryOperator_Matches, "5");
    ASSERT_EQ(4u, query.GetQueryTerms().size());
    EXPECT_EQ("OpenType - PS", query.GetQueryTerms()[0].valueText);
    EXPECT_EQ("TrueType", query.GetQueryTerms()[1].valueText);
    EXPECT_EQ("OpenType - TT", query.GetQueryTerms()[2].valueText);
    EXPECT_EQ("5", query.GetQueryTerms()[3].valueText);

    // 0 stands for no limit to a library and is reported when no library was added.
    EXPECT_EQ((std::set<TUInt32>{0}), query.GetWorkgroupIDs());
    query.AddWorkgroupID(9);
    query.AddWorkgroupID(4);
    query.AddWorkgroupID(9);
    EXPECT_EQ((std::set<TUInt32>{4, 9}), query.GetWorkgroupIDs());
    // Adding 0 makes the query global again and discards 4 and 9.
    query.AddWorkgroupID(0);
    EXPECT_EQ((std::set<TUInt32>{0}), query.GetWorkgroupIDs());
    // Whatever this call leaves in the set, Clear must bring it back to {0}.
    query.AddWorkgroupID(4);
    query.Clear();
    EXPECT_TRUE(query.GetQueryTerms().empty());
    EXPECT_EQ((std::set<TUInt32>{0}), query.GetWorkgroupIDs());
    EXPECT_EQ(kFontMatchCriteria_Any, query.GetFontMatchCriteria());
    EXPECT_EQ("temporary fonts", Q::QueryTargetEnumToString(kQueryTarget_TemporaryFonts));
    EXPECT_EQ("", Q::QueryTargetEnumToString(kQueryTarget_Unknown));
    EXPECT_EQ("LeftInPlaceTemp", Q::GetStrFont_LeftInPlaceTemporary());
    EXPECT_EQ("SystemNetwork", Q::GetStrSystemFont_Network());
}

// ---- SQL criteria against the fixture library ----

class GSmartSetQuerySqlTest : public QueryLibraryTest
{
protected:
    // The faces of a smart set with the terms; the font query's own user
    // limit can be switched off, the smart set's stays.
    std::vector<TUInt32> Faces(const Q::TQueryTerms& terms,
                               EFontMatchCriteria eCriteria = kFontMatchCriteria_Any,
                               std::vector<TUInt32> libraries = {}, bool bOverrideQueryLimit = false)
    {
        boost::shared_ptr<Q> spSmartSet(new Q(eCriteria, true));
        spSmartSet->SetQueryTerms(terms);
        // Without ids the smart set stays global. Several ids widen it: a face that is in one of
        // the libraries is enough.
        for (TUInt32 id : libraries)
            spSmartSet->AddWorkgroupID(id);
        GFontQuery query;
        query.SetOverrideLimitQueriesToLoggedInUser(bOverrideQueryLimit);
        // EXPECT and not ASSERT, because a failing ASSERT returns without a value, which a
        // function with a result cannot do. A refused smart set is therefore reported and the
        // query still runs.
        EXPECT_EQ(0u, query.AddSmartSet(spSmartSet));
        return Ids(query);
    }
    std::vector<TUInt32> Faces(EQueryTarget eTarget, EQueryOperator eOperator,
                               const std::string& value)
    {
        return Faces(Q::TQueryTerms{Q::SQueryTerm(eTarget, eOperator, value)});
    }
};

TEST_F(GSmartSetQuerySqlTest, EachTargetSelectsItsFaces)
{
    // Held in a local because the table stores its c_str() pointer, which has to stay valid until
    // the loop has ended.
    const std::string recent = GSmartSetQuery::GetStrDateAdded_Recent();
    // Some targets read the operator or value loosely: "activated" gives the same faces for
    // NotMatches as for Matches, an unknown state counts as not activated, and "true" acts like
    // "0" for favourites. Face 5 is in neither Classification list, the one for "sans" or the one
    // against it. The wildcards % and _ are plain characters: "50%" finds face 4, and "a_p" finds
    // nothing although it would fit "Alpha" as a pattern.
    const struct
    {
        EQueryTarget target;
        EQueryOperator op;
        const char* value;
        std::vector<TUInt32> faces;
    } cases[] = {
        {kQueryTarget_ActivationState, kQueryOperator_Matches, "Activated", {1, 2, 4}},
        {kQueryTarget_ActivationState, kQueryOperator_NotMatches, "activated", {1, 2, 4}},
        {kQueryTarget_ActivationState, kQueryOperator_Matches, "1", {1, 2, 4}},
        {kQueryTarget_ActivationState, kQueryOperator_Matches, "AutoActive", {2}},
        {kQueryTarget_ActivationState, kQueryOperator_Matches, "IntendingToBeActive", {1, 2, 3, 4}},
        {kQueryTarget_ActivationState, kQueryOperator_Matches, "NotActivated", {3, 5, 6}},
        {kQueryTarget_ActivationState, kQueryOperator_Matches, "anything", {3, 5, 6}},
        {kQueryTarget_Classification, kQueryOperator_Matches, "sans", {1, 2, 6}},
        {kQueryTarget_Classification, kQueryOperator_NotMatches, "Sans", {3, 4}},
        {kQueryTarget_DisplayName, kQueryOperator_Contains, "beta", {3, 4}},
        {kQueryTarget_DisplayName, kQueryOperator_NotContains, "beta", {1, 2, 5, 6}},
        {kQueryTarget_DisplayName, kQueryOperator_StartsWith, "Alpha R", {1, 5}},
        {kQueryTarget_DisplayName, kQueryOperator_NotStartsWith, "Alpha", {3, 4, 6}},
        {kQueryTarget_DisplayName, kQueryOperator_Contains, "50%", {4}},
        {kQueryTarget_DisplayName, kQueryOperator_Contains, "a_p", {}},
        {kQueryTarget_DisplayName, kQueryOperator_Matches, "O'Brien Sans", {6}},
        {kQueryTarget_Duplicates, kQueryOperator_Matches, "FontFace__postscript_name", {1, 5}},
        {kQueryTarget_Duplicates, kQueryOperator_Matches, "FontFace__glyphseal_chk", {}},
        {kQueryTarget_FamilyName, kQueryOperator_Matches, "Beta", {3, 4}},
        {kQueryTarget_FontType, kQueryOperator_Matches, "5", {3, 4}},
        {kQueryTarget_FontType, kQueryOperator_Matches, "TrueType", {1, 2, 5, 6}},
        {kQueryTarget_GlyphSeal, kQueryOperator_Matches, "13", {3}},
        {kQueryTarget_GlyphSeal, kQueryOperator_GreaterThan, "14", {5, 6}},
        {kQueryTarget_Foundry, kQueryOperator_Matches, "Adobe Systems", {3, 4}},
        {kQueryTarget_FullName, kQueryOperator_Contains, "Bold Full", {2}},
        {kQueryTarget_HasKeywords, kQueryOperator_Matches, "1", {1, 3}},
        {kQueryTarget_HasKeywords, kQueryOperator_Matches, "0", {2, 4, 5, 6}},
        {kQueryTarget_Keyword, kQueryOperator_Contains, "disp", {1}},
        {kQueryTarget_Keyword, kQueryOperator_NotContains, "disp", {2, 3, 4, 5, 6}},
        {kQueryTarget_Keyword, kQueryOperator_Matches, "body 100%", {3}},
        {kQueryTarget_Keyword, kQueryOperator_Contains, "y 1_0", {}},
        {kQueryTarget_PostscriptName, kQueryOperator_NotMatches, "Alpha-Regular", {2, 3, 4, 6}},
        {kQueryTarget_Style, kQueryOperator_Matches, "bold", {2}},
        {kQueryTarget_Style, kQueryOperator_Matches, "Italic", {}},
        {kQueryTarget_Style, kQueryOperator_NotMatches, "Bold", {1, 3, 4, 5, 6}},
        {kQueryTarget_FontLocation, kQueryOperator_Matches, "Vault", {1}},
        {kQueryTarget_FontLocation, kQueryOperator_Contains, "allsystemfonts", {5}},
        {kQueryTarget_FontLocation, kQueryOperator_Contains, "AllNonSystemFonts", {1, 2, 3, 4, 6}},
        {kQueryTarget_FontLocation, kQueryOperator_Matches, "10", {3}},
        {kQueryTarget_FontLocation, kQueryOperator_NotMatches, "Typekit", {1, 2, 3, 5, 6}},
        {kQueryTarget_FontVersion, kQueryOperator_Matches, "2.0", {3, 4}},
        {kQueryTarget_CompatibleWithCurrentPlatform, kQueryOperator_LessThan, "", {1, 3, 4, 5, 6}},
        {kQueryTarget_TemporaryFonts, kQueryOperator_Matches, "", {6}},
        {kQueryTarget_TemporaryFonts, kQueryOperator_NotMatches, "", {1, 2, 3, 4, 5}},
        {kQueryTarget_AddedBy, kQueryOperator_Matches, "ANN", {1, 3, 5}},
        {kQueryTarget_DateAdded, kQueryOperator_LessThan, recent.c_str(), {1}},
        {kQueryTarget_DateAdded, kQueryOperator_Matches, "recent", {}},
        {kQueryTarget_DateAdded, kQueryOperator_LessThan, "2020-01-03", {2}},
        {kQueryTarget_IsFontFavorite, kQueryOperator_Matches, "1", {1}},
        {kQueryTarget_IsFontFavorite, kQueryOperator_Matches, "0", {2, 3, 4, 5, 6}},
        {kQueryTarget_IsFontFavorite, kQueryOperator_Matches, "true", {2, 3, 4, 5, 6}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(Q::QueryTargetEnumToString(c.target) + " " +
                     Q::QueryOperatorEnumToString(c.op) + " " + c.value);
        EXPECT_EQ(c.faces, Faces(c.target, c.op, c.value));
    }
}

// A whole PostScript name is matched without case (Unicode case, as
// fontconfig folds it) and with its wildcards escaped, and an ASCII name is
// found through the name's NOCASE index rather than by reading every face.
TEST_F(GSmartSetQuerySqlTest, PostScriptNamesMatchWithoutCaseThroughTheNameIndex)
{
    // Face 7 is a copy of face 1 under a name that starts with a non-ASCII letter. The INSERT
    // names no columns, so the SELECT must supply a value for each column of FontFace in table
    // order and has to follow when that table changes.
    Exec(
        "INSERT INTO FontFace SELECT 7, scanned_foundry_id, scanned_classification_id, family_id, server_id, "
        "scanned_family_group_id, 'Ålpha-Regular', display_name, full_name, win_full_name, font_version, NULL, type, "
        "kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, platform, system_font_kind, fontIsLocal, "
        "serverAssignedUuid, serverAssignedVersion, date_added, addedBy FROM FontFace WHERE id = 1;");
    // The flag is false for names with Å: SQLite's NOCASE folds only the letters A to Z, so a
    // search of that index for "ålpha-regular" would miss the row "Ålpha-Regular".
    const struct
    {
        const char* value;
        std::vector<TUInt32> faces;
        bool bThroughIndex;
    } cases[] = {
        {"Alpha-Regular", {1, 5}, true},
        {"alpha-regular", {1, 5}, true},
        {"ALPHA-BOLD", {2}, true},
        {"beta_50%", {4}, true},
        {"Beta-50%", {}, true},
        {"Beta_5%", {}, true},
        {"Beta%", {}, true},
        {"o'brien", {6}, true},
        {"", {}, true},
        {"Ålpha-Regular", {7}, false},
        {"ålpha-regular", {7}, false},
        {"ÅLPHA-REGULAR", {7}, false},
        {"Ålpha-Regula%", {}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.faces, Faces(kQueryTarget_PostscriptName, kQueryOperator_Matches, c.value));

        // The same term again in a query of its own, as Faces returns only ids and the plan has to
        // be taken from the query itself.
        boost::shared_ptr<Q> spSmartSet(new Q(kFontMatchCriteria_Any, true));
        spSmartSet->SetQueryTerms(
            Q::TQueryTerms{Q::SQueryTerm(kQueryTarget_PostscriptName, kQueryOperator_Matches, c.value)});
        GFontQuery query;
        ASSERT_EQ(0u, query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName()));
        ASSERT_EQ(0u, query.AddSmartSet(spSmartSet));
        const std::vector<std::string> steps = PlanOf(query);
        const std::string sql = SqlOf(query);
        // A search of the index, not a scan of all its entries.
        const bool bIndexed =
            std::any_of(steps.begin(), steps.end(),
                        [](const std::string& step) {
                            // rfind from position 0 matches only at the start of the step, so a
                            // SCAN that names the same index does not count.
                            return step.rfind("SEARCH", 0) == 0 &&
                                   step.find("FontFace_postscript_name_nocase_idx") != std::string::npos;
                        });
        // Checked in both directions: an ASCII name has to use the index, and a name with Å must
        // not, since the index would lose its other spellings.
        EXPECT_EQ(c.bThroughIndex, bIndexed) << sql;
    }
}

// A family looked up by name, as the plug-ins look up a document's font
// (with the platform term and a library's filter): the family's rows are
// found first, through its name's index for an ASCII name, and their faces
// through the face's family index, never by reading every face of the
// library; the match folds Unicode case, as fontconfig does, and takes the
// name as it is (its wildcards too).
TEST_F(GSmartSetQuerySqlTest, FamilyNamesMatchWithoutCaseThroughTheFamilyIndexes)
{
    // Faces 5 and 6 leave the family Alpha for new ones, so "Alpha" finds only 1 and 2 here.
    // Family 4, "Be_a", gets no face: if its name were read as a pattern it would match Beta and
    // bring in faces 3 and 4. The bytes c3 85 are Å in UTF-8.
    Exec("INSERT INTO FontFamily (id, value) VALUES (3, '\xc3\x85lpha'), (4, 'Be_a'), (5, 'O''Brien');"
         "UPDATE FontFace SET family_id = 3 WHERE id = 5; UPDATE FontFace SET family_id = 5 WHERE id = 6;");
    // The bytes c3 a5 are å, so three spellings of one family must all find face 5. In the last
    // case the underscore must not stand in for the final "a" of that name.
    const struct
    {
        const char* value;
        std::vector<TUInt32> faces;
        bool bByNameIndex;
    } cases[] = {
        {"Alpha", {1, 2}, true},
        {"aLPHA", {1, 2}, true},
        {"BETA", {3, 4}, true},
        {"Be_a", {}, true},
        {"Bet%", {}, true},
        {"o'brien", {6}, true},
        {"", {}, true},
        {"\xc3\x85lpha", {5}, false},
        {"\xc3\xa5lpha", {5}, false},
        {"\xc3\xa5LPHA", {5}, false},
        {"\xc3\xa5lph_", {}, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(c.faces, Faces(kQueryTarget_FamilyName, kQueryOperator_Matches, c.value));

        // This second query is only planned, its faces are not compared. It carries more
        // conditions than the one above, with library 1 both in the smart set and as a filter, and
        // the indexes must still be chosen with these in place.
        boost::shared_ptr<Q> spSmartSet(new Q(kFontMatchCriteria_All, true));
        spSmartSet->AddWorkgroupID(1);
        ASSERT_EQ(0u, spSmartSet->AddQueryTerm(kQueryTarget_FamilyName, kQueryOperator_Matches, c.value));
        ASSERT_EQ(0u, spSmartSet->AddQueryTerm(kQueryTarget_CompatibleWithCurrentPlatform, kQueryOperator_Matches,
                                               Q::GetStrBoolean_True()));
        GFontQuery query;
        ASSERT_EQ(0u, query.AddColumn(GOrchidraColumnID::GetFontFaceIdColumnName()));
        ASSERT_EQ(0u, query.AddSmartSet(spSmartSet));
        ASSERT_EQ(0u, query.FilterByFontsInWorkgroups({1}));
        const std::vector<std::string> steps = PlanOf(query);
        const std::string sql = SqlOf(query);
        std::string plan;
        for (const std::string& step : steps)
            plan += step + "\n";
        // Tells whether some step looks up rows through the given index; the plan must hold both
        // the word SEARCH at its start and the index name in the same step.
        const auto searches = [&](const char* index)
        {
            return std::any_of(steps.begin(), steps.end(), [&](const std::string& step)
                               { return step.rfind("SEARCH", 0) == 0 && step.find(index) != std::string::npos; });
        };
        // For a name with Å the family names may be read one by one, since NOCASE cannot fold that
        // letter. The step from family to faces has to use its index in either case.
        EXPECT_EQ(c.bByNameIndex, searches("FontFamily_value_nocase_idx")) << sql << "\n" << plan;
        EXPECT_TRUE(searches("FontFace_family_id_idx")) << sql << "\n" << plan;
        // The prefix also catches a scan of a table whose name merely begins with FontFace, such
        // as FontFaceKeyword, but not a scan of FontFamily.
        EXPECT_TRUE(std::none_of(steps.begin(), steps.end(),
                                 [](const std::string& step) { return step.rfind("SCAN FontFace", 0) == 0; }))
            << sql << "\n" << plan;
    }
}

TEST_F(GSmartSetQuerySqlTest, TermsCombineByTheCriterionAndLibrariesBindTheSet)
{
    // The family gives faces 1, 2, 5 and 6 and the user "ann" gives 1, 3 and 5, so All leaves 1
    // and 5 while Any gives 1, 2, 3, 5 and 6.
    const Q::TQueryTerms twoTerms{
        Q::SQueryTerm(kQueryTarget_FamilyName, kQueryOperator_Matches, "Alpha"),
        Q::SQueryTerm(kQueryTarget_AddedBy, kQueryOperator_Matches, "ann")};
    EXPECT_EQ(IdList({1, 5}), Faces(twoTerms, kFontMatchCriteria_All));
    EXPECT_EQ(IdList({1, 2, 3, 5, 6}), Faces(twoTerms, kFontMatchCriteria_Any));
    // The libraries cut down the combined result and do not join in as another term: with Any and
    // library 2, only 2 and 3 of the five faces remain. Two libraries add up, and face 5, which is
    // in neither, stays out.
    EXPECT_EQ(IdList({1}), Faces(twoTerms, kFontMatchCriteria_All, {1}));
    EXPECT_EQ(IdList({2, 3}), Faces(twoTerms, kFontMatchCriteria_Any, {2}));
    EXPECT_EQ(IdList({1, 2, 3, 6}), Faces(twoTerms, kFontMatchCriteria_Any, {1, 2}));
    // A smart set without terms still limits to its library; a global one does not.
    EXPECT_EQ(IdList({2, 3}), Faces({}, kFontMatchCriteria_Any, {2}));
    EXPECT_EQ(IdList({1, 2, 3, 4, 5, 6}), Faces({}, kFontMatchCriteria_Any));
    // Duplicates within one library: faces 1 and 5 share a name but not a library.
    EXPECT_EQ(IdList({}), Faces({Q::SQueryTerm(kQueryTarget_Duplicates, kQueryOperator_Matches,
                                               "FontFace__postscript_name")},
                                kFontMatchCriteria_Any, {1}));
}

TEST_F(GSmartSetQuerySqlTest, CriteriaGiveNodesJoinsAndRefusals)
{
    Q query(kFontMatchCriteria_All, true);
    // The three results start with other values, so the first call shows that it sets the
    // criterion and empties both lists even for a query without terms.
    EFontMatchCriteria eCriteria = kFontMatchCriteria_Any;
    Q::TOperators operators(3);
    std::vector<std::string> joins{"left"};
    ASSERT_EQ(0u, query.GetSqlQueryCriteria(eCriteria, operators, joins));
    EXPECT_EQ(kFontMatchCriteria_All, eCriteria);
    EXPECT_TRUE(operators.empty());
    EXPECT_TRUE(joins.empty());

    query.AddQueryTerm(kQueryTarget_Classification, kQueryOperator_Matches, "a");
    query.AddQueryTerm(kQueryTarget_Classification, kQueryOperator_Matches, "b");
    query.AddQueryTerm(kQueryTarget_Keyword, kQueryOperator_NotContains, "k");
    ASSERT_EQ(0u, query.GetSqlQueryCriteria(eCriteria, operators, joins));
    ASSERT_EQ(3u, operators.size());
    // Joins are not merged: the second classification term repeats an entry of the first, so four
    // joins stand beside three operators. Code that builds a statement from them has to expect
    // repeats.
    EXPECT_EQ(4u, joins.size());
    EXPECT_EQ(joins[0], joins[2]);
    std::string keyword;
    // The NOT stands before the whole subselect, so a face with the keywords "k" and "z" is left
    // out and one without keywords is kept. Negating the LIKE inside would do the reverse for
    // both. The caret is the escape character for wildcards in the value.
    ASSERT_EQ(0u, operators[2]->GetSqlString(keyword));
    EXPECT_EQ(" ( FontFace.id NOT  IN (  SELECT FontFaceKeyword.FontFace_id FROM FontFaceKeyword "
              "JOIN FontKeyword ON FontFaceKeyword.FontKeyword_id = FontKeyword.id WHERE  ( "
              "FontKeyword.keyword LIKE '%k%' ESCAPE('^')  )  )  ) ",
              keyword);

    // A target and operator that do not go together, or an unknown one of either, give
    // kNotSupported. A value outside those the target accepts gives kInvalidParam.
    const struct
    {
        Q::SQueryTerm term;
        TUInt32 code;
    } refused[] = {
        {Q::SQueryTerm(kQueryTarget_Keyword, kQueryOperator_GreaterThan, "k"), CoreErrorCodes::kNotSupported},
        {Q::SQueryTerm(kQueryTarget_Style, kQueryOperator_LessThan, "k"), CoreErrorCodes::kNotSupported},
        {Q::SQueryTerm(kQueryTarget_Unknown, kQueryOperator_Matches, "k"), CoreErrorCodes::kNotSupported},
        {Q::SQueryTerm(kQueryTarget_FullName, kQueryOperator_Unknown, "k"), CoreErrorCodes::kNotSupported},
        {Q::SQueryTerm(kQueryTarget_FontLocation, kQueryOperator_Matches, "Moon"), CoreErrorCodes::kInvalidParam},
        {Q::SQueryTerm(kQueryTarget_Duplicates, kQueryOperator_Matches, "FontFace__display_name"),
         CoreErrorCodes::kInvalidParam},
    };
    for (const auto& c : refused)
    {
        SCOPED_TRACE(c.term.valueText);
        Q bad;
        bad.AddQueryTerm(kQueryTarget_FullName, kQueryOperator_Matches, "first");
        bad.SetQueryTerms({bad.GetQueryTerms()[0], c.term});
        EXPECT_EQ(c.code, bad.GetSqlQueryCriteria(eCriteria, operators, joins));
        // The valid first term has already produced its operator when the second is refused, and
        // that operator stays in the list. A caller must therefore look at the code before using
        // the operators.
        EXPECT_EQ(1u, operators.size());
    }
}

TEST_F(GSmartSetQuerySqlTest, ActivationAndFavouritesReadTheLoggedInUsersRowsInClientModes)
{
    LogInClient();
    AddToLibrary(5, 1);
    // User 1 gets rows that go against the fixture's: face 5 active and face 1 inactive. Reading
    // this user's rows alone gives {5}; counting the others as well would give {1, 2, 4, 5}.
    SetActivation(5, kActivationMode_userPermanent, 1);
    SetActivation(1, kActivationMode_inactive, 1);
    Exec("INSERT INTO Favorite (FontFace_id, User_id, is_favorite) VALUES (5, 1, 1);");
    const Q::SQueryTerm activated(kQueryTarget_ActivationState, kQueryOperator_Matches, "Activated");
    const Q::SQueryTerm favourite(kQueryTarget_IsFontFavorite, kQueryOperator_Matches, "1");
    EXPECT_EQ(IdList({5}), Faces({activated}));
    EXPECT_EQ(IdList({5}), Faces({favourite}));
    // Switching off the font query's limit changes nothing here, as the smart set applies its own.
    EXPECT_EQ(IdList({5}), Faces({activated}, kFontMatchCriteria_Any, {}, true));

    // Without the smart set's limit flag every user's rows count.
    boost::shared_ptr<Q> spAll(new Q(kFontMatchCriteria_Any, false));
    spAll->SetQueryTerms({activated});
    GFontQuery query;
    // Both limits are off now. Face 1 is back despite user 1's inactive row, because another row
    // still marks it as active.
    query.SetOverrideLimitQueriesToLoggedInUser(true);
    ASSERT_EQ(0u, query.AddSmartSet(spAll));
    EXPECT_EQ(IdList({1, 2, 4, 5}), Ids(query));

    // Nobody logged in: the rows of no user.
    Logout();
    // Face 5 drops out because its active row belongs to user 1, while 1, 2 and 4 are active
    // through rows without a user. The smart set's limit is on again here, so being logged out
    // does not mean that all rows count.
    EXPECT_EQ(IdList({1, 2, 4}), Faces({activated}, kFontMatchCriteria_Any, {}, true));
}
