#pragma once

// Reading another process's files under /proc in tests that look for the
// processes a program started, or stop or end them.

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

#include "FmTreeWalk.h"

// The text of /proc/<pid>/<name>; empty when it cannot be read. Read with
// read(): the process may end while its file is read, which a file stream
// reports by throwing.
inline std::string FmReadProcessFile(pid_t pid, const std::string& name)
{
    std::string text;
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/" + name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buffer[65536];
    ssize_t length = 0;
    while ((length = ::read(fd, buffer, sizeof buffer)) > 0)
        text.append(buffer, static_cast<size_t>(length));
    ::close(fd);
    return length < 0 ? std::string() : text;
}

// The number after field ("VmRSS:", "voluntary_ctxt_switches:") in one of
// the process's files of "field value" lines (status, task/<tid>/status);
// 0 when the file or the field is missing.
inline long FmProcessFileNumber(pid_t pid, const std::string& name, const std::string& field)
{
    const std::string text = FmReadProcessFile(pid, name);
    for (size_t at = 0; at < text.size();)
    {
        const size_t end = std::min(text.find('\n', at), text.size());
        if (text.compare(at, field.size(), field) == 0)
            return std::atol(text.c_str() + at + field.size());
        at = end + 1;
    }
    return 0;
}

// Calls each(name) for every entry of the process's /proc folder (task,
// fd, fdinfo); false when the folder cannot be read.
template <typename FEach>
inline bool FmForEachProcessEntry(pid_t pid, const std::string& folder, FEach each)
{
    DIR* entries = ::opendir(("/proc/" + std::to_string(pid) + "/" + folder).c_str());
    if (entries == nullptr)
        return false;
    while (const dirent* entry = ::readdir(entries))
        if (entry->d_name[0] != '.')
            each(std::string(entry->d_name));
    ::closedir(entries);
    return true;
}

// The descriptors the process holds open now; -1 when its /proc folder
// cannot be read.
inline int FmOpenDescriptorCount(pid_t pid)
{
    int count = 0;
    return FmForEachProcessEntry(pid, "fd", [&](const std::string&) { ++count; }) ? count : -1;
}

// Starts the process's peak resident memory (VmHWM) afresh from what it
// holds now (Linux clear_refs); false when it cannot be written.
inline bool FmResetProcessPeak(pid_t pid)
{
    const int fd = ::open(("/proc/" + std::to_string(pid) + "/clear_refs").c_str(), O_WRONLY | O_CLOEXEC);
    const bool reset = fd >= 0 && ::write(fd, "5", 1) == 1;
    if (fd >= 0)
        ::close(fd);
    return reset;
}

// Spawn attributes that start the child in a process group of its own: for
// a process a test ends with its children (kill of the group), and for one
// a test stops. Job control resumes every stopped member of a
// process group the moment the group is orphaned (no member left whose
// parent is in another group of the session: the shell that started the
// test run in the background has ended, say), with SIGHUP and SIGCONT. A
// child in the test's group would thus go on while the test holds it
// stopped; in a group of its own its parent, the test, ties the group to the
// session for as long as the test runs.
class FmOwnGroupSpawnAttributes
{
public:
    FmOwnGroupSpawnAttributes()
    {
        ::posix_spawnattr_init(&mAttributes);
        ::posix_spawnattr_setflags(&mAttributes, POSIX_SPAWN_SETPGROUP);
        ::posix_spawnattr_setpgroup(&mAttributes, 0);
    }
    ~FmOwnGroupSpawnAttributes() { ::posix_spawnattr_destroy(&mAttributes); }
    FmOwnGroupSpawnAttributes(const FmOwnGroupSpawnAttributes&) = delete;
    FmOwnGroupSpawnAttributes& operator=(const FmOwnGroupSpawnAttributes&) = delete;

    const posix_spawnattr_t* Get() const { return &mAttributes; }

private:
    posix_spawnattr_t mAttributes;
};

// Forks a child that holds every descriptor this process holds now (its
// sockets among them, as a child does between its fork and an exec) and does
// nothing until it is killed, or this process ends. Its pid, or -1.
inline pid_t FmForkHoldingChild()
{
    const pid_t child = ::fork();
    if (child == 0)
    {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        for (;;)
            ::pause();
    }
    return child;
}

// Calls each(tid) for every thread of the process; false when its thread
// list cannot be read.
template <typename FEach>
inline bool FmForEachThread(pid_t pid, FEach each)
{
    return FmForEachProcessEntry(pid, "task", each);
}

