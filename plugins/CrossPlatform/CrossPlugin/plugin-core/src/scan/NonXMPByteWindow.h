#pragma once

// NonXMPByteWindow: a document's bytes as the non-XMP scan walks them,
// forward. Over a file it reads blocks of kBlockBytes on demand and keeps
// only what the scan can still look at (what a search needs, and what is
// held from HoldFrom on), so a
// large document costs a few blocks of memory and one pass of reads rather
// than a copy of the whole file; a range the scan holds open (from a begin
// pattern to its end pattern) stays whole however long it is. Over bytes
// already in memory nothing is read or copied.
//
// A read that comes short or fails, or a range too large to hold, makes the
// window fail: every search from then on finds nothing and Failed() says
// so, so the caller can drop what it found (an unreadable file gives no
// names). Offsets are those of the file. One thread at a time.
#include <cstddef>
#include <memory>
#include <string>

#include "NonXMPFontScan.h"

class FStreamWrapper;

class NonXMPByteWindow
{
public:
    // Bytes read per call: a block the searches run over while it is still
    // in the processor's cache.
    static constexpr std::size_t kBlockBytes = 128 * 1024;

    // The bytes, all held; they must outlive the window.
    explicit NonXMPByteWindow(const NonXMPByteSearch::SBytes& bytes);
    // The first size bytes of the open file, read as needed; the file must
    // stay open while the window is used.
    NonXMPByteWindow(FStreamWrapper& file, std::size_t size);
    NonXMPByteWindow(const NonXMPByteWindow&) = delete;
    NonXMPByteWindow& operator=(const NonXMPByteWindow&) = delete;

    std::size_t GetSize() const { return mSize; }
    bool Failed() const { return mFailed; }

    // Keeps the bytes from offset on (those already read, and those read
    // later) until the next HoldFrom or ReleaseHold.
    void HoldFrom(std::size_t offset) { mHeldFrom = offset; }
    void ReleaseHold() { mHeldFrom = kNothingHeld; }
    // The first match of pattern that starts at from or later and ends at
    // limit (at most the size) or earlier, skipping a match right after a
    // backslash unless it starts at from: true with *found set, as
    // NonXMPByteSearch::FindPatternInByteVectorRange(bytes, from, limit -
    // from) over the whole bytes would be. False also when from is before
    // the bytes still kept.
    bool Find(const std::string& pattern, std::size_t from, std::size_t limit, std::size_t* found);
    // The bytes from begin to end (at most the size) in one piece, valid
    // until the next call on the window; false when they cannot be read.
    bool View(std::size_t begin, std::size_t end, NonXMPByteSearch::SBytes& view);

private:
    static constexpr std::size_t kNothingHeld = ~std::size_t{0};

    // Reads the next block after the held bytes, first dropping those before
    // keepFrom that no HoldFrom keeps; false at the end or on failure.
    bool ReadBlock(std::size_t keepFrom);

    FStreamWrapper* mFile = nullptr;
    std::size_t mSize = 0;
    const unsigned char* mData = nullptr;  // the bytes kept
    std::size_t mStart = 0;                // the file offset of mData[0]
    std::size_t mHeld = 0;                 // their count
    std::size_t mHeldFrom = kNothingHeld;
    std::unique_ptr<unsigned char[]> mBuffer;
    std::size_t mCapacity = 0;
    bool mFailed = false;
};
