#include "DataFacadeTestSupport.h"

#include "CoreErrorCodes.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraDataFacadeConstants.h"

typedef GOrchidraDataFacadeConstants C;
typedef GOrchidraDataFacade F;
typedef GOrchidraColumnID ID;

namespace
{
const char* const kAddFonts = "addFontsMessage";

template <class T>
T Value(const GKVMessage& message, const std::string& key)
{
    T value{};
    EXPECT_EQ(0u, message.GetMessageDataValue(key, value)) << key;
    return value;
}
}  // namespace

// Faces of the fixture: 1 vault, 2 left in place, 3 Google, 4 Typekit,
// 5 system, 6 left in place temporarily.
TEST_F(DataFacadeTest, PreflightKeepsOnlyTheFontsALibraryMayTake)
{
    AddLibrary(3, kWorkgroupType_Personal);
    AddLibrary(4, kWorkgroupType_MasterGoogle);
    const struct
    {
        std::vector<TUInt32> fonts;
        TUInt32 library;
        TUInt32 code;
        std::vector<TUInt32> kept;
    } cases[] = {
        {{1, 5, 4, 5}, 3, 0, {1}},
        {{99, 2}, 3, 0, {2}},
        {{5}, 3, F::kCannotAddSystemFontsToWorkgroup, {5}},
        {{5, 4}, 3, F::kCannotAddSystemFontsToWorkgroup, {5, 4}},
        {{4}, 3, F::kCannotAddTypekitFontsToWorkgroup, {4}},
        {{3}, 4, 0, {3}},
        {{3, 1}, 4, F::kCannotAddNonGoogleFontsToWorkgroup, {3, 1}},
        {{}, 99, 0, {}},
    };
    for (const auto& c : cases)
    {
        std::vector<TUInt32> fonts = c.fonts;
        EXPECT_EQ(c.code, mData->PreflightAllowedFontsInWorkgroup(fonts, c.library)) << c.fonts.size();
        EXPECT_EQ(c.kept, fonts);
    }
}

TEST_F(DataFacadeTest, FontsEnterALibraryDirectlyOrThroughTheVault)
{
    AddLibrary(3, kWorkgroupType_Personal);
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mData->AddFontsToWorkgroup(IdList({}), 3, Proxy()));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mData->AddFontsToWorkgroup(IdList({1}), 3, GTaskProxy::TProxyPtr()));
    EXPECT_EQ(F::kCannotAddSystemFontsToWorkgroup, mData->AddFontsToWorkgroup(IdList({5}), 3, Proxy()));
    EXPECT_EQ(CoreErrorCodes::kNotFound, mData->AddFontsToWorkgroup(IdList({99}), 3, Proxy()));

    // Standalone: always straight into the library.
    mAgent.Hold(C::GetMessageActionString_addFontsToWorkgroup());
    ASSERT_EQ(0u, mData->AddFontsToWorkgroup(IdList({1, 5}), 3, Proxy()));
    GKVMessage sent = Received(C::GetMessageActionString_addFontsToWorkgroup());
    EXPECT_EQ(IdList({1}), Value<std::vector<unsigned int>>(sent, "fontIDs"));
    EXPECT_EQ(3u, Value<unsigned int>(sent, "WorkgroupID"));

    // Client: a local font into a personal library, and a server font into
    // the local library, go through the vault.
    LogInClient();
    AddMember(3, 1);
    AddMember(2, 1);
    mAgent.Hold(kAddFonts);
    ASSERT_EQ(0u, mData->AddFontsToWorkgroup(IdList({1}), 3, Proxy()));
    ASSERT_TRUE(mAgent.WaitForAction(kAddFonts, 1, 5000));
    sent = mAgent.GetReceivedWithAction(kAddFonts).back();
    EXPECT_EQ(IdList({1}), Value<std::vector<unsigned int>>(sent, "fontIds"));
    EXPECT_EQ(3u, Value<unsigned int>(sent, "targetWorkgroupID"));
    EXPECT_FALSE(Value<bool>(sent, "autocreateSets"));
    ASSERT_EQ(0u, mData->AddFontsToWorkgroup(IdList({3}), 1, Proxy()));
    ASSERT_TRUE(mAgent.WaitForAction(kAddFonts, 2, 5000));
    sent = mAgent.GetReceivedWithAction(kAddFonts).back();
    EXPECT_EQ(1u, Value<unsigned int>(sent, "targetWorkgroupID"));
    EXPECT_TRUE(Value<bool>(sent, "autocreateSets"));
    EXPECT_EQ(2, Value<int>(sent, "addLocation"));
}

