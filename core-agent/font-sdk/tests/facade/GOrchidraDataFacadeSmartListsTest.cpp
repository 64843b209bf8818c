#include "DataFacadeTestSupport.h"

#include "CoreErrorCodes.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraDataFacadeConstants.h"
#include "GSmartListQuery.h"
#include "GSmartSetQuery.h"

typedef GOrchidraDataFacadeConstants C;
typedef GOrchidraDataFacade F;
typedef GOrchidraColumnID ID;
typedef GOrchidraDataFacade::TIdSet TIdSet;

class DataFacadeSmartListTest : public DataFacadeTest
{
protected:
    // A stored smart list of the selection; its id.
    TUInt32 StoreSmartList(const std::string& name, const TIdSet& libraries, const TIdSet& sets,
                           const TIdSet& smartSets)
    {
        std::string xml;
        EXPECT_EQ(0u, GSmartListQuery(libraries, sets, smartSets).WriteToXMLString(xml));
        unsigned int id = 0;
        EXPECT_EQ(0u, GOrchidraSql::InsertSmartList(m_db, name, xml, id, GUuid::kEmptyUuid, 0));
        return id;
    }

    std::vector<TUInt32> SmartListFonts(TUInt32 smartListID, TUInt32 expectedCode = 0)
    {
        GSqliteResultset rs;
        EXPECT_EQ(expectedCode, mData->QueryForSmartListFonts(
                                    smartListID, {Spec(ID::GetFontFaceIdColumnName(), GSqliteQuery::eAscending)}, rs));
        return Ids(rs, ID::GetFontFaceIdColumnName());
    }

    std::vector<TUInt32> SelectionFonts(const TIdSet& libraries, const TIdSet& sets, const TIdSet& smartSets)
    {
        GSqliteResultset rs;
        EXPECT_EQ(0u, mData->QueryForSmartListFonts(GSmartListQuery(libraries, sets, smartSets),
                                                    {Spec(ID::GetFontFaceIdColumnName(), GSqliteQuery::eAscending)},
                                                    rs));
        return Ids(rs, ID::GetFontFaceIdColumnName());
    }
};

TEST_F(DataFacadeSmartListTest, StoredSmartListsAreListedAndRead)
{
    const TUInt32 zeta = StoreSmartList("zeta", {1}, {10, 20}, {});
    const TUInt32 alpha = StoreSmartList("Alpha", {}, {}, {});
    GSqliteResultset rs;
    ASSERT_EQ(0u, mData->GetAllSmartLists(rs));
    EXPECT_EQ((std::vector<std::string>{"Alpha", "zeta"}), Column(rs, ID::GetSmartListNameColumnName()));
    EXPECT_EQ(IdList({alpha, zeta}), Ids(rs, ID::GetSmartListIdColumnName()));

    std::string name;
    TIdSet libraries, sets, smartSets = {9};
    ASSERT_EQ(0u, mData->GetSmartList(zeta, name, libraries, sets, smartSets));
    EXPECT_EQ("zeta", name);
    EXPECT_EQ(TIdSet({1}), libraries);
    EXPECT_EQ(TIdSet({10, 20}), sets);
    EXPECT_TRUE(smartSets.empty());
    EXPECT_EQ(CoreErrorCodes::kNotFound, mData->GetSmartList(999, name, libraries, sets, smartSets));

    // A query that does not parse: the name is read, the sets stay empty.
    Exec("UPDATE FontSmartList SET query_terms = '<smart-list><bad' WHERE id = " + std::to_string(zeta) + ";");
    EXPECT_NE(0u, mData->GetSmartList(zeta, name, libraries, sets, smartSets));
    EXPECT_EQ("zeta", name);
    EXPECT_TRUE(libraries.empty() && sets.empty());
}

