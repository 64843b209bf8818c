/*
 * Pins the fixed names and protocol strings that other code relies on by value or by position. The
 * lists are checked by size, by entries at chosen places and for duplicates; the getters by their
 * text and by returning one shared object.
 */
#include <gtest/gtest.h>

#include <set>

#include "GMetadataConstants.h"
#include "GShapeforgeKeys.h"

// A new built-in name changes a size and may shift the positions below, so both must be updated
// together.
TEST(GMetadataConstantsTest, ListsHoldTheBuiltInNamesInOrderWithoutDuplicates)
{
    const std::vector<std::string> styles = GMetadataConstants::GetStyles();
    const std::vector<std::string> foundries = GMetadataConstants::GetFoundries();
    const std::vector<std::string> classes = GMetadataConstants::GetClassifications();
    // These stop the test on a wrong size, because the indexes below, up to 111 in styles, would
    // otherwise reach past the end.
    ASSERT_EQ(112u, styles.size());
    ASSERT_EQ(98u, foundries.size());
    ASSERT_EQ(15u, classes.size());
    EXPECT_EQ("Ultra Light", styles[0]);
    EXPECT_EQ("Ultra Light Italic", styles[1]);
    EXPECT_EQ("Italic", styles[16]);
    EXPECT_EQ("Oblique", styles[17]);
    EXPECT_EQ("Condensed", styles[18]);
    EXPECT_EQ("Regular", styles[19]);
    EXPECT_EQ("Upright", styles[110]);
    EXPECT_EQ("Wide", styles[111]);
    EXPECT_EQ("Alphabets", foundries[0]);
    EXPECT_EQ("Adobe Systems", foundries[96]);
    EXPECT_EQ("--", foundries[97]);
    EXPECT_EQ("None", classes[0]);
    EXPECT_EQ("--", classes[14]);
    // A set keeps one of each name, so a repeated name would make it smaller than its list.
    EXPECT_EQ(styles.size(), std::set<std::string>(styles.begin(), styles.end()).size());
    EXPECT_EQ(foundries.size(), std::set<std::string>(foundries.begin(), foundries.end()).size());
    EXPECT_EQ(classes.size(), std::set<std::string>(classes.begin(), classes.end()).size());
}

TEST(GMetadataConstantsTest, GettersFollowTheNamingRuleAndReturnOneObject)
{
    EXPECT_EQ("Ultra Light Italic", GMetadataConstants::GetStyle_UltraLightItalic());
    EXPECT_EQ("Semi-Extended", GMetadataConstants::GetStyle_SemiExtended());
    EXPECT_EQ("Blackletter/Uncial", GMetadataConstants::GetClassification_BlackletterUncial());
    EXPECT_EQ("--", GMetadataConstants::GetFoundry_Dash());
    // Equal addresses show that the getter returns a reference to one lasting object and not a
    // fresh copy.
    EXPECT_EQ(&GMetadataConstants::GetStyle_Bold(), &GMetadataConstants::GetStyle_Bold());
    EXPECT_EQ(".otf", GMetadataConstants::GetOpenTypeTrueTypeFileExtension());
    EXPECT_EQ(".ttf", GMetadataConstants::GetTrueTypeFileExtension());
}

TEST(GShapeforgeKeysTest, ProtocolStringsKeepTheirExactSpelling)
{
    EXPECT_EQ("Not a Font File", GShapeforgeKeys::GetNotAFontFile());
    EXPECT_EQ("-workDirectory", GShapeforgeKeys::GetWorkDirectory());
    // The single t belongs to the string.
    EXPECT_EQ("quiting", GShapeforgeKeys::GetQuiting());
    EXPECT_EQ("", GShapeforgeKeys::GetEmptyStr());
    EXPECT_EQ(&GShapeforgeKeys::GetError(), &GShapeforgeKeys::GetError());
}
