// The 8-bit encodings: Mac Roman, Windows Latin 1, ISO Latin 1 and
// non-lossy ASCII, both ways, and Pascal strings.
#include "CFLiteTestRef.h"
#include "CoreFoundationLiteValues.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

CFRef<CFStringRef> Make(const std::string& bytes, CFStringEncoding encoding)
{
    return CFRef<CFStringRef>(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(bytes.data()),
                                                      static_cast<CFIndex>(bytes.size()), encoding, false));
}

std::string Bytes(CFStringRef s, CFStringEncoding encoding)
{
    char buffer[1024];
    return CFStringGetCString(s, buffer, sizeof(buffer), encoding) ? buffer : "{none}";
}

std::string UTF8(CFStringRef s)
{
    return Bytes(s, kCFStringEncodingUTF8);
}

TEST(CFStringEightBit, EveryByteOfMacRomanAndLatin1ReadsAndWritesBack)
{
    for (const CFStringEncoding encoding : {kCFStringEncodingMacRoman, kCFStringEncodingISOLatin1})
    {
        std::string all;
        for (int b = 1; b < 256; ++b)
            all += static_cast<char>(b);
        auto s = Make(all, encoding);
        ASSERT_TRUE(s) << encoding;
        EXPECT_EQ(255, CFStringGetLength(s.get()));
        EXPECT_EQ(all, Bytes(s.get(), encoding)) << encoding;
    }
}

TEST(CFStringEightBit, BytesReadAsTheirEncodingSays)
{
    const struct
    {
        const char* name;
        std::string bytes;
        CFStringEncoding encoding;
        std::string utf8;  // "{null}": refused
    } cases[] = {
        {"Mac Roman A-umlaut", "\x80", kCFStringEncodingMacRoman, "\xc3\x84"},
        {"Mac Roman euro", "\xdb", kCFStringEncodingMacRoman, "\xe2\x82\xac"},
        {"Mac Roman bullet", "\xa5", kCFStringEncodingMacRoman, "\xe2\x80\xa2"},
        {"Mac Roman fi ligature", "\xde", kCFStringEncodingMacRoman, "\xef\xac\x81"},
        {"Mac Roman caron", "\xff", kCFStringEncodingMacRoman, "\xcb\x87"},
        {"Windows Latin 1 euro", "\x80", kCFStringEncodingWindowsLatin1, "\xe2\x82\xac"},
        {"Windows Latin 1 left quote", "\x93", kCFStringEncodingWindowsLatin1, "\xe2\x80\x9c"},
        {"Windows Latin 1 e-acute", "\xe9", kCFStringEncodingWindowsLatin1, "\xc3\xa9"},
        {"Windows Latin 1 undefined 0x81", "a\x81", kCFStringEncodingWindowsLatin1, "{null}"},
        {"Windows Latin 1 undefined 0x9D", "\x9d", kCFStringEncodingWindowsLatin1, "{null}"},
        {"ISO Latin 1 0x80 is a control", "\x80", kCFStringEncodingISOLatin1, "\xc2\x80"},
        {"non-lossy escape", "caf\\u00e9", kCFStringEncodingNonLossyASCII, "caf\xc3\xa9"},
        {"non-lossy upper-case hex", "\\u20AC", kCFStringEncodingNonLossyASCII, "\xe2\x82\xac"},
        {"non-lossy short escape stays", "\\u00", kCFStringEncodingNonLossyASCII, "\\u00"},
        {"non-lossy refuses high bytes", "caf\xe9", kCFStringEncodingNonLossyASCII, "{null}"},
    };
    for (const auto& c : cases)
    {
        auto s = Make(c.bytes, c.encoding);
        EXPECT_EQ(c.utf8, s ? UTF8(s.get()) : "{null}") << c.name;
    }
}

TEST(CFStringEightBit, CharactersWithoutAFormAreNotWritten)
{
    auto euro = Make("\xe2\x82\xac", kCFStringEncodingUTF8);
    auto cjk = Make("\xe6\xbc\xa2", kCFStringEncodingUTF8);
    EXPECT_EQ("\xdb", Bytes(euro.get(), kCFStringEncodingMacRoman));
    EXPECT_EQ("\x80", Bytes(euro.get(), kCFStringEncodingWindowsLatin1));
    EXPECT_EQ("{none}", Bytes(euro.get(), kCFStringEncodingISOLatin1));
    EXPECT_EQ("{none}", Bytes(cjk.get(), kCFStringEncodingMacRoman));
    EXPECT_EQ("\\u6f22", Bytes(cjk.get(), kCFStringEncodingNonLossyASCII));
}

TEST(CFStringEightBit, PascalStringsCarryTheirLengthAndRefuseWhatDoesNotFit)
{
    const unsigned char pascal[] = {4, 'c', 'a', 'f', 0x8e};
    CFRef<CFStringRef> s(CFStringCreateWithPascalString(nullptr, pascal, kCFStringEncodingMacRoman));
    ASSERT_TRUE(s);
    EXPECT_EQ("caf\xc3\xa9", UTF8(s.get()));

    unsigned char out[8] = {0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA};
    ASSERT_TRUE(CFStringGetPascalString(s.get(), out, sizeof(out), kCFStringEncodingMacRoman));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(pascal), 5), std::string(reinterpret_cast<char*>(out), 5));

    unsigned char small[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_FALSE(CFStringGetPascalString(s.get(), small, sizeof(small), kCFStringEncodingMacRoman));
    EXPECT_EQ(0, small[0]);

    auto longText = Make(std::string(256, 'x'), kCFStringEncodingUTF8);
    unsigned char big[300];
    EXPECT_FALSE(CFStringGetPascalString(longText.get(), big, sizeof(big), kCFStringEncodingMacRoman));
    EXPECT_EQ(kCFStringEncodingUTF8, CFStringGetSystemEncoding());
}

}  // namespace
