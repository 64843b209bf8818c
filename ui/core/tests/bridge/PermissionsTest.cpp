// What the user may do, asked of the small library in the standalone mode
// and of the fake agent for the library flags, and the counting queries.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "AgentAnswerWatch.h"
#include "FmHoldClock.h"
#include "FmTestWait.h"
#include "FontListTestSupport.h"
#include "GAgentConstants.h"
#include "GWaitable.h"
#include "GFontWorkgroupTableDef.h"
#include "GFontServerConstants.h"
#include "LibraryProxies.h"

namespace
{
const char* const kGetLibraryPermissions = "GetLibraryPermissions";

// The answer of a request the link gave up on.
GKVReplyMessage TimedOut(const GKVMessage& request)
{
    const TUInt32 code = GTimedWaitable::kWaitTimedOutErr;
    GKVTree data;
    data.SetValueForKey(GValue(static_cast<unsigned int>(code)), GAgentConstants::kStrMsgData_TModuleErrorCode);
    return GKVReplyMessage(request, GAgentConstants::GetFaultStringForErrorCode(code), data);
}

// A read-only library the user may collect from.
GKVTree ReadOnlyCollectable()
{
    GKVTree flags;
    flags.SetValueForKey(GValue(0u), "TModuleErrorCode");
    flags.SetValueForKey(GValue(true), GFontServerConstants::GetOptionsKeyString_libraryPermissions_isReadOnly());
    flags.SetValueForKey(GValue(true), GFontServerConstants::GetOptionsKeyString_libraryPermissions_canCollect());
    return flags;
}

const char* const kPermissionKeys[] = {
    "kCanApplyKeywordsKey",        "kCanAddFontsKey",          "kCanDeleteFontsFromWorkgroupKey",
    "kCanExportFontsKey",          "kCanCreateSharedSetsKey",  "kCanCreateServerPermanentlyActiveSetsKey",
    "kCanModifyAnySharedSetsKey",  "kCanModifyStylesListKey",  "kCanModifyClassificationListKey",
    "kCanModifyKeywordListKey",    "kCanModifyFoundryListKey", "kCanApplyStylesKey",
    "kCanApplyClassificationsKey", "kCanApplyFoundriesKey",    "kWorkgroupAdminAuthority",
    "kCanActivateFontsKey"};

class PermissionsTest : public FontListTest
{
protected:
    void TearDown() override
    {
        CoreAgentController::tressoryReplicationFinished();
        FontListTest::TearDown();
    }
};
}  // namespace

TEST_F(PermissionsTest, StandaloneGrantsEveryKey)
{
    for (const char* key : kPermissionKeys)
    {
        CoreAgentController::TError error;
        EXPECT_TRUE(mController->getUserWorkgroupPermissionForKey(key, 1, &error)) << key;
        EXPECT_FALSE(error) << key;
    }
    // The key the panes use only for messages selects no column.
    CoreAgentController::TError error;
    EXPECT_FALSE(mController->getUserWorkgroupPermissionForKey("kCanExportTypekitKey", 1, &error));
    EXPECT_TRUE(error);
    // A library that does not exist: NO, and kNotFound reports no error.
    error.reset();
    EXPECT_FALSE(mController->getUserWorkgroupPermissionForKey("kCanAddFontsKey", 77, &error));
    EXPECT_FALSE(error);

    const GDictionaryPtr global = mController->getUserGlobalPermissionsWithError(&error);
    ASSERT_TRUE(global);
    EXPECT_TRUE(global->GetBool(CoreAgentController::kIsServerAdminKey));
    EXPECT_TRUE(global->GetBool(CoreAgentController::kCanViewAllFontsWorkgroup));
}

TEST_F(PermissionsTest, LibraryFlagsAreAskedOncePerLibraryUntilAReplication)
{
    mAgent.ReplyWithData(kGetLibraryPermissions, ReadOnlyCollectable());
    WorkgroupProxy library;
    library.setWorkgroupID(1);
    EXPECT_TRUE(mController->workgroupIsReadOnly(&library));
    EXPECT_TRUE(mController->workgroupIsReadOnly(&library));
    EXPECT_EQ(std::optional<bool>(true), mController->workgroupCanCollectForOutput(&library));
    EXPECT_EQ(1u, mAgent.GetReceivedWithAction(kGetLibraryPermissions).size());
    CoreAgentController::tressoryReplicationFinished();
    EXPECT_TRUE(mController->workgroupIsReadOnly(&library));
    EXPECT_EQ(2u, mAgent.GetReceivedWithAction(kGetLibraryPermissions).size());

    // A refused request is kept as the record handed in: NO for both.
    WorkgroupProxy other;
    other.setWorkgroupID(2);
    mAgent.ReplyWithCode(kGetLibraryPermissions, CoreErrorCodes::kError);
    EXPECT_FALSE(mController->workgroupIsReadOnly(&other));
    EXPECT_EQ(std::optional<bool>(false), mController->workgroupCanCollectForOutput(&other));
    EXPECT_EQ(3u, mAgent.GetReceivedWithAction(kGetLibraryPermissions).size());
    mController->getPermissionsForWorkgroup(nullptr, nullptr);
}

