// The vault commands: making and choosing a vault, stopping the agent so the
// vault can change (against a stand-in agent process of a set lifetime),
// and archiving and restoring the vault with the real Typewarden, watched
// through the archive's progress dialog.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

#include "AddFontOperation.h"
#include "BridgeTestSupport.h"
#include "CoreErrorCodes.h"
#include "FcAgentProcess.h"
#include "GAgentConstants.h"
#include "GAgentIF.h"
#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "GFileSystemSpec.h"
#include "GLocalizedStrings.h"
#include "GLogCapture.h"
#include "GNotificationCenter.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacade.h"
#include "IProgressDialogViewMaker.h"
#include "LibraryProxies.h"
#include "UiTestSupport.h"

extern char** environ;

namespace
{
namespace fs = std::filesystem;
typedef GOrchidraConfig C;
const char* const kStandInName = "Typewarden";
const char* const kNotoFolder = "/usr/share/fonts/truetype/noto";

// The stand-in agent: this program started under the agent's name. It
// writes the agent's pid file, lives the seconds it was given, and ends
// leaving the file behind (its start time no longer matches a process).
const bool kStandInChecked = []
{
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    std::vector<std::string> args;
    std::string arg;
    while (std::getline(in, arg, '\0'))
        args.push_back(arg);
    if (args.size() != 2 || fs::path(args[0]).filename() != kStandInName)
        return true;
    if (C::SetProductMode(C::eStandalone, true) != 0 || C::OSWriteAgentPidFile() != 0)
        ::_exit(3);
    std::this_thread::sleep_for(std::chrono::seconds(std::stoi(args[1])));
    ::_exit(0);
}();

class StandInAgent
{
public:
    explicit StandInAgent(int seconds)
    {
        std::string name = kStandInName;
        std::string life = std::to_string(seconds);
        char* argv[] = {name.data(), life.data(), nullptr};
        mStarted = ::posix_spawn(&mPid, "/proc/self/exe", nullptr, nullptr, argv, environ) == 0;
    }
    ~StandInAgent() { End(); }
    // Ends the stand-in now, as the agent's process ends at its stop.
    void End()
    {
        if (mPid > 0)
        {
            ::kill(mPid, SIGKILL);
            (void)::waitpid(mPid, nullptr, 0);
        }
        mPid = -1;
    }
    // True once the SDK finds the stand-in as the running agent.
    bool WaitUntilFound()
    {
        return mStarted && EventuallyTrue(
                               [&]
                               {
                                   TUInt32 pid = 0;
                                   return C::OSGetRunningAgentProcessID(kStandInName, pid) == 0 &&
                                          pid == static_cast<TUInt32>(mPid);
                               },
                               10000);
    }

private:
    pid_t mPid = -1;
    bool mStarted = false;
};

// Posts a call to the main thread every 50 ms, as a timer would fire.
class TickingThread
{
public:
    explicit TickingThread(const std::shared_ptr<GMainThread>& mainThread)
        : mThread(
              [this, mainThread]
              {
                  while (!mStop.load())
                  {
                      (void)mainThread->Post([this] { ++ticks; });
                      std::this_thread::sleep_for(std::chrono::milliseconds(50));
                  }
              })
    {
    }
    ~TickingThread()
    {
        mStop.store(true);
        mThread.join();
    }
    std::atomic<int> ticks{0};

private:
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

double SecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

typedef BridgeTest VaultShutdownTest;
}  // namespace

TEST_F(VaultShutdownTest, WaitingForAnAgentThatQuitsAfterThreeSecondsKeepsTheMainThreadServing)
{
    StandInAgent agent(3);
    ASSERT_TRUE(agent.WaitUntilFound());
    const auto controller = CoreAgentController::createMinimumForBackup();
    TickingThread timer(mMainThread);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(controller->shutdownAgentChangingVault(true, true));
    EXPECT_GE(SecondsSince(start), 1.5);
    EXPECT_GT(timer.ticks.load(), 10);
    const std::vector<GKVMessage> shutdowns = mAgent.GetReceivedWithAction("shutdown");
    ASSERT_EQ(1u, shutdowns.size());
    bool changingVault = false;
    EXPECT_EQ(0u, shutdowns[0].GetMessageDataValue("changingVault", changingVault));
    EXPECT_TRUE(changingVault);
}

// The agent's notice of a stop the program asked for comes while the
// program waits for the agent to go. What follows is the asker's (a
// restart's relaunch): ending on the notice started the end's few-second
// limit, which ran out before the relaunch was started. A stop the program
// did not ask for still ends it.
TEST_F(VaultShutdownTest, TheNoticeOfAStopThisProgramAsksForEndsNothingWhileItWaits)
{
    StandInAgent agent(120);
    ASSERT_TRUE(agent.WaitUntilFound());
    GKVTree notVaultChange;
    notVaultChange.SetValueForKey(GValue(false), GAgentConstants::kStrNotificationDataKey_ChangingVault);
    const char* const kBehind = "notification.CorruptedFontNeedToRestartComputer";
    // As the agent stops: the answer, then the notice; another notice behind
    // it on the same connection tells that the first one was delivered.
    mAgent.SetHandler(GAgentConstants::kStrMsgAction_shutdown,
                      [notVaultChange, kBehind](GFakeAgent& fake, const GKVMessage& request)
                      {
                          (void)fake.SendReply(GKVReplyMessage(request, GAgentConstants::kStrFault_successOK));
                          (void)fake.PostNotification(GAgentConstants::kStrNotification_shutdown, &notVaultChange);
                          (void)fake.PostNotification(kBehind, nullptr);
                      });
    // Shared with the observer, which stays until the fixture's end.
    const auto delivered = std::make_shared<std::atomic<bool>>(false);
    GNotificationCenter::Default().AddObserver(this, "Notification_MissingCorruptFonts", nullptr,
                                               [delivered](const GNotification&) { *delivered = true; });
    const auto controller = CoreAgentController::create();
    ASSERT_TRUE(controller);
    // The agent's process goes once its notices are in, however long they
    // take to come.
    std::thread stop(
        [&]
        {
            (void)EventuallyTrue([&] { return delivered->load(); }, 60000);
            agent.End();
        });
    EXPECT_TRUE(controller->shutdownAgentChangingVault(false, true));
    stop.join();
    EXPECT_TRUE(delivered->load());
    EXPECT_EQ(0, mShell->terminations.load());

    ASSERT_EQ(1u, mAgent.PostNotification(GAgentConstants::kStrNotification_shutdown, &notVaultChange));
    EXPECT_TRUE(TurnUntil([&] { return mShell->terminations.load() == 1; }));
}

TEST_F(VaultShutdownTest, WithoutTheWaitTheAnswerComesOnceTheShutdownIsSeen)
{
    StandInAgent agent(120);
    ASSERT_TRUE(agent.WaitUntilFound());
    const auto controller = CoreAgentController::createMinimumForBackup();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(controller->shutdownAgentChangingVault(false, false));
    EXPECT_LT(SecondsSince(start), 30.0);
    EXPECT_EQ(1u, mAgent.GetReceivedWithAction("shutdown").size());
}

TEST_F(VaultShutdownTest, AnAgentThatNeverQuitsGivesNoAfterTheMinute)
{
    StandInAgent agent(180);
    ASSERT_TRUE(agent.WaitUntilFound());
    GSharedLogCapture log;
    const auto controller = CoreAgentController::createMinimumForBackup();
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(controller->shutdownAgentChangingVault(true, true));
    EXPECT_GE(SecondsSince(start), 60.0);
    EXPECT_EQ(1u, log.CountContaining("Timed out waiting for the agent to quit"));
}

namespace
{
class VaultFolderTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        static const TUInt32 started =
            GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                     GOrchidraSdk::kSDKHostType_Generic, 0);
        ASSERT_EQ(0u, started);
        mController = CoreAgentController::createMinimumForBackup();
    }
    static std::string VaultPath()
    {
        GFileSystemSpec vault;
        EXPECT_EQ(0u, GOrchidraFacade::GetFontVaultPath(vault));
        return vault.GetFullPath();
    }
    std::shared_ptr<CoreAgentController> mController;
};
}  // namespace

