// A stop between writes: a child that writes a file under an fcntl write
// lock half the time is stopped outside its lock each time, where a plain
// stop lands inside it about as often as not.
#include "FmProcessFiles.h"
#include "FmTestSandbox.h"

#include <gtest/gtest.h>

#include <fcntl.h>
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
}  // namespace

TEST(FmProcessStopTest, AStopBetweenWritesLandsOutsideTheWriteLock)
{
    const std::string path = FmTestMakeTempFolder("stop") + "/shared.db";
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const pid_t child = StartLockingChild(path);
    ASSERT_GT(child, 0);
    int inside = 0;
    int plainInside = 0;
    for (int stop = 0; stop < 20; ++stop)
    {
        ASSERT_TRUE(FmStopProcessBetweenWrites(child));
        inside += LockedByAnother(fd) || FmHoldsAWriteLock(child);
        (void)::kill(child, SIGCONT);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
        ASSERT_TRUE(FmStopProcess(child));
        plainInside += LockedByAnother(fd) && FmHoldsAWriteLock(child);
        (void)::kill(child, SIGCONT);
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    ::kill(child, SIGKILL);
    (void)::waitpid(child, nullptr, 0);
    ::close(fd);
    EXPECT_EQ(0, inside);
    // The lock is seen where it is held: else the first count says nothing.
    EXPECT_GT(plainInside, 0) << "no plain stop landed inside the lock";
}