// A library's flags held as a stopped agent holds them: the main thread
// waits at most the window's wait, collecting is not known (and the library
// counts as writable), the status bar's notice names what waits, the drags
// that ask at every move send nothing more, and the answer is kept once it
// comes. One the link gave up on is not kept: the next use asks again.
TEST_F(PermissionsTest, ALibrarysFlagsLeftUnansweredAreNotKnownAndAskedOnceUntilTheyCome)
{
    mStrings->LoadEnglish();
    const auto silent = Observe(CoreAgentController::kNotification_AgentNotAnswering);
    WorkgroupProxy library;
    library.setWorkgroupID(1);
    library.setName("Team Fonts");
    mAgent.Hold(kGetLibraryPermissions);
    FmHoldClock held;
    EXPECT_EQ(std::nullopt, mController->workgroupCanCollectForOutput(&library));
    EXPECT_LT(held.ElapsedMs(), AgentAnswerWatch::kWindowWaitMs + 500);
    mMainThread->Advance(AgentAnswerWatch::kAnswerWaitMs);
    EXPECT_TRUE(TurnUntil(
        [&]
        {
            for (const GNotification& notice : *silent)
                if (const auto* names = std::any_cast<std::string>(&notice.object);
                    names && names->find("Team Fonts") != std::string::npos)
                    return true;
            return false;
        }))
        << "the status bar does not name the library's permissions";
    held.Restart();
    for (int move = 0; move < 20; ++move)
    {
        EXPECT_FALSE(mController->workgroupIsReadOnly(&library));
        EXPECT_EQ(std::nullopt, mController->workgroupCanCollectForOutput(&library));
    }
    EXPECT_LT(held.ElapsedMs(), 300);

    GKVMessage request;
    ASSERT_TRUE(mAgent.WaitForHeld(kGetLibraryPermissions, 1, 5000));
    ASSERT_TRUE(mAgent.TakeHeld(kGetLibraryPermissions, request));
    (void)mAgent.SendReply(TimedOut(request));
    // Given up on: asked again at the next use, and answered this time.
    mAgent.ReplyWithData(kGetLibraryPermissions, ReadOnlyCollectable());
    EXPECT_TRUE(TurnUntil(
        [&]
        {
            // The answer's end is taken between turns.
            (void)mController->workgroupCanCollectForOutput(&library);
            return mAgent.GetReceivedWithAction(kGetLibraryPermissions).size() == 2 &&
                   mController->workgroupCanCollectForOutput(&library) == std::optional<bool>(true);
        },
        10000))
        << mAgent.GetReceivedWithAction(kGetLibraryPermissions).size() << " requests";
    EXPECT_TRUE(mController->workgroupIsReadOnly(&library));
    EXPECT_EQ(2u, mAgent.GetReceivedWithAction(kGetLibraryPermissions).size());
    GNotificationCenter::Default().RemoveObserver(this);
}

// A library's read queued behind one the agent holds is dropped unrun when
// the controller ends off the main thread: that library is not left asked
// for, so the next controller's use sends its request and takes the answer.
TEST_F(PermissionsTest, ALibrarysReadDroppedUnrunIsAskedAgainByTheNextController)
{
    const std::weak_ptr<CoreAgentController> ending = mController;
    // The first request is answered once the controller is gone, while its
    // queue is torn down; any other at once.
    std::atomic<int> requests{0};
    mAgent.SetHandler(kGetLibraryPermissions,
                      [&](GFakeAgent& agent, const GKVMessage& request)
                      {
                          if (requests++ == 0)
                              (void)EventuallyTrue([&] { return ending.expired(); });
                          (void)agent.SendReply(GKVReplyMessage(request, "success.ok", ReadOnlyCollectable()));
                      });
    WorkgroupProxy held;
    held.setWorkgroupID(1);
    WorkgroupProxy queued;
    queued.setWorkgroupID(2);
    EXPECT_EQ(std::nullopt, mController->workgroupCanCollectForOutput(&held));
    EXPECT_EQ(std::nullopt, mController->workgroupCanCollectForOutput(&queued));
    std::atomic<bool> released{false};
    std::thread releaser(
        [&]
        {
            mController.reset();
            released = true;
            (void)mMainThread->Post([] {});
        });
    EXPECT_TRUE(mMainThread->RunUntil([&] { return released.load(); }, 10000));
    releaser.join();

    mController = CoreAgentController::create();
    ASSERT_TRUE(mController);
    const auto known = [&] { return mController->workgroupCanCollectForOutput(&queued) == std::optional<bool>(true); };
    EXPECT_TRUE(TurnUntil(known)) << requests.load() << " requests";
    EXPECT_EQ(2, requests.load());
}