TEST_F(VaultFolderTest, ANewVaultReplacesAFileOrAnOldVaultButNoOtherFolder)
{
    const fs::path root = FmTestMakeTempFolder("vaults");
    struct SCase
    {
        const char* name;
        std::function<void(const fs::path&)> before;
        bool made;
    };
    const SCase cases[] = {
        {"a file", [](const fs::path& at) { std::ofstream(at) << "a file"; }, true},
        {"an old vault",
         [this](const fs::path& at)
         {
             ASSERT_TRUE(mController->createFontVault(at.string()));
             std::ofstream(at / "left.txt") << "from the old vault";
         },
         true},
        {"a folder of other things",
         [](const fs::path& at)
         {
             fs::create_directories(at);
             std::ofstream(at / "notes.txt") << "the user's";
         },
         false},
    };
    int n = 0;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        const fs::path at = root / ("vault" + std::to_string(++n) + "." + GOrchidraFacade::GetFontVaultPathExtension());
        c.before(at);
        const std::string before = VaultPath();
        EXPECT_EQ(c.made, mController->createFontVault(at.string()));
        if (c.made)
        {
            EXPECT_TRUE(GOrchidraFacade::IsValidFontVaultAtPath(GFileSystemSpec(at.string())));
            EXPECT_FALSE(fs::exists(at / "left.txt"));
            EXPECT_EQ(at.string(), VaultPath());
        }
        else
        {
            EXPECT_TRUE(fs::exists(at / "notes.txt"));
            EXPECT_EQ(before, VaultPath());
        }
    }
}

