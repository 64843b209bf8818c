// The interposing half of FmFaultInjection.h. Every intercepted call asks
// whether a plan is armed (one atomic load) and otherwise goes straight to
// the next definition (libc's, or a sanitizer's that then calls libc).

#include "FmFaultInjection.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <mutex>

namespace
{
// The one plan of the process. Its fields are read and written only under PlanMutex; sArmed stays
// outside so that an unarmed call takes no lock.
struct SPlan
{
    unsigned ops = 0;
    unsigned long failAt = 0;
    int error = 0;
    std::string folder; // with a trailing "/"
    unsigned long seen = 0;
    bool fired = false;
};

// Tested before a path is looked up or the lock taken. A relaxed load is enough, since the plan
// itself is read under the mutex.
std::atomic<bool> sArmed{false};

// Created on first use and never deleted, so calls intercepted during static construction or at
// exit still find a live mutex. Plan() does the same.
std::mutex& PlanMutex()
{
    static std::mutex* sMutex = new std::mutex;
    return *sMutex;
}

SPlan& Plan()
{
    static SPlan* sPlan = new SPlan;
    return *sPlan;
}

// RTLD_NEXT looks past this library; calling the function by its plain name would re-enter the
// shim. The cast is unchecked, so TFunction must match the real signature exactly.
template <typename TFunction>
TFunction Next(const char* szName)
{
    return reinterpret_cast<TFunction>(::dlsym(RTLD_NEXT, szName));
}

// Asks the kernel for the path behind the descriptor. A descriptor that is not open gives "",
// which IsBelow never matches.
std::string PathOfFd(int fd)
{
    char link[64];
    std::snprintf(link, sizeof(link), "/proc/self/fd/%d", fd);
    char target[PATH_MAX];
    // readlink adds no terminator, hence the length passed to the string below.
    const ssize_t n = ::readlink(link, target, sizeof(target) - 1);
    return n > 0 ? std::string(target, static_cast<size_t>(n)) : std::string();
}

// Joins the text only: with the working directory /tmp/a, "b" becomes "/tmp/a/b". Symbolic links
// and ".." stay as written, whereas PathOfFd returns the resolved path.
std::string PathAt(int dirFd, const char* szPath)
{
    if (szPath == nullptr)
        return std::string();
    if (szPath[0] == '/')
        return szPath;
    std::string base;
    if (dirFd == AT_FDCWD)
    {
        char cwd[PATH_MAX];
        if (::getcwd(cwd, sizeof(cwd)) != nullptr)
            base = cwd;
    }
    else
    {
        base = PathOfFd(dirFd);
    }
    return base + "/" + szPath;
}

// The folder itself counts too (its sync).
bool IsBelow(const SPlan& plan, const std::string& path)
{
    // The added slash keeps siblings out: for the folder "/tmp/a/", "/tmp/a" is compared as
    // "/tmp/a/" and matches, while "/tmp/ab/" does not.
    return !path.empty() && (path + "/").compare(0, plan.folder.size(), plan.folder) == 0;
}

// True when this call is the one to fail: errno is then set.
bool ShouldFail(unsigned op, const std::string& first, const std::string& second = std::string())
{
    std::lock_guard<std::mutex> lock(PlanMutex());
    SPlan& plan = Plan();
    // A rename with both names below the folder passes here once, so it counts as one call.
    if ((plan.ops & op) == 0 || !(IsBelow(plan, first) || IsBelow(plan, second)))
        return false;
    ++plan.seen;
    // With failAt 3, matching calls 1 and 2 go through, the third fails and later ones go through
    // again, still counted in seen.
    if (plan.fired || plan.failAt == 0 || plan.seen != plan.failAt)
        return false;
    plan.fired = true;
    errno = plan.error;
    return true;
}

bool FailFd(unsigned op, int fd)
{
    return sArmed.load(std::memory_order_relaxed) && ShouldFail(op, PathOfFd(fd));
}

// fflush(nullptr), which flushes every output stream, is forwarded uncounted. A stream without a
// descriptor resolves to no path and never matches.
bool FailStream(unsigned op, FILE* stream)
{
    return stream != nullptr && sArmed.load(std::memory_order_relaxed) && ShouldFail(op, PathOfFd(::fileno(stream)));
}

bool FailOpen(const char* szPath)
{
    return szPath != nullptr && sArmed.load(std::memory_order_relaxed) &&
           ShouldFail(kFmFaultOpen, PathAt(AT_FDCWD, szPath));
}

bool FailRename(int oldDir, const char* szOld, int newDir, const char* szNew)
{
    return sArmed.load(std::memory_order_relaxed) &&
           ShouldFail(kFmFaultRename, PathAt(oldDir, szOld), PathAt(newDir, szNew));
}
} // namespace

