/*
 * Defines the "FontFace" table and converts its location and platform values to and from words.
 * The constructor adds the columns first, then the indexes, and finally has the family group,
 * local flag and display name recorded when rows change. TransformSqliteChange later reads those
 * recorded values back under the same keys, so the constructor and that method must be changed
 * together. The static converters use no instance; they rely on the order of the location enum,
 * which the name table, the range checks and the column's permitted values share.
 */
#include "GFontFaceTableDef.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontManagerConstants.h"
#include "GKVTree.h"
#include "GOrchidraCollationSequences.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraNameGetter.h"
#include "GOrchidraRecordedColumn.h"
#include "GStringUtils.h"

namespace
{
const char* const kLogId = "Database";

// The "old_" keys hold the value from before an update, next to the new one under the plain name.
// Building them inside a function avoids depending on the initialisation order of the column names
// in another source.
const std::string& GetOldIsFontLocalKey()
{
    static const std::string sKey("old_" + GOrchidraColumnID::GetIsFontLocalColumnName());
    return sKey;
}

const std::string& GetOldDisplayNameKey()
{
    static const std::string sKey("old_" + GOrchidraColumnID::GetDisplayNameColumnName());
    return sKey;
}

// Indexed directly by EFontLocationType, so the order must follow the enum: 1 is "Vault", 8 is
// "System", 12 is "LeftInPlaceCorrupt". A new location needs its word at the matching place, and
// the loops and checks that end at LeftInPlaceCorrupt must be extended with it. Entry 0 doubles as
// the answer for values out of range.
const char* const kLocationNames[] = {"Invalid",       "Vault",         "LeftInPlace",
                                      "LeftInPlaceTemp", "SystemUnknown", "SystemUser",
                                      "SystemLocal",   "SystemNetwork", "System",
                                      "Web",           "Google",        "Typekit",
                                      "LeftInPlaceCorrupt"};

// Makes an ascending index on one column under the default name; the result is passed straight to
// AddIndexDef. The two NOCASE indexes need a name and a collation of their own and so are built
// without it.
GSqliteIndexDef* NewIndex(const std::string& column, GSqliteIndexDef::EUniqueConstraint eUnique)
{
    return new GSqliteIndexDef(GFontFaceTableDef::GetTableName(), column,
                               GSqliteIndexDef::eSortAscending, eUnique,
                               GSqliteIndexDef::kUseDefaultIndexName);
}
}  // namespace

// These texts are the names inside the database itself. A changed text no longer matches the
// tables of databases created with the old one, and SQL built from the getters would fail there.
ORCHIDRA_NAME_GETTER(GFontFaceTableDef, GetTableName, "FontFace")
ORCHIDRA_NAME_GETTER(GFontFaceTableDef, GetScannedFoundryFKColumnName, "scanned_foundry_id")
ORCHIDRA_NAME_GETTER(GFontFaceTableDef, GetScannedClassificationFKColumnName, "scanned_classification_id")
ORCHIDRA_NAME_GETTER(GFontFaceTableDef, GetFamilyFKColumnName, "family_id")
ORCHIDRA_NAME_GETTER(GFontFaceTableDef, GetServerFKColumnName, "server_id")
ORCHIDRA_NAME_GETTER(GFontFaceTableDef, GetScannedFamilyGroupFKColumnName, "scanned_family_group_id")
ORCHIDRA_NAME_GETTER(GFontFaceTableDef, GetPostscriptNameColumnName, "postscript_name")
ORCHIDRA_NAME_GETTER(GFontFaceTableDef, GetDisplayNameColumnName, "display_name")
ORCHIDRA_NAME_GETTER(GFontFaceTableDef, GetFullNameColumnName, "full_name")
ORCHIDRA_NAME_GETTER(GFontFaceTableDef, GetWindowsFullNameColumnName, "win_full_name")
ORCHIDRA_NAME_GETTER(GFontFaceTableDef, GetFontVersionColumnName, "font_version")
ORCHIDRA_NAME_GETTER(GFontFaceTableDef, GetGoogleWebFontIdentifierColumnName, "gwf")
ORCHIDRA_NAME_GETTER(GFontFaceTableDef, GetTypeColumnName, "type")
ORCHIDRA_NAME_GETTER(GFontFaceTableDef, GetKerningChecksumColumnName, "kerning_chk")
ORCHIDRA_NAME_GETTER(GFontFaceTableDef, GetGlyphSealChecksumColumnName, "glyphseal_chk")
ORCHIDRA_NAME_GETTER(GFontFaceTableDef, GetLegacyGlyphSealChecksumColumnName, "legacyGlyphSeal_chk")
ORCHIDRA_NAME_GETTER(GFontFaceTableDef, GetFontLocationColumnName, "fontLocation")
ORCHIDRA_NAME_GETTER(GFontFaceTableDef, GetPlatformTypeColumnName, "platform")
ORCHIDRA_NAME_GETTER(GFontFaceTableDef, GetSystemFontKindColumnName, "system_font_kind")
ORCHIDRA_NAME_GETTER(GFontFaceTableDef, GetFontIsLocalColumnName, "fontIsLocal")
ORCHIDRA_NAME_GETTER(GFontFaceTableDef, GetDateAddedColumnName, "date_added")
ORCHIDRA_NAME_GETTER(GFontFaceTableDef, GetAddedByColumnName, "addedBy")