TEST_F(VaultFolderTest, ChoosingAVaultIsRefusedInAClientMode)
{
    const std::string other = FmTestMakeTempFolder("vaults") + "/other." + GOrchidraFacade::GetFontVaultPathExtension();
    ASSERT_TRUE(mController->createFontVault(other));
    const std::string chosen = VaultPath();
    ASSERT_EQ(0u, C::SetProductMode(C::eClientServer, true));
    EXPECT_FALSE(mController->setFontVaultPath(FmTestMakeTempFolder("vaults")));
    ASSERT_EQ(0u, C::SetProductMode(C::eStandalone, true));
    EXPECT_EQ(chosen, VaultPath());
    // In the standalone mode the same call selects it.
    EXPECT_TRUE(mController->setFontVaultPath(other));
}

namespace
{
// The archive dialog's windows: each records the texts it shows, and may
// cancel its dialog once a step's text arrives.
struct SArchiveWindows : public IProgressDialogViewMaker
{
    struct SView : public IProgressDialogView
    {
        SArchiveWindows* owner = nullptr;
        std::weak_ptr<ProgressDialogController> dialog;
        void RunModal() override {}
        void StopModalAndHide() override {}
        bool IsVisible() const override { return false; }
        void SetBarAnimating(bool) override {}
        void SetCancelEnabled(bool) override {}
        void HideCancelButton() override {}
        void SetWindowTitle(const std::string&) override {}
        void SetTitle(const std::string&) override {}
        void SetMessage(const std::string& text) override
        {
            std::lock_guard<std::mutex> guard(owner->lock);
            owner->messages.push_back(text);
            if (!owner->cancelAt.empty() && text == owner->cancelAt)
            {
                owner->cancelAt.clear();
                const std::weak_ptr<ProgressDialogController> weak = dialog;
                (void)GMainThread::GetShared()->Post(
                    [weak]
                    {
                        if (const auto controller = weak.lock())
                            controller->cancel();
                    });
            }
        }
    };
    std::shared_ptr<IProgressDialogView> MakeView(const std::shared_ptr<ProgressDialogController>& dialog) override
    {
        auto view = std::make_shared<SView>();
        view->owner = this;
        view->dialog = dialog;
        return view;
    }
    std::vector<std::string> Messages()
    {
        std::lock_guard<std::mutex> guard(lock);
        return messages;
    }
    std::mutex lock;
    std::vector<std::string> messages;
    std::string cancelAt;
};

class ArchiveShell : public UiRecordingShell
{
public:
    std::atomic<int> restarts{0};
    std::atomic<int> upgrades{0};
    std::atomic<int> continued{0};
    void RestartApplication() override { ++restarts; }
    TUInt32 DoDBUpgrade() override
    {
        ++upgrades;
        return 0;
    }
    void ContinueStartup() override { ++continued; }
};

class VaultArchiveTest : public VaultFolderTest
{
protected:
    void SetUp() override
    {
        VaultFolderTest::SetUp();
        if (!fs::is_directory(kNotoFolder))
            GTEST_SKIP() << "no Noto fonts";
        // The archiver asks the configuration whether the agent runs.
        GOrchidraConfig::SetAgentLinkFactory(&GAgentIF::CreateConfigAgentLink);
        mShell = std::make_shared<ArchiveShell>();
        GApplicationShell::Install(mShell);
        mWindows = std::make_shared<SArchiveWindows>();
        GProgressDialogViewMaker::Install(mWindows);
        mAgent = std::make_unique<FcAgentProcess>();
        ASSERT_TRUE(mAgent->StartService());
        AddNotoFonts();
    }
    void TearDown() override
    {
        GProgressDialogViewMaker::Install(nullptr);
        mController.reset();
        if (mAgent && !mAgent->HasExited())
        {
            mAgent->Signal(SIGTERM);
            (void)mAgent->WaitForExit();
        }
        // An archiver that started the agent again: that one is stopped too.
        bool running = false;
        if (GOrchidraFacade::GetIsCoreAgentProcessRunning(running) == 0 && running)
            (void)CoreAgentController::createMinimumForBackup()->shutdownAgentChangingVault(false, true);
        UiServicesTest::TearDown();
    }
    // A few Noto faces into the vault, through a controller of the main
    // window's kind.
    void AddNotoFonts()
    {
        const fs::path folder = fs::path(FmTestMakeTempFolder("noto")) / "Noto";
        fs::create_directories(folder);
        int copied = 0;
        for (const auto& entry : fs::directory_iterator(kNotoFolder))
            if (entry.path().extension() == ".ttf" && copied++ < 6)
                fs::copy_file(entry.path(), folder / entry.path().filename());
        const auto library = CoreAgentController::create();
        ASSERT_TRUE(library);
        auto workgroup = std::make_shared<WorkgroupProxy>();
        workgroup->setName("Noto");
        CoreAgentController::TError error;
        ASSERT_TRUE(library->addANewLibrary(workgroup, 3, &error));
        const auto done = Observe(AddFontOperation::kNotification_FontAddingDone);
        library->addFontFiles({folder.string()}, workgroup->workgroupID(), std::nullopt, 2, false, false);
        ASSERT_TRUE(TurnUntil([&] { return !done->empty(); }, 100000));
        ASSERT_TRUE(TurnUntil([] { return OperationQueue::sharedInstance()->operationArray().empty(); }, 30000));
        GNotificationCenter::Default().RemoveObserver(this);
    }
    std::string ArchivePath() { return FmTestMakeTempFolder("archives") + "/vault.zip"; }
    bool Contains(const std::string& message)
    {
        const std::vector<std::string> messages = mWindows->Messages();
        return std::find(messages.begin(), messages.end(), message) != messages.end();
    }

