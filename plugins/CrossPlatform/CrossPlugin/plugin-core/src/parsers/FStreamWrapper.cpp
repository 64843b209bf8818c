/*
 * Keeps one position, m_pos, for reading and writing, and hands it to pread and pwrite, so the
 * descriptor's own offset plays no part in the stream. Small reads are served from a window of the
 * file, [m_bufStart, m_bufStart + m_bufLen), which Fill loads at m_pos; seeks move m_pos alone and
 * leave the window in place. Bytes come from the file through CountedRead, which applies the read
 * limit and adds to the running count. Writes drop the window first, so a later read meets the new
 * bytes. The free functions at the end wrap the stream with count-and-status results, or write to
 * a plain descriptor.
 */
#include "FStreamWrapper.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

FStreamWrapper::~FStreamWrapper()
{
    close();
}

bool FStreamWrapper::open(const std::string& path, bool readOnly)
{
    close();
    if (path.empty())
        return false;
    // O_NONBLOCK so that opening a FIFO returns at once; the type test then
    // refuses it, and every other kind of file that is not a regular one.
    const int flags = (readOnly ? O_RDONLY : O_RDWR) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int fd = ::open(path.c_str(), flags);
    if (fd < 0)
        return false;
    struct stat st;
    // Tests the descriptor rather than the path, so the file examined is the one that was opened
    // even if the path is changed meanwhile.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))
    {
        ::close(fd);
        return false;
    }
    const int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0)
        ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    m_fd = fd;
    m_pos = 0;
    m_gcount = 0;
    m_eof = false;
    m_bad = false;
    // The limit and the count start afresh here, so SetReadLimit has to come after open.
    m_readLimit = -1;
    m_bytesRead = 0;
    DropBuffer();
    return true;
}

void FStreamWrapper::close()
{
    if (m_fd >= 0)
        ::close(m_fd);
    m_fd = -1;
    DropBuffer();
    m_buf.clear();
    m_buf.shrink_to_fit();
}

std::int64_t FStreamWrapper::Allowed(std::int64_t want)
{
    if (m_readLimit < 0)
        return want;
    // With a limit of 100 and 90 bytes taken, a wish for 64 gives 10. The inner max matters when a
    // limit is set below what was already taken: the result is 0, not negative.
    return std::min(want, std::max<std::int64_t>(0, m_readLimit - m_bytesRead));
}

// Reads at m_pos but leaves moving it to the caller. A result of 0 can mean the end of the file, a
// spent limit or an error; the error alone sets m_bad.
std::int64_t FStreamWrapper::CountedRead(void* buffer, std::int64_t want)
{
    want = Allowed(want);
    if (want <= 0)
        return 0;
    ssize_t n;
    do
        n = ::pread(m_fd, buffer, static_cast<std::size_t>(want), m_pos);
    while (n < 0 && errno == EINTR);
    if (n < 0)
    {
        m_bad = true;
        return 0;
    }
    m_bytesRead += n;
    return n;
}

bool FStreamWrapper::Fill()
{
    if (m_buf.size() != kBufferBytes)
        m_buf.resize(kBufferBytes);
    // The whole refill counts against the limit, even when the caller wants one byte, and bytes
    // loaded again after a seek away count again.
    const std::int64_t n = CountedRead(m_buf.data(), static_cast<std::int64_t>(kBufferBytes));
    if (n <= 0)
    {
        DropBuffer();
        return false;
    }
    m_bufStart = m_pos;
    m_bufLen = n;
    return true;
}

std::int64_t FStreamWrapper::read(void* buffer, std::int64_t n)
{
    m_gcount = 0;
    if (m_fd < 0 || n <= 0 || m_pos < 0)
    {
        if (n > 0)
            m_eof = true;
        return 0;
    }
    auto* out = static_cast<unsigned char*>(buffer);
    while (m_gcount < n)
    {
        // A dropped window has start and length 0, so this holds for every position and forces a
        // load.
        if (m_pos < m_bufStart || m_pos >= m_bufStart + m_bufLen)
        {
            // A large read goes straight to the caller's buffer.
            if (n - m_gcount >= static_cast<std::int64_t>(kBufferBytes))
            {
                const std::int64_t r = CountedRead(out + m_gcount, n - m_gcount);
                if (r <= 0)
                    break;
                m_gcount += r;
                m_pos += r;
                continue;
            }
            if (!Fill())
                break;
        }
        const std::int64_t at = m_pos - m_bufStart;
        const std::int64_t take = std::min(n - m_gcount, m_bufLen - at);
        // A request that crosses the window's end takes several turns: for 100 bytes at 65500 with
        // the window at 0, the first turn copies 36, then Fill loads from 65536 and the second
        // copies 64.
        std::memcpy(out + m_gcount, m_buf.data() + at, static_cast<std::size_t>(take));
        m_gcount += take;
        m_pos += take;
    }
    if (m_gcount < n)
        m_eof = true;
    return m_gcount;
}

