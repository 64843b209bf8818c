/*
 * Runs dialogs in a separate program and exchanges frames with it over a socket pair. Run hands
 * its request to the session's program or, when that is taken, to one of its own, then alternates
 * between polling for the answer and calling the event pump. Start and the kept calls launch
 * programs without waiting for an answer. The mutex guards the pump, the open sockets and the kept
 * and session pairs; the pump and the waits for a program to exit run outside it, so that other
 * calls can go on meanwhile.
 */
#include "CPFDialogRunner.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "CPFDialogChannel.h"
#include "CPFSystemLog.h"

extern char** environ;

namespace CPF
{
namespace
{
const int kPumpIntervalMs = 20;

// A stream socket may accept only part of the bytes, so the loop goes on from sent until the whole
// frame is written; half a frame would leave the reader waiting.
bool SendAll(int socket, const std::string& bytes)
{
    size_t sent = 0;
    while (sent < bytes.size())
    {
        // No SIGPIPE for the host when the program has gone.
        const ssize_t n = send(socket, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

// Blocks until the program exits, and collects its status so that it does not stay behind as a
// zombie.
void Reap(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR)
    {
    }
}

// How long an ending runner waits for the session's program, idle between
// dialogs, to leave after its input closed; then it is killed.
const int kSessionEndMs = 2000;

// Reaps a program whose input we closed; kills it when it does not leave in time.
void ReapClosed(pid_t pid)
{
    // Polls every 5 ms, at most 2000 / 5 = 400 times. An error other than EINTR means there is no
    // such child left to wait for, for example because IsIdleProgram already collected it.
    for (int waited = 0; waited < kSessionEndMs; waited += 5)
    {
        int status = 0;
        const pid_t done = waitpid(pid, &status, WNOHANG);
        if (done == pid || (done < 0 && errno != EINTR))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    SystemLog("the dialog program %d did not end with its input; killing it", static_cast<int>(pid));
    kill(pid, SIGKILL);
    Reap(pid);
}

// Whether a kept program can take a request: it is still running and has
// neither closed its end nor written anything out of turn.
bool IsIdleProgram(pid_t pid, int socket)
{
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) != 0)
        return false;
    // With a zero timeout this only looks. Unread bytes and a hang-up both make poll return 1, so
    // 0 means a quiet, open channel.
    pollfd ready = {socket, POLLIN, 0};
    return poll(&ready, 1, 0) == 0;
}
}  // namespace

CPFDialogRunner::CPFDialogRunner(std::string programPath) : mProgramPath(std::move(programPath)) {}

CPFDialogRunner::~CPFDialogRunner()
{
    EndKept();
    EndSession();
}

CPFDialogRunner& CPFDialogRunner::Shared()
{
    static CPFDialogRunner sRunner(ProgramPath());
    return sRunner;
}

void CPFDialogRunner::SetEventPump(TEventPump pump, void* context)
{
    std::lock_guard<std::mutex> guard(mLock);
    mPump = pump;
    mPumpContext = context;
}

std::string CPFDialogRunner::LibraryFolder()
{
    Dl_info info;
    // dladdr names the file that holds this very function, so the folder is that of whichever
    // binary this code was linked into, not the host's working folder.
    if (dladdr(reinterpret_cast<void*>(&CPFDialogRunner::LibraryFolder), &info) == 0 || info.dli_fname == nullptr)
        return std::string();
    std::string path(info.dli_fname);
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash);
}

std::string CPFDialogRunner::ProgramPath()
{
    return LibraryFolder() + "/CorvantaPluginsUI";
}

bool CPFDialogRunner::Spawn(const std::string& frame, pid_t& pid, int& socket)
{
    int ends[2];
    // Close-on-exec keeps both ends out of other programs the host starts; a stray copy of our end
    // would keep the dialog program from seeing its input close. The duplicates made on 0 and 1 do
    // not carry the flag and survive the exec.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
    {
        SystemLog("cannot open a channel to the dialog program: %s", std::strerror(errno));
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    posix_spawn_file_actions_adddup2(&actions, ends[1], 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // The host may ignore or block signals; the program starts with defaults.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const std::string& program = mProgramPath;
    char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
    const int err = posix_spawn(&pid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // Our copy of the program's end must go, or recv would never report the end of the stream
    // after the program dies.
    close(ends[1]);
    // posix_spawn returns its error number instead of setting errno, hence strerror(err).
    if (err != 0)
    {
        SystemLog("cannot start the dialog program %s: %s", program.c_str(), std::strerror(err));
        close(ends[0]);
        return false;
    }
    if (!SendAll(ends[0], frame))
    {
        SystemLog("the dialog program %s took no request", program.c_str());
        close(ends[0]);
        Reap(pid);
        return false;
    }
    socket = ends[0];
    return true;
}

bool CPFDialogRunner::SendToSession(const std::string& frame, pid_t& pid, int& socket)
{
    int oldSocket = -1;
    pid_t oldPid = -1;
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (mbSessionBusy)
            return false;
        // Claimed before the lock is released, so that a Run nested in the pump or on another
        // thread cannot take the session while a new program is being started.
        mbSessionBusy = true;
        if (mSessionSocket >= 0 && IsIdleProgram(mSessionPid, mSessionSocket) && SendAll(mSessionSocket, frame))
        {
            pid = mSessionPid;
            socket = mSessionSocket;
            return true;
        }
        // Reached when there is no program, it is not idle, or it took no frame. The old pair is
        // moved out here and ended after the lock is released, as ReapClosed can take about two
        // seconds.
        std::swap(oldSocket, mSessionSocket);
        std::swap(oldPid, mSessionPid);
    }
    if (oldSocket >= 0)
    {
        close(oldSocket);
        ReapClosed(oldPid);
    }
    const bool bStarted = Spawn(frame, pid, socket);
    std::lock_guard<std::mutex> guard(mLock);
    if (bStarted)
    {
        mSessionSocket = socket;
        mSessionPid = pid;
    }
    else
    {
        // Gives the claim back, or every later Run would find the session busy.
        mbSessionBusy = false;
    }
    return bStarted;
}

void CPFDialogRunner::EndSessionRun(bool bAnswered)
{
    int socket = -1;
    pid_t pid = -1;
    {
        std::lock_guard<std::mutex> guard(mLock);
        mbSessionBusy = false;
        if (bAnswered)
            return;
        // A program that gave no answer has ended or lost its place in the
        // exchange: the next Run starts a new one.
        std::swap(socket, mSessionSocket);
        std::swap(pid, mSessionPid);
    }
    close(socket);
    ReapClosed(pid);
}

void CPFDialogRunner::EndSession()
{
    int socket = -1;
    pid_t pid = -1;
    {
        std::lock_guard<std::mutex> guard(mLock);
        if (mbSessionBusy)
            return;  // the Run using it ends it
        std::swap(socket, mSessionSocket);
        std::swap(pid, mSessionPid);
    }
    if (socket < 0)
        return;
    close(socket);
    ReapClosed(pid);
}

// Returns the decoded answer, or null after any failure. The fallback to Spawn covers a busy
// session as well as one that could not be started.
CFDictionaryRef CPFDialogRunner::Run(CFDictionaryRef request)
{
    const std::string frame = EncodeFrame(request);
    pid_t pid = -1;
    int socket = -1;
    if (frame.empty())
        return nullptr;
    const bool bSession = SendToSession(frame, pid, socket);
    if (!bSession && !Spawn(frame, pid, socket))
        return nullptr;
    TEventPump pump = nullptr;
    void* pumpContext = nullptr;
    {
        // The pump is copied so that it can be called without the lock: it may come back into Run,
        // Send or IsDialogOpen, which take the same mutex. A pump set during this Run counts from
        // the next one.
        std::lock_guard<std::mutex> guard(mLock);
        mOpenSockets.push_back(socket);
        pump = mPump;
        pumpContext = mPumpContext;
    }

    std::string received;
    CFDictionaryRef answer = nullptr;
    bool bFramed = false;
    for (;;)
    {
        pollfd ready = {socket, POLLIN, 0};
        const int n = poll(&ready, 1, kPumpIntervalMs);
        if (n < 0 && errno != EINTR)
            break;
        if (n > 0)
        {
            char buffer[65536];
            const ssize_t got = recv(socket, buffer, sizeof(buffer), 0);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                break;  // the program ended
            received.append(buffer, static_cast<size_t>(got));
            // The limit applies to the contents; the 32 spare bytes leave room for the count and
            // newline, 9 bytes for the largest frame of 16777216.
            if (received.size() > kMaxFrameBytes + 32)
                break;
            if (DecodeFrame(received, answer))
            {
                bFramed = true;
                break;
            }
            continue;
        }
        if (pump != nullptr)
            pump(pumpContext);
    }
    {
        std::lock_guard<std::mutex> guard(mLock);
        // Erased by value, since Runs on different threads may end in any order. It must leave the
        // list before the socket is closed, or Send could write to a descriptor number already
        // reused.
        mOpenSockets.erase(std::find(mOpenSockets.begin(), mOpenSockets.end(), socket));
    }
    if (bSession)
    {
        // Bytes after the answer would put the next exchange out of step.
        EndSessionRun(answer != nullptr && received.empty());
    }
    else
    {
        close(socket);
        Reap(pid);
    }
    if (answer == nullptr)
        SystemLog(bFramed ? "the dialog program gave an unreadable answer"
                          : "the dialog program ended without an answer");
    return answer;
}

bool CPFDialogRunner::Start(CFDictionaryRef request)
{
    const std::string frame = EncodeFrame(request);
    pid_t pid = -1;
    int socket = -1;
    if (frame.empty() || !Spawn(frame, pid, socket))
        return false;
    // Nobody reads the answer: the socket closes at once, and a thread of
    // its own reaps the program when the user has closed it.
    close(socket);
    std::thread([pid] { Reap(pid); }).detach();
    return true;
}

bool CPFDialogRunner::StartKept(CFDictionaryRef request)
{
    // Comes before the lock is taken, because EndKept locks the same non-recursive mutex and waits
    // for the earlier window's program to exit.
    EndKept();
    const std::string frame = EncodeFrame(request);
    pid_t pid = -1;
    int socket = -1;
    if (frame.empty() || !Spawn(frame, pid, socket))
        return false;
    std::lock_guard<std::mutex> guard(mLock);
    mKeptSocket = socket;
    mKeptPid = pid;
    return true;
}

bool CPFDialogRunner::SendKept(CFDictionaryRef message)
{
    // Held through the write, so that EndKept on another thread cannot close the socket in the
    // middle of a frame.
    std::lock_guard<std::mutex> guard(mLock);
    if (mKeptSocket < 0)
        return false;
    const std::string frame = EncodeFrame(message);
    return !frame.empty() && SendAll(mKeptSocket, frame);
}

void CPFDialogRunner::EndKept()
{
    int socket = -1;
    pid_t pid = -1;
    {
        std::lock_guard<std::mutex> guard(mLock);
        // Leaves -1 in the members, so a second call finds nothing to end and returns at once.
        std::swap(socket, mKeptSocket);
        std::swap(pid, mKeptPid);
    }
    if (socket < 0)
        return;
    close(socket);
    Reap(pid);
}

bool CPFDialogRunner::IsDialogOpen() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return !mOpenSockets.empty();
}

bool CPFDialogRunner::Send(CFDictionaryRef message)
{
    std::lock_guard<std::mutex> guard(mLock);
    const std::string frame = mOpenSockets.empty() ? std::string() : EncodeFrame(message);
    if (frame.empty())
        return false;
    bool bTaken = false;
    // SendAll stands first in the expression on purpose: the other way round, the first success
    // would short-circuit the rest and later dialogs would miss the message.
    for (const int socket : mOpenSockets)
        bTaken = SendAll(socket, frame) || bTaken;
    return bTaken;
}
}  // namespace CPF
