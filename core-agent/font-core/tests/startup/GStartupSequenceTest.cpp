// The order of the start-up and shutdown sequences, where they end early,
// the two tasks and the font-folder watcher.

#include <gtest/gtest.h>

#include <filesystem>

#include "CoreErrorCodes.h"
#include "FcStartupTestSupport.h"
#include "FmTestSandbox.h"
#include "GKVMessageHandler_FontAdder.h"
#include "FmTestWait.h"
#include "GFileSystem_Mac.h"
#include "GLogCapture.h"

namespace
{
// Every step records its name; the test makes any step fail or ask to stop.
class FcRecordingStartup : public FcTestStartup
{
public:
    std::vector<std::string> steps;
    std::map<std::string, TUInt32> failures;
    std::string stopAfter;  // the step after which the task is asked to stop
    bool isClient = false;

    TUInt32 GetIsClient(bool& client) override
    {
        client = isClient;
        return Step("GetIsClient");
    }
    TUInt32 CleanupTempDirectory(bool bKeepOwnWork) override
    {
        return Step(bKeepOwnWork ? "CleanupTempDirectory(earlier work)" : "CleanupTempDirectory(all)");
    }
    TUInt32 DeleteAllTemporaryFonts(bool bBatching) override
    {
        return Step(bBatching ? "DeleteAllTemporaryFonts(batched)" : "DeleteAllTemporaryFonts(at once)");
    }
    TUInt32 SetupRequiredFontFileNames() override { return Step("SetupRequiredFontFileNames"); }
    TUInt32 DeactivateFonts(EDeactivateFontsStartupShutdownMode mode) override
    {
        return Step("DeactivateFonts(" + std::to_string(mode) + ")");
    }
    TUInt32 HandleFontFaceMarkedWithWrongLocation() override { return Step("HandleFontFaceMarkedWithWrongLocation"); }
    TUInt32 HandleMissingFonts() override { return Step("HandleMissingFonts"); }
    TUInt32 RemoveNimbraIfInstalled() override { return Step("RemoveNimbraIfInstalled"); }
    TUInt32 ReactivateFonts() override { return Step("ReactivateFonts"); }
    TUInt32 RunSystemFontSyncTask() override { return Step("RunSystemFontSyncTask"); }
    TUInt32 InstallAutoActivation() override { return Step("InstallAutoActivation"); }
    TUInt32 RemoveAutoActivation() override { return Step("RemoveAutoActivation"); }
    TUInt32 RemoveSystemFontSyncTask() override { return Step("RemoveSystemFontSyncTask"); }
    TUInt32 HandleScanLeftInPlaceFontsForCorruption() override
    {
        return Step("HandleScanLeftInPlaceFontsForCorruption");
    }
    TUInt32 ExecuteRecycleAssetsTask() override { return Step("ExecuteRecycleAssetsTask"); }
    TUInt32 RecycleAssets() override { return Step("RecycleAssets"); }

    bool IsTaskStopping() override { return !stopAfter.empty() && Stopped(); }

private:
    bool Stopped() const
    {
        return std::find(steps.begin(), steps.end(), stopAfter) != steps.end();
    }

    TUInt32 Step(const std::string& name)
    {
        steps.push_back(name);
        const auto failure = failures.find(name);
        return failure == failures.end() ? 0 : failure->second;
    }

};

const std::vector<std::string> kStandaloneStartup = {
    "GetIsClient",
    "CleanupTempDirectory(earlier work)",
    "DeleteAllTemporaryFonts(batched)",
    "SetupRequiredFontFileNames",
    "DeactivateFonts(0)",
    "HandleFontFaceMarkedWithWrongLocation",
    "HandleMissingFonts",
    "RemoveNimbraIfInstalled",
    "ReactivateFonts",
    "RunSystemFontSyncTask",
    "InstallAutoActivation",
    "HandleScanLeftInPlaceFontsForCorruption",
    "ExecuteRecycleAssetsTask",
};

class GStartupSequenceTest : public FcStartupDatabaseTest
{
};
}  // namespace

TEST_F(GStartupSequenceTest, StartupRunsEveryStepInOrderAndGoesOnAfterFailures)
{
    FcRecordingStartup startup;
    // Failures of ordinary steps are logged and the next step runs.
    for (const std::string& step : kStandaloneStartup)
        if (step != "GetIsClient")
            startup.failures[step] = CoreErrorCodes::kError;
    EXPECT_EQ(0u, startup.HandleStartupCase());
    EXPECT_EQ(kStandaloneStartup, startup.steps);
    EXPECT_EQ((std::vector<std::string>{"start-typekit"}), m_managers->Calls());

    // The client modes keep temporary fonts and the required-fonts list.
    FcRecordingStartup client;
    client.isClient = true;
    EXPECT_EQ(0u, client.HandleStartupCase());
    std::vector<std::string> expected = kStandaloneStartup;
    expected.erase(std::find(expected.begin(), expected.end(), "DeleteAllTemporaryFonts(batched)"));
    expected.erase(std::find(expected.begin(), expected.end(), "SetupRequiredFontFileNames"));
    EXPECT_EQ(expected, client.steps);
}

