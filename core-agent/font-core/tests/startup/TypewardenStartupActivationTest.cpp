// The real agent in the test's sandbox: what a fontconfig client that starts
// after the agent's start and stop lists.

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

#include "../activation/ActivationTestSupport.h"
#include "FcAgentProcess.h"
#include "FcTestClient.h"
#include "FcVaultFaces.h"
#include "FmTestSandbox.h"
#include "FmAgentTaskLog.h"
#include "FmTestWait.h"
#include "FmTreeWalk.h"
#include "GAgentConstants.h"
#include "GKVMessage_ActivateFonts.h"
#include "GOSFontRegistry.h"
#include "GOrchidraFacade.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"

namespace
{
class TypewardenStartupActivationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
        m_folder = FmTestMakeTempFolder("restart");
        m_permanent = CopyFont("DejaVuSans.ttf", "permanent.ttf", U"Restart Sans", kPermanentName);
        m_temporary = CopyFont("DejaVuSerif.ttf", "temporary.ttf", U"Restart Serif", kTemporaryName);
    }

    // DejaVu's outlines under names no system font has: once the agent has
    // recorded the system's DejaVu faces, a face of theirs would conflict.
    std::string CopyFont(const std::string& dejaVu, const std::string& name, const std::u32string& family,
                         const std::string& postScriptName)
    {
        const std::string target = m_folder + "/" + name;
        const std::u32string ps(postScriptName.begin(), postScriptName.end());
        SfWriteFile(target, SfWithNameTexts(SfReadFile(SfDejaVuFolder() + "/" + dejaVu),
                                            {{1, family}, {16, family}, {4, family + U" Book"}, {6, ps}}));
        return target;
    }

    // The faces of permanent.ttf and temporary.ttf in a library of their
    // own, without activation rows. Their ids follow whatever the agent's
    // earlier runs recorded (the system fonts' sync among them).
    void AddFaces()
    {
        FcVaultFaces vault;
        ASSERT_TRUE(vault.Open());
        // The faces' real PostScript names: tokens come from matching them.
        m_permanentID = vault.Add(kPermanentName, m_permanent, -1);
        m_temporaryID = vault.Add(kTemporaryName, m_temporary, -1);
        ASSERT_TRUE(vault.Commit());
    }

    // Runs the statements on the agent's database while no agent runs.
    void Exec(const std::string& sql)
    {
        GFileSystemSpec vault;
        ASSERT_EQ(0u, GOrchidraFacade::GetFontVaultPath(vault));
        vault.AppendPathComponent(GOrchidraConfig::GetDatabaseFileName());
        GSqliteDatabase db;
        ASSERT_EQ(0u, db.Open(vault, false));
        ASSERT_EQ(0u, db.ExecNonQuery(sql)) << sql;
    }
    std::string Mode(TUInt32 face)
    {
        GFileSystemSpec vault;
        EXPECT_EQ(0u, GOrchidraFacade::GetFontVaultPath(vault));
        vault.AppendPathComponent(GOrchidraConfig::GetDatabaseFileName());
        GSqliteDatabase db;
        EXPECT_EQ(0u, db.Open(vault, false));
        GSqliteResultset rs;
        EXPECT_EQ(0u, db.ExecQuery(&rs, "SELECT status FROM FontActivation WHERE face_id = " + std::to_string(face)));
        char* raw = nullptr;
        if (rs.GetRowCount() == 0 || rs.GetRawValue(0, 0, raw) != 0 || raw == nullptr)
            return "none";
        return raw;
    }

    static bool Lists(const std::string& path) { return FreshFontconfigView().faces.count(path + "#0") != 0; }

    // Whether the agent's log says that its start-up sequence has ended.
    static bool StartupSequenceEnded() { return FmCompletedAgentTasks("startupactivationtask") > 0; }

    void StopAgent(FcAgentProcess& agent)
    {
        agent.Signal(SIGTERM);
        EXPECT_EQ(0, agent.WaitForExit());
    }

    static constexpr const char* kPermanentName = "RestartSans-Book";
    static constexpr const char* kTemporaryName = "RestartSerif-Book";
    std::string m_folder;
    std::string m_permanent;
    std::string m_temporary;
    TUInt32 m_permanentID = 0;
    TUInt32 m_temporaryID = 0;
};
}  // namespace

