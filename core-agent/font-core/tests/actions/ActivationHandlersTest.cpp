// The activation requests through the agent's own message path, with the
// real fontconfig registry in the sandbox: what a fontconfig client that
// starts after the reply lists, what the requesting client receives, and
// what the database records.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>

#include "../activation/ActivationTestSupport.h"
#include "CoreErrorCodes.h"
#include "FcAgentInProcess.h"
#include "FmFaultInjection.h"
#include "FmTestWait.h"
#include "GClientActivations.h"
#include "GAgentConstants.h"
#include "GAgentIFTaskProxy.h"
#include "GAgentNotificationManager.h"
#include "GFontManagerConstants.h"
#include "GKVMessage_ActivateFonts.h"
#include "GProgressInfo.h"
#include "GTaskManager.h"
#include "GTaskNoticeSender.h"

namespace
{
// A session whose answer waits until the test lets it go, so the test can
// stop the request's task while it runs.
class GatedSessionManager : public GTressorySessionManager
{
public:
    // Opens entered before it blocks on gate, so a test that waited for entered knows the
    // request's task is inside this call. Both gates stay open once opened, so a later call passes
    // straight through.
    TUInt32 GetIsLoggedIn(bool& bLoggedIn) override
    {
        entered.Open();
        gate.Wait();
        bLoggedIn = true;
        return 0;
    }
    FcGate entered;
    FcGate gate;
};

// Maps each path below the folder to its last write time. Two maps are equal only when no entry
// was added, removed or rewritten in between, which is how a test shows that a folder was left
// alone.
std::map<std::string, long long> FolderState(const std::string& folder)
{
    std::map<std::string, long long> state;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        state[entry.path().string()] = static_cast<long long>(entry.last_write_time().time_since_epoch().count());
    return state;
}

// The links below the folder that name the file.
std::vector<std::string> LinksTo(const std::string& folder, const std::string& file)
{
    std::vector<std::string> links;
    // This overload throws when the file does not exist, so the function can only be asked about a
    // file that is still there.
    const std::filesystem::path wanted = std::filesystem::canonical(file);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
    {
        std::error_code error;
        // With an error code, canonical gives an empty path for a dangling link instead of
        // throwing, so such a link simply does not match.
        if (entry.is_symlink() && std::filesystem::canonical(entry.path(), error) == wanted)
            links.push_back(entry.path().string());
    }
    return links;
}

// Gives "{absent}" for a missing key or a message without data, so a failed comparison tells a
// value that was never sent from one that is empty.
std::string ValueText(const GKVMessage& msg, const std::string& key)
{
    const GKVTree* data = msg.GetMessageData();
    const GValue* value = data != nullptr ? data->GetValuePtrForKey(key) : nullptr;
    std::string text;
    if (value != nullptr)
        (void)value->GetValueAsUTF8String(text);
    return value == nullptr ? "{absent}" : text;
}

class ActivationHandlersTest : public FcAgentInProcessTest, public ActivationDatabase
{
protected:
    // The database is opened before the base fixture starts and, in TearDown, closed after the
    // base fixture has ended, so it is there for the whole life of what the base sets up.
    void SetUp() override
    {
        OpenDatabase();
        FcAgentInProcessTest::SetUp();
        ASSERT_EQ(0u, GOSFontRegistry::GetDefaultFolders(m_active, m_conf));
        Listen(GFontManagerConstants::GetNotificationName_FontActivationChange());
    }
    void TearDown() override
    {
        // The notification manager is a shared instance that outlives this test, so each name the
        // test registered is taken out again, the per-request ones included.
        for (const std::string& name : m_listened)
            (void)GAgentNotificationManager::GetSharedInstance().UnregisterClientForNotification(m_client.GetName(), name);
        FcAgentInProcessTest::TearDown();
        CloseDatabase();
    }
    void Listen(const std::string& name)
    {
        ASSERT_EQ(0u, GAgentNotificationManager::GetSharedInstance().RegisterClientForNotification(m_client.GetName(), name));
        // Reached only when the registration succeeded, since ASSERT_EQ returns from Listen;
        // TearDown therefore unregisters just what was registered.
        m_listened.push_back(name);
    }

