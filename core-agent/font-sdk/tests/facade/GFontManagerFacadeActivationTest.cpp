/*
 * Calls the activating and deactivating methods of the font manager facade and checks both the
 * code they return and the message that reaches a fake agent. A call that is accepted sends an
 * "activateFonts" or "deactivateFonts" message from its task; the fixture's Received waits for it
 * and Read unpacks it into plain values to compare. Received also expects exactly one message of
 * the action, so a test that sends the same action again clears the agent's records first. A
 * refused call is checked by its error code, in several places together with an empty record.
 * Tests that need sets and libraries fill the database through AddLibraries.
 */
#include "FontManagerTestSupport.h"

#include <chrono>
#include <thread>

#include "CoreErrorCodes.h"
#include "GKVMessage_ActivateFonts.h"

namespace
{
// What the agent received, read the way its handler reads it.
struct SActivation
{
    std::string action;
    std::vector<TUInt32> ids;
    // Tells a message without an options block from one whose options are all false; the flags
    // below read the same in both cases.
    bool hasOptions = false;
    std::string mode;
    bool override = false;
    bool systemOverride = false;
    bool includeDisplay = false;
};

// Also used for "deactivateFonts" messages: the ids are read from them in the same way, and
// hasOptions then stays false.
SActivation Read(const GKVMessage& received)
{
    const GKVMessage_ActivateFonts view(received);
    SActivation out;
    out.action = view.GetMessageAction();
    EXPECT_EQ(0u, view.GetFontIDs(out.ids));
    // The data pointer is tested first because Received hands back an empty message after a
    // timeout, and the test should then fail on its expectations rather than crash.
    out.hasOptions = view.GetMessageData() != nullptr && view.GetMessageData()->GetValuePtrForKey("options");
    out.mode = view.GetActivationMode();
    out.override = view.GetOverrideDuplicates();
    out.systemOverride = view.GetSystemOverride();
    out.includeDisplay = view.GetIncludeDisplayNameInConflicts();
    return out;
}

// A facade inside a host other than the generic one.
class HostedFontManagerFacade : public GFontManagerFacade
{
public:
    using GFontManagerFacade::GFontManagerFacade;
    // The display name flag depends on this value: the same call through the generic host sends
    // false, through this one true.
    GOrchidraSdk::ESDKHostType GetSDKHostType() const override { return GOrchidraSdk::kSDKHostType_InDesign; }
};
}  // namespace

class GFontManagerFacadeActivationTest : public FontManagerFacadeTest
{
protected:
    // Library 1 (personal) holds faces 1-3 in set 10, with 11 below it
    // holding face 4; library 2 (workgroup admin) holds faces 5-6 in set 20.
    void AddLibraries()
    {
        AddLibrary(1, kWorkgroupType_Personal);
        AddLibrary(2, kWorkgroupType_WorkgroupAdmin);
        for (int face = 1; face <= 6; ++face)
        {
            AddFaceAt(face, kLocationType_Vault);
            // Faces 1 to 4 go to library 1, 5 and 6 to library 2, so no face is shared until a
            // test adds one to a second library.
            AddToLibrary(face, face <= 4 ? 1 : 2);
        }
        AddSet(10, 1);
        // The third argument is the parent: set 11 lies inside set 10, which lets a test see
        // whether nested sets are followed.
        AddSet(11, 1, 10);
        AddSet(20, 2);
        for (int face : {1, 2, 3})
            AddToSet(face, 10);
        AddToSet(4, 11);
        AddToSet(5, 20);
        AddToSet(6, 20);
    }
};

