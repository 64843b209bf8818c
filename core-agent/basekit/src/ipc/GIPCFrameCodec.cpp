/*
 * Turns payload lengths into the 4-byte wire field and back, and rebuilds messages from a byte
 * stream that may be cut anywhere. Feed first completes the length field, then copies payload
 * through GetPayloadSpace and CommitPayload, which a reader can also call directly to avoid the
 * copy. The position in the frame stays in the decoder between calls. A finished message stays
 * held until NextFrame clears the way.
 */
#include "GIPCFrameCodec.h"

#include <algorithm>
#include <cstring>

#include "GIPCReceiver.h"

static_assert(GIPCFrame::kAckByte == GIPCReceiver::kOSAckByte, "one acknowledgement byte");

namespace
{
// First reservation for a payload; it then doubles as bytes arrive.
const size_t kInitialReserve = 64 * 1024;
// A buffer up to this size stays with the connection for the next message
// (large messages come in runs); a larger one is given back.
const size_t kKeptCapacity = 16 * 1024 * 1024;
}  // namespace

// Highest byte first: 300 is 0x012C and becomes 0, 0, 1, 44.
void GIPCFrame::EncodeLength(TUInt32 nLength, unsigned char field[kLengthFieldBytes])
{
    field[0] = static_cast<unsigned char>(nLength >> 24);
    field[1] = static_cast<unsigned char>(nLength >> 16);
    field[2] = static_cast<unsigned char>(nLength >> 8);
    field[3] = static_cast<unsigned char>(nLength);
}

TUInt32 GIPCFrame::DecodeLength(const unsigned char field[kLengthFieldBytes])
{
    // Each byte is widened before the shift; as a plain int, a first byte of 128 or more would
    // overflow into the sign bit.
    return (static_cast<TUInt32>(field[0]) << 24) | (static_cast<TUInt32>(field[1]) << 16) |
           (static_cast<TUInt32>(field[2]) << 8) | static_cast<TUInt32>(field[3]);
}

GIPCFrameDecoder::GIPCFrameDecoder(TUInt64 nMaxPayload) : mMaxPayload(nMaxPayload)
{
}

bool GIPCFrameDecoder::IsReadingPayload() const
{
    return mFieldBytes == GIPCFrame::kLengthFieldBytes && mSize < mAnnounced;
}

bool GIPCFrameDecoder::IsInsideFrame() const
{
    // Also true for a complete message until NextFrame is called.
    return mFieldBytes > 0;
}

bool GIPCFrameDecoder::Reserve(size_t nCapacity)
{
    if (nCapacity <= mCapacity)
        return true;
    // If realloc fails, the old block stays valid and owned by mData. If it succeeds, the old
    // pointer is already dealt with, so it is released, not freed a second time.
    char* p = static_cast<char*>(std::realloc(mData.get(), nCapacity));
    if (p == nullptr)
        return false;
    (void)mData.release();
    mData.reset(p);
    mCapacity = nCapacity;
    return true;
}

// Given 10 bytes whose field announces 3, it takes 4 + 3, sets nUsed to 7 and returns
// kResult_Message; the caller feeds the last 3 after NextFrame.
GIPCFrameDecoder::EResult GIPCFrameDecoder::Feed(const char* data, size_t n, size_t& nUsed)
{
    nUsed = 0;
    if (mFieldBytes < GIPCFrame::kLengthFieldBytes)
    {
        const size_t nTake = std::min(n, GIPCFrame::kLengthFieldBytes - mFieldBytes);
        std::memcpy(mField + mFieldBytes, data, nTake);
        mFieldBytes += nTake;
        nUsed = nTake;
        if (mFieldBytes < GIPCFrame::kLengthFieldBytes)
            return kResult_NeedMore;
        mAnnounced = GIPCFrame::DecodeLength(mField);
        if (mAnnounced == 0)
        {
            NextFrame();
            return kResult_EmptyFrame;
        }
    }
    // Checked before any payload memory is reserved.
    if (mAnnounced > mMaxPayload)
        return kResult_TooLarge;
    if (mSize == mAnnounced)
        return kResult_Message;
    const size_t nRest = n - nUsed;
    if (nRest == 0)
        return kResult_NeedMore;
    size_t nSpace = 0;
    char* space = GetPayloadSpace(nRest, nSpace);
    if (space == nullptr)
        return kResult_OutOfMemory;
    std::memcpy(space, data + nUsed, nSpace);
    nUsed += nSpace;
    return CommitPayload(nSpace);
}

char* GIPCFrameDecoder::GetPayloadSpace(size_t nWanted, size_t& nSpace)
{
    nSpace = 0;
    if (!IsReadingPayload() || mAnnounced > mMaxPayload)
        return nullptr;
    const size_t nTake = std::min(nWanted, static_cast<size_t>(mAnnounced) - mSize);
    const size_t nNeeded = mSize + nTake;
    if (nNeeded > mCapacity)
    {
        // For 200000 announced bytes arriving in small reads, the capacity goes 65536, 131072,
        // then 200000, as the next doubling is capped at the announced length.
        const size_t nGrown = std::max(nNeeded, std::max(kInitialReserve, 2 * mCapacity));
        if (!Reserve(std::min(nGrown, static_cast<size_t>(mAnnounced))))
            return nullptr;
    }
    nSpace = nTake;
    return mData.get() + mSize;
}

GIPCFrameDecoder::EResult GIPCFrameDecoder::CommitPayload(size_t n)
{
    if (!IsReadingPayload())
        return kResult_NeedMore;
    // Keeps mSize within the buffer and the frame even if n is larger than the space given out.
    const size_t nLimit = std::min(mCapacity, static_cast<size_t>(mAnnounced));
    mSize += std::min(n, nLimit - mSize);
    return mSize == mAnnounced ? kResult_Message : kResult_NeedMore;
}

void GIPCFrameDecoder::NextFrame()
{
    mFieldBytes = 0;
    mAnnounced = 0;
    mSize = 0;
    if (mCapacity > kKeptCapacity)
    {
        mData.reset();
        // Must fall with the buffer, or Reserve would take the missing one as large enough.
        mCapacity = 0;
    }
}