TEST_F(DataFacadeSmartListTest, SmartListChangesAreRequestsAndBuiltinIdsAreRefused)
{
    GKVTree reply;
    reply.SetValueForKey(GValue(21u), C::GetOptionsKeyString_smartListID());
    Answer(C::GetMessageActionString_createSmartList(), reply);
    TUInt32 id = 0;
    ASSERT_EQ(0u, mData->CreateSmartList("List", {}, {}, {}, id));
    EXPECT_EQ(21u, id);
    GKVMessage sent = Received(C::GetMessageActionString_createSmartList());
    std::string name;
    EXPECT_EQ(0u, sent.GetMessageDataValue("name", name));
    EXPECT_EQ("List", name);
    for (const char* key : {"WorkgroupIDs", "setIDs", "smartSetIDs"})
    {
        std::vector<unsigned int> ids = {1};
        EXPECT_EQ(0u, sent.GetMessageDataValue(key, ids)) << key;
        EXPECT_TRUE(ids.empty()) << key;
    }

    Answer(C::GetMessageActionString_setSmartListQuery());
    ASSERT_EQ(0u, mData->SetSmartListQuery(21, {3, 1}, {10}, {}));
    sent = Received(C::GetMessageActionString_setSmartListQuery());
    std::vector<unsigned int> libraries;
    EXPECT_EQ(0u, sent.GetMessageDataValue("WorkgroupIDs", libraries));
    EXPECT_EQ(IdList({1, 3}), libraries);
    unsigned int listID = 0;
    EXPECT_EQ(0u, sent.GetMessageDataValue("SmartListID", listID));
    EXPECT_EQ(21u, listID);

    for (TUInt32 builtin : {0xFFFFFFFFu, 0xFFFFFFFDu, 0xFFFFFFFCu})
    {
        EXPECT_EQ(CoreErrorCodes::kNotSupported, mData->RenameSmartList(builtin, "x"));
        EXPECT_EQ(CoreErrorCodes::kNotSupported, mData->DeleteSmartList(builtin));
        EXPECT_EQ(CoreErrorCodes::kNotSupported, mData->SetSmartListQuery(builtin, {}, {}, {}));
    }
    EXPECT_EQ(0u, CountReceived(C::GetMessageActionString_renameSmartList()));
    EXPECT_FALSE(F::IsBuiltinSmartListID(0xFFFFFFFB));
    EXPECT_FALSE(F::IsBuiltinSmartListID(0xFFFFFFFE));
    Answer(C::GetMessageActionString_renameSmartList());
    ASSERT_EQ(0u, mData->RenameSmartList(0xFFFFFFFB, "Typekit"));
    Answer(C::GetMessageActionString_deleteSmartList());
    ASSERT_EQ(0u, mData->DeleteSmartList(21));
    EXPECT_EQ(1u, CountReceived(C::GetMessageActionString_deleteSmartList()));
}

// Fixture: library 1 (local personal) holds 1, 2, 4, 6; library 2 (server)
// holds 2, 3; set 10 holds 1 with 2 in child 11 and 4 in grandchild 12;
// set 20 holds 3. Face 2 is a Mac resource-fork font, which the
// current-platform filter of these reads leaves out.
TEST_F(DataFacadeSmartListTest, SelectionsFindTheFontsOfAllowedContainers)
{
    EXPECT_EQ(IdList({3}), SelectionFonts({2}, {}, {}));
    // A set's own fonts only, not those of its child sets.
    EXPECT_EQ(IdList({1}), SelectionFonts({}, {10}, {}));
    // A library selected whole with one of its sets: its fonts once.
    EXPECT_EQ(IdList({1, 4, 6}), SelectionFonts({1}, {10}, {}));
    EXPECT_TRUE(SelectionFonts({}, {}, {}).empty());

    // Client mode: the all-server-fonts library is no library of smart
    // lists; selecting it finds nothing.
    LogInClient();
    AddLibrary(5, kWorkgroupType_AllServerFonts);
    AddToLibrary(1, 5);
    EXPECT_TRUE(SelectionFonts({5}, {}, {}).empty());
    EXPECT_EQ(IdList({1}), SelectionFonts({5}, {10}, {}));
}

TEST_F(DataFacadeSmartListTest, BuiltinListsFindFontsByLocation)
{
    EXPECT_EQ(IdList({1, 6}), SmartListFonts(F::kBuiltinSmartList_VaultAndInPlace));
    EXPECT_EQ(IdList({3}), SmartListFonts(F::kBuiltinSmartList_Google));
    EXPECT_EQ(IdList({4}), SmartListFonts(F::kBuiltinSmartList_Typekit));
    EXPECT_EQ(IdList({5}), SmartListFonts(F::kBuiltinSmartList_SystemFonts));
    EXPECT_TRUE(SmartListFonts(0xFFFFFFFE, CoreErrorCodes::kNotFound).empty());

    const TUInt32 stored = StoreSmartList("Sets", {}, {20}, {});
    EXPECT_EQ(IdList({3}), SmartListFonts(stored));
    GSqliteResultset rs;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mData->QueryForSmartListFonts(stored, {}, rs));
}