// A mode without a word of its own is still accepted and sent, with an empty word; only numbers
// outside the enumeration are refused, as the next test shows.
TEST_F(GFontManagerFacadeActivationTest, ActivationCarriesTheIdsAndEveryOptionWithItsModeWord)
{
    const struct
    {
        EActivationMode mode;
        const char* word;
    } kModes[] = {{kActivationMode_userTemporary, "user-temporary"},
                  {kActivationMode_pluginAuto, "plugin-auto"},
                  {kActivationMode_missing, ""},
                  {kActivationMode_designUserTemporary, ""}};
    for (const auto& entry : kModes)
    {
        mAgent.ClearReceived();
        // The ids are out of order and no such faces were added: the list must arrive as given, 7
        // before 3. The last two arguments are the system override and then the duplicate
        // override, set differently so that a swap would show.
        ASSERT_EQ(0u, mFontManager->ActivateFonts({7, 3}, NewProxy(), entry.mode, true, false)) << entry.word;
        const SActivation sent = Read(Received("activateFonts"));
        EXPECT_EQ((std::vector<TUInt32>{7, 3}), sent.ids);
        EXPECT_TRUE(sent.hasOptions);
        EXPECT_EQ(entry.word, sent.mode);
        EXPECT_TRUE(sent.systemOverride);
        EXPECT_FALSE(sent.override);
        // The generic host leaves display names out of conflicts.
        EXPECT_FALSE(sent.includeDisplay);
    }

    boost::shared_ptr<GFontManagerFacade> hosted = boost::make_shared<HostedFontManagerFacade>(mFacade);
    mAgent.ClearReceived();
    // An empty id list is no error here and is sent as it is. The two override flags are reversed
    // against the loop above.
    ASSERT_EQ(0u, hosted->ActivateFonts({}, NewProxy(), kActivationMode_userPermanent, false, true));
    const SActivation sent = Read(Received("activateFonts"));
    EXPECT_TRUE(sent.ids.empty());
    EXPECT_EQ("user-permanent", sent.mode);
    EXPECT_TRUE(sent.override);
    EXPECT_TRUE(sent.includeDisplay);
}

// A number outside the modes (a plug-in's C call passes any) starts no task.
TEST_F(GFontManagerFacadeActivationTest, AnUnknownModeNumberIsRefusedBeforeSending)
{
    // Two numbers above the modes and one below them, so both ends of the range check are covered.
    for (int mode : {99, 12, -2})
        EXPECT_EQ(CoreErrorCodes::kInvalidParam,
                  mFontManager->ActivateFonts({1}, NewProxy(), static_cast<EActivationMode>(mode), false, false))
            << mode;
    // Messages arrive from a task, so an empty record proves little right after the call; the
    // pause gives a wrongly started task time to send.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(mAgent.GetReceivedWithAction("activateFonts").empty());
}

TEST_F(GFontManagerFacadeActivationTest, DeactivationSendsIdsWithoutOptions)
{
    AddLibraries();
    // The flag includes nested sets: set 10 gives faces 1 to 3 and set 11 below it adds face 4.
    ASSERT_EQ(0u, mFontManager->DeactivateStaticSets({10}, true, NewProxy()));
    SActivation sent = Read(Received("deactivateFonts"));
    EXPECT_EQ((std::vector<TUInt32>{1, 2, 3, 4}), sent.ids);
    EXPECT_FALSE(sent.hasOptions);

    mAgent.ClearReceived();
    ASSERT_EQ(0u, mFontManager->DeactivateWorkgroups({2}, NewProxy()));
    EXPECT_EQ((std::vector<TUInt32>{5, 6}), Read(Received("deactivateFonts")).ids);

    // An empty list is an invalid parameter when deactivating, while ActivateStaticSets answers
    // kNotFound for it.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mFontManager->DeactivateStaticSets({}, false, NewProxy()));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mFontManager->DeactivateSmartSets({}, NewProxy()));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mFontManager->DeactivateWorkgroups({}, NewProxy()));
    EXPECT_EQ(CoreErrorCodes::kNullPointer, mFontManager->DeactivateFonts({1}, GTaskProxy::TProxyPtr()));
}