TEST_F(DataFacadeTest, FontsEnterSetsOfOneLibraryOnly)
{
    AddLibrary(3, kWorkgroupType_Personal);
    AddLibrary(8, kWorkgroupType_MasterGoogle);
    AddSet(30, 3);
    AddSet(80, 8);
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mData->AddFontsToSets(IdList({}), IdList({10}), Proxy()));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mData->AddFontsToSets(IdList({1}), IdList({}), Proxy()));
    EXPECT_EQ(CoreErrorCodes::kNotSupported, mData->AddFontsToSets(IdList({1}), IdList({10, 20}), Proxy()));
    EXPECT_EQ(CoreErrorCodes::kNotFound, mData->AddFontsToSets(IdList({1}), IdList({998, 999}), Proxy()));
    EXPECT_EQ(F::kCannotAddSystemFontsToSet, mData->AddFontsToSets(IdList({5}), IdList({10}), Proxy()));
    EXPECT_EQ(F::kCannotAddTypekitFontsToSet, mData->AddFontsToSets(IdList({4}), IdList({30}), Proxy()));
    EXPECT_EQ(F::kCannotAddNonGoogleFontsToSet, mData->AddFontsToSets(IdList({1}), IdList({80}), Proxy()));
    EXPECT_EQ(0u, CountReceived(C::GetMessageActionString_addFontsToSets()));

    mAgent.Hold(C::GetMessageActionString_addFontsToSets());
    ASSERT_EQ(0u, mData->AddFontsToSets(IdList({5, 4, 2}), IdList({10, 11}), Proxy()));
    GKVMessage sent = Received(C::GetMessageActionString_addFontsToSets());
    EXPECT_EQ(IdList({10, 11}), Value<std::vector<unsigned int>>(sent, "setIDs"));
    EXPECT_EQ(IdList({2}), Value<std::vector<unsigned int>>(sent, "fontIDs"));

    // Client: a local font for a personal library's set comes in through the
    // vault, into the sets.
    LogInClient();
    AddMember(3, 1);
    mAgent.Hold(kAddFonts);
    ASSERT_EQ(0u, mData->AddFontsToSets(IdList({1}), IdList({30}), Proxy()));
    ASSERT_TRUE(mAgent.WaitForAction(kAddFonts, 1, 5000));
    sent = mAgent.GetReceivedWithAction(kAddFonts).back();
    EXPECT_EQ(IdList({30}), Value<std::vector<unsigned int>>(sent, "targetSetIDs"));
    EXPECT_EQ(3u, Value<unsigned int>(sent, "targetWorkgroupID"));
    EXPECT_FALSE(Value<bool>(sent, "autocreateSets"));
}

TEST_F(DataFacadeTest, SetCopiesAreCheckedAgainstTheDestinationLibrary)
{
    AddSet(50, 1);
    AddToLibrary(5, 1);
    AddToSet(5, 50);
    EXPECT_EQ(CoreErrorCodes::kNotFound, mData->CopySetsToSet(IdList({10}), 999, Proxy()));
    EXPECT_EQ(F::kCannotAddSystemFontsToWorkgroup, mData->CopySetsToSet(IdList({50}), 20, Proxy()));
    EXPECT_EQ(F::kCannotAddSystemFontsToWorkgroup, mData->CopySetsToWorkgroup(IdList({50}), 2, Proxy()));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mData->CopySetsToSet(IdList({10}), 20, GTaskProxy::TProxyPtr()));
    EXPECT_EQ(0u, CountReceived(C::GetMessageActionString_copySetToSet()));

    // A set without fonts passes.
    AddSet(51, 1);
    mAgent.Hold(C::GetMessageActionString_copySetToSet());
    ASSERT_EQ(0u, mData->CopySetsToSet(IdList({51, 10}), 20, Proxy()));
    GKVMessage sent = Received(C::GetMessageActionString_copySetToSet());
    EXPECT_EQ(IdList({51, 10}), Value<std::vector<unsigned int>>(sent, "srcID"));
    EXPECT_EQ(20u, Value<unsigned int>(sent, "destID"));
    mAgent.Hold(C::GetMessageActionString_copySetToWorkgroup());
    ASSERT_EQ(0u, mData->CopySetsToWorkgroup(IdList({10}), 2, Proxy()));
    EXPECT_EQ(2u, Value<unsigned int>(Received(C::GetMessageActionString_copySetToWorkgroup()), "destID"));
}

