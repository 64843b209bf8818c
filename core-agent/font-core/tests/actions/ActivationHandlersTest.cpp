// The activation requests through the agent's own message path, with the
// real fontconfig registry in the sandbox: what a fontconfig client that
// starts after the reply lists, what the requesting client receives, and
// what the database records.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "../activation/ActivationTestSupport.h"
#include "CoreErrorCodes.h"
#include "FcAgentInProcess.h"
#include "GAgentConstants.h"
#include "GAgentIFTaskProxy.h"
#include "GAgentNotificationManager.h"
#include "GFontManagerConstants.h"
#include "GKVMessage_ActivateFonts.h"
#include "GTaskManager.h"

namespace
{
// A session whose answer waits until the test lets it go, so the test can
// stop the request's task while it runs.
class GatedSessionManager : public GTressorySessionManager
{
public:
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

std::map<std::string, long long> FolderState(const std::string& folder)
{
    std::map<std::string, long long> state;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        state[entry.path().string()] = static_cast<long long>(entry.last_write_time().time_since_epoch().count());
    return state;
}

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
    void SetUp() override
    {
        OpenDatabase();
        FcAgentInProcessTest::SetUp();
        ASSERT_EQ(0u, GOSFontRegistry::GetDefaultFolders(m_active, m_conf));
        Listen(GFontManagerConstants::GetNotificationName_FontActivationChange());
    }
    void TearDown() override
    {
        for (const std::string& name : m_listened)
            (void)GAgentNotificationManager::GetSharedInstance().UnregisterClientForNotification(m_client.GetName(), name);
        FcAgentInProcessTest::TearDown();
        CloseDatabase();
    }
    void Listen(const std::string& name)
    {
        ASSERT_EQ(0u, GAgentNotificationManager::GetSharedInstance().RegisterClientForNotification(m_client.GetName(), name));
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
        if (!mode.empty())
        {
            EXPECT_EQ(0u, msg.SetActivationMode(mode));
        }
        msg.SetMessageID(GUuid().GetString());
        Listen(GAgentIFTaskProxy::GetNotificationNameForTaskID(msg.GetMessageID()));
        if (id != nullptr)
            *id = msg.GetMessageID();
        GKVMessage reply;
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
        while (m_client.WaitFor([&](const GKVMessage& m) { return m.GetMessageAction() == name; }, note, 300))
        {
            if (ValueText(note, GAgentConstants::kStrTaskProgress_typeKey) != type)
                continue;
            const GValue* data = note.GetMessageData()->GetValuePtrForKey(GAgentConstants::kStrTaskProgress_dataKey);
            GValue::TreePtr tree;
            if (data != nullptr && data->GetKVTreeValuePtr(tree, 0) == 0 && tree)
                reports.push_back(*tree);
        }
        return reports;
    }

