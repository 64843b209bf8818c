/*
 * Drives agent notifications through the facade and checks how they are decoded. A test posts
 * named notifications with key-value data from the test agent, the registered handler decodes
 * them, and a recording subclass turns its callbacks into lines of text. The fixture sets up
 * agent, facade and handler in that order, and Check compares the whole list of recorded lines, so
 * wrong order, missing calls and extra calls all show. The remaining tests cover registration
 * rules and the handler's own replication bookkeeping.
 */
#include "GOrchidraNotificationHandler.h"

#include "../link/AgentLinkTestSupport.h"

#include <mutex>
#include <sstream>

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GAgentIF.h"
#include "GOrchidraFacade.h"

namespace
{
// Writes one line per callback.
class GRecordingHandler : public GOrchidraNotificationHandler
{
public:
    // Returns a copy made under the lock, so a test can poll and compare it while callbacks are
    // still appending.
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        return mLines;
    }

    void HandleAgentShutdown(bool changingVault) override { Add("shutdown " + Flag(changingVault)); }
    void HandleFontActivationChanged(const std::vector<GOrchidraFontActivationInfo>& changes) override
    {
        std::ostringstream line;
        line << "fonts";
        // Each font adds " id:mode", and the mode is printed signed: ids 7 and 9 with modes -1 and
        // 2 give "fonts 7:-1 9:2".
        for (const GOrchidraFontActivationInfo& c : changes)
            line << " " << c.fontID << ":" << c.activationMode;
        Add(line.str());
    }
    void HandleStaticSetActivationChanged(const std::vector<SOrchidraContainerActivationInfo>& changes) override
    {
        Add("sets " + Containers(changes));
    }
    void HandleFamilyGroupActivationChanged(const std::vector<SOrchidraContainerActivationInfo>& changes) override
    {
        Add("groups " + Containers(changes));
    }
    void HandleOnlineStateChanged(bool isOnline) override { Add("online " + Flag(isOnline)); }
    void HandleLoginStateChanged(bool isLoggedIn, EServerType serverType) override
    {
        Add("login " + Flag(isLoggedIn) + " " + std::to_string(serverType));
    }
    void HandleTressoryLogout(TUInt32 logoutError) override { Add("cloud logout " + std::to_string(logoutError)); }
    void HandleIgnoreDataChangeNotifications() override { Add("ignore"); }
    void HandleResumeDataChangeNotifications() override { Add("resume"); }
    // Puts the names of the whole batch on one line, so two records in one notification give "data
    // FontFace FontSet" and not two lines. The value for "name" is dereferenced directly, so the
    // records a test posts must have that key.
    void HandleDataChanged(const std::vector<GOrchidraDataChangeInfo>& changes) override
    {
        std::string line = "data";
        for (const GOrchidraDataChangeInfo& c : changes)
        {
            std::string name;
            (void)c.GetRecord()->GetValuePtrForKey("name")->GetUTF8StringValue(name, 0);
            line += " " + name;
        }
        Add(line);
    }
    void HandleCorruptedFontDetected() override { Add("corrupted"); }
    void HandleReplicationProgress(EReplicationMode mode, TUInt32 id, const std::string& message, TUInt32 step,
                                   TUInt32 numSteps, TUInt32 libraryID, bool libraryStarting) override
    {
        std::ostringstream line;
        // The stream prints the last bool as 1 or 0, not as the yes or no that Flag gives, hence
        // the final "1" in "progress incremental 5 fonts 1/4 8 1".
        line << "progress " << ReplicationModeToString(mode) << " " << id << " " << message << " " << step << "/"
             << numSteps << " " << libraryID << " " << libraryStarting;
        Add(line.str());
    }
    void HandleReplicationStopped(EReplicationMode mode, TUInt32 id, TUInt32 error) override
    {
        // Asks the base class about the id while the callback is running. The "yes" in "stopped
        // bulk 5 0 yes" therefore requires the id to be marked finished before this call, not
        // after it.
        Add("stopped " + ReplicationModeToString(mode) + " " + std::to_string(id) + " " + std::to_string(error) +
            " " + Flag(IsReplicationFinished(id)));
    }
    void HandleKinseekerIndexingProgress(TUInt32 currentIndex, TUInt32 numFonts) override
    {
        Add("kinseeker " + std::to_string(currentIndex) + "/" + std::to_string(numFonts));
    }
    void HandleOfflineDownloadProgress(TUInt32 currentIndex, TUInt32 numFonts, const std::string& ps) override
    {
        Add("download " + std::to_string(currentIndex) + "/" + std::to_string(numFonts) + " " + ps);
    }
    void HandleOfflineDownloadFinished(TUInt32 errCode, const std::vector<TUInt32>& ids) override
    {
        // Records how many ids came, not which ones: the list {4, 5} shows up as "2".
        Add("downloaded " + std::to_string(errCode) + " " + std::to_string(ids.size()));
    }
    void HandleDisableGoogleFontsStarted() override { Add("disable started"); }
    void HandleDisableGoogleFontsFinished() override { Add("disable finished"); }
    void HandleGoogleWebFontsEnabled(bool enabled) override { Add("web fonts " + Flag(enabled)); }

private:
    static std::string Flag(bool value) { return value ? "yes" : "no"; }
    // Ends every entry with a space, the last one too, so expected texts such as "sets 3:1 " must
    // keep their trailing space.
    static std::string Containers(const std::vector<SOrchidraContainerActivationInfo>& changes)
    {
        std::string text;
        for (const SOrchidraContainerActivationInfo& c : changes)
            text += std::to_string(c.containerID) + ":" + std::to_string(c.activationState) + " ";
        return text;
    }
    // The callbacks write through here and add one line per call, which lets Check count lines to
    // know how many callbacks ran.
    void Add(const std::string& line)
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLines.push_back(line);
    }

    // Guards mLines, which callbacks append to while the test thread reads it.
    std::mutex mMutex;
    std::vector<std::string> mLines;
};

