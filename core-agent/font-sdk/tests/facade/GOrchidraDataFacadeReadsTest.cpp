#include "DataFacadeTestSupport.h"

#include "CoreErrorCodes.h"
#include "GFamilyGroupQuery.h"
#include "GFontQuery.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraPreferences.h"
#include "GSmartSetQuery.h"

typedef GOrchidraColumnID ID;

namespace
{
const std::vector<std::string> kNoText;
}

TEST_F(DataFacadeTest, FontsAndLibrariesAreReadByIdWithTheCallersColumns)
{
    GSqliteResultset rs;
    ASSERT_EQ(0u, mData->GetFontDataByIDs(rs, IdList({3, 1, 99}), {Spec(ID::GetFontFaceIdColumnName(), GSqliteQuery::eAscending),
                                                                      Spec(ID::GetPostscriptNameColumnName())}));
    EXPECT_EQ(IdList({1, 3}), Ids(rs, ID::GetFontFaceIdColumnName()));
    EXPECT_EQ((std::vector<std::string>{"Alpha-Regular", "Beta-Regular"}), Column(rs, ID::GetPostscriptNameColumnName()));

    // No ids: no font (the font query alone would select every font).
    ASSERT_EQ(0u, mData->GetFontDataByIDs(rs, IdList({}), {Spec(ID::GetFontFaceIdColumnName())}));
    EXPECT_EQ(0u, rs.GetRowCount());

    // The library id comes first even when not asked for; unknown ids give no row.
    ASSERT_EQ(0u, mData->GetWorkgroupDataByIDs(rs, IdList({2, 7}), {Spec(ID::GetWorkgroupNameColumnName())}));
    ASSERT_EQ(1u, rs.GetRowCount());
    EXPECT_EQ((std::vector<std::string>{ID::GetWorkgroupIdColumnName(), ID::GetWorkgroupNameColumnName()}),
              rs.GetColumnNames());
    EXPECT_EQ((std::vector<std::string>{"Shared"}), Column(rs, ID::GetWorkgroupNameColumnName()));
}

TEST_F(DataFacadeTest, AllWorkgroupsHideTheRetiredAndTheGoogleLibrariesByRule)
{
    AddLibrary(3, kWorkgroupType_QuillchestDeprecated, "Old");
    AddLibrary(4, kWorkgroupType_MasterGoogle, "Google Fonts");
    const GOrchidraDataFacade::TColumnSpecs specs = {Spec(ID::GetWorkgroupIdColumnName(), GSqliteQuery::eAscending)};
    GSqliteResultset rs;

    // No web-font master: no type condition; Google only when forced.
    ASSERT_EQ(0u, mData->GetAllWorkgroups(rs, specs, false));
    EXPECT_EQ(IdList({1, 2, 3}), Ids(rs, ID::GetWorkgroupIdColumnName()));
    ASSERT_EQ(0u, mData->GetAllWorkgroups(rs, specs, true));
    EXPECT_EQ(IdList({1, 2, 3, 4}), Ids(rs, ID::GetWorkgroupIdColumnName()));

    // A web-font master hides itself and the deprecated libraries; the
    // Google master still shows with the setting on.
    AddLibrary(5, kWorkgroupType_MasterNimbra, "Nimbra");
    ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().SetGoogleWebFontsEnabled(true));
    ASSERT_EQ(0u, mData->GetAllWorkgroups(rs, specs, false));
    EXPECT_EQ(IdList({1, 2, 4}), Ids(rs, ID::GetWorkgroupIdColumnName()));
}

TEST_F(DataFacadeTest, GoogleRuleRewritesTheRootCondition)
{
    GSqliteQuery query;
    query.AddTableToFromClause("FontWorkgroup");
    ASSERT_EQ(0u, query.AddColumn(ID::GetWorkgroupIdColumnName()));
    ASSERT_EQ(0u, mData->AddGoogleWebFontsQueryOp(query, false));
    const std::string sql = SqlOf(query);
    EXPECT_NE(std::string::npos, sql.find("WHERE  ( FontWorkgroup.type != 8 )")) << sql;

    // Setting on, no old condition: still no condition.
    ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().SetGoogleWebFontsEnabled(true));
    GSqliteQuery open;
    ASSERT_EQ(0u, mData->AddGoogleWebFontsQueryOp(open, false));
    EXPECT_FALSE(open.GetRootOperator());
}

