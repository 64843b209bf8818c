// A stop between writes: a child that writes a file under an fcntl write
// lock half the time, or reads a database kept with a rollback journal
// half the time, is stopped where a writer gets in each time, where a plain
// stop lands inside its lock about as often as not. A reader of a
// write-ahead log, which holds its read lock for as long as it is open,
// keeps no writer out and is stopped at once.
#include "FmProcessFiles.h"
#include "FmTestSandbox.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

namespace
{
// Whether a process other than this one holds a write lock on the file's
// first byte, as fcntl tells.
bool LockedByAnother(int fd)
{
    struct flock probe = {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 1;
    return ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
}

// Ends the child, and reaps it, however the test leaves: a failed
// assertion may leave it stopped.
struct SEndedChild
{
    pid_t pid;
    ~SEndedChild()
    {
        if (pid <= 0)
            return;
        (void)::kill(pid, SIGKILL);
        (void)::waitpid(pid, nullptr, 0);
    }
};

// Takes the file's write lock for 5 ms, lets it go for 5 ms, without end.
pid_t StartLockingChild(const std::string& path)
{
    const pid_t pid = ::fork();
    if (pid != 0)
        return pid;
    const int fd = ::open(path.c_str(), O_RDWR);
    struct flock lock = {};
    lock.l_whence = SEEK_SET;
    lock.l_start = 0;
    lock.l_len = 1;
    for (;;)
    {
        lock.l_type = F_WRLCK;
        (void)::fcntl(fd, F_SETLKW, &lock);
        ::usleep(5000);
        lock.l_type = F_UNLCK;
        (void)::fcntl(fd, F_SETLK, &lock);
        ::usleep(5000);
    }
}

sqlite3* OpenDatabase(const std::string& path, int busyMs)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK)
    {
        sqlite3_close(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, busyMs);
    return db;
}

// Reads the database in a transaction for 5 ms, lets it go for 5 ms,
// without end; -1 when it does not start. Returns once the child's first
// read is over: its opening of a write-ahead log writes the log's index,
// under a write lock of its own.
pid_t StartReadingChild(const std::string& path)
{
    int ready[2];
    if (::pipe(ready) != 0)
        return -1;
    const pid_t pid = ::fork();
    if (pid != 0)
    {
        ::close(ready[1]);
        pollfd wait = {ready[0], POLLIN, 0};
        char byte = 0;
        const bool started = pid > 0 && ::poll(&wait, 1, 30000) == 1 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
        if (started)
            return pid;
        if (pid > 0)
        {
            (void)::kill(pid, SIGKILL);
            (void)::waitpid(pid, nullptr, 0);
        }
        return -1;
    }
    ::close(ready[0]);
    sqlite3* db = OpenDatabase(path, 60000);
    for (bool first = true;; first = false)
    {
        (void)sqlite3_exec(db, "BEGIN; SELECT count(*) FROM t;", nullptr, nullptr, nullptr);
        ::usleep(5000);
        (void)sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr);
        if (first)
            (void)::write(ready[1], "r", 1);
        ::usleep(5000);
    }
}

// Whether a write of the database commits at once, the reader stopped.
bool AWriterCommits(sqlite3* db)
{
    if (sqlite3_exec(db, "BEGIN IMMEDIATE; UPDATE t SET x = x + 1;", nullptr, nullptr, nullptr) != SQLITE_OK)
    {
        (void)sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
        return false;
    }
    if (sqlite3_exec(db, "COMMIT;", nullptr, nullptr, nullptr) == SQLITE_OK)
        return true;
    (void)sqlite3_exec(db, "ROLLBACK;", nullptr, nullptr, nullptr);
    return false;
}
}  // namespace

TEST(FmProcessStopTest, AStopBetweenWritesLandsOutsideTheWriteLock)
{
    const std::string path = FmTestMakeTempFolder("stop") + "/shared.db";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const pid_t child = StartLockingChild(path);
    const SEndedChild ended{child};
    ASSERT_GT(child, 0);
    int inside = 0;
    int plainInside = 0;
    for (int stop = 0; stop < 20; ++stop)
    {
        ASSERT_TRUE(FmStopProcessBetweenWrites(child));
        inside += LockedByAnother(fd) || FmHoldsALockWritersWaitFor(child);
        (void)::kill(child, SIGCONT);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        ASSERT_TRUE(FmStopProcess(child));
        plainInside += LockedByAnother(fd) && FmHoldsALockWritersWaitFor(child);
        (void)::kill(child, SIGCONT);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    ::close(fd);
    EXPECT_EQ(0, inside);
    // The lock is seen where it is held: else the first count says nothing.
    EXPECT_GT(plainInside, 0) << "no plain stop landed inside the lock";
}

TEST(FmProcessStopTest, AStopBetweenWritesLandsOutsideAReadThatHoldsWriters)
{
    const struct
    {
        const char* journal;
        bool readsHoldWriters;
    } cases[] = {{"DELETE", true}, {"WAL", false}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.journal);
        const std::string path = FmTestMakeTempFolder("stop") + "/shared.db";
        {
            sqlite3* made = OpenDatabase(path, 0);
            ASSERT_NE(made, nullptr);
            const std::string schema =
                std::string("PRAGMA journal_mode=") + c.journal + "; CREATE TABLE t (x); INSERT INTO t VALUES (0);";
            ASSERT_EQ(SQLITE_OK, sqlite3_exec(made, schema.c_str(), nullptr, nullptr, nullptr));
            sqlite3_close(made);
        }
        const pid_t child = StartReadingChild(path);
        const SEndedChild ended{child};
        ASSERT_GT(child, 0);
        sqlite3* writer = OpenDatabase(path, 0);
        ASSERT_NE(writer, nullptr);
        int held = 0;
        int plainHeld = 0;
        for (int stop = 0; stop < 20; ++stop)
        {
            ASSERT_TRUE(FmStopProcessBetweenWrites(child));
            held += !AWriterCommits(writer);
            (void)::kill(child, SIGCONT);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            ASSERT_TRUE(FmStopProcess(child));
            plainHeld += !AWriterCommits(writer);
            (void)::kill(child, SIGCONT);
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        sqlite3_close(writer);
        EXPECT_EQ(0, held);
        // The reader is seen where it holds writers: else the first count
        // says nothing.
        if (c.readsHoldWriters)
            EXPECT_GT(plainHeld, 0) << "no plain stop landed inside a read";
        else
            EXPECT_EQ(0, plainHeld);
    }
}