    std::shared_ptr<ArchiveShell> mShell;
    std::shared_ptr<SArchiveWindows> mWindows;
    std::unique_ptr<FcAgentProcess> mAgent;
};
}  // namespace

TEST_F(VaultArchiveTest, AnArchiveShowsTheArchiversStepsAndASecondOneIsRefusedMeanwhile)
{
    const std::string archive = ArchivePath();
    mController->archiveVaultToPath(archive, true);
    // The first archiver exists until its dialog has finished.
    mController->archiveVaultToPath(ArchivePath(), true);
    ASSERT_EQ(1u, mAlerts->Shown().size());
    EXPECT_EQ(OrchidraErrors::createCoreAgentErrorWithCode(CoreErrorCodes::kAlreadyInitialized)->message,
              mAlerts->Shown()[0].alert.messageText);
    ASSERT_TRUE(TurnUntil([&] { return mShell->restarts.load() == 1; }, 100000));
    for (const char* step :
         {"VaultArchiveProgressStartMessage", "GVaultArchiver_ShuttingDownCore", "GVaultArchiver_CreatingTempDir",
          "GVaultArchiver_CopyingVault", "GVaultArchiver_Compressing", "GVaultArchiver_RemovingTempDir"})
        EXPECT_TRUE(Contains(step)) << step;
    EXPECT_TRUE(fs::exists(archive));
    EXPECT_EQ(1u, mAlerts->Shown().size());
    EXPECT_EQ(0, mShell->upgrades.load());
    // The dialog asked for the agent again before the restart.
    EXPECT_EQ(1, mShell->launches.load());
}

