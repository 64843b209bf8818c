#pragma once

// The records that carry a font face's description between font analysis,
// the agent's intake, replication with the font server and the SQL
// operations on faces (GOrchidraSql, "Fonts and faces").
//
// All three are plain values: copying copies every field, destruction has no
// side effect. They live inside one process and are never written to a file
// or a message as they stand. A value whose uuidServerAssigned is empty
// exists only locally. The file paths are full paths; the database keeps
// vault files relative to the vault folder, not these fields.

#include <string>
#include <vector>

#include "GDateTime.h"
#include "GFontFaceTableDef.h"
#include "GFontManagerConstants.h"
#include "GTypes.h"
#include "GUuid.h"

// One attribute value (classification, family, foundry, style or keyword)
// with the identity the font server gave it.
struct SServerMetaDataField
{
    // No identity, version 0, the value "Untitled".
    SServerMetaDataField();
    // No identity, version 0, the given value (which may be empty).
    explicit SServerMetaDataField(const std::string& value);

    GUuid uuidServerAssigned;
    TUInt32 nServerVersion;
    std::string strValue;
};

// A family group as the font server describes it.
struct SServerFamilyGroupData
{
    // No identity, version 0, type kFontType_Unknown, default family and
    // foundry fields, empty name.
    SServerFamilyGroupData();

    GUuid uuidServerAssigned;
    TUInt32 nServerVersion;
    EFontType eFontType;
    SServerMetaDataField family;
    SServerMetaDataField foundry;
    std::string scannedName;
};

// Everything known about one font face. The assigned values are those a user
// chose, the scanned ones those found in the font; a freshly analysed face
// has both equal.
struct SFontMetaData
{
    // Every field at its default: ids and checksums 0, texts empty, type and
    // platform -1, location kLocationType_Invalid, attribute values
    // "Untitled", "--" as both user names, empty dates and identities.
    SFontMetaData();

    // One face as the font-analysis tool reports it. Sets the four paths,
    // the names, version, checksums, type, platform and status word, both
    // the assigned and the scanned classification, family and foundry from
    // the one value each, and both style lists from styles; every other
    // field keeps its default.
    SFontMetaData(const std::string& sourceDizovariPath, const std::string& vaultDizovariPath,
                  const std::string& sourcePrinterPath, const std::string& vaultPrinterPath,
                  const std::string& classification, const std::string& displayName,
                  const std::string& family, const std::string& foundry,
                  const std::string& version, TUInt32 legacyGlyphSeal, TUInt32 glyphSeal,
                  const std::string& fullName, const std::string& windowsFullName,
                  TUInt32 kerningChecksum, const std::string& postScriptName, EFontType fontType,
                  EPlatformType platformType, const std::string& analysisStatus,
                  const std::vector<SServerMetaDataField>& styles);

    TUInt32 databaseID;
    std::string fontIdentifier;
    std::string sourceDizovariFontPath;
    std::string vaultDizovariFontPath;
    // The intake made the file at vaultDizovariFontPath (a failed add removes it).
    bool bDizovariFontInVault;
    std::string sourcePrinterFile;
    std::string vaultPrinterFile;
    bool bPrinterFileInVault;
    std::string strDisplayName;
    std::string strVersion;
    TUInt32 nLegacyGlyphSeal;
    TUInt32 nGlyphSeal;
    std::string strFullName;
    std::string strWindowsFullName;
    TUInt32 nKerningChecksum;
    std::string strPostScriptName;
    EFontType eFontType;
    EPlatformType ePlatformType;
    bool bAddedToDatabase;
    std::string strAddedBy;
    GDateTime addedDate;
    std::string strModifiedBy;
    GDateTime modifiedDate;
    // "font_good", or the word the analysis reported ("corrupt", ...).
    std::string strError;
    EFontLocationType fontLocation;
    SServerMetaDataField assignedClassification;
    SServerMetaDataField scannedClassification;
    SServerMetaDataField assignedFamily;
    SServerMetaDataField scannedFamily;
    // The family names the font gives beside its family ("LM Mono Light
    // 10" beside "Latin Modern Mono Light"), kept outside the font database
    // (GOtherFamilyNames).
    std::vector<std::string> vOtherFamilyNames;
    SServerMetaDataField assignedFoundry;
    SServerMetaDataField scannedFoundry;
    std::vector<SServerMetaDataField> vAssignedStyles;
    std::vector<SServerMetaDataField> vScannedStyles;
    std::vector<SServerMetaDataField> vKeywords;
    SServerFamilyGroupData assignedFamilyGroup;
    SServerFamilyGroupData scannedFamilyGroup;
    GUuid uuidFontFace;
    TUInt32 nFontFaceVersion;
    GUuid uuidDizovariFile;
    GUuid fuidDizovariFile;
    TUInt32 nDizovariFileVersion;
    std::string strDizovariMimeType;
    GUuid uuidPrinterFile;
    GUuid fuidPrinterFile;
    TUInt32 nPrinterFileVersion;
    std::string strPrinterFileMimeType;
};

// The kind of a move of faces between containers, by the kinds of its
// sources and its destination.
enum ETypeMoveFont
{
    kTypeMoveFont_setToSetSameWorkgroup = 0,
    kTypeMoveFont_setToSetDifferentWorkgroup = 1,
    kTypeMoveFont_setToWorkgroup = 2,
    kTypeMoveFont_workgroupToWorkgroup = 3,
    kTypeMoveFont_workgroupToSetSameWorkgroup = 4,
    kTypeMoveFont_workgroupToSetDifferentWorkgroup = 5
};

