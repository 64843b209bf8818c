// Pascal strings, Mac Roman, bytes of uncertain encoding, file dates.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "FmTestSandbox.h"
#include "PlatformStringUtils.h"
#include "PluginCoreTestSupport.h"

namespace
{
// Puts the length in one byte ahead of the text, so the text may have at most 255 bytes; 256 would
// be stored as length 0.
std::string Pascal(const std::string& bytes)
{
    return std::string(1, static_cast<char>(bytes.size())) + bytes;
}

// Points into the string it is given, which must live as long as the pointer is used.
const unsigned char* P(const std::string& pascal)
{
    return reinterpret_cast<const unsigned char*>(pascal.data());
}

// The caller releases the result. It is null when the bytes are not valid UTF-8.
CFStringRef S(const char* utf8)
{
    return CFStringCreateWithCString(kCFAllocatorDefault, utf8, kCFStringEncodingUTF8);
}
}  // namespace

TEST(PlatformStrings, ConcatStopsAt255Bytes)
{
    unsigned char dest[256];
    const std::string first = Pascal(std::string(200, 'a'));
    // 200 bytes are there already, so 55 of these 100 fit. The change from b to c marks that
    // place: a single c in the result would mean a byte too many. Cutting still counts as success.
    std::string source = Pascal(std::string(55, 'b') + std::string(45, 'c'));
    ASSERT_TRUE(PlatformStringCopy(dest, P(first)));
    ASSERT_TRUE(PlatformStringConcat(dest, P(source)));
    EXPECT_EQ(255, dest[0]);
    EXPECT_EQ(std::string(200, 'a') + std::string(55, 'b'), STLStringFromPascalString(dest));
    EXPECT_FALSE(PlatformStringConcat(nullptr, P(source)));
    EXPECT_FALSE(PlatformStringCopy(dest, nullptr));
}

TEST(PlatformStrings, CStringsAndPascalStringsCarryTheirBytes)
{
    // The longest result needs 257 bytes: the length, 255 characters and the terminator. For
    // "Helvetica" the length 9 is in byte 0, the text in 1 to 9 and the terminator in byte 10.
    unsigned char pascal[300];
    ASSERT_TRUE(CopyCStringToPascalString(pascal, "Helvetica"));
    EXPECT_EQ(9, GetPlatformStringLength(pascal));
    EXPECT_EQ('\0', pascal[10]);
    const std::string longText(300, 'x');
    ASSERT_TRUE(CopyCStringToPascalString(pascal, longText.c_str()));
    EXPECT_EQ(255, pascal[0]);
    char c[256];
    ASSERT_TRUE(CopyPascalStringToCString(c, pascal));
    EXPECT_EQ(std::string(255, 'x'), c);
    EXPECT_EQ(0, GetPlatformStringLength(nullptr));
    EXPECT_FALSE(CopyPascalStringToCString(nullptr, pascal));
    EXPECT_FALSE(CopyCStringToPascalString(pascal, nullptr));
}

TEST(PlatformStrings, MacRomanPascalStringsBothWays)
{
    // The size counts the length byte but no terminator: "Fits" needs 1 + 4 = 5 and just goes in,
    // "Toolong" needs 8 and does not. A character that Mac Roman lacks is refused and not
    // replaced.
    const struct
    {
        const char* utf8;
        size_t size;
        bool written;
        std::string pascal;  // the destination's first bytes
    } cases[] = {
        {"Caf\xc3\xa9", 32, true, Pascal("Caf\x8e")},
        {"Zapf\xe2\x80\xa2", 32, true, Pascal("Zapf\xa5")},
        {"Kanji\xe6\xbc\xa2", 32, false, std::string(1, '\0')},
        {"Toolong", 5, false, std::string(1, '\0')},
        {"Fits", 5, true, Pascal("Fits")},
        {"\xff bad UTF-8", 32, false, "\x55"},  // refused before the destination is touched
    };
    for (const auto& c : cases)
    {
        unsigned char dest[32];
        // The pattern shows which bytes a call wrote and which it left alone.
        std::memset(dest, 0x55, sizeof(dest));
        EXPECT_EQ(c.written, CopyUTF8CStringToMacRomanPascalString(dest, c.size, c.utf8)) << c.utf8;
        EXPECT_EQ(c.pascal, std::string(reinterpret_cast<char*>(dest), c.pascal.size())) << c.utf8;
        // Text that does not fit or cannot be converted leaves the destination zeroed over its
        // given size. The row with bad UTF-8 is left out here because its bytes must still hold
        // the pattern.
        if (!c.written && std::strncmp(c.utf8, "\xff", 1) != 0)
        {
            for (size_t i = 0; i < c.size; ++i)
                EXPECT_EQ(0, dest[i]) << c.utf8 << " byte " << i;
        }
    }
    const std::string roman = Pascal("Caf\x8e");
    CFStringRef text = QCFStringCreateWithPlatformString(P(roman));
    EXPECT_EQ("Caf\xc3\xa9", GetStdString(text));
    unsigned char back[16];
    ASSERT_TRUE(QCFStringGetPlatformString(text, back, sizeof(back)));
    // The system encoding on Linux is UTF-8: the Pascal string holds its bytes.
    EXPECT_EQ("Caf\xc3\xa9", STLStringFromPlatformString(back));
    // The length byte is 5, as the accented letter takes two bytes in UTF-8, so the terminator is
    // expected in byte 6.
    EXPECT_EQ('\0', back[back[0] + 1]);
    CFRelease(text);
    EXPECT_EQ(nullptr, QCFStringCreateWithPlatformString(nullptr));
    EXPECT_FALSE(QCFStringGetPlatformString(nullptr, back, sizeof(back)));
}

