#include "CFLiteTestRef.h"
#include "CoreFoundationLiteValues.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace {

struct BadBytes {
    const char* name;
    std::string bytes;
    CFStringEncoding encoding;
};

TEST(CFString, BytesInvalidInTheirEncodingGiveNull)
{
    const BadBytes cases[] = {
        {"lone continuation byte", "a\x80z", kCFStringEncodingUTF8},
        {"truncated two-byte sequence", "caf\xc3", kCFStringEncodingUTF8},
        {"truncated four-byte sequence", "\xf0\x9f\x98", kCFStringEncodingUTF8},
        {"overlong slash", "\xc0\xaf", kCFStringEncodingUTF8},
        {"overlong NUL", "\xc0\x80", kCFStringEncodingUTF8},
        {"overlong three-byte", "\xe0\x80\xaf", kCFStringEncodingUTF8},
        {"encoded high surrogate", "\xed\xa0\x80", kCFStringEncodingUTF8},
        {"encoded low surrogate", "\xed\xbf\xbf", kCFStringEncodingUTF8},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", kCFStringEncodingUTF8},
        {"0xFF byte", "\xff", kCFStringEncodingUTF8},
        {"five-byte lead", "\xf8\x88\x80\x80\x80", kCFStringEncodingUTF8},
        {"lead followed by ASCII", "\xe2\x82z", kCFStringEncodingUTF8},
        {"Latin-1 as ASCII", "caf\xe9", kCFStringEncodingASCII},
        {"UTF-8 as ASCII", "caf\xc3\xa9", kCFStringEncodingASCII},
        {"unsupported encoding", "abc", 0x0B01 /* NeXTSTEP Latin */},
    };
    for (const BadBytes& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(CFStringCreateWithCString(nullptr, c.bytes.c_str(), c.encoding), nullptr);
        EXPECT_EQ(CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(c.bytes.data()),
                                          static_cast<CFIndex>(c.bytes.size()), c.encoding, false),
                  nullptr);
        CFRef<CFMutableStringRef> m(CFStringCreateMutable(nullptr, 0));
        CFStringAppendCString(m.get(), "kept", kCFStringEncodingUTF8);
        CFStringAppendCString(m.get(), c.bytes.c_str(), c.encoding);
        EXPECT_STREQ(CFStringGetCStringPtr(m.get(), kCFStringEncodingUTF8), "kept");
    }
    EXPECT_EQ(CFStringCreateWithCString(nullptr, nullptr, kCFStringEncodingUTF8), nullptr);
}

struct GoodText {
    const char* utf8;
    std::u16string units;
};

TEST(CFString, UTF8DecodesToUTF16CodeUnitsAndBack)
{
    const GoodText cases[] = {
        {"", u""},
        {"Arial", u"Arial"},
        {"Caf\xc3\xa9", u"Caf\u00e9"},
        {"\xe2\x82\xac", u"\u20ac"},
        {"\xef\xbf\xbd", u"\ufffd"},
        {"\xf0\x9f\x98\x80", u"\U0001F600"},               // one character, two units
        {"a\xf4\x8f\xbf\xbfz", u"a\U0010FFFF" u"z"},        // the last code point
        {"\xf0\x90\x80\x80", u"\U00010000"},               // the first outside the BMP
    };
    for (const GoodText& c : cases) {
        SCOPED_TRACE(c.utf8);
        CFRef<CFStringRef> s = MakeString(c.utf8);
        ASSERT_TRUE(s);
        EXPECT_EQ(CFStringGetLength(s.get()), static_cast<CFIndex>(c.units.size()));
        EXPECT_EQ(UnitsOf(s.get()), c.units);
        EXPECT_STREQ(CFStringGetCStringPtr(s.get(), kCFStringEncodingUTF8), c.utf8);
        CFRef<CFStringRef> fromUnits = MakeString(c.units);
        EXPECT_TRUE(CFEqual(s.get(), fromUnits.get()));
        EXPECT_EQ(CFHash(s.get()), CFHash(fromUnits.get()));
        EXPECT_STREQ(CFStringGetCStringPtr(fromUnits.get(), kCFStringEncodingUTF8), c.utf8);
    }
}