// Builds one list entry with an "id" and one more value. The key is a parameter so that a test can
// misname it, and the values keep the type the caller gave them: GValue(4) is signed and
// GValue(4u) is not, a difference the decoder acts on.
GValue::TreePtr Item(const GValue& id, const char* secondKey, const GValue& second)
{
    GValue::TreePtr tree = boost::make_shared<GKVTree>();
    tree->SetValueForKey(id, "id");
    tree->SetValueForKey(second, secondKey);
    return tree;
}

// Wraps the entries as a list under one key. With no entries the key is still present and holds an
// empty list, which is a different case from a missing key.
GKVTree Trees(const char* key, const std::vector<GValue::TreePtr>& trees)
{
    GKVTree data;
    data.SetValueForKey(GValue(trees), key);
    return data;
}

// One notification to post and the line it should leave behind.
struct SPost
{
    const char* name;
    GKVTree data;
    const char* expected;  // nullptr: no callback
};

// Gives each test a facade with one recording handler already registered, so tests that register
// handlers start from that state.
class NotificationTest : public AgentLinkTest
{
protected:
    void SetUp() override
    {
        // The base comes first, since the facade and its registration are set up on top of what it
        // provides. A fatal failure here makes the test framework skip the test body, so tests can
        // use mFacade and mHandler without checking them.
        AgentLinkTest::SetUp();
        ASSERT_EQ(0u, GOrchidraFacade::CreateInstance(mFacade));
        mHandler = boost::make_shared<GRecordingHandler>();
        ASSERT_EQ(0u, mFacade->RegisterForNotifications(mHandler));
    }

    void TearDown() override
    {
        (void)GOrchidraFacade::DeleteInstance(mFacade);
        // The facade is deleted before this, so it is gone by the time the base takes its own part
        // down.
        AgentLinkTest::TearDown();
    }

    // Posts each and checks the lines the callbacks wrote; a closing
    // "online" notification shows that nothing else is still to come.
    void Check(const std::vector<SPost>& posts)
    {
        // Collects lines just for posts that expect one. Seven posts with nullptr leave a list
        // that holds nothing but the closing "online yes".
        std::vector<std::string> expected;
        for (const SPost& post : posts)
        {
            ASSERT_EQ(1u, mAgent.PostNotification(post.name, &post.data)) << post.name;
            if (post.expected)
                expected.push_back(post.expected);
        }
        ASSERT_EQ(1u, mAgent.PostNotification("notification.online", nullptr));
        expected.push_back("online yes");
        // Waits for at least the expected count, not the exact one. A surplus line thus ends the
        // wait too, and the comparison below reports it in place of a timeout.
        ASSERT_TRUE(EventuallyTrue([&] { return mHandler->Lines().size() >= expected.size(); }));
        // Compares from the first line the handler ever recorded, because nothing clears the list.
        // A callback caused earlier in the same test must therefore be among the expected lines.
        EXPECT_EQ(expected, mHandler->Lines());
    }

