#pragma once

// GQuilloOutputBuffer: fontctl's standard output as a stream buffer that
// keeps the reason of the first write that failed (a full disk, /dev/full,
// a closed pipe), so that the program can say why its answer was cut and
// end with a failure instead of passing a cut answer for a whole one. Once
// a write failed, later output is dropped and the stream fails with it.
// Main thread only, as every command runs there.
#include <streambuf>

class GQuilloOutputBuffer : public std::streambuf
{
public:
    explicit GQuilloOutputBuffer(int fd);
    GQuilloOutputBuffer(const GQuilloOutputBuffer&) = delete;
    GQuilloOutputBuffer& operator=(const GQuilloOutputBuffer&) = delete;
    ~GQuilloOutputBuffer() override;

    // Writes what is left and closes the descriptor: 0 when every byte put
    // into the buffer reached it, else the errno of the first failure.
    int Finish();

protected:
    int_type overflow(int_type ch) override;
    int sync() override;

private:
    // Writes the buffered bytes out; false once a write failed.
    bool Drain();

    // Large enough for most answers in one write.
    static constexpr int kBufferBytes = 64 * 1024;
    int mFd;
    int mErrno = 0;
    char mBuffer[kBufferBytes];
};
