#pragma once

// CPFInterface: the core's one binding to the dialog library CorvantaPlugins
// (its dialogs, localised texts and the plug-ins' preferences). The
// constructor finds the library once, in this order: the plug-in's private
// Frameworks folder; "PluginFiles/CorvantaPlugins.framework" in the running
// agent's folder (launching the agent from its launch-info file when none
// runs, and looking once more at once); the system-wide Frameworks folder.
// It binds the 25 functions of CPFFunctions.def, checks that the library
// accepts interface "1.0" and hands it the plug-in's identity.
//
// Every wrapper works without the library and then answers its fixed
// fallback (false, 0, null, 1 for a message box, -1 for a question), so the
// core runs without dialogs and with every preference false. The error code
// says why there is no binding: 0 bound, 1 the library's initialisation is
// missing or failed, 2 no library found, 3 no version test or "1.0" refused
// (5 while binding). It never changes after construction.
//
// The standalone variants of the message boxes ask the font-manager facade
// through the hook SetStandaloneQuery (the facade's layer installs it);
// without one they show nothing and answer false or 0.
//
// No lock: created and bound during start-up on the host's main thread;
// dialogs and message boxes are modal and belong on that thread.

#include <cstdint>
#include <string>

#include "CoreFoundationLiteBundles.h"

// A dictionary crossing into the library: booleans as 64-bit numbers 0 or 1,
// integers as 32-bit numbers, long integers as decimal text. Null keys and
// dictionaries are ignored.
class CPFDictionary
{
public:
    // A new empty mutable dictionary, owned.
    CPFDictionary();
    // Wraps dictionary; released at the end only when owned.
    CPFDictionary(CFMutableDictionaryRef dictionary, bool owns);
    ~CPFDictionary();
    CPFDictionary(const CPFDictionary&) = delete;
    CPFDictionary& operator=(const CPFDictionary&) = delete;

    CFMutableDictionaryRef GetDictionaryRef() const { return mDictionary; }
    void SetBoolForKey(CFStringRef key, bool value);
    bool GetBoolForKey(CFStringRef key) const;
    void SetIntForKey(CFStringRef key, int32_t value);
    int32_t GetIntForKey(CFStringRef key) const;
    void SetStringForKey(CFStringRef key, CFStringRef value);
    CFStringRef GetStringForKey(CFStringRef key) const;  // not owned
    void SetStringFromLongForKey(CFStringRef key, long value);
    void SetStringFromULongForKey(CFStringRef key, unsigned long value);
    long GetLongFromStringForKey(CFStringRef key) const;
    // Appends item's dictionary to the mutable array under key, made when absent.
    void AppendItemToArrayForKey(CFStringRef key, const CPFDictionary& item);

private:
    CFMutableDictionaryRef mDictionary = nullptr;
    bool mOwns = false;
};

// The progress dictionary of a long operation: "MaxProgress",
// "CurrentProgress" and "IsIndeterminate".
class ProgressProperties
{
public:
    explicit ProgressProperties(int32_t itemCount);
    virtual ~ProgressProperties();
    virtual void SetCurrentProgress(int32_t current);
    int32_t GetItemCount() const { return mItemCount; }
    CFMutableDictionaryRef GetDictionaryRef() const { return mProperties.GetDictionaryRef(); }

protected:
    int32_t mItemCount;
    CPFDictionary mProperties;
};

// Adds "WindowTitle", "Status" (the current PostScript name) and "Header":
// the header format applied to the number of items left, while any are.
class FontProgressProperties : public ProgressProperties
{
public:
    FontProgressProperties(int32_t itemCount, CFStringRef windowTitle, CFStringRef headerFormat);
    ~FontProgressProperties() override;
    void SetCurrentProgress(int32_t current) override;
    virtual void SetCurrentPostscriptName(CFStringRef name);

private:
    CFStringRef mHeaderFormat = nullptr;
};

class CPFInterface
{
public:
    // The library's result for "1.0" and its initialisation, by code.
    enum EError : int32_t
    {
        kErrorNone = 0,
        kErrorInitialization = 1,
        kErrorNotFound = 2,
        kErrorIncompatible = 3,
        kErrorBinding = 5
    };

    // Each argument may be null. Binds at once (see above).
    CPFInterface(CFStringRef hostApp, CFStringRef pluginVersion, CFStringRef pluginBundleIdentifier,
                 CFStringRef pluginInterfaceVersion);
    ~CPFInterface();
    CPFInterface(const CPFInterface&) = delete;
    CPFInterface& operator=(const CPFInterface&) = delete;

    void InitializeFramework(CFStringRef pluginBundleIdentifier);
    void DestroyFramework();

