// The font manager's file analysis through the real helper.

#include <gtest/gtest.h>

#include <fstream>

#include "FmTestSandbox.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFontManager.h"
#include "GOrchidraPreferences.h"
#include "GShapeforgeFontFileAnalyzer.h"

namespace
{
// Runs the helper in FM_SHAPEFORGE_FOLDER on an installed DejaVu font and on a six-byte stub, once
// through the font manager and twice through the analyzer directly. Product mode and vault path
// are set before the first analysis, and a failed setup step ends the test there.
const char* const kDejaVuSans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

class HelperFontManager : public GOrchidraFontManager
{
public:
    // The manager obtains its analyzer through this override, so GetFontNameFromPath reaches the
    // helper in the test's folder.
    std::unique_ptr<GFontFileAnalyzer> NewFontFileAnalyzer() override
    {
        return std::make_unique<GShapeforgeFontFileAnalyzer>(GFileSystemSpec(FM_SHAPEFORGE_FOLDER));
    }
};
}  // namespace

TEST(GShapeforgeFontFileAnalyzerTest, NamesTheFirstFaceAndJudgesCorruption)
{
    // The helper's results are read against the vault's file store.
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));
    ASSERT_EQ(0u, GOrchidraPreferences::GetSharedInstance().SetVaultPath(FmTestMakeTempFolder("vault")));
    HelperFontManager manager;
    std::string name;
    ASSERT_EQ(0u, manager.GetFontNameFromPath(GFileSystemSpec(kDejaVuSans), name));
    EXPECT_EQ("DejaVuSans", name);

    GShapeforgeFontFileAnalyzer analyzer{GFileSystemSpec(FM_SHAPEFORGE_FOLDER)};
    // Starts as true so that the false expected below has to be written by the call.
    bool corrupt = true;
    ASSERT_EQ(0u, analyzer.CheckForCorruption(GFileSystemSpec(kDejaVuSans), corrupt));
    EXPECT_FALSE(corrupt);
    // An sfnt header with nothing behind it.
    const std::string broken = FmTestMakeTempFolder("broken") + "/broken.ttf";
    // The explicit length keeps the zero bytes; read as a C string, the literal would end before
    // its first byte.
    std::ofstream(broken, std::ios::binary) << std::string("\0\1\0\0\0\0", 6);
    ASSERT_EQ(0u, analyzer.CheckForCorruption(GFileSystemSpec(broken), corrupt));
    EXPECT_TRUE(corrupt);
}
