#pragma once

// Test helpers of the IPC tests: fast settings, a collecting data handler,
// a receiver running its wait loop on a thread of its own, raw loopback
// sockets for speaking the wire by hand and watching for their end, and a
// peer under another uid.

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "GIPCReceiver.h"
#include "GIPCSender.h"
#include "GIPCSettings.h"
#include "FmRawFrame.h"
#include "GNameServer.h"

// Short connect retries so that an absent service fails in milliseconds.
class GScopedFastIPCSettings
{
public:
    explicit GScopedFastIPCSettings(TUInt32 ackTimeoutMs = 5000) : mSaved(GIPCSettings::Get())
    {
        SIPCSettings settings = mSaved;
        settings.connectAttempts = 3;
        settings.connectRetryIntervalMs = 10;
        settings.ackTimeoutMs = ackTimeoutMs;
        GIPCSettings::Set(settings);
    }
    ~GScopedFastIPCSettings() { GIPCSettings::Set(mSaved); }

    void Change(void (*edit)(SIPCSettings&))
    {
        SIPCSettings settings = GIPCSettings::Get();
        edit(settings);
        GIPCSettings::Set(settings);
    }

private:
    SIPCSettings mSaved;
};

// A name no other test of the process uses.
inline std::string UniqueIPCName(const std::string& prefix)
{
    static std::atomic<int> sCounter(0);
    return "test." + prefix + "." + std::to_string(::getpid()) + "." + std::to_string(++sCounter);
}

class GCollectingHandler : public GIPCDataHandler
{
public:
    void HandleData(const void* pData, unsigned long nLength) override
    {
        std::lock_guard<std::mutex> guard(mLock);
        mMessages.emplace_back(static_cast<const char*>(pData), nLength);
        mChanged.notify_all();
    }

    // True once at least n messages have arrived.
    bool WaitForCount(size_t n, int timeoutMs = 5000)
    {
        std::unique_lock<std::mutex> guard(mLock);
        return mChanged.wait_for(guard, std::chrono::milliseconds(timeoutMs),
                                 [&] { return mMessages.size() >= n; });
    }

    std::vector<std::string> Messages()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mMessages;
    }

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<std::string> mMessages;
};

// A created receiver whose wait loop runs on a thread of its own.
class GRunningReceiver
{
public:
    GRunningReceiver(const std::string& name, GIPCDataHandler* pHandler) : mReceiver(name, pHandler)
    {
        mCreateResult = mReceiver.Create();
        if (mCreateResult == 0) {
            mThread = std::thread([this] { mLoopResult = mReceiver.OSWaitForData(); });
            mStartResult = mReceiver.BlockUntilWaitingForData(5000);
        }
    }
    ~GRunningReceiver() { Stop(); }

    void Stop()
    {
        if (mThread.joinable()) {
            (void)mReceiver.OSStopWaitingForData();
            mThread.join();
        }
        (void)mReceiver.Destroy();
    }

    bool IsRunning() const { return mCreateResult == 0 && mStartResult == 0; }
    TUInt16 Port()
    {
        TUInt16 port = 0;
        (void)GNameServer::GetSharedInstance().GetPortByKey(mReceiver.GetName(), port);
        return port;
    }
    GIPCReceiver& Receiver() { return mReceiver; }
    TUInt32 LoopResult() const { return mLoopResult; }

private:
    GIPCReceiver mReceiver;
    std::thread mThread;
    TUInt32 mCreateResult = 0;
    TUInt32 mStartResult = 0;
    std::atomic<TUInt32> mLoopResult{0};
};

// The connected socket of a sender, -1 when unconnected.
inline int SocketOf(const GIPCSender& sender)
{
    return static_cast<int>(reinterpret_cast<intptr_t>(sender.GetOSData())) - 1;
}

// True once the peer of the socket has ended the connection (read without
// taking anything), false when it has not within the time.
inline bool PeerEndsWithin(int fd, int timeoutMs)
{
    pollfd pfd = {fd, POLLIN | POLLRDHUP, 0};
    if (::poll(&pfd, 1, timeoutMs) != 1)
        return false;
    char byte = 0;
    return ::recv(fd, &byte, 1, MSG_PEEK | MSG_DONTWAIT) <= 0;
}

// How many of the sockets the peer ended within the time, all waited for at
// once; a socket that gets a byte instead counts in nAnswered.
inline size_t CountPeerEnds(const std::vector<int>& fds, int timeoutMs, size_t& nAnswered)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<int> open = fds;
    size_t nEnded = 0;
    nAnswered = 0;
    while (!open.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        std::vector<pollfd> pfds;
        for (int fd : open)
            pfds.push_back({fd, POLLIN, 0});
        if (::poll(pfds.data(), pfds.size(), static_cast<int>(left.count())) <= 0)
            continue;
        std::vector<int> still;
        for (const pollfd& pfd : pfds) {
            if (pfd.revents == 0) {
                still.push_back(pfd.fd);
                continue;
            }
            unsigned char byte = 0;
            if (::recv(pfd.fd, &byte, 1, MSG_DONTWAIT) == 1)
                ++nAnswered;
            else
                ++nEnded;
        }
        open.swap(still);
    }
    return nEnded;
}

inline bool RunningAsRoot()
{
    return ::geteuid() == 0;
}

// Runs a shell command and returns its standard output.
inline std::string RunCommand(const std::string& command)
{
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[256];
    while (std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
        out += buffer;
    ::pclose(pipe);
    return out;
}

// The prefix that runs a program as the unprivileged user nobody.
inline std::string AsOtherUser()
{
    return "setpriv --reuid=65534 --regid=65534 --clear-groups /usr/bin/python3 -c ";
}
