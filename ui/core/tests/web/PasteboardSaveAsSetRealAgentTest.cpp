// Save-as-set of the sample-template view against the real Typewarden in
// the test's sandbox: one face on two elements and a second face go to the
// agent as the library pane sends a new set (the repeated id included),
// and the database holds one new set with each face once.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include "AddFontOperation.h"
#include "CoreAgentController.h"
#include "FcAgentProcess.h"
#include "FmTestSandbox.h"
#include "GOrchidraSdk.h"
#include "GSqliteDatabaseConnMgr.h"
#include "OperationQueue.h"
#include "OrchidraSchemaTestSupport.h"
#include "PasteboardController.h"
#include "PreviewActivationManager.h"
#include "UiTestSupport.h"
#include "WebTestSupport.h"

using namespace WebFakes;

namespace
{
namespace fs = std::filesystem;

// The library pane's part of the host: the new set goes to the agent as
// the pane sends it.
class AgentSetHost : public FakeHost
{
public:
    // Shared with the fixture, which has to set it, and the inherited workgroup too, before a set
    // is requested: createANewStaticSet uses both without a check.
    std::shared_ptr<CoreAgentController> bridge;
    std::vector<std::shared_ptr<SetProxy>> made;
    // Records the list before sending it, so createdSets holds exactly what the controller asked
    // for even when the request fails. A true result means the request went out without an error,
    // not that the set exists; that is known when the callback puts the proxy into made.
    bool createANewStaticSet(const std::vector<TUInt32>& fontIDs) override
    {
        createdSets.push_back(fontIDs);
        auto set = std::make_shared<SetProxy>();
        CoreAgentController::TError error;
        // The callback keeps a bare pointer to this host, so the host has to be alive whenever the
        // agent's answer is delivered.
        const bool sent = bridge->addAStaticTopLevelSet(
            set, workgroup->workgroupID(), fontIDs,
            [this](const std::shared_ptr<SetProxy>& done) { made.push_back(done); }, &error);
        EXPECT_FALSE(error) << (error ? error->code : 0);
        return sent && !error;
    }
};

class PasteboardSaveAsSetRealAgentTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        // A missing font skips the test here, before the agent, bridge or controller exists.
        // TearDown still runs after a skip, which is why it tests those pointers before using
        // them.
        for (const char* face : {kSans, kSerif})
            if (!fs::exists(face))
                GTEST_SKIP() << "no DejaVu fonts";
        // The function-local static makes Initialize run once per process, however many tests use
        // this fixture; later runs check the stored result again.
        static const TUInt32 started =
            GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, true,
                                     GOrchidraSdk::kSDKHostType_Generic, 0);
        ASSERT_EQ(0u, started);
        // The agent runs before the bridge is created, because the library below is added through
        // the bridge to a live agent.
        mAgent = std::make_unique<FcAgentProcess>();
        ASSERT_TRUE(mAgent->StartService());
        mBridge = CoreAgentController::create();
        ASSERT_TRUE(mBridge);
        auto library = std::make_shared<WorkgroupProxy>();
        library->setName("Templates");
        CoreAgentController::TError error;
        ASSERT_TRUE(mBridge->addANewLibrary(library, 3, &error)) << (error ? error->code : 0);
        library->setWorkgroupType(3);
        // The host gets the same proxy that was just added, so the font import, the set request
        // and the SQL of the test all use one workgroup ID.
        mHost.workgroup = library;
        mHost.bridge = mBridge;

        mSource = std::make_shared<FakeTemplateSource>();
        // The element names company, body and signature are the ones the test passes to
        // webSubstituteFont.
        mSource->Add("letter", "letter/index.html", "Stationery", "Letter", "company",
                     {{"company", "Company"}, {"body", "Body"}, {"signature", "Signature"}});
        mActivations = PreviewActivationManager::create(std::make_shared<FakeActivationBridge>());
        mController = PasteboardController::create(mSource, mActivations, &mHost, &mView);
    }
    // Order matters: the controller goes before the activations and bridge it works with, the
    // operation queue follows, and the agent process ends last, when nothing here needs its
    // answers any more.
    void TearDown() override
    {
        if (mController)
            mController->prepareToBeDeallocated();
        mController.reset();
        if (mActivations)
            mActivations->prepareToBeDeallocated();
        mBridge.reset();
        OperationQueue::prepareToBeDeallocated();
        if (mAgent && !mAgent->HasExited())
        {
            mAgent->Signal(SIGTERM);
            (void)mAgent->WaitForExit();
        }
        mAgent.reset();
        UiServicesTest::TearDown();
    }

    // Copies both faces into a fresh folder, lets the agent import that folder and reads the new
    // IDs from the notification that reports the end. On a timeout the list stays empty, and the
    // caller's size check stops the test.
    std::vector<TUInt32> AddFaces()
    {
        const fs::path folder = fs::path(FmTestMakeTempFolder("faces")) / "DejaVu";
        fs::create_directories(folder);
        for (const char* face : {kSans, kSerif})
            fs::copy_file(face, folder / fs::path(face).filename());
        // Observing starts before the request, so a notification that comes quickly is not missed.
        const auto done = Observe(AddFontOperation::kNotification_FontAddingDone);
        mBridge->addFontFiles({folder.string()}, mHost.workgroup->workgroupID(), std::nullopt, 2, false, true);
        EXPECT_TRUE(TurnUntil([&] { return !done->empty(); }, 100000));
        std::vector<TUInt32> added;
        if (!done->empty() && done->front().userInfo)
            for (const GDictValue& id :
                 *done->front().userInfo->Get(AddFontOperation::kNotification_AddedFontIDs)->GetArray())
                added.push_back(id.GetUInt32());
        return added;
    }

    // Gives -1 without a connection, a value no COUNT returns. If both set counts failed this way,
    // the comparison would still fail, since -1 + 1 is 0.
    static long long Number(const std::string& sql)
    {
        boost::shared_ptr<GSqliteDatabase> db;
        EXPECT_EQ(0u, GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db));
        return db ? QueryNumber(*db, sql) : -1;
    }

    static constexpr const char* kSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static constexpr const char* kSerif = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
    std::unique_ptr<FcAgentProcess> mAgent;
    std::shared_ptr<CoreAgentController> mBridge;
    AgentSetHost mHost;
    FakeWebView mView;
    std::shared_ptr<FakeTemplateSource> mSource;
    std::shared_ptr<PreviewActivationManager> mActivations;
    std::shared_ptr<PasteboardController> mController;
};
}  // namespace