    boost::shared_ptr<GOrchidraFacade> mFacade;
    boost::shared_ptr<GRecordingHandler> mHandler;
};

// Builds flat notification data from key and value pairs. The pairs read key first, while
// SetValueForKey takes the value first, so the two are swapped in the loop.
GKVTree Data(std::initializer_list<std::pair<const char*, GValue>> values)
{
    GKVTree data;
    for (const auto& v : values)
        data.SetValueForKey(v.second, v.first);
    return data;
}
}  // namespace

TEST_F(NotificationTest, EachFamilyDecodesItsRecords)
{
    GValue::TreePtr change1 = boost::make_shared<GKVTree>();
    change1->SetValueForKey(GValue("FontFace"), "name");
    GValue::TreePtr change2 = boost::make_shared<GKVTree>();
    change2->SetValueForKey(GValue("FontSet"), "name");
    // Some names share a callback and differ in a flag: loggedIn and loggedOut both end in the
    // login line, with yes or no. Replication works the other way round, as one name leads to two
    // callbacks and "stopped" picks between progress and stopped. Mode 2 reads as "incremental"
    // and mode 1 as "bulk". The logout reason is posted in hex and recorded in decimal: 0x01002004
    // is 16777216 + 8196 = 16785412.
    Check({
        {"notification.shutdown", Data({{"changingVault", GValue(true)}}), "shutdown yes"},
        {"notification.activation-change",
         Trees("changed-fonts", {Item(GValue(7u), "activationMode", GValue(-1)),
                                 Item(GValue(9u), "activationMode", GValue(2))}),
         "fonts 7:-1 9:2"},
        {"notification.activation-change-static-set",
         Trees("static-sets", {Item(GValue(3u), "activationState", GValue(1))}), "sets 3:1 "},
        {"notification.activation-change-family-group",
         Trees("family-groups", {Item(GValue(4u), "activationState", GValue(0)),
                                 Item(GValue(4u), "activationState", GValue(2))}),
         "groups 4:0 4:2 "},
        {"notification.offline", GKVTree(), "online no"},
        {"notification.loggedIn", Data({{"serverType", GValue(3u)}}), "login yes 3"},
        {"notification.loggedOut", Data({{"serverType", GValue(1u)}}), "login no 1"},
        {"notification.data-changed", Trees("changes", {change1, change2}), "data FontFace FontSet"},
        {"notification.CorruptedFontNeedToRestartComputer", GKVTree(), "corrupted"},
        {"notification.replication_event",
         Data({{"replicationMode", GValue(2u)}, {"stopped", GValue(false)}, {"replicationID", GValue(5u)},
               {"message", GValue("fonts")}, {"step", GValue(1u)}, {"num_steps", GValue(4u)},
               {"replicationLibraryID", GValue(8u)}, {"replicationLibraryStarted", GValue(true)}}),
         "progress incremental 5 fonts 1/4 8 1"},
        {"notification.replication_event",
         Data({{"replicationMode", GValue(1u)}, {"stopped", GValue(true)}, {"replicationID", GValue(5u)},
               {"TModuleErrorCode", GValue(0u)}}),
         "stopped bulk 5 0 yes"},
        {"notification.kinseeker.indexing",
         Data({{"kinseeker-index", GValue(2u)}, {"kinseeker-numfonts", GValue(10u)}}), "kinseeker 2/10"},
        {"notification.offlinedownload.progress",
         Data({{"offlinedownload-index", GValue(1u)}, {"offlinedownload-numfonts", GValue(3u)},
               {"offlinedownload-psname", GValue("Roboto-Bold")}}),
         "download 1/3 Roboto-Bold"},
        {"notification.offlinedownload.finished",
         Data({{"offlinedownload-err", GValue(0u)},
               {"offlinedownload-noncompliantfontids", GValue(std::vector<unsigned int>{4, 5})}}),
         "downloaded 0 2"},
        {"enableGoogleWebFonts", Data({{"enabled", GValue(true)}}), "web fonts yes"},
        {"tressoryserver-logout", Data({{"reason", GValue(0x01002004u)}}), "cloud logout 16785412"},
        {"ignoreDataChangeNotifications", GKVTree(), "ignore"},
        {"resumeDataChangeNotifications", GKVTree(), "resume"},
        {"disableGoogleFontsStarted", GKVTree(), "disable started"},
        {"disableGoogleFontsFinished", GKVTree(), "disable finished"},
    });
}

