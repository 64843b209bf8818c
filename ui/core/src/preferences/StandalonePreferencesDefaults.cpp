/*
 * Carries one older string setting over to its boolean successor, registers fallback values for
 * the application's settings, and gives typed access to the missing-fonts alert flag. Migration
 * comes before registration and asks for stored values, so the fallback registered afterwards is
 * not what it tests. Reads and writes go through the same standard store.
 */
#include "StandalonePreferencesDefaults.h"

#include "GUserDefaults.h"

const char* const StandalonePreferencesDefaults::kFontActivationConflictOverrideKey = "kFontActivationConflictOverride";
const char* const StandalonePreferencesDefaults::kNotifyFontConflictKey = "kNotifyFontConflict";
const char* const StandalonePreferencesDefaults::kSuppressMissingFontsAlertKey = "SuppressMissingFontsAlert";
const char* const StandalonePreferencesDefaults::kLibraryIDToAddViaDockKey = "LibraryIDToAddViaDock";
const char* const StandalonePreferencesDefaults::kFontsTableShowingFamiliesKey =
    "kFontsTableShowingFamiliesPreferenceKey";
const char* const StandalonePreferencesDefaults::kShowFirstLaunchWizardKey = "showFirstLaunchWizard";
const char* const StandalonePreferencesDefaults::kWizardPageKey = "WizardPage";
const char* const StandalonePreferencesDefaults::kOldConflictKey = "kFontActivationCoflictKey";
const char* const StandalonePreferencesDefaults::kOldKeepCurrentActive =
    "kFontActivationConflict_KeepCurrentFontActive";

void StandalonePreferencesDefaults::registerDefaults()
{
    GUserDefaults& defaults = GUserDefaults::Standard();
    // A stored new value wins, and the old key is then neither read nor removed. Otherwise the old
    // string "kFontActivationConflict_KeepCurrentFontActive" becomes false and any other string
    // becomes true. Removing the old key afterwards leaves nothing to migrate at the next launch.
    if (!defaults.HasStoredValue(kFontActivationConflictOverrideKey) && defaults.HasStoredValue(kOldConflictKey))
    {
        const std::string old = defaults.GetString(kOldConflictKey);
        (void)defaults.SetBool(kFontActivationConflictOverrideKey, old != kOldKeepCurrentActive);
        (void)defaults.Remove(kOldConflictKey);
    }

    GDictionary registered;
    // True agrees with what the migration writes for any old string except the keep-current one.
    registered.Set(kFontActivationConflictOverrideKey, GDictValue::Bool(true));
    registered.Set(kNotifyFontConflictKey, GDictValue::Bool(false));
    registered.Set(kSuppressMissingFontsAlertKey, GDictValue::Bool(false));
    registered.Set(kLibraryIDToAddViaDockKey, GDictValue::Int32(0));
    registered.Set(kFontsTableShowingFamiliesKey, GDictValue::Bool(true));
    registered.Set(kShowFirstLaunchWizardKey, GDictValue::Bool(true));
    registered.Set(kWizardPageKey, GDictValue::Int32(0));
    defaults.RegisterDefaults(registered);
}

bool StandalonePreferencesDefaults::shouldSuppressMissingFontsAlert()
{
    return GUserDefaults::Standard().GetBool(kSuppressMissingFontsAlertKey);
}

void StandalonePreferencesDefaults::setSuppressMissingFontsAlert(bool suppress)
{
    (void)GUserDefaults::Standard().SetBool(kSuppressMissingFontsAlertKey, suppress);
}
