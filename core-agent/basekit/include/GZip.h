#pragma once

// GZip inflates one gzip stream, handed over in chunks of any size, straight
// into a destination file. Initialize names the destination; Inflate takes
// the chunks in order; when the end of the stream is decoded the object
// ends the stream and closes the file by itself. Only gzip framing is
// accepted (no zlib header, no raw deflate). Memory use stays at one
// kBufferSize output buffer whatever the size of the stream. One object
// serves one stream on one thread at a time.
#include <zlib.h>

#include "GFile.h"
#include "GFileSystemSpec.h"
#include "GTypes.h"

class GZip
{
public:
    static const TUInt32 kBufferSize = 16384;

    GZip();
    GZip(const GZip&) = delete;
    GZip& operator=(const GZip&) = delete;
    ~GZip();

    // Creates or empties the destination and readies the stream; an earlier
    // destination is closed first.
    TUInt32 Initialize(const GFileSystemSpec& destFileSpec);
    // Inflates one chunk into the file. 0 both when more input is wanted and
    // when the stream ended (the file is then closed); CoreErrorCodes::kError
    // for corrupt data or a call after the end, the write's code when the
    // file cannot take the bytes. After a failure the file keeps what was
    // written and is closed.
    TUInt32 Inflate(const TByte* data, TUInt32 size);

    void InitializeStream();

private:
    // Ends the stream and closes the file once the stream is done or failed.
    void Finish(int lastInflateResult);
    TUInt32 WriteInflated(const TByte* inflatedBuffer, TUInt32 bytesInflated);

    GFile mDestFile;
    z_stream mStream;
    bool mStreamActive;
};
