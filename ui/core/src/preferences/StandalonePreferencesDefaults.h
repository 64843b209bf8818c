#pragma once

// StandalonePreferencesDefaults: the application's own user defaults, as
// registered before any window exists, and the one older key migrated then.
// The general preferences pane and the missing-fonts handling read the
// alert flag through it. Main thread, once per launch before any window.

#include <string>

class StandalonePreferencesDefaults
{
public:
    static const char* const kFontActivationConflictOverrideKey;  // "kFontActivationConflictOverride"
    static const char* const kNotifyFontConflictKey;              // "kNotifyFontConflict"
    static const char* const kSuppressMissingFontsAlertKey;       // "SuppressMissingFontsAlert"
    static const char* const kLibraryIDToAddViaDockKey;           // "LibraryIDToAddViaDock"
    static const char* const kFontsTableShowingFamiliesKey;       // "kFontsTableShowingFamiliesPreferenceKey"
    static const char* const kShowFirstLaunchWizardKey;           // "showFirstLaunchWizard"
    static const char* const kWizardPageKey;                      // "WizardPage"
    // The older string key and its value that kept the current font active.
    static const char* const kOldConflictKey;        // "kFontActivationCoflictKey"
    static const char* const kOldKeepCurrentActive;  // "kFontActivationConflict_KeepCurrentFontActive"

    // Migrates the older key (only while the new one holds no stored value),
    // then registers the seven defaults.
    static void registerDefaults();
    static bool shouldSuppressMissingFontsAlert();
    static void setSuppressMissingFontsAlert(bool suppress);
};