TEST(CFString, AMutableStringHashesAsItsTextNowAndAnImmutableOneAlike)
{
    CFRef<CFMutableStringRef> growing(CFStringCreateMutable(nullptr, 0));
    CFStringAppendCString(growing.get(), "Font", kCFStringEncodingUTF8);
    EXPECT_EQ(CFHash(growing.get()), CFHash(MakeString("Font").get()));
    CFStringAppendCString(growing.get(), "Name", kCFStringEncodingUTF8);
    EXPECT_EQ(CFHash(growing.get()), CFHash(MakeString("FontName").get())) << "after a change, the new text's";
    CFRef<CFStringRef> fixed = MakeString("FontName");
    const CFHashCode first = CFHash(fixed.get());
    EXPECT_EQ(CFHash(fixed.get()), first);
    EXPECT_EQ(CFHash(CFSTR("FontName")), first);
}

TEST(CFString, SurrogatePairsCountTwoUnitsAndUnpairedOnesHaveNoUTF8)
{
    CFRef<CFStringRef> pair = MakeString("x\xf0\x9f\x98\x80y");
    ASSERT_EQ(CFStringGetLength(pair.get()), 4);
    EXPECT_EQ(CFStringGetCharacterAtIndex(pair.get(), 1), 0xD83D);
    EXPECT_EQ(CFStringGetCharacterAtIndex(pair.get(), 2), 0xDE00);

    struct Unpaired {
        const char* name;
        std::u16string units;
    };
    const Unpaired cases[] = {
        {"high at end", u"a\xD83D"},
        {"low alone", u"\xDE00" u"a"},
        {"two highs", u"\xD83D\xD83D"},
        {"reversed pair", u"\xDE00\xD83D"},
    };
    for (const Unpaired& c : cases) {
        SCOPED_TRACE(c.name);
        CFRef<CFStringRef> s = MakeString(c.units);
        ASSERT_TRUE(s);
        EXPECT_EQ(UnitsOf(s.get()), c.units); // kept as given
        EXPECT_EQ(CFStringGetCStringPtr(s.get(), kCFStringEncodingUTF8), nullptr);
        char buffer[32] = "untouched";
        EXPECT_FALSE(CFStringGetCString(s.get(), buffer, sizeof buffer, kCFStringEncodingUTF8));
        EXPECT_STREQ(buffer, "");
    }
}

TEST(CFString, UTF16BytesHonourAByteOrderMarkOnlyWhenExternal)
{
    const UInt8 bigEndianBOM[] = {0xFE, 0xFF, 0x00, 0x41};
    const UInt8 hostOrder[] = {0x41, 0x00, 0x42, 0x00};
    CFRef<CFStringRef> external(
        CFStringCreateWithBytes(nullptr, bigEndianBOM, 4, kCFStringEncodingUTF16, true));
    ASSERT_TRUE(external);
    EXPECT_EQ(UnitsOf(external.get()), u"A");
    CFRef<CFStringRef> plain(CFStringCreateWithBytes(nullptr, hostOrder, 4, kCFStringEncodingUTF16, false));
    EXPECT_EQ(UnitsOf(plain.get()), u"AB");
    EXPECT_EQ(CFStringCreateWithBytes(nullptr, hostOrder, 3, kCFStringEncodingUTF16, false), nullptr);
}

struct BufferCase {
    CFIndex size;
    bool fits;
};

TEST(CFString, GetCStringNeedsRoomForTextAndNulAndEmptiesTheBufferOtherwise)
{
    CFRef<CFStringRef> s = MakeString("Caf\xc3\xa9"); // 5 bytes of UTF-8, 4 units
    const BufferCase cases[] = {{1, false}, {4, false}, {5, false}, {6, true}, {7, true}, {64, true}};
    for (const BufferCase& c : cases) {
        SCOPED_TRACE(c.size);
        char buffer[65];
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(CFStringGetCString(s.get(), buffer, c.size, kCFStringEncodingUTF8), c.fits);
        if (c.fits) {
            EXPECT_STREQ(buffer, "Caf\xc3\xa9");
        } else {
            EXPECT_EQ(buffer[0], '\0');
        }
        EXPECT_EQ(buffer[c.size], 'x'); // nothing past the given size
    }
    char untouched = 'x';
    EXPECT_FALSE(CFStringGetCString(s.get(), &untouched, 0, kCFStringEncodingUTF8));
    EXPECT_EQ(untouched, 'x');

    char ascii[16];
    EXPECT_FALSE(CFStringGetCString(s.get(), ascii, sizeof ascii, kCFStringEncodingASCII));
    CFRef<CFStringRef> plain = MakeString("Arial");
    EXPECT_TRUE(CFStringGetCString(plain.get(), ascii, sizeof ascii, kCFStringEncodingASCII));
    EXPECT_STREQ(ascii, "Arial");
}

