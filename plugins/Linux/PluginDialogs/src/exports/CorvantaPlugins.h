/* The plug-in dialog library libCorvantaPlugins.so: the dialogs, texts and
 * shared preferences of every host plug-in. The plug-in core opens it at run
 * time and binds these names; every function is called on the host's main
 * thread. Strings, dictionaries and arrays are cf-lite's CoreFoundation
 * values. A result marked "owned" is released by the caller. */

#ifndef CORVANTA_PLUGINS_H
#define CORVANTA_PLUGINS_H

#include <stdbool.h>
#include <stdint.h>

#include "CoreFoundationLite.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CPF_EXPORT __attribute__((visibility("default")))

/* Keys of the initialisation properties. */
CPF_EXPORT extern const CFStringRef kProperties_HostAppName;          /* "HostApp" */
CPF_EXPORT extern const CFStringRef kProperties_PluginVersion;        /* "PluginVersion" */
CPF_EXPORT extern const CFStringRef kProperties_FontManagerBundleName; /* "FontManager" */
CPF_EXPORT extern const CFStringRef kProperties_FrameworkURL;         /* "FrameworkURL" */
/* true or non-zero: the host runs with nobody to answer (no dialog of the plug-in's own waits) */
CPF_EXPORT extern const CFStringRef kProperties_HostIsHeadless;       /* "HostIsHeadless" */

/* Product families and host names (CPFHostApps.def). */
CPF_EXPORT extern const CFStringRef kProductFamily_AfterEffects;
CPF_EXPORT extern const CFStringRef kProductFamily_Illustrator;
CPF_EXPORT extern const CFStringRef kProductFamily_InDesign;
CPF_EXPORT extern const CFStringRef kProductFamily_InCopy;
CPF_EXPORT extern const CFStringRef kProductFamily_InDesignServer;
CPF_EXPORT extern const CFStringRef kProductFamily_Quark;
CPF_EXPORT extern const CFStringRef kProductFamily_Photoshop;
#define CPF_HOST(suffix, value, family) CPF_EXPORT extern const CFStringRef kHostApp_##suffix;
#define CPF_HOST_UNMAPPED(suffix, value) CPF_EXPORT extern const CFStringRef kHostApp_##suffix;
#include "CPFHostApps.def"
#undef CPF_HOST
#undef CPF_HOST_UNMAPPED

/* Placeholders that texts and dialogs carry. */
CPF_EXPORT extern const CFStringRef kReplaceableToken_FontManager;         /* "[FONT_MANAGER]" */
CPF_EXPORT extern const CFStringRef kReplaceableToken_FontManagerModifier; /* "[FONT_MANAGER_MODIFIER]" */
CPF_EXPORT extern const CFStringRef kReplaceableToken_HostApp;             /* "[host app]" */
CPF_EXPORT extern const CFStringRef kReplaceableToken_HostAppFamily;       /* "[HOST_APP_FAMILY]" */
CPF_EXPORT extern const CFStringRef kVDPluginBundleName;       /* "VeridanePlugin" */
CPF_EXPORT extern const CFStringRef kTRLumeraPluginBundleName; /* "TressoryLumeraPlugin" */

CPF_EXPORT extern const CFStringRef kCPFBundleIdentifier;       /* "com.corvanta.fontplugins" */
CPF_EXPORT extern const CFStringRef kInterfaceBundleIdentifier; /* "com.corvanta.FontManagement.plugin-interface" */
CPF_EXPORT extern const CFStringRef kButtonText_OK;
CPF_EXPORT extern const CFStringRef kButtonText_Cancel;
CPF_EXPORT extern const CFStringRef kButtonText_Yes;
CPF_EXPORT extern const CFStringRef kButtonText_No;

/* Preference keys (CPFPreferenceKeys.def). */
#define CPF_PREFERENCE(constant, key, type, serverDefault, otherDefault) \
    CPF_EXPORT extern const CFStringRef kPreferences_##constant;
#include "CPFPreferenceKeys.def"
#undef CPF_PREFERENCE

