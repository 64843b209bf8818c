/*
 * Checks the two encodings of GMIMEEncoding: Base64, in memory and between files, and AppleSingle,
 * which packs a file's name, dates, Finder information and forks into one byte string. Round trips
 * use real files, with the resource fork and Finder information written and read back through
 * GAppleDoubleStore, while malformed input is made by changing single bytes of a good pack. A
 * failing decoder must leave its output or destination as it was; the last test checks this by
 * making the write and rename calls fail one by one.
 */
#include "GMIMEEncoding.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>

#include "CoreErrorCodes.h"
#include "FmFaultInjection.h"
#include "FmTestSandbox.h"
#include "GAppleDoubleStore.h"
#include "GFileSystem.h"

namespace {

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Each char goes through TByte first because char may be signed: 0x80 would otherwise widen to
// 0xFFFFFF80 and spoil the higher bytes. There is no range check, so four bytes must exist from at
// onwards.
TUInt32 BE32(const std::string& s, size_t at)
{
    return (TUInt32(TByte(s[at])) << 24) | (TUInt32(TByte(s[at + 1])) << 16) |
           (TUInt32(TByte(s[at + 2])) << 8) | TUInt32(TByte(s[at + 3]));
}

// The header takes 26 bytes, with the entry count in its last two, at 24 and 25. Descriptors of 12
// bytes follow, each with ID, offset and length, so the second ID stands at 26 + 12 = 38.
std::vector<TUInt32> EntryIDs(const std::string& packed)
{
    std::vector<TUInt32> ids;
    const size_t n = (size_t(TByte(packed[24])) << 8) | TByte(packed[25]);
    for (size_t i = 0; i < n; ++i)
        ids.push_back(BE32(packed, 26 + 12 * i));
    return ids;
}

} // namespace

TEST(GMIMEEncoding, Base64WritesLinesOf72WithTheRightLineEnds)
{
    struct Case
    {
        size_t inputBytes;
        size_t expectedLength;
        bool endsWithLineFeed;
    };
    // 54 input bytes give 72 characters, a full line, and a line feed follows only a full line. So
    // 54 gives 73 and 108 gives 146, both ending in a line feed, while 55 gives 73 plus a last
    // group of four without one.
    const Case cases[] = {{0, 0, false}, {3, 4, false}, {54, 73, true}, {55, 73 + 4, false}, {108, 146, true}};
    for (const Case& c : cases)
    {
        std::string out;
        ASSERT_EQ(GMIMEEncoding::Base64Encode(std::string(c.inputBytes, 'x'), out), 0u);
        EXPECT_EQ(out.size(), c.expectedLength) << c.inputBytes;
        EXPECT_EQ(!out.empty() && out.back() == '\n', c.endsWithLineFeed) << c.inputBytes;
    }
    std::string out;
    GMIMEEncoding::Base64Encode(std::string(55, 'x'), out);
    EXPECT_EQ(out.substr(out.size() - 2), "==");
    EXPECT_EQ(out[72], '\n');
}

TEST(GMIMEEncoding, Base64RoundTripsAndRefusesBadText)
{
    std::string bytes;
    // Running past 255 makes the cast wrap, so each byte value occurs, zero and those above 127
    // included.
    for (int i = 0; i < 300; ++i)
        bytes.push_back(static_cast<char>(i));
    std::string text, back;
    ASSERT_EQ(GMIMEEncoding::Base64Encode(bytes, text), 0u);
    // Blanks, tabs and line ends are skipped by the decoder, both around the text and between its
    // lines.
    const std::string withNoise = "\r\n " + text + "\t\r\n";
    ASSERT_EQ(GMIMEEncoding::Base64Decode(withNoise, back), 0u);
    EXPECT_EQ(back, bytes);

    ASSERT_EQ(GMIMEEncoding::Base64Decode(std::string("aGVsbG8="), back), 0u);
    EXPECT_EQ(back, "hello");

    // A character outside the alphabet, a fifth character left over after a full group, and a
    // single one: one character carries 6 bits, too few for a byte.
    for (const char* bad : {"aGVs*bG8=", "aGVsb", "a"})
    {
        // Two of the bad texts begin with a valid group, so the kept values show that no partial
        // result is handed out.
        std::string kept = "unchanged";
        std::vector<TByte> vec = {1, 2};
        EXPECT_EQ(GMIMEEncoding::Base64Decode(std::string(bad), kept), GFileSystem::kCouldNotDecodeInput) << bad;
        EXPECT_EQ(kept, "unchanged");
        EXPECT_EQ(GMIMEEncoding::Base64Decode(std::string(bad), vec), GFileSystem::kCouldNotDecodeInput);
        EXPECT_EQ(vec, (std::vector<TByte>{1, 2}));
    }
}

