// The pixel sizes picture files' headers give, read from real headers of
// each format, and what is no picture or a broken one; only regular files,
// never waiting on a pipe.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "FmTestSandbox.h"
#include "LOPictureSize.h"

namespace
{
// Takes ints because values such as 0xFF do not fit a signed char and could not stand in a braced
// list of chars. Zero bytes are kept, which a string literal would end at.
std::string Bytes(std::initializer_list<int> bytes)
{
    std::string text;
    for (int b : bytes)
        text += static_cast<char>(b);
    return text;
}

// Highest byte first: 13 in 4 bytes gives 0, 0, 0, 13. With fewer than 4 bytes the upper part of
// the value is dropped.
std::string BigEndian(uint32_t value, int bytes)
{
    std::string text;
    for (int i = bytes - 1; i >= 0; --i)
        text += static_cast<char>((value >> (8 * i)) & 0xFF);
    return text;
}

// Lowest byte first: 640 is 0x0280, so 2 bytes give 0x80, 0x02.
std::string LittleEndian(uint32_t value, int bytes)
{
    std::string text;
    for (int i = 0; i < bytes; ++i)
        text += static_cast<char>((value >> (8 * i)) & 0xFF);
    return text;
}

// Signature and header chunk alone, without image data. The checksum is left at zero, so the size
// has to be read without verifying it. Width ends at byte 20, which is where the cut case stops:
// the height is then missing.
std::string Png(uint32_t width, uint32_t height)
{
    return "\x89PNG\r\n\x1a\n" + BigEndian(13, 4) + "IHDR" + BigEndian(width, 4) + BigEndian(height, 4) +
           Bytes({8, 3, 0, 0, 0}) + BigEndian(0, 4);
}

// A JPEG as a camera writes it: EXIF and an ICC profile before its frame header.
std::string Jpeg(uint32_t width, uint32_t height, int marker)
{
    // A segment's length counts its own two bytes but not the marker, hence the 2 added to the
    // size.
    const std::string exif = "Exif" + std::string(3000, 'x');
    std::string file = Bytes({0xFF, 0xD8, 0xFF, 0xE1}) + BigEndian(static_cast<uint32_t>(exif.size() + 2), 2) + exif;
    // Twenty segments of 3004 bytes push the frame header to about 63000 bytes into the file. A
    // reader that looked at a short prefix, or did not step from segment to segment, would miss
    // it.
    for (int i = 0; i < 20; ++i)
        file += Bytes({0xFF, 0xE2}) + BigEndian(3002, 2) + std::string(3000, 'c');
    // The additional 0xFF is a fill byte, which the format allows before a marker; the reader has
    // to skip it and not take it for the marker's code.
    file += Bytes({0xFF, 0xFF, 0xDB}) + BigEndian(4, 2) + "qq";
    // Length 17 is 2 for itself, 1 for the precision, 2 each for height and width and 10 for the
    // rest. Height comes before width here, so swapped fields would show in the cases.
    file += Bytes({0xFF, marker}) + BigEndian(17, 2) + Bytes({8}) + BigEndian(height, 2) + BigEndian(width, 2) +
            std::string(10, '\0');
    return file + Bytes({0xFF, 0xDA}) + BigEndian(2, 2) + std::string(100, 'd');
}

std::string Tiff(bool little, uint32_t width, uint32_t height, uint16_t widthType)
{
    // One writer for both byte orders, so the two variants differ in nothing but order and mark.
    const auto n = [little](uint32_t v, int bytes) { return little ? LittleEndian(v, bytes) : BigEndian(v, bytes); };
    // The directory is said to start at 64, and 4 + 4 + 56 bytes lead exactly there. The gap makes
    // the reader follow the offset instead of reading on behind the header.
    std::string file = (little ? std::string("II*\0", 4) : std::string("MM\0*", 4)) + n(64, 4) + std::string(56, '\0');
    file += n(3, 2);
    // An entry of another tag comes first, so the width has to be found by its tag and not by its
    // place.
    file += n(254, 2) + n(4, 2) + n(1, 4) + n(0, 4);
    // A value of type 3 takes 2 bytes and sits at the front of the 4-byte field, with padding
    // behind it. In big-endian order, reading all 4 bytes as one number would give 9000 * 65536.
    file += n(256, 2) + n(widthType, 2) + n(1, 4) + (widthType == 3 ? n(width, 2) + n(0, 2) : n(width, 4));
    file += n(257, 2) + n(4, 2) + n(1, 4) + n(height, 4);
    return file + n(0, 4);
}

std::string Riff(const std::string& chunk, const std::string& payload)
{
    // The outer size covers "WEBP", the chunk's name and the chunk's size, 4 bytes each, and the
    // payload: hence 12 more.
    return "RIFF" + LittleEndian(static_cast<uint32_t>(payload.size() + 12), 4) + "WEBP" + chunk +
           LittleEndian(static_cast<uint32_t>(payload.size()), 4) + payload;
}

using EKind = LOPictureSize::EKind;
}  // namespace

