// Starts of the real Typewarden and fontctl in new homes where one folder
// (or the agent's instance lock) is not as the start expects: a file, a link
// elsewhere, mode 000, another user's; and in established homes whose font
// database (or its log or index) is odd, or where a disk is full or mounted
// read-only. Each start either comes up and answers fontctl, or ends at once
// with one sentence on stderr that names the path, and the status the user
// unit does not restart for; the odd thing is left as it was, the refused
// start leaves nothing behind, and once the user has done what the sentence
// says the next start comes up. Both programs run without root's override
// of file modes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/types.h>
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
#include <regex>
#include <sstream>
#include <thread>

#include "FcAgentProcess.h"
#include "FmAgentTaskLog.h"
#include "FmScopedEnv.h"
#include "FmSmallDisk.h"
#include "FontctlTestSupport.h"
#include "GOrchidraConfig.h"
#include "SfTestFonts.h"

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
std::string SettingsFolder()
{
    return NewHome::Env("XDG_CONFIG_HOME") + "/corvanta";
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
    // For files of an established vault, done to the file itself.
    kMode0444,
    kDanglingLink,
    kLinkToNobodysFile,
    // A link to the file itself, moved elsewhere (a file made when it was
    // missing), the user's own.
    kLinkToOwnFile,
    kReadOnlyMount,
    // A full tmpfs mounted at the folder (with what was in it).
    kFullDisk,
};

// Mounts of this test process, in a mount namespace of its own: none
// reaches the machine, and they go with the process.
bool PrivateMounts()
{
    static const bool sPrivate = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                                 ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    return sPrivate;
}

// A small tmpfs over the folder, holding a copy of what the folder held,
// then filled up to the last byte by one file, "filler", which then gives
// back leaveFree bytes.
void MountFullDisk(const std::string& folder, off_t leaveFree = 0)
{
    const std::string kept = FmTestMakeTempFolder("kept");
    if (fs::exists(folder))
        for (const auto& entry : fs::directory_iterator(folder))
            fs::rename(entry.path(), kept + "/" + entry.path().filename().string());
    fs::create_directories(folder);
    ASSERT_EQ(0, ::mount("tmpfs", folder.c_str(), "tmpfs", 0, "size=8m,mode=0700")) << folder;
    for (const auto& entry : fs::directory_iterator(kept))
        fs::copy(entry.path(), folder + "/" + entry.path().filename().string(), fs::copy_options::recursive);
    const int fd = ::open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const std::vector<char> block(64 * 1024, 'x');
    size_t size = block.size();
    while (size > 0)
    {
        if (::write(fd, block.data(), size) < 0)
            size /= 2;
    }
    struct stat st;
    ASSERT_EQ(0, ::fstat(fd, &st));
    ASSERT_EQ(0, ::ftruncate(fd, st.st_size > leaveFree ? st.st_size - leaveFree : 0));
    ::close(fd);
}