TEST_F(PermissionsTest, CountsOfTheLibrary)
{
    ASSERT_TRUE(
        ListTestSql("UPDATE FontFace SET fontLocation = '1' WHERE id IN (3, 5);"
                    "UPDATE FontFace SET fontLocation = '6' WHERE id = 6;"));
    EXPECT_EQ(2u, mController->getCountOfVaultFonts());
    EXPECT_EQ(1u, mController->getCountOfSystemFonts());
    EXPECT_EQ(0u, mController->getCountOfActivatedSystemFonts());
    EXPECT_EQ(3u, mController->fontCountForType(kFontType_TrueType, false));
    EXPECT_EQ(1u, mController->fontCountForType(kFontType_TrueType, true));
    EXPECT_EQ(1u, mController->fontCountForType(kFontType_OpenTypeTrueType, true));
    // Foundry B and C are assigned and unlocked; Adobe is locked.
    EXPECT_EQ(2u, mController->assignedCustomFoundryCount());
    EXPECT_EQ(1u, mController->assignedCustomStyleCount());
    EXPECT_EQ(2u, mController->assignedCustomKeywordCount());
    EXPECT_EQ((std::vector<std::string>{"Adobe", "Foundry C"}), mController->getTopFoundries(2));
    EXPECT_EQ((std::vector<std::string>{"Adobe"}), mController->getTopFoundries(1));
    EXPECT_TRUE(mController->getTopFoundries(0).empty());
    EXPECT_EQ("--", mController->unknownFontName());
    ASSERT_TRUE(ListTestSql("UPDATE FontFace SET type = '--' WHERE id = 4;"));
    EXPECT_EQ("a.ttf", mController->unknownFontName());

    EXPECT_EQ("newattribute.local", CoreAgentController::getNewAttributeNameWithIndex(0));
    EXPECT_EQ("newattribute2.local", CoreAgentController::getNewAttributeNameWithIndex(2));
}

TEST_F(PermissionsTest, TheLibrariesHoldingAFont)
{
    CoreAgentController::TError error;
    const auto records = mController->getFontWorkgroupMembershipInfo(2, true, &error);
    ASSERT_TRUE(records);
    EXPECT_FALSE(error);
    ASSERT_EQ(2u, records->size());
    // In the facade's order (by the type column, then by name).
    const GDictionaryPtr library = (*records)[1];
    EXPECT_EQ("Library", library->GetString(CoreAgentController::kKeyWorkgroupName));
    EXPECT_EQ(1u, library->GetUInt32(CoreAgentController::kKeyWorkgroupID));
    EXPECT_EQ(3u, library->GetUInt32(CoreAgentController::kKeyWorkgroupType));
    EXPECT_EQ("Shared", (*records)[0]->GetString(CoreAgentController::kKeyWorkgroupName));
    const GDictValue* date = library->Get(CoreAgentController::kKeyDateAddedToWorkgroup);
    ASSERT_NE(nullptr, date);
    EXPECT_NE(nullptr, date->GetObjectAs<std::chrono::system_clock::time_point>());
    ASSERT_TRUE(ListTestSql("UPDATE FontFace SET date_added = '' WHERE id = 2;"));
    const auto undated = mController->getFontWorkgroupMembershipInfo(2, true, &error);
    ASSERT_TRUE(undated);
    ASSERT_FALSE(undated->empty());
    EXPECT_EQ("--", (*undated)[0]->GetString(CoreAgentController::kKeyDateAddedToWorkgroup));
}

TEST_F(PermissionsTest, AGlobalLibraryWithoutTheRightToActivateIsForPreviews)
{
    // A logged-in user of a client mode, with permission rows written directly.
    ASSERT_TRUE(ListTestSql(
        "INSERT INTO Server (id, address, port, server_uuid, type, cached) VALUES (1, 'host', 8080, 'SRV-1', 1, 0);"
        "INSERT INTO User (id, server_id, userId, password, auto_login, primary_user, isServerAdmin,"
        " serverAssignedUuid) VALUES (1, 1, 'user1', 'hash', 0, 0, 0, 'USER-1');"
        "INSERT INTO ServerSession (user_id, server_id, session_uuid, online_state, last_offline)"
        " VALUES (1, 1, 'SESSION-1', 1, '');"
        "INSERT INTO FontWorkgroup (id, name, type) VALUES (950, 'Denied', '1'), (951, 'Granted', '1');"
        "INSERT INTO FontWorkgroupUserPermissions (id, canActivateFonts) VALUES (90, 0), (91, 1);"
        "INSERT INTO FontWorkgroupUser (FontWorkgroup_id, User_id, workgroup_user_permissions_fk)"
        " VALUES (950, 1, 90), (951, 1, 91);"));
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eClientServer, true));
    struct SCase
    {
        TUInt32 library;
        TSInt32 type;
    };
    for (const SCase& c : {SCase{950, 100}, SCase{951, kWorkgroupType_Global}})
    {
        WorkgroupProxy library;
        library.setWorkgroupID(c.library);
        CoreAgentController::TError error;
        EXPECT_FALSE(mController->fillInWorkgroupInformationForWorkgroupProxy(&library, &error));
        EXPECT_FALSE(error) << c.library;
        EXPECT_EQ(c.type, library.workgroupType()) << c.library;
    }
    // No permissions row: NO for every key, without an error.
    CoreAgentController::TError error;
    EXPECT_FALSE(mController->getUserWorkgroupPermissionForKey("kCanAddFontsKey", 1, &error));
    EXPECT_FALSE(error);
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
}
