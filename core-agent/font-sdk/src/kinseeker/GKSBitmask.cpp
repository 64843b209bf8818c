/*
 * Holds a one-bit-per-pixel ink mask, with its byte and file form, and measures how far two masks
 * differ. Pixels fill 32-bit words row after row without row padding, so the pixel accessors, the
 * serializer and the comparison share one layout. A mask is filled either by cropping and scaling
 * raw image pixels or by parsing bytes; file reading goes through the same byte parser. Comparison
 * XORs words and counts set bits, and it also accepts a mask still lying in a byte buffer, so no
 * copy is needed.
 */
#include "GKSBitmask.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFile.h"
#include "GKinseekerInternal.h"
#include "GLogger.h"

using namespace KinseekerInternal;

const char* const KinseekerInternal::kKinseekerLogId = "Kinseeker";

namespace
{
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;

// Set bits of every 16-bit value, built once on first use.
const std::array<TByte, 65536>& PopcountTable()
{
    static const std::array<TByte, 65536> sTable = [] {
        std::array<TByte, 65536> table{};
        // v >> 1 is smaller than v, so its entry is already filled; 13 (binary 1101) gives
        // table[6] + 1 = 2 + 1 = 3. Entry 0 stays at the zero it was initialized with.
        for (size_t v = 1; v < table.size(); ++v)
            table[v] = static_cast<TByte>(table[v >> 1] + (v & 1));
        return table;
    }();
    return sTable;
}

inline TUInt32 CountBits(const std::array<TByte, 65536>& table, TUInt32 word)
{
    return table[word & 0xFFFF] + table[word >> 16];
}

// What a missing mask compares as.
const GKSBitmask& BlankMask()
{
    // The height is 1 and not 0 because CountDifferingPixels rejects a height of 0. With no ink in
    // it, the distance to this mask is the ink count of the other one.
    static const GKSBitmask sBlank(GKSBitmask::kSupportedWidth, 1);
    return sBlank;
}

// The words of a mask object, and those of a byte form in place.
struct HostWords
{
    const TUInt32* words;
    TUInt32 operator[](size_t i) const { return words[i]; }
};
// Decodes each word on access, which lets the template below run over serialized bytes and over
// host words with the same code.
struct LittleEndianWords
{
    const TByte* bytes;
    TUInt32 operator[](size_t i) const { return ReadLE32(bytes + 4 * i); }
};

// The pixels in which a mask of width1 x height1 with words1 differs from
// mask2 (a blank 64 x 1 one when null), rows aligned at the top and the
// shorter mask padded with blank rows.
template <class TWords>
TUInt32 CountDifferingPixels(TUInt16 width1, TUInt16 height1, const TWords& words1, const GKSBitmask* mask2,
                             TUInt32& distance)
{
    const std::array<TByte, 65536>& table = PopcountTable();
    // Cleared before the checks, so a rejected comparison leaves 0 here and only the return code
    // tells it from a match.
    distance = 0;
    const GKSBitmask& m2 = mask2 != nullptr ? *mask2 : BlankMask();
    const TUInt16 bitmask1Height = height1;
    const TUInt16 bitmask2Height = m2.GetHeight();
    const TUInt16 bitmask1Width = width1;
    const TUInt16 bitmask2Width = m2.GetWidth();
    constexpr TUInt16 kSupportedWidth = GKSBitmask::kSupportedWidth;
    CHK_TRUE(kErr, kKinseekerLogId, bitmask1Height > 0, CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kKinseekerLogId, bitmask2Height > 0, CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kKinseekerLogId, bitmask1Width == kSupportedWidth, CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kKinseekerLogId, bitmask2Width == kSupportedWidth, CoreErrorCodes::kInvalidParam);

    // At the supported width a row is exactly two words, so equal word indexes mean equal pixels
    // and missing rows are missing whole words. Heights 3 and 5 give 6 and 10 words: six are
    // XORed, and the last four add their own ink. words1 must hold this many words.
    const size_t count1 = GKSBitmask::GetWordCount(width1, height1);
    const std::vector<TUInt32>& words2 = m2.GetWords();
    const size_t common = std::min(count1, words2.size());
    TUInt32 total = 0;
    for (size_t i = 0; i < common; ++i)
        total += CountBits(table, words1[i] ^ words2[i]);
    // The shorter mask counts as padded with blank rows.
    for (size_t i = common; i < count1; ++i)
        total += CountBits(table, words1[i]);
    for (size_t i = common; i < words2.size(); ++i)
        total += CountBits(table, words2[i]);
    distance = total;
    return CoreErrorCodes::kSuccess;
}
} // namespace

