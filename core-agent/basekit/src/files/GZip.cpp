/*
 * Inflates a gzip stream chunk by chunk through one fixed stack buffer and hands each filled part
 * to a durable file. Initialize must succeed before the first Inflate: it creates the output and
 * readies zlib, and mStreamActive records that there is zlib state to end. Inflate runs until the
 * chunk yields no more output, then either waits for the next chunk or goes through Finish, which
 * ends zlib and commits or discards the output.
 */
#include "GZip.h"

#include <cstring>

#include "CoreErrorCodes.h"
#include "GCheck.h"

namespace {
const char* const kLogId = "Miscellaneous";
const GLogger::LoggingLevel kLevel = GLogger::kLoggingLevel_Error;
// 15 window bits plus 16: gzip header and trailer only.
const int kGzipWindowBits = 31;
} // namespace

GZip::GZip() : mStreamActive(false)
{
    InitializeStream();
}

GZip::~GZip()
{
    if (mStreamActive)
        CHK_COND_LOG(GLogger::kLoggingLevel_Info, kLogId, inflateEnd(&mStream) != Z_OK,
                     CoreErrorCodes::kError);
}

// Does not end a running stream: clearing mStream drops zlib's pointer to its state, so inflateEnd
// has to come first, as in Initialize.
void GZip::InitializeStream()
{
    std::memset(&mStream, 0, sizeof(mStream));
    mStream.next_in = Z_NULL;
    mStream.avail_in = 0;
    mStream.zalloc = Z_NULL;
    mStream.zfree = Z_NULL;
    mStream.opaque = Z_NULL;
}

TUInt32 GZip::Initialize(const GFileSystemSpec& destFileSpec)
{
    if (mStreamActive)
        inflateEnd(&mStream);
    mStreamActive = false;
    mDestFile.Discard();
    CHK_ERR(kLevel, kLogId, mDestFile.Create(destFileSpec));

    InitializeStream();
    const int zlibError = inflateInit2(&mStream, kGzipWindowBits);
    if (zlibError != Z_OK)
    {
        CHK_COND_LOG(kLevel, kLogId, zlibError != Z_OK, CoreErrorCodes::kError);
        GLogger::GetSharedInstance().LogError(kLogId, "GZip error code = %d", zlibError);
        return CoreErrorCodes::kError;
    }
    mStreamActive = true;
    return 0;
}

TUInt32 GZip::Inflate(const TByte* data, TUInt32 size)
{
    if (!mStreamActive)
    {
        // The stream already ended or failed: zlib would call this a stream error.
        CHK_ERR_LOG(kLevel, kLogId, CoreErrorCodes::kError);
        GLogger::GetSharedInstance().LogError(kLogId, "GZip error code = %d", Z_STREAM_ERROR);
        return CoreErrorCodes::kError;
    }

    mStream.next_in = const_cast<Bytef*>(data);
    mStream.avail_in = size;
    TByte inflatedBuffer[kBufferSize];
    std::memset(inflatedBuffer, 0, sizeof(inflatedBuffer));

    TUInt32 result = 0;
    int inflateResult = Z_OK;
    for (;;)
    {
        mStream.next_out = inflatedBuffer;
        mStream.avail_out = kBufferSize;
        inflateResult = inflate(&mStream, Z_NO_FLUSH);
        // Z_BUF_ERROR is not among these: it only says that no progress was possible without more
        // input, as when the last round filled the buffer exactly.
        if (inflateResult == Z_NEED_DICT || inflateResult == Z_STREAM_ERROR ||
            inflateResult == Z_DATA_ERROR || inflateResult == Z_MEM_ERROR)
        {
            result = CoreErrorCodes::kError;
            CHK_ERR_LOG(kLevel, kLogId, CoreErrorCodes::kError);
            break;
        }
        const TUInt32 bytesInflated = kBufferSize - mStream.avail_out;
        result = WriteInflated(inflatedBuffer, bytesInflated);
        if (result != 0)
            break;
        // A full buffer may mean zlib holds more output, so go round again. A chunk that inflates
        // to 40000 bytes takes three rounds: 16384, 16384 and 7232, the last leaving 9152 bytes
        // free.
        if (mStream.avail_out != 0 || inflateResult == Z_STREAM_END)
            break;
    }

    if (inflateResult != Z_STREAM_END && result == 0)
        return 0;
    return Finish(inflateResult, result);
}

TUInt32 GZip::WriteInflated(const TByte* inflatedBuffer, TUInt32 bytesInflated)
{
    CHK_ERR(kLevel, kLogId, mDestFile.Write(inflatedBuffer, bytesInflated));
    return 0;
}

TUInt32 GZip::Finish(int lastInflateResult, TUInt32 result)
{
    CHK_COND_LOG(GLogger::kLoggingLevel_Info, kLogId, inflateEnd(&mStream) != Z_OK,
                 CoreErrorCodes::kError);
    mStreamActive = false;
    if (result != 0)
    {
        // After Z_STREAM_END the failure came from the write, not from zlib, so its code would
        // mislead.
        if (lastInflateResult != Z_STREAM_END)
            GLogger::GetSharedInstance().LogError(kLogId, "GZip error code = %d", lastInflateResult);
        mDestFile.Discard();
        return result;
    }
    CHK_ERR(kLevel, kLogId, mDestFile.Commit());
    return 0;
}
