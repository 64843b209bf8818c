#pragma once

// A file descriptor owned for the lifetime of one object: closed when the
// object goes, unless handed on with Release. Private to the files layer and
// the layers above it.
#include <cerrno>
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
