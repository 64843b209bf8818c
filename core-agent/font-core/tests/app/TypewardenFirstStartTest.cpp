// The real agent's first start in a new home with a client polling for it
// from the same moment, as scripts/run does: both look for the vault and
// its database at once, and the agent must come up and answer every time.
//
// Each home is a child process of this program with a sandbox of its own:
// it starts the agent and polls as fontctl does (the SDK's start, then a
// handshake). Rounds of 8 homes at a time, in homes whose XDG base folders
// are made, in homes without them, and in homes where another process makes
// the vault folder during the start (as a user's script or a second client
// could); FM_FIRST_START_ROUNDS sets how many (48 make a stress run), a few
// by default.

#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "FcAgentProcess.h"
#include "FmKillChild.h"
#include "FmTestSandbox.h"
#include "GAgentIF.h"
#include "GFileSystem.h"
#include "GKVControlMessages.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSdk.h"

namespace
{
const unsigned kHomesAtATime = 8;
const unsigned kDefaultRounds = 3;
const char* const kNoXdgFoldersVariable = "FM_FIRST_START_NO_XDG_FOLDERS";
// "lo-hi": another process makes the vault folder lo to hi ms after the
// agent starts.
const char* const kVaultMakerVariable = "FM_FIRST_START_VAULT_MAKER_MS";
// Eight agents starting together on a loaded machine.
const auto kAnswerDeadline = std::chrono::seconds(60);

// One poll of the client: the SDK's start, then a handshake with the agent.
bool ClientGetsAnAnswer()
{
    if (GOrchidraSdk::Initialize(GOrchidraConfig::eStandalone, GOrchidraSdk::kDatabaseUpgrade_None, false,
                                 GOrchidraSdk::kSDKHostType_Quillo, 0) != 0)
        return false;
    GAgentIF link;
    if (link.Initialize(GOrchidraConfig::GetClientIPCIdentifier(), GOrchidraConfig::GetAgentIPCReceiverBaseName(),
                        2000) != 0)
        return false;
    GKVMessage_Handshake handshake;
    GKVMessage reply;
    return link.SendMessage(handshake, reply, 10000) == 0 && reply.GetMessageAction() == "success.ok";
}

// After a random wait in the range of kVaultMakerVariable, `mkdir -p` of the
// vault folder, in a process of its own that takes no lock of ours.
std::thread StartVaultMaker(const char* range)
{
    const std::string text(range);
    const unsigned lo = std::stoul(text.substr(0, text.find('-')));
    const unsigned hi = std::stoul(text.substr(text.find('-') + 1));
    std::mt19937 rng(std::random_device{}());
    const unsigned waitMs = std::uniform_int_distribution<unsigned>(lo, hi)(rng);
    // The standalone vault's path, as the user sees it (the product's names
    // depend on a mode this process has not set yet).
    const std::string vault =
        GFileSystem::OSGetUsersDataHomePath() + "/corvanta/Tressory Lumera/Tressory Lumera.lumeravault";
    return std::thread(
        [vault, waitMs]
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
            std::string mkdir = "/bin/mkdir", parents = "-p", path = vault;
            char* argv[] = {mkdir.data(), parents.data(), path.data(), nullptr};
            pid_t pid = -1;
            if (::posix_spawn(&pid, argv[0], nullptr, nullptr, argv, environ) == 0)
                ::waitpid(pid, nullptr, 0);
        });
}
}  // namespace

// The child half: one new home, its agent and a client that starts with it.
// With FM_FIRST_START_NO_XDG_FOLDERS the home's XDG base folders do not
// exist yet, as for a new user: the agent and the client make them.
TEST(TypewardenFirstStartTest, DISABLED_AgentAndClientStartTogetherInANewHome)
{
    if (std::getenv(kNoXdgFoldersVariable) != nullptr)
    {
        const std::string fresh = FmTestSandboxRoot() + "/fresh";
        for (const char* name : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"})
            ::setenv(name, (fresh + "/" + name).c_str(), 1);
    }
    GOrchidraConfig::SetAgentLinkFactory(&GAgentIF::CreateConfigAgentLink);
    std::thread vaultMaker;
    if (const char* range = std::getenv(kVaultMakerVariable))
        vaultMaker = StartVaultMaker(range);
    FcAgentProcess agent;
    if (!agent.Start({"-standalone"}))
    {
        if (vaultMaker.joinable())
            vaultMaker.join();
        FAIL() << "the agent did not start";
    }
    // The client polls once the folder is made: it would otherwise make the
    // vault itself long before the agent looks.
    if (vaultMaker.joinable())
        vaultMaker.join();
    const auto deadline = std::chrono::steady_clock::now() + kAnswerDeadline;
    bool answered = false;
    while (!answered && !agent.HasExited() && std::chrono::steady_clock::now() < deadline)
    {
        answered = ClientGetsAnAnswer();
        if (!answered)
        {
            (void)GOrchidraSdk::ReleaseDatabase();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ASSERT_FALSE(agent.HasExited()) << "the agent ended with status " << agent.WaitForExit();
    ASSERT_TRUE(answered);
    (void)GOrchidraSdk::ReleaseDatabase();
    agent.Signal(SIGTERM);
    EXPECT_EQ(0, agent.WaitForExit());
}

TEST(TypewardenFirstStartTest, EveryAgentOfANewHomeAnswersAClientThatPollsFromItsStart)
{
    const struct
    {
        const char* name;
        std::vector<std::string> env;
    } homeKinds[] = {
        {"XDG folders made", {}},
        {"XDG folders absent", {std::string(kNoXdgFoldersVariable) + "=1"}},
        {"vault folder made by another process at 0-20 ms", {std::string(kVaultMakerVariable) + "=0-20"}},
        {"vault folder made by another process at 20-60 ms", {std::string(kVaultMakerVariable) + "=20-60"}},
    };
    const unsigned rounds = FmRounds("FM_FIRST_START_ROUNDS", kDefaultRounds);
    for (const auto& kind : homeKinds)
        for (unsigned round = 0; round < rounds; ++round)
        {
            std::vector<pid_t> homes;
            for (unsigned i = 0; i < kHomesAtATime; ++i)
            {
                homes.push_back(
                    FmStartChild("TypewardenFirstStartTest.DISABLED_AgentAndClientStartTogetherInANewHome", kind.env));
                ASSERT_GT(homes.back(), 0);
            }
            for (size_t i = 0; i < homes.size(); ++i)
                EXPECT_EQ(0, FmWaitForChild(homes[i])) << kind.name << ", round " << round << ", home " << i;
        }
}
