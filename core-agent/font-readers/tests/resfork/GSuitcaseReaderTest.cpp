// The sfnt fonts of a classic Mac resource fork, and a cut fork refused.

#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "GSuitcaseReader.h"
#include "SfMacFonts.h"
#include "SfTestFonts.h"

TEST(GSuitcaseReaderTest, ReadsTheSfntResourcesOfAForkAndRefusesACutOne)
{
    const std::vector<TByte> fork = SfMakeSfntFork(
        {SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf"), SfReadFile(SfDejaVuFolder() + "DejaVuSerif.ttf")});
    std::vector<std::vector<TByte>> fonts;
    ASSERT_EQ(0u, GSuitcaseReader::ReadSfntResources(fork, fonts));
    EXPECT_EQ(2u, fonts.size());
    std::vector<TByte> broken(fork.begin(), fork.begin() + 300);
    EXPECT_EQ(CoreErrorCodes::kNotSupported, GSuitcaseReader::ReadSfntResources(broken, fonts));
}
