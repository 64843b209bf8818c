#pragma once

// The wire format of the local IPC, written once for the sender and the
// receiver. A message is its payload length as an unsigned 32-bit big-endian
// integer followed by the payload (at least 1 byte); the receiver answers
// each complete message with the single byte kAckByte. Nothing else travels.
//
// The codec works on bytes only; sockets, waits and logging belong to
// GIPCSender and GIPCReceiver. The decoder is fed whatever a read brought and
// takes bytes only up to the end of the current frame, so the rest of a read
// begins the next frame. Its payload buffer grows with the bytes that really
// arrive, never to the announced length at once: a peer that announces a large
// frame and sends little costs little. One decoder belongs to one reader
// thread.

#include <cstddef>
#include <cstdlib>
#include <memory>

#include "GTypes.h"

namespace GIPCFrame
{
constexpr size_t kLengthFieldBytes = 4;
// Equal to GIPCReceiver::kOSAckByte (checked where both are seen).
constexpr unsigned char kAckByte = 0xFF;
// The largest payload the length field can announce.
constexpr TUInt64 kMaxPayloadBytes = 0xFFFFFFFFull;

// The length field of a payload of nLength bytes.
void EncodeLength(TUInt32 nLength, unsigned char field[kLengthFieldBytes]);
TUInt32 DecodeLength(const unsigned char field[kLengthFieldBytes]);
}  // namespace GIPCFrame

class GIPCFrameDecoder
{
public:
    enum EResult
    {
        // The frame is not complete; feed more bytes.
        kResult_NeedMore = 0,
        // A whole payload is held (GetPayload); call NextFrame before feeding on.
        kResult_Message = 1,
        // A length field of 0: no message, nothing to acknowledge; the decoder
        // is ready for the next frame.
        kResult_EmptyFrame = 2,
        // The announced length is above the limit; the connection must go.
        kResult_TooLarge = 3,
        // No memory for the payload; the connection must go.
        kResult_OutOfMemory = 4
    };

    // Payloads above nMaxPayload bytes are refused (kResult_TooLarge).
    explicit GIPCFrameDecoder(TUInt64 nMaxPayload);

    // Takes bytes from data up to the end of the current frame; nUsed tells how
    // many were taken (the rest belongs to the next frame).
    EResult Feed(const char* data, size_t n, size_t& nUsed);

    // For reading a large payload straight into place: while the length field
    // is known and the payload incomplete, the space for the next bytes (at
    // most nWanted, never past the announced length), or null when the
    // decoder expects a length field (or memory ran out). CommitPayload then
    // counts the bytes written there.
    char* GetPayloadSpace(size_t nWanted, size_t& nSpace);
    EResult CommitPayload(size_t n);

    // The length field is complete and the payload still lacks bytes.
    bool IsReadingPayload() const;
    // Bytes of an unfinished frame are held.
    bool IsInsideFrame() const;
    TUInt32 GetAnnouncedLength() const { return mAnnounced; }
    TUInt64 GetMaxPayload() const { return mMaxPayload; }
    size_t GetPayloadSize() const { return mSize; }
    const char* GetPayload() const { return mData.get(); }
    // Bytes held for payloads, used or not.
    size_t GetCapacity() const { return mCapacity; }

    // Ready for the next frame; the payload buffer is kept for reuse unless
    // it is larger than what a connection should hold between messages.
    void NextFrame();

private:
    bool Reserve(size_t nCapacity);

    struct SFree
    {
        void operator()(char* p) const { std::free(p); }
    };

    const TUInt64 mMaxPayload;
    unsigned char mField[GIPCFrame::kLengthFieldBytes];
    size_t mFieldBytes = 0;
    TUInt32 mAnnounced = 0;
    // malloc'ed so that a large buffer grows by realloc, which moves pages
    // instead of copying them, and without zero-filling what a read fills.
    std::unique_ptr<char, SFree> mData;
    size_t mSize = 0;
    size_t mCapacity = 0;
};