TEST(CFString, CStringPtrIsTheStoredUTF8AndFollowsAppends)
{
    CFRef<CFStringRef> s = MakeString("Caf\xc3\xa9");
    const char* p = CFStringGetCStringPtr(s.get(), kCFStringEncodingUTF8);
    EXPECT_EQ(p, CFStringGetCStringPtr(s.get(), kCFStringEncodingUTF8)); // no copy each time
    EXPECT_EQ(CFStringGetCStringPtr(s.get(), kCFStringEncodingASCII), nullptr);
    EXPECT_EQ(CFStringGetCStringPtr(s.get(), kCFStringEncodingUTF16), nullptr);

    CFRef<CFMutableStringRef> m(CFStringCreateMutable(nullptr, 0));
    EXPECT_STREQ(CFStringGetCStringPtr(m.get(), kCFStringEncodingASCII), "");
    CFStringAppendCString(m.get(), "<tree>", kCFStringEncodingUTF8);
    CFStringAppendCString(m.get(), "\xe2\x82\xac", kCFStringEncodingUTF8);
    CFStringAppendCString(m.get(), "</tree>", kCFStringEncodingASCII);
    EXPECT_STREQ(CFStringGetCStringPtr(m.get(), kCFStringEncodingUTF8), "<tree>\xe2\x82\xac</tree>");
    EXPECT_EQ(CFStringGetCStringPtr(m.get(), kCFStringEncodingASCII), nullptr);
    EXPECT_EQ(CFStringGetLength(m.get()), 14);

    // Replacing the whole text: both forms follow, ASCII again included.
    CFStringReplaceAll(m.get(), MakeString("plain").get());
    EXPECT_STREQ(CFStringGetCStringPtr(m.get(), kCFStringEncodingASCII), "plain");
    EXPECT_EQ(CFStringGetLength(m.get()), 5);
    EXPECT_DEATH(CFStringReplaceAll(const_cast<CFMutableStringRef>(reinterpret_cast<CFMutableStringRef>(
                                        const_cast<void*>(static_cast<const void*>(s.get())))),
                                    m.get()),
                 "immutable");
}

TEST(CFString, IntValueReadsALeadingDecimalAndSaturatesAt32Bits)
{
    struct Case {
        const char* text;
        SInt32 value;
    } cases[] = {
        {"42", 42},          {"  -17xyz", -17},   {"+8", 8},          {"\t\n 7", 7},
        {"", 0},             {"abc", 0},          {"-", 0},           {"12 34", 12},
        {"2147483647", INT_MAX}, {"2147483648", INT_MAX}, {"-2147483648", INT_MIN},
        {"-2147483649", INT_MIN}, {"99999999999999999999999", INT_MAX}, {"007", 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CFStringGetIntValue(MakeString(c.text).get()), c.value);
    }
}

