#include "GAutoActivation.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <map>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>

#include "CoreErrorCodes.h"
#include "FcFakeStartupActivation.h"
#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "GFileSystem.h"
#include "GLogCapture.h"
#include "GOrchidraConfig.h"
#include "GOrchidraPreferences.h"

namespace
{
const char* const kEditor = "/usr/bin/gedit";

// Processes are named by a table instead of /proc.
class FcTableHandler : public OSAutoActivationHandler
{
public:
    std::map<int, std::string> executables;

protected:
    bool OSGetProcessExecutable(int pid, std::string& path) override
    {
        const auto found = executables.find(pid);
        if (found == executables.end())
            return false;
        path = found->second;
        return true;
    }
};

GKVTree Request(int pid, std::initializer_list<std::pair<const char*, const char*>> names)
{
    GKVTree request;
    request.SetValueForKey(GValue(pid), OSAutoActivationHandler::kClientPIDKey);
    for (const auto& name : names)
        request.SetValueForKey(GValue(name.second), name.first);
    return request;
}

GValue::TreePtr NameEntry(int platform, const std::string& bytes)
{
    GValue::TreePtr entry(new GKVTree());
    entry->SetValueForKey(GValue(platform), OSAutoActivationHandler::kPlatformCodeKey);
    entry->SetValueForKey(GValue(0), OSAutoActivationHandler::kScriptCodeKey);
    entry->SetValueForKey(GValue(std::vector<unsigned char>(bytes.begin(), bytes.end())),
                          OSAutoActivationHandler::kNameTableBytesKey);
    return entry;
}

// Sends one request over the auto-activation socket at path, as an
// application's font look-up does.
void SendOverSocket(const std::string& path, const GKVTree& request)
{
    const int fd = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof(address.sun_path), "%s", path.c_str());
    EXPECT_EQ(0, ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)));
    std::ostringstream xml;
    request.WriteToXMLStream(xml, "", false, 0);
    EXPECT_GT(::send(fd, xml.str().data(), xml.str().size(), 0), 0);
    ::close(fd);
}

class AutoActivationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
        GOrchidraPreferences& prefs = GOrchidraPreferences::GetSharedInstance();
        ASSERT_EQ(0u, prefs.SetAutoActivationEnabled(true));
        ASSERT_EQ(0u, prefs.SetAutoActivationWhiteList({kEditor}));
        mActivation = std::make_shared<FcFakeStartupActivation>();
        GStartupActivation::SetShared(mActivation);
        mHandler.executables = {{41, kEditor}, {42, "/usr/bin/other-editor"}};
    }
    void TearDown() override { GStartupActivation::SetShared(nullptr); }

    std::shared_ptr<FcFakeStartupActivation> mActivation;
    FcTableHandler mHandler;
};
}  // namespace

TEST_F(AutoActivationTest, OnlyListedApplicationsGetFontsAndTheNameKindDecides)
{
    struct SCase
    {
        const char* what;
        GKVTree request;
        const char* expectedCall;  // null: nothing activated
    } cases[] = {
        {"listed, PostScript and family: a PostScript request",
         Request(41, {{"font PS name", "Sample-Bold"}, {"font family name", "Sample"}}), "ps:Sample-Bold"},
        {"only the font name: a PostScript request", Request(41, {{"font name", "Sample Bold"}}), "ps:Sample Bold"},
        {"family only", Request(41, {{"font family name", "Sample"}}), "family:Sample"},
        {"not on the list", Request(42, {{"font PS name", "Sample-Bold"}}), nullptr},
        {"no process", Request(0, {{"font PS name", "Sample-Bold"}}), nullptr},
        {"a process that is gone", Request(77, {{"font PS name", "Sample-Bold"}}), nullptr},
        {"no name at all", Request(41, {}), nullptr},
    };
    for (SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        mActivation->ClearCalls();
        mHandler.ResetUnfoundNames();
        mHandler.HandleAutoActivationMessage(c.request);
        const std::vector<std::string> expected =
            c.expectedCall ? std::vector<std::string>{c.expectedCall} : std::vector<std::string>();
        EXPECT_EQ(expected, mActivation->Calls());
    }

    // With the preference off nothing is activated, also for the list.
    ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().SetAutoActivationEnabled(false));
    mActivation->ClearCalls();
    mHandler.HandleAutoActivationMessage(Request(41, {{"font PS name", "Sample-Bold"}}));
    EXPECT_TRUE(mActivation->Calls().empty());
}