TEST_F(DataFacadeTest, SmartListLibrariesFollowTheModeAndTheActivationRight)
{
    AddLibrary(3, kWorkgroupType_AllServerFonts, "All");
    AddLibrary(4, kWorkgroupType_Global, "Global");
    AddLibrary(5, kWorkgroupType_WorkgroupAdmin, "Admin");
    AddLibrary(6, kWorkgroupType_Global, "Other Global");
    GOrchidraDataFacade::TIdSet ids;
    ASSERT_EQ(0u, mData->GetAllSmartListQueryWorkgroups(ids));
    EXPECT_EQ((GOrchidraDataFacade::TIdSet{1, 2, 3, 4, 5, 6}), ids);

    // Client: no all-server-fonts or administration library; a global one
    // only where the user may activate.
    LogInClient();
    AddMember(4, 1);
    AddMember(6, 1);
    Exec("UPDATE FontWorkgroupUserPermissions SET canActivateFonts = (CASE WHEN id = "
         "(SELECT workgroup_user_permissions_fk FROM FontWorkgroupUser WHERE FontWorkgroup_id = 4) "
         "THEN 1 ELSE 0 END);");
    ASSERT_EQ(0u, mData->GetAllSmartListQueryWorkgroups(ids));
    EXPECT_EQ((GOrchidraDataFacade::TIdSet{1, 2, 4}), ids);
}

TEST_F(DataFacadeTest, AttributeTablesAndFontTypesAreReadWhole)
{
    GSqliteResultset rs;
    ASSERT_EQ(0u, mData->GetAllKeywords(rs, {Spec(ID::GetFontKeywordColumnName(), GSqliteQuery::eAscending)}));
    EXPECT_EQ((std::vector<std::string>{"body 100%", "display"}), Column(rs, ID::GetFontKeywordColumnName()));
    EXPECT_EQ(1u, rs.GetColumnCount());
    ASSERT_EQ(0u, mData->GetAllFoundries(rs, {Spec(ID::GetFoundryColumnName(), GSqliteQuery::eDescending)}));
    EXPECT_EQ((std::vector<std::string>{"Adobe Systems", "Acme"}), Column(rs, ID::GetFoundryColumnName()));
    Exec("INSERT INTO FontStyle (id, style) VALUES (3, 'Unused');");
    ASSERT_EQ(0u, mData->GetAllStyles(rs, {Spec(ID::GetFontStyleColumnName(), GSqliteQuery::eAscending)}));
    EXPECT_EQ((std::vector<std::string>{"Bold", "Italic", "Unused"}), Column(rs, ID::GetFontStyleColumnName()));

    // No column: refused, the result untouched.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mData->GetAllFamilies(rs, {}));
    EXPECT_EQ(3u, rs.GetRowCount());

    std::vector<std::string> types;
    ASSERT_EQ(0u, mData->GetAllFontTypes(types, GSqliteQuery::eAscending));
    EXPECT_EQ((std::vector<std::string>{"OpenType - PS", "TrueType"}), types);

    TUInt32 count = 9;
    ASSERT_EQ(0u, mData->GetCountOfKeywordsAssignedToFonts(count));
    EXPECT_EQ(2u, count);
    Exec("INSERT INTO FontFaceKeyword (FontFace_id, FontKeyword_id) VALUES (2, 1), (4, 1);");
    ASSERT_EQ(0u, mData->GetCountOfKeywordsAssignedToFonts(count));
    EXPECT_EQ(2u, count);
}