    bool IsValid() const;
    bool IsShared() const;
    int32_t GetError() const { return mError; }
    void* GetOpaqueOsData() const { return mBinding; }
    void UpdatePluginDetails(CFDictionaryRef) {}
    void SetOsSpecificUiData(void*) {}
    // The identity handed to the library ("HostApp", "PluginVersion",
    // "CorvantaPluginInterfaceVersion", "FrameworkURL").
    CFDictionaryRef GetProperties() const { return mProperties.GetDictionaryRef(); }

    // Whether the agent runs standalone, for the message boxes that differ.
    using TStandaloneQuery = bool (*)(bool& standalone);
    static void SetStandaloneQuery(TStandaloneQuery query);

    // The library's functions, or their fallbacks.
    bool GetPreferenceForKey(CFStringRef key);
    void SetPreferenceForKey(CFStringRef key, bool value);
    int32_t GetLongPreferenceForKey(CFStringRef key);
    void SetLongPreferenceForKey(CFStringRef key, int32_t value);
    CFStringRef GetStringPreferenceForKey(CFStringRef key);
    void SetStringPreferenceForKey(CFStringRef key, CFStringRef value);
    bool DoPreferencesExist();
    void ShowAboutBox();
    void ShowPreferences();
    void ForceSelectWorkgroupWindowToFront();
    int32_t ShowMessageBox(CFStringRef headerKey, CFStringRef messageKey, uint32_t buttons);
    int32_t AskForOneString(CFStringRef title, CFStringRef prompt, CFStringRef placeholder, CFStringRef* answer);
    void ShowResolveFonts(CFArrayRef fontRecords);
    void ShowRestrictedFonts(CFArrayRef fontRecords);
    CFStringRef ShowSelectWorkgroup(CFArrayRef workgroups);
    int32_t ShowCommandBox(CFDictionaryRef properties, int32_t* workgroupID);
    void ShowMissingFonts(CFDictionaryRef details);
    void SetIsOnline(bool online);
    // No progress window is shown, although the functions are bound.
    void ShowProgress(CFDictionaryRef) {}
    void UpdateProgress(CFDictionaryRef) {}
    void HideProgress() {}

    void SetFontManagerBundleName(CFStringRef name);
    // A new string the caller releases: the localised, filled text, or the key.
    CFStringRef LocalizedString(CFStringRef key);

    // Preferences.
    bool GetEnabledAutoActivationPref();
    bool GetEnabledGlyphSeal();
    bool GetPickBestMatch();
    bool GetSupportEmbeddedObjects();
    bool GetCloseFontsOnHostAppQuit();
    bool GetCloseFontsOnDocClose();
    bool GetActivateEntireFamily();
    bool GetActivateGlobally();
    bool GetActivateLocally();
    bool GetEnabledLoggingPref();
    bool GetDialogSuppression();
    int32_t GetCurrentWorkgroupID();
    void SetCurrentWorkgroupID(int32_t workgroupID);
    static bool isHostAppUsingNextGenPlugin() { return false; }

    // Message boxes (keys and buttons in CPFMessageBoxes.def).
    int32_t ShowFontManagerNotFoundMessageBox();
    int32_t ShowTressoryOldVersionMessageBox();
    int32_t ShowAgentNotRespondingMessageBox();
    int32_t ShowConnectionLostMessageBox();
    bool ShowNotLoggedInMessageBox(bool offerLogin);
    bool ShowLoggedOffMessageBox(bool offerLogin);
    bool ShowCoreAgentMissingMessageBox();
    int32_t ShowGoOnlineErrorMessageBox();
    bool ShowSomeFontsOfflineMessageBox();
    int32_t ShowNoWorkgroupsMessageBox();
    int32_t ShowCannotExportMessageBox();
    bool ShowFontsMissingForExportMessageBox(bool offline);
    int32_t ShowSetNameTooLongMessageBox();
    int32_t ShowCoreAgentOutOfSyncMessageBox();
    int32_t ShowVaultClosedMessage();
    void ShowVaultInUseMessage(const std::string& vaultPath);
    void ShowVaultNotAvailableMessage(const std::string& vaultPath);
    int32_t ShowVaultNeedsUpgradeMessage();
    int32_t ShowSomeLayersMissingFontsMessage();
    // Without the library: the plug-in bundle's "NonLocalized" text, shown
    // through ShowMessage; nothing without the plug-in bundle.
    void ShowCPFNotFoundMessageBox();

private:
    struct SBinding;

    int32_t mError = kErrorNone;
    bool mInitialized = false;
    CPFDictionary mProperties;
    SBinding* mBinding = nullptr;
};