TEST_F(AutoActivationTest, UnfoundNamesAreRememberedUntilResetAndFailuresAreNot)
{
    const GKVTree missing = Request(41, {{"font name", "Missing-Regular"}});
    mHandler.HandleAutoActivationMessage(missing);
    mHandler.HandleAutoActivationMessage(missing);
    EXPECT_EQ(std::vector<std::string>{"ps:Missing-Regular"}, mActivation->Calls());
    // The same text as a family is asked for separately.
    mHandler.HandleAutoActivationMessage(Request(41, {{"font family name", "Missing-Regular"}}));
    EXPECT_EQ(2u, mActivation->Calls().size());
    EXPECT_EQ(2u, mHandler.CountUnfoundNames());

    mHandler.ResetUnfoundNames();
    mHandler.HandleAutoActivationMessage(missing);
    EXPECT_EQ(3u, mActivation->Calls().size());

    // Found fonts and failures are not remembered.
    mActivation->Finds("ps:Sample-Bold", {7});
    mActivation->Fails("ps:Broken", CoreErrorCodes::kError);
    mActivation->ClearCalls();
    for (int i = 0; i < 2; ++i)
    {
        mHandler.HandleAutoActivationMessage(Request(41, {{"font PS name", "Sample-Bold"}}));
        mHandler.HandleAutoActivationMessage(Request(41, {{"font PS name", "Broken"}}));
    }
    EXPECT_EQ(4u, mActivation->Calls().size());
}

TEST_F(AutoActivationTest, NameTableRequestsUseTheFirstMacintoshEntry)
{
    GSharedLogCapture log;
    GKVTree request = Request(41, {});
    request.SetValueForKey(GValue(std::vector<GValue::TreePtr>{NameEntry(3, "Ignored"), NameEntry(1, "Caf\x8e-Bold"),
                                                               NameEntry(1, "Second")}),
                           OSAutoActivationHandler::kNameTableEntriesKey);
    mHandler.HandleAutoActivationMessage(request);
    EXPECT_EQ(std::vector<std::string>{"ps:Caf\xc3\xa9-Bold"}, mActivation->Calls());
    EXPECT_EQ(1u, log.CountContaining("Unknown platformCode 3. Can't auto-activate font."));

    mActivation->ClearCalls();
    GKVTree windowsOnly = Request(41, {});
    windowsOnly.SetValueForKey(GValue(std::vector<GValue::TreePtr>{NameEntry(3, "A"), NameEntry(0, "B")}),
                               OSAutoActivationHandler::kNameTableEntriesKey);
    mHandler.HandleAutoActivationMessage(windowsOnly);
    EXPECT_TRUE(mActivation->Calls().empty());
    EXPECT_EQ(1u, log.CountContaining("Unknown platformCode 0."));
}

TEST_F(AutoActivationTest, TheSocketServesThisUsersListedProcessesByTheirRealIdentity)
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(length, 0);
    ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().SetAutoActivationWhiteList(
                      {std::string(self, static_cast<size_t>(length))}));
    ASSERT_EQ(0u, GAutoActivation::OSInstallAutoActivation());
    ASSERT_EQ(0u, GAutoActivation::OSInstallAutoActivation());

    GFileSystemSpec socketFile;
    ASSERT_EQ(0u, GOrchidraConfig::GetRuntimeDataFolderSpec(socketFile));
    socketFile.AppendPathComponent(OSAutoActivationHandler::kSocketName);
    // The pid the body claims is not who asks: this process is. The name
    // is remembered as unfound once the activation has answered, the
    // request's last step.
    ASSERT_TRUE(GAutoActivation::GetInstalledHandler());
    SendOverSocket(socketFile.GetFullPath(), Request(1, {{"font PS name", "Sample-Bold"}}));
    EXPECT_TRUE(EventuallyTrue([&] { return GAutoActivation::GetInstalledHandler()->CountUnfoundNames() == 1; }));
    EXPECT_EQ(std::vector<std::string>{"ps:Sample-Bold"}, mActivation->Calls());

    // Reset reaches the installed handler; removing twice is harmless.
    GAutoActivation::OSResetUnfoundNames();
    EXPECT_EQ(0u, GAutoActivation::GetInstalledHandler()->CountUnfoundNames());
    EXPECT_EQ(0u, GAutoActivation::OSRemoveAutoActivation());
    EXPECT_EQ(0u, GAutoActivation::OSRemoveAutoActivation());
    GAutoActivation::OSResetUnfoundNames();
    EXPECT_FALSE(GFileSystem::OSDoesFileExist(socketFile));
}