    // Sends the request and waits for its reply; the task's own reports
    // are listened for under the request's id.
    GKVMessage Request(const std::string& action, const std::vector<TUInt32>& ids, const std::string& mode,
                       std::string* id = nullptr)
    {
        GKVMessage_ActivateFonts msg;
        msg.SetMessageAction(action);
        EXPECT_EQ(0u, msg.SetFontIDs(ids));
        // An empty mode leaves the mode out of the message altogether, as the deactivate and
        // refresh requests here need.
        if (!mode.empty())
        {
            EXPECT_EQ(0u, msg.SetActivationMode(mode));
        }
        // The id is chosen here, not left to the sending, because the name of the task's
        // notifications is made from it. Listening must begin before the request goes out, or the
        // first reports could be posted with nobody registered for them.
        msg.SetMessageID(GUuid().GetString());
        Listen(GAgentIFTaskProxy::GetNotificationNameForTaskID(msg.GetMessageID()));
        if (id != nullptr)
            *id = msg.GetMessageID();
        GKVMessage reply;
        // A missing reply fails the test here but still returns an empty message, so the caller's
        // own check of the action fails as well.
        EXPECT_TRUE(Ask(msg, m_client, reply)) << action;
        return reply;
    }

    // The task reports of one type ("progress" or "error") that arrived.
    std::vector<GKVTree> Reports(const std::string& taskID, const std::string& type)
    {
        std::vector<GKVTree> reports;
        GKVMessage note;
        // Notification names reach clients lower-cased.
        std::string name = GAgentIFTaskProxy::GetNotificationNameForTaskID(taskID);
        std::transform(name.begin(), name.end(), name.begin(), ::tolower);
        // Ends once 300 ms pass with no further report of this task. WaitFor removes what it
        // accepts, so reports of other types are used up too: a second call for the same task with
        // another type would not find them.
        while (m_client.WaitFor([&](const GKVMessage& m) { return m.GetMessageAction() == name; }, note, 300))
        {
            if (ValueText(note, GAgentConstants::kStrTaskProgress_typeKey) != type)
                continue;
            // GetMessageData cannot be null here: without data ValueText gives "{absent}", which
            // is not the wanted type, and the loop has already moved on.
            const GValue* data = note.GetMessageData()->GetValuePtrForKey(GAgentConstants::kStrTaskProgress_dataKey);
            GValue::TreePtr tree;
            if (data != nullptr && data->GetKVTreeValuePtr(tree, 0) == 0 && tree)
                reports.push_back(*tree);
        }
        return reports;
    }

    // Takes a fresh fontconfig view and asks for two things: a listed path below the managed
    // folder that resolves to the file, and the face "<real path>#<index>" among the faces read.
    // The index is the face's place in its file, so the second face of a collection is 1. The link
    // alone would not show that the face can be used.
    bool ListedUnderManagedFolder(const std::string& file, int index)
    {
        const SFontconfigView view = FreshFontconfigView();
        char real[PATH_MAX];
        // A file that no longer exists has no real path; the name as given is then compared, and
        // the links are not expected to match it.
        const std::string path = ::realpath(file.c_str(), real) != nullptr ? std::string(real) : file;
        bool bLinked = false;
        for (const std::string& listed : view.listedFiles)
        {
            char target[PATH_MAX];
            bLinked = bLinked || (listed.rfind(m_active.GetFullPath() + "/", 0) == 0 &&
                                  ::realpath(listed.c_str(), target) != nullptr && path == target);
        }
        return bLinked && view.faces.count(path + "#" + std::to_string(index)) != 0;
    }

    // Built with the fixture, so its receiver has been created by the time SetUp registers its
    // name for notifications.
    FcTestClient m_client;
    std::vector<std::string> m_listened;
    GFileSystemSpec m_active;
    GFileSystemSpec m_conf;
};

// Does for the tree of one report what ValueText does for a message's data, with the same
// "{absent}" for a missing key.
std::string ReportText(const GKVTree& report, const std::string& key)
{
    const GValue* value = report.GetValuePtrForKey(key);
    std::string text;
    if (value != nullptr)
        (void)value->GetValueAsUTF8String(text);
    return value == nullptr ? "{absent}" : text;
}
}  // namespace

