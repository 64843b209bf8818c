/*
 * Checks the column identifiers that queries use and the text conversions of some enumerations.
 * The table of getters is generated from GOrchidraColumnID.def, so an entry added there is tested
 * without being listed again here. Each identifier must split into a table and a column, and both
 * must exist in the schema unless the value is computed by a query. Further tests pin the
 * identifiers whose text does not follow from the getter's name, and the conversions for font,
 * location and platform types.
 */
#include "GOrchidraColumnID.h"

#include <set>
#include <thread>

#include "GFavoriteTableDef.h"
#include "GFontFaceTableDef.h"
#include "GFontManagerConstants.h"
#include "GOrchidraSchemaDef.h"
#include "GSqliteQuery.h"
#include "GSqliteTableDef.h"
#include "OrchidraSchemaTestSupport.h"

namespace
{
// One entry of the .def file. bIdentifier tells whether its text has the form table__column or is
// a bare name that must not split.
struct SGetter
{
    // The getter's own name, made by the macro's # operator, so a failure can say which entry it
    // concerns.
    const char* name;
    const std::string& (*getter)();
    bool bIdentifier;
};

// The .def file is included with both macros defined to produce initializers. They drop the table,
// column and text arguments, so the tests see only what each getter really returns.
const SGetter kGetters[] = {
#define ORCHIDRA_COLUMN_ID(getter, table, column) {#getter, &GOrchidraColumnID::getter, true},
#define ORCHIDRA_COLUMN_NAME(getter, text) {#getter, &GOrchidraColumnID::getter, false},
#include "GOrchidraColumnID.def"
#undef ORCHIDRA_COLUMN_ID
#undef ORCHIDRA_COLUMN_NAME
};
}  // namespace

TEST(GOrchidraColumnIDTest, HasOneHundredSixtyEightIdentifiersAndSixNames)
{
    size_t identifiers = 0;
    for (const SGetter& g : kGetters)
        identifiers += g.bIdentifier ? 1 : 0;
    // Fixed totals, 168 identifiers plus 6 names, so adding or removing an entry in the .def file
    // has to be matched here.
    EXPECT_EQ(168u, identifiers);
    EXPECT_EQ(174u, sizeof(kGetters) / sizeof(kGetters[0]));
}

TEST(GOrchidraColumnIDTest, IdentifiersSplitIntoTablesAndColumnsOfTheSchema)
{
    // Columns that no table stores: computed by queries.
    const std::set<std::string> kComputed{"Favorite__isFavorite", "AssetFile__local_pathSubbingVault",
                                          "FontSet__immediateChildSetCount",
                                          "FamilyGroup__activationState",
                                          "FontSetActivationState__activationState"};
    // The definition alone is enough for the lookups, so no database is opened.
    GOrchidraSchemaDef schema;
    for (const SGetter& g : kGetters)
    {
        std::string table;
        std::string column;
        // "User__userId" splits into "User" and "userId". A bare name must give an error instead.
        const TUInt32 err = GSqliteQuery::SplitColumnID(g.getter(), table, column);
        if (!g.bIdentifier)
        {
            EXPECT_NE(0u, err) << g.name;
            continue;
        }
        ASSERT_EQ(0u, err) << g.name;
        // Rejoining the parts proves that the split lost nothing.
        EXPECT_EQ(table + "__" + column, g.getter());
        // Computed columns still had to split correctly; only the schema lookup is skipped for
        // them.
        if (kComputed.count(g.getter()))
            continue;
        boost::shared_ptr<GSqliteTableDef> spTable;
        // This has to be an ASSERT because spTable is dereferenced below.
        ASSERT_EQ(0u, schema.GetTableDefByName(table, spTable)) << g.name;
        boost::shared_ptr<GSqliteColumnDef> spColumn;
        EXPECT_EQ(0u, spTable->GetColumnDefByName(column, spColumn)) << g.name << " " << g.getter();
    }
}

