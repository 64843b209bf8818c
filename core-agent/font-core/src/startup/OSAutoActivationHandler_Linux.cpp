#include "GAutoActivation.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GErrorCodeRegistry.h"
#include "GFileSystem.h"
#include "GOrchidraConfig.h"
#include "GProcessInfo.h"
#include "GTextEncoding.h"
#include "GThread.h"
#include "OSAutoActivationText.h"

namespace
{
const char* const kLogId = "AutoActivation";
// A request is a few names; anything larger is not one.
const size_t kMaxRequestBytes = 64 * 1024;
// A requester that connects and sends nothing does not hold up the others.
const int kReceiveWaitSeconds = 1;

// The Macintosh script codes whose encodings iconv knows.
struct SScriptEncoding
{
    TUInt32 script;
    const char* charset;
};
const SScriptEncoding kScriptEncodings[] = {
    {0, "MACINTOSH"}, {1, "SHIFT_JIS"}, {2, "BIG5"}, {3, "EUC-KR"}, {25, "GB2312"},
};

// The longest path a Unix socket's address holds, with its NUL.
constexpr size_t kMaxSocketPath = sizeof(sockaddr_un::sun_path);
// Where the socket goes when the runtime folder's path is too long for it:
// a folder of the user's own under /tmp, checked like the runtime folder.
const char* const kShortSocketFolderStem = "/tmp/corvanta-";

// The short folder: made 0700 when missing; an existing one must be a
// folder of the user's own (not a link), and is narrowed to 0700, so no
// other user can reach or replace the socket in it. problem says what is
// wrong with it, in words.
TUInt32 EnsureShortSocketFolder(const std::string& folder, std::string& problem)
{
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    {
        problem = folder + ": " + std::strerror(errno);
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
    }
    struct stat st;
    if (::lstat(folder.c_str(), &st) != 0)
        problem = folder + ": " + std::strerror(errno);
    else if (S_ISLNK(st.st_mode))
        problem = folder + " is a link, not a folder of this user's own";
    else if (!S_ISDIR(st.st_mode))
        problem = folder + " is not a folder";
    else if (st.st_uid != ::geteuid())
        problem = folder + " belongs to another user (uid " + std::to_string(st.st_uid) + ")";
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !problem.empty(), GFileSystem::kDirectoryNotFound);
    if ((st.st_mode & 077) != 0 && ::chmod(folder.c_str(), 0700) != 0)
    {
        problem = folder + ": " + std::strerror(errno);
        CHK_FAIL(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
    }
    return CoreErrorCodes::kSuccess;
}

// Once per process, in words on stderr and in the log: the agent goes on
// without auto-activation.
void ReportAutoActivationOff(const std::string& why)
{
    const std::string sentence = "Auto-activation is off: " + why + ".";
    GLogger::GetSharedInstance().LogError(kLogId, "%s", sentence.c_str());
    static std::atomic<bool> sTold{false};
    if (!sTold.exchange(true))
        GProcessInfo::TellUserOnStderr(sentence);
}
}  // namespace

TUInt32 OSAutoActivationHandler::SocketPath(std::string& path)
{
    std::string problem;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, SocketPath(path, problem));
    return CoreErrorCodes::kSuccess;
}

TUInt32 OSAutoActivationHandler::SocketPath(std::string& path, std::string& problem)
{
    problem.clear();
    GFileSystemSpec folder;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetRuntimeDataFolderSpec(folder));
    const std::string runtime = folder.GetFullPath();
    folder.AppendPathComponent(kSocketName);
    if (folder.GetFullPath().size() < kMaxSocketPath)
    {
        path = folder.GetFullPath();
        return CoreErrorCodes::kSuccess;
    }
    // One socket per runtime folder, so agents of other sessions (or
    // sandboxes) of the same user do not meet.
    const std::string shortFolder = kShortSocketFolderStem + std::to_string(::geteuid());
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, EnsureShortSocketFolder(shortFolder, problem));
    char name[32];
    std::snprintf(name, sizeof(name), "/%016zx.sock", std::hash<std::string>()(runtime));
    path = shortFolder + name;
    return CoreErrorCodes::kSuccess;
}

bool OSDecodeMacScriptText(TUInt32 scriptCode, const std::string& bytes, std::string& text)
{
    const char* charset = nullptr;
    for (const SScriptEncoding& entry : kScriptEncodings)
    {
        if (entry.script == scriptCode)
            charset = entry.charset;
    }
    if (charset == nullptr)
        return false;
    return GTextEncoding::OSConvert("UTF-8", charset, bytes, bytes.size() * 4 + 4, text);
}

OSAutoActivationHandler::OSAutoActivationHandler() : mListenSocket(-1), mStopEvent(-1)
{
}

