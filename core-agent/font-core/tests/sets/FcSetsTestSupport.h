#pragma once

// Helpers of the set and library manager tests: the database fixture shared
// by the test thread and the task threads, a runner of a body as a task of
// the shared task manager with its reports recorded, a font server that
// accepts server changes, and library services that record their calls.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CoreErrorCodes.h"
#include "../store/FcStoreTestSupport.h"
#include "FcTestSupport.h"
#include "FmTestWait.h"
#include "GAgentConstants.h"
#include "GAgentIFTaskProxy.h"
#include "GLibraryServices.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GTaskManager.h"

// A font server that takes every change and records it by name.
class FcAcceptingFontServer : public FcFakeFontServer
{
public:
    TUInt32 CreateSet(const std::string& name, const std::string&, TUInt32, const GUuid& parent, GUuid& uuid) override
    {
        calls.push_back("CreateSet " + name + (parent.empty() ? "" : " under " + parent.GetString()));
        if (refuse != 0)
            return refuse;
        uuid = TestUuid(++created);
        return 0;
    }
    bool TestConnection() override { return reachable; }
    TUInt32 RenameSet(const std::string& name, const GUuid&, const GUuid&) override
    {
        calls.push_back("RenameSet " + name);
        return refuse;
    }
    TUInt32 DeleteSet(const GUuid&, const GUuid&) override
    {
        calls.push_back("DeleteSet");
        return refuse;
    }
    TUInt32 AddFontsToSets(const TIdVector&, const TIdVector& fonts, TUInt32) override
    {
        calls.push_back("AddFontsToSets " + std::to_string(fonts.size()));
        return refuse;
    }
    TUInt32 DeleteFontsFromSet(const TIdVector&, TUInt32 setID, TUInt32) override
    {
        calls.push_back("DeleteFontsFromSet " + std::to_string(setID));
        return setID == refuseSet ? CoreErrorCodes::kError : refuse;
    }
    TUInt32 DeleteFontsFromWorkgroup(const TIdVector&, TUInt32 workgroupID) override
    {
        calls.push_back("DeleteFontsFromWorkgroup " + std::to_string(workgroupID));
        return refuse;
    }
    TUInt32 AddFontsToWorkgroup(const TIdSet& fonts, TUInt32 workgroupID, const GUuid&) override
    {
        std::string text = "AddFontsToWorkgroup " + std::to_string(workgroupID);
        for (TUInt32 font : fonts)
            text += " " + std::to_string(font);
        calls.push_back(text);
        return refuseFonts != 0 ? refuseFonts : refuse;
    }
    TUInt32 RenameLibrary(const std::string& name, const GUuid&) override
    {
        calls.push_back("RenameLibrary " + name);
        return refuse;
    }

    TUInt32 refuse = 0;
    TUInt32 refuseSet = 0;
    // Refuses only the fonts joining a library.
    TUInt32 refuseFonts = 0;
    bool reachable = true;
    int created = 0;
};

// Library services that deactivate by writing the rows away and record
// what they were asked.
class FcRecordingLibraryServices : public GLibraryServices
{
public:
    TUInt32 DeactivateFonts(const TIdVector& fontIDs) override
    {
        deactivated.insert(deactivated.end(), fontIDs.begin(), fontIDs.end());
        GOrchidraSql::TDatabasePtr db;
        EXPECT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false));
        for (TUInt32 fontID : fontIDs)
            EXPECT_EQ(0u, GOrchidraSql::SetActivationState(db, fontID, kActivationMode_inactive, 0));
        return 0;
    }
    TUInt32 DemoteServerPermFonts(const TIdSet& fontIDs) override
    {
        demoted.insert(fontIDs.begin(), fontIDs.end());
        return 0;
    }
    TUInt32 CopyFontFaceAttributes(TUInt32 fromFontID, TUInt32 toFontID) override
    {
        copiedAttributes.push_back(std::make_pair(fromFontID, toFontID));
        return 0;
    }
    TUInt32 ExecuteRecycleAssetsTask() override
    {
        ++recycles;
        return 0;
    }

    std::vector<std::pair<TUInt32, TUInt32> > copiedAttributes;
    TIdVector deactivated;
    TIdSet demoted;
    int recycles = 0;
};

// The SQL fixture with faces, its database also open to task threads, the
// shared task manager running with its reports recorded, and the recording
// services installed.
class FcManagerTest : public OrchidraSqlFaceTest
{
protected:
    void SetUp() override
    {
        OrchidraSqlFaceTest::SetUp();
        GSqliteDatabaseConnMgr& connections = GSqliteDatabaseConnMgr::GetSharedInstance();
        ASSERT_EQ(0u, connections.SetDatabase(GFileSystemSpec(m_strPath), m_spSchema));
        ASSERT_EQ(0u, connections.CacheDatabaseConnection(m_spDb));
        mServices = boost::make_shared<FcRecordingLibraryServices>();
        GLibraryServices::Install(mServices);
        GTaskManager::GetSharedInstance().SetNotificationPoster(
            [this](const std::string& name, const GKVTree& data) { return mRecorder.Post(name, data); });
        ASSERT_EQ(0u, GTaskManager::GetSharedInstance().Start());
    }
    void TearDown() override
    {
        GTaskManager::GetSharedInstance().Stop();
        GTaskManager::GetSharedInstance().SetNotificationPoster(GTaskManager::TNotificationPoster());
        GLibraryServices::Install(boost::shared_ptr<GLibraryServices>());
        GSqliteDatabaseConnMgr::GetSharedInstance().ClearDatabaseConnections();
        OrchidraSqlFaceTest::TearDown();
    }

    // Runs the body as the task `taskID` and waits for its end.
    void RunInTask(const std::string& taskID, const std::function<void()>& body)
    {
        auto task = std::make_shared<FcTestTask>(taskID, [&](FcTestTask&) { body(); });
        ASSERT_EQ(0u, GTaskManager::GetSharedInstance().ScheduleTask(task, GTaskManager::kExecutionTime_Now));
        ASSERT_TRUE(EventuallyTrue([&] { return task->mRuns.load() == 1; }));
    }

    // "value/max" of each progress report of the task, and the error codes
    // ("errorCode" texts) of its error reports.
    std::vector<std::string> Reports(const std::string& taskID, const std::string& type)
    {
        std::vector<std::string> reports;
        for (const GKVTree& tree : mRecorder.TaskReports(taskID, type))
        {
            if (type == "progress")
                reports.push_back(Value(tree, "value") + "/" + Value(tree, "maxval"));
            else
                reports.push_back(Value(tree, "errorCode"));
        }
        return reports;
    }

    static std::string Value(const GKVTree& tree, const std::string& key)
    {
        const GValue* value = tree.GetValuePtrForKey(key);
        std::string text;
        if (value != nullptr)
            (void)value->GetValueAsUTF8String(text);
        return text;
    }

    void Activate(int faceId)
    {
        ASSERT_EQ(0u, GOrchidraSql::SetActivationState(m_db, faceId, kActivationMode_userPermanent, 1));
    }

    FcNotificationRecorder mRecorder;
    boost::shared_ptr<FcRecordingLibraryServices> mServices;
};
