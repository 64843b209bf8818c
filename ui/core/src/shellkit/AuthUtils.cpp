#include "AuthUtils.h"

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <new>

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"

extern char** environ;

namespace
{
const char* const kLogId = "AuthUtils";

std::optional<SAccount> AccountFrom(const struct passwd* entry)
{
    if (entry == nullptr)
        return std::nullopt;
    SAccount account;
    account.uid = entry->pw_uid;
    account.gid = entry->pw_gid;
    account.name = entry->pw_name ? entry->pw_name : "";
    account.home = entry->pw_dir ? entry->pw_dir : "";
    return account;
}

class GSystemAccountSource : public IAccountSource
{
public:
    uid_t GetEffectiveUserID() const override { return geteuid(); }
    std::optional<std::string> GetEnvironment(const std::string& name) const override
    {
        const char* value = getenv(name.c_str());
        if (value == nullptr || *value == '\0')
            return std::nullopt;
        return std::string(value);
    }
    std::optional<SAccount> FindAccountByName(const std::string& name) const override
    {
        std::vector<char> buffer(16384);
        struct passwd entry
        {
        };
        struct passwd* found = nullptr;
        if (getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0)
            return std::nullopt;
        return AccountFrom(found);
    }
    std::optional<SAccount> FindAccountByID(uid_t uid) const override
    {
        std::vector<char> buffer(16384);
        struct passwd entry
        {
        };
        struct passwd* found = nullptr;
        if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0)
            return std::nullopt;
        return AccountFrom(found);
    }
};