TEST_F(PasteboardSaveAsSetRealAgentTest, AFaceUsedTwiceGoesIntoTheNewSetOnce)
{
    const std::vector<TUInt32> added = AddFaces();
    ASSERT_EQ(2u, added.size());
    const std::string library = std::to_string(mHost.workgroup->workgroupID());
    // Counting beforehand turns the later check into a difference, so sets the library already
    // holds do not disturb it.
    const long long setsBefore = Number("SELECT COUNT(*) FROM FontSet WHERE workgroup_id = " + library);

    mController->showWithMode(PasteboardController::kPreviewMode_Templates);
    mController->templateClicked("letter");
    const auto twice = MakeFont(added[0], "DejaVuSans", "DejaVu Sans");
    mController->webSubstituteFont(twice, "", 30, "company");
    mController->webSubstituteFont(twice, "", 12, "body");
    mController->webSubstituteFont(MakeFont(added[1], "DejaVuSerif", "DejaVu Serif"), "", 12, "signature");
    ASSERT_TRUE(mController->menuState().saveAsSetEnabled);
    mController->saveAsSet();

    ASSERT_EQ(1u, mHost.createdSets.size());
    EXPECT_EQ((std::vector<TUInt32>{added[0], added[0], added[1]}), mHost.createdSets[0]);
    ASSERT_TRUE(TurnUntil([&] { return !mHost.made.empty(); }, 30000));
    // The callback alone is not enough: the queue has to run empty as well before the database is
    // read.
    ASSERT_TRUE(TurnUntil([] { return OperationQueue::sharedInstance()->operationArray().empty(); }, 30000));
    const TUInt32 set = mHost.made[0]->coreAgentID();
    ASSERT_NE(0u, set);
    EXPECT_EQ(setsBefore + 1, Number("SELECT COUNT(*) FROM FontSet WHERE workgroup_id = " + library));
    // The total of 2 together with one row per ID rules out both a doubled face and a foreign one.
    // The string is left open at its end so that the loop can add its own condition.
    const std::string members = "SELECT COUNT(*) FROM FontFaceSet WHERE FontSet_id = " + std::to_string(set);
    EXPECT_EQ(2, Number(members));
    for (const TUInt32 id : added)
        EXPECT_EQ(1, Number(members + " AND FontFace_id = " + std::to_string(id))) << id;
    EXPECT_TRUE(mAlerts->Shown().empty());
}
