/*
 * Checks the string helpers in GStringUtils with tables of inputs and expected results: comparison
 * and sorting, searching, number parsing, splitting, trimming, escaping and truncation. Sorting
 * gets the most care. One test compares many texts pairwise to prove that the order is usable by
 * standard containers, and another compares the ordering of ASCII texts with the collator's own.
 * The parsers report failure as zero or false, so a caller cannot tell a bad number from a real
 * zero by the value alone.
 */
#include "GStringUtils.h"

#include "CoreErrorCodes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

namespace
{
// Copies, so that tests compare values rather than bind the class constants.
const TUInt32 kNullPointer = CoreErrorCodes::kNullPointer;

// A comparison result is meaningful only by its sign, so it is reduced to -1, 0 or 1 before it is
// matched with a table.
int Sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

int CompareUTF8(const std::string& a, const std::string& b)
{
    // Passing data and size hands the whole text over, including NUL bytes that a plain C string
    // would end at.
    return Sign(GStringUtils::OSCompareStringsNoCase(GStringUtils::kStringEncoding_UTF8, a.data(), a.size(), b.data(),
                                                     b.size()));
}
}  // namespace

TEST(GStringUtilsTest, CompareStringsNoCaseFoldsOnlyAsciiLetters)
{
    EXPECT_EQ(0, GStringUtils::CompareStringsNoCase("Font", "fONT"));
    EXPECT_LT(GStringUtils::CompareStringsNoCase("a", "B"), 0);
    // These are the upper and lower case forms of e-acute. They stay different because bytes
    // outside ASCII are not folded.
    EXPECT_NE(0, GStringUtils::CompareStringsNoCase("\xC3\x89", "\xC3\xA9"));
    // The comparison ends at the NUL, so the differing x and y after it do not count.
    EXPECT_EQ(0, GStringUtils::CompareStringsNoCase(std::string("ab\0x", 4), std::string("AB\0y", 4)));
    // A null pointer compares as an empty string.
    EXPECT_EQ(0, GStringUtils::CompareStringsNoCase(nullptr, ""));
    EXPECT_LT(GStringUtils::CompareStringsNoCase("abc", std::string("abd")), 0);
}

TEST(GStringUtilsTest, CollatedComparisonOrdersAsNamesAreSorted)
{
    struct SCase
    {
        const char* a;
        const char* b;
        int sign;
    };
    // Letters decide first, with digit runs taken as numbers and accents counted, and case only
    // breaks a tie: "abd" follows "ABC" although "abc" precedes "ABC". A text with one bad byte
    // collates as empty in whole, which is why "a\xC3" comes before "a".
    const SCase cases[] = {
        {"abc", "ABC", -1},        // case alone: lower case first, never equal
        {"ABC", "abc", 1},
        {"abc", "abd", -1},
        {"abd", "ABC", 1},         // letters decide before case
        {"file2", "file10", -1},   // digit runs as numbers
        {"ab", "abc", -1},
        {"", "a", -1},
        {"", "", 0},
        {"Font", "Font", 0},
        {"\xC3\xA9t\xC3\xA9", "ete", 1},             // diacritics count
        {"\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89", -1},  // case of non-ASCII letters only breaks ties
        {"\xC3\xA9", "f", -1},                        // e-acute sorts with e, before f
        {"a-b", "ab", -1},                            // punctuation is significant
        {"\xFF", "", 1},                              // invalid UTF-8 collates as empty,
        {"\xFF", "a", -1},                            // then the bytes decide
        {"a\xC3", "a", -1},
        {"\xC3\xA9\xFF", "e", -1},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.sign, CompareUTF8(c.a, c.b)) << c.a << " vs " << c.b;

    // Composed and decomposed forms collate together next to each other.
    EXPECT_LT(CompareUTF8("\xC3\xA9", "f"), 0);
    EXPECT_LT(CompareUTF8("e\xCC\x81", "f"), 0);
    // Together with the line above, this places the decomposed e-acute after plain e and before f,
    // where the composed form sorts too.
    EXPECT_GT(CompareUTF8("e\xCC\x81", "e"), 0);
}

