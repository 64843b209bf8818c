/*
 * Exercises the bit masks used to compare glyph shapes: scaling them from raw pixels, counting
 * their differences, and writing and reading them as bytes and files. Most tests run a table of
 * cases through one method and check the returned code together with the state left behind,
 * because a refused call must not alter the mask. The readers get the closest look, since a header
 * can announce more words than follow it. The last test repeats that in a child process with
 * little address space, where allocating before checking would fail.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <fstream>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GFile.h"
#include "GKSBitmask.h"
#include "GKSMaskTable.h"
#include "GLogCapture.h"
#include "KinseekerTestSupport.h"

namespace
{
// Goes pixel by pixel up to the width, so unused bits in a row's last word are not counted. The
// 16-bit counters suffice even for the 65,472-row case, as a height is at most 65,535.
size_t InkCount(const GKSBitmask& mask)
{
    size_t n = 0;
    for (TUInt16 y = 0; y < mask.GetHeight(); ++y)
        for (TUInt16 x = 0; x < mask.GetWidth(); ++x)
            n += mask.GetPixel(x, y) ? 1 : 0;
    return n;
}

// A buffer of the rows ("#" ink), each pixel bytesPerPixel bytes with the
// sample at channelOffset, rows bytesPerRow apart. The other bytes are the
// opposite of the sample, so reading the wrong one shows.
std::vector<TByte> Pixels(const std::vector<std::string>& rows, TUInt32 bytesPerRow, TUInt32 bytesPerPixel,
                          TUInt32 channelOffset, TByte ink = 0, TByte paper = 255)
{
    // Row padding keeps the filler 0x55, which is 85 and dark enough to count as ink, so a reader
    // that strays into it gets extra pixels.
    std::vector<TByte> bytes(bytesPerRow * rows.size(), 0x55);
    for (size_t r = 0; r < rows.size(); ++r)
        for (size_t c = 0; c < rows[r].size(); ++c)
            for (TUInt32 b = 0; b < bytesPerPixel; ++b)
            {
                const bool isInk = rows[r][c] == '#';
                const bool sample = b == channelOffset;
                // With ink 127, paper 128 and channelOffset 2, an ink pixel of four bytes is 128
                // 128 127 128 and a paper pixel is 127 127 128 127.
                bytes[r * bytesPerRow + c * bytesPerPixel + b] = (isInk == sample) ? ink : paper;
            }
    return bytes;
}

TEST(GKSBitmaskTest, ReadFromRawPixelsScalesTheInkBoxToTheWidth)
{
    // One column scaled to 64 gives 64 rows for each source row: 1024 * 64 = 65,536 is one more
    // than a 16-bit height holds, while 1023 * 64 = 65,472 fits.
    const std::vector<std::string> tallThin(1024, "#");
    const std::vector<std::string> tallest(1023, "#");
    // The height follows from the proportions of the ink's bounding box: 2 wide and 4 high at
    // width 64 gives 64 * 4 / 2 = 128 rows. A box of 1000 x 1 at width 1 comes to 0 rows and still
    // succeeds. In the offset case the box is 2 x 2, so each source pixel becomes a 2 x 2 block
    // and 3 ink pixels become 12. In the shrinking case the ink in the second row and the last
    // column is dropped, not averaged in.
    const struct
    {
        const char* name;
        std::vector<std::string> rows;
        TUInt16 dstWidth;
        TUInt32 bytesPerPixel;
        TUInt32 channelOffset;
        TUInt32 padding; // bytes after each row
        TByte ink, paper;
        TUInt32 code;
        TUInt16 width, height;
        size_t ink_pixels;
        std::string picture; // DebugString, when short enough to write
    } cases[] = {
        {"no ink", {"...", "..."}, 64, 1, 0, 0, 0, 255, 0, 0, 0, 0, ""},
        {"one ink pixel fills a square", {"...", ".#.", "..."}, 64, 1, 0, 0, 0, 255, 0, 64, 64, 4096, ""},
        {"wide flat box rounds to no rows", {std::string(1000, '#')}, 1, 1, 0, 0, 0, 255, 0, 1, 0, 0, ""},
        {"box twice as high as wide", {"##", "##", "##", "##"}, 64, 1, 0, 0, 0, 255, 0, 64, 128, 8192, ""},
        {"nearest neighbour when shrinking", {"#..#", "####"}, 2, 1, 0, 0, 0, 255, 0, 2, 1, 1, "    0 : X.\n"},
        {"offset box in RGBA rows with padding, 127 ink and 128 paper",
         {"....", ".#..", ".##."}, 4, 4, 2, 4, 127, 128, 0, 4, 4, 12,
         "    0 : XX..\n    1 : XX..\n    2 : XXXX\n    3 : XXXX\n"},
        {"1023 rows of one column fit 16 bits", tallest, 64, 1, 0, 0, 0, 255, 0, 64, 65472, 64u * 65472u, ""},
        {"1024 rows of one column would pass 65,535 rows", tallThin, 64, 1, 0, 0, 0, 255,
         CoreErrorCodes::kInvalidParam, 7, 3, 0, ""},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const TUInt16 srcWidth = static_cast<TUInt16>(c.rows[0].size());
        // For the RGBA case this is 4 * 4 + 4 = 20, so rows must be found by this stride and not
        // by width times pixel size.
        const TUInt32 bytesPerRow = srcWidth * c.bytesPerPixel + c.padding;
        const std::vector<TByte> pixels = Pixels(c.rows, bytesPerRow, c.bytesPerPixel, c.channelOffset, c.ink, c.paper);
        GKSBitmask mask(7, 3); // what a refusal must leave
        EXPECT_EQ(c.code, mask.ReadFromRawPixels(pixels.data(), srcWidth, static_cast<TUInt16>(c.rows.size()),
                                                 c.dstWidth, bytesPerRow, c.bytesPerPixel, c.channelOffset));
        EXPECT_EQ(c.width, mask.GetWidth());
        EXPECT_EQ(c.height, mask.GetHeight());
        // Storage must match the dimensions after a refusal too, when the mask is still 7 x 3. A
        // source without ink is no refusal: it succeeds and makes the mask 0 x 0.
        EXPECT_EQ(GKSBitmask::GetWordCount(c.width, c.height), mask.GetWords().size());
        EXPECT_EQ(c.ink_pixels, InkCount(mask));
        // An empty picture means that the case has none to compare, not that DebugString should be
        // empty.
        if (!c.picture.empty())
        {
            EXPECT_EQ(c.picture, mask.DebugString());
        }
    }
}

TEST(GKSBitmaskTest, ReadFromRawPixelsRefusesBadArgumentsInOrder)
{
    // Zero bytes read as ink, so a call that got past its checks would build a new mask and break
    // the comparison with the copy.
    const std::vector<TByte> pixels(64, 0);
    // The last two rows test how arguments relate: a row of 3 bytes cannot hold one 4-byte pixel,
    // and a 4-byte pixel has channels 0 to 3, so offset 4 is outside.
    const struct
    {
        const char* name;
        const TByte* data;
        TUInt16 srcWidth, srcHeight, dstWidth;
        TUInt32 bytesPerRow, bytesPerPixel, channelOffset;
    } cases[] = {
        {"null buffer", nullptr, 2, 2, 64, 2, 1, 0},      {"no source width", pixels.data(), 0, 2, 64, 2, 1, 0},
        {"no source height", pixels.data(), 2, 0, 64, 2, 1, 0}, {"no width", pixels.data(), 2, 2, 0, 2, 1, 0},
        {"no row bytes", pixels.data(), 2, 2, 64, 0, 1, 0},  {"no pixel bytes", pixels.data(), 2, 2, 64, 2, 0, 0},
        {"row shorter than a pixel", pixels.data(), 1, 2, 64, 3, 4, 0},
        {"channel outside the pixel", pixels.data(), 2, 2, 64, 8, 4, 4},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GKSBitmask mask(64, 1);
        // One set pixel lets the comparison notice a refusal that kept the size but cleared the
        // content.
        mask.SetPixel(3, 0, true);
        const GKSBitmask before = mask;
        EXPECT_EQ(CoreErrorCodes::kInvalidParam, mask.ReadFromRawPixels(c.data, c.srcWidth, c.srcHeight, c.dstWidth,
                                                                         c.bytesPerRow, c.bytesPerPixel,
                                                                         c.channelOffset));
        EXPECT_EQ(before, mask);
    }
}

TEST(GKSBitmaskTest, CompareBitmasksCountsDifferingPixels)
{
    const GKSBitmaskPtr ten = MaskWithInk(10, 100);
    GKSBitmaskPtr twelve = MaskWithInk(12, 100);
    // Rows 10 and 11 lie below the ten-row mask. Five pixels in each make the distance to it 10,
    // and the ink of the taller mask 110.
    for (TUInt16 x = 0; x < 5; ++x)
    {
        twelve->SetPixel(x, 10, true);
        twelve->SetPixel(x + 40, 11, true);
    }
    GKSBitmaskPtr full = boost::make_shared<GKSBitmask>(64, 1);
    for (TUInt16 x = 0; x < 64; ++x)
        full->SetPixel(x, 0, true);
    // A null pointer and a mask without rows are treated differently: null counts as blank paper,
    // so the distance is the other mask's ink, while a mask of no height is refused.
    const GKSBitmaskPtr none;
    const GKSBitmaskPtr empty = boost::make_shared<GKSBitmask>();
    const GKSBitmaskPtr narrow = MaskFromRows({"#", "#"}, 32);
    // The distance counts the positions where the masks disagree: "##.." and ".##." differ in
    // columns 0 and 2, which makes 2 although both hold the same amount of ink.
    const struct
    {
        const char* name;
        GKSBitmaskPtr a, b;
        TUInt32 code;
        TUInt32 distance;
        // Text of the condition that must appear once in the log, or null when none is expected.
        // The 0 x 0 mask breaks both the height and the width rule and must report the height, so
        // that check comes first.
        const char* check;
    } cases[] = {
        {"a mask with itself", ten, ten, 0, 0, nullptr},
        {"a mask with an equal copy", ten, MaskWithInk(10, 100), 0, 0, nullptr},
        {"a mask and a missing one: its ink", ten, none, 0, 100, nullptr},
        {"a missing one and a mask", none, twelve, 0, 110, nullptr},
        {"two missing", none, none, 0, 0, nullptr},
        {"taller mask adds its last rows", ten, twelve, 0, 10, nullptr},
        {"words that differ everywhere", full, boost::make_shared<GKSBitmask>(64, 1), 0, 64, nullptr},
        {"shifted ink", MaskFromRows({"##.."}), MaskFromRows({".##."}), 0, 2, nullptr},
        {"0 x 0 first", empty, ten, CoreErrorCodes::kInvalidParam, 0, "!(bitmask1Height > 0)"},
        {"0 x 0 second", ten, empty, CoreErrorCodes::kInvalidParam, 0, "!(bitmask2Height > 0)"},
        {"64 x 0 first", boost::make_shared<GKSBitmask>(64, 0), ten, CoreErrorCodes::kInvalidParam, 0,
         "!(bitmask1Height > 0)"},
        {"narrow first", narrow, ten, CoreErrorCodes::kInvalidParam, 0, "!(bitmask1Width == kSupportedWidth)"},
        {"narrow second", ten, narrow, CoreErrorCodes::kInvalidParam, 0, "!(bitmask2Width == kSupportedWidth)"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GSharedLogCapture log;
        // A refusal must overwrite this with 0. Since 0 is also the distance of equal masks, a
        // caller has to look at the code first.
        TUInt32 distance = 12345;
        EXPECT_EQ(c.code, GKSBitmask::CompareBitmasks(c.a, c.b, distance));
        EXPECT_EQ(c.distance, distance);
        if (c.check != nullptr)
        {
            EXPECT_EQ(1u, log.CountContaining(c.check)) << log.All();
        }
    }
}

TEST(GKSBitmaskTest, ByteFormIsLittleEndianWordsFirstPixelHighest)
{
    GKSBitmask three(64, 3);
    std::vector<TByte> bytes{0xAA};
    three.WriteBytes(bytes);
    // WriteBytes appends: 1 byte already there, 4 of header, then 3 rows of two 4-byte words, 24
    // in all. GetByteSize below counts the words without the header.
    ASSERT_EQ(29u, bytes.size()); // what was there stays
    EXPECT_EQ(Bytes({0xAA, 0x40, 0x00, 0x03, 0x00}), std::vector<TByte>(bytes.begin(), bytes.begin() + 5));
    EXPECT_EQ(24u, three.GetByteSize());

    GKSBitmask one(64, 1);
    one.SetPixel(0, 0, true);
    EXPECT_EQ(0x80000000u, one.GetWords()[0]);
    bytes.clear();
    one.WriteBytes(bytes);
    // Pixel 0 is the top bit of its word, and the word is stored lowest byte first, so 0x80 lands
    // in the fourth byte after the header.
    EXPECT_EQ(Bytes({0x40, 0, 1, 0, 0, 0, 0, 0x80, 0, 0, 0, 0}), bytes);
    // Setting the same size again must clear the pixels; otherwise pixel 0 would still show in the
    // first word below.
    one.SetDimensions(64, 1);
    one.SetPixel(32, 0, true);
    EXPECT_EQ(0u, one.GetWords()[0]);
    EXPECT_EQ(0x80000000u, one.GetWords()[1]);
    one.SetDimensions(64, 1);
    one.SetPixel(31, 0, true);
    bytes.clear();
    one.WriteBytes(bytes);
    EXPECT_EQ(0x01, bytes[4]); // pixel 31 is the lowest bit of the first byte

    TUInt32 bit = 7;
    // Pixel 33 is in word 33 / 32 = 1, at bit 31 - 33 % 32 = 30.
    EXPECT_EQ(1u, one.GetPixelOffsetAndMask(33, 0, bit));
    EXPECT_EQ(1u << 30, bit);
    // Offset 0 is also a valid answer, so a position outside the mask is recognised by the zero
    // bit mask, not by the offset.
    EXPECT_EQ(0u, one.GetPixelOffsetAndMask(64, 0, bit));
    EXPECT_EQ(0u, bit);
    one.SetPixel(64, 0, true); // outside: ignored
    // Pixel (0, 1) is where x = 64 in row 0 would land if the column were not checked against the
    // width.
    EXPECT_FALSE(one.GetPixel(0, 1));

    GKSBitmask small(3, 2);
    small.SetPixel(1, 0, true);
    EXPECT_EQ("    0 : .X.\n    1 : ...\n", small.DebugString());
}

TEST(GKSBitmaskTest, ReadBytesChecksTheWordsAreThereBeforeTakingThem)
{
    const GKSBitmaskPtr source = MaskFromRows({"#......#", "...##..."});
    // The mask sits between three leading bytes and one trailing byte, so the reader must honour
    // the starting offset and stop at its own end: 3 + 4 of header + 16 of words = 23.
    std::vector<TByte> bytes{1, 2, 3};
    source->WriteBytes(bytes);
    bytes.push_back(9);
    GKSBitmask read;
    size_t offset = 3;
    ASSERT_EQ(0u, read.ReadBytes(bytes, offset));
    EXPECT_EQ(*source, read);
    EXPECT_EQ(3u + 4 + 16, offset);

    // A header with a zero side needs no words, so it succeeds, keeps the other side and advances
    // the offset by 4. Each refusal leaves both the offset and the 7 x 7 mask alone. With offset 5
    // in 4 bytes, an unsigned size minus offset would wrap to a huge remainder, so the two must be
    // compared first. A 64 x 1 mask needs 8 bytes of words, and the short case has 4.
    const struct
    {
        const char* name;
        std::vector<TByte> bytes;
        size_t offset;
        TUInt32 code;
        size_t offsetAfter;
        TUInt16 width, height;
    } cases[] = {
        {"0-wide header alone", Bytes({0, 0, 5, 0}), 0, 0, 4, 0, 5},
        {"0-high header alone", Bytes({9, 9, 64, 0, 0, 0}), 2, 0, 6, 64, 0},
        {"three bytes", Bytes({64, 0, 1}), 0, CoreErrorCodes::kInvalidParam, 0, 7, 7},
        {"offset past the end", Bytes({0, 0, 0, 0}), 5, CoreErrorCodes::kInvalidParam, 5, 7, 7},
        {"one word short", Bytes({64, 0, 1, 0, 0, 0, 0, 0}), 0, CoreErrorCodes::kInvalidParam, 0, 7, 7},
        {"0xFFFF x 0xFFFF header alone", Bytes({0xFF, 0xFF, 0xFF, 0xFF}), 0, CoreErrorCodes::kInvalidParam, 0, 7, 7},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GKSBitmask mask(7, 7);
        size_t at = c.offset;
        EXPECT_EQ(c.code, mask.ReadBytes(c.bytes, at));
        EXPECT_EQ(c.offsetAfter, at);
        EXPECT_EQ(c.width, mask.GetWidth());
        EXPECT_EQ(c.height, mask.GetHeight());
    }
}

TEST(GKSBitmaskTest, FileFormRoundTripsAndRefusesCutWords)
{
    const std::string path = FmTestMakeTempFolder("mask") + "/m";
    const GKSBitmaskPtr source = MaskWithInk(3, 70);
    {
        GFile file;
        ASSERT_EQ(0u, file.Open(path, GFile::eWrite | GFile::eTruncate | GFile::eBinary));
        // Two masks are written back to back, so the second read succeeds only if the first
        // consumed exactly its own bytes.
        ASSERT_EQ(0u, source->WriteToFile(file));
        ASSERT_EQ(0u, source->WriteToFile(file));
    }
    GFile file;
    ASSERT_EQ(0u, file.Open(path, GFile::eRead | GFile::eBinary));
    GKSBitmask first, second, third(7, 7);
    EXPECT_EQ(0u, first.ReadFromFile(file));
    EXPECT_EQ(0u, second.ReadFromFile(file));
    EXPECT_EQ(*source, first);
    EXPECT_EQ(*source, second);
    EXPECT_NE(0u, third.ReadFromFile(file)); // nothing left
    EXPECT_EQ(7, third.GetWidth());

    // The header announces 64 x 2, which needs 16 bytes of words, but 4 follow. The length is
    // passed explicitly because the data contains zero bytes.
    std::ofstream(path, std::ios::binary | std::ios::trunc).write("\x40\x00\x02\x00\x01\x02\x03\x04", 8);
    ASSERT_EQ(0u, file.Open(path, GFile::eRead | GFile::eBinary));
    EXPECT_EQ(CoreErrorCodes::kError, third.ReadFromFile(file));
    EXPECT_EQ(7, third.GetHeight());
}

// The address space this process maps now, KiB.
unsigned long MappedKiB()
{
    // Reads word by word until the VmSize label, then the number behind it. The result is 0 when
    // the entry cannot be read.
    std::ifstream status("/proc/self/status");
    std::string word;
    unsigned long kib = 0;
    while (status >> word)
        if (word == "VmSize:" && status >> kib)
            break;
    return kib;
}

// In the child: under an address-space limit of what is mapped plus 128
// MiB, the three readers refuse the headers, and the storage the headers
// announce really cannot be had. 0 when all holds.
int ReadHugeHeadersUnderALowLimit(const std::string& maskPath, const std::string& tablePath)
{
    rlimit limit{};
    getrlimit(RLIMIT_AS, &limit);
    // The sum is in KiB and the limit in bytes, hence the last factor. The added 128 MiB leaves
    // room for ordinary work but is a quarter of what the headers ask for. The hard limit stays as
    // it was read.
    limit.rlim_cur = (MappedKiB() + 128 * 1024) * 1024;
    if (setrlimit(RLIMIT_AS, &limit) != 0)
        return 2;
    const std::vector<TByte> header = Bytes({0xFF, 0xFF, 0xFF, 0xFF});
    GKSBitmask mask;
    size_t offset = 0;
    // Each failing step returns its own number, so the child's exit status tells which one broke.
    // A cut buffer is kInvalidParam, while a cut mask file is kError.
    if (mask.ReadBytes(header, offset) != CoreErrorCodes::kInvalidParam)
        return 3;
    GFile file;
    if (file.Open(maskPath, GFile::eRead | GFile::eBinary) != 0 || mask.ReadFromFile(file) != CoreErrorCodes::kError)
        return 4;
    GKSMaskTable table;
    if (table.ReadFromFile(tablePath) != CoreErrorCodes::kInvalidParam || table.GetMaskCount() != 0)
        return 5;
    // Proves that the limit takes effect: if this allocation succeeded, the refusals above would
    // not show that the readers avoided it. Both returns inside the block therefore count as
    // failures, and bad_alloc is the expected end.
    try
    {
        std::vector<TUInt32> words(GKSBitmask::GetWordCount(0xFFFF, 0xFFFF), 1);
        return words[1] == 1 ? 6 : 7;
    }
    catch (const std::bad_alloc&)
    {
        return 0;
    }
}

// The readers must refuse a 0xFFFF x 0xFFFF header (512 MiB of words) before
// they allocate: a reader that resized first would die of std::bad_alloc
// under the child's limit.
TEST(GKSBitmaskDeathTest, HugeHeadersFailWithoutTheirStorage)
{
    // The count is in KiB, so the bound is 64 GiB.
    if (MappedKiB() > 64ul * 1024 * 1024)
        GTEST_SKIP() << "a sanitizer's shadow memory leaves no address-space limit to test under";
    // In this style the child starts the test program afresh and runs this test again up to
    // EXPECT_EXIT, so the files are written there too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string folder = FmTestMakeTempFolder("huge");
    const std::string maskPath = folder + "/mask";
    const std::string tablePath = folder + "/KSCP-65";
    std::ofstream(maskPath, std::ios::binary).write("\xFF\xFF\xFF\xFF\x00\x00\x00\x00", 8);
    // The same oversized mask header follows the first eight bytes, with two bytes after it, so
    // the table reader reaches it and must refuse it.
    std::ofstream(tablePath, std::ios::binary).write("\x04\x00\x00\x00\x01\x00\x00\x00\xFF\xFF\xFF\xFF\x00\x00", 14);
    // _exit ends the child at once with the function's result, without running exit handlers under
    // the lowered limit.
    EXPECT_EXIT(_exit(ReadHugeHeadersUnderALowLimit(maskPath, tablePath)), ::testing::ExitedWithCode(0), "");
}
} // namespace