GKSBitmask::GKSBitmask(TUInt16 width, TUInt16 height) : mWidth(width), mHeight(height)
{
    ResizeStorage();
}

size_t GKSBitmask::GetWordCount(TUInt16 width, TUInt16 height)
{
    // Rounds up to whole words: 10 x 5 is 50 bits, and (50 + 31) / 32 = 2. The cast comes before
    // the product because two large 16-bit values would overflow int. A zero width or height gives
    // no words.
    return (static_cast<size_t>(width) * height + 31) / 32;
}

void GKSBitmask::ResizeStorage()
{
    mWords.assign(GetWordCount(mWidth, mHeight), 0);
}

// Erases all pixels, even when the size stays the same, because the storage is refilled with
// zeros.
void GKSBitmask::SetDimensions(TUInt16 width, TUInt16 height)
{
    mWidth = width;
    mHeight = height;
    ResizeStorage();
}

void GKSBitmask::GetDimensions(TUInt16& width, TUInt16& height) const
{
    width = mWidth;
    height = mHeight;
}

TUInt32 GKSBitmask::GetByteSize() const
{
    // Counts the pixel words only; the width and height written ahead of them by WriteBytes are
    // not included.
    return static_cast<TUInt32>(mWords.size() * 4);
}

TUInt32 GKSBitmask::GetPixelOffsetAndMask(TUInt16 x, TUInt16 y, TUInt32& mask) const
{
    if (x >= mWidth || y >= mHeight)
    {
        // Word 0 is also a valid result, so callers must test the mask, not the offset, to detect
        // a pixel outside the bitmap.
        mask = 0;
        return 0;
    }
    const size_t index = static_cast<size_t>(y) * mWidth + x;
    // The leftmost pixel is the highest bit. At width 64, pixel (33, 2) has index 2 * 64 + 33 =
    // 161, which is word 5 and bit 31 - 1 = 30.
    mask = 1u << (31 - index % 32);
    return static_cast<TUInt32>(index / 32);
}

void GKSBitmask::SetPixel(TUInt16 x, TUInt16 y, bool ink)
{
    TUInt32 mask = 0;
    const TUInt32 word = GetPixelOffsetAndMask(x, y, mask);
    if (mask == 0)
        return;
    if (ink)
        mWords[word] |= mask;
    else
        mWords[word] &= ~mask;
}

bool GKSBitmask::GetPixel(TUInt16 x, TUInt16 y) const
{
    TUInt32 mask = 0;
    const TUInt32 word = GetPixelOffsetAndMask(x, y, mask);
    return mask != 0 && (mWords[word] & mask) != 0;
}

bool GKSBitmask::operator==(const GKSBitmask& other) const
{
    // Stricter than a distance of 0: a mask with extra blank rows at the bottom is unequal here,
    // while CompareBitmasks finds no difference.
    return mWidth == other.mWidth && mHeight == other.mHeight && mWords == other.mWords;
}

std::string GKSBitmask::DebugString() const
{
    std::string text;
    char number[16];
    for (TUInt16 y = 0; y < mHeight; ++y)
    {
        std::snprintf(number, sizeof(number), "%5u", static_cast<unsigned>(y));
        text += number;
        text += " : ";
        for (TUInt16 x = 0; x < mWidth; ++x)
            text += GetPixel(x, y) ? 'X' : '.';
        text += '\n';
    }
    return text;
}

void GKSBitmask::WriteBytes(std::vector<TByte>& bytes) const
{
    // Appends to what the vector already holds, so several masks can follow one another and be
    // read back with a running offset.
    bytes.reserve(bytes.size() + kDimensionsByteSize + GetByteSize());
    AppendLE16(bytes, mWidth);
    AppendLE16(bytes, mHeight);
    for (TUInt32 word : mWords)
        AppendLE32(bytes, word);
}

TUInt32 GKSBitmask::ReadBytes(const std::vector<TByte>& bytes, size_t& offset)
{
    return ReadBytes(bytes.data(), bytes.size(), offset);
}

