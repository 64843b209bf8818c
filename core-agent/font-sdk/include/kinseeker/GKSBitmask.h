#pragma once

// GKSBitmask: the 1-bit picture of one glyph, the unit the similar-font
// index stores and compares.
//
// Pixels are packed into 32-bit words in index order (i = y * width + x),
// the first pixel of a word in its most significant bit; rows follow one
// another without alignment, so at the index's width of 64 every row is two
// words. Set bits are ink.
//
// Byte form (buffers, files, mask tables, the renderer's replies), all
// little-endian, no signature or padding: width (2 bytes), height (2 bytes),
// then (width * height + 31) / 32 words of 4 bytes.
//
// Untrusted bytes: ReadBytes and ReadFromFile check that every word the
// header announces is there before they allocate, so a corrupt header costs
// an error code, never the 512 MiB a 0xFFFF x 0xFFFF mask would take. Every
// failure is logged under "Kinseeker" and returned as an error code, 0 for
// success.
//
// A mask has no lock: one thread builds it, then it is shared read-only
// through GKSBitmaskPtr. CompareBitmasks may run on any number of threads.

#include <cstddef>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GTypes.h"

class GFile;
class GKSBitmask;

// A mask's byte form where it lies (a mask table read into memory): its
// sizes and its words, little-endian, not copied. Valid while those bytes are.
struct SKSBitmaskBytes
{
    TUInt16 width = 0;
    TUInt16 height = 0;
    const TByte* words = nullptr;
};

typedef boost::shared_ptr<GKSBitmask> GKSBitmaskPtr;

class GKSBitmask
{
public:
    // The width of every mask of the similar-font index.
    static constexpr TUInt16 kSupportedWidth = 64;
    // Width and height in front of the words.
    static constexpr size_t kDimensionsByteSize = 4;

    // A mask of that size, all clear (a 0 x 0 mask has no words).
    explicit GKSBitmask(TUInt16 width = 0, TUInt16 height = 0);

    // Sets both sizes and clears every pixel.
    void SetDimensions(TUInt16 width, TUInt16 height);
    void GetDimensions(TUInt16& width, TUInt16& height) const;
    TUInt16 GetWidth() const { return mWidth; }
    TUInt16 GetHeight() const { return mHeight; }
    // The bytes of the words alone: 4 x their count.
    TUInt32 GetByteSize() const;
    const std::vector<TUInt32>& GetWords() const { return mWords; }

    // Pixels outside the mask are ignored (set) or background (get).
    void SetPixel(TUInt16 x, TUInt16 y, bool ink);
    bool GetPixel(TUInt16 x, TUInt16 y) const;
    // The word index of the pixel, with its bit in mask; 0 and mask 0 outside.
    TUInt32 GetPixelOffsetAndMask(TUInt16 x, TUInt16 y, TUInt32& mask) const;

    bool operator==(const GKSBitmask& other) const;
    bool operator!=(const GKSBitmask& other) const { return !(*this == other); }

    // One line a row: the row number right-aligned in 5, " : ", "X" for ink
    // and "." for background.
    std::string DebugString() const;

    // Appends the byte form; what bytes already holds stays.
    void WriteBytes(std::vector<TByte>& bytes) const;
    // Reads the byte form at offset and advances offset past it. Fewer bytes
    // than the header or than its words: kInvalidParam with the mask and
    // offset unchanged.
    TUInt32 ReadBytes(const std::vector<TByte>& bytes, size_t& offset);
    TUInt32 ReadBytes(const TByte* bytes, size_t size, size_t& offset);
    // The same checks, the mask left where it lies: mask points into bytes.
    static TUInt32 ReadBytesInPlace(const TByte* bytes, size_t size, size_t& offset, SKSBitmaskBytes& mask);

    // Writes the byte form at the file's position; the file's code on failure.
    TUInt32 WriteToFile(GFile& file) const;
    // Reads the byte form at the file's position: a failed read of the sizes
    // passes the file's code up; fewer word bytes left in the file than the
    // sizes need gives kError. The mask is unchanged on failure.
    TUInt32 ReadFromFile(GFile& file);

    // Builds the mask from a dark-on-light pixel buffer: the sample of pixel
    // (c, r) is rawPixels[channelOffset + r * bytesPerRow + c * bytesPerPixel],
    // ink below 128. The ink's bounding box is scaled, nearest neighbour, to
    // dstWidth columns with its proportions kept. No ink: a 0 x 0 mask and
    // success. kInvalidParam, the mask unchanged, for a null buffer, a zero
    // size, bytesPerRow < bytesPerPixel, channelOffset >= bytesPerPixel, or
    // a box whose scaled height passes 65,535 rows. The buffer must hold
    // every sample those sizes name.
    TUInt32 ReadFromRawPixels(const TByte* rawPixels, TUInt16 srcWidth, TUInt16 srcHeight, TUInt16 dstWidth,
                              TUInt32 bytesPerRow, TUInt32 bytesPerPixel, TUInt32 channelOffset);

    // The number of pixels in which the masks differ, rows aligned at the top
    // and the shorter mask padded with blank rows. A missing mask counts as a
    // blank 64 x 1 one; two missing give 0. kInvalidParam with distance 0 for
    // a height of 0 or a width other than 64. Allocates nothing.
    static TUInt32 CompareBitmasks(const GKSBitmaskPtr& mask1, const GKSBitmaskPtr& mask2, TUInt32& distance);
    static TUInt32 CompareBitmasks(const GKSBitmask* mask1, const GKSBitmask* mask2, TUInt32& distance);
    // The same with mask1 in its byte form, as the mask read from it would.
    static TUInt32 CompareBitmasks(const SKSBitmaskBytes* mask1, const GKSBitmask* mask2, TUInt32& distance);

    // The number of words width x height pixels take.
    static size_t GetWordCount(TUInt16 width, TUInt16 height);

private:
    void ResizeStorage();

    TUInt16 mWidth;
    TUInt16 mHeight;
    std::vector<TUInt32> mWords;
};