void FmFaultArm(unsigned nOps, unsigned long nFailAt, int nErrno, const std::string& strFolder)
{
    std::lock_guard<std::mutex> lock(PlanMutex());
    SPlan& plan = Plan();
    // Arming again drops the previous plan, with its count and fired mark.
    plan = SPlan();
    plan.ops = nOps;
    plan.failAt = nFailAt;
    plan.error = nErrno;
    // An empty folder stays empty, and its zero-length prefix then matches every path that could
    // be resolved.
    plan.folder = strFolder.empty() || strFolder.back() == '/' ? strFolder : strFolder + "/";
    sArmed.store(true);
}

unsigned long FmFaultDisarm()
{
    // The flag goes down first. A call that had already seen it up then waits for the lock or
    // finds ops at 0, and is not counted after the total is taken.
    sArmed.store(false);
    std::lock_guard<std::mutex> lock(PlanMutex());
    const unsigned long seen = Plan().seen;
    Plan().ops = 0;
    return seen;
}

// Disarming leaves the mark in place, so this can still be asked afterwards, until the next
// FmFaultArm.
bool FmFaultFired()
{
    std::lock_guard<std::mutex> lock(PlanMutex());
    return Plan().fired;
}

extern "C" {

ssize_t write(int fd, const void* buf, size_t n)
{
    // Looked up at the first call and kept; the language makes this initialisation safe between
    // threads. The other wrappers do the same.
    static const auto next = Next<ssize_t (*)(int, const void*, size_t)>("write");
    return FailFd(kFmFaultWrite, fd) ? -1 : next(fd, buf, n);
}

ssize_t pwrite(int fd, const void* buf, size_t n, off_t offset)
{
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off_t)>("pwrite");
    return FailFd(kFmFaultWrite, fd) ? -1 : next(fd, buf, n, offset);
}

ssize_t pwrite64(int fd, const void* buf, size_t n, off64_t offset)
{
    static const auto next = Next<ssize_t (*)(int, const void*, size_t, off64_t)>("pwrite64");
    return FailFd(kFmFaultWrite, fd) ? -1 : next(fd, buf, n, offset);
}

ssize_t writev(int fd, const struct iovec* iov, int count)
{
    static const auto next = Next<ssize_t (*)(int, const struct iovec*, int)>("writev");
    return FailFd(kFmFaultWrite, fd) ? -1 : next(fd, iov, count);
}

ssize_t pwritev(int fd, const struct iovec* iov, int count, off_t offset)
{
    static const auto next = Next<ssize_t (*)(int, const struct iovec*, int, off_t)>("pwritev");
    return FailFd(kFmFaultWrite, fd) ? -1 : next(fd, iov, count, offset);
}

ssize_t copy_file_range(int inFd, off64_t* inOffset, int outFd, off64_t* outOffset, size_t n, unsigned int flags)
{
    static const auto next =
        Next<ssize_t (*)(int, off64_t*, int, off64_t*, size_t, unsigned int)>("copy_file_range");
    // Only the destination is tested: copying out of the folder is no write to it.
    return FailFd(kFmFaultWrite, outFd) ? -1 : next(inFd, inOffset, outFd, outOffset, n, flags);
}

