#pragma once

// The file operations the installer and the font-cache cleaner make outside
// the program's own folders, and the tree comparison beside them.
//
// Linux has no elevation here: system folders belong to root and are left
// alone, and every target these operations touch is the user's. The
// "authorisation" is therefore the account the tools run as: in a root
// process the ordinary account that SUDO_USER (else USER) names, otherwise
// the process's own user. It is never a dialog and fails only when that
// account cannot be found.
//
// The runner spawns the tool directly (no shell) and waits for it. For
// another account it forks, takes on the account's groups and ids in the
// child (initgroups' list, setresgid, setresuid) and then execs with the
// account's HOME (XDG base folders outside it left out), so the process's
// own ids never change and the tool sees the account's own folders. Statuses: 0 success; -1 the tool exited non-zero or
// could not be run; -60031 it died by a signal; -108 no memory for the
// argument vector or the child.
//
// Every call blocks its thread until the tool ends; any thread may call.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "GTypes.h"

// An account of the password database.
struct SAccount
{
    uid_t uid = 0;
    gid_t gid = 0;
    std::string name;
    std::string home;
};

// Where the account rules read the process's ids, its environment and the
// password database; tests give their own table.
class IAccountSource
{
public:
    virtual ~IAccountSource() = default;
    virtual uid_t GetEffectiveUserID() const = 0;
    virtual std::optional<std::string> GetEnvironment(const std::string& name) const = 0;
    virtual std::optional<SAccount> FindAccountByName(const std::string& name) const = 0;
    virtual std::optional<SAccount> FindAccountByID(uid_t uid) const = 0;

    // The process's own ids and environment and getpwnam_r/getpwuid_r.
    static const IAccountSource& System();
};

// The invoking user of a process: who the tools run as.
struct SInvokingAccount
{
    enum EKind
    {
        kKind_Own,       // an ordinary process: its own account
        kKind_Invoking,  // a root process and the ordinary account it names
        kKind_Root,      // a root process naming no ordinary account
        kKind_Unknown    // the account named (or the process's own) is not found
    };
    EKind kind = kKind_Unknown;
    SAccount account;

    static SInvokingAccount Resolve(const IAccountSource& source);
};

class AuthUtilsFileOperationAuthorization
{
public:
    // The authorisation of the invoking account, or none when it cannot be
    // found. The prompt is kept for callers that show it; no dialog runs.
    static std::shared_ptr<AuthUtilsFileOperationAuthorization> authorizationForFileOperations(
        const std::string& prompt = std::string(), const IAccountSource& source = IAccountSource::System());

    const std::string& prompt() const { return mPrompt; }
    const SAccount& account() const { return mAccount; }

    AuthUtilsFileOperationAuthorization(std::string prompt, SAccount account)
        : mPrompt(std::move(prompt)), mAccount(std::move(account))
    {
    }

private:
    std::string mPrompt;
    SAccount mAccount;
};

typedef std::shared_ptr<AuthUtilsFileOperationAuthorization> AuthorizationPtr;

class AuthUtils
{
public:
    static constexpr TSInt32 kStatus_ToolFailed = -1;
    static constexpr TSInt32 kStatus_ToolKilled = -60031;
    static constexpr TSInt32 kStatus_NoMemory = -108;

    // Runs tool (an absolute path, or a name found through PATH) with the
    // arguments as the authorisation's account (none: the invoking account
    // now) and waits. True for exit status 0; otherwise outStatus (when
    // given) receives the status. A missing authorisation returns false
    // with outStatus untouched. With outOutput, the tool's standard output
    // is collected there (capped at kMaxOutputBytes).
    static bool executeTool(const std::string& tool, const AuthorizationPtr& authorization,
                            const std::vector<std::string>& arguments, TSInt32* outStatus = nullptr,
                            std::string* outOutput = nullptr);

    // cp -a -T after mkdir -p of the destination's parent.
    static bool copyItemAtPath(const std::string& source, const std::string& destination,
                               const AuthorizationPtr& authorization, TSInt32* outStatus = nullptr);
    // mv -f -T
    static bool moveItemAtPath(const std::string& source, const std::string& destination,
                               const AuthorizationPtr& authorization, TSInt32* outStatus = nullptr);
    // mkdir -p -m 755
    static bool createDirectoryAtPath(const std::string& path, const AuthorizationPtr& authorization,
                                      TSInt32* outStatus = nullptr);
    // rm -rf --
    static bool removeItemAtPath(const std::string& path, const AuthorizationPtr& authorization,
                                 TSInt32* outStatus = nullptr);

    // Standard output a helper may print before it is cut off: far above a
    // list of applications, small enough to hold in memory.
    static constexpr size_t kMaxOutputBytes = 4u * 1024u * 1024u;
};

class CompareUtils
{
public:
    // True when both paths are folders whose trees hold the same number of
    // entries not named with a leading ".", and no regular file of the
    // first differs in size from its namesake in the second.
    static bool subPathFileSizesEqualAtPath(const std::string& first, const std::string& second);
};
