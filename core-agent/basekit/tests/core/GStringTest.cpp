/*
 * Checks GString's static conversions between UTF-8, wide strings, UTF-16 bytes and OS strings,
 * and the pairing of a UTF-8 text with an OS string inside one object. Conversions refuse
 * malformed input by returning an empty string or a null handle. Inside an object the two forms
 * can differ until an update call copies one over the other.
 */
#include "GString.h"

#include "GLogCapture.h"
#include "GLogger.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
// The lines the shared logger writes while it lives, with "Miscellaneous" at Debug.
class GCapturedLog : public GSharedLogCapture
{
public:
    GCapturedLog() { SetLevel("Miscellaneous", GLogger::kLoggingLevel_Debug); }
};

std::vector<char> Bytes(const std::string& text)
{
    // Copies by length, so NUL bytes inside the text survive. Literals with embedded zeros
    // therefore come in through std::string with an explicit size.
    return std::vector<char>(text.begin(), text.end());
}
}  // namespace

TEST(GStringTest, LightUTF8Validation)
{
    // The check is weaker than full validation: stray continuation bytes pass, and so does a lead
    // byte parted from its continuation by a NUL. Bytes that cannot occur in UTF-8, such as C0,
    // C1, F5 and FF, are refused.
    const std::pair<std::string, bool> cases[] = {
        {"", true},
        {"plain ascii", true},
        {"\xC3\xA9", true},
        {"\xC3\xA9" "abc", true},
        {"abc\xC3\xA9", true},
        {"\xA9\xA9", true},  // mismatched runs pass the light check
        {std::string("\xC3\0\xA9", 3), true},
        {"ab\xE9" "cd", false},
        {"ab\xE9", false},
        {"\xC0\x80", false},
        {"\xC1\x81", false},
        {"\xF5\x80\x80\x80", false},
        {"a\xFF", false},
    };
    for (const auto& [text, valid] : cases)
        EXPECT_EQ(valid, GString::ValidateUTF8String(text)) << testing::PrintToString(text);
}

TEST(GStringTest, WideStringConversions)
{
    EXPECT_EQ(std::wstring(), GString::OSUtf8ToUnicode(""));
    EXPECT_EQ(std::wstring(1, wchar_t(0xE9)), GString::OSUtf8ToUnicode("\xC3\xA9"));
    // One wchar_t holds the whole code point, so this expects a 32-bit wchar_t and no surrogate
    // pair.
    EXPECT_EQ(std::wstring(1, wchar_t(0x1F600)), GString::OSUtf8ToUnicode("\xF0\x9F\x98\x80"));
    // The conversion stops at the first NUL: five bytes go in, two characters come out.
    EXPECT_EQ(std::wstring(L"ab"), GString::OSUtf8ToUnicode(std::string("ab\0cd", 5)));
    // Not UTF-8: overlong, surrogate, truncated, Latin-1.
    for (const std::string bad : {"\xC0\xAF", "\xED\xA0\x80", "\xE2\x82", "caf\xE9"})
        EXPECT_EQ(std::wstring(), GString::OSUtf8ToUnicode(bad)) << testing::PrintToString(bad);

    for (const std::string text : {"", "abc", "caf\xC3\xA9", "\xE4\xB8\xAD\xF0\x9F\x98\x80z"})
        EXPECT_EQ(text, GString::OSUnicodeToUtf8(GString::OSUtf8ToUnicode(text)));
    // A lone surrogate and a value past U+10FFFF have no UTF-8 form, so both give an empty string.
    EXPECT_EQ("", GString::OSUnicodeToUtf8(std::wstring(1, wchar_t(0xD800))));
    EXPECT_EQ("", GString::OSUnicodeToUtf8(std::wstring(1, wchar_t(0x110000))));
}

