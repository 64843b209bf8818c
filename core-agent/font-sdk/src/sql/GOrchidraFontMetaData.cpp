/*
 * Gives the font metadata structures their starting values. The default constructors set
 * placeholders, and the long SFontMetaData constructor runs the default one first and then
 * overwrites the fields it has arguments for.
 */
#include "GOrchidraFontMetaData.h"

#include "GOrchidraCreatedModifiedByDateBaseTableDef.h"

namespace
{
const char* const kUntitledValue = "Untitled";
}  // namespace

// An unset field reads "Untitled", so a test for an empty strValue does not detect it.
SServerMetaDataField::SServerMetaDataField()
    : uuidServerAssigned(true), nServerVersion(0), strValue(kUntitledValue)
{
}

SServerMetaDataField::SServerMetaDataField(const std::string& value)
    : uuidServerAssigned(true), nServerVersion(0), strValue(value)
{
}

SServerFamilyGroupData::SServerFamilyGroupData()
    : uuidServerAssigned(true), nServerVersion(0), eFontType(kFontType_Unknown)
{
}

// The type starts as kFontType_Invalid, while a family group starts as kFontType_Unknown, so a
// check for an unset type differs between the two.
SFontMetaData::SFontMetaData()
    : databaseID(0),
      bDizovariFontInVault(false),
      bPrinterFileInVault(false),
      nLegacyGlyphSeal(0),
      nGlyphSeal(0),
      nKerningChecksum(0),
      eFontType(kFontType_Invalid),
      ePlatformType(kPlatform_None),
      bAddedToDatabase(false),
      strAddedBy(GOrchidraCreatedModifiedByDateBaseTableDef::GetDashUserNameString()),
      addedDate(GDateTime::kEmptyDateTime),
      strModifiedBy(GOrchidraCreatedModifiedByDateBaseTableDef::GetDashUserNameString()),
      modifiedDate(GDateTime::kEmptyDateTime),
      fontLocation(kLocationType_Invalid),
      uuidFontFace(true),
      nFontFaceVersion(0),
      uuidDizovariFile(true),
      fuidDizovariFile(true),
      nDizovariFileVersion(0),
      uuidPrinterFile(true),
      fuidPrinterFile(true),
      nPrinterFileVersion(0)
{
}

// Fields the body doesn't assign, such as databaseID, the dates and fontLocation, keep their
// defaults. The vault paths are set here, but the two InVault flags stay false. Many neighbouring
// parameters are strings, so the compiler won't notice two swapped arguments.
SFontMetaData::SFontMetaData(
    const std::string& sourceDizovariPath, const std::string& vaultDizovariPath,
    const std::string& sourcePrinterPath, const std::string& vaultPrinterPath,
    const std::string& classification, const std::string& displayName, const std::string& family,
    const std::string& foundry, const std::string& version, TUInt32 legacyGlyphSeal,
    TUInt32 glyphSeal, const std::string& fullName, const std::string& windowsFullName,
    TUInt32 kerningChecksum, const std::string& postScriptName, EFontType fontType,
    EPlatformType platformType, const std::string& analysisStatus,
    const std::vector<SServerMetaDataField>& styles)
    : SFontMetaData()
{
    sourceDizovariFontPath = sourceDizovariPath;
    vaultDizovariFontPath = vaultDizovariPath;
    sourcePrinterFile = sourcePrinterPath;
    vaultPrinterFile = vaultPrinterPath;
    strDisplayName = displayName;
    strVersion = version;
    nLegacyGlyphSeal = legacyGlyphSeal;
    nGlyphSeal = glyphSeal;
    strFullName = fullName;
    strWindowsFullName = windowsFullName;
    nKerningChecksum = kerningChecksum;
    strPostScriptName = postScriptName;
    eFontType = fontType;
    ePlatformType = platformType;
    strError = analysisStatus;
    // Assigned and scanned values start equal but are separate copies, so a later change to the
    // assigned one leaves the scanned one as it was.
    assignedClassification = scannedClassification = SServerMetaDataField(classification);
    assignedFamily = scannedFamily = SServerMetaDataField(family);
    assignedFoundry = scannedFoundry = SServerMetaDataField(foundry);
    // Styles arrive as complete fields and keep their own server versions, whereas the three
    // fields above are built from plain text and start at version 0.
    vAssignedStyles = vScannedStyles = styles;
}