TEST_F(VaultArchiveTest, AnArchiveThatKeepsTheProgramRunningUpgradesAndContinuesTheStartUp)
{
    const std::string archive = ArchivePath();
    // The backup before an upgrade: the archiver leaves the agent stopped,
    // since no agent opens the database before its upgrade; the continued
    // start-up launches it.
    mController->archiveVaultToPath(archive, false);
    ASSERT_TRUE(TurnUntil([&] { return mShell->continued.load() == 1; }, 100000));
    EXPECT_EQ(1, mShell->upgrades.load());
    EXPECT_EQ(0, mShell->restarts.load());
    EXPECT_TRUE(mAlerts->Shown().empty());
    EXPECT_TRUE(fs::exists(archive));
    EXPECT_TRUE(Contains("GVaultArchiver_Compressing"));
    bool running = false;
    EXPECT_EQ(0u, GOrchidraFacade::GetIsCoreAgentProcessRunning(running));
    EXPECT_FALSE(running);
}

TEST_F(VaultArchiveTest, ACancelledArchiveShowsNothingAndRestarts)
{
    // Cancelled while the archiver waits for the agent to quit, its first
    // step: it stops before the next.
    mWindows->cancelAt = "VaultArchiveProgressStartMessage";
    mController->archiveVaultToPath(ArchivePath(), true);
    ASSERT_TRUE(TurnUntil([&] { return mShell->restarts.load() == 1; }, 100000));
    EXPECT_TRUE(Contains("Cancelling"));
    EXPECT_FALSE(Contains("GVaultArchiver_Compressing"));
    EXPECT_TRUE(mAlerts->Shown().empty());
}

TEST_F(VaultArchiveTest, ATruncatedArchiveIsRefusedOnRestoreAndTheProgramRestarts)
{
    const std::string archive = ArchivePath();
    mController->archiveVaultToPath(archive, true);
    ASSERT_TRUE(TurnUntil([&] { return mShell->restarts.load() == 1; }, 50000));
    fs::resize_file(archive, fs::file_size(archive) / 2);
    mController->restoreArchive(archive);
    ASSERT_TRUE(TurnUntil([&] { return mShell->restarts.load() == 2; }, 50000));
    ASSERT_EQ(1u, mAlerts->Shown().size());
    EXPECT_EQ(GLocalizedStrings::Get("VaultRestoreInvalidArchive"), mAlerts->Shown()[0].alert.messageText);
    EXPECT_TRUE(Contains("VaultRestoreProgressStartMessage"));
}