TEST(GMIMEEncoding, Base64FilesDecodeOnlyValidText)
{
    const std::string dir = FmTestMakeTempFolder("b64");
    std::ofstream(dir + "/good") << "aGVs\nbG8=\n";
    std::ofstream(dir + "/bad") << "not*base64";
    std::ofstream(dir + "/dest") << "keep me";
    ASSERT_EQ(GMIMEEncoding::Base64Decode(GFileSystemSpec(dir + "/bad"), GFileSystemSpec(dir + "/dest")),
              GFileSystem::kCouldNotDecodeInput);
    EXPECT_EQ(ReadAll(dir + "/dest"), "keep me");
    ASSERT_EQ(GMIMEEncoding::Base64Decode(GFileSystemSpec(dir + "/good"), GFileSystemSpec(dir + "/dest")), 0u);
    EXPECT_EQ(ReadAll(dir + "/dest"), "hello");
}

TEST(GMIMEEncoding, AppleSingleOfAPlainEmptyFileHasNameAndDatesOnly)
{
    const std::string dir = FmTestMakeTempFolder("as");
    std::ofstream(dir + "/Empty.otf").close();
    std::string packed;
    ASSERT_EQ(GMIMEEncoding::AppleSingleEncode(GFileSystemSpec(dir + "/Empty.otf"), packed), 0u);
    EXPECT_EQ(BE32(packed, 0), 0x00051600u);
    EXPECT_EQ(BE32(packed, 4), 0x00020000u);
    EXPECT_EQ(packed.substr(8, 16), std::string(16, '\0'));
    // In the AppleSingle format 3 is the real name and 8 the file dates. An empty file gets no
    // entry for its data fork.
    EXPECT_EQ(EntryIDs(packed), (std::vector<TUInt32>{3, 8}));
    // The name entry starts right after the two descriptors.
    EXPECT_EQ(BE32(packed, 26 + 4), 26u + 24u);
    // The name's nine bytes end at 59, where the dates begin. They are four 32-bit values, and the
    // one at 59 + 8 is the backup date.
    EXPECT_EQ(packed.substr(50, 9), "Empty.otf");
    // Backup date unknown.
    EXPECT_EQ(BE32(packed, 59 + 8), 0x80000000u);
}