TEST_F(DataFacadeTest, PermissionsAreAllGrantedOutsideTheClientModes)
{
    const GOrchidraDataFacade::TColumnSpecs flags = {Spec(ID::GetCanActivateFontsColumnName()),
                                                     Spec(ID::GetCanExportFontsColumnName())};
    GSqliteResultset rs;
    ASSERT_EQ(0u, mData->QueryForUserWorkgroupPermissions(rs, flags, 1));
    ASSERT_EQ(1u, rs.GetRowCount());
    EXPECT_EQ((std::vector<std::string>{"1"}), Column(rs, ID::GetCanExportFontsColumnName()));
    EXPECT_EQ(CoreErrorCodes::kNotFound, mData->QueryForUserWorkgroupPermissions(rs, flags, 99));
    ASSERT_EQ(0u, mData->QueryForUserGlobalPermissions(rs, {Spec(ID::GetIsServerAdminColumnName())}));
    EXPECT_EQ((std::vector<std::string>{"1"}), Column(rs, ID::GetIsServerAdminColumnName()));
    // A column id is a name in the statement, never SQL.
    ASSERT_EQ(0u, mData->QueryForUserGlobalPermissions(rs, {Spec("x\" , 2 AS \"y")}));
    EXPECT_EQ((std::vector<std::string>{"x\" , 2 AS \"y"}), rs.GetColumnNames());

    bool canActivate = false;
    EXPECT_EQ(CoreErrorCodes::kNotSupported, mData->GetIsUserAllowedToActivate(1, canActivate));
    EXPECT_TRUE(canActivate);
    bool canExport = false;
    ASSERT_EQ(0u, mData->CanExportFonts(IdList({}), canExport));
    EXPECT_TRUE(canExport);
}

TEST_F(DataFacadeTest, ClientPermissionsComeFromTheUsersRows)
{
    LogInClient();
    AddLibrary(3, kWorkgroupType_AllServerFonts);
    AddMember(3, 1);
    Exec("UPDATE FontWorkgroupUserPermissions SET canActivateFonts = 0, canExportFonts = 0;");
    const GOrchidraDataFacade::TColumnSpecs flags = {Spec(ID::GetCanActivateFontsColumnName())};
    GSqliteResultset rs;
    ASSERT_EQ(0u, mData->QueryForUserWorkgroupPermissions(rs, flags, 1));
    EXPECT_EQ((std::vector<std::string>{"0"}), Column(rs, ID::GetCanActivateFontsColumnName()));
    // Not a member of library 2.
    EXPECT_EQ(CoreErrorCodes::kNotFound, mData->QueryForUserWorkgroupPermissions(rs, flags, 2));
    bool canActivate = true;
    ASSERT_EQ(0u, mData->GetIsUserAllowedToActivate(1, canActivate));
    EXPECT_FALSE(canActivate);
    bool canExport = true;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mData->CanExportFonts(IdList({}), canExport));
    EXPECT_FALSE(canExport);
    ASSERT_EQ(0u, mData->CanExportFonts(IdList({1}), canExport));
    EXPECT_FALSE(canExport);

    // A server administrator has every right but in the all-server-fonts
    // library.
    Exec("UPDATE User SET isServerAdmin = 1;");
    ASSERT_EQ(0u, mData->QueryForUserWorkgroupPermissions(rs, flags, 2));
    EXPECT_EQ((std::vector<std::string>{"1"}), Column(rs, ID::GetCanActivateFontsColumnName()));
    ASSERT_EQ(0u, mData->QueryForUserWorkgroupPermissions(rs, flags, 3));
    EXPECT_EQ((std::vector<std::string>{"0"}), Column(rs, ID::GetCanActivateFontsColumnName()));
    ASSERT_EQ(0u, mData->CanExportFonts(IdList({1}), canExport));
    EXPECT_TRUE(canExport);
}

