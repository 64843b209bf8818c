// The exported constants of the library.

#include "CorvantaPlugins.h"

// A const at namespace scope has internal linkage in C++ unless an earlier declaration says
// extern, and the extern "C" braces do not change that. The declarations must therefore come
// before these definitions.
extern "C"
{
    // Initialize needs both HostApp and PluginVersion: with either one missing it answers 1 and
    // sets no family.
    const CFStringRef kProperties_HostAppName = CFSTR("HostApp");
    const CFStringRef kProperties_PluginVersion = CFSTR("PluginVersion");
    const CFStringRef kProperties_FontManagerBundleName = CFSTR("FontManager");
    const CFStringRef kProperties_FrameworkURL = CFSTR("FrameworkURL");
    // Counts as set when the value is kCFBooleanTrue or a number other than 0; a string such as
    // "1" does not count.
    const CFStringRef kProperties_HostIsHeadless = CFSTR("HostIsHeadless");

    const CFStringRef kProductFamily_AfterEffects = CFSTR("AfterEffects");
    const CFStringRef kProductFamily_Illustrator = CFSTR("Illustrator");
    const CFStringRef kProductFamily_InDesign = CFSTR("InDesign");
    const CFStringRef kProductFamily_InCopy = CFSTR("InCopy");
    const CFStringRef kProductFamily_InDesignServer = CFSTR("InDesignServer");
    const CFStringRef kProductFamily_Quark = CFSTR("Quark");
    const CFStringRef kProductFamily_Photoshop = CFSTR("Photoshop");
// Both macros must exist before the list is included. The family argument is dropped here, so an
// entry CPF_HOST(Demo, "Demo App", x) becomes kHostApp_Demo = CFSTR("Demo App").
#define CPF_HOST(suffix, value, family) const CFStringRef kHostApp_##suffix = CFSTR(value);
#define CPF_HOST_UNMAPPED(suffix, value) const CFStringRef kHostApp_##suffix = CFSTR(value);
#include "CPFHostApps.def"
#undef CPF_HOST
#undef CPF_HOST_UNMAPPED

    const CFStringRef kReplaceableToken_FontManager = CFSTR("[FONT_MANAGER]");
    const CFStringRef kReplaceableToken_FontManagerModifier = CFSTR("[FONT_MANAGER_MODIFIER]");
    // Lower case, unlike the tokens around it; a case-sensitive search needs exactly this
    // spelling.
    const CFStringRef kReplaceableToken_HostApp = CFSTR("[host app]");
    const CFStringRef kReplaceableToken_HostAppFamily = CFSTR("[HOST_APP_FAMILY]");
    const CFStringRef kVDPluginBundleName = CFSTR("VeridanePlugin");
    const CFStringRef kTRLumeraPluginBundleName = CFSTR("TressoryLumeraPlugin");

    const CFStringRef kCPFBundleIdentifier = CFSTR("com.corvanta.fontplugins");
    // GetInterfaceFrameworkVersion looks for a loaded module whose CFBundleIdentifier equals this
    // text exactly.
    const CFStringRef kInterfaceBundleIdentifier = CFSTR("com.corvanta.FontManagement.plugin-interface");
    const CFStringRef kButtonText_OK = CFSTR("OK");
    const CFStringRef kButtonText_Cancel = CFSTR("Cancel");
    const CFStringRef kButtonText_Yes = CFSTR("Yes");
    const CFStringRef kButtonText_No = CFSTR("No");

// Takes only the name and the key text from each entry; the kind and the two defaults are ignored
// in this expansion.
#define CPF_PREFERENCE(constant, key, kind, serverDefault, otherDefault) \
    const CFStringRef kPreferences_##constant = CFSTR(key);
#include "CPFPreferenceKeys.def"
#undef CPF_PREFERENCE

    const CFStringRef kActionButtonsEnabledKey = CFSTR("ButtonsEnabled");
    const CFStringRef kIsOnlineKey = CFSTR("IsOnline");
    const CFStringRef kWorkgroupsKey = CFSTR("Workgroups");
    const CFStringRef kWorkgroupNameKey = CFSTR("WorkgroupName");
    const CFStringRef kWorkgroupIDKey = CFSTR("WorkgroupID");
    const CFStringRef kCurrentWorkgroupID = CFSTR("CurrentWorkgroupID");
    const CFStringRef kIsLocalPersonal = CFSTR("IsLocalPersonal");
    const int32_t kAllWorkgroupsID = -2;

    // These are C strings, so a CFDictionary call needs a CFString made from them first, as
    // StoreMatches does with kGM_MatchedFontKey.
    const char* const kGM_PostScriptNameKey = "PostScriptName";
    const char* const kGM_KindKey = "FontKind";
    const char* const kGM_FoundryKey = "Foundry";
    const char* const kGM_VersionKey = "Version";
    const char* const kGM_KerningChecksumKey = "KerningChecksum";
    const char* const kGM_ChecksumKey = "Checksum";
    const char* const kGM_OutlineFileSizeKey = "OutlineFileSize";
    const char* const kGM_OutlineFileNameKey = "OutlineFileName";
    const char* const kGM_FamilyKey = "Family";
    const char* const kGM_PrinterFontKey = "PrinterFont";
    const char* const kGM_KeywordsKey = "Keywords";
    const char* const kGM_PathKey = "Path";
    const char* const kGM_PossibleReplacementsKey = "PossibleReplacements";
    const char* const kGM_DatabaseIDKey = "DatabaseID";
    // Holds the entry of PossibleReplacements that the user chose. With three candidates, answer 2
    // stores the third, while -1 or 3 removes the key.
    const char* const kGM_MatchedFontKey = "MatchedFont";
    const char* const kGM_IsActiveKey = "IsActive";
    const char* const kGM_IsTempKey = "IsTemp";
    const char* const kGM_IsVaultKey = "IsVault";
    const char* const kGM_IsSystemKey = "IsSystem";
    const char* const kGM_IsAutoActivatedKey = "IsAutoActivated";
}
