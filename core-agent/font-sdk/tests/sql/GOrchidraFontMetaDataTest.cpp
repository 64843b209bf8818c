/*
 * Checks the records that carry a font's metadata: the values of a default-built record, the way
 * the long constructor spreads its arguments over the fields, and the independence of copies.
 * Classification, family and foundry each exist as an assigned and a scanned field of the same
 * type, and the tests look at both sides. No database is involved; the records are built and
 * compared in memory.
 */
#include <gtest/gtest.h>

#include "GOrchidraFontMetaData.h"

namespace
{
// Holds for a field that no server knows yet: placeholder name, empty uuid and version 0 belong
// together.
void ExpectUntitledLocal(const SServerMetaDataField& field)
{
    EXPECT_EQ("Untitled", field.strValue);
    EXPECT_EQ(GUuid::kEmptyUuid, field.uuidServerAssigned);
    EXPECT_EQ(0u, field.nServerVersion);
}
}  // namespace

TEST(GOrchidraFontMetaDataTest, DefaultsAreUntitledLocalAndInvalid)
{
    ExpectUntitledLocal(SServerMetaDataField());
    // A name given as empty stays empty; "Untitled" is just for a field built without a name.
    EXPECT_EQ("", SServerMetaDataField("").strValue);

    const SFontMetaData md;
    EXPECT_EQ(0u, md.databaseID);
    // The font itself starts as Invalid, whereas its scanned family group starts as Unknown,
    // checked below. The two defaults are not interchangeable.
    EXPECT_EQ(kFontType_Invalid, md.eFontType);
    EXPECT_EQ(kPlatform_None, md.ePlatformType);
    EXPECT_EQ(kLocationType_Invalid, md.fontLocation);
    EXPECT_EQ("--", md.strAddedBy);
    EXPECT_EQ("--", md.strModifiedBy);
    EXPECT_TRUE(md.addedDate == GDateTime::kEmptyDateTime);
    EXPECT_TRUE(md.modifiedDate == GDateTime::kEmptyDateTime);
    // One of the three flags being true is enough to fail.
    EXPECT_FALSE(md.bAddedToDatabase || md.bDizovariFontInVault || md.bPrinterFileInVault);
    // Pointers let the loop look at the record's own ten fields without copying them.
    for (const SServerMetaDataField* f :
         {&md.assignedClassification, &md.scannedClassification, &md.assignedFamily,
          &md.scannedFamily, &md.assignedFoundry, &md.scannedFoundry,
          &md.scannedFamilyGroup.family, &md.scannedFamilyGroup.foundry,
          &md.assignedFamilyGroup.family, &md.assignedFamilyGroup.foundry})
        ExpectUntitledLocal(*f);
    EXPECT_EQ(kFontType_Unknown, md.scannedFamilyGroup.eFontType);
    EXPECT_EQ("", md.scannedFamilyGroup.scannedName);
    for (const GUuid* u : {&md.uuidFontFace, &md.uuidDizovariFile, &md.fuidDizovariFile,
                           &md.uuidPrinterFile, &md.fuidPrinterFile,
                           &md.scannedFamilyGroup.uuidServerAssigned})
        EXPECT_EQ(GUuid::kEmptyUuid, *u);
}