TEST_F(DataFacadeTest, DeletingFontsSendsEachIdOnce)
{
    mAgent.Hold(C::GetMessageActionString_deleteFontsFromWorkgroup());
    EXPECT_EQ(0u, mData->DeleteFonts(IdList({}), Proxy()));
    EXPECT_EQ(0u, CountReceived(C::GetMessageActionString_deleteFontsFromWorkgroup()));
    ASSERT_EQ(0u, mData->DeleteFonts(IdList({5, 3, 5}), Proxy()));
    GKVMessage sent = Received(C::GetMessageActionString_deleteFontsFromWorkgroup());
    EXPECT_EQ(IdList({3, 5}), Value<std::vector<unsigned int>>(sent, "fontIDs"));
    EXPECT_EQ(0u, Value<unsigned int>(sent, "WorkgroupID"));
}

TEST_F(DataFacadeTest, CachedServersAndAccountDatesAreRead)
{
    AddServer(1);
    AddServer(2);
    Exec("UPDATE Server SET cached = 1 WHERE id = 2;");
    GSqliteResultset rs;
    ASSERT_EQ(0u, mData->GetCachedServers(rs, {}));
    EXPECT_EQ(IdList({2}), Ids(rs, ID::GetServerIdColumnName()));
    ASSERT_EQ(0u, mData->ClearCachedServers());
    ASSERT_EQ(0u, mData->ClearCachedServers());
    ASSERT_EQ(0u, mData->GetCachedServers(rs, {Spec(ID::GetServerAddressColumnName())}));
    EXPECT_EQ(0u, rs.GetRowCount());

    GDateTime date;
    EXPECT_EQ(CoreErrorCodes::kNotFound, mData->GetUserLastLogInDate(date));
    EXPECT_EQ(CoreErrorCodes::kNotFound, mData->GetUserLastReplicatedDate(date));
    LogIn(1, 1);
    Exec("UPDATE User SET dateLastLoggedIn = '2021-03-04T05:06:07Z';");
    ASSERT_EQ(0u, mData->GetUserLastLogInDate(date));
    EXPECT_EQ(2021, date.GetYear());

    bool disabled = true;
    ASSERT_EQ(0u, mData->ServerPermActiveSetsDisabled(disabled));
    EXPECT_FALSE(disabled);
    Logout();
    EXPECT_EQ(CoreErrorCodes::kNotFound, mData->ServerPermActiveSetsDisabled(disabled));
}

