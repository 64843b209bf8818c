// The real agent, started in the test's sandbox over a vault of a first run:
// activations reach every fontconfig client, and temporary ones end when the
// agent stops.

#include <gtest/gtest.h>

#include <filesystem>

#include "ActivationTestSupport.h"
#include "FcAgentProcess.h"
#include "FcTestClient.h"
#include "FcVaultFaces.h"
#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "GAgentConstants.h"
#include "GKVControlMessages.h"
#include "GKVMessage_ActivateFonts.h"
#include "SfTestFonts.h"

namespace
{
bool Listed(const std::string& file)
{
    char real[PATH_MAX];
    const std::string path = ::realpath(file.c_str(), real) != nullptr ? std::string(real) : file;
    return FreshFontconfigView().faces.count(path + "#0") != 0;
}

// A DejaVu file under a PostScript name no system font has: the agent
// records the system's DejaVu faces, which a face of the same name would
// conflict with. The name stored for the face must be this one, as the
// agent finds the face it registered by its name.
std::string RenamedCopy(const std::string& folder, const std::string& dejaVu, const std::string& postScriptName)
{
    const std::string target = folder + "/" + postScriptName + ".ttf";
    SfWriteFile(target, SfWithNameTexts(SfReadFile(SfDejaVuFolder() + "/" + dejaVu),
                                        {{6, std::u32string(postScriptName.begin(), postScriptName.end())}}));
    return target;
}
}  // namespace

TEST(TypewardenActivationTest, ActivationsReachFontconfigAndTemporaryOnesEndWithTheAgent)
{
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
    ASSERT_TRUE(FcLogAgentTasks());
    // The faces go in while no agent runs, after those its first run
    // recorded: a running agent's start-up writes faces of the system's own.
    ASSERT_TRUE(FcMakeVaultWithAFirstRun());
    const std::string folder = FmTestMakeTempFolder("activation");
    const std::string temporary = RenamedCopy(folder, "DejaVuSans.ttf", "TwTemporary");
    const std::string permanent = RenamedCopy(folder, "DejaVuSerif.ttf", "TwPermanent");
    FcVaultFaces vault;
    ASSERT_TRUE(vault.Open());
    const int temporaryID = vault.Add("TwTemporary", temporary, -1);
    const int permanentID = vault.Add("TwPermanent", permanent, -1);
    ASSERT_TRUE(vault.Commit());

    FcAgentProcess agent;
    // Requested once its start tasks have ended, which change what
    // fontconfig lists.
    ASSERT_EQ("", agent.StartServiceAndSettle());
    FcTestClient client;
    GKVMessage reply;
    for (const auto& request : {std::make_pair(temporaryID, "user-temporary"),
                                std::make_pair(permanentID, "user-permanent")})
    {
        GKVMessage_ActivateFonts activate;
        ASSERT_EQ(0u, activate.SetFontIDs({static_cast<TUInt32>(request.first)}));
        ASSERT_EQ(0u, activate.SetActivationMode(request.second));
        ASSERT_TRUE(client.Request(activate, reply, 20000));
        EXPECT_EQ(GAgentConstants::kStrFault_successOK, reply.GetMessageAction()) << request.second;
    }
    EXPECT_TRUE(Listed(temporary));
    EXPECT_TRUE(Listed(permanent));
    EXPECT_EQ(std::to_string(kActivationMode_userTemporary), vault.Mode(temporaryID));
    EXPECT_EQ(std::to_string(kActivationMode_userPermanent), vault.Mode(permanentID));

    GKVMessage_Shutdown shutdown;
    ASSERT_TRUE(client.Request(shutdown, reply, 20000));
    EXPECT_EQ(0, agent.WaitForExit());
    // A stop deactivates everything; the permanent face is parked and comes
    // back with the next start.
    EXPECT_FALSE(Listed(temporary));
    EXPECT_FALSE(Listed(permanent));
    EXPECT_EQ(std::to_string(kActivationMode_inactiveUserPermanent), vault.Mode(permanentID));

    FcAgentProcess next;
    ASSERT_TRUE(next.StartService());
    EXPECT_TRUE(EventuallyTrue([&] { return Listed(permanent); }, 20000));
    EXPECT_FALSE(Listed(temporary));
}