    bool ListedUnderManagedFolder(const std::string& file, int index)
    {
        const SFontconfigView view = FreshFontconfigView();
        char real[PATH_MAX];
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

    FcTestClient m_client;
    std::vector<std::string> m_listened;
    GFileSystemSpec m_active;
    GFileSystemSpec m_conf;
};

std::string ReportText(const GKVTree& report, const std::string& key)
{
    const GValue* value = report.GetValuePtrForKey(key);
    std::string text;
    if (value != nullptr)
        (void)value->GetValueAsUTF8String(text);
    return value == nullptr ? "{absent}" : text;
}
}  // namespace

TEST_F(ActivationHandlersTest, ACollectionIsActiveForEveryClientUntilDeactivated)
{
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
    EXPECT_EQ(std::to_string(static_cast<long long>(GOSFontRegistry::MakeToken(collection, 1))), Token(2));
    const std::vector<GKVTree> progress = Reports(taskID, "progress");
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
    EXPECT_EQ(2u, Reports(taskID, "progress").size());
    EXPECT_EQ(systemBefore, FolderState("/usr/share/fonts"));
}

TEST_F(ActivationHandlersTest, TemporaryActivationsEndWithTheAgent)
{
    const std::string temporary = CopyFont("DejaVuSans.ttf", "Temporary.ttf");
    const std::string permanent = CopyFont("DejaVuSerif.ttf", "Permanent.ttf");
    AddFace(1, "DejaVuSans", temporary);
    AddFace(2, "DejaVuSerif", permanent);
    EXPECT_EQ(GAgentConstants::kStrFault_successOK, Request("activateFonts", {1}, "user-temporary").GetMessageAction());
    EXPECT_EQ(GAgentConstants::kStrFault_successOK, Request("activateFonts", {2}, "user-permanent").GetMessageAction());
    EXPECT_TRUE(ListedUnderManagedFolder(temporary, 0));
    EXPECT_TRUE(ListedUnderManagedFolder(permanent, 0));
    // The registry of the agent's next start.
    ASSERT_EQ(0u, GOSFontRegistry::CreateFontconfigRegistry(m_active, m_conf)->Start());
    EXPECT_FALSE(ListedUnderManagedFolder(temporary, 0));
    EXPECT_TRUE(ListedUnderManagedFolder(permanent, 0));
}

TEST_F(ActivationHandlersTest, FacesThatCannotBeActivatedAreReportedAndPutBack)
{
    const std::string gone = CopyFont("DejaVuSans.ttf", "Gone.ttf");
    const std::string fine = CopyFont("DejaVuSerif.ttf", "Fine.ttf");
    const std::string broken = m_folder + "/Broken.ttf";
    std::ofstream(broken) << "not a font";
    AddFace(1, "DejaVuSans", gone);
    AddFace(2, "DejaVuSerif", fine);
    AddFace(3, "Broken", broken);
    SetActivation(3, kActivationMode_inactiveUserPermanent, 42);
    std::filesystem::remove(gone);
    std::string taskID;
    const GKVMessage reply = Request("activateFonts", {1, 2, 3}, "user-temporary", &taskID);
    EXPECT_EQ(GAgentConstants::kStrFault_successOK, reply.GetMessageAction());
    EXPECT_EQ(kActivationMode_missing, Mode(1));
    EXPECT_EQ(kActivationMode_userTemporary, Mode(2));
    EXPECT_EQ(kActivationMode_inactiveUserPermanent, Mode(3));
    EXPECT_EQ("42", Token(3));
    std::set<std::string> codes;
    for (const GKVTree& error : Reports(taskID, "error"))
        codes.insert(ReportText(error, "errorCode"));
    EXPECT_EQ((std::set<std::string>{"GOrchidraAssetManager::kFontMissing", "GFontActivationManager::kOSActivationError"}),
              codes);
}

TEST_F(ActivationHandlersTest, BadRequestsGetFaults)
{
    AddFace(1, "DejaVuSans", CopyFont("DejaVuSans.ttf"));
    for (const char* mode : {"missing", "inactive", "nonsense"})
    {
        SCOPED_TRACE(mode);
        const GKVMessage reply = Request("activateFonts", {1}, mode);
        EXPECT_EQ("fault.error.CoreErrorCodes::kInvalidParam", reply.GetMessageAction());
        EXPECT_EQ(kActivationMode_inactive, Mode(1));
    }
    EXPECT_EQ(GAgentConstants::kStrFault_successOK, Request("activateFonts", {}, "user-temporary").GetMessageAction());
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
    const std::string id = Deliver(msg, m_client);
    gated->entered.Wait();
    EXPECT_EQ(0u, GTaskManager::GetSharedInstance().StopTask(id));
    gated->gate.Open();
    GKVMessage reply;
    ASSERT_TRUE(m_client.WaitForReply(id, reply));
    EXPECT_EQ(GAgentConstants::kStrFault_taskStopped, reply.GetMessageAction());
    EXPECT_EQ(std::to_string(CoreErrorCodes::kStopped), ValueText(reply, "TModuleErrorCode"));
    EXPECT_EQ(kActivationMode_inactive, Mode(1));
    EXPECT_FALSE(ListedUnderManagedFolder(m_folder + "/DejaVuSans.ttf", 0));
}

TEST_F(ActivationHandlersTest, ARequiredSystemFontIsNotDeactivatedAndKeepsItsMode)
{
    const std::string system = SfDejaVuFolder() + "DejaVuSans.ttf";
    const std::string user = CopyFont("DejaVuSerif.ttf", "User.ttf");
    AddFace(1, "DejaVuSans", system, kLocationType_System, kSystemFontKind_Required);
    AddFace(2, "DejaVuSerif", user);
    SetActivation(1, kActivationMode_system, 5);
    EXPECT_EQ(GAgentConstants::kStrFault_successOK, Request("activateFonts", {2}, "user-temporary").GetMessageAction());
    std::string taskID;
    const GKVMessage reply = Request("deactivateFonts", {1, 2}, "", &taskID);
    EXPECT_EQ(GAgentConstants::kStrFault_successOK, reply.GetMessageAction());
    EXPECT_EQ(kActivationMode_system, Mode(1));
    EXPECT_EQ("5", Token(1));
    EXPECT_EQ(kActivationMode_inactive, Mode(2));
    const std::vector<GKVTree> errors = Reports(taskID, "error");
    ASSERT_EQ(1u, errors.size());
    EXPECT_EQ("GFontActivationManager::kCantChangeRequiredFontActivation", ReportText(errors[0], "errorCode"));
    EXPECT_FALSE(ListedUnderManagedFolder(user, 0));
}