TEST_F(DataFacadeTest, LibraryMembershipIsReadLocallyOrFromTheAgent)
{
    GSqliteResultset rs;
    ASSERT_EQ(0u, mData->GetFontWorkgroupMembershipInfo(rs, 2));
    std::vector<TUInt32> local = Ids(rs, ID::GetWorkgroupIdColumnName());
    std::sort(local.begin(), local.end());
    EXPECT_EQ(IdList({1, 2}), local);

    // A server administrator asks the agent about a server font.
    LogInClient();
    AddMember(2, 1);
    Exec("UPDATE User SET isServerAdmin = 1; UPDATE FontFace SET serverAssignedUuid = '" +
         TestUuid(3).GetString() + "' WHERE id = 3;");
    GKVTree lists;
    lists.SetValueForKey(GValue(std::vector<std::string>{"zeta", "it's 100%", "Alpha", "zeta"}), "WorkgroupNames");
    lists.SetValueForKey(GValue(std::vector<int>{2, 2, 2, 2}), "WorkgroupTypes");
    lists.SetValueForKey(GValue(std::vector<std::string>{"a", "b", "c", "a"}), "AddedByNames");
    lists.SetValueForKey(GValue(std::vector<std::string>{"d1", "d2", "d3", "d1"}), "DateAddedValues");
    lists.SetValueForKey(GValue(std::vector<std::string>{"u1", "u2", "u3", "u1"}), "WorkgroupUUID");
    lists.SetValueForKey(GValue(std::vector<unsigned int>{7, 8, 9, 7}), "WorkgroupIDs");
    Answer(C::GetMessageActionString_getFontWorkgroupMembershipInfo(), lists);
    ASSERT_EQ(0u, mData->GetFontWorkgroupMembershipInfo(rs, 3));
    EXPECT_EQ(3u, Value<unsigned int>(Received(C::GetMessageActionString_getFontWorkgroupMembershipInfo()), "fontID"));
    EXPECT_EQ((std::vector<std::string>{"Alpha", "it's 100%", "zeta"}), Column(rs, ID::GetWorkgroupNameColumnName()));
    EXPECT_EQ(IdList({9, 8, 7}), Ids(rs, ID::GetWorkgroupIdColumnName()));
    EXPECT_EQ(6u, rs.GetColumnCount());

    // Local fonts, and the local flag, keep to the database.
    mAgent.ClearReceived();
    ASSERT_EQ(0u, mData->GetFontWorkgroupMembershipInfo(rs, 1));
    ASSERT_EQ(0u, mData->GetFontWorkgroupMembershipInfo(rs, 3, true));
    EXPECT_EQ(0u, CountReceived(C::GetMessageActionString_getFontWorkgroupMembershipInfo()));

    // Lists of different lengths, and no library at all, are failures.
    lists.SetValueForKey(GValue(std::vector<unsigned int>{7, 8, 9}), "WorkgroupIDs");
    Answer(C::GetMessageActionString_getFontWorkgroupMembershipInfo(), lists);
    EXPECT_EQ(CoreErrorCodes::kError, mData->GetFontWorkgroupMembershipInfo(rs, 3));
    GKVTree none;
    for (const char* key : {"WorkgroupNames", "AddedByNames", "DateAddedValues", "WorkgroupUUID"})
        none.SetValueForKey(GValue(std::vector<std::string>()), key);
    none.SetValueForKey(GValue(std::vector<int>()), "WorkgroupTypes");
    none.SetValueForKey(GValue(std::vector<unsigned int>()), "WorkgroupIDs");
    Answer(C::GetMessageActionString_getFontWorkgroupMembershipInfo(), none);
    EXPECT_EQ(CoreErrorCodes::kNotFound, mData->GetFontWorkgroupMembershipInfo(rs, 3));
}

TEST_F(DataFacadeTest, LibraryMembershipFromTheAgentTakesAnyNumberOfLibraries)
{
    LogInClient();
    Exec("UPDATE User SET isServerAdmin = 1; UPDATE FontFace SET serverAssignedUuid = '" +
         TestUuid(3).GetString() + "' WHERE id = 3;");
    const size_t count = 600;
    std::vector<std::string> names, texts;
    std::vector<int> types;
    std::vector<unsigned int> ids;
    for (size_t i = 0; i < count; ++i)
    {
        names.push_back("Library " + std::to_string(i));
        texts.push_back("t");
        types.push_back(2);
        ids.push_back(static_cast<unsigned int>(i + 1));
    }
    GKVTree lists;
    lists.SetValueForKey(GValue(names), "WorkgroupNames");
    lists.SetValueForKey(GValue(types), "WorkgroupTypes");
    lists.SetValueForKey(GValue(texts), "AddedByNames");
    lists.SetValueForKey(GValue(texts), "DateAddedValues");
    lists.SetValueForKey(GValue(texts), "WorkgroupUUID");
    lists.SetValueForKey(GValue(ids), "WorkgroupIDs");
    Answer(C::GetMessageActionString_getFontWorkgroupMembershipInfo(), lists);
    GSqliteResultset rs;
    ASSERT_EQ(0u, mData->GetFontWorkgroupMembershipInfo(rs, 3));
    EXPECT_EQ(count, rs.GetRowCount());
}
