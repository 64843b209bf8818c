/*
 * Opens shared libraries by name and looks up their symbols: an unknown library name gives null,
 * and a failed lookup also clears the function pointer found before.
 */
#include "GSharedLibrary.h"

#include <gtest/gtest.h>

#include <cstring>

TEST(GSharedLibraryTest, OpensByNameAndResolvesOnlyWhatTheLibraryHas)
{
    EXPECT_EQ(nullptr, GSharedLibrary::OSOpen("libno-such-library.so.9", "Test"));

    void* libc = GSharedLibrary::OSOpen("libc.so.6", "Test");
    ASSERT_NE(nullptr, libc);
    decltype(&std::strlen) length = nullptr;
    ASSERT_TRUE(GSharedLibrary::Resolve(libc, "strlen", length, "Test"));
    EXPECT_EQ(5u, length("fonts"));
    EXPECT_FALSE(GSharedLibrary::Resolve(libc, "no_such_entry_point", length, "Test"));
    EXPECT_EQ(nullptr, length);
}
