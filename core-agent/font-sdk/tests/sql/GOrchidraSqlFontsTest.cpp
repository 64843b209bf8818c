#include <gtest/gtest.h>

#include "CoreErrorCodes.h"
#include "OrchidraSqlTestSupport.h"

namespace
{
typedef GOrchidraSql S;
}  // namespace

class GOrchidraSqlFontsTest : public OrchidraSqlTest
{
};

TEST_F(GOrchidraSqlFontsTest, MetaDataOfStoredFacesIsReadInIdOrder)
{
    AddFaceParents();
    AddFaceRow(3, "Three", kLocationType_Vault);
    AddFaceRow(7, "Seven", kLocationType_LeftInPlaceCorrupt, kPlatform_Win);
    AddFaceRow(12, "Twelve", kLocationType_System);
    Exec("UPDATE FontFace SET type = 'TrueType Collection', glyphseal_chk = 4294967295 WHERE id = 12;");

    std::vector<SFontMetaData> records(1);
    ASSERT_EQ(0u, S::GetFontMetaDataFromIDs(m_db, {12, 3, 7, 3, 999}, records));
    ASSERT_EQ(3u, records.size());
    EXPECT_EQ(3u, records[0].databaseID);
    EXPECT_EQ(7u, records[1].databaseID);
    EXPECT_EQ(12u, records[2].databaseID);
    const SFontMetaData& twelve = records[2];
    EXPECT_EQ("Twelve", twelve.strPostScriptName);
    EXPECT_EQ("Version 2.001", twelve.strVersion);
    EXPECT_EQ(4294967295u, twelve.nGlyphSeal);
    EXPECT_EQ(kFontType_TrueTypeCollection, twelve.eFontType);
    EXPECT_EQ(kLocationType_System, twelve.fontLocation);
    EXPECT_EQ("Sample Foundry", twelve.scannedFoundry.strValue);
    EXPECT_EQ("Sans", twelve.scannedClassification.strValue);
    EXPECT_EQ("Sample", twelve.scannedFamily.strValue);
    // Only the identifying fields are read.
    EXPECT_EQ("Untitled", twelve.assignedFoundry.strValue);
    EXPECT_EQ(kPlatform_None, twelve.ePlatformType);
    EXPECT_EQ("", twelve.strDisplayName);
    EXPECT_EQ(0u, twelve.nLegacyGlyphSeal);
    EXPECT_EQ(kLocationType_LeftInPlaceCorrupt, records[1].fontLocation);

    // Nothing found: the caller's records stay.
    EXPECT_EQ(CoreErrorCodes::kNotFound, S::GetFontMetaDataFromIDs(m_db, {404, 405}, records));
    EXPECT_EQ(3u, records.size());
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetFontMetaDataFromIDs(m_db, {}, records));
    boost::shared_ptr<GSqliteDatabase> none;
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, S::GetFontMetaDataFromIDs(none, {3}, records));
    EXPECT_EQ(3u, records.size());
}
