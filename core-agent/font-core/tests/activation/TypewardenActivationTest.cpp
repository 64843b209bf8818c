// The real agent, started in the test's sandboxed home: activations reach
// every fontconfig client, and temporary ones end when the agent stops.

#include <gtest/gtest.h>

#include <filesystem>

#include "ActivationTestSupport.h"
#include "FcAgentProcess.h"
#include "FmTestWait.h"
#include "FcTestClient.h"
#include "FmTreeWalk.h"
#include "GAgentConstants.h"
#include "GKVControlMessages.h"
#include "GKVMessage_ActivateFonts.h"

namespace
{
// The database the agent made in the sandbox.
std::string AgentDatabase()
{
    (void)GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true);
    const std::string name = GOrchidraConfig::GetDatabaseFileName();
    for (const auto& entry : FmEntriesBelow(FmTestSandboxRoot()))
        if (entry.path().filename() == name)
            return entry.path().string();
    return "";
}

bool Listed(const std::string& file)
{
    char real[PATH_MAX];
    const std::string path = ::realpath(file.c_str(), real) != nullptr ? std::string(real) : file;
    return FreshFontconfigView().faces.count(path + "#0") != 0;
}
}  // namespace

TEST(TypewardenActivationTest, ActivationsReachFontconfigAndTemporaryOnesEndWithTheAgent)
{
    FcAgentProcess agent;
    ASSERT_TRUE(agent.StartService());
    const std::string database = AgentDatabase();
    ASSERT_FALSE(database.empty());
    struct SDatabase : ActivationDatabase
    {
        using ActivationDatabase::AddFace;
        using ActivationDatabase::CloseDatabase;
        using ActivationDatabase::CopyFont;
        using ActivationDatabase::Mode;
        using ActivationDatabase::OpenDatabase;
    } db;
    db.OpenDatabase(database);
    // The real session stand-in: the vault's owner is logged in.
    GTressorySessionManager::SetSharedInstance(nullptr);
    const std::string temporary = db.CopyFont("DejaVuSans.ttf", "Temporary.ttf");
    const std::string permanent = db.CopyFont("DejaVuSerif.ttf", "Permanent.ttf");
    db.AddFace(1, "DejaVuSans", temporary);
    db.AddFace(2, "DejaVuSerif", permanent);

    FcTestClient client;
    GKVMessage reply;
    for (const auto& request : {std::make_pair(1u, "user-temporary"), std::make_pair(2u, "user-permanent")})
    {
        GKVMessage_ActivateFonts activate;
        ASSERT_EQ(0u, activate.SetFontIDs({request.first}));
        ASSERT_EQ(0u, activate.SetActivationMode(request.second));
        ASSERT_TRUE(client.Request(activate, reply, 20000));
        EXPECT_EQ(GAgentConstants::kStrFault_successOK, reply.GetMessageAction());
    }
    EXPECT_TRUE(Listed(temporary));
    EXPECT_TRUE(Listed(permanent));
    EXPECT_EQ(kActivationMode_userTemporary, db.Mode(1));

    GKVMessage_Shutdown shutdown;
    ASSERT_TRUE(client.Request(shutdown, reply, 20000));
    EXPECT_EQ(0, agent.WaitForExit());
    // A stop deactivates everything; the permanent face is parked and comes
    // back with the next start.
    EXPECT_FALSE(Listed(temporary));
    EXPECT_FALSE(Listed(permanent));

    FcAgentProcess next;
    ASSERT_TRUE(next.StartService());
    EXPECT_TRUE(EventuallyTrue([&] { return Listed(permanent); }, 20000));
    EXPECT_FALSE(Listed(temporary));
    db.CloseDatabase();
}
