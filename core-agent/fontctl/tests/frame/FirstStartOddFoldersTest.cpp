// First starts of the real Typewarden and fontctl in new homes where one
// folder (or the agent's instance lock) is not as the start expects: a file,
// a link elsewhere, mode 000, another user's. Each start either comes up and
// answers fontctl, or ends at once with one sentence on stderr that names the
// path, and the status the user unit does not restart for; the odd thing is
// left as it was, and once the user has moved it away the next start comes
// up. Both programs run without root's override of file modes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <thread>

#include "FontctlTestSupport.h"

namespace
{
namespace fs = std::filesystem;

const int kStartRefusedStatus = FM_TYPEWARDEN_EXIT_START_REFUSED;
// A refused start ends at once; one that hangs is cut off and fails.
const char* const kRefusalTimeoutSeconds = "60";
// Eight test programs may start agents at the same moment.
const auto kServeDeadline = std::chrono::seconds(60);

// The XDG folders of one new home, put back at the end.
class NewHome
{
public:
    NewHome()
    {
        for (const char* name : kNames)
        {
            const char* value = std::getenv(name);
            mPrevious[name] = value != nullptr ? value : "";
        }
        FmTestUseHomeUnder(FmTestMakeTempFolder("home"));
    }
    ~NewHome()
    {
        for (const auto& [name, value] : mPrevious)
            ::setenv(name.c_str(), value.c_str(), 1);
    }
    static std::string Env(const char* name) { return std::getenv(name); }

private:
    static constexpr const char* kNames[] = {"HOME",           "XDG_DATA_HOME",   "XDG_CONFIG_HOME", "XDG_STATE_HOME",
                                             "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"};
    std::map<std::string, std::string> mPrevious;
};

std::string RuntimeFolder()
{
    return NewHome::Env("XDG_RUNTIME_DIR") + "/corvanta";
}
std::string DataFolder()
{
    return NewHome::Env("XDG_DATA_HOME") + "/corvanta/Tressory Lumera";
}
std::string VaultFolder()
{
    return DataFolder() + "/Tressory Lumera.lumeravault";
}

// What a path is, and what lies in it: compared before and after a start.
std::string Describe(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0)
        return "nothing";
    std::ostringstream text;
    text << std::oct << st.st_mode << " uid " << std::dec << st.st_uid;
    if (S_ISLNK(st.st_mode))
        text << " -> " << fs::read_symlink(path).string();
    else if (S_ISREG(st.st_mode))
        text << " size " << st.st_size;
    else if (S_ISDIR(st.st_mode))
    {
        // Read as root can: a mode 000 folder is shown as it is.
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(path, error))
            text << ' ' << entry.path().filename().string();
    }
    return text.str();
}

void MakeFolder(const std::string& path, mode_t mode = 0700)
{
    fs::create_directories(path);
    ::chmod(path.c_str(), mode);
}
void MakeFile(const std::string& path, mode_t mode = 0600)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path) << "not what the start expects\n";
    ::chmod(path.c_str(), mode);
}
void MakeLinkElsewhere(const std::string& path)
{
    const std::string target = FmTestMakeTempFolder("elsewhere");
    fs::create_directories(fs::path(path).parent_path());
    fs::create_directory_symlink(target, path);
}
// Another user's folder or file: nobody's, as a user meets a stranger's.
void GiveToNobody(const std::string& path)
{
    ASSERT_EQ(0, ::chown(path.c_str(), 65534, 65534)) << path;
}

enum class EOdd
{
    kFile,
    kLinkElsewhere,
    kMode000,
    kNobodys,
    kEmptyFolder,
    kFolderOfOtherFiles,
};

void MakeOdd(EOdd odd, const std::string& path, bool aFile)
{
    switch (odd)
    {
        case EOdd::kFile:
            if (aFile)
                MakeFolder(path);  // a folder where the lock file belongs
            else
                MakeFile(path);
            break;
        case EOdd::kLinkElsewhere:
            MakeLinkElsewhere(path);
            break;
        case EOdd::kMode000:
            if (aFile)
                MakeFile(path, 0);
            else
                MakeFolder(path, 0);
            break;
        case EOdd::kNobodys:
            if (aFile)
                MakeFile(path);
            else
                MakeFolder(path);
            GiveToNobody(path);
            break;
        case EOdd::kEmptyFolder:
            MakeFolder(path);
            break;
        case EOdd::kFolderOfOtherFiles:
            MakeFile(path + "/notes.txt");
            break;
    }
}

