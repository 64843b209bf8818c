// The refresh task and the system-fonts library it keeps in step.

#include <gtest/gtest.h>

#include <atomic>

#include "ActivationTestSupport.h"
#include "CoreErrorCodes.h"
#include "FcTestSupport.h"
#include "GActivationHandlers.h"
#include "GFontManagerConstants.h"
#include "GTaskManager.h"

namespace
{
typedef GFontActivationManager M;

class GRefreshFontsTaskTest : public ActivationDatabaseTest
{
protected:
    void SetUp() override
    {
        ActivationDatabaseTest::SetUp();
        UseFakeRegistry();
        m_collaborators = std::make_shared<FakeCollaborators>();
        GActivationCollaborators::Set(m_collaborators);
        ASSERT_EQ(0u, GTaskManager::GetSharedInstance().Start());
    }
    void TearDown() override
    {
        GTaskManager::GetSharedInstance().Stop();
        GActivationCollaborators::Set(nullptr);
        ActivationDatabaseTest::TearDown();
    }
    bool RefreshScheduled()
    {
        return GTaskManager::GetSharedInstance().IsTaskScheduled(GFontManagerConstants::GetTaskID_RefreshFonts());
    }
    std::shared_ptr<FakeCollaborators> m_collaborators;
};
}  // namespace

TEST_F(GRefreshFontsTaskTest, ARequestDuringARefreshRunsItOnceMore)
{
    m_collaborators->bHoldFirst = true;
    ASSERT_EQ(0u, GRefreshFontsTaskHandler::ExecuteNow());
    m_collaborators->entered.Wait();
    // Two requests while it runs: remembered once.
    EXPECT_EQ(0u, GRefreshFontsTaskHandler::ExecuteNow());
    EXPECT_EQ(0u, GRefreshFontsTaskHandler::ExecuteNow());
    EXPECT_TRUE(GRefreshFontsTaskHandler::IsRefreshAgainPending());
    m_collaborators->gate.Open();
    ASSERT_TRUE(EventuallyTrue([&] { return m_collaborators->runs.load() == 2 && !RefreshScheduled(); }));
    EXPECT_FALSE(GRefreshFontsTaskHandler::IsRefreshAgainPending());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(2, m_collaborators->runs.load());
}

TEST_F(GRefreshFontsTaskTest, ARunningRefreshCanBeStopped)
{
    m_collaborators->bHoldFirst = true;
    ASSERT_EQ(0u, GRefreshFontsTaskHandler::ExecuteNow());
    m_collaborators->entered.Wait();
    EXPECT_EQ(0u, GRefreshFontsTaskHandler::StopTask());
    m_collaborators->gate.Open();
    ASSERT_TRUE(EventuallyTrue([&] { return !RefreshScheduled(); }));
    EXPECT_EQ(1, m_collaborators->runs.load());
}

TEST_F(GRefreshFontsTaskTest, SystemFontFilesAreClassifiedAgainstTheLibrary)
{
    Exec("INSERT INTO FontWorkgroup (id, name, type, createdBy, creation_date, modifiedBy, modification_date) "
         "VALUES (4, 'System', '4', '--', '', '--', '');");
    const std::string kept = CopyFont("DejaVuSans.ttf", "Kept.ttf");
    const std::string unreported = CopyFont("DejaVuSerif.ttf", "Unreported.ttf");
    AddFace(1, "Kept", kept, kLocationType_System);
    AddFace(2, "Unreported", unreported, kLocationType_System);
    AddFace(3, "Vanished", m_folder + "/Vanished.ttf", kLocationType_System);
    Exec("INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (1, 4), (2, 4), (3, 4);");
    const std::string fresh = m_folder + "/New.ttf";
    M manager(true);
    std::vector<std::string> toAdd;
    std::vector<std::string> toRemove;
    ASSERT_EQ(0u, manager.ClassifySystemFonts({kept, fresh}, toAdd, toRemove));
    EXPECT_EQ((std::vector<std::string>{fresh}), toAdd);
    EXPECT_EQ((std::vector<std::string>{m_folder + "/Vanished.ttf", unreported}), toRemove);

    EXPECT_EQ(0u, manager.AddSystemFonts({}));
    EXPECT_TRUE(m_collaborators->added.empty());
    ASSERT_EQ(0u, manager.AddSystemFonts(toAdd));
    EXPECT_EQ(toAdd, m_collaborators->added);
    EXPECT_EQ(4u, m_collaborators->addedTo);
    SetActivation(2, kActivationMode_system, 3);
    ASSERT_EQ(0u, manager.RemoveSystemFonts(toRemove));
    EXPECT_EQ((std::vector<TUInt32>{3, 2}), m_collaborators->removed);
    EXPECT_EQ((std::vector<TUInt32>{4}), m_collaborators->removedFrom);
    EXPECT_EQ("{none}", Token(2)) << "activation rows of every user go";
}