TEST(GStringUtilsTest, ComparisonWithOtherEncodings)
{
    // With the ASCII encoding case does not break ties: "abc" equals "ABC" here, while the UTF-8
    // comparison puts it first.
    EXPECT_EQ(0, GStringUtils::OSCompareStringsNoCase(GStringUtils::kStringEncoding_ASCII, "abc", "ABC"));
    EXPECT_LT(GStringUtils::OSCompareStringsNoCase(GStringUtils::kStringEncoding_ASCII, "ab", "ABC"), 0);
    // A value outside the enumeration makes even "a" and "b" compare equal.
    EXPECT_EQ(0, GStringUtils::OSCompareStringsNoCase(static_cast<GStringUtils::EStringEncoding>(7), "a", "b"));
    EXPECT_EQ(0, GStringUtils::OSCompareStringsNoCase(GStringUtils::kStringEncoding_UTF8, nullptr, ""));
    EXPECT_LT(GStringUtils::OSCompareStringsNoCase(GStringUtils::kStringEncoding_UTF8, nullptr, "a"), 0);
}

// std::sort and std::set need a strict weak order. Texts equal but for case,
// composed/decomposed forms, ignorable controls or leading zeros once made
// the old comparison intransitive.
TEST(GStringUtilsTest, SortPredicateIsAStrictWeakOrder)
{
    const std::vector<std::string> pieces = {"a", "A", "b", "B", "z", "\xC3\xA9", "\xC3\x89", "e\xCC\x81",
                                             "e", "-", "0", "1", "2", "10", "\x01", " ", "\xFF"};
    // The fixed seed gives the same texts on each run, so a failure can be repeated.
    std::mt19937 random(12345);
    std::vector<std::string> texts = {"", "ab", "AB", "aB", "Ab", "abc", "ABC"};
    // Random texts of zero to four pieces fill the list up to 250. Repeats are welcome, since
    // equal texts must get equal ranks.
    while (texts.size() < 250)
    {
        std::string text;
        const int length = static_cast<int>(random() % 5);
        for (int i = 0; i < length; ++i)
            text += pieces[random() % pieces.size()];
        texts.push_back(text);
    }

    // For a strict weak order the number of smaller elements is a rank that
    // agrees with every pairwise comparison; any intransitivity breaks that.
    std::vector<int> rank(texts.size(), 0);
    // If three texts formed a circle a < b, b < c, c < a, each would have one smaller element and
    // so rank 1. The check below would then find a < b but not 1 < 1.
    for (size_t i = 0; i < texts.size(); ++i)
        for (size_t j = 0; j < texts.size(); ++j)
            if (GStringUtils::ISUTF8StringLessThanNoCase(texts[j], texts[i]))
                ++rank[i];
    for (size_t i = 0; i < texts.size(); ++i)
    {
        EXPECT_FALSE(GStringUtils::ISUTF8StringLessThanNoCase(texts[i], texts[i]));
        for (size_t j = 0; j < texts.size(); ++j)
        {
            const bool less = GStringUtils::ISUTF8StringLessThanNoCase(texts[i], texts[j]);
            const bool greater = GStringUtils::ISUTF8StringLessThanNoCase(texts[j], texts[i]);
            ASSERT_FALSE(less && greater) << i << " " << j;
            // This works in both directions: a smaller rank must mean less, and equal ranks must
            // mean that neither text is less than the other.
            ASSERT_EQ(less, rank[i] < rank[j])
                << "intransitive around " << testing::PrintToString(texts[i]) << " and "
                << testing::PrintToString(texts[j]);
        }
    }
}