TEST(GMIMEEncoding, AppleSingleRoundTripsBothForksAndFinderInfo)
{
    const std::string dir = FmTestMakeTempFolder("as");
    const GFileSystemSpec src(dir + "/Font");
    // The length is given because the data holds a NUL, which would end a plain literal after
    // "data".
    std::ofstream(dir + "/Font", std::ios::binary) << std::string("data\0fork", 9);
    const std::vector<TByte> fork = {0, 0, 1, 0, 'r', 's', 'r', 'c'};
    const std::vector<TByte> info = {'F', 'F', 'I', 'L', 'D', 'M', 'O', 'V', 1, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(GAppleDoubleStore::WriteResourceFork(src, fork), 0u);
    ASSERT_EQ(GAppleDoubleStore::WriteFinderInfo(src, info), 0u);

    std::string packed;
    ASSERT_EQ(GMIMEEncoding::AppleSingleEncode(src, packed), 0u);
    // Name, Finder information, dates, resource fork and, last, the data fork.
    EXPECT_EQ(EntryIDs(packed), (std::vector<TUInt32>{3, 9, 8, 2, 1}));

    const GFileSystemSpec dest(dir + "/Copy");
    ASSERT_EQ(GMIMEEncoding::AppleSingleDecode(packed, dest), 0u);
    EXPECT_EQ(ReadAll(dir + "/Copy"), std::string("data\0fork", 9));
    std::vector<TByte> forkBack, infoBack;
    ASSERT_EQ(GAppleDoubleStore::ReadResourceFork(dest, forkBack), 0u);
    ASSERT_EQ(GAppleDoubleStore::ReadFinderInfo(dest, infoBack), 0u);
    EXPECT_EQ(forkBack, fork);
    EXPECT_EQ(infoBack, info);

    std::vector<TByte> dataOut, resOut;
    // This form writes no file and returns the two forks only.
    ASSERT_EQ(GMIMEEncoding::AppleSingleDecode(std::vector<TByte>(packed.begin(), packed.end()), dataOut, resOut), 0u);
    EXPECT_EQ(std::string(dataOut.begin(), dataOut.end()), std::string("data\0fork", 9));
    EXPECT_EQ(resOut, fork);
}

TEST(GMIMEEncoding, AppleSingleReaderRefusesMalformedData)
{
    GMIMEEncoding::SAppleFile file;
    file.fileName = "x";
    file.dataFork = {1, 2, 3};
    file.hasDataFork = true;
    const std::string good = GMIMEEncoding::Pack(file, 0);

    std::string oldVersion = good;
    oldVersion[5] = 1; // 0x00010000
    std::string appleDouble = good;
    // Changes the magic number to 0x00051607, that of AppleDouble, which has the same header
    // layout; the reader takes both.
    appleDouble[3] = 0x07;
    std::string pastEnd = good;
    // 26 + 12 + 11 = 49 is the low byte of the second descriptor's length, which then claims at
    // least 127 bytes.
    pastEnd[26 + 12 + 11] = char(0x7f); // data entry length beyond the data
    std::string tableTooLong = good;
    // The low byte of the count: 255 descriptors would need 3060 bytes, more than the string has.
    tableTooLong[25] = char(0xff);
    std::string intoTable = good;
    // 26 + 4 + 3 = 33 is the low byte of the first descriptor's offset, and 10 lies inside the
    // 26-byte header.
    intoTable[26 + 4 + 3] = 10; // entry offset inside the header

    GMIMEEncoding::SAppleFile out;
    EXPECT_EQ(GMIMEEncoding::Unpack(good, out), 0u);
    EXPECT_EQ(out.dataFork, file.dataFork);
    EXPECT_EQ(GMIMEEncoding::Unpack(appleDouble, out), 0u);
    for (const std::string* bad : {&oldVersion, &pastEnd, &tableTooLong, &intoTable})
        EXPECT_EQ(GMIMEEncoding::Unpack(*bad, out), CoreErrorCodes::kError);
    // Twenty bytes end before the entry count, so the header itself is incomplete.
    EXPECT_EQ(GMIMEEncoding::Unpack(good.substr(0, 20), out), CoreErrorCodes::kError);
}

TEST(GMIMEEncoding, FinderInfoEntriesOf16BytesAreTakenOthersRefused)
{
    const std::string dir = FmTestMakeTempFolder("as");
    GMIMEEncoding::SAppleFile file;
    file.fileName = "f";
    file.finderInfo = std::vector<TByte>(16, 7);
    ASSERT_EQ(GMIMEEncoding::AppleSingleDecode(GMIMEEncoding::Pack(file, 0), GFileSystemSpec(dir + "/f16")), 0u);
    std::vector<TByte> info;
    ASSERT_EQ(GAppleDoubleStore::ReadFinderInfo(GFileSystemSpec(dir + "/f16"), info), 0u);
    EXPECT_EQ(info, std::vector<TByte>(16, 7));

    file.finderInfo = std::vector<TByte>(20, 7);
    EXPECT_EQ(GMIMEEncoding::AppleSingleDecode(GMIMEEncoding::Pack(file, 0), GFileSystemSpec(dir + "/f20")),
              CoreErrorCodes::kError);

    std::ofstream(dir + "/kept") << "old";
    // Empty input counts as nothing to do: the call returns 0 and does not touch the file.
    EXPECT_EQ(GMIMEEncoding::AppleSingleDecode(std::string(), GFileSystemSpec(dir + "/kept")), 0u);
    EXPECT_EQ(ReadAll(dir + "/kept"), "old");
}

TEST(GMIMEEncoding, DecodersLeaveTheDestinationAsItWasOnBadInputOrFailedWrites)
{
    const std::string dir = FmTestMakeTempFolder("decode");
    const GFileSystemSpec dest(dir + "/font.ttf");
    const std::string kOld = "the user's font";

    // Packed data the reader takes but whose Finder information cannot be set.
    GMIMEEncoding::SAppleFile file;
    file.fileName = "font.ttf";
    file.hasDataFork = true;
    file.dataFork = std::vector<TByte>(5000, 'd');
    file.finderInfo = std::vector<TByte>(20, 7);
    std::ofstream(dest.GetFullPath()) << kOld;
    EXPECT_EQ(CoreErrorCodes::kError, GMIMEEncoding::AppleSingleDecode(GMIMEEncoding::Pack(file, 0), dest));
    EXPECT_EQ(kOld, ReadAll(dest.GetFullPath()));

    // Every failing write, sync or rename of a good decode.
    file.finderInfo.clear();
    const std::string packed = GMIMEEncoding::Pack(file, 0);
    std::string base64;
    ASSERT_EQ(0u, GMIMEEncoding::Base64Encode(std::string(4000, 'b'), base64));
    std::ofstream(dir + "/encoded.b64") << base64;
    const GFileSystemSpec encoded(dir + "/encoded.b64");
    const std::function<TUInt32()> decoders[] = {
        [&] { return GMIMEEncoding::AppleSingleDecode(packed, dest); },
        [&] { return GMIMEEncoding::Base64Decode(encoded, dest); },
    };
    for (const auto& decode : decoders)
    {
        // Both kinds of call are tried, since a destination could be harmed while data is written
        // or when the result is put in its place.
        for (const unsigned op : {kFmFaultWrite, kFmFaultRename})
        {
            std::ofstream(dest.GetFullPath()) << kOld;
            // Call number 0 lets everything succeed and only counts, so the count from
            // FmFaultDisarm tells the loop below how many calls there are to fail.
            FmFaultArm(op, 0, ENOSPC, dir);
            ASSERT_EQ(0u, decode());
            const unsigned long calls = FmFaultDisarm();
            // With no calls counted the loop would not run and the test would pass without proving
            // anything.
            ASSERT_GT(calls, 0u);
            for (unsigned long n = 1; n <= calls; ++n)
            {
                SCOPED_TRACE("op " + std::to_string(op) + " call " + std::to_string(n));
                // Restored before the fault is armed, so the test's own write is neither counted
                // nor made to fail.
                std::ofstream(dest.GetFullPath()) << kOld;
                TUInt32 err = 0;
                {
                    // The fault ends with this block, so the file is read back under normal
                    // conditions.
                    FmScopedFault fault(op, n, ENOSPC, dir);
                    err = decode();
                }
                EXPECT_NE(0u, err);
                EXPECT_EQ(kOld, ReadAll(dest.GetFullPath()));
            }
        }
    }
}

