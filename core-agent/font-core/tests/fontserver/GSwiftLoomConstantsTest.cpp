#include "GSwiftLoomConstants.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>

TEST(GSwiftLoomConstants, EachGetterGivesOneLastingText)
{
    typedef const std::string& (*TGetter)();
    const std::pair<TGetter, const char*> kNames[] = {
#define FM_SWIFTLOOM_COLUMN(getter, value) {&GSwiftLoomConstants::getter, value},
#include "GSwiftLoomConstants.def"
#undef FM_SWIFTLOOM_COLUMN
    };
    EXPECT_EQ(std::size(kNames), 24u);
    std::map<std::string, int> uses;
    for (const auto& name : kNames)
    {
        EXPECT_EQ(name.first(), name.second);
        EXPECT_EQ(&name.first(), &name.first()) << name.second;
        ++uses[name.first()];
    }
    EXPECT_EQ(uses["FontFace_uuid"], 4);
    EXPECT_EQ(uses["family_uuid"], 2);
    EXPECT_EQ(uses["FontLicense_uuid"], 2);
    EXPECT_EQ(GSwiftLoomConstants::GetFontLicenseEULALicenseUuidColumnName(), "fontLicense_uuid");
    EXPECT_EQ(GSwiftLoomConstants::GetAssetFileFilenameColumnName(), "file_name");
}
