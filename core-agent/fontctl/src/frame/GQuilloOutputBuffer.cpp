/*
 * Collects output in a fixed buffer and writes it to the descriptor when the buffer fills, on a
 * flush, in Finish or at destruction. The first error stays in mErrno, which stops all later
 * writes.
 */
#include "GQuilloOutputBuffer.h"

#include <unistd.h>

#include <cerrno>

GQuilloOutputBuffer::GQuilloOutputBuffer(int fd) : mFd(fd)
{
    setp(mBuffer, mBuffer + kBufferBytes);
}

GQuilloOutputBuffer::~GQuilloOutputBuffer()
{
    (void)Drain();
}

bool GQuilloOutputBuffer::Drain()
{
    const char* next = pbase();
    const char* const end = pptr();
    while (mErrno == 0 && next < end)
    {
        const ssize_t n = ::write(mFd, next, static_cast<size_t>(end - next));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that takes nothing counts as EIO; otherwise the loop could spin on it for ever.
        if (n <= 0)
            mErrno = n < 0 ? errno : EIO;
        else
            next += n;
    }
    // Emptied after a failure too, which is how the unwritten rest is dropped.
    setp(mBuffer, mBuffer + kBufferBytes);
    return mErrno == 0;
}

GQuilloOutputBuffer::int_type GQuilloOutputBuffer::overflow(int_type ch)
{
    // A successful Drain leaves the buffer empty, so there is room for ch.
    if (!Drain())
        return traits_type::eof();
    if (!traits_type::eq_int_type(ch, traits_type::eof()))
    {
        *pptr() = traits_type::to_char_type(ch);
        pbump(1);
    }
    return traits_type::not_eof(ch);
}

int GQuilloOutputBuffer::sync()
{
    return Drain() ? 0 : -1;
}

int GQuilloOutputBuffer::Finish()
{
    (void)Drain();
    // A file system may report a failed write only at the close (NFS,
    // quotas).
    if (mFd >= 0 && ::close(mFd) != 0 && mErrno == 0)
        mErrno = errno;
    // Keeps a second Finish from closing a descriptor number that may have been reused.
    mFd = -1;
    return mErrno;
}