// ASCII texts are mostly ordered without the collator. The same texts after
// a common non-ASCII letter always go to it and compare as the texts alone
// do, so each pair must come out the same both ways.
TEST(GStringUtilsTest, AsciiTextsOrderAsTheCollatorOrdersThem)
{
    const std::string kPrefix = "\xC3\xA9";
    const auto viaCollator = [&](const std::string& a, const std::string& b)
    { return CompareUTF8(kPrefix + a, kPrefix + b); };
    // Each pair aims at one rule that the path for plain ASCII has to share with the collator. In
    // "Display 9" and "Display 10", for example, the digit 9 is above 1, but the number 9 is below
    // 10.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"Display 4242", "Display 42420"},  // digit runs as numbers
        {"Display 9", "Display 10"},
        {"a007", "a7"},  // leading zeros
        {"a007", "a8"},
        {"a00", "a0"},
        {"a0", "a"},
        {"x1y", "x01y"},
        {"1a", "a"},     // digits before letters
        {"-a", "a"},     // punctuation before digits
        {"a b", "a-b"},  // space, punctuation and their order
        {"a\tb", "a b"},
        {"a_b", "a-b"},
        {"a.b", "a,b"},
        {"a$", "a~"},
        {"a\x01"
         "b",
         "ab"},  // ignorable controls
        {"a\x7F"
         "b",
         "ab"},
        {"1\x01"
         "2",
         "12"},  // a control ends a digit run
        {std::string("a\0b", 3), "ab"},
        {"Bold", "bold"},  // equal letters: case and bytes decide
        {"Bold 2", "bold 10"},
        {"AB-c", "ab-C"},
        {std::string(210, '9'), std::string(209, '9') + "8"},  // runs the collator splits
        {"", "-"},
        {"", "\x01"},
    };
    for (const auto& [a, b] : cases)
    {
        // Both directions are checked, because a shortcut can be right for (a, b) and still give
        // an answer that does not mirror it for (b, a).
        EXPECT_EQ(viaCollator(a, b), CompareUTF8(a, b))
            << testing::PrintToString(a) << " vs " << testing::PrintToString(b);
        EXPECT_EQ(viaCollator(b, a), CompareUTF8(b, a))
            << testing::PrintToString(b) << " vs " << testing::PrintToString(a);
    }

    std::string alphabet;
    // Every ASCII character goes in once, NUL and the other controls included. The string added
    // afterwards makes letters that differ only by case, zeros, spaces and hyphens more frequent,
    // so that random texts tie more often.
    for (int c = 0; c < 128; ++c)
        alphabet += static_cast<char>(c);
    alphabet += "aaeeAE0001239   --";
    std::mt19937 random(4242);
    // Returns zero to six characters. The generator is captured by reference, so successive calls
    // continue one sequence instead of repeating the same text.
    const auto text = [&]
    {
        std::string result;
        const int length = static_cast<int>(random() % 7);
        for (int i = 0; i < length; ++i)
            result += alphabet[random() % alphabet.size()];
        return result;
    };
    for (int round = 0; round < 20000; ++round)
    {
        const std::string a = text();
        // Half the pairs share a prefix, so later characters decide too.
        const std::string b = round % 2 == 0 ? a.substr(0, random() % (a.size() + 1)) + text() : text();
        // ASSERT ends the test at the first mismatch, which keeps a broken order from printing
        // thousands of failures.
        ASSERT_EQ(viaCollator(a, b), CompareUTF8(a, b))
            << testing::PrintToString(a) << " vs " << testing::PrintToString(b);
    }
}

TEST(GStringUtilsTest, SearchAndAffixes)
{
    EXPECT_EQ(6u, GStringUtils::StringFindNoCase("Hello World", "WORLD"));
    EXPECT_EQ(std::string::npos, GStringUtils::StringFindNoCase("abc", "x"));
    EXPECT_TRUE(GStringUtils::BeginsWith("font.otf", "font"));
    EXPECT_TRUE(GStringUtils::BeginsWith("font", ""));
    EXPECT_FALSE(GStringUtils::BeginsWith("fo", "font"));
    EXPECT_TRUE(GStringUtils::EndsWith("font.otf", ".otf"));
    EXPECT_FALSE(GStringUtils::EndsWith("otf", "x.otf"));
    EXPECT_TRUE(GStringUtils::Contains("abc", ""));
    std::string path = "/tmp";
    GStringUtils::EnsureEndsWith(path, "/");
    // The second call changes nothing, because the path already ends with the slash.
    GStringUtils::EnsureEndsWith(path, "/");
    EXPECT_EQ("/tmp/", path);
    // The pattern may match a part of the text, so only its own $ ties it to the end; that is why
    // a trailing "a" defeats it. A malformed pattern such as "(" yields false and no exception.
    EXPECT_TRUE(GStringUtils::IsRegExMatch("font-123", "[0-9]+$"));
    EXPECT_FALSE(GStringUtils::IsRegExMatch("font-123a", "[0-9]+$"));
    EXPECT_FALSE(GStringUtils::IsRegExMatch("font-123", "("));
}