size_t fwrite(const void* buf, size_t size, size_t count, FILE* stream)
{
    static const auto next = Next<size_t (*)(const void*, size_t, size_t, FILE*)>("fwrite");
    return FailStream(kFmFaultWrite, stream) ? 0 : next(buf, size, count, stream);
}

int fputs(const char* text, FILE* stream)
{
    static const auto next = Next<int (*)(const char*, FILE*)>("fputs");
    return FailStream(kFmFaultWrite, stream) ? EOF : next(text, stream);
}

// Buffered bytes reach the file in fflush and fclose, so each counts as a write.
int fflush(FILE* stream)
{
    static const auto next = Next<int (*)(FILE*)>("fflush");
    return FailStream(kFmFaultWrite, stream) ? EOF : next(stream);
}

int fclose(FILE* stream)
{
    static const auto next = Next<int (*)(FILE*)>("fclose");
    // Must come before the real close, after which the stream can no longer be asked for its
    // descriptor.
    const bool fail = FailStream(kFmFaultWrite, stream);
    const int saved = errno;
    const int result = next(stream);
    if (!fail)
        return result;
    // The real fclose may have changed errno, so the injected value is put back.
    errno = saved;
    return EOF;
}

FILE* fopen(const char* path, const char* mode)
{
    static const auto next = Next<FILE* (*)(const char*, const char*)>("fopen");
    return FailOpen(path) ? nullptr : next(path, mode);
}

FILE* fopen64(const char* path, const char* mode)
{
    static const auto next = Next<FILE* (*)(const char*, const char*)>("fopen64");
    return FailOpen(path) ? nullptr : next(path, mode);
}

// A file opened by name for a stream (GFile opens its descriptor first, so
// that nothing but a regular file is taken); the mode matters only when the
// open may create.
int open(const char* path, int flags, ...)
{
    static const auto next = Next<int (*)(const char*, int, ...)>("open");
    mode_t mode = 0;
    // The third argument may be read only when the caller had to pass one. O_TMPFILE shares a bit
    // with O_DIRECTORY, so the whole mask is compared; a plain directory open would otherwise look
    // like a creating one.
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE)
    {
        va_list arguments;
        va_start(arguments, flags);
        mode = static_cast<mode_t>(va_arg(arguments, int));
        va_end(arguments);
    }
    return FailOpen(path) ? -1 : next(path, flags, mode);
}

int fsync(int fd)
{
    static const auto next = Next<int (*)(int)>("fsync");
    return FailFd(kFmFaultSync, fd) ? -1 : next(fd);
}

int fdatasync(int fd)
{
    static const auto next = Next<int (*)(int)>("fdatasync");
    return FailFd(kFmFaultSync, fd) ? -1 : next(fd);
}

int rename(const char* oldPath, const char* newPath)
{
    static const auto next = Next<int (*)(const char*, const char*)>("rename");
    // AT_FDCWD makes both relative names start from the working directory, as rename itself does.
    return FailRename(AT_FDCWD, oldPath, AT_FDCWD, newPath) ? -1 : next(oldPath, newPath);
}

int renameat(int oldDir, const char* oldPath, int newDir, const char* newPath)
{
    static const auto next = Next<int (*)(int, const char*, int, const char*)>("renameat");
    return FailRename(oldDir, oldPath, newDir, newPath) ? -1 : next(oldDir, oldPath, newDir, newPath);
}

int renameat2(int oldDir, const char* oldPath, int newDir, const char* newPath, unsigned int flags)
{
    static const auto next = Next<int (*)(int, const char*, int, const char*, unsigned int)>("renameat2");
    return FailRename(oldDir, oldPath, newDir, newPath) ? -1 : next(oldDir, oldPath, newDir, newPath, flags);
}

} // extern "C"