TEST(GStringTest, ByteRunConversions)
{
    EXPECT_EQ("AB", GString::OSUtf16BigEndianToUtf8(Bytes(std::string("\0A\0B", 4))));
    // D83D and DE00 form a surrogate pair: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, which is F0
    // 9F 98 80 in UTF-8.
    EXPECT_EQ("\xF0\x9F\x98\x80", GString::OSUtf16BigEndianToUtf8(Bytes(std::string("\xD8\x3D\xDE\x00", 4))));
    EXPECT_EQ("A", GString::OSUtf16BigEndianToUtf8(Bytes(std::string("\0A\0\0\0B", 6))));
    EXPECT_EQ("", GString::OSUtf16BigEndianToUtf8({}));
    EXPECT_EQ("", GString::OSUtf16BigEndianToUtf8(Bytes(std::string("\0A\0", 3))));  // odd length
    EXPECT_EQ("", GString::OSUtf16BigEndianToUtf8(Bytes(std::string("\xD8\x3D\0A", 4))));          // lone surrogate

    EXPECT_EQ("", GString::OSUtf8ToUtf8(Bytes("caf\xE9")));
    EXPECT_EQ("caf\xC3\xA9", GString::OSUtf8ToUtf8(Bytes("caf\xC3\xA9")));
    EXPECT_EQ("ab", GString::OSUtf8ToUtf8(Bytes(std::string("ab\0cd", 5))));
    EXPECT_EQ("", GString::OSUtf8ToUtf8({}));
}

TEST(GStringTest, OSStringMirrorsTheTextOnlyWhenAsked)
{
    GString text(std::string("caf\xC3\xA9"));
    EXPECT_EQ(nullptr, text.GetOSString());
    text.SetUTF8String("first", true);
    void* first = text.GetOSString();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ("first", GString::OSMakeUTF8StringFromOSString(first));

    // With false the OS string keeps "first" while the text becomes "second". The update then
    // copies from the OS string to the text, so "second" is lost.
    text.SetUTF8String("second", false);
    EXPECT_EQ(first, text.GetOSString());
    EXPECT_EQ("second", text.GetUTF8String());
    EXPECT_TRUE(text.UpdateUTF8StringFromOSString());
    EXPECT_EQ("first", text.GetUTF8String());

    text.SetUTF8String("bad \xE9", false);
    // A failed update drops the old OS string but keeps the text. The update in the other
    // direction then has no source, so it returns false and empties the text.
    EXPECT_FALSE(text.UpdateOSStringFromUTF8());
    EXPECT_EQ(nullptr, text.GetOSString());
    EXPECT_EQ("bad \xE9", text.GetUTF8String());
    EXPECT_FALSE(text.UpdateUTF8StringFromOSString());
    EXPECT_EQ("", text.GetUTF8String());
}

TEST(GStringTest, AdoptsOSStrings)
{
    void* os = GString::OSMakeOSStringFromUTF8String("adopted");
    ASSERT_NE(nullptr, os);
    GString text(os);
    EXPECT_EQ("adopted", text.GetUTF8String());
    // The same pointer comes back, so the object holds the given handle itself and not a copy.
    EXPECT_EQ(os, text.GetOSString());

    void* replacement = GString::OSMakeOSStringFromUTF8String("replacement");
    text.SetOSString(replacement, true);
    EXPECT_EQ("replacement", text.GetUTF8String());
    EXPECT_EQ(nullptr, GString::OSMakeOSStringFromUTF8String("\xFF"));
}

TEST(GStringTest, InvalidTextForWideConversionLogsAWarning)
{
    {
        GCapturedLog log;
        EXPECT_EQ(std::wstring(), GString::OSUtf8ToUnicode(""));
        EXPECT_TRUE(log.Lines().empty());
    }
    GCapturedLog log;
    EXPECT_EQ(std::wstring(), GString::OSUtf8ToUnicode("caf\xE9"));
    // Empty and malformed input return the same empty string; the log line is what tells them
    // apart.
    ASSERT_EQ(1u, log.Lines().size());
    EXPECT_NE(std::string::npos, log.Lines()[0].find("[Miscellaneous]\t[Warning]\tError='CoreErrorCodes::kNullPointer'"))
        << log.Lines()[0];
    EXPECT_NE(std::string::npos, log.Lines()[0].find("Expression='(osStr) == NULL'"));
}