TEST(GStringUtilsTest, IntegerParsersYieldZeroOnBadOrOutOfRangeInput)
{
    struct SCase
    {
        std::string text;
        TSInt16 s16;
        TUInt16 u16;
        TSInt32 s32;
        TUInt32 u32;
        TSInt64 s64;
        TUInt64 u64;
    };
    // Parsing skips surrounding whitespace, takes an optional sign and stops at the first other
    // character, so "12abc" is 12 and "0x1F" is 0. A value that does not fit gives 0, except in
    // the signed 16-bit column, which holds the low 16 bits of the signed 32-bit result: 70000 -
    // 65536 = 4464, and -40000 + 65536 = 25536. The unsigned columns give 0 for negative input.
    const SCase cases[] = {
        {" 42 ", 42, 42, 42, 42, 42, 42},
        {"\t+7\n", 7, 7, 7, 7, 7, 7},
        {"-1", -1, 0, -1, 0, -1, 0},
        {"12abc", 12, 12, 12, 12, 12, 12},
        {"0x1F", 0, 0, 0, 0, 0, 0},
        {"", 0, 0, 0, 0, 0, 0},
        {"abc", 0, 0, 0, 0, 0, 0},
        {"+-5", 0, 0, 0, 0, 0, 0},
        {"65535", -1, 65535, 65535, 65535, 65535, 65535},
        {"65536", 0, 0, 65536, 65536, 65536, 65536},
        {"70000", 4464, 0, 70000, 70000, 70000, 70000},
        {"-40000", 25536, 0, -40000, 0, -40000, 0},
        {"2147483647", -1, 0, 2147483647, 2147483647u, 2147483647LL, 2147483647ULL},
        {"2147483648", 0, 0, 0, 2147483648u, 2147483648LL, 2147483648ULL},
        {"-2147483648", 0, 0, INT32_MIN, 0, -2147483648LL, 0},
        {"4294967296", 0, 0, 0, 0, 4294967296LL, 4294967296ULL},
        {"9223372036854775808", 0, 0, 0, 0, 0, 9223372036854775808ULL},
        {"-9223372036854775808", 0, 0, 0, 0, INT64_MIN, 0},
        {"18446744073709551615", 0, 0, 0, 0, 0, 18446744073709551615ULL},
        {"18446744073709551616", 0, 0, 0, 0, 0, 0},
        {"99999999999999999999999999", 0, 0, 0, 0, 0, 0},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(c.s16, GStringUtils::UTF8StringToSInt16(c.text)) << c.text;
        EXPECT_EQ(c.u16, GStringUtils::UTF8StringToUInt16(c.text)) << c.text;
        EXPECT_EQ(c.s32, GStringUtils::UTF8StringToSInt32(c.text)) << c.text;
        EXPECT_EQ(c.u32, GStringUtils::UTF8StringToUInt32(c.text)) << c.text;
        EXPECT_EQ(c.s64, GStringUtils::UTF8StringToSInt64(c.text)) << c.text;
        EXPECT_EQ(c.u64, GStringUtils::UTF8StringToUInt64(c.text)) << c.text;
    }
}

TEST(GStringUtilsTest, NumberFromStringAndIsNumberNeverOverflow)
{
    struct SCase
    {
        std::string text;
        int number;
        bool isNumber;
    };
    // A number of 0 is ambiguous: "0" means it, while "" and "2147483648" fail with it, and only
    // isNumber tells them apart. That flag accepts leading space but not trailing space, and is
    // true for "0abc" although it is false for "12a".
    const SCase cases[] = {
        {"12", 12, true},   {"-5", -5, true},   {"0", 0, true},       {"-0", 0, true},
        {"0abc", 0, true},  {"12a", 12, false}, {"1.5", 1, false},    {"12 ", 12, false},
        {" 12", 12, true},  {"", 0, false},     {"abc", 0, false},    {"2147483647", 2147483647, true},
        {"-2147483648", INT32_MIN, true},       {"2147483648", 0, false}, {"99999999999999999999", 0, false},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(c.number, GStringUtils::NumberFromString(c.text)) << c.text;
        EXPECT_EQ(c.isNumber, GStringUtils::IsNumber(c.text)) << c.text;
    }
}

