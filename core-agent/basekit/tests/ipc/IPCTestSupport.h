#pragma once

// Test helpers of the IPC tests: fast settings, a collecting data handler,
// a receiver running its wait loop on a thread of its own, raw loopback
// sockets for speaking the wire by hand, and a peer under another uid.

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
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
