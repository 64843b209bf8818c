#include "GFontPlatform.h"

#include <gtest/gtest.h>

// What this system can use of each stored platform value: sfnt fonts and
// the Windows formats of Type 1 (PFB/PFM) are native, the classic Mac
// resource-fork fonts are the other platform's, and a value no platform
// has is neither.
TEST(GFontPlatformTest, OnlyResourceForkFontsAreTheOtherPlatformsHere)
{
    struct SCase
    {
        const char* name;
        int value;
        bool native;
        bool other;
    };
    const SCase cases[] = {
        {"sfnt", kPlatform_CrossPlatform, true, false},
        {"PFB/PFM Type 1", kPlatform_Win, true, false},
        {"Mac resource fork", kPlatform_Mac, false, true},
        {"none", kPlatform_None, false, false},
        {"unknown", 7, false, false},
        {"negative unknown", -5, false, false},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.other, GFontPlatform::IsOtherPlatformValue(c.value));
        if (c.value >= kPlatform_None && c.value <= kPlatform_CrossPlatform)
        {
            EXPECT_EQ(c.native, GFontPlatform::IsNative(static_cast<EPlatformType>(c.value)));
            EXPECT_EQ(c.other, GFontPlatform::IsOtherPlatform(static_cast<EPlatformType>(c.value)));
        }
    }
    EXPECT_EQ((std::vector<int>{kPlatform_Win, kPlatform_CrossPlatform}), GFontPlatform::NativePlatforms());
    EXPECT_EQ((std::vector<int>{kPlatform_Mac}), GFontPlatform::OtherPlatforms());
}
