/*
 * Checks the helpers that read, compare, classify and write font records, which are Core
 * Foundation dictionaries whose values are mostly decimal or plain text. Input records come from
 * SRecord, which builds a dictionary from key and text pairs and releases it with the scope, while
 * records made by the helpers themselves are released by hand. The comparison and classification
 * tests are tables: each row states a record and the answers expected from related helpers, so one
 * row pins down how those helpers differ on the same input. Null records, missing keys and values
 * that are not strings are part of the contract and yield false, an empty text or the caller's
 * fallback.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "GlyphSealSupport.h"

namespace
{
// A record of text values, released at the end of the test.
struct SRecord
{
    // Owned: the constructor creates it and the destructor releases it once. Do not copy an
    // SRecord, since both copies would release the same dictionary.
    CFMutableDictionaryRef ref;
    // The type callbacks make the dictionary retain its keys and values and compare keys by
    // content. A key listed twice keeps the later text, because CFDictionarySetValue replaces.
    explicit SRecord(const std::vector<std::pair<CFStringRef, const char*>>& values)
        : ref(CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks))
    {
        for (const auto& [key, text] : values)
        {
            CFStringRef value = CFStringCreateWithCString(nullptr, text, kCFStringEncodingUTF8);
            CFDictionarySetValue(ref, key, value);
            // The dictionary has retained the value by now, so the reference from the create call
            // has to be given back here or each text would leak.
            CFRelease(value);
        }
    }
    ~SRecord() { CFRelease(ref); }
};

std::string Text(CFStringRef string)
{
    // CFStringGetCStringPtr hands out an internal pointer without converting, and may return null
    // for a valid string. The "(none)" fallback turns that into a readable mismatch instead of
    // building a std::string from null. It suits the constant strings tested here, not strings in
    // general.
    const char* text = CFStringGetCStringPtr(string, kCFStringEncodingUTF8);
    return text == nullptr ? "(none)" : text;
}

TEST(GlyphSealSupportTest, KeysHaveTheirRecordTexts)
{
    // Pins the text behind each constant. Dictionary lookup goes by these characters, so a changed
    // spelling would miss values stored under the old one. Some texts differ from the constant's
    // name, such as "FontKind" and "ActivationStatus". The last three entries are texts used as
    // kind values rather than keys.
    const std::vector<std::pair<CFStringRef, const char*>> keys = {
        {kGM_PostScriptNameKey, "PostScriptName"},
        {kGM_KindKey, "FontKind"},
        {kGM_FoundryKey, "Foundry"},
        {kGM_VersionKey, "Version"},
        {kGM_KerningChecksumKey, "KerningChecksum"},
        {kGM_ChecksumKey, "Checksum"},
        {kGM_GlyphSeal_1_2_Key, "GlyphSeal_1.2_Checksum"},
        {kGM_OutlineFileSizeKey, "OutlineFileSize"},
        {kGM_OutlineFileNameKey, "OutlineFileName"},
        {kGM_FamilyKey, "Family"},
        {kGM_AssignedFamilyGroupIDKey, "AssignedFamilyID"},
        {kGM_AssignedFamilyGroupNameKey, "AssignedFamilyName"},
        {kGM_PrinterFontKey, "PrinterFont"},
        {kGM_KeywordsKey, "Keywords"},
        {kGM_PathKey, "Path"},
        {kGM_SourceDocumentName, "SourceDocumentName"},
        {kGM_SubDocumentsWithFontKey, "SubDocumentsWithFont"},
        {kGM_PossibleReplacementsKey, "PossibleReplacements"},
        {kGM_DatabaseIDKey, "DatabaseID"},
        {kGM_MatchedFontKey, "MatchedFont"},
        {kGM_ActivationStateKey, "ActivationStatus"},
        {kGM_WorkgroupIDKey, "WorkgroupID"},
        {kGM_WorkgroupNameKey, "WorkgroupName"},
        {kGM_WorkgroupTypeKey, "WorkgroupType"},
        {kGM_IsActiveKey, "IsActive"},
        {kGM_IsTempKey, "IsTemp"},
        {kGM_IsVaultKey, "IsVault"},
        {kGM_IsSystemKey, "IsSystem"},
        {kGM_IsLocalKey, "IsLocal"},
        {kGM_IsAutoActivatedKey, "IsAutoActivated"},
        {kAdobeXMPFontData_FamilyKey, "AdobeXMPFontData_Family"},
        {kAdobeXMPFontData_FaceKey, "AdobeXMPFontData_Face"},
        {kAdobeXMPFontData_TypeKey, "AdobeXMPFontData_Type"},
        {kAdobeXMPFontData_VersionStringKey, "AdobeXMPFontData_VersionString"},
        {kAdobeXMPFontData_CompositeKey, "AdobeXMPFontData_Composite"},
        {kAdobeXMPFontData_FontFileNameKey, "AdobeXMPFontData_FontFileName"},
        {kGM_Kind_OpenType, "OpenType"},
        {kGM_Kind_Postscript, "Postscript"},
        {kGM_Kind_TrueType, "TrueType"},
    };
    for (const auto& [key, text] : keys)
        EXPECT_EQ(Text(key), text);
}

TEST(GlyphSealSupportTest, NewRecordsHoldTheNameGivenOrNothing)
{
    // The create functions return a reference that the test owns; the loop at the end releases all
    // three.
    CFMutableDictionaryRef byName = GlyphSealSupport::CreateGlyphSealDictionary(CFSTR("Myriad-Roman"));
    ASSERT_NE(byName, nullptr);
    EXPECT_TRUE(GlyphSealSupport::IsPostScriptNameOnly(byName));
    EXPECT_EQ(GlyphSealSupport::GetStringValue(byName, kGM_PostScriptNameKey), "Myriad-Roman");
    CFMutableDictionaryRef byFamily = GlyphSealSupport::CreateGlyphSealDictionaryWithFamilyName(CFSTR("Myriad"));
    ASSERT_NE(byFamily, nullptr);
    // Exactly one entry: the family record carries no PostScript name, not even an empty one.
    EXPECT_EQ(CFDictionaryGetCount(byFamily), 1);
    EXPECT_EQ(GlyphSealSupport::GetStringValue(byFamily, kGM_FamilyKey), "Myriad");
    EXPECT_TRUE(GlyphSealSupport::FontRefContainsGlyphsealData(byFamily)) << "a family is identification data";
    // A null name is accepted and gives an empty dictionary, not a null result, so callers still
    // get a record they can fill.
    CFMutableDictionaryRef empty = GlyphSealSupport::CreateGlyphSealDictionary(nullptr);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(CFDictionaryGetCount(empty), 0);
    for (CFMutableDictionaryRef record : {byName, byFamily, empty})
    {
        // The record is mutable: the matching code adds to it.
        CFDictionarySetValue(record, kGM_IsActiveKey, CFSTR("1"));
        CFRelease(record);
    }
}

TEST(GlyphSealSupportTest, ValueComparisonsFollowLengthAndCaseRules)
{
    // The values differ from the texts searched for by a blank, by case or by surrounding
    // characters, so each row isolates one comparison rule.
    const SRecord record({{kGM_IsActiveKey, " 1"},
                          {kGM_IsTempKey, "1"},
                          {kGM_FoundryKey, "adobe"},
                          {kGM_KindKey, "opentype - tt"},
                          {kGM_VersionKey, "Version 2.0"}});
    const SRecord openTypePS({{kGM_KindKey, "OpenType - PS"}});
    const SRecord trueType({{kGM_KindKey, "TrueType"}});
    // Starts empty because the SRecord constructor can only store strings; the boolean is then put
    // in directly to get a value of the wrong type.
    const SRecord notText({});
    CFDictionarySetValue(notText.ref, kGM_FoundryKey, kCFBooleanTrue);

    // One lookup with two expected answers: "is" for KeyValueIs, which compares the whole value,
    // and "contains" for KeyValueContains, which accepts the text anywhere in it.
    struct SCase
    {
        const char* what;
        CFDictionaryRef record;
        CFStringRef key;
        CFStringRef text;
        bool is;
        bool contains;
    };
    // Both comparisons ignore case. For the value " 1" and the text "1" the lengths are 2 and 1,
    // so the whole comparison fails while the search succeeds. With "1" and "10" the text is
    // longer than the value and both fail. A null record, key or text gives false from both.
    const SCase cases[] = {
        {"a leading space makes the lengths differ", record.ref, kGM_IsActiveKey, CFSTR("1"), false, true},
        {"the same text", record.ref, kGM_IsTempKey, CFSTR("1"), true, true},
        {"the foundry in lower case", record.ref, kGM_FoundryKey, CFSTR("Adobe"), true, true},
        {"OpenType inside a lower-case kind", record.ref, kGM_KindKey, kGM_Kind_OpenType, false, true},
        {"OpenType inside the PS kind", openTypePS.ref, kGM_KindKey, kGM_Kind_OpenType, false, true},
        {"TrueType is no OpenType", trueType.ref, kGM_KindKey, kGM_Kind_OpenType, false, false},
        {"TrueType whole, ignoring case", trueType.ref, kGM_KindKey, CFSTR("truetype"), true, true},
        {"a text longer than the value", record.ref, kGM_IsTempKey, CFSTR("10"), false, false},
        {"a missing key", record.ref, kGM_FamilyKey, CFSTR("Myriad"), false, false},
        {"a value that is no string", notText.ref, kGM_FoundryKey, CFSTR("Adobe"), false, false},
        {"no record", nullptr, kGM_FoundryKey, CFSTR("Adobe"), false, false},
        {"no key", record.ref, nullptr, CFSTR("1"), false, false},
        {"no text", record.ref, kGM_IsTempKey, nullptr, false, false},
    };
    for (const SCase& c : cases)
    {
        EXPECT_EQ(GlyphSealSupport::KeyValueIs(c.record, c.key, c.text), c.is) << c.what;
        EXPECT_EQ(GlyphSealSupport::KeyValueContains(c.record, c.key, c.text), c.contains) << c.what;
    }
}

TEST(GlyphSealSupportTest, RecordKindsAreToldByTheirKeys)
{
    // A record's contents with the answer expected from each of the three classifiers. They are
    // not complements: a record may get false from all of them.
    struct SCase
    {
        const char* what;
        std::vector<std::pair<CFStringRef, const char*>> values;
        bool postScriptNameOnly;
        bool identificationData;
        bool xmpData;
    };
    // A database id next to the name ends "name only" without counting as identification data, so
    // that row is false throughout. An outline file name or the host's face alone is likewise not
    // enough for any class. Kind, foundry and version appear together, so that row fixes only
    // their combined result.
    const std::vector<SCase> cases = {
        {"an empty record", {}, false, false, false},
        {"a bare PostScript name", {{kGM_PostScriptNameKey, "A"}}, true, false, false},
        {"a name and its family", {{kGM_PostScriptNameKey, "A"}, {kGM_FamilyKey, "F"}}, false, true, false},
        {"a name and its database id", {{kGM_PostScriptNameKey, "A"}, {kGM_DatabaseIDKey, "7"}}, false, false, false},
        {"the printer font", {{kGM_PrinterFontKey, "P"}}, false, true, false},
        {"a first-generation checksum", {{kGM_ChecksumKey, "12"}}, false, true, false},
        {"a 1.2 checksum", {{kGM_GlyphSeal_1_2_Key, "12"}}, false, true, false},
        {"a kerning checksum", {{kGM_KerningChecksumKey, "12"}}, false, true, false},
        {"an outline size", {{kGM_OutlineFileSizeKey, "12"}}, false, true, false},
        {"kind, foundry, version",
         {{kGM_KindKey, "K"}, {kGM_FoundryKey, "F"}, {kGM_VersionKey, "1"}},
         false,
         true,
         false},
        {"only an outline file name", {{kGM_OutlineFileNameKey, "a.pfb"}}, false, false, false},
        {"the host's family", {{kAdobeXMPFontData_FamilyKey, "F"}}, false, false, true},
        {"the host's type", {{kAdobeXMPFontData_TypeKey, "T"}}, false, false, true},
        {"the host's version", {{kAdobeXMPFontData_VersionStringKey, "1"}}, false, false, true},
        {"the host's face alone", {{kAdobeXMPFontData_FaceKey, "Bold"}}, false, false, false},
    };
    for (const SCase& c : cases)
    {
        // Built anew for each row and released at the end of the iteration, so no keys carry over
        // from one row to the next.
        const SRecord record(c.values);
        EXPECT_EQ(GlyphSealSupport::IsPostScriptNameOnly(record.ref), c.postScriptNameOnly) << c.what;
        EXPECT_EQ(GlyphSealSupport::FontRefContainsGlyphsealData(record.ref), c.identificationData) << c.what;
        EXPECT_EQ(GlyphSealSupport::FontRefContainsXMPData(record.ref), c.xmpData) << c.what;
    }
    // A null record belongs to no class; callers may ask without checking first.
    EXPECT_FALSE(GlyphSealSupport::IsPostScriptNameOnly(nullptr));
    EXPECT_FALSE(GlyphSealSupport::FontRefContainsGlyphsealData(nullptr));
    EXPECT_FALSE(GlyphSealSupport::FontRefContainsXMPData(nullptr));
}

TEST(GlyphSealSupportTest, DecimalValuesReadAndWriteAsText)
{
    // 4294967295 is the largest unsigned 32-bit value; squeezed through a signed 32-bit integer it
    // would come back as -1. The blank in " 1" is skipped when read as a number, although
    // KeyValueIs treats " 1" and "1" as different.
    const SRecord record({{kGM_DatabaseIDKey, "4294967295"},
                          {kGM_WorkgroupIDKey, "-2"},
                          {kGM_IsActiveKey, " 1"},
                          {kGM_FamilyKey, "Myriad"}});
    CFDictionarySetValue(record.ref, kGM_IsTempKey, kCFBooleanTrue);
    EXPECT_EQ(GlyphSealSupport::GetDecimalValue(record.ref, kGM_DatabaseIDKey), 4294967295L)
        << "ids and checksums are unsigned 32-bit";
    EXPECT_EQ(GlyphSealSupport::GetDecimalValue(record.ref, kGM_WorkgroupIDKey), -2);
    EXPECT_EQ(GlyphSealSupport::GetDecimalValue(record.ref, kGM_IsActiveKey), 1);
    // The third argument is the fallback. Using -1 tells "nothing readable" apart from a stored 0,
    // and the same fallback covers text without a number, a value that is no string and an absent
    // key.
    EXPECT_EQ(GlyphSealSupport::GetDecimalValue(record.ref, kGM_FamilyKey, -1), -1) << "no number";
    EXPECT_EQ(GlyphSealSupport::GetDecimalValue(record.ref, kGM_IsTempKey, -1), -1) << "no string";
    EXPECT_EQ(GlyphSealSupport::GetDecimalValue(record.ref, kGM_PathKey, -1), -1) << "absent";
    EXPECT_EQ(GlyphSealSupport::GetDecimalValue(nullptr, kGM_PathKey, 5), 5);

    // The key is absent beforehand, so this covers adding a value; the sign is kept in the stored
    // text.
    ASSERT_TRUE(GlyphSealSupport::SetDecimalValue(record.ref, kGM_ActivationStateKey, -2));
    EXPECT_EQ(GlyphSealSupport::GetStringValue(record.ref, kGM_ActivationStateKey), "-2");
    // The key already holds "4294967295", so this covers replacing: the result is "17" with
    // nothing left of the longer text.
    ASSERT_TRUE(GlyphSealSupport::SetDecimalValue(record.ref, kGM_DatabaseIDKey, 17));
    EXPECT_EQ(GlyphSealSupport::GetStringValue(record.ref, kGM_DatabaseIDKey), "17") << "replaced";
    EXPECT_FALSE(GlyphSealSupport::SetDecimalValue(nullptr, kGM_DatabaseIDKey, 1));
    EXPECT_EQ(GlyphSealSupport::GetStringValue(record.ref, kGM_IsTempKey), "") << "no string, no text";
}
}  // namespace