bool FStreamWrapper::write(const void* data, std::int64_t n)
{
    if (m_fd < 0 || n < 0 || m_pos < 0)
    {
        m_bad = true;
        return false;
    }
    // Has to happen even if the write then fails, since part of the data may already be in the
    // file.
    DropBuffer();
    const auto* in = static_cast<const unsigned char*>(data);
    std::int64_t done = 0;
    while (done < n)
    {
        ssize_t w = ::pwrite(m_fd, in + done, static_cast<std::size_t>(n - done), m_pos);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
        {
            m_bad = true;
            return false;
        }
        done += w;
        // Advances with each partial write, so after a failure m_pos shows how much went out;
        // WriteStream relies on this.
        m_pos += w;
    }
    return true;
}

int FStreamWrapper::get()
{
    // The EPS parser reads lines byte by byte: a byte in the buffer costs no call.
    if (m_pos >= m_bufStart && m_pos < m_bufStart + m_bufLen)
    {
        m_gcount = 1;
        return m_buf[static_cast<std::size_t>(m_pos++ - m_bufStart)];
    }
    unsigned char c;
    // The byte is returned as 0 to 255, so 0xFF stays distinct from -1.
    return read(&c, 1) == 1 ? c : -1;
}

int FStreamWrapper::peek()
{
    if (m_pos >= m_bufStart && m_pos < m_bufStart + m_bufLen)
        return m_buf[static_cast<std::size_t>(m_pos - m_bufStart)];
    // Outside the window the byte is fetched through get, which loads the window, and the position
    // is put back. At the end of the file this leaves the end-of-file state set.
    const std::int64_t at = m_pos;
    const int c = get();
    m_pos = at;
    return c;
}

bool FStreamWrapper::ReadToLineEnd(std::string& line, std::size_t keep)
{
    if (m_fd < 0 || m_pos < 0)
    {
        m_eof = true;
        return false;
    }
    for (;;)
    {
        if ((m_pos < m_bufStart || m_pos >= m_bufStart + m_bufLen) && !Fill())
        {
            m_eof = true;
            return false;
        }
        const unsigned char* from = m_buf.data() + (m_pos - m_bufStart);
        const unsigned char* const end = m_buf.data() + m_bufLen;
        const unsigned char* at = from;
        while (at < end && *at != '\r' && *at != '\n')
            ++at;
        const std::size_t passed = static_cast<std::size_t>(at - from);
        // Text beyond keep is passed over but not stored: with keep 10 and 8 bytes held, a run of
        // 5 adds 2, while m_pos still moves by 5.
        if (line.size() < keep)
            line.append(reinterpret_cast<const char*>(from), std::min(passed, keep - line.size()));
        m_pos += static_cast<std::int64_t>(passed);
        if (at < end)
            return true;
    }
}

void FStreamWrapper::ignore(std::int64_t n)
{
    if (n <= 0)
        return;
    const std::int64_t length = GetStreamLength();
    if (m_pos + n > length)
    {
        // The max keeps a position already beyond the end from moving back. At 90 in a file of 100
        // bytes, ignoring 20 stops at 100 with the end-of-file state set; ignoring 10 also reaches
        // 100 but leaves the state alone.
        m_pos = std::max(m_pos, length);
        m_eof = true;
        return;
    }
    m_pos += n;
}

void FStreamWrapper::seekg(std::int64_t offset, std::ios_base::seekdir dir)
{
    std::int64_t base = 0;
    if (dir == std::ios_base::cur)
        base = m_pos;
    else if (dir == std::ios_base::end)
        base = GetStreamLength();
    const std::int64_t target = base + offset;
    if (m_fd < 0 || target < 0)
    {
        m_bad = true;
        return;
    }
    // A target past the end is accepted, and a read there comes up short. The end-of-file state
    // isn't cleared by a seek.
    m_pos = target;
}

std::int64_t FStreamWrapper::GetStreamLength()
{
    struct stat st;
    if (m_fd < 0 || ::fstat(m_fd, &st) != 0)
        return 0;
    return st.st_size;
}

bool FStreamWrapper::LengthenFileStream(std::int64_t newLength)
{
    const std::int64_t at = m_pos;
    std::int64_t length = GetStreamLength();
    bool ok = true;
    if (length < newLength)
    {
        static const unsigned char zeros[4096] = {};
        m_pos = length;
        // Goes through write, which moves m_pos: a file 5000 bytes too short gets 4096 and then
        // 904.
        while (ok && m_pos < newLength)
            ok = write(zeros, std::min<std::int64_t>(sizeof zeros, newLength - m_pos));
    }
    m_pos = at;
    return ok;
}

int ReadStream(FStreamWrapper& stream, std::int64_t* count, void* buffer)
{
    const std::int64_t want = *count;
    const std::int64_t got = stream.read(buffer, want);
    if (got == want)
        return 0;
    *count = got;
    stream.clear();
    return -1;
}

int WriteStream(FStreamWrapper& stream, std::int64_t* count, const void* data)
{
    const std::int64_t before = stream.tellp();
    const bool ok = stream.write(data, *count);
    const std::int64_t advanced = stream.tellp() - before;
    if (ok && advanced == *count)
        return 0;
    *count = advanced;
    return -1;
}

bool WriteAllToDescriptor(int fd, const void* data, std::size_t n)
{
    const auto* p = static_cast<const unsigned char*>(data);
    while (n > 0)
    {
        // Uses the descriptor's own offset, so successive calls lay their data end to end.
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            return false;
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}