// The constructor takes classification, family, foundry and styles once and stores them on both
// sides, so "Sans" must appear as the assigned and as the scanned classification.
TEST(GOrchidraFontMetaDataTest, AnalysisRecordHasEqualAssignedAndScannedValues)
{
    const std::vector<SServerMetaDataField> styles = {SServerMetaDataField("Bold"),
                                                      SServerMetaDataField("Italic")};
    // Neighbouring parameters share a type, so a swap would still compile. The distinct values
    // reveal it: 7 is the legacy glyph seal, 8 the glyph seal and 9 the kerning checksum.
    const SFontMetaData md("/src/a.otf", "/vault/a.otf", "/src/a.pfb", "/vault/a.pfb", "Sans",
                           "Sample Bold", "Sample", "Acme", "1.002", 7, 8, "Sample Bold Full",
                           "Sample Bold Win", 9, "Sample-Bold", kFontType_OpenTypePostscript,
                           kPlatform_CrossPlatform, "font_good", styles);
    EXPECT_EQ("/src/a.otf", md.sourceDizovariFontPath);
    EXPECT_EQ("/vault/a.otf", md.vaultDizovariFontPath);
    EXPECT_EQ("/src/a.pfb", md.sourcePrinterFile);
    EXPECT_EQ("/vault/a.pfb", md.vaultPrinterFile);
    EXPECT_EQ("Sample Bold", md.strDisplayName);
    EXPECT_EQ("1.002", md.strVersion);
    EXPECT_EQ(7u, md.nLegacyGlyphSeal);
    EXPECT_EQ(8u, md.nGlyphSeal);
    EXPECT_EQ("Sample Bold Full", md.strFullName);
    EXPECT_EQ("Sample Bold Win", md.strWindowsFullName);
    EXPECT_EQ(9u, md.nKerningChecksum);
    EXPECT_EQ("Sample-Bold", md.strPostScriptName);
    EXPECT_EQ(kFontType_OpenTypePostscript, md.eFontType);
    EXPECT_EQ(kPlatform_CrossPlatform, md.ePlatformType);
    EXPECT_EQ("font_good", md.strError);
    EXPECT_EQ("Sans", md.assignedClassification.strValue);
    EXPECT_EQ("Sans", md.scannedClassification.strValue);
    EXPECT_EQ("Sample", md.assignedFamily.strValue);
    EXPECT_EQ("Sample", md.scannedFamily.strValue);
    EXPECT_EQ("Acme", md.assignedFoundry.strValue);
    EXPECT_EQ("Acme", md.scannedFoundry.strValue);
    // ASSERT, because the element at index 1 is read below.
    ASSERT_EQ(2u, md.vAssignedStyles.size());
    ASSERT_EQ(2u, md.vScannedStyles.size());
    // The second element also shows that the order of the styles is kept.
    EXPECT_EQ("Italic", md.vAssignedStyles[1].strValue);
    EXPECT_EQ("Italic", md.vScannedStyles[1].strValue);
    EXPECT_TRUE(md.vKeywords.empty());
    // What the constructor does not take keeps its default: uuids, location and database id.
    EXPECT_EQ(GUuid::kEmptyUuid, md.uuidFontFace);
    EXPECT_EQ(GUuid::kEmptyUuid, md.scannedClassification.uuidServerAssigned);
    EXPECT_EQ(kLocationType_Invalid, md.fontLocation);
    EXPECT_EQ(0u, md.databaseID);
}

// Covers the copy constructor and the assignment separately, with changes at three depths: a list
// element, the list itself and a field nested in the family group.
TEST(GOrchidraFontMetaDataTest, CopiesAreIndependent)
{
    SFontMetaData source;
    source.vKeywords.push_back(SServerMetaDataField("serif"));
    source.scannedFamilyGroup.scannedName = "Group";
    SFontMetaData copy(source);
    copy.vKeywords[0].strValue = "changed";
    copy.vKeywords.push_back(SServerMetaDataField("more"));
    copy.scannedFamilyGroup.scannedName = "Other";
    copy.scannedFamilyGroup.family.strValue = "Other family";
    EXPECT_EQ(1u, source.vKeywords.size());
    EXPECT_EQ("serif", source.vKeywords[0].strValue);
    EXPECT_EQ("Group", source.scannedFamilyGroup.scannedName);
    // Never set in the source, so it must still read as the default after the copy's field was
    // changed.
    EXPECT_EQ("Untitled", source.scannedFamilyGroup.family.strValue);

    SFontMetaData assigned;
    // The target starts without keywords and must end with the copy's two.
    assigned = copy;
    EXPECT_EQ(2u, assigned.vKeywords.size());
    EXPECT_EQ("Other family", assigned.scannedFamilyGroup.family.strValue);
}
