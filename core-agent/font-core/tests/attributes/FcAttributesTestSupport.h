#pragma once

// Helpers of the attribute and font-manager tests: operations run as the
// body of a task of the shared task manager (on the test's database
// connection), with the task's progress and error reports recorded, and a
// font server whose attribute answers a test scripts.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "FcDeletingFontManager.h"
#include "../store/FcStoreTestSupport.h"
#include "FcTestSupport.h"
#include "GAgentConstants.h"
#include "GAgentIFTaskProxy.h"
#include "GErrorInfo.h"
#include "GProgressInfo.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GTaskManager.h"
#include "GTaskThread.h"
#include "GAgentIPCManager.h"
#include "GErrorCodeRegistry.h"
#include "GFileSystemSpec.h"
#include <sstream>
#include "GOrchidraFontManager.h"
#include "CoreErrorCodes.h"

// One report of a task: "progress" or "error" and its tree.
struct FcTaskReport
{
    std::string type;
    GKVTree data;

    // "value/maxval" of a progress report.
    std::string Progress() const
    {
        const GProgressInfo info(data);
        unsigned int value = 0;
        unsigned int maximum = 0;
        (void)info.GetValue(value);
        (void)info.GetMaximum(maximum);
        return std::to_string(value) + "/" + std::to_string(maximum);
    }
    std::string Text(const std::string& key) const
    {
        const GValue* value = data.GetValuePtrForKey(key);
        std::string text;
        if (value != nullptr)
            (void)value->GetValueAsUTF8String(text);
        return text;
    }
};

// Runs bodies on the shared task manager's threads; the reports each run
// sent are kept per run.
class FcTaskRunner
{
public:
    FcTaskRunner()
    {
        GTaskManager::GetSharedInstance().SetNotificationPoster(
            [this](const std::string& name, const GKVTree& data) { return mRecorder.Post(name, data); });
        EXPECT_EQ(0u, GTaskManager::GetSharedInstance().Start());
    }
    ~FcTaskRunner()
    {
        GTaskManager::GetSharedInstance().Stop();
        GTaskManager::GetSharedInstance().SetNotificationPoster(GTaskManager::TNotificationPoster());
    }

    // Runs the body as a task on the connection and returns its result;
    // its reports are left in `reports`. beforeRun runs on the task thread
    // first (to request a stop of the task, for instance).
    TUInt32 Run(GOrchidraSql::TDatabasePtr db, const std::function<TUInt32()>& body,
                std::vector<FcTaskReport>& reports, bool stopFirst = false)
    {
        const std::string taskID = "fc-task-" + std::to_string(++mRuns);
        std::atomic<TUInt32> result{0xFFFFFFFF};
        auto task = std::make_shared<FcTestTask>(taskID, [&](FcTestTask&) {
            (void)GSqliteDatabaseConnMgr::GetSharedInstance().CacheDatabaseConnection(db);
            if (stopFirst)
                GTaskManager::GetSharedInstance().GetCurrentTaskThread()->StopTask();
            result = body();
            (void)GSqliteDatabaseConnMgr::GetSharedInstance().RemoveConnection();
        });
        EXPECT_EQ(0u, GTaskManager::GetSharedInstance().ScheduleTask(task, GTaskManager::kExecutionTime_Now));
        EXPECT_TRUE(EventuallyTrue([&] { return task->mRuns.load() == 1; }, 30000));
        reports.clear();
        const std::string name = GAgentIFTaskProxy::GetNotificationNameForTaskID(taskID);
        for (const auto& posted : mRecorder.Get())
        {
            const GValue* type = posted.second.GetValuePtrForKey(GAgentConstants::kStrTaskProgress_typeKey);
            const GValue* data = posted.second.GetValuePtrForKey(GAgentConstants::kStrTaskProgress_dataKey);
            std::string text;
            GValue::TreePtr tree;
            if (posted.first != name || type == nullptr || data == nullptr || type->GetUTF8StringValue(text, 0) != 0 ||
                data->GetKVTreeValuePtr(tree, 0) != 0 || !tree)
                continue;
            reports.push_back({text, *tree});
        }
        return result.load();
    }

    // The progress values of the reports, and the error codes' names, in order.
    static std::vector<std::string> Summary(const std::vector<FcTaskReport>& reports)
    {
        std::vector<std::string> summary;
        for (const FcTaskReport& report : reports)
            summary.push_back(report.type == "progress" ? report.Progress() : "error " + report.Text("errorCode"));
        return summary;
    }

private:
    FcNotificationRecorder mRecorder;
    int mRuns = 0;
};

// A font server that answers attribute uploads and deletions as scripted
// and logs the calls (the local-only answers otherwise).
class FcAttributeServer : public FcFakeFontServer
{
public:
    TUInt32 UploadAttribute(const std::string& name, EAttributeType category, const GDateTime& date,
                            const GUuid& serverID, bool locked, GFontServerAttribute& attribute) override
    {
        calls.push_back("UploadAttribute " + name + (serverID.empty() ? "" : " " + serverID.GetString()));
        if (uploadResult != 0)
            return uploadResult;
        attribute.uuid = (serverID.empty() ? TestUuid(++mIssued) : serverID).GetString();
        attribute.name = answerName.empty() ? name : answerName;
        attribute.date_updated = date.GetAsISO8601String(true);
        attribute.is_locked = answerLocked;
        (void)category;
        (void)locked;
        return 0;
    }
    TUInt32 DeleteAttributes(EAttributeType, const std::vector<GUuid>& serverIDs,
                             const std::vector<std::string>& deletedDates) override
    {
        calls.push_back("DeleteAttributes " + (serverIDs.empty() ? std::string() : serverIDs[0].GetString()));
        EXPECT_EQ(serverIDs.size(), deletedDates.size());
        return deleteResult;
    }
    TUInt32 UploadAllPendingAttributeRelations() override
    {
        calls.push_back("UploadAllPendingAttributeRelations");
        return relationsResult;
    }
    TUInt32 DeleteAllAttributeRelationsPendingDeletion() override
    {
        calls.push_back("DeleteAllAttributeRelationsPendingDeletion");
        return relationsResult;
    }

    TUInt32 uploadResult = 0;
    TUInt32 deleteResult = 0;
    TUInt32 relationsResult = 0;
    std::string answerName;
    bool answerLocked = false;

private:
    int mIssued = 100;
};