TEST_F(DataFacadeTest, SetsAreReadByLibraryLevelAndTree)
{
    AddSet(30, 1, 0, 1, false, "com.host.app");
    const GOrchidraDataFacade::TColumnSpecs specs = {Spec(ID::GetSetIdColumnName(), GSqliteQuery::eAscending)};
    GSqliteResultset rs;
    ASSERT_EQ(0u, mData->QueryForSetData(rs, IdList({1}), specs));
    EXPECT_EQ(IdList({10, 11, 12, 30}), Ids(rs, ID::GetSetIdColumnName()));
    ASSERT_EQ(0u, mData->GetTopLevelSets(rs, IdList({1, 2}), specs));
    EXPECT_EQ(IdList({10, 20}), Ids(rs, ID::GetSetIdColumnName()));
    ASSERT_EQ(0u, mData->GetTopLevelAppSets(rs, IdList({1, 2}), specs));
    EXPECT_EQ(IdList({30}), Ids(rs, ID::GetSetIdColumnName()));
    ASSERT_EQ(0u, mData->QueryForSetData(rs, IdList({}), specs));
    EXPECT_EQ(0u, rs.GetRowCount());

    // Immediate children only; ancestors once each.
    ASSERT_EQ(0u, mData->GetChildSets(rs, 10, {Spec(ID::GetSetNameColumnName())}));
    EXPECT_EQ(IdList({11}), Ids(rs, ID::GetSetIdColumnName()));
    ASSERT_EQ(0u, mData->GetChildSets(rs, 12, specs));
    EXPECT_EQ(0u, rs.GetRowCount());
    ASSERT_EQ(0u, mData->GetAllParentSetsRecursively(rs, IdList({12, 11}), specs));
    EXPECT_EQ(IdList({10, 11}), Ids(rs, ID::GetSetIdColumnName()));
    ASSERT_EQ(0u, mData->GetAllParentSetsRecursively(rs, IdList({10}), specs));
    EXPECT_EQ(0u, rs.GetRowCount());

    // A parent cycle in a damaged tree still ends.
    Exec("UPDATE FontSet SET parentSet_id = 12 WHERE id = 10;");
    ASSERT_EQ(0u, mData->GetAllParentSetsRecursively(rs, IdList({11}), specs));
    EXPECT_EQ(IdList({10, 11, 12}), Ids(rs, ID::GetSetIdColumnName()));
}

TEST_F(DataFacadeTest, SetsOfOtherUsersArePrivate)
{
    LogInClient();
    AddSet(40, 2, 0, kSetType_Private, false, "", 7);
    AddSet(41, 2, 0, kSetType_Private, false, "", 1);
    GSqliteResultset rs;
    ASSERT_EQ(0u, mData->GetTopLevelSets(rs, IdList({2}), {Spec(ID::GetSetIdColumnName(), GSqliteQuery::eAscending)}));
    EXPECT_EQ(IdList({20, 41}), Ids(rs, ID::GetSetIdColumnName()));
}

TEST_F(DataFacadeTest, SmartSetsAreReadWithTheirQuery)
{
    GSmartSetQuery stored(kFontMatchCriteria_All, true);
    ASSERT_EQ(0u, stored.AddQueryTerm(kQueryTarget_FontLocation, kQueryOperator_Matches, "Vault"));
    unsigned int first = 0, second = 0;
    ASSERT_EQ(0u, GOrchidraSql::InsertSmartSetRow(m_db, stored, "Zeta", false, first));
    ASSERT_EQ(0u, GOrchidraSql::InsertSmartSetRow(m_db, stored, "alpha", false, second));
    Exec("UPDATE FontSmartSet SET user_id = 9 WHERE id = " + std::to_string(second) + ";");

    GSqliteResultset rs;
    ASSERT_EQ(0u, mData->GetSmartSets(rs, {Spec(ID::GetSmartSetNameColumnName(), GSqliteQuery::eAscending)}));
    EXPECT_EQ((std::vector<std::string>{"alpha", "Zeta"}), Column(rs, ID::GetSmartSetNameColumnName()));
    EXPECT_EQ(IdList({second, first}), Ids(rs, ID::GetSmartSetIdColumnName()));
    ASSERT_EQ(0u, mData->GetSmartSetDataByIDs(rs, IdList({first}), {Spec(ID::GetSmartSetNameColumnName())}));
    EXPECT_EQ((std::vector<std::string>{"Zeta"}), Column(rs, ID::GetSmartSetNameColumnName()));

    GSmartSetQuery read;
    ASSERT_EQ(0u, mData->GetSmartSetQuery(read, first));
    ASSERT_EQ(1u, read.GetQueryTerms().size());
    EXPECT_EQ("Vault", read.GetQueryTerms()[0].valueText);
    EXPECT_EQ(CoreErrorCodes::kNotFound, mData->GetSmartSetQuery(read, 999));
}