// The first count fields of a thread's stat file after its parenthesised
// name (the first is its state, field 3), and the name with its
// parentheses; none when the file cannot be read.
inline std::vector<std::string> FmThreadStatFields(pid_t pid, const std::string& tid, size_t count,
                                                   std::string* name = nullptr)
{
    std::vector<std::string> fields;
    const std::string stat = FmReadProcessFile(pid, "task/" + tid + "/stat");
    // The name may hold blanks and parentheses: it ends at the last ')'.
    const size_t open = stat.find('(');
    const size_t close = stat.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close < open)
        return fields;
    if (name)
        *name = stat.substr(open, close - open + 1);
    for (size_t at = close + 2; at < stat.size() && fields.size() < count;)
    {
        const size_t end = std::min(stat.find(' ', at), stat.size());
        fields.push_back(stat.substr(at, end - at));
        at = end + 1;
    }
    return fields;
}

// The state letter of each thread of the process, as its stat file gives it
// (R running, S sleeping, T stopped, t traced, Z or X ended); empty when
// none can be read.
inline std::string FmThreadStates(pid_t pid)
{
    std::string states;
    (void)FmForEachThread(pid,
                          [&](const std::string& tid)
                          {
                              const std::vector<std::string> fields = FmThreadStatFields(pid, tid, 1);
                              states += fields.empty() || fields[0].empty() ? 'X' : fields[0][0];
                          });
    return states;
}

// The stat fields to read for a thread's nice value, the last of them: the
// state is field 3, the nice value field 19.
constexpr size_t kFmStatFieldsToNice = 17;

// Each thread's name (with its parentheses) and nice value, of the threads
// whose stat file could be read.
inline std::vector<std::pair<std::string, int>> FmThreadNiceValues(pid_t pid)
{
    std::vector<std::pair<std::string, int>> values;
    (void)FmForEachThread(pid,
                          [&](const std::string& tid)
                          {
                              std::string name;
                              const std::vector<std::string> fields =
                                  FmThreadStatFields(pid, tid, kFmStatFieldsToNice, &name);
                              if (fields.size() == kFmStatFieldsToNice)
                                  values.emplace_back(name, std::atoi(fields.back().c_str()));
                          });
    return values;
}

// One line per thread of the process, for a failure's words: its id, name,
// state letter, nice value, where it waits in the kernel and the top of its
// kernel stack (where readable); empty when none can be read.
inline std::string FmDescribeThreads(pid_t pid)
{
    std::string lines;
    (void)FmForEachThread(pid,
                          [&](const std::string& tid)
                          {
                              std::string name;
                              const std::vector<std::string> fields =
                                  FmThreadStatFields(pid, tid, kFmStatFieldsToNice, &name);
                              if (fields.empty())
                                  return;
                              std::string stack = FmReadProcessFile(pid, "task/" + tid + "/stack");
                              std::replace(stack.begin(), stack.end(), '\n', ' ');
                              lines += tid + " " + name + " " + fields.front() + " nice " +
                                       (fields.size() == kFmStatFieldsToNice ? fields.back() : "?") + " wchan " +
                                       FmReadProcessFile(pid, "task/" + tid + "/wchan") + " " + stack.substr(0, 200) +
                                       "\n";
                          });
    return lines;
}

// What the kernel's schedstat tells of one thread, in nanoseconds so far.
struct SFmThreadSchedstat
{
    long long ranNs = 0;     // on a processor
    long long waitedNs = 0;  // ready to run, without a processor
};

// The thread's schedstat; none when it cannot be read (the thread has
// ended, or the kernel keeps no such count).
inline std::optional<SFmThreadSchedstat> FmThreadSchedstat(pid_t pid, pid_t tid)
{
    std::istringstream fields(FmReadProcessFile(pid, "task/" + std::to_string(tid) + "/schedstat"));
    SFmThreadSchedstat stat;
    if (!(fields >> stat.ranNs >> stat.waitedNs))
        return std::nullopt;
    return stat;
}

// The processor time the threads of the process have had so far, in
// nanoseconds: a stopped process's stays as it is. -1 when its threads
// cannot be read.
inline long long FmProcessRunNanoseconds(pid_t pid)
{
    long long total = 0;
    const bool read = FmForEachThread(pid,
                                      [&](const std::string& tid)
                                      {
                                          const auto stat = FmThreadSchedstat(pid, std::atoi(tid.c_str()));
                                          total += stat ? stat->ranNs : 0;
                                      });
    return read ? total : -1;
}