// A notification is dropped whole when its data is missing a key, holds an empty list or has a
// value of the wrong type. Types are not converted: an unsigned 1 does not pass for the bool
// "changingVault", and an unsigned 3 does not pass for a list of sets.
TEST_F(NotificationTest, IncompleteNotificationsMakeNoCall)
{
    Check({
        // The second item lacks its mode: the first is not delivered either.
        {"notification.activation-change",
         Trees("changed-fonts", {Item(GValue(7u), "activationMode", GValue(1)),
                                 Item(GValue(8u), "other", GValue(1))}),
         nullptr},
        {"notification.activation-change", Trees("changed-fonts", {}), nullptr},
        {"notification.activation-change-static-set", Data({{"static-sets", GValue(3u)}}), nullptr},
        // An id stored signed is the wrong type.
        {"notification.activation-change-family-group",
         Trees("family-groups", {Item(GValue(4), "activationState", GValue(1))}), nullptr},
        {"notification.loggedIn", GKVTree(), nullptr},
        {"notification.kinseeker.indexing", Data({{"kinseeker-index", GValue(2u)}}), nullptr},
        {"notification.shutdown", Data({{"changingVault", GValue(1u)}}), nullptr},
    });
}

// Covers the result codes of registering and unregistering through the facade, then shows that a
// handler taken out and put back still works.
TEST_F(NotificationTest, FacadeRegistersAHandlerOnce)
{
    // SetUp has registered this handler already, so a further attempt is a duplicate.
    EXPECT_EQ(CoreErrorCodes::kItemAlreadyExists, mFacade->RegisterForNotifications(mHandler));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, mFacade->RegisterForNotifications(nullptr));
    EXPECT_EQ(CoreErrorCodes::kNotFound,
              mFacade->UnregisterForNotifications(boost::make_shared<GRecordingHandler>()));

    EXPECT_EQ(0u, mFacade->UnregisterForNotifications(mHandler));
    EXPECT_EQ(CoreErrorCodes::kNotFound, mFacade->UnregisterForNotifications(mHandler));
    // Registered anew after the removal. If an earlier registration were still in force as well,
    // "online no" would be recorded twice and Check would fail.
    ASSERT_EQ(0u, mFacade->RegisterForNotifications(mHandler));
    EXPECT_EQ(0u, mFacade->NotifyDesignActivationFailedComplianceCheck(12));
    Check({{"notification.offline", GKVTree(), "online no"}});
}

// Register takes the link and a shared pointer that must own the very handler it is called on. A
// refused call leaves the handler unregistered and still usable, which the last two calls show.
TEST_F(NotificationTest, HandlerRefusesAForeignOwnerAndASecondRegistration)
{
    boost::shared_ptr<GAgentIF> link;
    ASSERT_EQ(0u, mFacade->GetAgentIF(link));
    // The facade registered mHandler in SetUp, so the handler itself refuses a second link even
    // with the right owner.
    EXPECT_EQ(CoreErrorCodes::kAlreadyInitialized, mHandler->Register(link, mHandler));
    boost::shared_ptr<GRecordingHandler> fresh = boost::make_shared<GRecordingHandler>();
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, fresh->Register(link, mHandler));
    EXPECT_EQ(CoreErrorCodes::kNotInitialized, fresh->Unregister());
    EXPECT_EQ(0u, fresh->Register(link, fresh));
    EXPECT_EQ(0u, fresh->Unregister());
}

// Needs neither agent nor facade, since the bookkeeping lives in the handler object alone.
TEST(GOrchidraNotificationHandlerTest, ReplicationBookkeepingAndModeNames)
{
    GOrchidraNotificationHandler handler;
    // Id 0 is never recorded as finished, so asking for it stays false even after it was set.
    handler.SetReplicationFinished(0);
    EXPECT_FALSE(handler.IsReplicationFinished(0));
    handler.SetReplicationFinished(7);
    // Marking the same id twice is harmless.
    handler.SetReplicationFinished(7);
    EXPECT_TRUE(handler.IsReplicationFinished(7));
    EXPECT_EQ("incremental", GOrchidraNotificationHandler::ReplicationModeToString(
                                 static_cast<GOrchidraNotificationHandler::EReplicationMode>(2)));
    // A number without a mode name gives the text "ILLEGAL" and no failure, so the result can go
    // straight into a log line or message.
    EXPECT_EQ("ILLEGAL", GOrchidraNotificationHandler::ReplicationModeToString(
                             static_cast<GOrchidraNotificationHandler::EReplicationMode>(3)));
}