TUInt32 GKSBitmask::ReadBytes(const TByte* bytes, size_t size, size_t& offset)
{
    SKSBitmaskBytes mask;
    // Parsing advances a local copy, so on failure neither this mask nor the caller's offset has
    // changed.
    size_t end = offset;
    CHK_ERR(kErr, kKinseekerLogId, ReadBytesInPlace(bytes, size, end, mask));
    mWidth = mask.width;
    mHeight = mask.height;
    mWords.resize(GetWordCount(mWidth, mHeight));
    for (size_t i = 0; i < mWords.size(); ++i)
        mWords[i] = ReadLE32(mask.words + 4 * i);
    offset = end;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKSBitmask::ReadBytesInPlace(const TByte* bytes, size_t size, size_t& offset, SKSBitmaskBytes& mask)
{
    // offset <= size is tested first because the unsigned subtraction would otherwise wrap to a
    // huge value and pass.
    CHK_TRUE(kErr, kKinseekerLogId, offset <= size && size - offset >= kDimensionsByteSize,
             CoreErrorCodes::kInvalidParam);
    const TByte* p = bytes + offset;
    const TUInt16 width = ReadLE16(p);
    const TUInt16 height = ReadLE16(p + 2);
    const size_t words = GetWordCount(width, height);
    // The words must be there before any storage is made for them.
    CHK_TRUE(kErr, kKinseekerLogId, (size - offset - kDimensionsByteSize) / 4 >= words, CoreErrorCodes::kInvalidParam);
    mask.width = width;
    mask.height = height;
    // Points into the caller's buffer, which must outlive the mask and stay unmodified while it is
    // used.
    mask.words = p + kDimensionsByteSize;
    offset += kDimensionsByteSize + 4 * words;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKSBitmask::WriteToFile(GFile& file) const
{
    std::vector<TByte> bytes;
    WriteBytes(bytes);
    CHK_ERR(kErr, kKinseekerLogId, file.Write(bytes));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKSBitmask::ReadFromFile(GFile& file)
{
    std::vector<TByte> header;
    CHK_ERR(kErr, kKinseekerLogId, file.Read(kDimensionsByteSize, header));
    CHK_TRUE(kErr, kKinseekerLogId, header.size() == kDimensionsByteSize, CoreErrorCodes::kError);
    const TUInt16 width = ReadLE16(header.data());
    const TUInt16 height = ReadLE16(header.data() + 2);
    const TUInt64 wordBytes = 4 * static_cast<TUInt64>(GetWordCount(width, height));
    TUInt64 fileSize = 0;
    TUInt64 position = 0;
    CHK_ERR(kErr, kKinseekerLogId, file.GetFileSize(fileSize));
    // Taken after the header is read, so the bytes left in the file are compared with the words
    // alone.
    CHK_ERR(kErr, kKinseekerLogId, file.GetFilePosition(position));
    // A corrupt header must not cost the storage it announces.
    CHK_TRUE(kErr, kKinseekerLogId, position <= fileSize && fileSize - position >= wordBytes, CoreErrorCodes::kError);
    std::vector<TByte> words;
    CHK_ERR(kErr, kKinseekerLogId, file.Read(wordBytes, words));
    CHK_TRUE(kErr, kKinseekerLogId, words.size() == wordBytes, CoreErrorCodes::kError);
    // Header and words are joined again because ReadBytes expects both in one block. The mask
    // itself changes only in that last call.
    header.insert(header.end(), words.begin(), words.end());
    size_t offset = 0;
    CHK_ERR(kErr, kKinseekerLogId, ReadBytes(header, offset));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKSBitmask::ReadFromRawPixels(const TByte* rawPixels, TUInt16 srcWidth, TUInt16 srcHeight, TUInt16 dstWidth,
                                      TUInt32 bytesPerRow, TUInt32 bytesPerPixel, TUInt32 channelOffset)
{
    // No buffer length is passed in, so the caller must guarantee that the pixels addressed by the
    // sizes and strides are readable.
    CHK_NULL(kErr, kKinseekerLogId, rawPixels, CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kKinseekerLogId, srcWidth != 0, CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kKinseekerLogId, srcHeight != 0, CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kKinseekerLogId, dstWidth != 0, CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kKinseekerLogId, bytesPerRow != 0, CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kKinseekerLogId, bytesPerPixel != 0, CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kKinseekerLogId, bytesPerRow >= bytesPerPixel, CoreErrorCodes::kInvalidParam);
    CHK_TRUE(kErr, kKinseekerLogId, channelOffset < bytesPerPixel, CoreErrorCodes::kInvalidParam);

    auto isInk = [&](size_t c, size_t r) {
        // Only the byte at channelOffset within a pixel decides, and dark values are ink: 127 is
        // ink, 128 is not.
        return rawPixels[channelOffset + r * bytesPerRow + c * bytesPerPixel] < 128;
    };
    // The minimums start past the last column and row, so minCol stays above maxCol exactly when
    // no ink is found. This relies on srcWidth being nonzero.
    size_t minCol = srcWidth, maxCol = 0, minRow = srcHeight, maxRow = 0;
    for (size_t r = 0; r < srcHeight; ++r)
    {
        for (size_t c = 0; c < srcWidth; ++c)
        {
            if (!isInk(c, r))
                continue;
            minCol = std::min(minCol, c);
            maxCol = std::max(maxCol, c);
            minRow = std::min(minRow, r);
            maxRow = std::max(maxRow, r);
        }
    }
    if (minCol > maxCol)
    {
        GLogger::GetSharedInstance().LogDebug(kKinseekerLogId, "Empty bitmap");
        SetDimensions(0, 0);
        return CoreErrorCodes::kSuccess;
    }

    const double scale = static_cast<double>(dstWidth) / static_cast<double>(maxCol - minCol + 1);
    // One scale serves both axes, which keeps the proportions, and 0.5 rounds to the nearest row.
    // An ink box of 32 x 16 with dstWidth 64 gives scale 2 and 32.5, cut to 32 rows. A box one
    // column wide and 1024 rows tall gives 65536.5 and is refused.
    const double height = static_cast<double>(maxRow - minRow + 1) * scale + 0.5;
    // A thin, tall box would need more rows than the 16-bit height holds.
    CHK_TRUE(kErr, kKinseekerLogId, height < 65536.0, CoreErrorCodes::kInvalidParam);
    // This also clears the old pixels, so the loops below need to set ink only.
    SetDimensions(dstWidth, static_cast<TUInt16>(height));
    for (TUInt16 y = 0; y < mHeight; ++y)
    {
        // Maps back to the nearest source row at or above. With scale 2 and minRow 5, the last row
        // y = 31 gives 20.5, so row 20, the bottom of a 16-row box. Rounding adds at most half a
        // row, so r stays within the box.
        const size_t r = static_cast<size_t>(y / scale + static_cast<double>(minRow));
        for (TUInt16 x = 0; x < mWidth; ++x)
        {
            const size_t c = static_cast<size_t>(x / scale + static_cast<double>(minCol));
            if (isInk(c, r))
                SetPixel(x, y, true);
        }
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKSBitmask::CompareBitmasks(const GKSBitmaskPtr& mask1, const GKSBitmaskPtr& mask2, TUInt32& distance)
{
    return CompareBitmasks(mask1.get(), mask2.get(), distance);
}

TUInt32 GKSBitmask::CompareBitmasks(const GKSBitmask* mask1, const GKSBitmask* mask2, TUInt32& distance)
{
    distance = 0;
    // Two missing masks match without any size check. A single missing one is replaced by the
    // blank mask, here for mask1 and in CountDifferingPixels for mask2.
    if (mask1 == nullptr && mask2 == nullptr)
        return CoreErrorCodes::kSuccess;
    const GKSBitmask& m1 = mask1 != nullptr ? *mask1 : BlankMask();
    CHK_ERR(kErr, kKinseekerLogId,
            CountDifferingPixels(m1.mWidth, m1.mHeight, HostWords{m1.mWords.data()}, mask2, distance));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GKSBitmask::CompareBitmasks(const SKSBitmaskBytes* mask1, const GKSBitmask* mask2, TUInt32& distance)
{
    // The cast selects the GKSBitmask overload, which handles the null cases; passing mask1 on as
    // it is would call this function again without end.
    if (mask1 == nullptr)
        return CompareBitmasks(static_cast<const GKSBitmask*>(nullptr), mask2, distance);
    distance = 0;
    CHK_ERR(kErr, kKinseekerLogId,
            CountDifferingPixels(mask1->width, mask1->height, LittleEndianWords{mask1->words}, mask2, distance));
    return CoreErrorCodes::kSuccess;
}
