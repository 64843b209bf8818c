#include "FmTestSandbox.h"

#include <algorithm>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FmProcessFiles.h"

extern char** environ;

namespace {

std::string& Root()
{
    static std::string root;
    return root;
}

// The folders in the sandbox's care, the sandbox first.
std::vector<std::string>& Folders()
{
    static std::vector<std::string> folders;
    return folders;
}

// This process's end of the keeper's socket; -1 without a keeper.
int sKeeper = -1;
// The process that installed the sandbox: a forked copy that exits leaves it be.
pid_t sInstaller = 0;

// The keeper reads the folders on its standard input until this process has
// gone and every copy of the socket's end with it (close-on-exec, so that
// no program started here holds it). It is started with the runner's
// environment, before the sandbox's, so that no end of the sandbox's
// processes ends it.
void StartKeeper()
{
    int ends[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    // A runner waits for the test's output to close.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>(FM_SANDBOX_KEEPER), nullptr};
    pid_t pid = -1;
    const bool started = ::posix_spawn(&pid, FM_SANDBOX_KEEPER, &actions, nullptr, argv, environ) == 0;
    posix_spawn_file_actions_destroy(&actions);
    ::close(ends[1]);
    if (!started)
    {
        ::close(ends[0]);
        return;
    }
    // The program leaves a process of its own behind and ends at once.
    (void)::waitpid(pid, nullptr, 0);
    sKeeper = ends[0];
}

void TakeFolder(const std::string& folder)
{
    Folders().push_back(folder);
    const std::string line = folder + "\n";
    if (sKeeper >= 0)
        (void)::send(sKeeper, line.data(), line.size(), MSG_NOSIGNAL);
}

void RemoveFolders()
{
    if (::getpid() != sInstaller)
        return;
    const bool keep = std::getenv("FM_TEST_KEEP") != nullptr;
    for (auto folder = Folders().rbegin(); folder != Folders().rend(); ++folder)
    {
        (void)FmEndProcessesOf(*folder);
        std::error_code ec;
        if (!keep)
            std::filesystem::remove_all(*folder, ec);
    }
}

std::string MakeFolder(const std::string& parent, const std::string& prefix)
{
    std::string pattern = parent + "/" + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create test folder under " + parent);
    return pattern;
}

} // namespace

void FmTestUseHomeUnder(const std::string& root)
{
    const std::string home = root + "/home";
    const std::pair<const char*, std::string> vars[] = {
        {"HOME", home},
        {"XDG_DATA_HOME", home + "/.local/share"},
        {"XDG_CONFIG_HOME", home + "/.config"},
        {"XDG_STATE_HOME", home + "/.local/state"},
        {"XDG_CACHE_HOME", home + "/.cache"},
        {"XDG_RUNTIME_DIR", root + "/run"},
        {"TMPDIR", root + "/tmp"},
    };
    for (const auto& [name, value] : vars) {
        std::filesystem::create_directories(value);
        ::chmod(value.c_str(), 0700);
        ::setenv(name, value.c_str(), 1);
    }
}

void FmTestSandboxInstall()
{
    if (!Root().empty())
        return;
    const char* base = std::getenv("FM_TEST_TMP_BASE");
    std::string parent = base ? base : "/tmp";
    Root() = MakeFolder(parent, "fmtest");
    sInstaller = ::getpid();
    StartKeeper();
    TakeFolder(Root());
    std::atexit(RemoveFolders);

    FmTestUseHomeUnder(Root());
    ::unsetenv("XDG_CONFIG_DIRS");
    ::unsetenv("XDG_DATA_DIRS");
    // fontconfig caches of the sandbox's folders go into its own cache
    // folder, never the system's (which root could write).
    ::unsetenv("FONTCONFIG_PATH");
    ::setenv("FONTCONFIG_FILE", FM_SANDBOX_FONTS_CONF, 1);
}

void FmTestSandboxTakeFolder(const std::string& folder)
{
    FmTestSandboxInstall();
    TakeFolder(folder);
}

const std::string& FmTestSandboxRoot()
{
    return Root();
}

std::string FmTestMakeTempFolder(const std::string& prefix)
{
    FmTestSandboxInstall();
    return MakeFolder(Root() + "/tmp", prefix);
}

std::vector<std::string> FmTestFolderNames(const std::string& folder)
{
    bool stillInPlace = false;
    return FmTestFolderNames(folder, stillInPlace);
}

std::vector<std::string> FmTestFolderNames(const std::string& folder, bool& stillInPlace)
{
    stillInPlace = false;
    std::vector<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str()))
    {
        struct stat listed = {};
        const bool known = ::fstat(::dirfd(dir), &listed) == 0;
        while (struct dirent* e = ::readdir(dir))
            if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
                names.push_back(e->d_name);
        ::closedir(dir);
        struct stat now = {};
        stillInPlace = known && ::stat(folder.c_str(), &now) == 0 && now.st_dev == listed.st_dev &&
                       now.st_ino == listed.st_ino;
    }
    std::sort(names.begin(), names.end());
    return names;
}