GFontFaceTableDef::GFontFaceTableDef() : GSqlitePrimaryKeyTableDef(GetTableName())
{
    const std::string& T = GetTableName();
    const std::string& id = GSqlitePrimaryKeyTableDef::GetPKColumnName();
    const GSqliteColumnDef::ENullCriteria kNotNull = GSqliteColumnDef::eNotNull;
    const GSqliteColumnDef::EUniqueCriteria kNotUnique = GSqliteColumnDef::eNotUnique;

    // Not null, as are the classification, family and family group keys below: the rows they point
    // to must be known before the face can be inserted.
    AddColumnDef(new GSqliteForeignKeyColumnDef(GetScannedFoundryFKColumnName(), T, "FontFoundry",
                                                id, kNotNull, kNotUnique));
    AddColumnDef(new GSqliteForeignKeyColumnDef(GetScannedClassificationFKColumnName(), T,
                                                "FontClassification", id, kNotNull, kNotUnique));
    AddColumnDef(new GSqliteForeignKeyColumnDef(GetFamilyFKColumnName(), T, "FontFamily", id,
                                                kNotNull, kNotUnique));
    // The one nullable key among the foreign keys here, so a face can be stored without a server.
    // SQLite does not check a foreign key that is NULL.
    AddColumnDef(new GSqliteForeignKeyColumnDef(GetServerFKColumnName(), T, "Server", id,
                                                GSqliteColumnDef::eNull, kNotUnique));
    // Held in a shared pointer, like the display name and local flag further down, because
    // RecordColumn at the end needs the same definition that was added to the table.
    boost::shared_ptr<GSqliteColumnDef> spFamilyGroup(new GSqliteForeignKeyColumnDef(
        GetScannedFamilyGroupFKColumnName(), T, "FamilyGroup", id, kNotNull, kNotUnique));
    AddColumnDef(spFamilyGroup);

    AddColumnDef(new GSqliteStringColumnDef(GetPostscriptNameColumnName(), kNotNull, kNotUnique));
    boost::shared_ptr<GSqliteColumnDef> spDisplayName(
        new GSqliteStringColumnDef(GetDisplayNameColumnName(), kNotNull, kNotUnique));
    AddColumnDef(spDisplayName);
    AddColumnDef(new GSqliteStringColumnDef(GetFullNameColumnName(), kNotNull, kNotUnique));
    AddColumnDef(new GSqliteStringColumnDef(GetWindowsFullNameColumnName(), kNotNull, kNotUnique));
    AddColumnDef(new GSqliteStringColumnDef(GetFontVersionColumnName(), kNotNull, kNotUnique));
    AddColumnDef(new GSqliteStringColumnDef(GetGoogleWebFontIdentifierColumnName(),
                                            GSqliteColumnDef::eNull, kNotUnique));

    // The column stores the type's word and not its number. The permitted words come from
    // GetStringForFontType, "--" for type 0 up to "TrueType Collection" for type 9, so rewording
    // one there also changes what this column accepts. The invalid type is outside the loop and
    // has no permitted word.
    std::vector<std::string> fontTypes;
    for (int t = kFontType_Unknown; t <= kFontType_TrueTypeCollection; ++t)
        fontTypes.push_back(GFontManagerConstants::GetStringForFontType(static_cast<EFontType>(t)));
    AddColumnDef(new GSqliteStringColumnDef(GetTypeColumnName(), fontTypes, kNotNull, kNotUnique));

    AddColumnDef(new GSqliteIntColumnDef(GetKerningChecksumColumnName(), kNotNull, kNotUnique));
    AddColumnDef(new GSqliteIntColumnDef(GetGlyphSealChecksumColumnName(), kNotNull, kNotUnique));
    AddColumnDef(new GSqliteIntColumnDef(GetLegacyGlyphSealChecksumColumnName(), kNotNull, kNotUnique));

    // Locations are stored as their numbers in text form, "1" to "12", and not as the words of
    // kLocationNames. The loop starts at Vault, which keeps the invalid location out of the table.
    std::vector<std::string> locations;
    for (int l = kLocationType_Vault; l <= kLocationType_LeftInPlaceCorrupt; ++l)
        locations.push_back(GStringUtils::AsciiStringFromNumber(l));
    boost::shared_ptr<GSqliteColumnDef> spLocation(
        new GSqliteStringColumnDef(GetFontLocationColumnName(), locations, kNotNull, kNotUnique));
    // Plain text order would put "10" before "2", so the column carries a collation made for
    // locations.
    spLocation->SetCollationSequenceHandler(
        boost::shared_ptr<GSqliteCollationSequence>(new GFontLocationTypeCollationSequence()));
    AddColumnDef(spLocation);

    // Stored as digits in text form, so the words from PlatformTypeEnumToString must not be
    // written to this column.
    const std::vector<std::string> platforms{"0", "1", "2"};
    boost::shared_ptr<GSqliteColumnDef> spPlatform(
        new GSqliteStringColumnDef(GetPlatformTypeColumnName(), platforms, kNotNull, kNotUnique));
    spPlatform->SetCollationSequenceHandler(
        boost::shared_ptr<GSqliteCollationSequence>(new GPlatformTypeCollationSequence()));
    AddColumnDef(spPlatform);

    AddColumnDef(new GSqliteEnumColumnDef(GetSystemFontKindColumnName(),
                                          std::vector<TSInt32>{0, 1, 2, 3}, kNotNull, kNotUnique));
    boost::shared_ptr<GSqliteColumnDef> spIsLocal(
        new GSqliteBoolColumnDef(GetFontIsLocalColumnName(), false, kNotNull));
    AddColumnDef(spIsLocal);

    // The server key was already added above as a nullable column; false keeps the shared helper
    // from adding one as well.
    AddServerColumnDefs(*this, false);
    AddColumnDef(new GSqliteDateTimeColumnDef(GetDateAddedColumnName(), kNotNull, ""));
    AddColumnDef(new GSqliteStringColumnDef(GetAddedByColumnName(), ""));

    // Serves exact look-ups in the default collation. SQLite uses an index for a comparison only
    // if their collations agree, so the NOCASE index on the same column cannot take its place.
    AddIndexDef(NewIndex(GetPostscriptNameColumnName(), GSqliteIndexDef::eNonUniqueIndex));
    // Names are looked up without case (LIKE, which no index serves): the
    // look-up's equality under NOCASE finds its rows through this one.
    AddIndexDef(new GSqliteIndexDef(GetTableName(), GetPostscriptNameColumnName(), GSqliteIndexDef::eSortAscending,
                                    GSqliteIndexDef::eNonUniqueIndex, "FontFace_postscript_name_nocase_idx", "NOCASE"));
    // The quick search matches display names anywhere in the text, which no
    // index can seek; its sub-select scans this narrow index instead of the
    // whole table.
    AddIndexDef(new GSqliteIndexDef(GetTableName(), GetDisplayNameColumnName(), GSqliteIndexDef::eSortAscending,
                                    GSqliteIndexDef::eNonUniqueIndex, "FontFace_display_name_nocase_idx", "NOCASE"));
    // Not unique, since several faces may carry the same checksum.
    AddIndexDef(NewIndex(GetGlyphSealChecksumColumnName(), GSqliteIndexDef::eNonUniqueIndex));
    AddIndexDef(NewIndex(GetScannedFamilyGroupFKColumnName(), GSqliteIndexDef::eNonUniqueIndex));
    // A family's faces, found from its row (the plug-ins' family look-ups).
    AddIndexDef(NewIndex(GetFamilyFKColumnName(), GSqliteIndexDef::eNonUniqueIndex));
    // Unique although the column may be NULL: SQLite counts NULLs as distinct, so many faces can
    // be without an identifier while two faces with the same one are refused.
    AddIndexDef(NewIndex(GetGoogleWebFontIdentifierColumnName(), GSqliteIndexDef::eUniqueIndex));

    // Recorded on inserts and deletes as well as updates, so each kind of change can name the
    // family group it touches. An update records the old and the new group under two different
    // keys.
    RecordColumn(*this, spFamilyGroup, kRecordOnInsert | kRecordNewOnUpdate | kRecordOldOnUpdate | kRecordOnDelete,
                 GetSqliteChangeSecondaryKey(),
                 GOrchidraColumnID::GetFamilyGroupIDColumnName());
    // Recorded on updates alone, as is the display name below. The key names come from
    // GOrchidraColumnID and are not this class's column getters, so renaming the column does not
    // rename the key.
    RecordColumn(*this, spIsLocal, kRecordNewOnUpdate | kRecordOldOnUpdate,
                 GOrchidraColumnID::GetIsFontLocalColumnName(),
                 GetOldIsFontLocalKey());
    RecordColumn(*this, spDisplayName, kRecordNewOnUpdate | kRecordOldOnUpdate,
                 GOrchidraColumnID::GetDisplayNameColumnName(),
                 GetOldDisplayNameKey());
}