TEST(GStringUtilsTest, TruthValues)
{
    // After trimming, the words "yes" and "true" must match in full, in any case, so "true1" and
    // "yes!" fail. Otherwise the leading integer must be exactly 1: "01", "+1" and "1abc" qualify,
    // 2 and -1 do not, and the very long number is out of range.
    const std::pair<std::string, bool> cases[] = {
        {" Yes ", true},  {"TRUE", true},  {"\t1\r\n", true}, {"01", true},    {"+1", true},
        {"1abc", true},   {"true1", false}, {"yes!", false},   {"on", false},   {"0", false},
        {"2", false},     {"-1", false},    {"false", false},  {"no", false},   {"", false},
        {"100000000000000000000001", false},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(expected, GStringUtils::UTF8StringToBool(text)) << text;
}

TEST(GStringUtilsTest, FloatingPointParsing)
{
    // The longest valid decimal prefix counts: "1e" has no exponent digits and gives 1, and
    // "2E-1x" gives 0.2. Words such as "inf" and hexadecimal are not read, so "0x10" stops after
    // its 0. An overflowing "1e999" gives 0 and not infinity.
    const std::pair<std::string, double> cases[] = {
        {" 1.5 ", 1.5},  {"-2.25e2", -225.0}, {"+3", 3.0},   {".5", 0.5},  {"7.", 7.0},
        {"1e", 1.0},     {"1e+", 1.0},        {"2E-1x", 0.2}, {"abc", 0.0}, {"", 0.0},
        {"inf", 0.0},    {"nan", 0.0},        {"0x10", 0.0},  {"1e999", 0.0}, {"-", 0.0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(expected, GStringUtils::UTF8StringToTFloat64(text)) << text;
}

TEST(GStringUtilsTest, SplittingTokenisingAndJoining)
{
    using V = std::vector<std::string>;
    // Split keeps empty parts, so its result has one part more than there are separators, and an
    // empty text gives one empty part. An empty separator leaves the text whole.
    EXPECT_EQ(V({""}), GStringUtils::Split("", ","));
    EXPECT_EQ(V({"a,b"}), GStringUtils::Split("a,b", ""));
    EXPECT_EQ(V({"a", "", "b"}), GStringUtils::Split("a,,b", ","));
    EXPECT_EQ(V({"a", "b", ""}), GStringUtils::Split("a,b,", ","));
    EXPECT_EQ(V({"", "a"}), GStringUtils::Split(",a", ","));
    EXPECT_EQ(V({"a", "b"}), GStringUtils::Split("a::b", "::"));
    // Tokenising drops the empty parts that Split would keep, at the ends and between neighbouring
    // separators.
    EXPECT_EQ(V({"a", "b"}), GStringUtils::OSTokenizeString(",,a,,b,,", ","));
    // Here each character of the second argument is a separator by itself, unlike the "::" given
    // to Split, which matches only as a whole.
    EXPECT_EQ(V({"a", "b", "c"}), GStringUtils::TokenizeString("a b;c", " ;"));
    EXPECT_EQ(V(), GStringUtils::OSTokenizeString("", ","));
    // The text ends at its NUL, so the "b" behind the comma is not seen.
    EXPECT_EQ(V({"a"}), GStringUtils::OSTokenizeString(std::string("a\0,b", 4), ","));
    EXPECT_EQ("a, b, c", GStringUtils::EnstringTokens({"a", "b", "c"}, ", "));
    EXPECT_EQ("", GStringUtils::EnstringTokens({}, ", "));
    // Replacement is one pass from left to right that does not look at its own output: two pairs
    // become "aa", which is not reduced again to "a".
    EXPECT_EQ("aa", GStringUtils::StringReplace("aaaa", "aa", "a"));
    EXPECT_EQ("abc", GStringUtils::StringReplace("abc", "", "x"));
    EXPECT_EQ("xbxb", GStringUtils::StringReplace("abab", "a", "x"));
    EXPECT_EQ(4u, GStringUtils::StringToByteVector(std::string("a\0b\0", 4)).size());
}

TEST(GStringUtilsTest, Trimming)
{
    // NUL and DEL are trimmed like whitespace, while the space between the words stays. The size
    // of 18 is needed because the literal contains NUL bytes.
    EXPECT_EQ("inner text", GStringUtils::StripWhitespace(std::string("\t\n\0 inner text \r\0\x7F", 18)));
    // The no-break space, C2 A0 in UTF-8, is not trimmed; only the ASCII spaces around it go.
    EXPECT_EQ("\xC2\xA0x", GStringUtils::StripWhitespace(" \xC2\xA0x "));
    // The prefix is removed as often as it occurs, so "aaa" would end up empty. An empty prefix
    // must change nothing, as it would match for ever.
    EXPECT_EQ("b", GStringUtils::StripPrecedingString("aaab", "a"));
    EXPECT_EQ("aaab", GStringUtils::StripPrecedingString("aaab", ""));
    EXPECT_EQ("", GStringUtils::StripPrecedingString("aaa", "a"));
    EXPECT_EQ("a", GStringUtils::StripTrailingString("a//", "/"));
    EXPECT_EQ("a", GStringUtils::StripTrailingString("a", "abc"));
    EXPECT_EQ("", GStringUtils::StripTrailingString("//", "/"));
}

TEST(GStringUtilsTest, Escaping)
{
    // The ampersand of an existing entity is escaped again, so escaping twice is not the same as
    // escaping once.
    EXPECT_EQ("&amp;lt; &lt;b&gt; &apos;&quot;", GStringUtils::EscapeRequiredXMLEntities("&lt; <b> '\""));
    // Only one level is undone: "&amp;lt;" becomes "&lt;" and does not go on to "<". The round
    // trip below depends on this for text that already looks like entities.
    EXPECT_EQ("&lt;", GStringUtils::UnescapeRequiredXMLEntities("&amp;lt;"));
    for (const std::string text : {"a & b", "&amp;&lt;", "<x a='1'/>", "&#38;", ""})
        EXPECT_EQ(text, GStringUtils::UnescapeRequiredXMLEntities(GStringUtils::EscapeRequiredXMLEntities(text)));

    EXPECT_EQ("a%20b", GStringUtils::EscapeURL("a b", false));
    EXPECT_EQ("http://x.y/a-b", GStringUtils::EscapeURL("http://x.y/a-b", false));
    // The component form also escapes the slash and the colon, which EscapeURL leaves alone so
    // that a whole address keeps its structure.
    EXPECT_EQ("a%2Fb%3A", GStringUtils::EscapeURLComponent("a/b:"));
    // The percent sign is escaped as well, so text that was already escaped gets escaped a second
    // time. Other bytes outside the permitted set are written one by one in upper-case
    // hexadecimal.
    EXPECT_EQ("%5F%7E%25%C3%A9", GStringUtils::EscapeURL("_~%\xC3\xA9", false));
    EXPECT_EQ("\\\"\\/\\\\\\b\\t\\n\\f\\r\x01\xC3\xA9", GStringUtils::EscapeJSON("\"/\\\b\t\n\f\r\x01\xC3\xA9"));
    // The explicit length lets the leading zero byte be printed, where a C string would end at
    // once.
    EXPECT_EQ("007F80", GStringUtils::HexadecimalString("\x00\x7F\x80", 3));
    EXPECT_EQ("", GStringUtils::HexadecimalString("", 0));
    EXPECT_TRUE(GStringUtils::IsValidHexChar('f'));
    EXPECT_FALSE(GStringUtils::IsValidHexChar('g'));
    EXPECT_EQ("-12", GStringUtils::AsciiStringFromNumber(-12));
    EXPECT_EQ("4294967295", GStringUtils::AsciiStringFromUnsignedNumber(4294967295u));
}

TEST(GStringUtilsTest, TextLosesOnlyWhatXMLCannotCarry)
{
    // Some literals are split because a hexadecimal escape takes in every hex digit that follows:
    // "\x01b" would be read as one character. Malformed bytes are dropped without taking their
    // neighbours along, so "a", "b" and "c" remain. DEL is kept, as XML permits it.
    const struct
    {
        const char* what;
        std::string text;
        std::string kept;
    } rows[] = {
        {"controls", "a\x01" "b\x1B" "c\x7F", "abc\x7F"},
        {"nul", std::string("nul\0here", 8), "nulhere"},
        {"tab, line feed, return", "a\tb\nc\rd", "a\tb\nc\rd"},
        {"U+FFFE and U+FFFF", "x\xEF\xBF\xBEy\xEF\xBF\xBF", "xy"},
        {"U+FFFD, accented, emoji", "\xEF\xBF\xBD" "caf\xC3\xA9\xF0\x9F\x98\x80", "\xEF\xBF\xBD" "caf\xC3\xA9\xF0\x9F\x98\x80"},
        {"bytes of no character", "a\xC3" "b\x80\xFF\xED\xA0\x80" "c", "abc"},
        {"nothing left", "\x01\x02", ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(row.kept, GStringUtils::RemoveNonXMLCharacters(row.text));
    }
    // These values sit on the edges of the permitted ranges: D7FF and E000 enclose the surrogates,
    // FFFD is the last before the two excluded values, and 10FFFF is the last code point.
    for (const char32_t c : {U'\t', U'\n', U'\r', U' ', char32_t(0xD7FF), char32_t(0xE000), char32_t(0xFFFD),
                             char32_t(0x10000), char32_t(0x10FFFF)})
        EXPECT_TRUE(GStringUtils::IsXMLCharacter(c)) << std::hex << static_cast<unsigned>(c);
    // These lie just outside those edges, for instance 1F right below the space and 110000 right
    // after the last code point.
    for (const char32_t c : {char32_t(0), char32_t(0x1F), char32_t(0xD800), char32_t(0xFFFE), char32_t(0xFFFF),
                             char32_t(0x110000)})
        EXPECT_FALSE(GStringUtils::IsXMLCharacter(c)) << std::hex << static_cast<unsigned>(c);
}

TEST(GStringUtilsTest, CaseMappingLeavesNonAsciiBytesAlone)
{
    // The accented capital stays as it is, and so does the invalid byte FF; mapping touches only A
    // to Z and does not check the encoding.
    EXPECT_EQ("abc\xC3\x89\xFF", GStringUtils::OSToLowerCase("AbC\xC3\x89\xFF"));
    EXPECT_EQ("ABC\xC3\xA9", GStringUtils::OSToUpperCase("abc\xC3\xA9"));
}

TEST(GStringUtilsTest, TruncationCutsBetweenCharacters)
{
    struct SCase
    {
        std::string text;
        unsigned int maxBytes;
        std::string expected;
    };
    std::string tenAccents;
    for (int i = 0; i < 10; ++i)
        tenAccents += "\xC3\xA9";
    // Ten accented letters take 20 bytes. A limit of 5 would cut the third letter in half, so the
    // text ends after 4 bytes. In the same way "abc" with the emoji takes 7 bytes, and a limit of
    // 6 brings it down to 3.
    const SCase cases[] = {
        {tenAccents, 5, "\xC3\xA9\xC3\xA9"},
        {tenAccents, 0, ""},
        {tenAccents, 20, tenAccents},
        {"abc\xF0\x9F\x98\x80", 6, "abc"},  // a four-byte character goes whole
        {"abcdef", 3, "abc"},
        {"", 0, ""},
    };
    for (const SCase& c : cases)
    {
        std::string text = c.text;
        EXPECT_EQ(0u, GStringUtils::OSTruncateUTF8String(text, c.maxBytes));
        EXPECT_EQ(c.expected, text);
    }
    std::string invalid = "caf\xE9";
    // Invalid text is refused and left unchanged, even though the cut after two bytes would fall
    // between plain ASCII letters.
    EXPECT_EQ(kNullPointer, GStringUtils::OSTruncateUTF8String(invalid, 2));
    EXPECT_EQ("caf\xE9", invalid);
}