TEST_F(TypewardenStartupActivationTest, RestartBringsBackPermanentFacesAndNotTemporaryOnes)
{
    {
        // A first run makes the vault and its database.
        FcAgentProcess agent;
        ASSERT_TRUE(agent.StartService());
        StopAgent(agent);
    }
    // The state a stop leaves: the permanent face parked, the temporary one
    // still recorded active.
    ASSERT_NO_FATAL_FAILURE(AddFaces());
    Exec("INSERT INTO FontActivation (face_id, user_id, status, activationID) VALUES (" +
         std::to_string(m_permanentID) + ", 0, '8', 0), (" + std::to_string(m_temporaryID) + ", 0, '3', 7);");
    ASSERT_FALSE(Lists(m_permanent));

    for (int run = 0; run < 2; ++run)
    {
        SCOPED_TRACE(run);
        FcAgentProcess agent;
        ASSERT_TRUE(agent.StartService());
        EXPECT_TRUE(EventuallyTrue([&]() { return Lists(m_permanent); }, 20000));
        EXPECT_FALSE(Lists(m_temporary));
        StopAgent(agent);
        // Every stop here has reason "other": the face is unregistered and
        // parked, and comes back at the next start.
        EXPECT_EQ("8", Mode(m_permanentID));
        EXPECT_EQ("0", Mode(m_temporaryID) == "none" ? "0" : Mode(m_temporaryID));
        EXPECT_FALSE(Lists(m_permanent));
    }
}

TEST_F(TypewardenStartupActivationTest, AnActivationSentAtOnceAfterTheStartOutlivesTheStartupSequence)
{
    {
        FcAgentProcess agent;
        ASSERT_TRUE(agent.StartService());
        StopAgent(agent);
    }
    ASSERT_NO_FATAL_FAILURE(AddFaces());
    // Leftovers in the vault's temporary folder, which the sequence clears
    // before it records the faces it finds active as inactive: the request
    // below arrives while the sequence runs.
    GFileSystemSpec vault;
    ASSERT_EQ(0u, GOrchidraFacade::GetFontVaultPath(vault));
    const std::string leftovers = vault.GetFullPath() + "/temp/left";
    std::filesystem::create_directories(leftovers);
    for (int i = 0; i < 20000; ++i)
        std::ofstream(leftovers + "/" + std::to_string(i));

    // The task manager's log tells when the sequence has ended.
    ASSERT_TRUE(FcLogAgentTasks());

    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    FcTestClient client;
    GKVMessage_ActivateFonts activate;
    ASSERT_EQ(0u, activate.SetFontIDs({m_temporaryID}));
    ASSERT_EQ(0u, activate.SetActivationMode("user-temporary"));
    GKVMessage reply;
    ASSERT_TRUE(client.Request(activate, reply, 60000));
    EXPECT_EQ(GAgentConstants::kStrFault_successOK, reply.GetMessageAction());
    ASSERT_TRUE(EventuallyTrue([] { return StartupSequenceEnded(); }, 60000));
    EXPECT_FALSE(std::filesystem::exists(leftovers));
    // The database and fontconfig agree: active.
    EXPECT_EQ("3", Mode(m_temporaryID));
    EXPECT_TRUE(Lists(m_temporary));
    StopAgent(agent);
}

TEST_F(TypewardenStartupActivationTest, AStartEndsOnlyOnceEveryParkedFaceIsInItsShardsCache)
{
    {
        FcAgentProcess agent;
        ASSERT_TRUE(agent.StartService());
        StopAgent(agent);
    }
    // Parked faces in enough shards that the agent rebuilds their caches in
    // several builder processes.
    constexpr int kFaces = 48;
    std::vector<std::string> files{m_permanent};
    FcVaultFaces vault;
    ASSERT_TRUE(vault.Open());
    for (int i = 0; i < kFaces; ++i)
    {
        if (i != 0)
        {
            files.push_back(m_permanent + "-" + std::to_string(i) + ".ttf");
            std::filesystem::create_hard_link(m_permanent, files.back());
        }
        ASSERT_GT(vault.Add(kPermanentName, files.back(), kActivationMode_inactiveUserPermanent), 0);
    }
    ASSERT_TRUE(vault.Commit());
    // The task manager's log tells when the sequence has ended.
    ASSERT_TRUE(FcLogAgentTasks());

    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    ASSERT_TRUE(EventuallyTrue([] { return StartupSequenceEnded(); }, 60000));
    // Straight away: every file's link and its shard's cache are there.
    GFileSystemSpec active;
    GFileSystemSpec conf;
    ASSERT_EQ(0u, GOSFontRegistry::GetDefaultFolders(active, conf));
    std::map<std::string, std::string> shardOfFile;
    for (const auto& entry : FmEntriesBelow(active.GetFullPath()))
        if (entry.is_symlink())
            shardOfFile[FmLinkTarget(entry.path()).string()] = entry.path().parent_path().string();
    std::set<std::string> shards;
    for (const std::string& file : files)
    {
        const std::string real = std::filesystem::canonical(file).string();
        ASSERT_EQ(1u, shardOfFile.count(real)) << file;
        shards.insert(shardOfFile[real]);
        EXPECT_TRUE(CacheLists(shardOfFile[real], file)) << file;
    }
    EXPECT_GE(shards.size(), 16u);
    StopAgent(agent);
}
