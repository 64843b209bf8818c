/*
 * Checks how GUuid makes, parses, compares and copies identifiers. Text is held in one canonical
 * upper-case form, so equality and order do not depend on the case of the input. An identifier may
 * also be empty, which counts as valid and sorts first. Set reports errors by code and leaves the
 * old value in place when it refuses a text.
 */
#include "GUuid.h"

#include "GErrorCodeRegistry.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
// Stricter than IsValidUUID: lower-case digits are refused, because generated text must already be
// upper case. The length is 32 digits plus 4 hyphens.
bool IsCanonical(const std::string& text)
{
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i)
    {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23)
        {
            if (c != '-')
                return false;
        }
        else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
        {
            return false;
        }
    }
    return true;
}
} // namespace

TEST(GUuid, GeneratesDistinctCanonicalUpperCaseIdentifiers)
{
    std::set<std::string> seen;
    for (int i = 0; i < 200; ++i)
    {
        GUuid uuid;
        EXPECT_TRUE(IsCanonical(uuid.GetString())) << uuid.GetString();
        EXPECT_FALSE(uuid.empty());
        // Stored through the conversion to std::string; a duplicate would leave the set short of
        // 200.
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 200u);
    // Random (version 4, RFC 4122 variant) identifiers.
    const std::string text = GUuid().GetString();
    // Index 14 opens the third group and holds the version. Index 19 opens the fourth, where the
    // variant fixes the top two bits to 10, leaving 8, 9, A or B.
    EXPECT_EQ(text[14], '4');
    EXPECT_NE(std::string("89AB").find(text[19]), std::string::npos);
}

TEST(GUuid, SetStoresLowerCaseTextUpperCased)
{
    // Passing true makes an empty identifier; false or no argument generates one.
    GUuid lower(true), upper(true);
    EXPECT_EQ(lower.Set("0f8e2a4c-1b2d-4e6f-8a9b-0c1d2e3f4a5b"), 0u);
    EXPECT_EQ(lower.GetString(), "0F8E2A4C-1B2D-4E6F-8A9B-0C1D2E3F4A5B");
    EXPECT_EQ(upper.Set("0F8E2A4C-1B2D-4E6F-8A9B-0C1D2E3F4A5B"), 0u);
    EXPECT_TRUE(lower == upper);
    EXPECT_FALSE(lower != upper);
    EXPECT_EQ(static_cast<std::string>(lower), lower.GetString());
}

TEST(GUuid, SetOfEmptyTextMakesTheEmptyIdentifier)
{
    GUuid uuid;
    EXPECT_EQ(uuid.Set(""), 0u);
    EXPECT_TRUE(uuid.empty());
    EXPECT_TRUE(uuid == GUuid::kEmptyUuid);
    EXPECT_TRUE(GUuid(true) == GUuid::kEmptyUuid);
    EXPECT_FALSE(GUuid(false).empty());
}

TEST(GUuid, SetRefusesMalformedTextAndKeepsThePreviousValue)
{
    const char* const kBad[] = {
        "{0F8E2A4C-1B2D-4E6F-8A9B-0C1D2E3F4A5B}", // braces
        "0F8E2A4C-1B2D-4E6F-8A9B-0C1D2E3F4A5",    // 35 characters
        "0F8E2A4C-1B2D-4E6F-8A9B-0C1D2E3F4A5B0",  // 37 characters
        "0F8E2A4C_1B2D-4E6F-8A9B-0C1D2E3F4A5B",   // underscore for a hyphen
        "0F8E2A4C-1B2D-4E6F-8A9B-0C1D2E3F4A5G",   // G as a digit
        "0F8E2A4C1B2D4E6F8A9B0C1D2E3F4A5B",       // no hyphens
        "0F8E2A4C-1B2D-4E6F-8A9B-0C1D2E3F4A5\n",  // control character
    };
    GUuid uuid;
    const std::string before = uuid.GetString();
    for (const char* text : kBad)
    {
        EXPECT_EQ(uuid.Set(text), GUuid::kInvalidUUIDFormat) << text;
        EXPECT_FALSE(GUuid::IsValidUUID(text)) << text;
        // Compared after every refusal, so a partly applied text would show at once.
        EXPECT_EQ(uuid.GetString(), before);
    }
    EXPECT_EQ(GetErrorCodeForName("GUuid::kInvalidUUIDFormat"), GUuid::kInvalidUUIDFormat);
}

TEST(GUuid, AcceptsNilAndMixedCaseCanonicalTexts)
{
    EXPECT_TRUE(GUuid::IsValidUUID("00000000-0000-0000-0000-000000000000"));
    EXPECT_TRUE(GUuid::IsValidUUID("aBcDeF01-2345-6789-AbCd-Ef0123456789"));
    // Empty text is valid here just as Set accepts it.
    EXPECT_TRUE(GUuid::IsValidUUID(""));
}

TEST(GUuid, OrdersEmptyFirstThenByUpperCaseText)
{
    GUuid a(true), b(true), empty(true);
    ASSERT_EQ(a.Set("10000000-0000-0000-0000-000000000000"), 0u);
    // Held as "A0000000-...", and A sorts after 1.
    ASSERT_EQ(b.Set("a0000000-0000-0000-0000-000000000000"), 0u);
    EXPECT_TRUE(empty < a);
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_FALSE(a < a);
}

TEST(GUuid, CopyAndClear)
{
    GUuid a;
    GUuid b(a);
    EXPECT_TRUE(a == b);
    GUuid c;
    EXPECT_TRUE(a != c);
    c = a;
    EXPECT_TRUE(c == a);
    // Self-assignment must not lose the text.
    c = c;
    EXPECT_TRUE(c == a);
    c.clear();
    EXPECT_TRUE(c.empty());
    EXPECT_FALSE(a.empty());
}
