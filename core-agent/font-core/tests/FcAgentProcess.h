/*
 * Spawns the agent executable and follows its process until it ends. Start records the pid,
 * HasExited collects the exit status without blocking, and WaitUntilServing and WaitForExit poll
 * HasExited, so the status is gathered in one place. The destructor kills and reaps a child still
 * running, so a test that returns early leaves no agent behind. The static helpers work out the
 * receiver name and runtime paths through GOrchidraConfig in the test's own process.
 */
#pragma once

// The real agent program, started by a test in the test's sandbox (the
// child inherits the sandboxed HOME and XDG folders).

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FcTestSupport.h"
#include "GAgentIPCManager.h"
#include "GFileSystem.h"
#include "GOrchidraConfig.h"
#include "MIPCConnectionFactory.h"

extern char** environ;

class FcAgentProcess
{
public:
    FcAgentProcess() = default;
    ~FcAgentProcess()
    {
        if (mPid > 0 && !mExited)
        {
            ::kill(mPid, SIGKILL);
            (void)WaitForExit(10000);
        }
    }

    // Starts Typewarden with the words given; true once it runs.
    bool Start(const std::vector<std::string>& words)
    {
        std::vector<std::string> args{FM_TYPEWARDEN_PATH};
        args.insert(args.end(), words.begin(), words.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so args must not change or go away before
        // posix_spawn returns.
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        mExited = false;
        return ::posix_spawn(&mPid, FM_TYPEWARDEN_PATH, nullptr, nullptr, argv.data(), environ) == 0;
    }
    // Starts the standalone service and waits until its receiver is registered.
    bool StartService()
    {
        return Start({"-standalone"}) && WaitUntilServing();
    }
    bool WaitUntilServing(int timeoutMs = 20000)
    {
        const std::string name = AgentReceiverName();
        return EventuallyTrue(
            [&] {
                const bool registered = MIPCConnectionFactory::sharedInstance().serviceIsRegistered(name);
                MIPCConnectionFactory::sharedInstance().cleanupResources();
                // An agent that died ends the wait early; the second HasExited check turns that
                // into false.
                return registered || HasExited();
            },
            timeoutMs) &&
               !HasExited();
    }

    bool HasExited()
    {
        // A child can be reaped just once, so the status is kept and waitpid is not called again.
        if (mExited)
            return true;
        int status = 0;
        if (::waitpid(mPid, &status, WNOHANG) == mPid)
        {
            mExited = true;
            // A death by signal follows the shell's convention: SIGKILL, number 9, gives 137.
            mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        return mExited;
    }
    // The exit status, or -1 when the agent did not end in time.
    int WaitForExit(int timeoutMs = 30000)
    {
        return EventuallyTrue([&] { return HasExited(); }, timeoutMs) ? mStatus : -1;
    }
    void Signal(int signalNumber) { ::kill(mPid, signalNumber); }
    pid_t GetPid() const { return mPid; }

    static std::string AgentReceiverName()
    {
        return GAgentIPCManager::MakeReceiverName(GOrchidraConfig::GetAgentIPCReceiverBaseName());
    }
    static std::string RuntimeFile(const std::string& name)
    {
        GFileSystemSpec folder;
        (void)GOrchidraConfig::GetRuntimeDataFolderSpec(folder);
        folder.AppendPathComponent(name);
        return folder.GetFullPath();
    }
    static bool RuntimeFileExists(const std::string& name)
    {
        return ::access(RuntimeFile(name).c_str(), F_OK) == 0;
    }

private:
    pid_t mPid = -1;
    bool mExited = false;
    int mStatus = -1;
};
