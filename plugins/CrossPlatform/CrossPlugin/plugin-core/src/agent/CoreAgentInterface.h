#pragma once

// The agent wrapper: the plug-in core's link to the agent Typewarden, and the
// one implementation of the font-manager facade.
//
// Every call goes through the interface loader's bound functions with the
// facade handle first. Construction starts the SDK in this process, checks
// the agent, starts this thread's SDK connection and registers the
// notification callback; a failure is shown once through the dialog library
// and switches the plug-in's services off.
//
// Calls that change fonts or libraries run inside the agent retry loop: a
// call that meets GAgentIF::kShutdown or GIPCClient::kServiceUnavailable
// relaunches the agent once without a word, and after each further failure
// shows the not-found box and relaunches again. Connecting to an agent the
// core has just started (the loaders' launch or a relaunch) waits until it
// answers its IPC ping (at most kAgentReadyTimeoutMs). It gives up, switching services off, when the agent cannot be
// started and the user does not answer Yes in a bound dialog library, or
// after kMaxLaunchesPerCall launches within one call.
//
// Threads: the host's main thread, except EnqueueNotification (any thread).

#include <optional>
#include <string>
#include <vector>

#include "CoreAgentPluginNotification.h"
#include "FontManagerInterface.h"

class CPILoader;

class CoreAgentInterface : public FontManagerInterface, public CoreAgentNotificationOwner
{
public:
    // The agent shut down, or its IPC service is not there: relaunch.
    static constexpr UInt32 kAgentShutdown = 0x0200200D;
    static constexpr UInt32 kServiceUnavailable = 0x0300100E;
    // The connection to the agent broke or could not be made: the first call
    // after the agent ended gets one of these, the next ones
    // kServiceUnavailable. The interface library counts the same codes as
    // connection failures.
    static constexpr UInt32 kConnectFailed = 0x0200100A;
    static constexpr UInt32 kReceiverNotAvailable = 0x0300100A;
    static constexpr UInt32 kSendDataFailed = 0x0400100A;
    static constexpr UInt32 kReceiverDisconnected = 0x0500100A;
    static constexpr UInt32 kMissingHost = 0x0400100E;
    static constexpr UInt32 kAgentNotFound = 0x02002005;
    static constexpr UInt32 kAgentRunningInWrongMode = 0x03002005;
    static constexpr UInt32 kVaultInUse = 0x02002008;
    static constexpr UInt32 kInvalidVault = 0x01002008;
    // The all-libraries marker in the library lists of the interface library.
    static constexpr UInt32 kCoreAgentAllWorkgroups = 0;
    // Launches one call may make before it ends as after a No: an agent that
    // starts but keeps failing is not relaunched behind OK-only boxes.
    static constexpr int kMaxLaunchesPerCall = 3;

    // Results of the launches.
    static constexpr SInt32 kLaunched = 0;
    static constexpr SInt32 kLaunchFailed = 2;

    CoreAgentInterface();
    ~CoreAgentInterface() override;

    void InitializeCoreAgent(const std::string& hostApp);
    UInt32 DeleteCoreAgent();

    SInt32 LaunchOrchidraAgentIfNeeded();
    SInt32 RelaunchOrchidraAgent();
    bool AttemptRelaunchTryAgain();
    void AskUserToRelaunchAgent() override;
    bool WarnUserAgentRelaunchFailed();

    // ---- facade operations ----
    bool ConnectedToCoreAgent() override { return true; }
    bool RunningStandalone() override;
    SInt32 DisconnectFromFontManager() override;
    bool AreSchemaVersionsInSync() override;
    bool IsRunning() override;
    bool IsLoggedIn() override;
    bool IsWindows() override { return false; }
    void DoOnlineOffline() override;
    SInt32 ProcessNotifications() override;