void MakeOdd(EOdd odd, const std::string& path, bool aFile)
{
    switch (odd)
    {
        case EOdd::kMode0444:
            ASSERT_EQ(0, ::chmod(path.c_str(), 0444)) << path;
            break;
        case EOdd::kDanglingLink:
            fs::create_symlink(FmTestMakeTempFolder("gone") + "/nothing/" + fs::path(path).filename().string(), path);
            break;
        case EOdd::kLinkToNobodysFile:
        case EOdd::kLinkToOwnFile:
        {
            const std::string target = FmTestMakeTempFolder("elsewhere") + "/" + fs::path(path).filename().string();
            if (fs::exists(path))
                fs::rename(path, target);
            else
                MakeFile(target);
            if (odd == EOdd::kLinkToNobodysFile)
                GiveToNobody(target);
            fs::create_symlink(target, path);
            break;
        }
        case EOdd::kReadOnlyMount:
            ASSERT_EQ(0, ::mount(path.c_str(), path.c_str(), nullptr, MS_BIND, nullptr)) << path;
            ASSERT_EQ(0, ::mount(nullptr, path.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr)) << path;
            break;
        case EOdd::kFullDisk:
            MountFullDisk(path);
            break;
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
            if (aFile && fs::exists(path))
                ::chmod(path.c_str(), 0);
            else if (aFile)
                MakeFile(path, 0);
            else
                MakeFolder(path, 0);
            break;
        case EOdd::kNobodys:
            if (aFile && !fs::exists(path))
                MakeFile(path);
            else if (!aFile)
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
    // The home has had a first start (the vault and its database are
    // there); a file of it the odd thing replaces is kept aside.
    bool established = false;
};

SRun RunAsItsOwnerWithin(std::vector<std::string> words)
{
    words.insert(words.begin(), {"/usr/bin/timeout", "-s", "KILL", kRefusalTimeoutSeconds});
    return RunFontctlProgram(FcWithoutFileOverride(words), nullptr);
}

// The agent started with its stderr into errPath, until it answers a
// handshake (handshake then succeeded) or ends (true, status set); 0 when
// it could not be started.
struct SStartedAgent
{
    pid_t pid = 0;
    bool exited = false;
    int status = 0;
    SRun handshake;
    // The peak of its resident memory, once it has ended.
    long maxResidentKB = 0;
};
SStartedAgent StartAgentUntilItServesOrEnds(const std::string& errPath)
{
    SStartedAgent started;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    started.pid = SpawnFontctlProgram(FcWithoutFileOverride({FM_TYPEWARDEN_PATH, "-standalone"}), &actions);
    posix_spawn_file_actions_destroy(&actions);
    const auto deadline = std::chrono::steady_clock::now() + kServeDeadline;
    while (started.pid > 0 && std::chrono::steady_clock::now() < deadline)
    {
        struct rusage usage;
        if (::wait4(started.pid, &started.status, WNOHANG, &usage) == started.pid)
        {
            started.exited = true;
            started.maxResidentKB = usage.ru_maxrss;
            break;
        }
        started.handshake = RunFontctlAsItsOwner({"-handshake"});
        if (started.handshake.status == 0)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return started;
}

// The agent of a start that should come up: serves fontctl (and
// whileServing's checks), then ends cleanly at SIGTERM. Its stderr is kept
// for the failure message.
void ExpectComesUpAndServes(const SCase& c, const std::function<void()>& whileServing = {},
                            std::string* agentErr = nullptr)
{
    const std::string errPath = FmTestMakeTempFolder("agent") + "/err";
    const SStartedAgent started = StartAgentUntilItServesOrEnds(errPath);
    const pid_t agent = started.pid;
    ASSERT_GT(agent, 0) << c.name;
    const SRun& handshake = started.handshake;
    int status = started.status;
    const bool exited = started.exited;
    EXPECT_FALSE(exited) << c.name << ": the agent ended with status " << WEXITSTATUS(status) << ": " << Slurp(errPath);
    EXPECT_EQ(0, handshake.status) << c.name << ": " << handshake.out << handshake.err;
    if (!exited && handshake.status == 0 && whileServing)
        whileServing();
    if (!exited)
    {
        ::kill(agent, SIGTERM);
        ::waitpid(agent, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << c.name << ": " << status;
    }
    if (agentErr != nullptr)
        *agentErr = Slurp(errPath);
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

// A start of the agent as its owner in this home: refused, with the one
// sentence naming the path and saying why (the path followed by says).
void ExpectTheStartRefused(const std::string& path, const std::string& what, const std::string& says)
{
    const SRun agent = RunAsItsOwnerWithin({FM_TYPEWARDEN_PATH, "-standalone"});
    EXPECT_EQ(kStartRefusedStatus, agent.status) << agent.err;
    ExpectOneSentenceNaming(agent, path, what);
    EXPECT_NE(std::string::npos, agent.err.find(path + says)) << agent.err;
}

// fontctl of a refused start: the same sentence and status 255, or, where
// its own start needs nothing the agent's does (the instance lock), no
// agent to ask, said with the hint and then the sentence.
void ExpectFontctlSays(const SCase& c, const std::string& path)
{
    const SRun fontctl = RunAsItsOwnerWithin({FM_FONTCTL_PATH, "-handshake"});
    const std::string what = std::string(c.name) + ", fontctl";
    if (fontctl.status == 255)
    {
        ExpectOneSentenceNaming(fontctl, path, what);
        return;
    }
    EXPECT_EQ(1, fontctl.status) << what << ": " << fontctl.out << fontctl.err;
    EXPECT_NE(std::string::npos, fontctl.err.find("Typewarden is not running")) << what << ": " << fontctl.err;
    EXPECT_NE(std::string::npos, fontctl.err.find("Typewarden cannot start: ")) << what << ": " << fontctl.err;
    EXPECT_NE(std::string::npos, fontctl.err.find(path)) << what << ": " << fontctl.err;
}

// What the sentence says to do, done: the odd thing moved away (the kept
// file put back), the mode or owner put right, the mount gone, space freed.
void UndoOdd(const SCase& c, const std::string& path, const std::string& kept)
{
    switch (c.odd)
    {
        case EOdd::kMode000:
        case EOdd::kMode0444:
            if (c.established)
            {
                ::chmod(path.c_str(), 0600);
                return;
            }
            break;
        case EOdd::kNobodys:
            if (c.established)
            {
                ASSERT_EQ(0, ::chown(path.c_str(), ::geteuid(), ::getegid())) << path;
                return;
            }
            break;
        case EOdd::kReadOnlyMount:
            ASSERT_EQ(0, ::umount2(path.c_str(), MNT_DETACH)) << path;
            return;
        case EOdd::kFullDisk:
            fs::remove(path + "/filler");
            return;
        default:
            break;
    }
    ::chmod(path.c_str(), 0700);
    fs::remove_all(path);
    if (!kept.empty())
        fs::rename(kept, path);
}

const char* const kLibraryInTheLog = "Kept in the log";

// An agent that made a library and was killed: its write-ahead log holds
// the library, not yet in the database file, beside the index.
void KillAnAgentAfterAWrite(const SCase& c)
{
    const pid_t agent = SpawnFontctlProgram(FcWithoutFileOverride({FM_TYPEWARDEN_PATH, "-standalone"}), nullptr);
    ASSERT_GT(agent, 0) << c.name;
    SRun made;
    const auto deadline = std::chrono::steady_clock::now() + kServeDeadline;
    while (std::chrono::steady_clock::now() < deadline &&
           (made = RunFontctlAsItsOwner({"-createWorkgroup", std::string("name=") + kLibraryInTheLog})).status != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(0, made.status) << c.name << ": " << made.out << made.err;
    ::kill(agent, SIGKILL);
    ::waitpid(agent, nullptr, 0);
}

// The files a refused start made in folder that were not in names: none
// may be one the user cannot write, which would stop the next start.
std::vector<std::string> UnwritableNewFiles(const std::string& folder, const std::vector<std::string>& names)
{
    std::vector<std::string> unwritable;
    for (const std::string& name : FmTestFolderNames(folder))
    {
        struct stat st;
        if (std::find(names.begin(), names.end(), name) == names.end() &&
            ::lstat((folder + "/" + name).c_str(), &st) == 0 &&
            (st.st_uid != ::geteuid() || (st.st_mode & 0600) != 0600))
            unwritable.push_back(name);
    }
    return unwritable;
}

bool IsLogOrIndex(const std::string& path)
{
    return path.size() > 4 &&
           (path.compare(path.size() - 4, 4, "-wal") == 0 || path.compare(path.size() - 4, 4, "-shm") == 0);
}

void WalkCase(const SCase& c)
{
    NewHome home;
    const std::string path = c.path();
    std::string kept;
    if (c.established)
    {
        ExpectComesUpAndServes(c);
        if (IsLogOrIndex(path))
            KillAnAgentAfterAWrite(c);
        // A file the odd thing stands in for goes aside, for the fix.
        const bool replaces = c.odd == EOdd::kFile || c.odd == EOdd::kDanglingLink ||
                              c.odd == EOdd::kLinkToNobodysFile || c.odd == EOdd::kLinkToOwnFile;
        if (replaces && fs::exists(path))
        {
            kept = FmTestMakeTempFolder("kept") + "/" + fs::path(path).filename().string();
            if (c.odd == EOdd::kLinkToNobodysFile || c.odd == EOdd::kLinkToOwnFile)
                fs::copy_file(path, kept);
            else
                fs::rename(path, kept);
        }
    }
    else if (c.aFile)
        MakeFolder(RuntimeFolder());
    MakeOdd(c.odd, path, c.aFile);
    if (::testing::Test::HasFatalFailure())
        return;
    const std::string before = Describe(path);
    // What a link at the place leads to, a file's byte for byte.
    const std::string linkTarget = fs::is_symlink(path) ? fs::read_symlink(path).string() : std::string();
    const auto targetNow = [&]
    { return Describe(linkTarget) + (fs::is_regular_file(linkTarget) ? Slurp(linkTarget) : std::string()); };
    const std::string targetBefore = linkTarget.empty() ? std::string() : targetNow();
    const std::vector<std::string> namesBefore = FmTestFolderNames(path);
    const std::string folder = fs::path(path).parent_path().string();
    const std::vector<std::string> folderBefore = FmTestFolderNames(folder);
    // The start may make fontconfig's folders to ask fontconfig about them.
    std::error_code noFolder;
    const std::string fontconfigFolder = NewHome::Env("XDG_CONFIG_HOME") + "/fontconfig";
    const bool fontconfigFolderBefore = fs::exists(fs::symlink_status(fontconfigFolder, noFolder));

    if (c.comesUp)
    {
        ExpectComesUpAndServes(c);
        if (c.established)
        {
            struct stat st;
            if (::lstat(path.c_str(), &st) == 0)
            {
                EXPECT_EQ(0600u, st.st_mode & 0777) << c.name;
            }
        }
    }
    else
    {
        const SRun agent = RunAsItsOwnerWithin({FM_TYPEWARDEN_PATH, "-standalone"});
        EXPECT_EQ(kStartRefusedStatus, agent.status) << c.name << ": " << agent.err;
        ExpectOneSentenceNaming(agent, path, std::string(c.name) + ", Typewarden");
        // The log has it too, also when the start ended before its log
        // was opened (the runtime folder, the instance lock); but not in a
        // log folder that another user may change.
        const std::string logs = NewHome::Env("XDG_STATE_HOME") + "/corvanta/logs";
        const std::string log = Slurp(logs + "/Tressory Lumera Logs/Typewarden.log");
        if (path.compare(0, logs.size(), logs) != 0)
        {
            EXPECT_NE(std::string::npos, log.find(agent.err.substr(0, agent.err.size() - 1))) << c.name << log;
        }
        else
        {
            EXPECT_EQ("", log) << c.name;
        }
        ExpectFontctlSays(c, path);
        // Nothing the refused starts made stands in the next one's way,
        // and they leave no folder of their own making in the user's set-up.
        EXPECT_EQ(std::vector<std::string>(), UnwritableNewFiles(folder, folderBefore)) << c.name;
        if (!fontconfigFolderBefore)
        {
            EXPECT_FALSE(fs::exists(fs::symlink_status(fontconfigFolder, noFolder)))
                << c.name << ": the refused start made " << fontconfigFolder;
        }
        EXPECT_EQ(std::vector<std::string>(), UnwritableNewFiles(path, namesBefore)) << c.name;
    }
    // The user's odd thing stays as it was (a link keeps its target);
    // an empty vault folder is now the vault, and a log or index of the
    // user's is the user's to write again, the library in it kept.
    const auto libraryKept = [&]
    {
        const SRun libraries = RunFontctlAsItsOwner({"-getWorkgroups"});
        EXPECT_NE(std::string::npos, libraries.out.find(kLibraryInTheLog)) << c.name << ": " << libraries.out;
    };
    if (c.odd == EOdd::kEmptyFolder)
        EXPECT_TRUE(fs::exists(path + "/TressoryLumera.db")) << c.name;
    else if (c.odd == EOdd::kFullDisk)
    {
        // The refused start may have begun its files there, all writable.
        const std::vector<std::string> names = FmTestFolderNames(path);
        for (const std::string& name : namesBefore)
            EXPECT_NE(names.end(), std::find(names.begin(), names.end(), name)) << c.name << ": " << name;
    }
    else if (!(c.comesUp && c.established))
    {
        EXPECT_EQ(before, Describe(path)) << c.name;
        // A start that comes up uses the folder a link leads to.
        if (!linkTarget.empty() && !c.comesUp)
        {
            EXPECT_EQ(targetBefore, targetNow()) << c.name;
        }
    }
    else
        ExpectComesUpAndServes(c, libraryKept);
    // Done as the sentence says, the next start comes up.
    if (!c.comesUp)
    {
        UndoOdd(c, path, kept);
        ExpectComesUpAndServes(c, IsLogOrIndex(path) ? std::function<void()>(libraryKept) : std::function<void()>());
    }
    if (c.odd == EOdd::kFullDisk)
    {
        EXPECT_EQ(0, ::umount2(path.c_str(), MNT_DETACH)) << c.name;
    }
}

TEST(FirstStartOddFoldersTest, EachStartComesUpOrSaysWhichPathStopsItAndChangesNothing)
{
    const auto runtime = RuntimeFolder;
    const auto lock = [] { return RuntimeFolder() + "/Typewarden_agent"; };
    const auto settings = SettingsFolder;
    const auto data = DataFolder;
    const auto vault = VaultFolder;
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
        // actions then say is theirs to tell. Another user's there could
        // read or redirect the log, or list fonts of theirs as the user's.
        {"the log folder a file", logs, false, EOdd::kFile, true},
        {"the log folder a link", logs, false, EOdd::kLinkElsewhere, true},
        {"the log folder mode 000", logs, false, EOdd::kMode000, true},
        {"the log folder nobody's", logs, false, EOdd::kNobodys, false},
        {"conf.d a file", confd, false, EOdd::kFile, true},
        {"conf.d a link", confd, false, EOdd::kLinkElsewhere, true},
        {"conf.d mode 000", confd, false, EOdd::kMode000, true},
        {"conf.d nobody's", confd, false, EOdd::kNobodys, false},
    };
    for (const SCase& c : cases)
        WalkCase(c);
}

// The vault's database file, its log and index in established homes, and
// full or read-only disks: a refused start leaves no file behind (a
// read-only database gains no log or index it cannot write), and the fix
// the sentence names (chmod, chown, unmount, free space) is enough.
TEST(FirstStartOddFoldersTest, DatabaseFilesAndDisksComeUpOrSayWhichPathStopsTheStart)
{
    const auto runtime = RuntimeFolder;
    const auto settings = SettingsFolder;
    const auto data = DataFolder;
    const auto vault = VaultFolder;
    const auto database = [] { return VaultFolder() + "/TressoryLumera.db"; };
    const auto wal = [] { return VaultFolder() + "/TressoryLumera.db-wal"; };
    const auto shm = [] { return VaultFolder() + "/TressoryLumera.db-shm"; };
    const SCase cases[] = {
        {"the database a folder", database, true, EOdd::kFile, false, true},
        {"the database mode 000", database, true, EOdd::kMode000, false, true},
        {"the database mode 0444", database, true, EOdd::kMode0444, false, true},
        {"the database nobody's", database, true, EOdd::kNobodys, false, true},
        {"the database a read-only mount", database, true, EOdd::kReadOnlyMount, false, true},
        {"the vault a read-only mount", vault, false, EOdd::kReadOnlyMount, false, true},
        {"the active folder a read-only mount", [] { return DataFolder() + "/active"; }, false, EOdd::kReadOnlyMount,
         false, true},
        // Left by a start that met a read-only database: taken over.
        {"the database's log mode 0444", wal, true, EOdd::kMode0444, true, true},
        {"the database's index mode 0444", shm, true, EOdd::kMode0444, true, true},
        {"the database's log nobody's", wal, true, EOdd::kNobodys, false, true},
        {"the database's index nobody's", shm, true, EOdd::kNobodys, false, true},
        {"the database's index a folder", shm, true, EOdd::kFile, false, true},
        {"a full disk at the runtime folder", runtime, false, EOdd::kFullDisk, false},
        {"a full disk at the settings folder", settings, false, EOdd::kFullDisk, false},
        {"a full disk at the data folder", data, false, EOdd::kFullDisk, false},
        {"a full disk at the vault and its database", vault, false, EOdd::kFullDisk, false, true},
    };
    for (const SCase& c : cases)
    {
        const bool mounts = c.odd == EOdd::kReadOnlyMount || c.odd == EOdd::kFullDisk;
        if (mounts && !PrivateMounts())
        {
            std::cout << "[ SKIPPED  ] " << c.name << ": mounts need root in a mount namespace of the test's own\n";
            continue;
        }
        WalkCase(c);
    }
}


// A link at the name of each database the agent opens in an established
// home, to the user's own file moved elsewhere, to another user's, or to
// nothing: SQLite opens no database through one, so the start ends at once
// with the sentence naming the link, before anything opens it, and what the
// link leads to is left as it was.
TEST(FirstStartOddFoldersTest, ALinkAtADatabasesNameStopsTheStartAndLeavesWhatItLeadsTo)
{
    const auto database = [] { return VaultFolder() + "/TressoryLumera.db"; };
    const SCase cases[] = {
        {"the database a dangling link", database, true, EOdd::kDanglingLink, false, true},
        {"the database a link to nobody's file", database, true, EOdd::kLinkToNobodysFile, false, true},
        {"the database a link to the user's own", database, true, EOdd::kLinkToOwnFile, false, true},
        {"the family names database a link to the user's own", [] { return VaultFolder() + "/TressoryLumera.familynames"; },
         true, EOdd::kLinkToOwnFile, false, true},
        {"the preferences database a link to the user's own",
         [] { return SettingsFolder() + "/com.corvanta.TressoryLumera.db"; }, true, EOdd::kLinkToOwnFile, false, true},
        {"the name server file a link to the user's own", [] { return RuntimeFolder() + "/NameServer.db"; }, true,
         EOdd::kLinkToOwnFile, false, true},
    };
    for (const SCase& c : cases)
        WalkCase(c);
}

std::string LogsFolder()
{
    return NewHome::Env("XDG_STATE_HOME") + "/corvanta/logs/Tressory Lumera Logs";
}

// A FIFO or a folder at one of the agent's or fontctl's own files in an
// established home: no start waits on it. A start that needs the file ends
// at once with the sentence naming the path; at a log the program serves
// without it, says so once naming the path, and ends at SIGTERM.
TEST(FirstStartOddFoldersTest, AFifoOrAFolderAtAnOwnFileNeverHoldsAStartAndIsNamed)
{
    enum class EThen
    {
        kRefused,        // the agent's start ends with the sentence
        kAgentTellsOnce, // the agent serves and says it once on stderr
        kFontctlTellsOnce,
    };
    struct SOwnFile
    {
        const char* name;
        std::function<std::string()> path;
        EThen then;
        // What a folder at the name does, where it differs.
        EThen folderThen;
    };
    const SOwnFile files[] = {
        {"the agent's log", [] { return LogsFolder() + "/Typewarden.log"; }, EThen::kAgentTellsOnce,
         EThen::kAgentTellsOnce},
        {"fontctl's log", [] { return LogsFolder() + "/fontctl_SDK.log"; }, EThen::kFontctlTellsOnce,
         EThen::kFontctlTellsOnce},
        {"the settings file", [] { return SettingsFolder() + "/com.corvanta.TressoryLumera.conf"; }, EThen::kRefused,
         EThen::kRefused},
        {"the preferences database", [] { return SettingsFolder() + "/com.corvanta.TressoryLumera.db"; },
         EThen::kRefused, EThen::kRefused},
        {"the launch-info file",
         [] { return NewHome::Env("XDG_DATA_HOME") + "/corvanta/com.corvanta.Typewarden-LaunchInfo.conf"; },
         EThen::kRefused, EThen::kRefused},
        {"the pid file", [] { return RuntimeFolder() + "/Typewarden.pid"; }, EThen::kRefused, EThen::kRefused},
        {"the name server file", [] { return RuntimeFolder() + "/NameServer.db"; }, EThen::kRefused,
         EThen::kRefused},
        // SQLite opens a database's journal and log itself, and the start
        // takes the vault lock before it opens anything.
        {"the preferences database's journal",
         [] { return SettingsFolder() + "/com.corvanta.TressoryLumera.db-journal"; }, EThen::kRefused,
         EThen::kRefused},
        {"the preferences database's write-ahead log",
         [] { return SettingsFolder() + "/com.corvanta.TressoryLumera.db-wal"; }, EThen::kRefused, EThen::kRefused},
        {"the font database's journal", [] { return VaultFolder() + "/TressoryLumera.db-journal"; }, EThen::kRefused,
         EThen::kRefused},
        {"the font database's write-ahead log", [] { return VaultFolder() + "/TressoryLumera.db-wal"; },
         EThen::kRefused, EThen::kRefused},
        {"the vault lock", [] { return RuntimeFolder() + "/vault.lock"; }, EThen::kRefused, EThen::kRefused},
        {"the name server file's journal", [] { return RuntimeFolder() + "/NameServer.db-journal"; },
         EThen::kRefused, EThen::kRefused},
        // fontconfig reads a folder in conf.d as one more folder of files.
        {"the fontconfig file",
         [] { return NewHome::Env("XDG_CONFIG_HOME") + "/fontconfig/conf.d/50-corvanta-Tressory Lumera-active.conf"; },
         EThen::kRefused, EThen::kAgentTellsOnce},
    };
    for (const SOwnFile& file : files)
        for (const bool fifo : {true, false})
        {
            const std::string name = std::string(fifo ? "a FIFO at " : "a folder at ") + file.name;
            SCOPED_TRACE(name);
            NewHome home;
            const SCase c{name.c_str(), file.path, true, EOdd::kFile, true, true};
            ExpectComesUpAndServes(c);
            const std::string path = file.path();
            fs::remove_all(path);
            fs::create_directories(fs::path(path).parent_path());
            ASSERT_EQ(0, fifo ? ::mkfifo(path.c_str(), 0600) : ::mkdir(path.c_str(), 0700)) << path;
            const EThen then = fifo ? file.then : file.folderThen;
            if (then == EThen::kRefused)
            {
                ExpectTheStartRefused(path, name, " is not a plain file; move it away");
                continue;
            }
            std::string agentErr;
            SRun fontctl;
            ExpectComesUpAndServes(
                c, [&] { fontctl = RunAsItsOwnerWithin({FM_FONTCTL_PATH, "-getWorkgroups"}); }, &agentErr);
            EXPECT_EQ(0, fontctl.status) << fontctl.err;
            const std::string& told = then == EThen::kAgentTellsOnce ? agentErr : fontctl.err;
            EXPECT_EQ(1u, FontctlLinesWith(told, path)) << told;
            if (file.path().find("/conf.d/") == std::string::npos)
            {
                EXPECT_EQ(1u, FontctlLinesWith(told, "it goes on without a log.")) << told;
            }
        }
}

// The disk of the logs full when the agent starts (its log then a new file)
// or filling while it runs: it serves on and says once on stderr that it
// cannot write its log, naming the file and the full disk.
TEST(FirstStartOddFoldersTest, AFullLogDiskIsToldOnceAndStopsNothing)
{
    if (!PrivateMounts())
        GTEST_SKIP() << "mounts need root in a mount namespace of the test's own";
    for (const bool fullAtTheStart : {true, false})
    {
        SCOPED_TRACE(fullAtTheStart ? "full at the start" : "filling while it runs");
        NewHome home;
        const SCase c{"a full log disk", LogsFolder, false, EOdd::kFullDisk, true, true};
        ExpectComesUpAndServes(c);
        const std::string logs = NewHome::Env("XDG_STATE_HOME") + "/corvanta/logs";
        if (fullAtTheStart)
        {
            fs::remove_all(LogsFolder());
            MountFullDisk(logs);
        }
        else
        {
            // A disk with room for the start's lines, none for many more.
            fs::remove_all(LogsFolder());
            fs::create_directories(logs);
            ASSERT_EQ(0, ::mount("tmpfs", logs.c_str(), "tmpfs", 0, "size=256k,mode=0700")) << logs;
        }
        if (::testing::Test::HasFatalFailure())
            return;
        std::string agentErr;
        ExpectComesUpAndServes(
            c,
            [&]
            {
                if (fullAtTheStart)
                    return;
                std::ofstream(logs + "/filler") << std::string(200 * 1024, 'x');
                // Each request's lines at the debug level, until the disk has
                // refused one.
                EXPECT_EQ(0, RunAsItsOwnerWithin({FM_FONTCTL_PATH, "-setLoggingLevel", "level=debug"}).status);
                for (int i = 0; i < 40; ++i)
                    EXPECT_EQ(0, RunAsItsOwnerWithin({FM_FONTCTL_PATH, "-getWorkgroups"}).status);
            },
            &agentErr);
        EXPECT_EQ(1u, FontctlLinesWith(agentErr, "Typewarden: cannot write its log in " + LogsFolder() + " (")) << agentErr;
        EXPECT_EQ(1u, FontctlLinesWith(agentErr, LogsFolder() + "/Typewarden.log: No space left on device); it goes on "
                                                          "without a log."))
            << agentErr;
        EXPECT_EQ(0, ::umount2(logs.c_str(), MNT_DETACH));
    }
}


// The id of the library fontctl made, or "".
std::string MakeLibrary(const std::string& name)
{
    const SRun made = RunAsItsOwnerWithin({FM_FONTCTL_PATH, "-createWorkgroup", "name=" + name});
    const std::string head = "WorkgroupId = ";
    return made.status == 0 && made.out.rfind(head, 0) == 0 ? made.out.substr(head.size(), made.out.size() - head.size() - 1)
                                                            : std::string();
}

// A vault whose disk is full (after a clean stop, or after a crash that
// left a write-ahead log to replay), or fills during the add: the start is
// refused with the full-disk sentence or comes up and says so once, and an
// add of real fonts then fails naming the vault's disk, never calling a
// font "not a font file".
TEST(FirstStartOddFoldersTest, AFullVaultIsNamedAtTheStartOrByTheAdd)
{
    if (!PrivateMounts())
        GTEST_SKIP() << "mounts need root in a mount namespace of the test's own";
    struct SVaultCase
    {
        const char* name;
        bool crashed;     // a write-ahead log is left to replay
        off_t leaveFree;  // what the disk still takes
    };
    const SVaultCase cases[] = {
        {"a full vault", false, 0},
        {"a full vault after a crash", true, 0},
        {"a vault that fills during the add", false, 1536 * 1024},
    };
    const std::string dejaVu = "/usr/share/fonts/truetype/dejavu/";
    const std::vector<std::string> fonts = {dejaVu + "DejaVuSerif.ttf", dejaVu + "DejaVuSansMono.ttf",
                                            dejaVu + "DejaVuSans-Bold.ttf", dejaVu + "DejaVuSerif-Bold.ttf",
                                            dejaVu + "DejaVuSans-Oblique.ttf"};
    for (const SVaultCase& v : cases)
    {
        SCOPED_TRACE(v.name);
        NewHome home;
        const SCase c{v.name, VaultFolder, false, EOdd::kFullDisk, true, true};
        std::string library;
        ExpectComesUpAndServes(c, [&] { library = MakeLibrary("Filling"); });
        ASSERT_FALSE(library.empty());
        if (v.crashed)
        {
            KillAnAgentAfterAWrite(c);
            ASSERT_TRUE(fs::exists(VaultFolder() + "/TressoryLumera.db-wal"));
        }
        MountFullDisk(VaultFolder(), v.leaveFree);
        if (::testing::Test::HasFatalFailure())
            return;

        const std::string errPath = FmTestMakeTempFolder("agent") + "/err";
        const SStartedAgent started = StartAgentUntilItServesOrEnds(errPath);
        const pid_t agent = started.pid;
        ASSERT_GT(agent, 0);
        int status = started.status;
        const bool exited = started.exited;
        const SRun& handshake = started.handshake;
        const std::string full = VaultFolder() + " is on a full disk (";
        if (exited)
        {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == kStartRefusedStatus) << status;
            EXPECT_EQ(1u, FontctlLinesWith(Slurp(errPath), "Typewarden cannot start: the vault folder " + full))
                << Slurp(errPath);
        }
        else
        {
            ASSERT_EQ(0, handshake.status) << handshake.err;
            const SRun add = RunAsItsOwnerWithin({FM_FONTCTL_PATH, "-addFonts",
                                                  "paths=" + fonts[0] + "," + fonts[1] + "," + fonts[2] + "," +
                                                      fonts[3] + "," + fonts[4],
                                                  "targetWorkgroupID=" + library});
            EXPECT_EQ(1, add.status) << add.out << add.err;
            EXPECT_EQ(std::string::npos, add.out.find("kNotAFontFile")) << add.out;
            EXPECT_EQ(1u, FontctlLinesWith(add.err, VaultFolder())) << add.err;
            EXPECT_TRUE(add.err.find(full) != std::string::npos ||
                        add.err.find("without enough free space") != std::string::npos)
                << add.err;
            ::kill(agent, SIGTERM);
            ASSERT_EQ(agent, ::waitpid(agent, &status, 0));
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            // A disk full already at the start is said there, once.
            const std::string told = Slurp(errPath);
            EXPECT_EQ(v.leaveFree == 0 ? 1u : 0u, FontctlLinesWith(told, "changes cannot be kept: the vault folder " + full))
                << told;
        }
        EXPECT_EQ(0, ::umount2(VaultFolder().c_str(), MNT_DETACH));
    }
}


// An archive into a folder on a full disk, and a restore whose new vault's
// disk fills: each fails with one line on stderr that names the folder and
// its full disk.
TEST(FirstStartOddFoldersTest, AnArchiveOrARestoreOntoAFullDiskNamesTheFolder)
{
    if (!PrivateMounts())
        GTEST_SKIP() << "mounts need root in a mount namespace of the test's own";
    // The archive's folder full; TMPDIR, where the vault is copied, with
    // room for the start but not for the copy; the restore's vault disk.
    enum EFull
    {
        kArchiveFolder,
        kTemporaryFolder,
        kVaultDisk
    };
    for (const EFull where : {kArchiveFolder, kTemporaryFolder, kVaultDisk})
    {
        const bool archive = where != kVaultDisk;
        SCOPED_TRACE(where == kArchiveFolder ? "an archive" : where == kTemporaryFolder ? "an archive's copy" : "a restore");
        NewHome home;
        const SCase c{"a full disk", DataFolder, false, EOdd::kFullDisk, true, true};
        const std::string kept = FmTestMakeTempFolder("archive") + "/kept.zip";
        // The restore's archive holds faces copied into the vault, more bytes
        // than the room its disk is given below: an archive of an empty vault
        // holds about as much as that room, and its restore fits or not by
        // the database's size of the day. DejaVu's outlines under names no
        // system font has.
        const std::string fonts = FmTestMakeTempFolder("fonts");
        for (const std::u32string family : {U"Weighty Sans", U"Weighty Serif", U"Weighty Mono"})
        {
            std::u32string postScript = family;
            postScript.erase(std::remove(postScript.begin(), postScript.end(), U' '), postScript.end());
            SfWriteFile(fonts + "/" + std::string(family.begin(), family.end()) + ".ttf",
                        SfWithNameTexts(SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf"),
                                        {{1, family}, {16, family}, {4, family + U" Book"}, {6, postScript + U"-Book"}}));
        }
        // Archived and restored with the agent stopped: the runs start none.
        ExpectComesUpAndServes(c, [&] {
            if (where == kArchiveFolder)
                return;
            const std::string library = MakeLibrary("Weighty");
            ASSERT_FALSE(library.empty());
            const SRun add = RunAsItsOwnerWithin(
                {FM_FONTCTL_PATH, "-addFonts", "paths=" + fonts, "targetWorkgroupID=" + library, "location=vault"});
            ASSERT_EQ(0, add.status) << add.out << add.err;
        });
        if (::testing::Test::HasFatalFailure())
            return;
        EXPECT_EQ(0, RunAsItsOwnerWithin({FM_FONTCTL_PATH, "-archiveVault", "path=" + kept}).status);
        // The archive's own folder full, or the new vault's disk with room
        // for the start but not for what the archive holds.
        const std::string full = where == kArchiveFolder     ? FmTestMakeTempFolder("disk") + "/full"
                                 : where == kTemporaryFolder ? NewHome::Env("TMPDIR")
                                                             : DataFolder();
        MountFullDisk(full, where == kArchiveFolder ? 0 : 1536 * 1024);
        if (::testing::Test::HasFatalFailure())
            return;
        const SRun run =
            where == kArchiveFolder ? RunAsItsOwnerWithin({FM_FONTCTL_PATH, "-archiveVault", "path=" + full + "/archive.zip"})
            : archive               ? RunAsItsOwnerWithin({FM_FONTCTL_PATH, "-archiveVault", "path=" + kept})
                                    : RunAsItsOwnerWithin({FM_FONTCTL_PATH, "-unarchiveVault", "path=" + kept});
        EXPECT_EQ(1, run.status) << run.out << run.err;
        EXPECT_EQ(1u, FontctlLinesWith(run.err, "Error: GVaultArchiver::kRunningOutOfDiskSpace (")) << run.err;
        EXPECT_EQ(1u, FontctlLinesWith(run.err, full)) << run.err;
        EXPECT_TRUE(run.err.find(" is on a full disk (") != std::string::npos ||
                    run.err.find(" is on a disk without enough free space for it") != std::string::npos)
            << run.err;
        // The copy's room is told before anything is copied.
        if (where == kTemporaryFolder)
        {
            EXPECT_NE(std::string::npos, run.err.find("nothing was archived: the archive's work folder ")) << run.err;
            EXPECT_EQ(std::string::npos, run.out.find("Copying the vault")) << run.out;
        }
        EXPECT_EQ(0, ::umount2(full.c_str(), MNT_DETACH));
    }
}

// The ids of the faces of the library, comma-separated, as the font
// database has them.
std::string FacesOf(const std::string& library)
{
    const SRun rows = RunAsItsOwnerWithin({FM_FONTCTL_PATH, "-sql", "query=yes",
                                           "sql=SELECT group_concat(FontFace_id) AS ids FROM FontFaceWorkgroup "
                                           "WHERE FontWorkgroup_id = " + library});
    const std::string head = "<column name=\"ids\">";
    const size_t at = rows.out.find(head);
    return at == std::string::npos ? std::string()
                                   : rows.out.substr(at + head.size(), rows.out.find('<', at + head.size()) - at - head.size());
}

// The vault's disk fills while the agent runs: every change asked of it
// fails, with a sentence on stderr naming the vault's folder and its full
// disk (not the code alone), and the same change works once there is room.
TEST(FirstStartOddFoldersTest, EveryChangeOntoAFullVaultSaysWhichDisk)
{
    if (!PrivateMounts())
        GTEST_SKIP() << "mounts need root in a mount namespace of the test's own";
    NewHome home;
    const SCase c{"a vault that fills", VaultFolder, false, EOdd::kFullDisk, true, true};
    // Three faces left in place, one of them active, in a library of their own.
    const std::string fonts = FmTestMakeTempFolder("fonts");
    // DejaVu's outlines under names no system font has, so that no system
    // face stands in the way of their activation.
    for (const std::u32string family : {U"Filling Sans", U"Filling Serif", U"Filling Mono"})
    {
        std::u32string postScript = family;
        postScript.erase(std::remove(postScript.begin(), postScript.end(), U' '), postScript.end());
        SfWriteFile(fonts + "/" + std::string(family.begin(), family.end()) + ".ttf",
                    SfWithNameTexts(SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf"),
                                    {{1, family}, {16, family}, {4, family + U" Book"}, {6, postScript + U"-Book"}}));
    }
    // A face not yet in the library, for an add whose copy meets the full disk.
    const std::string more = FmTestMakeTempFolder("more");
    SfWriteFile(more + "/Filling Wide.ttf",
                SfWithNameTexts(SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf"),
                                {{1, U"Filling Wide"}, {16, U"Filling Wide"}, {4, U"Filling Wide Book"},
                                 {6, U"FillingWide-Book"}}));
    // The first agent fills the system library in its start tasks; stopped
    // before they end, every later agent fills it again, and the one given
    // room again writes the system's faces into the database's log while
    // the changes run, taking the room they were to find.
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
    ASSERT_TRUE(FcLogAgentTasks());
    const std::vector<size_t> startTasks = FmAgentStartTaskCounts();
    std::string library;
    std::vector<std::string> faces;
    ExpectComesUpAndServes(c, [&] {
        library = MakeLibrary("Filling");
        ASSERT_FALSE(library.empty());
        const SRun add = RunAsItsOwnerWithin(
            {FM_FONTCTL_PATH, "-addFonts", "paths=" + fonts, "targetWorkgroupID=" + library, "location=leftinplace"});
        ASSERT_EQ(0, add.status) << add.out << add.err;
        std::istringstream ids(FacesOf(library));
        for (std::string id; std::getline(ids, id, ',');)
            faces.push_back(id);
        ASSERT_EQ(3u, faces.size()) << FacesOf(library);
        ASSERT_EQ(0, RunAsItsOwnerWithin({FM_FONTCTL_PATH, "-activateFonts", "ids=" + faces[0], "mode=permanent"})
                         .status);
        ASSERT_EQ("", FmAgentStartTasksEnded(startTasks)) << "a start task did not end";
    });
    if (::testing::Test::HasFatalFailure())
        return;
    // Room for the start; the rest is taken once the agent serves.
    MountFullDisk(VaultFolder(), 1024 * 1024);
    if (::testing::Test::HasFatalFailure())
        return;
    // Each change to an agent of its own: a write that failed leaves its
    // frames in the database's log, where a smaller one after it would fit.
    const std::string filler = VaultFolder() + "/filler";
    const auto withAgent = [&](const std::function<void()>& body) {
        (void)::unlink(filler.c_str());
        const std::string errPath = FmTestMakeTempFolder("agent") + "/err";
        const SStartedAgent started = StartAgentUntilItServesOrEnds(errPath);
        ASSERT_GT(started.pid, 0);
        ASSERT_FALSE(started.exited) << Slurp(errPath);
        EXPECT_EQ(0, started.handshake.status) << started.handshake.err;
        body();
        int status = 0;
        ::kill(started.pid, SIGTERM);
        ASSERT_EQ(started.pid, ::waitpid(started.pid, &status, 0));
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    };

    // Each change, after what it needs done while there is still room (a
    // face to deactivate is activated by the agent that is asked).
    const struct
    {
        std::vector<std::string> before;
        std::vector<std::string> words;
    } changes[] = {
        {{"-activateFonts", "ids=" + faces[0], "mode=temporary"}, {"-deactivateFonts", "ids=" + faces[0]}},
        {{}, {"-activateFonts", "ids=" + faces[1], "mode=temporary"}},
        {{}, {"-createWorkgroup", "name=More"}},
        {{}, {"-createTopLevelSet", "workgroupId=" + library, "name=Kept", "type=private"}},
        {{}, {"-createTopLevelSet", "workgroupId=" + library, "name=Held", "type=private", "fontIds=" + faces[1]}},
        // A face never active: its deletion has nothing to deactivate first.
        {{}, {"-deleteFontsFromWorkgroup", "workgroupId=" + library, "fontIds=" + faces[2]}},
        // Its copy into the vault finds no room.
        {{}, {"-addFonts", "paths=" + more, "targetWorkgroupID=" + library}},
    };
    const std::string full = "the vault folder " + VaultFolder() + " is on a full disk (";
    std::vector<std::string> succeeded;
    for (const auto& change : changes)
    {
        const std::vector<std::string>& words = change.words;
        withAgent([&] {
            const auto run = [](std::vector<std::string> line) {
                line.insert(line.begin(), FM_FONTCTL_PATH);
                return RunAsItsOwnerWithin(line);
            };
            if (!change.before.empty())
            {
                ASSERT_EQ(0, run(change.before).status);
            }
            ASSERT_EQ(filler, FillDisk(VaultFolder()));
            const SRun refused = run(words);
            // A change that fits in log frames a checkpoint left for reuse
            // takes no room and rightly succeeds, said as a success.
            if (refused.status == 0)
            {
                EXPECT_EQ("", refused.err) << words[0];
                succeeded.push_back(words[0]);
                return;
            }
            EXPECT_EQ(1, refused.status) << words[0] << ": " << refused.out << refused.err;
            // One line: the code that failed (the database's, or the
            // folder's for a file moved), then the sentence.
            EXPECT_EQ(1u, FontctlLinesWith(refused.err, full)) << words[0] << ": " << refused.out << refused.err
                << Slurp(NewHome::Env("XDG_STATE_HOME") + "/corvanta/logs/Tressory Lumera Logs/Typewarden.log");
            EXPECT_TRUE(std::regex_search(refused.err,
                                          std::regex("^Error: (GSqliteDatabase::kDatabaseFull|GFileSystem::"
                                                     "kDirectoryFull|GFileSystem::kDiskFull) \\([0-9]+\\): " +
                                                     std::regex_replace(full, std::regex("[.()]"), "\\$&"))))
                << words[0] << ": " << refused.err;
        });
    }
    // Most changes find no such room: the words are what is tested.
    EXPECT_LE(succeeded.size(), 2u) << succeeded.size() << " changes found room on the full disk";
    const bool deleted = std::find(succeeded.begin(), succeeded.end(), "-deleteFontsFromWorkgroup") != succeeded.end();
    // With room again, the same changes work, and nothing was lost before.
    withAgent([&] {
        EXPECT_EQ(faces[0] + "," + faces[1] + (deleted ? "" : "," + faces[2]), FacesOf(library));
        const SRun made = RunAsItsOwnerWithin({FM_FONTCTL_PATH, "-createWorkgroup", "name=More"});
        EXPECT_EQ(0, made.status) << made.out << made.err;
        EXPECT_EQ("", made.err);
        const SRun activated =
            RunAsItsOwnerWithin({FM_FONTCTL_PATH, "-activateFonts", "ids=" + faces[1], "mode=temporary"});
        EXPECT_EQ(0, activated.status) << activated.out << activated.err;

        // An export onto a full disk names its folder the same way.
        const std::string exportTo = FmTestMakeTempFolder("export") + "/full";
        MountFullDisk(exportTo);
        if (::testing::Test::HasFatalFailure())
            return;
        const SRun exported = RunAsItsOwnerWithin(
            {FM_FONTCTL_PATH, "-exportFonts", "path=" + exportTo, "workgroupId=" + library, "fontIds=" + faces[0]});
        EXPECT_EQ(1, exported.status) << exported.out << exported.err;
        EXPECT_EQ(1u, FontctlLinesWith(exported.err, "the export folder " + exportTo + " is on a full disk ("))
            << exported.out << exported.err;
        EXPECT_EQ(0u, exported.err.find("Error: GFileSystem::kDiskFull (")) << exported.err;
        EXPECT_EQ(0, ::umount2(exportTo.c_str(), MNT_DETACH));
    });
    EXPECT_EQ(0, ::umount2(VaultFolder().c_str(), MNT_DETACH));
}

// The peak memory a start may take, whatever stands at an own file's name:
// a start that reads such a file whole takes gigabytes.
const long kMaxStartResidentKB = 200 * 1024;
// A stop signal ends the agent within this, a clean stop or not.
const auto kStopDeadline = std::chrono::seconds(30);

// Signals the agent and waits for its end, at most kStopDeadline; false
// (the agent then killed) when it did not end. Its status and peak memory.
bool StopWithin(pid_t agent, int signal, int& status, long& maxResidentKB)
{
    ::kill(agent, signal);
    const auto deadline = std::chrono::steady_clock::now() + kStopDeadline;
    struct rusage usage;
    while (std::chrono::steady_clock::now() < deadline)
    {
        if (::wait4(agent, &status, WNOHANG, &usage) == agent)
        {
            maxResidentKB = usage.ru_maxrss;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(agent, SIGKILL);
    ::wait4(agent, &status, 0, &usage);
    return false;
}

// A 2 GiB sparse file at each of the agent's and fontctl's own files in an
// established home: the start either ends at once with the sentence naming
// the path (a settings file no settings file is that large, a database that
// is none), or comes up, serves, and ends at SIGTERM; neither takes more
// than kMaxStartResidentKB, and fontctl's own start is as bounded.
TEST(FirstStartOddFoldersTest, AHugeFileAtAnOwnFileIsRefusedInWordsOrServedWithinBoundedMemory)
{
    struct SHugeFile
    {
        const char* name;
        std::function<std::string()> path;
        // What the sentence says of it, when the start is refused; else the
        // start comes up.
        const char* refusal;
    };
    const char* const kTooLarge = " holds 2147483648 bytes, more than such a file can (at most 1048576); move it away";
    const char* const kNoDatabase = " is not an SQLite database (2147483648 bytes that do not begin as one does); "
                                    "move it away";
    const SHugeFile files[] = {
        {"the settings file", [] { return SettingsFolder() + "/com.corvanta.TressoryLumera.conf"; }, kTooLarge},
        {"the preferences database", [] { return SettingsFolder() + "/com.corvanta.TressoryLumera.db"; }, kNoDatabase},
        {"the font database", [] { return VaultFolder() + "/TressoryLumera.db"; }, kNoDatabase},
        // SQLite takes a journal or log that does not begin as one for none.
        {"the preferences database's journal",
         [] { return SettingsFolder() + "/com.corvanta.TressoryLumera.db-journal"; }, nullptr},
        {"the preferences database's write-ahead log",
         [] { return SettingsFolder() + "/com.corvanta.TressoryLumera.db-wal"; }, nullptr},
        {"the font database's journal", [] { return VaultFolder() + "/TressoryLumera.db-journal"; }, nullptr},
        {"the font database's write-ahead log", [] { return VaultFolder() + "/TressoryLumera.db-wal"; }, nullptr},
        // The agent's own runtime files, written anew by the start.
        {"the vault lock", [] { return RuntimeFolder() + "/vault.lock"; }, nullptr},
        {"the pid file", [] { return RuntimeFolder() + "/Typewarden.pid"; }, nullptr},
        {"the name server file", [] { return RuntimeFolder() + "/NameServer.db"; }, nullptr},
        {"the name server file's journal", [] { return RuntimeFolder() + "/NameServer.db-journal"; }, nullptr},
        {"the launch-info file",
         [] { return NewHome::Env("XDG_DATA_HOME") + "/corvanta/com.corvanta.Typewarden-LaunchInfo.conf"; }, nullptr},
        {"the agent's log", [] { return LogsFolder() + "/Typewarden.log"; }, nullptr},
        {"the fontconfig file",
         [] { return NewHome::Env("XDG_CONFIG_HOME") + "/fontconfig/conf.d/50-corvanta-Tressory Lumera-active.conf"; },
         nullptr},
    };
    for (const SHugeFile& file : files)
    {
        SCOPED_TRACE(file.name);
        NewHome home;
        const SCase c{file.name, file.path, true, EOdd::kFile, true, true};
        ExpectComesUpAndServes(c);
        const std::string path = file.path();
        fs::remove_all(path);
        fs::create_directories(fs::path(path).parent_path());
        {
            std::ofstream(path).flush();
        }
        fs::resize_file(path, 2ull << 30);

        const std::string errPath = FmTestMakeTempFolder("agent") + "/err";
        const SStartedAgent started = StartAgentUntilItServesOrEnds(errPath);
        ASSERT_GT(started.pid, 0);
        if (file.refusal != nullptr)
        {
            ASSERT_TRUE(started.exited) << "the agent came up";
            EXPECT_TRUE(WIFEXITED(started.status) && WEXITSTATUS(started.status) == kStartRefusedStatus)
                << started.status << ": " << Slurp(errPath);
            SRun agent;
            agent.err = Slurp(errPath);
            agent.out = "";
            ExpectOneSentenceNaming(agent, path, file.name);
            EXPECT_NE(std::string::npos, agent.err.find(path + file.refusal)) << agent.err;
            EXPECT_LT(started.maxResidentKB, kMaxStartResidentKB);
            // fontctl meets the same file in its own start.
            const auto before = std::chrono::steady_clock::now();
            const SRun fontctl = RunAsItsOwnerWithin({FM_FONTCTL_PATH, "-handshake"});
            EXPECT_LT(std::chrono::steady_clock::now() - before, kStopDeadline);
            EXPECT_NE(0, fontctl.status);
            EXPECT_NE(std::string::npos, fontctl.err.find(path)) << fontctl.err;
            struct rusage children;
            ::getrusage(RUSAGE_CHILDREN, &children);
            EXPECT_LT(children.ru_maxrss, kMaxStartResidentKB) << "a child of this test took that much";
        }
        else
        {
            ASSERT_FALSE(started.exited) << "status " << started.status << ": " << Slurp(errPath);
            EXPECT_EQ(0, started.handshake.status) << started.handshake.err;
            int status = 0;
            long maxResidentKB = 0;
            EXPECT_TRUE(StopWithin(started.pid, SIGTERM, status, maxResidentKB)) << "SIGTERM did not end it";
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << ": " << Slurp(errPath);
            EXPECT_LT(maxResidentKB, kMaxStartResidentKB);
        }
    }
}

// A folder the agent keeps the user's settings, data, vault, active links or
// runtime files in that another user owns (closed or open to all), or that
// the user's own yet writable by all: the start ends at once with the
// sentence naming the folder, writes nothing there, and comes up once the
// folder is the user's alone again.
TEST(FirstStartOddFoldersTest, AFolderOfTheUsersDataAnotherUserOwnsOrMayWriteStopsTheStart)
{
    // A second user without an account, as a stranger on the machine is.
    const uid_t kStranger = 4242;
    struct SFolder
    {
        const char* name;
        std::function<std::string()> path;
        // Only the user's own made writable by all: another user's folder
        // there stops the start already because the start writes in it.
        bool ownOnly;
    };
    const SFolder folders[] = {
        {"the data root", [] { return NewHome::Env("XDG_DATA_HOME") + "/corvanta"; }, false},
        {"the data folder", DataFolder, false},
        {"the settings folder", SettingsFolder, false},
        {"the vault", VaultFolder, true},
        {"the active folder", [] { return DataFolder() + "/active"; }, true},
        {"the runtime folder", RuntimeFolder, true},
    };
    struct SHow
    {
        const char* name;
        bool stranger;
        mode_t mode;
        const char* says;
    };
    const SHow hows[] = {
        {"another user's, 0755", true, 0755, " belongs to uid 4242, not to you"},
        {"another user's, 0777", true, 0777, " belongs to uid 4242, not to you"},
        {"the user's, 0777", false, 0777, " can be written by other users (mode 0777)"},
    };
    for (const SFolder& folder : folders)
        for (const SHow& how : hows)
        {
            if (folder.ownOnly && how.stranger)
                continue;
            const std::string name = std::string(folder.name) + " " + how.name;
            SCOPED_TRACE(name);
            NewHome home;
            const SCase c{name.c_str(), folder.path, false, EOdd::kFile, true, true};
            ExpectComesUpAndServes(c);
            const std::string path = folder.path();
            ASSERT_TRUE(fs::is_directory(path)) << path;
            if (how.stranger)
            {
                ASSERT_EQ(0, ::chown(path.c_str(), kStranger, kStranger));
            }
            ASSERT_EQ(0, ::chmod(path.c_str(), how.mode));
            const std::vector<std::string> namesBefore = FmTestFolderNames(path);

            ExpectTheStartRefused(path, name, how.says);
            EXPECT_EQ(namesBefore, FmTestFolderNames(path));

            ASSERT_EQ(0, ::chown(path.c_str(), ::geteuid(), ::getegid()));
            ASSERT_EQ(0, ::chmod(path.c_str(), 0700));
            ExpectComesUpAndServes(c);
        }
}

// FONTCONFIG_FILE naming a FIFO or a link to /dev/zero, which fontconfig
// would wait on or read without end: the start ends at once with the
// sentence naming it. One that includes a FIFO, which the check cannot see:
// the agent may hang in fontconfig, and SIGTERM still ends it within
// seconds, saying why.
TEST(FirstStartOddFoldersTest, AFontconfigFileThatWouldHoldFontconfigNeverHoldsTheAgent)
{
    FmScopedEnv environment("FONTCONFIG_FILE");
    for (const bool fifo : {true, false})
    {
        SCOPED_TRACE(fifo ? "a FIFO" : "a link to /dev/zero");
        NewHome home;
        const std::string file = FmTestMakeTempFolder("fontconfig") + "/fonts.conf";
        ASSERT_EQ(0, fifo ? ::mkfifo(file.c_str(), 0600) : ::symlink("/dev/zero", file.c_str()));
        environment.Set(file);
        ExpectTheStartRefused(file, "FONTCONFIG_FILE", " is not a plain file; move it away");
    }

    NewHome home;
    const std::string folder = FmTestMakeTempFolder("fontconfig");
    const std::string fifo = folder + "/never-written.conf";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    const std::string file = folder + "/fonts.conf";
    std::ofstream(file) << "<?xml version=\"1.0\"?>\n<fontconfig>\n<include>/etc/fonts/fonts.conf</include>\n<include>"
                        << fifo << "</include>\n</fontconfig>\n";
    environment.Set(file);
    const std::string errPath = FmTestMakeTempFolder("agent") + "/err";
    const SStartedAgent started = StartAgentUntilItServesOrEnds(errPath);
    ASSERT_GT(started.pid, 0);
    ASSERT_FALSE(started.exited) << Slurp(errPath);
    // Whether it answers or hangs in fontconfig already, it must end.
    (void)RunAsItsOwnerWithin({"/usr/bin/timeout", "5", FM_FONTCTL_PATH, "-getWorkgroups"});
    const auto before = std::chrono::steady_clock::now();
    int status = 0;
    long maxResidentKB = 0;
    EXPECT_TRUE(StopWithin(started.pid, SIGTERM, status, maxResidentKB)) << "SIGTERM did not end it";
    EXPECT_LT(std::chrono::steady_clock::now() - before, kStopDeadline);
    const std::string told = Slurp(errPath);
    // A clean stop, or the end the signal asks for, said in words.
    const bool clean = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    EXPECT_TRUE(clean || (WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM)) << status;
    if (!clean)
    {
        EXPECT_EQ(1u, FontctlLinesWith(told, "Typewarden did not end within 15 s of SIGTERM")) << told;
    }
}

// The family names a fontconfig client started now lists.
std::string ListedFamilies()
{
    return RunFontctlProgram({"/usr/bin/fc-list", ":", "family"}, nullptr).out;
}

// A second user of the machine, as the stranger is: a uid with no
// account, and the group of an account that is not the user's (nobody's).
const uid_t kSecondUser = 65533;
gid_t GroupOfAnotherUser()
{
    const struct passwd* nobody = ::getpwnam("nobody");
    return nobody != nullptr ? nobody->pw_gid : 65534;
}

// How another user may change a folder: its owner, group and mode, and the
// end of the sentence that names it.
struct SOthersAccess
{
    const char* name;
    uid_t owner;  // 0: the user's own
    gid_t group;  // 0: the user's own
    mode_t mode;
    std::string says;
};

// The conf.d of the user's own, elsewhere in the home, that a set-up of
// FONTCONFIG_FILE's reads instead of the default one.
std::string OwnConfD()
{
    return NewHome::Env("HOME") + "/dotfiles/fontconfig/conf.d";
}

// FONTCONFIG_FILE naming a set-up that reads fragments from OwnConfD alone:
// the agent's fontconfig file goes there.
void UseOwnConfD(FmScopedEnv& environment)
{
    fs::create_directories(OwnConfD());
    const std::string setup = FmTestMakeTempFolder("fontconfig") + "/fonts.conf";
    std::ofstream(setup) << "<?xml version=\"1.0\"?>\n<fontconfig>\n<dir>/usr/share/fonts/truetype/dejavu</dir>\n"
                            "<cachedir>"
                         << NewHome::Env("XDG_CACHE_HOME") << "/fontconfig</cachedir>\n<include>" << OwnConfD()
                         << "</include>\n</fontconfig>\n";
    environment.Set(setup);
}

// Every folder from the home (or an XDG base folder outside it) down to the
// agent's own, and below them, made so that another user may change it: the
// start stops with status 5 and one sentence naming that folder; what the
// folder holds is as it was, and a font planted in it is listed by no
// fontconfig client. Once the folder is as it was the start comes up. So
// too for the conf.d of the user's own that the user's set-up has the
// fontconfig file in, and the folders above it.
void ExpectEveryFolderAboveOrBelowStopsTheStart(const SOthersAccess& how)
{
    const auto env = [](const char* name) { return [name] { return NewHome::Env(name); }; };
    const auto under = [](const char* name, const char* rest)
    { return [name, rest] { return NewHome::Env(name) + rest; }; };
    struct SFolder
    {
        const char* name;
        std::function<std::string()> path;
        // FONTCONFIG_FILE's set-up reads fragments from OwnConfD alone.
        bool ownConfD = false;
        // Another user's, it is none of the user's own: the fontconfig file
        // stays in the default conf.d, whose folder fontconfig does not read
        // (the activation tests hold what then follows).
        bool ownOnly = false;
    };
    const SFolder folders[] = {
        {"the home", env("HOME")},
        {".local", under("HOME", "/.local")},
        {"$XDG_DATA_HOME", env("XDG_DATA_HOME")},
        {"$XDG_CONFIG_HOME", env("XDG_CONFIG_HOME")},
        {"$XDG_STATE_HOME", env("XDG_STATE_HOME")},
        {"$XDG_RUNTIME_DIR", env("XDG_RUNTIME_DIR")},
        {"fontconfig's folder", under("XDG_CONFIG_HOME", "/fontconfig")},
        {"conf.d", under("XDG_CONFIG_HOME", "/fontconfig/conf.d")},
        {"the state folder", under("XDG_STATE_HOME", "/corvanta")},
        {"the logs folder", under("XDG_STATE_HOME", "/corvanta/logs")},
        {"the log folder", under("XDG_STATE_HOME", "/corvanta/logs/Tressory Lumera Logs")},
        {"active/permanent", [] { return DataFolder() + "/active/permanent"; }},
        {"active/temporary", [] { return DataFolder() + "/active/temporary"; }},
        {"the user's own conf.d", OwnConfD, true, true},
        {"the folder above the user's own conf.d", under("HOME", "/dotfiles/fontconfig"), true},
        {"the folder at the top of the user's own conf.d", under("HOME", "/dotfiles"), true},
    };
    for (const SFolder& folder : folders)
    {
        if (folder.ownOnly && how.owner != 0)
            continue;
        const std::string name = std::string(folder.name) + " " + how.name;
        SCOPED_TRACE(name);
        NewHome home;
        FmScopedEnv environment("FONTCONFIG_FILE");
        if (folder.ownConfD)
            UseOwnConfD(environment);
        const SCase c{name.c_str(), folder.path, false, EOdd::kFile, true, true};
        ExpectComesUpAndServes(c);
        const std::string path = folder.path();
        MakeFolder(path, 0700);
        struct stat before;
        ASSERT_EQ(0, ::stat(path.c_str(), &before)) << path;
        // What the other user would have the user's applications list.
        SfWriteFile(
            path + "/planted.ttf",
            SfWithNameTexts(
                SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf"),
                {{1, U"Planted Sans"}, {16, U"Planted Sans"}, {4, U"Planted Sans Book"}, {6, U"PlantedSans-Book"}}));
        ASSERT_EQ(0, ::chown(path.c_str(), how.owner != 0 ? how.owner : ::geteuid(),
                             how.group != 0 ? how.group : ::getegid()));
        ASSERT_EQ(0, ::chmod(path.c_str(), how.mode));
        const std::vector<std::string> namesBefore = FmTestFolderNames(path);

        ExpectTheStartRefused(path, name, how.says);
        EXPECT_EQ(namesBefore, FmTestFolderNames(path));
        EXPECT_EQ(std::string::npos, ListedFamilies().find("Planted Sans"));

        fs::remove(path + "/planted.ttf");
        ASSERT_EQ(0, ::chown(path.c_str(), before.st_uid, before.st_gid));
        ASSERT_EQ(0, ::chmod(path.c_str(), before.st_mode & 07777));
        ExpectComesUpAndServes(c);
    }
}

TEST(FirstStartOddFoldersTest, EveryFolderAboveOrBelowTheAgentsOwnOfAnotherUserStopsTheStart)
{
    ExpectEveryFolderAboveOrBelowStopsTheStart(
        {"another user's, 0755", kSecondUser, 0, 0755, " belongs to uid 65533, not to you"});
}

TEST(FirstStartOddFoldersTest, EveryFolderAboveOrBelowTheAgentsOwnThatOthersMayWriteStopsTheStart)
{
    ExpectEveryFolderAboveOrBelowStopsTheStart(
        {"the user's, 0777", 0, 0, 0777, " can be written by other users (mode 0777)"});
}

// The group's write bit, where the group holds another user (nobody's own
// group): the README's "a folder other users may write in".
TEST(FirstStartOddFoldersTest, EveryFolderAboveOrBelowTheAgentsOwnThatAnotherUsersGroupMayWriteStopsTheStart)
{
    const gid_t group = GroupOfAnotherUser();
    const struct group* entry = ::getgrgid(group);
    const std::string groupName = entry != nullptr ? entry->gr_name : "gid " + std::to_string(group);
    ExpectEveryFolderAboveOrBelowStopsTheStart(
        {"the user's, 0775 for a group holding another user", 0, group, 0775,
         " can be written by the group " + groupName + ", which holds other users (mode 0775)"});
}

// Access-list entries count as the mode bits do: an entry that lets another
// user, or a group holding another user, write in a folder of the agent's
// stops the start with status 5 naming the folder; a read-only entry, or
// one the mask takes write from, lets the start come up. Taken out again,
// the entry stops nothing.
TEST(FirstStartOddFoldersTest, AnAccessListEntryThatLetsAnotherUserWriteStopsTheStartAsTheModeWould)
{
    const gid_t group = GroupOfAnotherUser();
    const struct group* groupEntry = ::getgrgid(group);
    const std::string groupName = groupEntry != nullptr ? groupEntry->gr_name : std::to_string(group);
    const std::string user = std::to_string(kSecondUser);
    struct SEntry
    {
        std::string entries;  // setfacl -m's words
        std::string says;     // "" when the start comes up
        bool everyFolder;     // tried on every folder below, else on the first two
    };
    const SEntry entries[] = {
        {"user:" + user + ":rwx", " can be written by uid " + user + " through its access list", true},
        {"group:" + groupName + ":rwx",
         " can be written by the group " + groupName + ", which holds other users, through its access list", false},
        {"user:" + user + ":r-x", "", false},
        {"user:" + user + ":rwx,mask::r-x", "", false},
        {"group:" + groupName + ":r-x", "", false},
    };
    const auto env = [](const char* name) { return [name] { return NewHome::Env(name); }; };
    const std::pair<const char*, std::function<std::string()>> folders[] = {
        {"$XDG_DATA_HOME", env("XDG_DATA_HOME")},
        {"the home", env("HOME")},
        {".local", [] { return NewHome::Env("HOME") + "/.local"; }},
        {"$XDG_CONFIG_HOME", env("XDG_CONFIG_HOME")},
        {"$XDG_STATE_HOME", env("XDG_STATE_HOME")},
    };
    const auto setfacl = [](const std::vector<std::string>& words) {
        std::vector<std::string> line = {"/usr/bin/setfacl"};
        line.insert(line.end(), words.begin(), words.end());
        return RunFontctlProgram(line, nullptr);
    };
    for (size_t f = 0; f < std::size(folders); ++f)
        for (const SEntry& entry : entries)
        {
            if (f >= 2 && !entry.everyFolder)
                continue;
            const auto& [folderName, folderPath] = folders[f];
            const std::string name = std::string(folderName) + " with " + entry.entries;
            SCOPED_TRACE(name);
            NewHome home;
            const SCase c{name.c_str(), folderPath, false, EOdd::kFile, true, true};
            ExpectComesUpAndServes(c);
            const std::string path = folderPath();
            MakeFolder(path, 0700);
            const SRun set = setfacl({"-m", entry.entries, path});
            ASSERT_EQ(0, set.status) << set.out << set.err;
            if (entry.says.empty())
            {
                ExpectComesUpAndServes(c);
                continue;
            }
            ExpectTheStartRefused(path, name, entry.says);
            const SRun removed = setfacl({"-b", path});
            ASSERT_EQ(0, removed.status) << removed.out << removed.err;
            ASSERT_EQ(0, ::chmod(path.c_str(), 0700));
            ExpectComesUpAndServes(c);
        }
}

// Another user's file at one of the agent's own names, readable or not:
// the start stops with status 5 and one sentence naming the file, not a
// bare code; made the user's again, the next start comes up.
TEST(FirstStartOddFoldersTest, AnotherUsersFileAtAnOwnNameStopsTheStartNamingIt)
{
    struct SFile
    {
        const char* name;
        std::function<std::string()> path;
    };
    const SFile files[] = {
        {"the name server file", [] { return RuntimeFolder() + "/NameServer.db"; }},
        {"the name server file's journal", [] { return RuntimeFolder() + "/NameServer.db-journal"; }},
        {"the vault lock", [] { return RuntimeFolder() + "/vault.lock"; }},
        {"the preferences database", [] { return SettingsFolder() + "/com.corvanta.TressoryLumera.db"; }},
    };
    for (const SFile& file : files)
        for (const mode_t mode : {0644, 0666})
        {
            const std::string name = std::string(file.name) + " mode " + (mode == 0644 ? "0644" : "0666");
            SCOPED_TRACE(name);
            NewHome home;
            const SCase c{name.c_str(), file.path, true, EOdd::kNobodys, true, true};
            ExpectComesUpAndServes(c);
            const std::string path = file.path();
            const bool existed = fs::exists(path);
            if (!existed)
                std::ofstream(path).flush();
            ASSERT_EQ(0, ::chown(path.c_str(), kSecondUser, kSecondUser)) << path;
            ASSERT_EQ(0, ::chmod(path.c_str(), mode));
            const std::string before = Describe(path);

            ExpectTheStartRefused(path, name, " belongs to uid 65533, not to you");
            EXPECT_EQ(before, Describe(path));

            ASSERT_EQ(0, ::chown(path.c_str(), ::geteuid(), ::getegid()));
            ASSERT_EQ(0, ::chmod(path.c_str(), 0600));
            if (!existed)
                fs::remove(path);
            ExpectComesUpAndServes(c);
        }
}

// FONTCONFIG_FILE naming a file that is missing or that the user cannot
// read: fontconfig would fall back to a set-up of its own, where no
// activation is seen, so the start stops with the sentence naming it.
TEST(FirstStartOddFoldersTest, AFontconfigFileThatIsMissingOrUnreadableStopsTheStart)
{
    FmScopedEnv environment("FONTCONFIG_FILE");
    for (const bool missing : {true, false})
    {
        SCOPED_TRACE(missing ? "missing" : "unreadable");
        NewHome home;
        const std::string file = FmTestMakeTempFolder("fontconfig") + "/fonts.conf";
        if (!missing)
        {
            std::ofstream(file) << "<?xml version=\"1.0\"?>\n<fontconfig>\n<include>/etc/fonts/fonts.conf</include>\n"
                                   "</fontconfig>\n";
            ASSERT_EQ(0, ::chmod(file.c_str(), 0));
        }
        environment.Set(file);
        ExpectTheStartRefused(file, "FONTCONFIG_FILE",
                              missing ? " does not exist" : " cannot be read by you (mode 0000)");
    }
}

}  // namespace