TEST_F(GFontManagerFacadeActivationTest, StaticSetsOfOneLibraryAndTheAdminPermissionFilter)
{
    AddLibraries();
    // Starts as true so that the false expected below must have been written by the call.
    bool notAllowed = true;
    // Without nested sets face 4 of set 11 stays out. Library 1 is personal, so no permission
    // filter runs and no user has to be logged in.
    ASSERT_EQ(0u, mFontManager->ActivateStaticSets({10}, false, NewProxy(), kActivationMode_userTemporary, false,
                                                   false, notAllowed));
    EXPECT_FALSE(notAllowed);
    EXPECT_EQ((std::vector<TUInt32>{1, 2, 3}), Read(Received("activateFonts")).ids);

    // Two libraries: refused before anything is sent.
    mAgent.ClearReceived();
    // Set again to show that even the refused call resets the flag.
    notAllowed = true;
    EXPECT_EQ(CoreErrorCodes::kError, mFontManager->ActivateStaticSets({10, 20}, false, NewProxy(),
                                                                       kActivationMode_userTemporary, false, false,
                                                                       notAllowed));
    EXPECT_FALSE(notAllowed);
    EXPECT_EQ(CoreErrorCodes::kNotFound, mFontManager->ActivateStaticSets({}, false, NewProxy(),
                                                                          kActivationMode_userTemporary, false,
                                                                          false, notAllowed));

    // The admin library: the user may activate face 5 (through library 1,
    // which grants it) but not face 6.
    LogIn(1, 7);
    AddMember(1, 7);
    AddToLibrary(5, 1);
    // Set 20 holds faces 5 and 6. Face 5 is now in library 1 as well and passes, face 6 is only in
    // library 2 and is dropped. The call still succeeds; only notAllowed reports the loss.
    ASSERT_EQ(0u, mFontManager->ActivateStaticSets({20}, false, NewProxy(), kActivationMode_userTemporary, false,
                                                   false, notAllowed));
    EXPECT_TRUE(notAllowed);
    EXPECT_EQ((std::vector<TUInt32>{5}), Read(Received("activateFonts")).ids);

    // A repeated id is kept once, so something counts as left out.
    mAgent.ClearReceived();
    // Two ids go in and one comes out. The flag follows from that difference, although the user
    // may activate face 5.
    ASSERT_EQ(0u, mFontManager->ActivateFontsFromWorkgroup({5, 5}, 2, NewProxy(), kActivationMode_userTemporary,
                                                           false, false, notAllowed));
    EXPECT_TRUE(notAllowed);
    EXPECT_EQ((std::vector<TUInt32>{5}), Read(Received("activateFonts")).ids);

    // An empty proxy: the permission filter still runs before the refusal.
    mAgent.ClearReceived();
    EXPECT_EQ(CoreErrorCodes::kNullPointer,
              mFontManager->ActivateWorkgroups({1, 2}, GTaskProxy::TProxyPtr(), kActivationMode_userTemporary, false,
                                               false, notAllowed));
    EXPECT_TRUE(notAllowed);
    EXPECT_TRUE(mAgent.GetReceivedWithAction("activateFonts").empty());
}

TEST_F(GFontManagerFacadeActivationTest, WorkgroupsFilterOnlyWithAnAdminLibrary)
{
    AddLibraries();
    bool notAllowed = true;
    ASSERT_EQ(0u, mFontManager->ActivateWorkgroups({1}, NewProxy(), kActivationMode_userPermanent, false, false,
                                                   notAllowed));
    EXPECT_FALSE(notAllowed);
    EXPECT_EQ((std::vector<TUInt32>{1, 2, 3, 4}), Read(Received("activateFonts")).ids);

    // With the admin library among them every library's fonts are filtered:
    // the user may activate what library 1 grants.
    LogIn(1, 7);
    AddMember(1, 7);
    mAgent.ClearReceived();
    // Six faces are gathered from both libraries. Unlike in the test before, face 5 was not added
    // to library 1, so 5 and 6 both drop out and 1 to 4 remain.
    ASSERT_EQ(0u, mFontManager->ActivateWorkgroups({1, 2}, NewProxy(), kActivationMode_userPermanent, false, false,
                                                   notAllowed));
    EXPECT_TRUE(notAllowed);
    EXPECT_EQ((std::vector<TUInt32>{1, 2, 3, 4}), Read(Received("activateFonts")).ids);

    EXPECT_EQ(CoreErrorCodes::kNotFound, mFontManager->ActivateFontsFromWorkgroup(
                                             {1}, 99, NewProxy(), kActivationMode_userPermanent, false, false,
                                             notAllowed));
    // Only a failure is required here, not a particular code.
    EXPECT_NE(0u, mFontManager->ActivateWorkgroups({}, NewProxy(), kActivationMode_userPermanent, false, false,
                                                   notAllowed));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              mFontManager->ActivateSmartSets({}, NewProxy(), kActivationMode_userPermanent, false, false));
}

