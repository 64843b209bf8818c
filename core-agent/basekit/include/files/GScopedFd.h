#pragma once

// A file descriptor owned for the lifetime of one object: closed when the
// object goes, unless handed on with Release. With the open of regular files
// below, shared by every library that reads a file by its descriptor.
#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

class GScopedFd
{
public:
    explicit GScopedFd(int fd = -1) : mFd(fd) {}
    GScopedFd(const GScopedFd&) = delete;
    GScopedFd& operator=(const GScopedFd&) = delete;
    ~GScopedFd() { (void)Close(); }

    int Get() const { return mFd; }
    // Closes the descriptor held (its result ignored) and holds fd instead.
    void Reset(int fd = -1)
    {
        (void)Close();
        mFd = fd;
    }
    // Hands the descriptor on; the object then holds none.
    int Release()
    {
        const int fd = mFd;
        mFd = -1;
        return fd;
    }
    // Closes now and tells the close's own result: 0 or its errno. A failed
    // close may be the first report of a failed write.
    int Close()
    {
        int err = 0;
        if (mFd >= 0 && ::close(mFd) != 0)
            err = errno;
        mFd = -1;
        return err;
    }

private:
    int mFd;
};

// Opens path with nFlags (the access mode, O_NOFOLLOW where a link is not
// wanted) and keeps the descriptor only for a regular file, whose status is
// left in st. With O_NONBLOCK, since opening a FIFO or a device by its name
// can wait for good (a FIFO waits for a writer); a regular file's reads
// ignore it. 0, or an errno: the open's, or ENOTSUP for anything but a
// regular file, from which nothing is read. nMode is the mode of a file
// O_CREAT makes.
inline int OpenRegularFile(const std::string& path, int nFlags, GScopedFd& fd, struct stat& st, mode_t nMode = 0600)
{
    fd.Reset(::open(path.c_str(), nFlags | O_NONBLOCK | O_CLOEXEC, nMode));
    // A FIFO nobody reads refuses a non-blocking open for writing (as does
    // a device without its unit): no regular file either.
    if (fd.Get() < 0)
        return errno == ENXIO ? ENOTSUP : errno;
    if (::fstat(fd.Get(), &st) != 0) {
        const int err = errno;
        fd.Reset();
        return err;
    }
    if (!S_ISREG(st.st_mode)) {
        fd.Reset();
        return ENOTSUP;
    }
    return 0;
}

// Writes all n bytes at the descriptor's position, again after a short
// write or a signal. 0, or the errno of the write that failed (EIO for one
// that wrote nothing).
inline int WriteAll(int fd, const void* bytes, size_t n)
{
    const char* p = static_cast<const char*>(bytes);
    while (n > 0)
    {
        const ssize_t put = ::write(fd, p, n);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0)
            return errno;
        if (put == 0)
            return EIO;
        p += put;
        n -= static_cast<size_t>(put);
    }
    return 0;
}