/* Command-box and library-choice content. */
CPF_EXPORT extern const CFStringRef kActionButtonsEnabledKey; /* "ButtonsEnabled" */
CPF_EXPORT extern const CFStringRef kIsOnlineKey;             /* "IsOnline" */
CPF_EXPORT extern const CFStringRef kWorkgroupsKey;           /* "Workgroups" */
CPF_EXPORT extern const CFStringRef kWorkgroupNameKey;        /* "WorkgroupName" */
CPF_EXPORT extern const CFStringRef kWorkgroupIDKey;          /* "WorkgroupID" */
CPF_EXPORT extern const CFStringRef kCurrentWorkgroupID;      /* "CurrentWorkgroupID" */
CPF_EXPORT extern const CFStringRef kIsLocalPersonal;         /* "IsLocalPersonal" */
CPF_EXPORT extern const int32_t kAllWorkgroupsID;             /* -2 */

/* Font-record keys, shared with the plug-in core. */
CPF_EXPORT extern const char* const kGM_PostScriptNameKey;
CPF_EXPORT extern const char* const kGM_KindKey;
CPF_EXPORT extern const char* const kGM_FoundryKey;
CPF_EXPORT extern const char* const kGM_VersionKey;
CPF_EXPORT extern const char* const kGM_KerningChecksumKey;
CPF_EXPORT extern const char* const kGM_ChecksumKey;
CPF_EXPORT extern const char* const kGM_OutlineFileSizeKey;
CPF_EXPORT extern const char* const kGM_OutlineFileNameKey;
CPF_EXPORT extern const char* const kGM_FamilyKey;
CPF_EXPORT extern const char* const kGM_PrinterFontKey;
CPF_EXPORT extern const char* const kGM_KeywordsKey;
CPF_EXPORT extern const char* const kGM_PathKey;
CPF_EXPORT extern const char* const kGM_PossibleReplacementsKey;
CPF_EXPORT extern const char* const kGM_DatabaseIDKey;
CPF_EXPORT extern const char* const kGM_MatchedFontKey;
CPF_EXPORT extern const char* const kGM_IsActiveKey;
CPF_EXPORT extern const char* const kGM_IsTempKey;
CPF_EXPORT extern const char* const kGM_IsVaultKey;
CPF_EXPORT extern const char* const kGM_IsSystemKey;
CPF_EXPORT extern const char* const kGM_IsAutoActivatedKey;

/* The library's state: the caller's properties (changed by
 * CPFSetHostDetails), the family and host name chosen at initialisation and
 * the family's default preferences; empty or NULL before. */
CPF_EXPORT extern CFMutableDictionaryRef properties;
CPF_EXPORT extern CFStringRef kProductFamily;
CPF_EXPORT extern CFStringRef kProductHostAppName;
CPF_EXPORT extern CFDictionaryRef kDefaultPreferences;

/* Initialisation, versions, texts. */
CPF_EXPORT int CPFIsVersionCompatible(CFStringRef version);
CPF_EXPORT int CPFInitializeFramework(CFDictionaryRef initProperties);
CPF_EXPORT int CPFSetHostDetails(CFDictionaryRef details);
CPF_EXPORT CFStringRef CPFGetFrameworkVersion(void);
CPF_EXPORT CFStringRef GetInterfaceFrameworkVersion(void);
CPF_EXPORT CFStringRef CPFGetCopyrightString(void);
CPF_EXPORT int FillInPlaceholders(CFMutableStringRef text, CFStringRef* iconPath, CFStringRef* domainStem);
CPF_EXPORT CFMutableStringRef CPFLocalizedString(CFStringRef key);
CPF_EXPORT CFMutableStringRef CPFLocalizedStringCocoa(CFStringRef key);

/* Preferences of the family's domain. */
CPF_EXPORT bool CPFGetPreferenceForKey(CFStringRef key);
CPF_EXPORT int32_t CPFGetLongPreferenceForKey(CFStringRef key);
CPF_EXPORT CFStringRef CPFGetStringPreferenceForKey(CFStringRef key);
CPF_EXPORT void CPFSetPreferenceForKey(CFStringRef key, bool value);
CPF_EXPORT void CPFSetLongPreferenceForKey(CFStringRef key, int32_t value);
CPF_EXPORT void CPFSetStringPreferenceForKey(CFStringRef key, CFStringRef value);
CPF_EXPORT bool CPFDoPreferencesExist(void);
/* The preferences dialog over a working copy of the domain (or of the
 * defaults); OK writes the copy into the domain, Cancel leaves it. */
