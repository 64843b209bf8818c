#pragma once

// An X server of the test's own on a free display, for programs drawn by X
// (a window's pictures, a host application's windows).
// Stopped when it goes.

#include <csignal>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FmTestWait.h"

extern char** environ;

class XvfbServer
{
public:
    // The screen of the tests' X servers, unless a test asks for another.
    static constexpr const char* kDefaultScreen = "1280x800x24";

    // A SIGTERM that reaches Xvfb between two of its waits for events may
    // lie unhandled until something else wakes it, maybe for minutes: one
    // that has not ended a few seconds after it is killed.
    ~XvfbServer()
    {
        if (mPid <= 0)
            return;
        ::kill(mPid, SIGTERM);
        int status = 0;
        if (!EventuallyTrue([&] { return ::waitpid(mPid, &status, WNOHANG) == mPid; }, 5000))
        {
            ::kill(mPid, SIGKILL);
            (void)::waitpid(mPid, &status, 0);
        }
    }
    // False when Xvfb is missing or did not come up. The server picks a free
    // display itself and names it on a pipe once it takes connections: its
    // socket file shows up before it listens, so a client that came on the
    // file alone could be refused. It never resets: a server resets when its
    // last client leaves and remakes its listening sockets, and a program
    // started just then could not connect. The screen is as Xvfb takes it
    // (width x height x depth).
    bool Start(const std::string& screen = kDefaultScreen)
    {
        const std::string program = "/usr/bin/Xvfb";
        if (::access(program.c_str(), X_OK) != 0)
            return false;
        int pipe[2] = {-1, -1};
        if (::pipe2(pipe, O_CLOEXEC) != 0)
            return false;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's copy of the write end, without close-on-exec.
        const int childFd = 3;
        posix_spawn_file_actions_adddup2(&actions, pipe[1], childFd);
        std::vector<std::string> args = {program,     "-displayfd", std::to_string(childFd),
                                         "-screen",   "0",          screen,
                                         "-nolisten", "tcp",        "-noreset"};
        std::vector<char*> argv;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        const bool spawned = ::posix_spawn(&mPid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        ::close(pipe[1]);
        if (!spawned)
        {
            mPid = -1;
            ::close(pipe[0]);
            return false;
        }
        std::string number;
        for (;;)
        {
            pollfd ready = {pipe[0], POLLIN, 0};
            if (::poll(&ready, 1, 10000) <= 0)
                break;
            char c = 0;
            if (::read(pipe[0], &c, 1) != 1 || c == '\n')
                break;
            number += c;
        }
        ::close(pipe[0]);
        if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos)
        {
            ::kill(mPid, SIGTERM);
            int status = 0;
            (void)::waitpid(mPid, &status, 0);
            mPid = -1;
            return false;
        }
        mDisplay = ":" + number;
        return true;
    }
    const std::string& Display() const { return mDisplay; }

private:
    pid_t mPid = -1;
    std::string mDisplay;
};