// Activates a two-face collection through the id of one face and deactivates it through the id of
// the other. Fontconfig takes in whole files, so both faces must change together each time, in the
// listing and in the database.
TEST_F(ActivationHandlersTest, ACollectionIsActiveForEveryClientUntilDeactivated)
{
    // Compared again at the end: neither request may add, remove or touch anything among the
    // system's fonts.
    const std::map<std::string, long long> systemBefore = FolderState("/usr/share/fonts");
    const std::string collection = MakeCollection({"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}, "Pair.ttc");
    AddFace(1, "DejaVuSans", collection);
    AddFace(2, "DejaVuSans-Bold", collection);

    std::string taskID;
    GKVMessage reply = Request("activateFonts", {1}, "USER-PERMANENT", &taskID);
    EXPECT_EQ(GAgentConstants::kStrFault_successOK, reply.GetMessageAction());
    EXPECT_TRUE(ListedUnderManagedFolder(collection, 0));
    EXPECT_TRUE(ListedUnderManagedFolder(collection, 1));
    EXPECT_EQ(kActivationMode_userPermanent, Mode(1));
    EXPECT_EQ(kActivationMode_userPermanent, Mode(2)) << "the other face of the file goes with it";
    // Face 2 is the second font in the collection, so its token is made with index 1, although the
    // request named only face 1.
    EXPECT_EQ(std::to_string(static_cast<long long>(GOSFontRegistry::MakeToken(collection, 1))), Token(2));
    const std::vector<GKVTree> progress = Reports(taskID, "progress");
    // An assertion, because the next line reads the first element.
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ("ProgressTitle_ActivatingFonts", ReportText(progress[0], "title"));
    GKVMessage note;
    EXPECT_TRUE(m_client.WaitForAction(GFontManagerConstants::GetNotificationName_FontActivationChange(), note));

    reply = Request("deactivateFonts", {2}, "", &taskID);
    EXPECT_EQ(GAgentConstants::kStrFault_successOK, reply.GetMessageAction());
    EXPECT_FALSE(ListedUnderManagedFolder(collection, 0));
    EXPECT_FALSE(ListedUnderManagedFolder(collection, 1));
    EXPECT_EQ(kActivationMode_inactive, Mode(1));
    EXPECT_EQ(kActivationMode_inactive, Mode(2));
    // Request has put the second request's id into taskID, so the reports of the activation are
    // not counted here.
    EXPECT_EQ(2u, Reports(taskID, "progress").size());
    EXPECT_EQ(systemBefore, FolderState("/usr/share/fonts"));
}

// Activates three files in three modes and then starts a second registry over the same folders, as
// the next run of the agent would. Only the permanent one may survive that start.
TEST_F(ActivationHandlersTest, TemporaryActivationsEndWithTheAgent)
{
    const std::string temporary = CopyFont("DejaVuSans.ttf", "Temporary.ttf");
    const std::string permanent = CopyFont("DejaVuSerif.ttf", "Permanent.ttf");
    const std::string automatic = CopyFont("DejaVuSansMono.ttf", "Automatic.ttf");
    AddFace(1, "DejaVuSans", temporary);
    AddFace(2, "DejaVuSerif", permanent);
    AddFace(3, "DejaVuSansMono", automatic);
    EXPECT_EQ(GAgentConstants::kStrFault_successOK, Request("activateFonts", {1}, "user-temporary").GetMessageAction());
    EXPECT_EQ(GAgentConstants::kStrFault_successOK, Request("activateFonts", {2}, "user-permanent").GetMessageAction());
    // A plug-in's activation for a host the agent outlived by a kill.
    EXPECT_EQ(GAgentConstants::kStrFault_successOK, Request("activateFonts", {3}, "plugin-auto").GetMessageAction());
    // All three must be listed first; otherwise their absence after the second start would prove
    // nothing.
    EXPECT_TRUE(ListedUnderManagedFolder(temporary, 0));
    EXPECT_TRUE(ListedUnderManagedFolder(permanent, 0));
    EXPECT_TRUE(ListedUnderManagedFolder(automatic, 0));
    // The registry of the agent's next start.
    ASSERT_EQ(0u, GOSFontRegistry::CreateFontconfigRegistry(m_active, m_conf)->Start());
    EXPECT_FALSE(ListedUnderManagedFolder(temporary, 0));
    EXPECT_FALSE(ListedUnderManagedFolder(automatic, 0));
    EXPECT_TRUE(ListedUnderManagedFolder(permanent, 0));
}

// A client process of the test's own that runs until it is killed.
pid_t StartClientProcess()
{
    // The test process already has other threads when it forks, such as the client's receiver
    // thread. The child therefore calls only pause and _exit, which are async-signal-safe; it runs
    // no destructors and no test code.
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::pause();
        ::_exit(0);
    }
    return pid;
}

// Builds a sender name with the process number third from the end, where ProcessOfSender looks for
// it: for 12345 the fields from the end are 0, 140000000000000 and 12345.
std::string SenderOf(pid_t pid)
{
    return "TWClient.1000." + std::to_string(pid) + ".140000000000000.0";
}

// The faces a client process auto-activated go once it ends, however it
// ends: those no running client holds, that it did not release itself, and
// that are still auto-activated. A request carried out after its client
// ended goes at once.
TEST_F(ActivationHandlersTest, AClientsAutoActivationsGoWhenItsProcessEnds)
{
    std::vector<std::string> files;
    for (TUInt32 id = 1; id <= 5; ++id)
    {
        files.push_back(CopyFont("DejaVuSans.ttf", "Client" + std::to_string(id) + ".ttf"));
        AddFace(id, "ClientFace" + std::to_string(id), files.back());
    }
    // Face 5 is left out on purpose; it is activated further down, after the client has ended.
    ASSERT_EQ(GAgentConstants::kStrFault_successOK,
              Request("activateFonts", {1, 2, 3, 4}, "plugin-auto").GetMessageAction());
    // Face 3 changes from automatic to permanent before the client ends, so it is no longer the
    // client's to take away although the client still holds it.
    ASSERT_EQ(GAgentConstants::kStrFault_successOK, Request("activateFonts", {3}, "user-permanent").GetMessageAction());
    const pid_t ended = StartClientProcess();
    const pid_t running = StartClientProcess();
    // fork gives -1 on failure, and kill with -1 would signal every process the user may signal,
    // so the test must stop here.
    ASSERT_GT(ended, 0);
    ASSERT_GT(running, 0);
    GClientActivations& clients = GClientActivations::GetSharedInstance();
    // The requests were sent by the test's client, whose name carries no process number, so the
    // holds are entered by hand under the two processes. Face 1 is held by the ended one alone, 2
    // by both, 3 was made permanent since, and 4 is released again.
    clients.Hold(SenderOf(ended), {1, 2, 3, 4});
    clients.Hold(SenderOf(running), {2});
    clients.Release(SenderOf(ended), {4});
    ::kill(ended, SIGKILL);
    ::waitpid(ended, nullptr, 0);

    // The end of the process is noticed in the background, so this is polled. It must come before
    // the checks of faces 2 to 4, which would pass without any clean-up having run.
    EXPECT_TRUE(EventuallyTrue([&] { return Mode(1) == kActivationMode_inactive; }, 5000))
        << "the ended client's own face goes";
    EXPECT_FALSE(ListedUnderManagedFolder(files[0], 0));
    EXPECT_EQ(kActivationMode_pluginAuto, Mode(2)) << "a running client holds it";
    EXPECT_EQ(kActivationMode_userPermanent, Mode(3)) << "the user's activation since stays";
    EXPECT_EQ(kActivationMode_pluginAuto, Mode(4)) << "the client released it itself";

    ASSERT_EQ(GAgentConstants::kStrFault_successOK, Request("activateFonts", {5}, "plugin-auto").GetMessageAction());
    // The process has been killed and reaped by now, so no later exit can trigger the clean-up:
    // Hold itself has to lead to the face being released.
    clients.Hold(SenderOf(ended), {5});
    EXPECT_TRUE(EventuallyTrue([&] { return Mode(5) == kActivationMode_inactive; }, 5000))
        << "an activation that lands after its client ended";

    ::kill(running, SIGKILL);
    ::waitpid(running, nullptr, 0);
    // Face 2 stayed active only because of this second holder, so it goes when that process ends
    // too.
    EXPECT_TRUE(EventuallyTrue([&] { return Mode(2) == kActivationMode_inactive; }, 5000))
        << "the last client holding it ended";
}

// A link's name carries its process: only a name of the SDK's form, with a
// process number pid_t holds, names one.
TEST(GClientActivations, TheProcessIsTheThirdFieldFromTheEndOfTheLinksName)
{
    // The process is counted from the end because the fields before it vary in number: in
    // "TWClient.c2.1000.77.9.3" the fields from the end are 3, 9 and 77. Process 1, a negative
    // number, letters among the digits, an empty field, another prefix and too few fields must all
    // be refused.
    const struct
    {
        const char* sender;
        bool named;
        pid_t pid;
    } cases[] = {
        {"TWClient.1000.12345.140000000000000.0", true, 12345},
        {"TWClient.c2.1000.77.9.3", true, 77},
        {"TWClient.1000.1.140000000000000.0", false, 0},
        {"TWClient.1000.-5.1.0", false, 0},
        {"TWClient.1000.12a45.1.0", false, 0},
        {"TWClient.1000.1234567890.1.0", false, 0},
        {"TWClient.1000..1.0", false, 0},
        {"12345.1.0", false, 0},
        {"1.0", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases)
    {
        pid_t pid = 0;
        EXPECT_EQ(GClientActivations::ProcessOfSender(c.sender, pid), c.named) << c.sender;
        // The process number is checked only for names that are accepted; for the others the
        // result is the false return alone.
        if (c.named)
        {
            EXPECT_EQ(pid, c.pid) << c.sender;
        }
    }
}

// Sends one request for a face whose file is gone, a sound one and one whose file is no font. The
// request as a whole succeeds, the sound face changes, and the other two are told through error
// reports.
TEST_F(ActivationHandlersTest, FacesThatCannotBeActivatedAreReportedAndPutBack)
{
    const std::string gone = CopyFont("DejaVuSans.ttf", "Gone.ttf");
    const std::string fine = CopyFont("DejaVuSerif.ttf", "Fine.ttf");
    const std::string broken = m_folder + "/Broken.ttf";
    std::ofstream(broken) << "not a font";
    AddFace(1, "DejaVuSans", gone);
    AddFace(2, "DejaVuSerif", fine);
    AddFace(3, "Broken", broken);
    // An unusual earlier state with token 42, so that a face put back as it was can be told from
    // one merely reset to inactive.
    SetActivation(3, kActivationMode_inactiveUserPermanent, 42);
    // Removed only after AddFace recorded it, so the database still names a file that the disk no
    // longer has.
    std::filesystem::remove(gone);
    std::string taskID;
    const GKVMessage reply = Request("activateFonts", {1, 2, 3}, "user-temporary", &taskID);
    EXPECT_EQ(GAgentConstants::kStrFault_successOK, reply.GetMessageAction());
    EXPECT_EQ(kActivationMode_missing, Mode(1));
    EXPECT_EQ(kActivationMode_userTemporary, Mode(2));
    EXPECT_EQ(kActivationMode_inactiveUserPermanent, Mode(3));
    EXPECT_EQ("42", Token(3));
    // A set, because only the kinds of error matter here, not their order or number.
    std::set<std::string> codes;
    for (const GKVTree& error : Reports(taskID, "error"))
        codes.insert(ReportText(error, "errorCode"));
    EXPECT_EQ((std::set<std::string>{"GOrchidraAssetManager::kFontMissing", "GFontActivationManager::kOSActivationError"}),
              codes);
}

// The disk of the fontconfig file fills between the request's check and
// its write: the request fails in words naming the file and the reason,
// its links and records are taken back and the face active before stays
// so; once the disk takes the file again, the same request activates.
TEST_F(ActivationHandlersTest, AnActivationWhoseFontconfigFileCannotBeWrittenChangesNothingAndSaysWhy)
{
    AddFace(1, "DejaVuSans", CopyFont("DejaVuSans.ttf", "Before.ttf"));
    AddFace(2, "DejaVuSerif", CopyFont("DejaVuSerif.ttf", "During.ttf"));
    // Gives face 2 a mode and token of its own, which the failed request must bring back exactly.
    SetActivation(2, kActivationMode_inactiveUserPermanent, 42);
    // Activated before the fault is armed, so there is an earlier activation that the failure
    // could damage.
    ASSERT_EQ(GAgentConstants::kStrFault_successOK, Request("activateFonts", {1}, "user-permanent").GetMessageAction());
    ASSERT_TRUE(ListedUnderManagedFolder(m_folder + "/Before.ttf", 0));
    // m_conf names the file itself; the fault is set on the folder that holds it.
    GFileSystemSpec confFolder(m_conf);
    confFolder.RemoveLastPathComponent();
    {
        // The first write of the fragment: the session's folder gets its first link.
        FmScopedFault full(kFmFaultWrite, 1, ENOSPC, confFolder.GetFullPath());
        const GKVMessage reply = Request("activateFonts", {2}, "user-temporary");
        // Shows that the injected fault was really met, so the failure below is not due to
        // something else.
        EXPECT_TRUE(FmFaultFired());
        // Here the reply itself is a fault, unlike a request in which only some faces fail, which
        // is answered with success and error reports.
        EXPECT_EQ("fault.error.GFontActivationManager::kOSActivationError", reply.GetMessageAction());
        EXPECT_NE(std::string::npos,
                  reply.GetMessageFault().find(m_conf.GetFullPath() + " cannot be written (No space left on device)"))
            << reply.GetMessageFault();
    }
    EXPECT_EQ(kActivationMode_inactiveUserPermanent, Mode(2));
    EXPECT_EQ("42", Token(2));
    EXPECT_FALSE(ListedUnderManagedFolder(m_folder + "/During.ttf", 0));
    // Looks at the links on disk as well, since a link left behind could go unseen in fontconfig's
    // listing and come back later.
    EXPECT_TRUE(LinksTo(m_active.GetFullPath(), m_folder + "/During.ttf").empty());
    EXPECT_EQ(kActivationMode_userPermanent, Mode(1));
    EXPECT_TRUE(ListedUnderManagedFolder(m_folder + "/Before.ttf", 0));

    // The fault ended with its block, so the same request now finds a writable file; nothing left
    // from the failed attempt may stand in its way.
    EXPECT_EQ(GAgentConstants::kStrFault_successOK, Request("activateFonts", {2}, "user-temporary").GetMessageAction());
    EXPECT_EQ(kActivationMode_userTemporary, Mode(2));
    EXPECT_TRUE(ListedUnderManagedFolder(m_folder + "/During.ttf", 0));
}

TEST_F(ActivationHandlersTest, BadRequestsGetFaults)
{
    AddFace(1, "DejaVuSans", CopyFont("DejaVuSans.ttf"));
    // "missing" and "inactive" are states the database can record but not modes a client may ask
    // for, so they are refused just like a word that is no mode.
    for (const char* mode : {"missing", "inactive", "nonsense"})
    {
        SCOPED_TRACE(mode);
        const GKVMessage reply = Request("activateFonts", {1}, mode);
        EXPECT_EQ("fault.error.CoreErrorCodes::kInvalidParam", reply.GetMessageAction());
        EXPECT_EQ(kActivationMode_inactive, Mode(1));
    }
    // A request without faces is not an error as long as the session is logged in.
    EXPECT_EQ(GAgentConstants::kStrFault_successOK, Request("activateFonts", {}, "user-temporary").GetMessageAction());
    // From here on the session is logged out. Activation is refused even with an empty list, so
    // the refusal comes from the session and not from a face, while deactivating and refreshing
    // still succeed.
    m_session->loggedIn = false;
    EXPECT_EQ("fault.error.CoreErrorCodes::kError", Request("activateFonts", {}, "user-temporary").GetMessageAction());
    EXPECT_EQ(GAgentConstants::kStrFault_successOK, Request("deactivateFonts", {}, "").GetMessageAction());
    EXPECT_EQ(GAgentConstants::kStrFault_successOK, Request("refreshActivatedFonts", {}, "").GetMessageAction());
}

TEST_F(ActivationHandlersTest, AStoppedActivationAnswersTaskStoppedAndPutsTheFacesBack)
{
    AddFace(1, "DejaVuSans", CopyFont("DejaVuSans.ttf"));
    auto gated = std::make_shared<GatedSessionManager>();
    GTressorySessionManager::SetSharedInstance(gated);
    GKVMessage_ActivateFonts msg;
    ASSERT_EQ(0u, msg.SetFontIDs({1}));
    ASSERT_EQ(0u, msg.SetActivationMode("user-temporary"));
    // Delivered without waiting for the reply, because the task will block in the session check
    // until this test opens the gate.
    const std::string id = Deliver(msg, m_client);
    // Without this wait the stop could reach the task while it is still queued, which is a
    // different path from stopping a running one.
    gated->entered.Wait();
    // The stop only sets a flag that the task reads later; nothing is interrupted. It must
    // therefore be set before the gate opens, or the task could finish the activation first.
    EXPECT_EQ(0u, GTaskManager::GetSharedInstance().StopTask(id));
    gated->gate.Open();
    GKVMessage reply;
    ASSERT_TRUE(m_client.WaitForReply(id, reply));
    EXPECT_EQ(GAgentConstants::kStrFault_taskStopped, reply.GetMessageAction());
    EXPECT_EQ(std::to_string(CoreErrorCodes::kStopped), ValueText(reply, "TModuleErrorCode"));
    EXPECT_EQ(kActivationMode_inactive, Mode(1));
    EXPECT_FALSE(ListedUnderManagedFolder(m_folder + "/DejaVuSans.ttf", 0));
}

// Deactivates a required system font and a user font together. The required one is refused with an
// error report and keeps its mode and token; the refusal must not hold back the other face.
TEST_F(ActivationHandlersTest, ARequiredSystemFontIsNotDeactivatedAndKeepsItsMode)
{
    const std::string system = SfDejaVuFolder() + "DejaVuSans.ttf";
    const std::string user = CopyFont("DejaVuSerif.ttf", "User.ttf");
    AddFace(1, "DejaVuSans", system, kLocationType_System, kSystemFontKind_Required);
    AddFace(2, "DejaVuSerif", user);
    SetActivation(1, kActivationMode_system, 5);
    // Face 2 is made active first, so that its deactivation is a real change.
    EXPECT_EQ(GAgentConstants::kStrFault_successOK, Request("activateFonts", {2}, "user-temporary").GetMessageAction());
    std::string taskID;
    const GKVMessage reply = Request("deactivateFonts", {1, 2}, "", &taskID);
    EXPECT_EQ(GAgentConstants::kStrFault_successOK, reply.GetMessageAction());
    EXPECT_EQ(kActivationMode_system, Mode(1));
    EXPECT_EQ("5", Token(1));
    EXPECT_EQ(kActivationMode_inactive, Mode(2));
    const std::vector<GKVTree> errors = Reports(taskID, "error");
    // An assertion because errors[0] is read next; exactly one also means that the user font
    // raised no error.
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ("GFontActivationManager::kCantChangeRequiredFontActivation", ReportText(errors[0], "errorCode"));
    EXPECT_FALSE(ListedUnderManagedFolder(user, 0));
}

TEST_F(ActivationHandlersTest, ATasksReportsKeepTheirPlaceBetweenItsBroadcastsAndItsReply)
{
    // Real faces whose PostScript names are not their family names, one
    // gone before the request and one that fontconfig cannot read: the
    // groups' reports, errors among them, go out in the groups' order, after
    // the broadcasts of the requested modes and the missing face and before
    // the final broadcast, which comes before the reply.
    const std::vector<std::pair<std::string, std::string>> real{
        {"/usr/share/fonts/opentype/ebgaramond/EBGaramond12-Regular.otf", "EBGaramond12-Regular"},
        {"/usr/share/texmf/fonts/opentype/public/lm/lmroman10-regular.otf", "LMRoman10-Regular"},
        {"/usr/share/texmf/fonts/opentype/public/tex-gyre/texgyreheroscn-regular.otf", "TeXGyreHerosCondensed-Regular"}};
    TUInt32 face = 0;
    for (const auto& [source, postScriptName] : real)
    {
        const std::string copy = m_folder + "/" + std::filesystem::path(source).filename().string();
        std::filesystem::copy_file(source, copy, std::filesystem::copy_options::overwrite_existing);
        AddFace(++face, postScriptName, copy);
    }
    AddFace(4, "DejaVuSans", CopyFont("DejaVuSans.ttf"));
    const std::string gone = CopyFont("DejaVuSerif.ttf", "Gone.ttf");
    AddFace(5, "DejaVuSerif", gone);
    std::filesystem::remove(gone);
    const std::string broken = m_folder + "/Broken.ttf";
    std::ofstream(broken) << "not a font";
    AddFace(6, "Broken", broken);

    GKVMessage_ActivateFonts msg;
    ASSERT_EQ(0u, msg.SetFontIDs({1, 2, 3, 4, 5, 6}));
    ASSERT_EQ(0u, msg.SetActivationMode("user-temporary"));
    msg.SetMessageID(GUuid().GetString());
    Listen(GAgentIFTaskProxy::GetNotificationNameForTaskID(msg.GetMessageID()));
    // The reports are held back behind another notice: the final broadcast
    // and the reply wait for them.
    FcGate held;
    (void)GTaskNoticeSender::GetSharedInstance().Post(
        [&held]
        {
            // The notice refers to the gate on this test's stack, so the test must open the gate
            // and not leave before that.
            held.Wait();
            return TUInt32(0);
        });
    const std::string id = Deliver(msg, m_client);
    const auto isReply = [&](const GKVMessage& m) { return m.GetMessageID() == id; };
    GKVMessage early;
    // Half a second without a reply is the proof. WaitFor removes only a message it accepts, so
    // all that arrives meanwhile stays in order. The check is an EXPECT so that a failure still
    // goes on to open the gate.
    EXPECT_FALSE(m_client.WaitFor(isReply, early, 500)) << "replied before its reports went out";
    held.Open();
    // The reply is left in place among what arrived; then anything sent
    // after it has a moment to arrive too.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Looks at copies of what arrived instead of calling WaitForReply, which would take the reply
    // out and lose its place in the sequence. When the deadline passes, the loop just ends and the
    // comparison below reports the missing reply.
    for (std::deque<GKVMessage> arrived = m_client.Received();
         std::none_of(arrived.begin(), arrived.end(), isReply) && std::chrono::steady_clock::now() < deadline;
         arrived = m_client.Received())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    GKVMessage ignored;
    (void)m_client.WaitFor([](const GKVMessage&) { return false; }, ignored, 300);

    std::string taskName = GAgentIFTaskProxy::GetNotificationNameForTaskID(id);
    std::transform(taskName.begin(), taskName.end(), taskName.begin(), ::tolower);
    std::string broadcastName = GFontManagerConstants::GetNotificationName_FontActivationChange();
    std::transform(broadcastName.begin(), broadcastName.end(), broadcastName.begin(), ::tolower);
    const std::string& idKey = GFontManagerConstants::GetNotificationDataKey_FontActivationChange_id();
    // "B" a broadcast, "P<face>" a progress item, "E<face> <code>" an error.
    std::vector<std::string> sequence;
    std::vector<unsigned int> progressValues;
    // Gives a null pointer when the source, the key or a tree value is missing, so that the loop
    // can skip or mark such a message without separate checks.
    auto tree = [](const GKVTree* from, const std::string& key)
    {
        const GValue* value = from != nullptr ? from->GetValuePtrForKey(key) : nullptr;
        GValue::TreePtr found;
        return value != nullptr && value->GetKVTreeValuePtr(found, 0) == 0 ? found : GValue::TreePtr();
    };
    const std::deque<GKVMessage> received = m_client.Received();
    for (const GKVMessage& note : received)
    {
        // The reply is known by the request's id, the broadcasts and task reports by their
        // lower-cased names; each kind adds its own entry to one common sequence.
        if (isReply(note))
            sequence.push_back("R " + note.GetMessageAction());
        if (note.GetMessageAction() == broadcastName)
            sequence.push_back("B");
        if (note.GetMessageAction() != taskName)
            continue;
        const std::string type = ValueText(note, GAgentConstants::kStrTaskProgress_typeKey);
        const GValue::TreePtr report = tree(note.GetMessageData(), GAgentConstants::kStrTaskProgress_dataKey);
        // The "started" notice is posted by the task thread and not by the groups, so it has no
        // place in the expected sequence.
        if (type == "started" || !report)
            continue;
        // Two levels are called data: the notification's holds the report, and the report's holds
        // the face id.
        const GValue::TreePtr data = tree(report.get(), "data");
        const std::string faceText = data ? ReportText(*data, idKey) : "?";
        if (type == "progress")
        {
            GProgressInfo progress;
            // Assigning through the base reference fills only the tree part, which lets
            // GProgressInfo read its value from the report that arrived.
            static_cast<GKVTree&>(progress) = *report;
            unsigned int value = 0;
            EXPECT_EQ(0u, progress.GetValue(value));
            // The value is the group's place among the six: Broken 1, DejaVuSans 2, DejaVuSerif 3,
            // EB Garamond 4, Latin Modern 5, TeX Gyre 6. Broken and DejaVuSerif end in errors, so
            // 2, 4, 5 and 6 remain, for faces 4, 1, 2 and 3.
            progressValues.push_back(value);
            sequence.push_back("P" + faceText);
        }
        else
            sequence.push_back("E" + faceText + " " + ReportText(*report, "errorCode"));
    }
    // Groups go by name (Broken, DejaVuSans, DejaVuSerif, EB Garamond, Latin
    // Modern, TeX Gyre); the missing face is found while they are prepared,
    // the broken file when they are registered.
    const std::vector<std::string> expected{"B",  "B",  "E5 GOrchidraAssetManager::kFontMissing",
                                            "E6 GFontActivationManager::kOSActivationError",
                                            "P4", "P1", "P2", "P3", "B",
                                            "R " + std::string(GAgentConstants::kStrFault_successOK)};
    EXPECT_EQ(expected, sequence);
        // Each group's place among all of them, the missing one's skipped.
    EXPECT_EQ((std::vector<unsigned int>{2, 4, 5, 6}), progressValues);
    for (TUInt32 activated : {1u, 2u, 3u, 4u})
    {
        EXPECT_EQ(kActivationMode_userTemporary, Mode(activated)) << activated;
        // A token other than 0 shows that the registration was recorded along with the mode.
        EXPECT_NE("0", Token(activated)) << activated;
    }
}

TEST_F(ActivationHandlersTest, AnIdThatNamesNoFaceGetsAnErrorEntryInWordsBesideTheFacesThatChanged)
{
    AddFace(1, "DejaVuSans", CopyFont("DejaVuSans.ttf"));
    // The order of the actions matters: the second round deactivates the face that the first one
    // activated, so both rounds see a real change.
    for (const char* action : {"activateFonts", "deactivateFonts"})
    {
        SCOPED_TRACE(action);
        std::string taskID;
        const GKVMessage reply =
            Request(action, {1, 999999}, std::string(action) == "activateFonts" ? "user-temporary" : "", &taskID);
        // The known face changed; the unknown id is the error entry.
        EXPECT_EQ(GAgentConstants::kStrFault_successOK, reply.GetMessageAction());
        EXPECT_EQ(std::string(action) == "activateFonts" ? kActivationMode_userTemporary : kActivationMode_inactive,
                  Mode(1));
        const std::vector<GKVTree> errors = Reports(taskID, "error");
        // Only the unknown id may raise an error; a second entry would mean that the known face
        // failed too.
        ASSERT_EQ(1u, errors.size());
        EXPECT_EQ("CoreErrorCodes::kNotFound", ReportText(errors[0], "errorCode"));
        EXPECT_EQ("no font with id 999999", ReportText(errors[0], "errorString"));
    }
}
