#pragma once

// GZip inflates one gzip stream, handed over in chunks of any size, into a
// destination file. Initialize names the destination; Inflate takes the
// chunks in order; when the end of the stream is decoded the object puts
// the whole output in place by itself (GDurableFile: a temporary beside the
// destination, synced and renamed over it). Until then, and after any
// failure, the destination is as it was: corrupt input or a failed write
// never leaves a truncated file. Only gzip framing is accepted (no zlib
// header, no raw deflate). Memory use stays at one kBufferSize output buffer
// whatever the size of the stream. One object serves one stream on one
// thread at a time.
#include <zlib.h>

#include "GDurableFile.h"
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

    // Starts the output for the destination (its folder must exist) and
    // readies the stream; an earlier unfinished output is discarded.
    TUInt32 Initialize(const GFileSystemSpec& destFileSpec);
    // Inflates one chunk. 0 both when more input is wanted and when the
    // stream ended (the output is then in place); CoreErrorCodes::kError for
    // corrupt data or a call after the end, the code of the failing write,
    // sync or rename otherwise. After a failure the output is discarded and
    // the destination left as it was.
    TUInt32 Inflate(const TByte* data, TUInt32 size);

    void InitializeStream();

private:
    // Ends the stream once it is done or failed: puts the output in place
    // (the result) or discards it.
    TUInt32 Finish(int lastInflateResult, TUInt32 result);
    TUInt32 WriteInflated(const TByte* inflatedBuffer, TUInt32 bytesInflated);

    GDurableFile mDestFile;
    z_stream mStream;
    bool mStreamActive;
};