// Stops the process (SIGSTOP) and returns once every thread of it has
// stopped, as its /proc stat files tell; false when the signal cannot be
// sent or the threads are not all stopped within 10 s. kill() only queues
// the stop: one thread takes it and stops the others when it next runs, so
// on a loaded machine the others go on for milliseconds, long enough to
// answer a request sent meanwhile.
inline bool FmStopProcess(pid_t pid)
{
    if (::kill(pid, SIGSTOP) != 0)
        return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;)
    {
        // A thread that ended (Z, X) runs no more either.
        const std::string states = FmThreadStates(pid);
        if (!states.empty() && states.find_first_not_of("TtZX") == std::string::npos)
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// Whether the process holds an fcntl lock that keeps writers of one of its
// open files waiting: a write lock (SQLite takes one for each write), or
// SQLite's read lock on a database kept with a rollback journal, which a
// reader holds for as long as its read lasts. A write-ahead log's readers
// hold the same read lock for as long as they are open and keep no writer
// out; they have the log's index (the database's name and "-shm") open
// beside it. SQLite's locks of a database lie from its pending byte (at
// 1 GiB) to the end of its shared range, 512 bytes on.
//
// Nothing is learnt by opening the files: closing any descriptor of a file
// lets go of every fcntl lock this process holds on it, its own SQLite's
// included. The locks are read from those its open files list
// (/proc/PID/fdinfo), each under its file's own lock: every read of
// /proc/locks takes the kernel's whole lock table for writing, and every
// fcntl lock on the machine (the SQLite of the tests running beside this
// one) waits meanwhile; polled, it held their loops for seconds.
// held, when given, gets the file and its lock line for a failure's words.
inline bool FmHoldsALockWritersWaitFor(pid_t pid, std::string* held = nullptr)
{
    constexpr unsigned long long kSqlitePendingByte = 0x40000000ull;
    constexpr unsigned long long kSqliteSharedEnd = kSqlitePendingByte + 2 + 510 - 1;
    bool writeLocked = false;
    std::vector<std::string> open;
    std::vector<std::string> readLockedDatabases;
    (void)FmForEachProcessEntry(pid, "fdinfo",
                                [&](const std::string& fd)
                                {
                                    const std::string path =
                                        FmLinkTarget("/proc/" + std::to_string(pid) + "/fd/" + fd).string();
                                    open.push_back(path);
                                    std::istringstream info(FmReadProcessFile(pid, "fdinfo/" + fd));
                                    std::string line;
                                    while (!writeLocked && std::getline(info, line))
                                    {
                                        if (line.rfind("lock:", 0) != 0)
                                            continue;
                                        std::istringstream fields(line.substr(5));
                                        std::string number, kind, mode, access, owner, file, end;
                                        unsigned long long start = 0;
                                        fields >> number >> kind >> mode >> access >> owner >> file >> start >> end;
                                        if (kind != "POSIX")
                                            continue;
                                        writeLocked = access == "WRITE";
                                        if (writeLocked && held != nullptr)
                                            *held = path + " (" + line + ")";
                                        if (access == "READ" && start >= kSqlitePendingByte &&
                                            start <= kSqliteSharedEnd && !path.empty())
                                            readLockedDatabases.push_back(path);
                                    }
                                });
    if (writeLocked)
        return true;
    const auto read = std::find_if(readLockedDatabases.begin(), readLockedDatabases.end(),
                                   [&](const std::string& database)
                                   { return std::find(open.begin(), open.end(), database + "-shm") == open.end(); });
    if (read != readLockedDatabases.end() && held != nullptr)
        *held = *read + " (a read of a database kept with a rollback journal)";
    return read != readLockedDatabases.end();
}

// Stops the process as FmStopProcess does, at a moment it holds no lock
// that writers wait for. A process stopped in the middle of a write to a
// file others share (the name server's database, a vault's), or of a read
// of a database kept with a rollback journal (the name server's), holds
// everyone who writes it, which is not what a test of a stopped process
// means: such a stop is let go on, and made again once the process has let
// go of that lock. Stopped again at once, a process that a loaded machine
// gives no processor in the moment between two stops would never get
// through its write. The wait is bounded by the work the process does, not
// by the clock, as a loaded machine draws a write of a second out to many:
// false once it has had 10 s of processor time since the call and still
// writes (or after a minute, however little it ran), with what was seen on
// stderr, for the test's output.
inline bool FmStopProcessBetweenWrites(pid_t pid)
{
    constexpr long long kMostRunNs = 10'000'000'000LL;
    const long long ranBefore = FmProcessRunNanoseconds(pid);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int stops = 1;; ++stops)
    {
        if (!FmStopProcess(pid))
        {
            std::cerr << "FmStopProcessBetweenWrites(" << pid << "): stop " << stops
                      << " did not stop every thread within 10 s; its threads:\n"
                      << FmDescribeThreads(pid);
            return false;
        }
        std::string held;
        if (!FmHoldsALockWritersWaitFor(pid, &held))
            return true;
        (void)::kill(pid, SIGCONT);
        // Read from its open files while it runs: nothing is stopped to look.
        while (FmHoldsALockWritersWaitFor(pid, &held))
        {
            const long long ran = FmProcessRunNanoseconds(pid) - ranBefore;
            if (ran > kMostRunNs || std::chrono::steady_clock::now() > end)
            {
                std::cerr << "FmStopProcessBetweenWrites(" << pid << "): after " << stops << " stops and "
                          << ran / 1000000 << " ms of its processor time it still holds a lock writers wait for: "
                          << held << std::endl;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
}

// Whether the process runs a program that lies in folder, or its
// environment names folder or a path inside it.
inline bool FmProcessIsOf(pid_t pid, const std::string& folder)
{
    const std::string inside = folder + "/";
    char exe[4096];
    const ssize_t length = ::readlink(("/proc/" + std::to_string(pid) + "/exe").c_str(), exe, sizeof exe - 1);
    if (length > 0 && std::string_view(exe, static_cast<size_t>(length)).starts_with(inside))
        return true;
    const std::string environment = FmReadProcessFile(pid, "environ");
    for (size_t at = 0; at < environment.size();)
    {
        const size_t end = std::min(environment.find('\0', at), environment.size());
        const std::string_view entry(environment.data() + at, end - at);
        const size_t equals = entry.find('=');
        const std::string_view value = equals == std::string_view::npos ? std::string_view() : entry.substr(equals + 1);
        if (value == folder || value.starts_with(inside))
            return true;
        at = end + 1;
    }
    return false;
}

// The processes of folder (FmProcessIsOf), this one left out.
inline std::vector<pid_t> FmProcessesOf(const std::string& folder)
{
    std::vector<pid_t> pids;
    if (DIR* proc = ::opendir("/proc"))
    {
        while (const dirent* entry = ::readdir(proc))
        {
            const pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
            if (pid > 0 && pid != ::getpid() && FmProcessIsOf(pid, folder))
                pids.push_back(pid);
        }
        ::closedir(proc);
    }
    return pids;
}

// The process, this one left out, one of whose arguments is argument
// exactly (a name a program was started with); -1 when none is. Read from
// /proc, not through a shell: the shell's own command line holds the word.
inline pid_t FmProcessWithArgument(const std::string& argument)
{
    pid_t found = -1;
    if (DIR* proc = ::opendir("/proc"))
    {
        while (const dirent* entry = ::readdir(proc))
        {
            const pid_t pid = static_cast<pid_t>(std::atol(entry->d_name));
            if (pid <= 0 || pid == ::getpid())
                continue;
            const std::string arguments = FmReadProcessFile(pid, "cmdline");
            for (size_t at = 0; at < arguments.size() && found < 0;)
            {
                const size_t end = std::min(arguments.find('\0', at), arguments.size());
                if (std::string_view(arguments.data() + at, end - at) == argument)
                    found = pid;
                at = end + 1;
            }
            if (found > 0)
                break;
        }
        ::closedir(proc);
    }
    return found;
}

// Kills (SIGKILL) every process of folder, this one left out, until none is
// left: those a test started, and those they started in sessions of their
// own, which no process group or parent reaches (an agent a plug-in
// relaunched). False when some still ran after timeoutMs. A killed child of
// this process stays a zombie until reaped; it no longer counts.
inline bool FmEndProcessesOf(const std::string& folder, int timeoutMs = 10000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        const std::vector<pid_t> left = FmProcessesOf(folder);
        if (left.empty())
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
        for (const pid_t pid : left)
            (void)::kill(pid, SIGKILL);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}