TEST(CFString, FindHonoursCaseAnchorAndDirection)
{
    struct Case {
        const char* text;
        const char* find;
        CFStringCompareFlags options;
        CFIndex location; // kCFNotFound when absent
    } cases[] = {
        {"Helvetica Neue Bold", "Neue", 0, 10},
        {"Helvetica Neue Bold", "neue", 0, kCFNotFound},
        {"Helvetica Neue Bold", "neue", kCFCompareCaseInsensitive, 10},
        {"Helvetica Neue Bold", "Helvetica", kCFCompareAnchored, 0},
        {"Helvetica Neue Bold", "Neue", kCFCompareAnchored, kCFNotFound},
        {"abcabc", "abc", 0, 0},
        {"abcabc", "abc", kCFCompareBackwards, 3},
        {"abcabc", "bc", kCFCompareBackwards | kCFCompareAnchored, 4},
        {"abcabc", "ab", kCFCompareBackwards | kCFCompareAnchored, kCFNotFound},
        {"\xc3\x89mile", "\xc3\xa9mi", kCFCompareCaseInsensitive, 0},
        {"abc", "", 0, kCFNotFound},
        {"ab", "abc", 0, kCFNotFound},
        {"x\xf0\x9f\x98\x80y", "y", 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.find);
        CFRange r = CFStringFind(MakeString(c.text).get(), MakeString(c.find).get(), c.options);
        EXPECT_EQ(r.location, c.location);
        EXPECT_EQ(r.length, c.location == kCFNotFound ? 0 : CFStringGetLength(MakeString(c.find).get()));
    }

    CFRef<CFStringRef> s = MakeString("abcabc");
    CFRef<CFStringRef> abc = MakeString("abc");
    CFRange found = CFRangeMake(-7, -7);
    EXPECT_TRUE(CFStringFindWithOptions(s.get(), abc.get(), CFRangeMake(1, 5), 0, &found));
    EXPECT_EQ(found.location, 3);
    EXPECT_EQ(found.length, 3);
    found = CFRangeMake(-7, -7);
    EXPECT_FALSE(CFStringFindWithOptions(s.get(), abc.get(), CFRangeMake(1, 4), 0, &found));
    EXPECT_EQ(found.location, -7);

    EXPECT_TRUE(CFStringHasPrefix(s.get(), MakeString("abca").get()));
    EXPECT_FALSE(CFStringHasPrefix(s.get(), MakeString("bc").get()));
    EXPECT_TRUE(CFStringHasSuffix(s.get(), MakeString("cabc").get()));
    EXPECT_FALSE(CFStringHasSuffix(s.get(), MakeString("ab").get()));
    EXPECT_FALSE(CFStringHasPrefix(s.get(), MakeString("").get()));
}

TEST(CFString, CompareOrdersByCodeUnits)
{
    EXPECT_EQ(CFStringCompare(MakeString("a").get(), MakeString("b").get(), 0), kCFCompareLessThan);
    EXPECT_EQ(CFStringCompare(MakeString("b").get(), MakeString("B").get(), 0), kCFCompareGreaterThan);
    EXPECT_EQ(CFStringCompare(MakeString("Bold").get(), MakeString("bOLD").get(), kCFCompareCaseInsensitive),
              kCFCompareEqualTo);
    EXPECT_EQ(CFStringCompare(MakeString("ab").get(), MakeString("abc").get(), 0), kCFCompareLessThan);
    EXPECT_EQ(CFStringCompare(MakeString("").get(), MakeString("").get(), 0), kCFCompareEqualTo);
}

TEST(CFString, MaximumSizeCoversEveryEncodingAndRefusesOverflow)
{
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(10, kCFStringEncodingUTF8), 30);
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(10, kCFStringEncodingASCII), 10);
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(10, kCFStringEncodingUTF16), 20);
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(LONG_MAX / 2, kCFStringEncodingUTF8), kCFNotFound);
    EXPECT_EQ(CFStringGetMaximumSizeForEncoding(1, kCFStringEncodingInvalidId), kCFNotFound);
    // The bound holds for the widest text: three bytes per BMP unit.
    CFRef<CFStringRef> wide = MakeString("\xe2\x82\xac\xe2\x82\xac");
    EXPECT_LE(std::strlen(CFStringGetCStringPtr(wide.get(), kCFStringEncodingUTF8)),
              static_cast<size_t>(CFStringGetMaximumSizeForEncoding(CFStringGetLength(wide.get()),
                                                                    kCFStringEncodingUTF8)));
}

TEST(CFString, ConstantsAreOneObjectPerTextAndFindKeysMadeAtRunTime)
{
    CFStringRef key = CFSTR("PostScriptName");
    EXPECT_EQ(key, CFSTR("PostScriptName"));
    EXPECT_NE(key, CFSTR("FamilyName"));
    CFIndex count = CFGetRetainCount(key);
    CFRelease(CFRetain(key));
    CFRelease(key); // a constant outlives any release
    EXPECT_EQ(CFGetRetainCount(key), count);
    EXPECT_STREQ(CFStringGetCStringPtr(key, kCFStringEncodingUTF8), "PostScriptName");
    EXPECT_EQ(CFStringGetLength(CFSTR("Caf\xc3\xa9")), 4);

    CFRef<CFMutableDictionaryRef> dict(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks,
                                                                 &kCFTypeDictionaryValueCallBacks));
    CFDictionarySetValue(dict.get(), MakeString("PostScriptName").get(), kCFBooleanTrue);
    EXPECT_EQ(CFDictionaryGetValue(dict.get(), CFSTR("PostScriptName")), kCFBooleanTrue);

    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(CFLiteStringMakeConstant("\xff"), "CFSTR: text is not UTF-8");
}

} // namespace
