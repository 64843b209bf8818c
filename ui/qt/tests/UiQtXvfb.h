#pragma once

// An X server of the test's own on a free display, for pictures drawn by X.
// Stopped when it goes.

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FmTestWait.h"

extern char** environ;

class XvfbServer
{
public:
    ~XvfbServer()
    {
        if (mPid > 0)
        {
            ::kill(mPid, SIGTERM);
            int status = 0;
            (void)::waitpid(mPid, &status, 0);
        }
    }
    // False when Xvfb is missing or did not come up.
    bool Start()
    {
        const std::string program = "/usr/bin/Xvfb";
        if (::access(program.c_str(), X_OK) != 0)
            return false;
        for (int display = 90 + static_cast<int>(::getpid() % 400); display < 1000; display += 7)
        {
            const std::string socket = "/tmp/.X11-unix/X" + std::to_string(display);
            if (::access(socket.c_str(), F_OK) == 0)
                continue;
            const std::string name = ":" + std::to_string(display);
            std::vector<std::string> args = {program, name, "-screen", "0", "1280x800x24", "-nolisten", "tcp"};
            std::vector<char*> argv;
            for (std::string& arg : args)
                argv.push_back(arg.data());
            argv.push_back(nullptr);
            if (::posix_spawn(&mPid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
                return false;
            // Another test process may start a server on the same display at
            // the same time: the socket is ours only when the lock names us.
            bool exited = false;
            const bool socketUp = EventuallyTrue(
                [&]
                {
                    exited = exited || Exited();
                    return exited || ::access(socket.c_str(), F_OK) == 0;
                },
                10000);
            exited = exited || Exited();
            if (socketUp && !exited && LockOwner(display) == mPid)
            {
                mDisplay = name;
                return true;
            }
            if (!exited)
            {
                ::kill(mPid, SIGTERM);
                int status = 0;
                (void)::waitpid(mPid, &status, 0);
            }
            mPid = -1;
        }
        return false;
    }
    const std::string& Display() const { return mDisplay; }

private:
    // The server that holds the display's lock file ("%10d\n").
    static pid_t LockOwner(int display)
    {
        std::ifstream lock("/tmp/.X" + std::to_string(display) + "-lock");
        long pid = -1;
        lock >> pid;
        return static_cast<pid_t>(pid);
    }
    bool Exited()
    {
        int status = 0;
        return ::waitpid(mPid, &status, WNOHANG) == mPid;
    }

    pid_t mPid = -1;
    std::string mDisplay;
};