OSAutoActivationHandler::~OSAutoActivationHandler()
{
    Cleanup();
}

TUInt32 OSAutoActivationHandler::Start()
{
    std::string path;
    std::string problem;
    const TUInt32 pathErr = SocketPath(path, problem);
    if (pathErr != CoreErrorCodes::kSuccess)
    {
        ReportAutoActivationOff("its socket has no private folder (" +
                                (problem.empty() ? GetNameForErrorCode(pathErr) : problem) + ")");
        return pathErr;
    }
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, path.size() >= sizeof(address.sun_path),
             CoreErrorCodes::kInvalidParam);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    mStopEvent = ::eventfd(0, EFD_CLOEXEC);
    mListenSocket = ::socket(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, mStopEvent < 0 || mListenSocket < 0, CoreErrorCodes::kError);
    // A socket left by an agent that died; the runtime folder is ours alone.
    (void)::unlink(path.c_str());
    // The mode is set after the bind, never through the umask: that is the
    // whole process's, and a folder another thread made meanwhile would
    // lose its search bit.
    if (::bind(mListenSocket, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 ||
        ::chmod(path.c_str(), 0600) != 0 || ::listen(mListenSocket, 16) != 0)
    {
        const int err = errno;
        // Whatever the removal above could not take stands at the name.
        struct stat st;
        const bool bFolder = ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
        ReportAutoActivationOff("its socket " + path + " cannot be made (" +
                                (bFolder ? std::string("a folder stands at its name") : std::strerror(err)) + ")");
        Cleanup();
        return CoreErrorCodes::kError;
    }
    mThread = std::thread(&OSAutoActivationHandler::BackgroundAutoActivation, this);
    return CoreErrorCodes::kSuccess;
}

void OSAutoActivationHandler::Cleanup()
{
    if (mThread.joinable())
    {
        // The thread finishes a request it is handling, then leaves.
        const TUInt64 one = 1;
        (void)!::write(mStopEvent, &one, sizeof(one));
        mThread.join();
        std::string path;
        if (SocketPath(path) == CoreErrorCodes::kSuccess)
            (void)::unlink(path.c_str());
    }
    if (mListenSocket >= 0)
        ::close(mListenSocket);
    if (mStopEvent >= 0)
        ::close(mStopEvent);
    mListenSocket = mStopEvent = -1;
    ResetUnfoundNames();
}

void OSAutoActivationHandler::BackgroundAutoActivation()
{
    GThread::SetCurrentThreadName("Background Auto Activation");
    // The OS-wide auto-activation setting has no counterpart here.
    for (;;)
    {
        pollfd fds[2] = {{mListenSocket, POLLIN, 0}, {mStopEvent, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;
            break;
        }
        if (fds[1].revents != 0)
            break;
        if ((fds[0].revents & POLLIN) == 0)
            continue;
        const int connection = ::accept4(mListenSocket, nullptr, nullptr, SOCK_CLOEXEC);
        if (connection < 0)
            continue;
        OSServeOneConnection(connection);
        ::close(connection);
    }
}

void OSAutoActivationHandler::OSServeOneConnection(int connection)
{
    ucred peer = {};
    socklen_t length = sizeof(peer);
    if (::getsockopt(connection, SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0 || peer.uid != ::getuid())
    {
        GLogger::GetSharedInstance().LogWarning(kLogId, "Refused an auto-activation request of another user");
        return;
    }
    const timeval wait = {kReceiveWaitSeconds, 0};
    (void)::setsockopt(connection, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof(wait));
    std::string packet(kMaxRequestBytes, '\0');
    const ssize_t received = ::recv(connection, packet.data(), packet.size(), MSG_TRUNC);
    if (received <= 0 || static_cast<size_t>(received) > packet.size())
    {
        GLogger::GetSharedInstance().LogWarning(kLogId, "Dropped an auto-activation request of %zd bytes", received);
        return;
    }
    GKVTree request;
    if (request.SetFromXMLBuffer(packet.data(), static_cast<unsigned long>(received)) != CoreErrorCodes::kSuccess)
    {
        GLogger::GetSharedInstance().LogWarning(kLogId, "Dropped an auto-activation request that is not a tree");
        return;
    }
    // The requester is who the kernel says it is.
    request.SetValueForKey(GValue(static_cast<int>(peer.pid)), kClientPIDKey);
    HandleAutoActivationMessage(request);
}

bool OSAutoActivationHandler::OSGetProcessExecutable(int pid, std::string& path)
{
    // An application upgraded while it runs is still the one it was.
    bool replaced = false;
    return pid > 0 && GProcessInfo::OSGetProcessExecutable(static_cast<TUInt32>(pid), path, replaced) == 0;
}