    SInt32 FontIDsForPostScriptName(const char* name, SInt32 workgroupID, TFontIDs& outFontIDs) override;
    SInt32 FontIDsForFamilyName(const char* name, SInt32 workgroupID, TFontIDs& outFontIDs) override;
    TFontStates GetClientFontActivationStates(const TFontIDs& fontIDs) override;
    TFontStates GetFontIsActivated(CFArrayRef fonts) override;
    TFontConflicts GetFontConflicts(const TFontIDs& fontIDs) override;
    SInt32 ActivateFontByName(const char* postScriptName, SInt32 workgroupID, const char* documentIdentifier,
                              UInt32* outFontID) override;
    SInt32 ActivateFontByID(CFDictionaryRef font, const char* documentIdentifier, void** outToken) override;
    SInt32 ActivateFontsByID(CFArrayRef fonts, const char* documentIdentifier, void** outToken,
                             CFMutableArrayRef outActivated, CFMutableArrayRef outNonCompliant,
                             FontProgressFunction progress, void* progressContext) override;
    SInt32 DeactivateFont(CFDictionaryRef font, void* context) override;
    SInt32 DeactivateFonts(CFArrayRef fonts, void* context, CFMutableArrayRef outDeactivated,
                           FontProgressFunction progress, void* progressContext) override;
    SInt32 CountNamedFonts(const char* name, TypeOfFontName kind, SInt32 workgroupID, SInt32* outCount,
                           void** outToken) override;
    SInt32 GetNamedFontInfo(const char* name, TypeOfFontName kind, SInt32 workgroupID, SInt32 index, void* token,
                            FontOrSetInfoRec* info) override;
    SInt32 GetNamedFontInfos(const char* name, TypeOfFontName kind, SInt32 workgroupID, SInt32 most,
                             std::vector<FontOrSetInfoRec>& outInfos) override;
    SInt32 GetFontInfoByID(CFDictionaryRef query, FontOrSetInfoRec* info) override;
    void LookUpNamesTogether(const std::vector<std::string>& names, TypeOfFontName kind,
                             SInt32 workgroupID) override;
    SInt32 GetPostscriptNameByID(std::string& outName, SInt32 workgroupID, UInt32 fontID) override;
    SInt32 GetGlyphSealInfo(UInt32 fontID, CFDictionaryRef font, char* xmlBuffer, UInt32* inOutBufferSize) override;
    // The record copied as its slug text would read back, without writing
    // and parsing the text; the text's way for a value the text cannot hold.
    SInt32 CopyGlyphSealRecord(UInt32 fontID, CFDictionaryRef font, CFMutableDictionaryRef* outRecord) override;
    UInt32 EndGetGlyphSealInfo(void* token) override;
    SInt32 FindFontsInSameFamilyForActivation(CFDictionaryRef font, CFArrayRef matchedFonts, SInt32 workgroupID,
                                              CFMutableArrayRef outFontsInFamily) override;
    SInt32 MakeSetForDocumentFonts(CFStringRef documentName, CFArrayRef fonts) override;
    SInt32 CollectFontsUsedByCurrentDocument(const char* documentName, const char* documentIdentifier,
                                             CFArrayRef fonts) override;
    SInt32 GetAllWorkgroupsForUser(CFMutableArrayRef* outWorkgroups, bool includeAllWorkgroups,
                                   bool includeSystemWorkgroup, bool includeTypekitLibrary) override;
    bool CheckForWorkgroups() override;
    SInt32 RemoveRemoteFonts(CFMutableArrayRef fonts) override;
    bool IsSelectedWorkgroupLocal() override;
    bool IsRemoteWorkgroupTypeDisabled(SInt32 workgroupType) override;
    bool CanActivateFromAllWorkgroups() override;
    bool CanExportFromWorkgroup(CFArrayRef fonts) override;

    // ---- the wrapper's own ----
    virtual bool IsGoogleWebFontsEnabled();
    virtual SInt32 GetGoogleWebFontsLibraryID();
    virtual void PopulateWorkgroupArray(SInt32 workgroupID, std::vector<UInt32>& workgroupIDs);

    CFStringRef CreateLocalizedWorkgroupName(SInt32 workgroupType, CFStringRef workgroupName);
    SInt32 GetSpecialWorkgroupID(SInt32 workgroupType);
    SInt32 GetSystemWorkgroupID();
    bool GetPermission(bool global, const std::string& columnName, SInt32 workgroupID);

    // ---- notifications ----
    void EnqueueNotification(CoreAgentPluginNotification&& notification) override;
    // Queues the callback's kind and data; only while the callback holds the
    // wrapper (FontManagerInterface::EnterNotificationCallback), whose lock
    // is the queue's. False: an ignored kind, or its data missing.
    bool AppendNotificationForCallback(UInt32 kind, void* data);
    void InitializeDefaultWorkgroup() override { FontManagerInterface::InitializeDefaultWorkgroup(); }
    bool CheckSelectWorkgroup() override { return FontManagerInterface::CheckSelectWorkgroup(); }
    bool IsValidWorkgroupSelected() override { return FontManagerInterface::IsValidWorkgroupSelected(); }
    void SetValidWorkgroupSelected(bool valid) override { FontManagerInterface::SetValidWorkgroupSelected(valid); }