TEST(GOrchidraColumnIDTest, IdentifiersThatDepartFromThePlainRule)
{
    // Addresses are compared, not texts: repeated calls must return the same string object.
    EXPECT_EQ(&GOrchidraColumnID::GetDisplayNameColumnName(),
              &GOrchidraColumnID::GetDisplayNameColumnName());
    const std::string* fromThread = nullptr;
    // The join in the same statement makes sure fromThread is set before it is read. An equal
    // address shows that the threads share one string and do not each have a copy.
    std::thread([&fromThread] { fromThread = &GOrchidraColumnID::GetSetIdColumnName(); }).join();
    EXPECT_EQ(&GOrchidraColumnID::GetSetIdColumnName(), fromThread);

    EXPECT_EQ(GOrchidraColumnID::GetActivationStateColumnName(),
              GOrchidraColumnID::GetActivationModeColumnName());
    // The identifier names the computed value, while the stored column is spelled is_favorite, so
    // the two cannot be swapped.
    EXPECT_EQ("Favorite__isFavorite", GOrchidraColumnID::GetFontIsFavoriteColumnName());
    EXPECT_EQ("is_favorite", GFavoriteTableDef::GetIsFavoriteColumnName());
    EXPECT_EQ("FontFace_id", GOrchidraColumnID::GetFontFaceFKColumnName());
    // This getter names the face link of the license table, not a flag column.
    EXPECT_EQ("FontFaceLicense__FontFace_id", GOrchidraColumnID::GetIsLicensedColumnName());
    EXPECT_EQ("User__id", GOrchidraColumnID::GetUserIdColumnName());
    EXPECT_EQ("User__userId", GOrchidraColumnID::GetUserIdNameColumnName());
    EXPECT_EQ("FamilyGroup__scanned_name", GOrchidraColumnID::GetFamilyGroupNameColumnName());
    EXPECT_EQ("FontWorkgroupUserPermissions__canModKeywordsList",
              GOrchidraColumnID::GetCanModKeywordListColumnName());
    EXPECT_EQ("User__canViewAllServerFontsWorkgroup",
              GOrchidraColumnID::GetCanViewAllFontsWorkgroupColumnName());
    EXPECT_EQ("rowid", GOrchidraColumnID::GetRowIDColumnName());
}

TEST(GFontManagerConstantsTest, FontTypeTexts)
{
    // The position in the list is the enum value, so kTexts[7] is "OCF" for type 7. The order must
    // follow the enum.
    const std::vector<std::string> kTexts{"--",           "TrueType",      "PostScript",
                                          "Outline",      "OpenType - TT", "OpenType - PS",
                                          "PostScript - MM", "OCF",        "CID",
                                          "TrueType Collection"};
    for (int t = 0; t <= 9; ++t)
    {
        EXPECT_EQ(kTexts[t], GFontManagerConstants::GetStringForFontType(static_cast<EFontType>(t)));
        EXPECT_EQ(t, GFontManagerConstants::GetFontTypeForString(kTexts[t]));
    }
    EXPECT_EQ("Invalid", GFontManagerConstants::GetStringForFontType(kFontType_Invalid));
    // 10 is the first value past the list, and it must give the fallback text.
    EXPECT_EQ("Invalid", GFontManagerConstants::GetStringForFontType(static_cast<EFontType>(10)));
    // Words are matched exactly.
    for (const char* other : {"Invalid", "truetype", "OpenType-TT", " CID", ""})
        EXPECT_EQ(kFontType_Invalid, GFontManagerConstants::GetFontTypeForString(other)) << other;
}

TEST(GFontFaceTableDefTest, LocationAndPlatformTextsRoundTrip)
{
    // Every location from 1 to 12 must have a text that leads back to it, so no two of them can
    // share one.
    for (int l = 1; l <= 12; ++l)
    {
        const EFontLocationType e = static_cast<EFontLocationType>(l);
        EXPECT_EQ(e, GFontFaceTableDef::StringToFontLocationTypeEnum(
                         GFontFaceTableDef::FontLocationTypeEnumToString(e)));
    }
    EXPECT_EQ(kLocationType_Vault, GFontFaceTableDef::StringToFontLocationTypeEnum("VAULT"));
    EXPECT_EQ(kLocationType_Cloud, GFontFaceTableDef::StringToFontLocationTypeEnum("Web"));
    EXPECT_EQ("Invalid", GFontFaceTableDef::FontLocationTypeEnumToString(kLocationType_Invalid));
    EXPECT_EQ("Invalid", GFontFaceTableDef::FontLocationTypeEnumToString(static_cast<EFontLocationType>(13)));
    // An unknown platform becomes "none", whereas an unknown location becomes "Invalid".
    EXPECT_EQ("none", GFontFaceTableDef::PlatformTypeEnumToString(static_cast<EPlatformType>(7)));
    EXPECT_EQ(kPlatform_None, GFontFaceTableDef::StringToPlatformTypeEnum("NONE"));
    EXPECT_EQ(kPlatform_CrossPlatform, GFontFaceTableDef::StringToPlatformTypeEnum("CrossPlatform"));
}