struct SCase
{
    const char* name;
    std::function<std::string()> path;
    bool aFile;  // the place is a file (the instance lock), else a folder
    EOdd odd;
    bool comesUp;
};

SRun RunAsItsOwnerWithin(std::vector<std::string> words)
{
    words.insert(words.begin(), {"/usr/bin/timeout", "-s", "KILL", kRefusalTimeoutSeconds});
    return RunFontctlProgram(FcWithoutFileOverride(words), nullptr);
}

// The agent of a start that should come up: serves fontctl, then ends
// cleanly at SIGTERM. Its stderr is kept for the failure message.
void ExpectComesUpAndServes(const SCase& c)
{
    const std::string errPath = FmTestMakeTempFolder("agent") + "/err";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const pid_t agent = SpawnFontctlProgram(FcWithoutFileOverride({FM_TYPEWARDEN_PATH, "-standalone"}), &actions);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_GT(agent, 0) << c.name;

    SRun handshake;
    int status = 0;
    bool exited = false;
    const auto deadline = std::chrono::steady_clock::now() + kServeDeadline;
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (::waitpid(agent, &status, WNOHANG) == agent)
        {
            exited = true;
            break;
        }
        handshake = RunFontctlAsItsOwner({"-handshake"});
        if (handshake.status == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_FALSE(exited) << c.name << ": the agent ended with status " << WEXITSTATUS(status) << ": " << Slurp(errPath);
    EXPECT_EQ(0, handshake.status) << c.name << ": " << handshake.out << handshake.err;
    if (!exited)
    {
        ::kill(agent, SIGTERM);
        ::waitpid(agent, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": " << status;
    }
}

// One line on stderr, naming the path, and nothing on stdout.
void ExpectOneSentenceNaming(const SRun& run, const std::string& path, const std::string& what)
{
    EXPECT_NE(std::string::npos, run.err.find(path)) << what << ": " << run.err;
    EXPECT_EQ(1, std::count(run.err.begin(), run.err.end(), '\n')) << what << ": " << run.err;
    EXPECT_TRUE(run.err.find(" cannot start: ") != std::string::npos) << what << ": " << run.err;
    EXPECT_TRUE(run.err.find("then start it again.") != std::string::npos) << what << ": " << run.err;
    EXPECT_EQ("", run.out) << what;
}

TEST(FirstStartOddFoldersTest, EachStartComesUpOrSaysWhichPathStopsItAndChangesNothing)
{
    const auto runtime = [] { return RuntimeFolder(); };
    const auto lock = [] { return RuntimeFolder() + "/Typewarden_agent"; };
    const auto settings = [] { return NewHome::Env("XDG_CONFIG_HOME") + "/corvanta"; };
    const auto data = [] { return DataFolder(); };
    const auto vault = [] { return VaultFolder(); };
    const auto logs = [] { return NewHome::Env("XDG_STATE_HOME") + "/corvanta/logs"; };
    const auto confd = [] { return NewHome::Env("XDG_CONFIG_HOME") + "/fontconfig/conf.d"; };
    const SCase cases[] = {
        {"an empty vault folder", vault, false, EOdd::kEmptyFolder, true},
        {"a vault folder of other files", vault, false, EOdd::kFolderOfOtherFiles, false},
        {"the vault a file", vault, false, EOdd::kFile, false},
        {"the vault a link to an empty folder", vault, false, EOdd::kLinkElsewhere, true},
        {"the vault mode 000", vault, false, EOdd::kMode000, false},
        {"the vault nobody's", vault, false, EOdd::kNobodys, false},
        {"the runtime folder a file", runtime, false, EOdd::kFile, false},
        {"the runtime folder a link", runtime, false, EOdd::kLinkElsewhere, false},
        {"the runtime folder mode 000", runtime, false, EOdd::kMode000, false},
        {"the runtime folder nobody's", runtime, false, EOdd::kNobodys, false},
        {"the instance lock a folder", lock, true, EOdd::kFile, false},
        {"the instance lock a link", lock, true, EOdd::kLinkElsewhere, false},
        {"the instance lock mode 000", lock, true, EOdd::kMode000, false},
        {"the instance lock nobody's", lock, true, EOdd::kNobodys, false},
        {"the data folder a file", data, false, EOdd::kFile, false},
        {"the data folder a link", data, false, EOdd::kLinkElsewhere, true},
        {"the data folder mode 000", data, false, EOdd::kMode000, false},
        {"the data folder nobody's", data, false, EOdd::kNobodys, false},
        {"the settings folder a file", settings, false, EOdd::kFile, false},
        {"the settings folder a link", settings, false, EOdd::kLinkElsewhere, true},
        {"the settings folder mode 000", settings, false, EOdd::kMode000, false},
        {"the settings folder nobody's", settings, false, EOdd::kNobodys, false},
        // Without a log or conf.d folder the agent still serves; what its
        // actions then say is theirs to tell.
        {"the log folder a file", logs, false, EOdd::kFile, true},
        {"the log folder a link", logs, false, EOdd::kLinkElsewhere, true},
        {"the log folder mode 000", logs, false, EOdd::kMode000, true},
        {"the log folder nobody's", logs, false, EOdd::kNobodys, true},
        {"conf.d a file", confd, false, EOdd::kFile, true},
        {"conf.d a link", confd, false, EOdd::kLinkElsewhere, true},
        {"conf.d mode 000", confd, false, EOdd::kMode000, true},
        {"conf.d nobody's", confd, false, EOdd::kNobodys, true},
    };
    for (const SCase& c : cases)
    {
        NewHome home;
        const std::string path = c.path();
        if (c.aFile)
            MakeFolder(RuntimeFolder());
        MakeOdd(c.odd, path, c.aFile);
        const std::string before = Describe(path);

        if (c.comesUp)
            ExpectComesUpAndServes(c);
        else
        {
            const SRun agent = RunAsItsOwnerWithin({FM_TYPEWARDEN_PATH, "-standalone"});
            EXPECT_EQ(kStartRefusedStatus, agent.status) << c.name << ": " << agent.err;
            ExpectOneSentenceNaming(agent, path, std::string(c.name) + ", Typewarden");
            // The log has it too, also when the start ended before its log
            // was opened (the runtime folder, the instance lock).
            const std::string log =
                Slurp(NewHome::Env("XDG_STATE_HOME") + "/corvanta/logs/Tressory Lumera Logs/Typewarden.log");
            EXPECT_NE(std::string::npos, log.find(agent.err.substr(0, agent.err.size() - 1))) << c.name << log;
            const SRun fontctl = RunAsItsOwnerWithin({FM_FONTCTL_PATH, "-handshake"});
            if (c.aFile)
            {
                // fontctl takes no instance lock: it finds no agent to ask.
                EXPECT_EQ(1, fontctl.status) << c.name << ": " << fontctl.out << fontctl.err;
                EXPECT_NE(std::string::npos, fontctl.err.find("Typewarden is not running")) << c.name;
            }
            else
            {
                EXPECT_EQ(255, fontctl.status) << c.name << ": " << fontctl.out << fontctl.err;
                ExpectOneSentenceNaming(fontctl, path, std::string(c.name) + ", fontctl");
            }
        }
        // The user's odd thing stays as it was (a link keeps its target);
        // an empty vault folder is now the vault.
        if (c.odd == EOdd::kEmptyFolder)
            EXPECT_TRUE(fs::exists(path + "/TressoryLumera.db")) << c.name;
        else
            EXPECT_EQ(before, Describe(path)) << c.name;
        // Done as the sentence says, the next start comes up.
        if (!c.comesUp)
        {
            ::chmod(path.c_str(), 0700);
            fs::remove_all(path);
            ExpectComesUpAndServes(c);
        }
    }
}

}  // namespace
