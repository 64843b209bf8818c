// Small files read whole through a buffer of any size: the text is the
// file's at every size around the buffer's and the bound's, the bound itself
// is kept and a byte past it refused, and what is no regular file gives
// nothing, without waiting for a writer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <fstream>
#include <string>

#include "FmTestSandbox.h"
#include "GSmallFile.h"

TEST(GSmallFileTest, AFileIsReadWholeUpToItsBoundThroughAnyBuffer)
{
    const std::string folder = FmTestMakeTempFolder("small-file");
    const size_t kBound = 10;
    for (const size_t size : {0, 1, 3, 4, 5, 8, 9, 10, 11, 100})
    {
        std::string text;
        for (size_t i = 0; i < size; ++i)
            text += static_cast<char>('a' + i % 26);
        const std::string path = folder + "/" + std::to_string(size);
        std::ofstream(path, std::ios::binary) << text;
        for (const size_t room : {1, 4, 16})
        {
            SCOPED_TRACE(std::to_string(size) + " bytes, a buffer of " + std::to_string(room));
            char buffer[16];
            std::string spill = "left from an earlier file";
            const std::optional<std::string_view> read =
                GReadSmallFile(GOpenSmallFile(AT_FDCWD, path.c_str()), kBound, std::span<char>(buffer, room), spill);
            const std::optional<std::string> whole = GReadSmallFile(path, kBound);
            if (size > kBound)
            {
                EXPECT_FALSE(read);
                EXPECT_FALSE(whole);
                continue;
            }
            ASSERT_TRUE(read);
            EXPECT_EQ(text, *read);
            ASSERT_TRUE(whole);
            EXPECT_EQ(text, *whole);
        }
    }

    const std::string fifo = folder + "/fifo";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    for (const std::string& path : {folder, fifo, std::string("/dev/zero"), folder + "/missing"})
        EXPECT_FALSE(GReadSmallFile(path, 1 << 20)) << path;
}
