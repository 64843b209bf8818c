#pragma once

// FStreamWrapper: the binary file stream both document parsers read and
// write through, with the interface of a std::fstream (one position serves
// reading and writing, as in a file stream).
//
// Only regular files are opened: the file is opened with O_NONBLOCK, tested
// with fstat and refused unless it is a regular file, so a FIFO cannot block
// the open and a device such as /dev/zero cannot feed a parse for ever.
// Reads go through one buffer of kBufferBytes, kept across seeks that land
// inside it, so the parsers' byte-by-byte and small-block reads cost no
// system call each. A read limit caps the bytes taken from the file since it
// was opened: past it the file reads as ended, so a caller can bound what a
// parser reads of a file it did not choose. Used by one thread at a time.
#include <cstddef>
#include <cstdint>
#include <ios>
#include <string>
#include <vector>

class FStreamWrapper
{
public:
    FStreamWrapper() = default;
    ~FStreamWrapper();
    FStreamWrapper(const FStreamWrapper&) = delete;
    FStreamWrapper& operator=(const FStreamWrapper&) = delete;

    // Opens an existing regular file, read-only or for reading and writing.
    // False, and the stream stays closed, for anything else.
    bool open(const std::string& path, bool readOnly);
    bool is_open() const { return m_fd >= 0; }
    void close();

    // Reads up to n bytes at the position; the count read (also gcount()).
    // A short read sets the end-of-file state.
    std::int64_t read(void* buffer, std::int64_t n);
    std::int64_t gcount() const { return m_gcount; }
    // Writes n bytes at the position; false (bad state) when not all went.
    bool write(const void* data, std::int64_t n);
    // One byte, or -1 at the end of the file (the end-of-file state is set).
    int get();
    int peek();
    void ignore(std::int64_t n);
    // Moves on to the next CR or LF (not consuming it), appending the bytes
    // passed to line while it holds fewer than keep; true when a line end
    // is next, false when the file ended first (the end-of-file state set).
    bool ReadToLineEnd(std::string& line, std::size_t keep);

    std::int64_t tellg() const { return m_pos; }
    std::int64_t tellp() const { return m_pos; }
    void seekg(std::int64_t offset, std::ios_base::seekdir dir = std::ios_base::beg);
    void seekp(std::int64_t offset, std::ios_base::seekdir dir = std::ios_base::beg) { seekg(offset, dir); }

    bool good() const { return is_open() && !m_eof && !m_bad; }
    bool eof() const { return m_eof; }
    void clear()
    {
        m_eof = false;
        m_bad = false;
    }

    // The file's length; the position is left where it was.
    std::int64_t GetStreamLength();
    // Appends zero bytes up to newLength when the file is shorter; the
    // position is left where it was. True unless a write failed.
    bool LengthenFileStream(std::int64_t newLength);

    // From now on at most limit bytes in all are taken from the file since
    // it was opened (negative: no limit); past them reads meet the end of
    // the file. Opening the file again lifts the limit.
    void SetReadLimit(std::int64_t limit) { m_readLimit = limit; }
    // The bytes taken from the file since it was opened.
    std::int64_t BytesRead() const { return m_bytesRead; }

    int fd() const { return m_fd; }

private:
    // Read buffer: large enough that a 256-byte block scanner seldom refills.
    static constexpr std::size_t kBufferBytes = 64 * 1024;

    bool Fill();
    // How many of want bytes the read limit still allows.
    std::int64_t Allowed(std::int64_t want);
    // pread, counted against the read limit.
    std::int64_t CountedRead(void* buffer, std::int64_t want);
    void DropBuffer()
    {
        m_bufStart = 0;
        m_bufLen = 0;
    }

    int m_fd = -1;
    std::int64_t m_pos = 0;
    std::int64_t m_gcount = 0;
    bool m_eof = false;
    bool m_bad = false;
    std::vector<unsigned char> m_buf;
    std::int64_t m_bufStart = 0;  // file offset of m_buf[0]
    std::int64_t m_bufLen = 0;    // valid bytes in m_buf
    std::int64_t m_readLimit = -1;
    std::int64_t m_bytesRead = 0;
};

// 0 when the full count was read, else -1 with *count set to the bytes read
// and an end-of-file state cleared.
int ReadStream(FStreamWrapper& stream, std::int64_t* count, void* buffer);
// 0 when the full count was written, else -1 with *count set to the bytes
// the put position advanced by.
int WriteStream(FStreamWrapper& stream, std::int64_t* count, const void* data);
// Writes all n bytes to the descriptor, across short writes and interrupts;
// false on a write error.
bool WriteAllToDescriptor(int fd, const void* data, std::size_t n);