TEST_F(DataFacadeTest, QueriesOfTheCallerRunUnchanged)
{
    GFontQuery fonts;
    ASSERT_EQ(0u, fonts.AddColumn(ID::GetFontFaceIdColumnName(), GSqliteQuery::eAscending));
    ASSERT_EQ(0u, fonts.FilterByFontsInSets(IdList({10}), true));
    GSqliteResultset rs;
    ASSERT_EQ(0u, mData->QueryForFontData(rs, fonts));
    EXPECT_EQ(IdList({1, 2, 4}), Ids(rs, ID::GetFontFaceIdColumnName()));

    GFamilyGroupQuery groups;
    ASSERT_EQ(0u, groups.AddColumn(ID::GetFamilyGroupIDColumnName(), GSqliteQuery::eAscending));
    ASSERT_EQ(0u, mData->QueryForFamilyGroupData(rs, groups));
    EXPECT_EQ(IdList({1, 2}), Ids(rs, ID::GetFamilyGroupIDColumnName()));
}

TEST_F(DataFacadeTest, TemporaryAndLeftInPlaceFontsAreFoundByContainer)
{
    bool contains = false;
    ASSERT_EQ(0u, mData->WorkgroupContainsLeftInPlaceFonts(1, contains));
    EXPECT_TRUE(contains);
    AddLibrary(3, kWorkgroupType_Personal);
    AddToLibrary(3, 3);
    ASSERT_EQ(0u, mData->WorkgroupContainsLeftInPlaceFonts(3, contains));
    EXPECT_FALSE(contains);
    ASSERT_EQ(0u, mData->GetDoesWorkgroupContainTemporaryFonts(1, contains));
    EXPECT_TRUE(contains);
    ASSERT_EQ(0u, mData->GetDoSetsContainTemporaryFonts(IdList({10}), contains));
    EXPECT_FALSE(contains);
    ASSERT_EQ(0u, mData->GetAreAnyFontsTemporaryFonts(IdList({1, 6}), contains));
    EXPECT_TRUE(contains);
    ASSERT_EQ(0u, mData->GetAreAnyFontsTemporaryFonts(IdList({1, 2}), contains));
    EXPECT_FALSE(contains);
    // No filter: every font.
    ASSERT_EQ(0u, mData->GetAreAnyFontsTemporaryFonts(IdList({}), contains));
    EXPECT_TRUE(contains);
}

TEST_F(DataFacadeTest, LookupsForwardToTheDatabase)
{
    // Activation rows of the fixture: 1 user permanent, 2 plug-in auto, 3
    // inactive, 6 missing; 5 has none.
    std::map<TUInt32, bool> activated = {{42, true}};
    ASSERT_EQ(0u, mData->GetFontIsActivated(IdList({1, 3, 5, 99}), activated));
    EXPECT_EQ((std::map<TUInt32, bool>{{1, true}, {3, false}, {5, false}}), activated);

    GSqliteResultset rs;
    ASSERT_EQ(0u, mData->GetFontAttributeRelationships(IdList({1, 3}), IdList({1, 2}), kAttributeType_Keyword, rs));
    EXPECT_EQ((std::vector<std::string>{"2", "2"}), Column(rs, ID::GetAttributeStateColumnAlias()));

    ASSERT_EQ(0u, mData->GetFamilyGroupDataByIDs(rs, IdList({2}), {Spec(ID::GetFamilyGroupNameColumnName())}));
    EXPECT_EQ((std::vector<std::string>{"Beta"}), Column(rs, ID::GetFamilyGroupNameColumnName()));
}
