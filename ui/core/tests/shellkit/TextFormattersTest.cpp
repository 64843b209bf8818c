// The entry fields' checks: numbers only, an integer range that puts the
// nearest bound into the field, and a length limit counted in UTF-16 units.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "TextFormatters.h"

namespace
{
// One row of a table of edits. partial is the whole field text after the edit, not the typed
// character alone, and name labels a failure.
struct SEdit
{
    const char* name;
    std::string partial;
    bool accepted;
    std::optional<std::string> replacement;
};

// The base class reference also takes a PMLimitIntFormatter. Its range rows hold because
// isPartialStringValid dispatches to the derived class; the plain digits check would accept "500".
void ExpectEdits(const PMNumbersOnlyFormatter& formatter, const std::vector<SEdit>& edits)
{
    for (const SEdit& edit : edits)
    {
        const SPartialCheck check = formatter.isPartialStringValid(edit.partial);
        EXPECT_EQ(edit.accepted, check.accepted) << edit.name;
        // A refused edit beeps even when a replacement is supplied: "500" in a range of 1 to 100
        // gives accepted false, beep true and "100".
        EXPECT_EQ(!edit.accepted, check.beep) << edit.name;
        EXPECT_EQ(edit.replacement, check.replacement) << edit.name;
    }
}
}  // namespace

TEST(TextFormattersTest, NumbersOnlyFieldsTakeDigitsUpToTheirLength)
{
    // Too long a text is refused without a replacement, so "12345" is not cut to "1234". An empty
    // text is accepted here, while the range formatter below refuses it.
    ExpectEdits(PMNumbersOnlyFormatter(4), {
                                               {"four digits", "1234", true, std::nullopt},
                                               {"a fifth digit", "12345", false, std::nullopt},
                                               {"a minus sign", "-12", false, std::nullopt},
                                               {"a letter", "12a", false, std::nullopt},
                                               {"a space", "1 2", false, std::nullopt},
                                               {"no text", "", true, std::nullopt},
                                           });
    // 300 digits fit no built-in integer type, so the check has to work on characters and not on a
    // converted number.
    ExpectEdits(PMNumbersOnlyFormatter(), {{"no limit", std::string(300, '9'), true, std::nullopt}});
    // Full-width digits are no "0" to "9".
    ExpectEdits(PMNumbersOnlyFormatter(), {{"full-width digit", "\xEF\xBC\x91", false, std::nullopt}});
}

TEST(TextFormattersTest, RangeFieldsPutTheNearestBoundIntoTheField)
{
    // The digits check comes before the range: "-5" lies below 1 but gets no replacement, because
    // the minus sign already refuses it. An empty text has no nearest bound either. 99999999999 is
    // above 4294967295, so the comparison must not wrap into the range.
    ExpectEdits(PMLimitIntFormatter(1, 100), {
                                                 {"5", "5", true, std::nullopt},
                                                 {"50", "50", true, std::nullopt},
                                                 {"500 gives 100", "500", false, std::string("100")},
                                                 {"0 gives 1", "0", false, std::string("1")},
                                                 {"all digits deleted", "", false, std::nullopt},
                                                 {"a minus sign", "-5", false, std::nullopt},
                                                 {"beyond 32 bits gives 100", "99999999999", false, std::string("100")},
                                             });
    // The text is judged as it stands, not by what it could become: "5" turns into "10" at once,
    // though a following 0 would have made 50.
    ExpectEdits(PMLimitIntFormatter(10, 90), {{"a first digit under the minimum", "5", false, std::string("10")}});
    ExpectEdits(PMLimitIntFormatter(), {{"plain range is 1 to 100", "101", false, std::string("100")}});
}

TEST(TextFormattersTest, ValuesStayTexts)
{
    PMLimitIntFormatter range(1, 100);
    std::string value;
    // The result is still a string, and the return value tells whether the text could be
    // converted. The empty text fails, as it does while editing.
    EXPECT_TRUE(range.getObjectValue(value, "42"));
    EXPECT_EQ("42", value);
    EXPECT_FALSE(range.getObjectValue(value, ""));
    // Turning a value into text applies no range: -3 is outside 1 to 100 and still comes out as
    // "-3".
    EXPECT_EQ(std::optional<std::string>("7"), range.stringForObjectValue(GDictValue::UInt32(7)));
    EXPECT_EQ(std::optional<std::string>("-3"), range.stringForObjectValue(GDictValue::Int32(-3)));
    EXPECT_EQ(std::optional<std::string>("8"), range.stringForObjectValue(GDictValue::String("8")));
    EXPECT_EQ(std::nullopt, range.stringForObjectValue(GDictValue::Null()));
    PMNumbersOnlyFormatter digits;
    // Numbers become text in the range formatter, not in the plain digits one.
    EXPECT_EQ(std::nullopt, digits.stringForObjectValue(GDictValue::UInt32(7)));
    EXPECT_TRUE(digits.getObjectValue(value, ""));
    EXPECT_EQ("", value);
}

TEST(TextFormattersTest, NamesAreLimitedInUtf16UnitsAndRefusedAsAWhole)
{
    const VDCLimitTextFormatter limit(100);
    EXPECT_TRUE(limit.isPartialStringValid(std::string(100, 'n')).accepted);
    const SPartialCheck longer = limit.isPartialStringValid(std::string(101, 'n'));
    EXPECT_FALSE(longer.accepted);
    EXPECT_TRUE(longer.beep);
    EXPECT_EQ(std::nullopt, longer.replacement);
    // 50 characters outside the basic plane are 100 units; one more is too many.
    std::string emoji;
    for (int i = 0; i < 50; ++i)
        emoji += "\xF0\x9F\x98\x80";
    // Each of these characters takes four bytes in UTF-8 and two units in UTF-16, so 50 of them
    // are 200 bytes but 100 units. A count of bytes would refuse the text at this limit.
    EXPECT_EQ(100u, Utf16Length(emoji));
    EXPECT_TRUE(limit.isValidString(emoji));
    // The added character has two bytes but is one unit, which makes 101.
    EXPECT_FALSE(limit.isValidString(emoji + "\xC3\xA9"));
    std::string value;
    EXPECT_TRUE(limit.getObjectValue(value, "Serif"));
    EXPECT_EQ("Serif", value);
    EXPECT_EQ(std::nullopt, limit.stringForObjectValue(GDictValue::UInt32(1)));
}