TEST(LOPictureSize, GivesThePixelSizeOfEachFormatsHeaderAndNoneForOtherFiles)
{
    const std::string folder = FmTestMakeTempFolder("picture-size");
    // Some formats do not store the size as it is. The lossless WebP holds 99 and 49, each one
    // less than the size, for 100 x 50. The PCX holds inclusive edges: 809 - 10 + 1 = 800 and 619
    // - 20 + 1 = 600. The BMP with the top row first holds -768, which has to come out as 768.
    const struct
    {
        const char* name;
        std::string bytes;
        EKind kind;
        uint32_t width = 0;
        uint32_t height = 0;
    } kCases[] = {
        {"a PNG of 20000 x 20000", Png(20000, 20000), EKind::kPixels, 20000, 20000},
        {"a PNG cut in its header", Png(20000, 20000).substr(0, 20), EKind::kUnreadable},
        {"a baseline JPEG behind EXIF and an ICC profile", Jpeg(6000, 4000, 0xC0), EKind::kPixels, 6000, 4000},
        {"a progressive JPEG", Jpeg(320, 200, 0xC2), EKind::kPixels, 320, 200},
        {"a JPEG whose data begins before a frame header",
         Bytes({0xFF, 0xD8, 0xFF, 0xDA}) + BigEndian(2, 2) + std::string(64, 'd'), EKind::kUnreadable},
        {"a JPEG whose marker's length runs past its end", Bytes({0xFF, 0xD8, 0xFF, 0xE1, 0xFF, 0xF0, 'E'}),
         EKind::kUnreadable},
        {"a GIF", "GIF89a" + LittleEndian(640, 2) + LittleEndian(480, 2) + Bytes({0, 0, 0}), EKind::kPixels, 640, 480},
        {"a BMP stored top row first",
         "BM" + LittleEndian(0, 12) + LittleEndian(40, 4) + LittleEndian(1024, 4) +
             LittleEndian(static_cast<uint32_t>(-768), 4) + LittleEndian(0, 4),
         EKind::kPixels, 1024, 768},
        {"an OS/2 BMP",
         "BM" + LittleEndian(0, 12) + LittleEndian(12, 4) + LittleEndian(300, 2) + LittleEndian(200, 2) +
             LittleEndian(0, 6),
         EKind::kPixels, 300, 200},
        {"a little-endian TIFF of a short width", Tiff(true, 9000, 7000, 3), EKind::kPixels, 9000, 7000},
        {"a big-endian TIFF", Tiff(false, 70000, 50000, 4), EKind::kPixels, 70000, 50000},
        {"a TIFF whose directory lies past its end", std::string("II*\0", 4) + LittleEndian(1u << 30, 4),
         EKind::kUnreadable},
        {"a lossy WebP",
         Riff("VP8 ", Bytes({0, 0, 0, 0x9D, 0x01, 0x2A}) + LittleEndian(1920, 2) + LittleEndian(1080, 2)),
         EKind::kPixels, 1920, 1080},
        {"a lossless WebP", Riff("VP8L", Bytes({0x2F}) + LittleEndian((99u) | (49u << 14), 4)), EKind::kPixels, 100,
         50},
        {"an extended WebP", Riff("VP8X", LittleEndian(0, 4) + LittleEndian(16383, 3) + LittleEndian(8191, 3)),
         EKind::kPixels, 16384, 8192},
        {"a PSD",
         "8BPS" + BigEndian(1, 2) + std::string(6, '\0') + BigEndian(3, 2) + BigEndian(2000, 4) + BigEndian(3000, 4) +
             BigEndian(8, 2),
         EKind::kPixels, 3000, 2000},
        {"a PCX",
         Bytes({0x0A, 5, 1, 8}) + LittleEndian(10, 2) + LittleEndian(20, 2) + LittleEndian(809, 2) +
             LittleEndian(619, 2),
         EKind::kPixels, 800, 600},
        {"an EPS", "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 100 20\n", EKind::kNoPixels},
        {"an SVG", "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"90000\" height=\"90000\"/>", EKind::kNoPixels},
        {"an empty file", "", EKind::kNoPixels},
    };
    int n = 0;
    for (const auto& c : kCases)
    {
        // The name has no ending, so the format can be told from the bytes alone.
        const std::string path = folder + "/picture" + std::to_string(n++);
        std::ofstream(path, std::ios::binary) << c.bytes;
        const LOPictureSize size = LOPictureSize::Read(path);
        // Two kinds of failure are kept apart: a file that starts as a known format but is cut or
        // broken is unreadable, while an EPS, an SVG or an empty file has no pixels to give.
        EXPECT_EQ(c.kind, size.kind) << c.name;
        if (c.kind == EKind::kPixels)
        {
            EXPECT_EQ(c.width, size.width) << c.name;
            EXPECT_EQ(c.height, size.height) << c.name;
        }
    }
}

TEST(LOPictureSize, ReadsOnlyARegularFileWithoutWaitingOnAPipe)
{
    const std::string folder = FmTestMakeTempFolder("picture-size-files");
    const std::string fifo = folder + "/pipe.png";
    // Nobody writes to this pipe, so an open that waited for a writer would never return.
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    // All four are unreadable, the missing file included, whereas an empty regular file in the
    // test above counts as one without pixels.
    for (const std::string& path : {fifo, std::string("/dev/zero"), folder, folder + "/missing.png"})
        EXPECT_EQ(EKind::kUnreadable, LOPictureSize::Read(path).kind) << path;
}