// The panel tree of the example: a personal library with a set, its sub-set
// and an application set; the system-fonts library with a system set; the
// Google library while Google web fonts are off; one smart set.
TEST_F(DataFacadeSmartListTest, PanelTreeOfTheExample)
{
    Exec("DELETE FROM FontFaceSet; DELETE FROM FontSet; DELETE FROM FontFaceWorkgroup; DELETE FROM FontWorkgroup;");
    AddLibrary(12, kWorkgroupType_Personal, "Studio");
    AddLibrary(1, kWorkgroupType_System, "System Fonts");
    AddLibrary(20, kWorkgroupType_MasterGoogle, "Google Fonts");
    AddLibrary(30, kWorkgroupType_Global, "Global");
    AddSet(40, 12);
    Exec("UPDATE FontSet SET name = 'Brand' WHERE id = 40;");
    AddSet(41, 12, 40);
    Exec("UPDATE FontSet SET name = 'Print' WHERE id = 41;");
    AddSet(42, 12, 0, kSetType_Private, false, "com.host.app");
    AddSet(43, 12, 42);
    AddSet(5, 1, 0, kSetType_SystemUser);
    Exec("UPDATE FontSet SET name = 'User' WHERE id = 5;");
    AddSet(31, 30);
    GSmartSetQuery recent;
    ASSERT_EQ(0u, recent.AddQueryTerm(kQueryTarget_FontLocation, kQueryOperator_Matches, "Vault"));
    unsigned int smartSetID = 0;
    ASSERT_EQ(0u, GOrchidraSql::InsertSmartSetRow(m_db, recent, "Recent", false, smartSetID));
    const TUInt32 list = StoreSmartList("Panel", {12, 30}, {41}, {});

    std::string tree = "left over";
    ASSERT_EQ(0u, mData->GetPanelSmartListTree(list, tree));
    const std::string id = std::to_string(smartSetID);
    EXPECT_EQ("<nodes>\n"
              "<children id=\"12\" title=\"Studio\" type=\"library\" selected=\"1\" enabled=\"true\">\n"
              "<children id=\"40\" title=\"Brand\" type=\"static-set\" selected=\"0\" enabled=\"true\">\n"
              "<children id=\"41\" title=\"Print\" type=\"static-set\" selected=\"1\" enabled=\"true\" />\n"
              "</children>\n"
              "</children>\n"
              "<children id=\"1\" title=\"System Fonts\" type=\"system-library\" selected=\"0\" enabled=\"true\">\n"
              "<children id=\"5\" title=\"User\" type=\"system-user-set\" selected=\"0\" enabled=\"true\" />\n"
              "</children>\n"
              "<children id=\"20\" title=\"Google Fonts\" type=\"google\" selected=\"0\" enabled=\"false\" />\n"
              "<children id=\"" + id + "\" title=\"Recent\" type=\"smart-set\" selected=\"0\" enabled=\"true\" />\n"
              "</nodes>\n",
              tree);

    // Titles are escaped; the Google library is enabled with the setting on.
    Exec("UPDATE FontWorkgroup SET name = 'A & <B>' WHERE id = 12;");
    ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().SetGoogleWebFontsEnabled(true));
    ASSERT_EQ(0u, mData->GetPanelSmartListTree(list, tree));
    EXPECT_NE(std::string::npos, tree.find("title=\"A &amp; &lt;B&gt;\""));
    EXPECT_NE(std::string::npos, tree.find("type=\"google\" selected=\"0\" enabled=\"true\" />"));
}

TEST_F(DataFacadeSmartListTest, PanelTreeSurvivesDamagedSetTreesAndRefusesBuiltinIds)
{
    const TUInt32 list = StoreSmartList("Panel", {}, {}, {});
    std::string tree = "left over";
    EXPECT_EQ(CoreErrorCodes::kNotSupported, mData->GetPanelSmartListTree(0xFFFFFFFF, tree));
    EXPECT_TRUE(tree.empty());
    EXPECT_EQ(CoreErrorCodes::kNotFound, mData->GetPanelSmartListTree(0xFFFFFFFB, tree));

    // A set whose parent the user cannot see shows at its library's top;
    // sets whose parents form a loop show too, and the build ends.
    LogInClient();
    Exec("UPDATE FontSet SET type = 0, user_id = 7 WHERE id = 10;");
    Exec("UPDATE FontSet SET parentSet_id = 12 WHERE id = 11; UPDATE FontSet SET parentSet_id = 11 WHERE id = 12;");
    ASSERT_EQ(0u, mData->GetPanelSmartListTree(list, tree));
    EXPECT_EQ(std::string::npos, tree.find("id=\"10\""));
    EXPECT_NE(std::string::npos, tree.find("id=\"11\""));
    EXPECT_NE(std::string::npos, tree.find("id=\"12\""));

    // Nothing to show: an empty text.
    Exec("DELETE FROM FontFaceSet; DELETE FROM FontSet; DELETE FROM FontFaceWorkgroup; DELETE FROM FontWorkgroupUser; "
         "DELETE FROM FontWorkgroup;");
    ASSERT_EQ(0u, mData->GetPanelSmartListTree(list, tree));
    EXPECT_EQ("", tree);
}