CPF_EXPORT void CPFShowPreferences(void);

/* Dialogs. Each is shown by the dialog program beside the library while the
 * calling thread waits. */
/* A message box: type 1 OK and Cancel, 2 Yes and No, 3 Yes, No and Cancel,
 * kCPFMessageBoxNotice a single OK that comes up without the caller waiting
 * for it (a notice whose answer changes nothing), any other a single OK. */
enum { kCPFMessageBoxNotice = 4 };
CPF_EXPORT int CPFShowMessageBox(CFStringRef headerKey, CFStringRef descriptionKey, unsigned int type);
/* Called every 20 ms while a dialog is open, so that the host keeps painting;
 * NULL removes it. The pump must not run the caller's own idle work. */
/* The resolve-fonts dialog: each chosen candidate is stored as the record's
 * "MatchedFont", which is removed from a font skipped or a dialog cancelled;
 * a dialog that cannot be shown leaves the records as they were. */
CPF_EXPORT void CPFShowResolveFonts(CFArrayRef problemFonts);
/* Lists of font records by PostScript name; details holds "FontNames". */
CPF_EXPORT void CPFShowRestrictedFonts(CFArrayRef fonts);
CPF_EXPORT void CPFShowMissingFonts(CFDictionaryRef details);
/* The command box over content ("Workgroups", "CurrentWorkgroupID",
 * "ButtonsEnabled", "IsOnline"): the tag of the command chosen, -1 when
 * closed without one, 0 when it cannot be shown; *workgroupID receives the
 * library selected (untouched when none). */
CPF_EXPORT int CPFShowCommandBox(CFDictionaryRef content, int32_t* workgroupID);
/* The online state for the open command box; nothing without one. */
CPF_EXPORT void CPFSetIsOnline(bool isOnline);
/* The one-string question: 1 with the text entered in *result (owned), else
 * 0 with *result null. The first two arguments are not used. */
CPF_EXPORT int CPFAskForOneString(CFStringRef unused1, CFStringRef unused2, CFStringRef initialText,
                                  CFStringRef* result);
/* The library choice over dictionaries with "WorkgroupName": the name
 * chosen (owned), or NULL. */
CPF_EXPORT CFStringRef CPFShowSelectWorkgroup(CFArrayRef workgroups);
/* Brings an open library choice to the front. */
CPF_EXPORT void CPFForceSelectWorkgroupWindowToFront(void);
/* The about box with the caller's "PluginVersion" and the library's versions. */
CPF_EXPORT void CPFShowAboutBox(void);
/* The progress window: shown without waiting, on screen only once an
 * update comes more than 1.5 s after it; hiding ends it. */
CPF_EXPORT void CPFShowProgress(CFDictionaryRef progress);
CPF_EXPORT void CPFUpdateProgress(CFDictionaryRef progress);
CPF_EXPORT void CPFHideProgress(void);
typedef void (*CPFHostEventPump)(void* context);
CPF_EXPORT void CPFSetHostEventPump(CPFHostEventPump pump, void* context);

/* Writes "Caught Exception: " and the description of an exception the
 * caller caught to the session log. */
CPF_EXPORT void ShowExceptionErrorMessage(CFStringRef description);

/* The plug-in core's trace functions; the library's own trace lines go
 * through them and are discarded. */
CPF_EXPORT extern int gIndentationLevel;
CPF_EXPORT void OutputSimpleDebugString(const char* text);
CPF_EXPORT void OutputFormattedDebugString(const char* format, ...);
CPF_EXPORT void OutputIndentedAndFormattedString(const char* format, ...);
CPF_EXPORT void InitLogging(const char* name);
CPF_EXPORT void StartLogging(void);
CPF_EXPORT void StopLogging(void);
CPF_EXPORT void ReleaseModeHeapCheck(void);

#ifdef __cplusplus
}
#endif

#endif /* CORVANTA_PLUGINS_H */
