/*
 * Pins the exact strings and enum conversions of GFontManagerConstants through its static getters,
 * with no fixture or shared state. The conversion tests cover both directions where they exist,
 * and include inputs that have no counterpart. The fallbacks differ from one conversion to the
 * next: an empty string, an "Invalid" word or value, or the input itself.
 */
#include <gtest/gtest.h>

#include "GFontManagerConstants.h"

typedef GFontManagerConstants C;

TEST(GFontManagerConstantsTest, ProtocolWordsAreSpelledExactly)
{
    const struct
    {
        // Held as std::string, so the comparison with the expected literal is by content and not
        // by pointer.
        std::string actual;
        const char* expected;
    } cases[] = {
        {C::GetMessageActionString_activateFonts(), "activateFonts"},
        {C::GetMessage_RefreshActivatedFonts(), "refreshActivatedFonts"},
        {C::GetMessageActionString_repairAllMissingFonts(), "repairAllMissingFonts"},
        {C::GetTaskID_RefreshFonts(), "RefreshFontsTask"},
        {C::GetOptionsKeyString_systemOverride(), "system-override"},
        {C::GetOptionsKeyString_includeDisplayNameInConflicts(), "include-display-conflict"},
        {C::GetMessageDataKeyString_acquireFontFaceAssets_fontFaceID(), "fontFaceID"},
        {C::GetNotificationName_FamilyGroupActivationChange(),
         "notification.activation-change-family-group"},
        {C::GetNotificationName_CorruptedFontNeedToRestartComputer(),
         "notification.CorruptedFontNeedToRestartComputer"},
        {C::GetNotificationDataKey_ClassificationID(), "ClassificationID"},
        {C::GetDefaultLibraryNameStr(), "Font Library (LOCALIZE ME)"},
        {C::GetDefaultSmartSearchName_AutoActivatedFonts(), "Auto-Activated Fonts (LOCALIZE ME)"},
        {C::GetDefaultSmartSearchName_RecentlyAddedFonts(), "Recently Added Fonts (LOCALIZE ME)"},
        {C::GetErrorDataKey_lintGlyphSealChecksum(), "glyphseal"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.actual);
    EXPECT_EQ(255u, C::kMaxActivationPath_Win);
}

TEST(GFontManagerConstantsTest, ActivationModeWordsConvertBothWays)
{
    // Upper case is accepted here, unlike in the font type words below.
    EXPECT_EQ(kActivationMode_pluginAuto, C::GetActivationModeForString("PLUGIN-AUTO"));
    EXPECT_EQ(kActivationMode_system, C::GetActivationModeForString("system"));
    EXPECT_EQ(kActivationMode_invalid, C::GetActivationModeForString("Invalid"));
    EXPECT_EQ(kActivationMode_invalid, C::GetActivationModeForString(""));
    // "missing" is not a known word, in line with the empty string that the missing mode gives
    // below. Unknown words, the empty string and "Invalid" all give the same result, so a caller
    // cannot tell them apart.
    EXPECT_EQ(kActivationMode_invalid, C::GetActivationModeForString("missing"));
    EXPECT_EQ("invalid", C::GetStringForActivationMode(kActivationMode_invalid));
    EXPECT_EQ("server-permanent", C::GetStringForActivationMode(kActivationMode_serverPermanent));
    EXPECT_EQ("", C::GetStringForActivationMode(kActivationMode_missing));
    // A mode without a word gives an empty string, not "invalid", so converting it to text and
    // back yields kActivationMode_invalid.
    EXPECT_EQ("", C::GetStringForActivationMode(kActivationMode_designPluginAuto));
    EXPECT_EQ("mixed-active", C::GetStringForActivationState(kActivationState_MixedActive));
    EXPECT_EQ("", C::GetStringForActivationState(kActivationState_AllMissing));
}

TEST(GFontManagerConstantsTest, FontTypesConvertExactly)
{
    EXPECT_EQ("OpenType - TT", C::GetStringForFontType(kFontType_OpenTypeTrueType));
    EXPECT_EQ("Invalid", C::GetStringForFontType(kFontType_Invalid));
    // The number 12 gets the same word as kFontType_Invalid.
    EXPECT_EQ("Invalid", C::GetStringForFontType(static_cast<EFontType>(12)));
    // Unknown has its own word, "--", and is distinct from Invalid.
    EXPECT_EQ(kFontType_Unknown, C::GetFontTypeForString("--"));
    EXPECT_EQ(kFontType_TrueTypeCollection, C::GetFontTypeForString("TrueType Collection"));
    // Case matters: "truetype" is not taken for "TrueType".
    EXPECT_EQ(kFontType_Invalid, C::GetFontTypeForString("truetype"));
    EXPECT_EQ(kFontType_Invalid, C::GetFontTypeForString("Invalid"));
    EXPECT_EQ("OTPS", C::GetShortFontTypeString("OpenType - PS"));
    EXPECT_EQ("TTC", C::GetShortFontTypeString("TrueType Collection"));
    EXPECT_EQ("CID", C::GetShortFontTypeString("CID"));
    // Text that is no font type name comes back unchanged rather than as "Invalid" or empty.
    EXPECT_EQ("tt", C::GetShortFontTypeString("tt"));
}

TEST(GFontManagerConstantsTest, SystemSetsFollowTheFontFolderLocations)
{
    EXPECT_EQ("Other", C::GetStringSetNameForFontLocation(kLocationType_SystemUnknown));
    EXPECT_EQ("System", C::GetStringSetNameForFontLocation(kLocationType_System));
    // The vault is not a system folder, so there is no set name for it.
    EXPECT_EQ("Invalid", C::GetStringSetNameForFontLocation(kLocationType_Vault));
    EXPECT_EQ(kSetType_System, C::GetSetTypeForFontLocation(kLocationType_System));
    EXPECT_EQ(kSetType_SystemUser, C::GetSetTypeForFontLocation(kLocationType_SystemUser));
    // The set type falls back differently from the name: the vault gives SystemUnknown here, but
    // "Invalid" rather than "Other" above.
    EXPECT_EQ(kSetType_SystemUnknown, C::GetSetTypeForFontLocation(kLocationType_Vault));
}