TEST_F(GStartupSequenceTest, StartupEndsAtStopChecksTypekitFailureAndModeFailure)
{
    struct SCase
    {
        const char* stopAfter;
        const char* lastStep;
    } cases[] = {
        {"DeleteAllTemporaryFonts(batched)", "DeleteAllTemporaryFonts(batched)"},
        {"DeactivateFonts(0)", "DeactivateFonts(0)"},
        {"RemoveNimbraIfInstalled", "RemoveNimbraIfInstalled"},
        {"ReactivateFonts", "ReactivateFonts"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.stopAfter);
        FcRecordingStartup startup;
        startup.stopAfter = c.stopAfter;
        EXPECT_EQ(CoreErrorCodes::kStopped, startup.HandleStartupCase());
        ASSERT_GE(startup.steps.size(), 2u);
        // Whatever way it ends, the recycler is asked for a pass.
        EXPECT_EQ("ExecuteRecycleAssetsTask", startup.steps.back());
        EXPECT_EQ(c.lastStep, startup.steps[startup.steps.size() - 2]);
    }

    m_managers->startTypekitResult = CoreErrorCodes::kError;
    FcRecordingStartup typekit;
    EXPECT_EQ(CoreErrorCodes::kError, typekit.HandleStartupCase());
    EXPECT_EQ("RemoveNimbraIfInstalled", typekit.steps[typekit.steps.size() - 2]);

    FcRecordingStartup mode;
    mode.failures["GetIsClient"] = CoreErrorCodes::kNotFound;
    EXPECT_EQ(CoreErrorCodes::kNotFound, mode.HandleStartupCase());
    EXPECT_EQ((std::vector<std::string>{"GetIsClient", "ExecuteRecycleAssetsTask"}), mode.steps);
}

TEST_F(GStartupSequenceTest, ShutdownOfTheAgentAndOfASession)
{
    FcRecordingStartup quitting;
    quitting.failures["DeleteAllTemporaryFonts(at once)"] = CoreErrorCodes::kError;
    EXPECT_EQ(0u, quitting.HandleShutdownCase(true));
    EXPECT_EQ((std::vector<std::string>{"RemoveAutoActivation", "RemoveSystemFontSyncTask",
                                        "DeleteAllTemporaryFonts(at once)", "DeactivateFonts(1)",
                                        "CleanupTempDirectory(all)", "RecycleAssets"}),
              quitting.steps);
    EXPECT_EQ((std::vector<std::string>{"stop-typekit"}), m_managers->Calls());

    FcRecordingStartup logout;
    EXPECT_EQ(0u, logout.HandleShutdownCase(false));
    EXPECT_EQ((std::vector<std::string>{"RemoveSystemFontSyncTask", "DeleteAllTemporaryFonts(at once)",
                                        "DeactivateFonts(2)", "CleanupTempDirectory(all)", "ExecuteRecycleAssetsTask"}),
              logout.steps);
}

TEST_F(GStartupSequenceTest, TasksAreRegisteredForStartAndShutdown)
{
    GTaskManager& tasks = GTaskManager::GetSharedInstance();
    ASSERT_EQ(0u, GActivationStartupShutdown::RegisterTasks());
    EXPECT_TRUE(tasks.IsTaskScheduled("StartupActivationTask"));
    EXPECT_TRUE(tasks.IsTaskScheduled("ShutdownActivationTask"));
    // While they are scheduled a second registration is refused.
    EXPECT_EQ(CoreErrorCodes::kItemAlreadyExists, GActivationStartupShutdown::RegisterTasks());
    EXPECT_EQ(0u, tasks.UnscheduleTask("StartupActivationTask"));
    EXPECT_EQ(0u, tasks.UnscheduleTask("ShutdownActivationTask"));
}

TEST_F(GStartupSequenceTest, WatcherWatchesTheFontFoldersThatExistAndStopsForever)
{
    FcTestStartup startup;
    EXPECT_EQ(0u, startup.StartFolderWatcher());
    EXPECT_TRUE(GActivationStartupShutdown::HasFolderWatcher());
    EXPECT_EQ(0u, GActivationStartupShutdown::StopFolderWatcher());
    EXPECT_FALSE(GActivationStartupShutdown::HasFolderWatcher());
    // Stopping again is no failure.
    EXPECT_EQ(0u, GActivationStartupShutdown::StopFolderWatcher());

    EXPECT_EQ(0u, startup.StartFolderWatcher());
    EXPECT_EQ(0u, startup.StopForeverFolderWatcher());
    EXPECT_FALSE(GActivationStartupShutdown::HasFolderWatcher());
    EXPECT_EQ(0u, startup.StartFolderWatcher());
    EXPECT_FALSE(GActivationStartupShutdown::HasFolderWatcher());
}

TEST_F(GStartupSequenceTest, ChangeInAUserFontFolderAsksForARefresh)
{
    GFileSystemSpec userFonts;
    ASSERT_EQ(0u, GFileSystem_Mac::FSFindFolderToFileSystemSpec(GFileSystem_Mac::kUserDomain,
                                                                 GFileSystem_Mac::kFontsFolderType,
                                                                 GFileSystem_Mac::kCreateFolder, userFonts));
    FcTestStartup startup;
    ASSERT_EQ(0u, startup.StartFolderWatcher());
    std::filesystem::copy_file(SfDejaVuFolder() + "/DejaVuSans.ttf", userFonts.GetFullPath() + "/DejaVuSans.ttf");
    auto refreshes = [this]() {
        const std::vector<std::string> calls = m_managers->Calls();
        return std::count(calls.begin(), calls.end(), "refresh");
    };
    EXPECT_TRUE(EventuallyTrue([&]() { return refreshes() >= 1; }, 10000));
    EXPECT_EQ(0u, GActivationStartupShutdown::StopFolderWatcher());
}