    // Forgets the cached library ids (tests start each case afresh).
    static void ResetCachedWorkgroupIDs();
    // The time of the last agent check of ProcessNotifications, in seconds
    // (0: none yet).
    static void SetLastAgentCheckTime(long seconds);

private:
    template <typename TCall>
    UInt32 RunWithAgentRetry(const TCall& call);
    SInt32 FontIDsForName(const char* label, bool family, const char* name, SInt32 workgroupID, TFontIDs& out);
    // The interface library's look-up in the library and then the system
    // library; FontIDsForName answers from the pass in effect first.
    SInt32 LookUpFontIDs(bool family, const char* name, SInt32 workgroupID, TFontIDs& out);
    // The interface library's look-up of many names in each list of
    // libraries, in one call: out[list][i] the ids of names[i] there, or
    // nothing for a name with more than capacity ids; false when the call
    // failed.
    bool LookUpManyFontIDs(bool family, const std::vector<std::string>& names,
                           const std::vector<std::vector<UInt32>>& lists, uint32_t capacity,
                           std::vector<std::vector<std::optional<TFontIDs>>>& out);
    // The look-up of CountNamedFonts' kind of name; -1 for another kind.
    SInt32 NamedFontIDs(const char* name, TypeOfFontName kind, SInt32 workgroupID, TFontIDs& outFontIDs);
    // The record of one font, read alone.
    SInt32 ReadFontInfo(UInt32 fontID, SInt32 workgroupID, FontOrSetInfoRec* info);
    // The records of those fonts read in one call, by id; none without the
    // interface library's call or on its failure.
    void ReadFontInfos(const std::vector<UInt32>& fontIDs, SInt32 workgroupID,
                       std::map<UInt32, FontOrSetInfoRec>& outInfos);
    SInt32 ActivateFontIDs(CFArrayRef fonts, CFMutableArrayRef outActivated, CFMutableArrayRef outNonCompliant);
    // Whether a call's answer says the agent does not run (relaunch it).
    static bool IsAgentGone(UInt32 result);
    static void LogAgentNotRunning(UInt32 result);
    static void LogAgentRelaunch(bool automatic);
    static void GiveUpOnAgent();

    CoreAgentPluginNotificationQueue mQueue{FontManagerInterface::NotificationCallbackLock()};
    // Launches in the outermost retry loop running, and how deep it runs.
    int mLaunchesThisCall = 0;
    int mRetryDepth = 0;
};

// The plug-in activation state of the library's raw "ActivationStatus": 1 not
// active (0), 3 active temporarily or automatically (1, 2, 3, 9, 10), 2
// active (4, 5, 6, 11), 0 unknown (7, 8, anything above 11 or below 0).
SInt16 ComputePluginActivationState(SInt32 rawActivationStatus);
// Replaces the record's raw "ActivationStatus" by the plug-in state and sets
// "IsTemp", "IsActive" and "IsAutoActivated" ("1" or "0"); -1 for null.
SInt32 ConvertActivationStateValues(CFMutableDictionaryRef font);
// The non-zero "DatabaseID"s of the records, without system fonts when
// skipSystemFonts; null gives none.
std::vector<UInt32> GetFontIDsFromFontInfoArray(CFArrayRef fonts, bool skipSystemFonts);

// The callback registered with the interface library; always 0x15000000.
extern "C" uint32_t CoreAgentNotificationCallback(int32_t kind, void* data);

// ---- the agent retry loop ----

template <typename TCall>
UInt32 CoreAgentInterface::RunWithAgentRetry(const TCall& call)
{
    // Launches count per outermost call: a reconnect may run a nested loop.
    if (mRetryDepth++ == 0)
        mLaunchesThisCall = 0;
    int automaticAttempts = 1;
    UInt32 result = 0;
    for (;;)
    {
        result = call();
        if (!IsAgentGone(result))
            break;
        LogAgentNotRunning(result);
        bool retry = false;
        if (automaticAttempts > 0)
        {
            LogAgentRelaunch(true);
            --automaticAttempts;
            retry = AttemptRelaunchTryAgain();
        }
        else
        {
            (void)WarnUserAgentRelaunchFailed();
            LogAgentRelaunch(false);
            retry = AttemptRelaunchTryAgain();
        }
        if (!retry)
        {
            GiveUpOnAgent();
            break;
        }
    }
    --mRetryDepth;
    return result;
}