// Closes a descriptor once.
struct SFd
{
    int fd = -1;
    ~SFd() { Close(); }
    void Close()
    {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
};

TSInt32 StatusFromWait(int waitStatus)
{
    if (WIFEXITED(waitStatus))
        return WEXITSTATUS(waitStatus) == 0 ? 0 : AuthUtils::kStatus_ToolFailed;
    return AuthUtils::kStatus_ToolKilled;
}

// What a log line keeps of a failed tool's complaint: a few of its lines.
constexpr size_t kMaxErrorTextBytes = 2048;

// Reads the child's output (outFd, when it is given) and its error text
// until it closes both pipes, keeping at most each one's cap.
void Collect(int outFd, std::string* output, int errorFd, std::string& errors)
{
    pollfd ends[2] = {{outFd, POLLIN, 0}, {errorFd, POLLIN, 0}};
    std::string* into[2] = {output, &errors};
    const size_t caps[2] = {AuthUtils::kMaxOutputBytes, kMaxErrorTextBytes};
    char buffer[8192];
    while (ends[0].fd >= 0 || ends[1].fd >= 0)
    {
        if (poll(ends, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            return;
        }
        for (int end = 0; end < 2; ++end)
        {
            if (ends[end].fd < 0 || ends[end].revents == 0)
                continue;
            const ssize_t got = read(ends[end].fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
            {
                ends[end].fd = -1;
                continue;
            }
            std::string& text = *into[end];
            const size_t room = caps[end] - std::min(text.size(), caps[end]);
            text.append(buffer, std::min(room, static_cast<size_t>(got)));
        }
    }
}

TSInt32 WaitFor(pid_t pid)
{
    int waitStatus = 0;
    while (waitpid(pid, &waitStatus, 0) < 0)
    {
        if (errno != EINTR)
            return AuthUtils::kStatus_ToolKilled;
    }
    return StatusFromWait(waitStatus);
}

// The child for another account: everything it calls after fork is a plain
// system call, so a lock held by another thread of the parent cannot stop it.
pid_t ForkAsAccount(const SAccount& account, const std::vector<gid_t>& groups, char* const* argv, char* const* envp,
                    int outFd, int errorFd)
{
    const pid_t pid = fork();
    if (pid != 0)
        return pid;
    if ((outFd >= 0 && dup2(outFd, STDOUT_FILENO) < 0) || dup2(errorFd, STDERR_FILENO) < 0)
        _exit(127);
    if (setgroups(groups.size(), groups.data()) != 0 || setresgid(account.gid, account.gid, account.gid) != 0 ||
        setresuid(account.uid, account.uid, account.uid) != 0)
        _exit(127);
    execvpe(argv[0], argv, envp);
    _exit(127);
}

// The environment of a tool run for another account: its own home, and
// none of the XDG base folders that lie outside it (they are the caller's).
std::vector<std::string> EnvironmentFor(const SAccount& account)
{
    std::vector<std::string> entries;
    const std::string home = account.home + "/";
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
    {
        const std::string text = *entry;
        const std::string name = text.substr(0, text.find('='));
        const std::string value = text.size() > name.size() ? text.substr(name.size() + 1) : "";
        if (name == "HOME")
            continue;
        if ((name == "XDG_DATA_HOME" || name == "XDG_CONFIG_HOME" || name == "XDG_STATE_HOME" ||
             name == "XDG_CACHE_HOME") &&
            value.compare(0, home.size(), home) != 0)
            continue;
        entries.push_back(text);
    }
    entries.push_back("HOME=" + account.home);
    return entries;
}

TSInt32 Run(const std::string& tool, const SAccount& account, const std::vector<std::string>& arguments,
            std::string* outOutput, std::string& errors)
{
    std::vector<char*> argv, envp;
    std::vector<std::string> environment;
    std::vector<gid_t> groups;
    try
    {
        argv.reserve(arguments.size() + 2);
        argv.push_back(const_cast<char*>(tool.c_str()));
        for (const std::string& argument : arguments)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        if (account.uid != geteuid())
        {
            int count = 64;
            groups.resize(static_cast<size_t>(count));
            if (getgrouplist(account.name.c_str(), account.gid, groups.data(), &count) < 0)
            {
                groups.resize(static_cast<size_t>(count));
                getgrouplist(account.name.c_str(), account.gid, groups.data(), &count);
            }
            groups.resize(static_cast<size_t>(count));
            environment = EnvironmentFor(account);
            for (std::string& entry : environment)
                envp.push_back(entry.data());
            envp.push_back(nullptr);
        }
    }
    catch (const std::bad_alloc&)
    {
        return AuthUtils::kStatus_NoMemory;
    }

    SFd readEnd, writeEnd;
    if (outOutput != nullptr)
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return AuthUtils::kStatus_NoMemory;
        readEnd.fd = fds[0];
        writeEnd.fd = fds[1];
    }
    // A tool's complaints are the program's log's, not its standard error.
    SFd errorReadEnd, errorWriteEnd;
    {
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            return AuthUtils::kStatus_NoMemory;
        errorReadEnd.fd = fds[0];
        errorWriteEnd.fd = fds[1];
    }

    pid_t pid = -1;
    if (account.uid == geteuid())
    {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (writeEnd.fd >= 0)
            posix_spawn_file_actions_adddup2(&actions, writeEnd.fd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, errorWriteEnd.fd, STDERR_FILENO);
        const int err = posix_spawnp(&pid, tool.c_str(), &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // A tool that cannot be started fails as the tool would have.
        if (err == ENOMEM || err == EAGAIN)
            return AuthUtils::kStatus_NoMemory;
        if (err != 0)
            return AuthUtils::kStatus_ToolFailed;
    }
    else
    {
        pid = ForkAsAccount(account, groups, argv.data(), envp.data(), writeEnd.fd, errorWriteEnd.fd);
        if (pid < 0)
            return AuthUtils::kStatus_NoMemory;
    }
    writeEnd.Close();
    errorWriteEnd.Close();
    if (outOutput != nullptr)
        outOutput->clear();
    Collect(readEnd.fd, outOutput, errorReadEnd.fd, errors);
    return WaitFor(pid);
}

std::string Parent(const std::string& path)
{
    return std::filesystem::path(path).parent_path().string();
}
}  // namespace

const IAccountSource& IAccountSource::System()
{
    static const GSystemAccountSource sSource;
    return sSource;
}

SInvokingAccount SInvokingAccount::Resolve(const IAccountSource& source)
{
    SInvokingAccount result;
    const uid_t euid = source.GetEffectiveUserID();
    if (euid != 0)
    {
        if (auto own = source.FindAccountByID(euid))
        {
            result.kind = kKind_Own;
            result.account = *own;
        }
        return result;
    }
    std::optional<std::string> name = source.GetEnvironment("SUDO_USER");
    if (!name)
        name = source.GetEnvironment("USER");
    std::optional<SAccount> named = name ? source.FindAccountByName(*name) : std::nullopt;
    if (name && !named)
        return result;
    if (named && named->uid != 0)
    {
        result.kind = kKind_Invoking;
        result.account = *named;
        return result;
    }
    if (auto root = source.FindAccountByID(0))
    {
        result.kind = kKind_Root;
        result.account = *root;
    }
    return result;
}

AuthorizationPtr AuthUtilsFileOperationAuthorization::authorizationForFileOperations(const std::string& prompt,
                                                                                     const IAccountSource& source)
{
    const SInvokingAccount invoking = SInvokingAccount::Resolve(source);
    CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogId, invoking.kind == SInvokingAccount::kKind_Unknown,
                 CoreErrorCodes::kNotFound);
    if (invoking.kind == SInvokingAccount::kKind_Unknown)
        return nullptr;
    return std::make_shared<AuthUtilsFileOperationAuthorization>(prompt, invoking.account);
}

bool AuthUtils::executeTool(const std::string& tool, const AuthorizationPtr& authorization,
                            const std::vector<std::string>& arguments, TSInt32* outStatus, std::string* outOutput)
{
    AuthorizationPtr use =
        authorization ? authorization : AuthUtilsFileOperationAuthorization::authorizationForFileOperations();
    if (!use)
        return false;
    std::string errors;
    const TSInt32 status = Run(tool, use->account(), arguments, outOutput, errors);
    if (status != 0 && outStatus != nullptr)
        *outStatus = status;
    if (status != 0)
        GLogger::GetSharedInstance().Log(kLogId, GLogger::kLoggingLevel_Info, "%s ended with status %d: %s",
                                         tool.c_str(), static_cast<int>(status), errors.c_str());
    return status == 0;
}

bool AuthUtils::copyItemAtPath(const std::string& source, const std::string& destination,
                               const AuthorizationPtr& authorization, TSInt32* outStatus)
{
    const std::string parent = Parent(destination);
    if (!parent.empty() && !executeTool("mkdir", authorization, {"-p", "--", parent}, outStatus))
        return false;
    return executeTool("cp", authorization, {"-a", "-T", "--", source, destination}, outStatus);
}

bool AuthUtils::moveItemAtPath(const std::string& source, const std::string& destination,
                               const AuthorizationPtr& authorization, TSInt32* outStatus)
{
    return executeTool("mv", authorization, {"-f", "-T", "--", source, destination}, outStatus);
}

bool AuthUtils::createDirectoryAtPath(const std::string& path, const AuthorizationPtr& authorization,
                                      TSInt32* outStatus)
{
    return executeTool("mkdir", authorization, {"-p", "-m", "755", "--", path}, outStatus);
}

bool AuthUtils::removeItemAtPath(const std::string& path, const AuthorizationPtr& authorization, TSInt32* outStatus)
{
    return executeTool("rm", authorization, {"-rf", "--", path}, outStatus);
}

bool CompareUtils::subPathFileSizesEqualAtPath(const std::string& first, const std::string& second)
{
    namespace fs = std::filesystem;
    std::error_code error;
    if (!fs::is_directory(first, error) || !fs::is_directory(second, error))
        return false;
    // Sub-paths in walk order, leaving out entries whose own name is hidden
    // (what lies below a hidden folder still counts).
    auto list = [](const std::string& root, std::vector<std::string>& out)
    {
        const std::string prefix = !root.empty() && root.back() == '/' ? root : root + "/";
        std::error_code walkError;
        fs::recursive_directory_iterator walk(root, walkError), end;
        if (walkError)
            return false;
        for (; walk != end; walk.increment(walkError))
        {
            if (walkError)
                return false;
            const fs::path& entry = walk->path();
            if (entry.filename().string().rfind('.', 0) == 0)
                continue;
            // Below root by construction; a string cut, since relative()
            // would resolve every component through the disk.
            out.push_back(entry.string().substr(prefix.size()));
        }
        return !walkError;
    };
    std::vector<std::string> firstPaths, secondPaths;
    if (!list(first, firstPaths) || !list(second, secondPaths) || firstPaths.size() != secondPaths.size())
        return false;
    for (const std::string& sub : firstPaths)
    {
        const fs::path a = fs::path(first) / sub, b = fs::path(second) / sub;
        std::error_code ea, eb;
        if (fs::is_regular_file(fs::symlink_status(a, ea)) && fs::is_regular_file(fs::symlink_status(b, eb)) &&
            fs::file_size(a, ea) != fs::file_size(b, eb))
            return false;
    }
    return true;
}