TEST_F(GFontManagerFacadeActivationTest, ServerPermanentSetsNeedAUserWhoKeepsThemOn)
{
    AddLibraries();
    // Nobody is logged in yet, so there is no user whose setting could be looked up.
    EXPECT_EQ(CoreErrorCodes::kNotFound, mFontManager->ActivateServerPermActiveSets(NewProxy()));

    LogIn(1, 7);
    AddMember(1, 7);
    ASSERT_EQ(0u, GOrchidraSql::SetDisableStartupSetsSetting(m_db, 7, false));
    // The caller passes neither ids nor flags: the message goes out with an empty id list, the
    // mode word and both overrides switched on.
    ASSERT_EQ(0u, mFontManager->ActivateServerPermActiveSets(NewProxy()));
    SActivation sent = Read(Received("activateFonts"));
    EXPECT_TRUE(sent.ids.empty());
    EXPECT_EQ("server-permanent", sent.mode);
    EXPECT_TRUE(sent.override);
    EXPECT_TRUE(sent.systemOverride);

    ASSERT_EQ(0u, GOrchidraSql::SetDisableStartupSetsSetting(m_db, 7, true));
    // Drops the message of the successful call, which would otherwise spoil the check for an empty
    // record.
    mAgent.ClearReceived();
    EXPECT_EQ(GFontManagerFacade::kStartupSetsDisabled, mFontManager->ActivateServerPermActiveSets(NewProxy()));
    EXPECT_TRUE(mAgent.GetReceivedWithAction("activateFonts").empty());
}

TEST_F(GFontManagerFacadeActivationTest, TheAgentsReplyReachesTheCallersProxy)
{
    GKVTree reply;
    reply.SetValueForKey(GValue(0u), "TModuleErrorCode");
    mAgent.ReplyWithData("activateFonts", reply);
    boost::shared_ptr<RecordingTaskProxy> proxy = NewProxy();
    // Zero only means that the task was started; the agent's result comes later through the proxy.
    ASSERT_EQ(0u, mFontManager->ActivateFonts({1}, proxy, kActivationMode_userTemporary, false, false));
    // Must be an assertion, since the next lines take element 0 of the finished reports.
    ASSERT_TRUE(proxy->WaitFinished(1));
    std::string code;
    ASSERT_EQ(0u, proxy->Finished()[0].GetErrorCode(code));
    EXPECT_EQ("success.ok", code);

    // A proxy that is not the head of its chain is refused by the link.
    boost::shared_ptr<RecordingTaskProxy> first = NewProxy(), second = NewProxy();
    // Puts first ahead of second, so second is no longer the head and cannot be linked to a new
    // task.
    ASSERT_EQ(0u, GTaskProxy::InsertBeforeProxy(first, second));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              mFontManager->ActivateFonts({1}, second, kActivationMode_userTemporary, false, false));

    EXPECT_TRUE(GFontManagerFacade::GetSystemFontID().empty());
    // Compares addresses: both calls must return a reference to the same object, not to a fresh
    // one.
    EXPECT_EQ(&GFontManagerFacade::GetSystemFontID(), &GFontManagerFacade::GetSystemFontID());
}

TEST_F(GFontManagerFacadeActivationTest, RequestsFailOnceTheClientFacadeIsGone)
{
    // Declared outside the block so that it outlives the client facade it came from; its requests
    // must then return an error instead of using the deleted facade.
    boost::shared_ptr<GFontManagerFacade> orphan;
    {
        boost::shared_ptr<GOrchidraFacade> facade;
        ASSERT_EQ(0u, GOrchidraFacade::CreateInstance(facade));
        ASSERT_EQ(0u, facade->GetFontManagerFacade(orphan));
        ASSERT_EQ(0u, GOrchidraFacade::DeleteInstance(facade));
    }
    EXPECT_EQ(CoreErrorCodes::kNullPointer,
              orphan->ActivateFonts({1}, NewProxy(), kActivationMode_userTemporary, false, false));
    EXPECT_EQ(CoreErrorCodes::kNullPointer, orphan->DeactivateFonts({1}, NewProxy()));
    EXPECT_EQ(CoreErrorCodes::kNullPointer,
              orphan->RegisterForNotifications(boost::shared_ptr<GOrchidraNotificationHandler>()));
}
