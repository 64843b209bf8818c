/*
 * Pins the byte widths of the basic number types, such as 8 for TUInt64.
 */
#include "GTypes.h"

#include <gtest/gtest.h>

TEST(GTypes, HaveTheirFixedWidths)
{
    EXPECT_EQ(sizeof(TByte), 1u);
    EXPECT_EQ(sizeof(TSInt16), 2u);
    EXPECT_EQ(sizeof(TUInt32), 4u);
    EXPECT_EQ(sizeof(TUInt64), 8u);
    EXPECT_EQ(sizeof(TFloat64), 8u);
}