TEST(PlatformStrings, FallsBackToMacRomanWhenTheSystemEncodingCannotHoldIt)
{
    ScopedTraceCapture trace;
    // Five UTF-8 bytes do not fit in 4 bytes; the four Mac Roman ones do.
    CFStringRef text = S("Caf\xc3\xa9");
    // One length byte and four of text, which leaves no room for a terminator; the result is read
    // back by its length.
    unsigned char buffer[5];
    EXPECT_TRUE(QCFStringGetPlatformString(text, buffer, sizeof(buffer)));
    EXPECT_EQ("Caf\x8e", STLStringFromPlatformString(buffer));
    EXPECT_TRUE(trace.Contains("didn't work.  Trying kCFStringEncodingMacRoman"));
    CFRelease(text);
}

TEST(PlatformStrings, UncertainBytesReadAsUTF8ElseMacRoman)
{
    ScopedTraceCapture trace;
    EXPECT_EQ("Caf\xc3\xa9", CreateUTF8StringFromUncertainEncoding("Caf\xc3\xa9"));
    EXPECT_FALSE(trace.Contains("failed."));
    // 0x8e cannot begin a character in UTF-8, so the first reading fails and Mac Roman gives the
    // accented letter.
    EXPECT_EQ("Caf\xc3\xa9", CreateUTF8StringFromUncertainEncoding("Caf\x8e"));
    EXPECT_TRUE(trace.Contains("CFStringCreateWithCString('Caf\x8e', 0x08000100) failed."));
    const std::string lines = trace.Text();
    // Two conversions ran under this capture and there is one line, so the one that succeeded at
    // once wrote nothing.
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(), '\n'));
    EXPECT_EQ(nullptr, CFStringCreateWithUncertainEncoding(nullptr));
    EXPECT_EQ("", GetStdString(nullptr));
}

TEST(PlatformStrings, ModificationDatesReadBackAndMissingFilesFail)
{
    const std::string file = FmTestMakeTempFolder("dates") + "/doc.indd";
    WriteWholeFile(file, "document");
    // The path is given first as a C string and then as a CFString. The second date differs from
    // the first, so a call that did nothing could not pass.
    EXPECT_EQ(0, CorvantaFileUtils::SetFileModificationDate(file.c_str(), 1234567890));
    EXPECT_EQ(1234567890u, CorvantaFileUtils::GetFileModificationDate(file.c_str()));
    CFStringRef path = S(file.c_str());
    EXPECT_EQ(0, CorvantaFileUtils::SetFileModificationDate(path, 987654321));
    EXPECT_EQ(987654321u, CorvantaFileUtils::GetFileModificationDate(path));
    CFRelease(path);
    const std::string missing = file + ".gone";
    // Reading reports failure as date 0, while setting reports it as -1.
    EXPECT_EQ(0u, CorvantaFileUtils::GetFileModificationDate(missing.c_str()));
    EXPECT_EQ(-1, CorvantaFileUtils::SetFileModificationDate(missing.c_str(), 1));
    // The cast picks the overload, since a bare null would fit both kinds of path.
    EXPECT_EQ(0u, CorvantaFileUtils::GetFileModificationDate(static_cast<const char*>(nullptr)));
}

TEST(PlatformStrings, FileLengthRewindsTheStream)
{
    const std::string file = FmTestMakeTempFolder("length") + "/data";
    WriteWholeFile(file, std::string(1000, 'z'));
    FILE* stream = fopen(file.c_str(), "rb");
    ASSERT_NE(nullptr, stream);
    // Starting at 300 shows that the whole file is measured: counting from here would give 700 and
    // not 1000.
    ASSERT_EQ(0, fseek(stream, 300, SEEK_SET));
    uint64_t length = 7;
    EXPECT_EQ(0, GetFileLengthAndRewind(stream, length));
    EXPECT_EQ(1000u, length);
    EXPECT_EQ(0, ftell(stream));
    fclose(stream);
    // Without a stream the call fails and also sets the length to 0, so the 1000 from before does
    // not remain.
    EXPECT_EQ(-1, GetFileLengthAndRewind(nullptr, length));
    EXPECT_EQ(0u, length);
}