GFontFaceTableDef::~GFontFaceTableDef() {}

// Lets the base fill the tree from the raw change, then for an update compares the old and new
// value of each of the three recorded columns and completes the tree with what was found.
TUInt32 GFontFaceTableDef::TransformSqliteChange(const SqliteChange& rawChange,
                                                 boost::shared_ptr<GKVTree>& outData) const
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GSqliteTableDef::TransformSqliteChange(rawChange, outData));
    // Inserts and deletes end here, as they have no pair of values to compare.
    if (rawChange.type != kDatabaseChangeType_Update)
        return CoreErrorCodes::kSuccess;

    // Shared by the three comparisons below, so that one list covers the whole row when the change
    // is completed.
    std::vector<std::string> changedKeys;
    // Each key pair repeats the one its column was given in the constructor, in the same order. A
    // column recorded there but not compared here would not enter changedKeys.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ProcessChangedColumnValues(GetSqliteChangeSecondaryKey(),
                                       GOrchidraColumnID::GetFamilyGroupIDColumnName(), true, false,
                                       outData, changedKeys));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ProcessChangedColumnValues(GOrchidraColumnID::GetIsFontLocalColumnName(),
                                       GetOldIsFontLocalKey(), false, true, outData, changedKeys));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            ProcessChangedColumnValues(GOrchidraColumnID::GetDisplayNameColumnName(),
                                       GetOldDisplayNameKey(), false, true, outData, changedKeys));
    // Runs once, after the last comparison; a column compared later would be left out of the list
    // it works from.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            CompleteTransformSqliteChange(changedKeys, outData));
    return CoreErrorCodes::kSuccess;
}

