#include "CoreFoundationLiteValues.h"

#include <gtest/gtest.h>

TEST(CFString, InvalidUTF8GivesNull)
{
    EXPECT_EQ(CFStringCreateWithCString(nullptr, "\xc3", kCFStringEncodingUTF8), nullptr);
}
