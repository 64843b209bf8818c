#pragma once

// Stand-ins for the agent in the sandbox: its pid file, its launch-info file
// and small programs in its place.

#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

#include "GOrchidraConfig.h"
#include "PluginCoreTestSupport.h"

extern char** environ;

// Field 22 of /proc/<pid>/stat, as the agent's pid file records it.
inline std::string ProcessStartTimeOf(pid_t pid)
{
    std::string line = ReadWholeFile("/proc/" + std::to_string(pid) + "/stat");
    std::istringstream fields(line.substr(line.rfind(')') + 1));
    std::string field;
    for (int index = 3; index <= 22 && fields >> field; ++index)
        if (index == 22)
            return field;
    return std::string();
}

inline std::string RuntimeFolder()
{
    GFileSystemSpec folder;
    GOrchidraConfig::GetRuntimeDataFolderSpec(folder);
    return folder.GetFullPath();
}

// Writes the pid file the agent would write for pid, naming exe.
inline void WritePidFile(pid_t pid, const std::string& startTime, const std::string& exe, mode_t mode = 0600)
{
    const std::string file = RuntimeFolder() + "/Typewarden.pid";
    WriteWholeFile(file, "typewarden.pid = " + std::to_string(pid) + "\ntypewarden.start-time = " + startTime +
                             "\ntypewarden.path = " + exe + "\n");
    chmod(file.c_str(), mode);
}

inline std::string LaunchInfoFile()
{
    GFileSystemSpec system, user;
    GOrchidraConfig::OSGetAgentLaunchConfigBaseFolders(system, user);
    mkdir(user.GetFullPath().c_str(), 0700);
    return user.GetFullPath() + "/com.corvanta.Typewarden-LaunchInfo.conf";
}

inline void WriteLaunchInfo(const std::string& program, const std::string& args, mode_t mode = 0600)
{
    const std::string file = LaunchInfoFile();
    WriteWholeFile(file, "# written by the agent\ntypewarden.path = " + program + "\ntypewarden.args = " + args +
                             "\ntypewarden.last-launched = 2026-12-20T04:00:00Z\n");
    chmod(file.c_str(), mode);
}

// A program in folder that records its argument count, its arguments and
// whether it leads a session of its own into <folder>/launched.
inline std::string WriteRecordingAgent(const std::string& folder, const std::string& name = "Typewarden")
{
    const std::string program = folder + "/" + name;
    WriteWholeFile(program,
                   "#!/bin/sh\n"
                   "out=\"$(dirname \"$0\")/launched\"\n"
                   "sid=$(cut -d' ' -f6 /proc/$$/stat)\n"
                   "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; [ \"$sid\" = \"$$\" ] && echo leader; } "
                   "> \"$out.tmp\" && mv \"$out.tmp\" \"$out\"\n");
    chmod(program.c_str(), 0755);
    return program;
}

// A process whose executable is a copy of sleep named Typewarden in folder,
// stopped and reaped at the end.
class FakeRunningAgent
{
public:
    explicit FakeRunningAgent(const std::string& folder, uid_t uid = 0, bool switchUser = false)
        : mExe(folder + "/Typewarden")
    {
        system(("cp /bin/sleep '" + mExe + "'").c_str());
        mPid = fork();
        if (mPid == 0)
        {
            if (switchUser && (setgid(uid) != 0 || setuid(uid) != 0))
                _exit(127);
            execl(mExe.c_str(), "Typewarden", "60", static_cast<char*>(nullptr));
            _exit(127);
        }
        // The child has exec'd once its exe link names the copy.
        for (int i = 0; i < 2000 && ReadLink() != mExe; ++i)
            usleep(1000);
    }
    ~FakeRunningAgent() { Stop(); }
    void Stop()
    {
        if (mPid > 0)
        {
            kill(mPid, SIGKILL);
            waitpid(mPid, nullptr, 0);
            mPid = -1;
        }
    }
    pid_t Pid() const { return mPid; }
    const std::string& Exe() const { return mExe; }
    std::string ReadLink() const
    {
        char buffer[4096];
        const ssize_t n = readlink(("/proc/" + std::to_string(mPid) + "/exe").c_str(), buffer, sizeof(buffer) - 1);
        return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : std::string();
    }

private:
    std::string mExe;
    pid_t mPid = -1;
};

// No agent running and none to launch, whatever an earlier test left.
inline void ForgetAgent()
{
    unlink((RuntimeFolder() + "/Typewarden.pid").c_str());
    unlink(LaunchInfoFile().c_str());
}
