// Positional message formats and the typed formatter behind them, white
// space, MD5 texts and URL parameters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StringUtils.h"

namespace
{
// One row for both format tables below. The arguments keep their C++ types, which matters because
// a directive prints only an argument of a kind it accepts.
struct SFormatCase
{
    const char* name;
    const char* format;
    TFormatArgs args;
    std::string expected;
};
}  // namespace

TEST(StringUtilsTest, PositionalFormatsReorderRepeatAndLeaveOtherTextAlone)
{
    // A placeholder is one digit in braces, so {0} to {9} are replaced while "{10}" and "{01}"
    // stay as text. Placeholders do not use up sequential arguments: in "{1}: %@" the first part
    // takes "second" and the %@ still starts at "first". Inserted text is not scanned again, so an
    // argument "%d {1}" comes out unchanged.
    const std::vector<SFormatCase> cases = {
        {"in order", "Delete {0} from {1}?", {"A", "B"}, "Delete A from B?"},
        {"reordered", "{1} before {0}", {"A", "B"}, "B before A"},
        {"repeated", "{0}{0} and {0}", {"x"}, "xx and x"},
        {"tenth placeholder", "{9}", {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, "9"},
        {"{10} stays literal", "{10} {1}", {"a", "b"}, "{10} b"},
        {"braces around other text", "{x} {01} {} {0", {"a"}, "{x} {01} {} {0"},
        {"numbers by their description", "{0} of {1}, {2}", {3, 4u, 0.5}, "3 of 4, 0.5"},
        {"without a brace: an ordinary format", "%@ has %d fonts", {"Set", 12}, "Set has 12 fonts"},
        {"placeholder mixed with sequential directives", "{1}: %@", {"first", "second"}, "second: first"},
        {"only %% prints a percent sign", "100%% of {0}", {"A"}, "100% of A"},
        {"a missing argument prints nothing", "{0} and {1}", {"A"}, "A and "},
        {"an argument text holding a directive stays as it is", "{0}", {"%d {1}"}, "%d {1}"},
    };
    for (const SFormatCase& c : cases)
        EXPECT_EQ(c.expected, StringUtils::stringWithFormat_positional(c.format, c.args)) << c.name;
    // The same formatting with the arguments passed directly instead of in a TFormatArgs list.
    EXPECT_EQ("B before A", StringUtils::stringWithFormatPositional("{1} before {0}", "A", "B"));
}

// "50% of {0}" holds the directive "% o" (an octal conversion with the
// space flag): it must neither read the text argument as a number nor
// print the percent sign.
TEST(StringUtilsTest, AStrayPercentSignIsADirectiveThatReadsNoArgumentOfAnotherType)
{
    const std::string result = StringUtils::stringWithFormatPositional("50% of {0}", "Regular");
    EXPECT_EQ(std::string::npos, result.find('%')) << result;
    // The directive takes the percent sign, the space and the "o", and prints nothing. What
    // remains is "50", the "f" of "of", and the replaced placeholder.
    EXPECT_EQ("50f Regular", result);
    // A percent sign at the very end has no conversion letter and disappears.
    EXPECT_EQ("50", StringUtils::stringWithFormat("50%", {}));
    // Whatever character follows the sign is taken as the conversion, here the line break, so both
    // vanish and the unused argument does no harm.
    EXPECT_EQ("ab", StringUtils::stringWithFormat("a%\nb", {"x"}));
}

TEST(StringUtilsTest, TypedDirectivesPrintTheirTypesAndRefuseOthers)
{
    // The rows also fix the sizes: -1 prints as 4294967295 for %u (32 bits) and as
    // 18446744073709551615 for %lu (64 bits). A mismatched argument prints nothing instead of
    // being converted, even the integer 5 for %f. The unsupported %x leaves its argument alone, so
    // the %@ after it still gets "A". A width is capped at 4096 characters in total: 4095 spaces
    // and the "1".
    const std::vector<SFormatCase> cases = {
        {"width and precision", "%2.1f%%", {99.44}, "99.4%"},
        {"width pads", "[%5.2f]", {3.14159}, "[ 3.14]"},
        {"signed", "%d %i %ld", {-7, 8L, -9LL}, "-7 8 -9"},
        {"unsigned", "%u %lu %llu", {7u, 8ul, 18446744073709551615ull}, "7 8 18446744073709551615"},
        {"a negative number as unsigned", "%u %lu", {-1, -1}, "4294967295 18446744073709551615"},
        {"zero padded", "%03d", {7}, "007"},
        {"texts", "%s|%@|%-4s|", {"a", "b", "c"}, "a|b|c   |"},
        {"positional directives", "%2$@ %1$@ %2$d", {"x", 5}, "5 x 5"},
        {"a text for %d prints nothing", "[%d]", {"abc"}, "[]"},
        {"a number for %s prints nothing", "[%s]", {5}, "[]"},
        {"an integer for %f prints nothing", "[%f]", {5}, "[]"},
        {"an unknown conversion takes no argument", "%x %@", {"A"}, " A"},
        {"a position past the arguments", "[%3$@]", {"a"}, "[]"},
        {"a huge width is bounded", "%99999999999d", {1}, std::string(4096 - 1, ' ') + "1"},
    };
    for (const SFormatCase& c : cases)
        EXPECT_EQ(c.expected, StringUtils::stringWithFormat(c.format, c.args)) << c.name;
}

TEST(StringUtilsTest, WhitespaceAndLineBreaksAreRemovedWhereverTheyStand)
{
    EXPECT_EQ("abc", StringUtils::stringByStrippingWhitespaceCharacters(" a\tb\nc "));
    EXPECT_EQ("", StringUtils::stringByStrippingWhitespaceCharacters("    "));
    // Covers more than ASCII blanks: a no-break space (C2 A0), a line separator (E2 80 A8), a
    // carriage return, a vertical tab and a form feed. The literal is split before "b" because b
    // is a hex digit and would otherwise become part of \x0C.
    EXPECT_EQ("ab", StringUtils::stringByStrippingWhitespaceCharacters("a\xC2\xA0\xE2\x80\xA8\r\x0B\x0C"
                                                                       "b"));
    // The space goes, while the two-byte letters around it must keep both bytes.
    EXPECT_EQ("\xC3\xA9t\xC3\xA9", StringUtils::stringByStrippingWhitespaceCharacters("\xC3\xA9 t\xC3\xA9"));
}

TEST(StringUtilsTest, MD5IsThirtyTwoUpperCaseHexDigits)
{
    // Empty input is still hashed and gives a digest, not an empty text.
    EXPECT_EQ("D41D8CD98F00B204E9800998ECF8427E", StringUtils::MD5(""));
    EXPECT_EQ("900150983CD24FB0D6963F7D28E17F72", StringUtils::MD5("abc"));
}

TEST(StringUtilsTest, URLParametersFollowTheSeparatorRules)
{
    struct SCase
    {
        const char* url;
        bool useSlash;
        const char* expected;
    };
    // The slash is added only to a URL that has neither a "?" nor a trailing "/": "base" becomes
    // "base/?a=1", while "base/" gains no second one. An existing "?" means "&" is used, and
    // useSlash then changes nothing.
    const SCase cases[] = {
        {"base", false, "base?a=1"},  {"base", true, "base/?a=1"},        {"base/", false, "base/?a=1"},
        {"base/", true, "base/?a=1"}, {"base?x=2", true, "base?x=2&a=1"}, {"base?x=2", false, "base?x=2&a=1"},
    };
    for (const SCase& c : cases)
        EXPECT_EQ(c.expected, StringUtils::stringURLByAppendingParameterName(c.url, "a", "1", c.useSlash))
            << c.url << " " << c.useSlash;
    // If the name or the value is null, the URL comes back unchanged, without even a "?" or the
    // requested slash.
    EXPECT_EQ("base", StringUtils::stringURLByAppendingParameterName("base", nullptr, "1", true));
    EXPECT_EQ("base", StringUtils::stringURLByAppendingParameterName("base", "a", nullptr, true));
    // The value is inserted as it stands. The blank and the "&" are not percent-encoded, so a
    // caller who needs that has to encode beforehand.
    EXPECT_EQ("u?q=a b&c", StringUtils::stringURLByAppendingParameterName("u", "q", "a b&c", false));
}