// Relies on the system locations being adjacent in the enum, 4 to 8: SystemUser (5) is one, Web
// (9) is not. GFontManagerConstants uses this test to guard an array index, so widening the range
// needs more entries there.
bool GFontFaceTableDef::IsSystemFontLocation(EFontLocationType eLocation)
{
    return eLocation >= kLocationType_SystemUnknown && eLocation <= kLocationType_System;
}

std::string GFontFaceTableDef::FontLocationTypeEnumToString(EFontLocationType eLocation)
{
    // The check comes before the index because an enum can hold any number cast to it. 12 gives
    // "LeftInPlaceCorrupt", while 0 and 13 both give "Invalid".
    if (eLocation < kLocationType_Vault || eLocation > kLocationType_LeftInPlaceCorrupt)
        return kLocationNames[0];
    return kLocationNames[eLocation];
}

// Reverse of FontLocationTypeEnumToString, ignoring case: "systemuser" gives location 5. It
// expects the word and not the number text stored in the column, so "5" gives the invalid
// location.
EFontLocationType GFontFaceTableDef::StringToFontLocationTypeEnum(const std::string& strLocation)
{
    // Starts past entry 0; the word "Invalid" matches nothing and reaches the same result through
    // the return at the end.
    for (int l = kLocationType_Vault; l <= kLocationType_LeftInPlaceCorrupt; ++l)
    {
        if (GStringUtils::CompareStringsNoCase(strLocation, kLocationNames[l]) == 0)
            return static_cast<EFontLocationType>(l);
    }
    return kLocationType_Invalid;
}

std::string GFontFaceTableDef::PlatformTypeEnumToString(EPlatformType ePlatform)
{
    switch (ePlatform)
    {
    case kPlatform_Mac:
        return "mac";
    case kPlatform_Win:
        return "win";
    case kPlatform_CrossPlatform:
        return "crossplatform";
    // Covers kPlatform_None as well as any value without a case, so the result is never empty.
    default:
        return "none";
    }
}

// Reverse of PlatformTypeEnumToString, ignoring case. An unknown or empty word gives
// kPlatform_None just as "none" does, so a caller cannot tell the two apart by the result.
EPlatformType GFontFaceTableDef::StringToPlatformTypeEnum(const std::string& strPlatform)
{
    static const struct
    {
        const char* name;
        EPlatformType value;
    } kPlatforms[] = {{"mac", kPlatform_Mac},
                      {"win", kPlatform_Win},
                      {"crossplatform", kPlatform_CrossPlatform},
                      {"none", kPlatform_None}};
    for (const auto& p : kPlatforms)
    {
        if (GStringUtils::CompareStringsNoCase(strPlatform, p.name) == 0)
            return p.value;
    }
    return kPlatform_None;
}