// A runtime folder whose path leaves no room for the socket's name in a
// socket address (XDG_RUNTIME_DIR of 81 characters): the socket lies in a
// 0700 folder of the user's under /tmp, one per runtime folder, and serves
// as before.
TEST_F(AutoActivationTest, ARuntimeFolderTooLongForASocketGetsAPrivateShortOne)
{
    char self[PATH_MAX];
    const ssize_t length = ::readlink("/proc/self/exe", self, sizeof(self) - 1);
    ASSERT_GT(length, 0);
    ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().SetAutoActivationWhiteList(
                      {std::string(self, static_cast<size_t>(length))}));
    const std::string previous = std::getenv("XDG_RUNTIME_DIR");
    std::string longRuntime = FmTestMakeTempFolder("rt") + "/";
    longRuntime += std::string(81 - longRuntime.size(), 'r');
    ASSERT_EQ(81u, longRuntime.size());
    ASSERT_EQ(0, ::mkdir(longRuntime.c_str(), 0700));
    ::setenv("XDG_RUNTIME_DIR", longRuntime.c_str(), 1);

    std::string socketPath;
    ASSERT_EQ(0u, OSAutoActivationHandler::SocketPath(socketPath));
    EXPECT_LT(socketPath.size(), sizeof(sockaddr_un::sun_path));
    EXPECT_NE(0u, socketPath.find(longRuntime));
    struct stat folder = {};
    ASSERT_EQ(0, ::lstat(socketPath.substr(0, socketPath.rfind('/')).c_str(), &folder));
    EXPECT_TRUE(S_ISDIR(folder.st_mode));
    EXPECT_EQ(0700u, folder.st_mode & 0777);
    EXPECT_EQ(::geteuid(), folder.st_uid);

    ASSERT_EQ(0u, GAutoActivation::OSInstallAutoActivation());
    SendOverSocket(socketPath, Request(1, {{"font PS name", "Sample-Bold"}}));
    EXPECT_TRUE(EventuallyTrue([&] { return GAutoActivation::GetInstalledHandler()->CountUnfoundNames() == 1; }));
    EXPECT_EQ(0u, GAutoActivation::OSRemoveAutoActivation());
    EXPECT_NE(0, ::access(socketPath.c_str(), F_OK));

    // Another runtime folder of the same length has a socket of its own.
    std::string otherRuntime = longRuntime;
    otherRuntime.back() = 's';
    ASSERT_EQ(0, ::mkdir(otherRuntime.c_str(), 0700));
    ::setenv("XDG_RUNTIME_DIR", otherRuntime.c_str(), 1);
    std::string otherPath;
    EXPECT_EQ(0u, OSAutoActivationHandler::SocketPath(otherPath));
    EXPECT_NE(socketPath, otherPath);
    ::setenv("XDG_RUNTIME_DIR", previous.c_str(), 1);
}

// The socket is its user's alone, and installing it leaves the process's
// umask be: a folder another thread makes meanwhile (the vault's folders of
// an add running beside the agent's start-up) can be entered by its maker.
TEST_F(AutoActivationTest, InstallingTheSocketLeavesTheFoldersOtherThreadsMakeEnterable)
{
    const std::string base = FmTestMakeTempFolder("folders");
    std::atomic<bool> installing{true};
    std::atomic<int> made{0};
    std::vector<std::string> unenterable;
    std::thread maker(
        [&]
        {
            for (int i = 0; installing.load(); ++i)
            {
                const std::string folder = base + "/" + std::to_string(i);
                struct stat st = {};
                if (GFileSystem::OSCreateDirectory(GFileSystemSpec(folder), true) != 0 ||
                    ::stat(folder.c_str(), &st) != 0)
                    continue;
                ++made;
                if ((st.st_mode & 0777) != 0700)
                    unenterable.push_back(folder);
                (void)::rmdir(folder.c_str());
            }
        });
    GFileSystemSpec socketFile;
    EXPECT_EQ(0u, GOrchidraConfig::GetRuntimeDataFolderSpec(socketFile));
    socketFile.AppendPathComponent(OSAutoActivationHandler::kSocketName);
    for (int round = 0; round < 300 && !HasFailure(); ++round)
    {
        EXPECT_EQ(0u, GAutoActivation::OSInstallAutoActivation());
        struct stat st = {};
        EXPECT_EQ(0, ::stat(socketFile.GetFullPath().c_str(), &st));
        EXPECT_EQ(0600u, st.st_mode & 0777);
        EXPECT_EQ(0u, GAutoActivation::OSRemoveAutoActivation());
    }
    installing = false;
    maker.join();
    EXPECT_GT(made.load(), 0);
    EXPECT_TRUE(unenterable.empty()) << unenterable.size() << " folders without their search bit, "
                                     << unenterable.front();
}
