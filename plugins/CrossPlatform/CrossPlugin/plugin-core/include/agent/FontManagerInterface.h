#pragma once

// The font-manager facade: the one way from the host adapters, the document
// code, the panel and the C API to the font manager.
//
// FontManagerInterface is abstract; its one implementation is the agent
// wrapper CoreAgentInterface, which the class creates and owns: null until
// CompatibleFontManagerIsRunning makes it, null again after
// OnHostAppShuttingDown, never made twice. The class-wide state (the wrapper
// pointer, the library-choice flags) and the library choice live here.
//
// Library ids are signed 32-bit: kAllWorkgroupID (-2) all libraries, 0 none,
// -1 not known. Lookups return their negative results unchanged; CF objects
// a Create or Copy call or a "new" result hands out belong to the caller.
//
// Threads: everything runs on the host's main thread except the
// notification callback, which only reads the wrapper pointer and queues on
// it; the pointer is therefore atomic, and the wrapper is deleted only after
// the callback is unregistered and no callback still holds it.

#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "CoreFoundationLite.h"

class CoreAgentInterface;

constexpr SInt32 kAllWorkgroupID = -2;

enum TypeOfFontName : SInt32
{
    kTypeOfFontName_PostScriptName = 0,
    kTypeOfFontName_FamilyName = 1
};

// One library font as a lookup describes it; zero before the lookup.
struct FontOrSetInfoRec
{
    UInt64 found = 0;
    SInt32 fontID = 0;
    SInt32 setID = 0;
    SInt32 workgroupID = 0;
    // The plug-in activation state: 0 unknown, 1 not active, 2 active, 3
    // active temporarily or automatically.
    SInt16 activationState = 0;
    // The font record, the caller's to release.
    CFMutableDictionaryRef fontInfo = nullptr;
};

typedef void (*FontProgressFunction)(void* context, SInt32 done, SInt32 count);

class FontManagerInterface
{
public:
    typedef std::vector<unsigned long> TFontIDs;
    typedef std::map<unsigned long, bool> TFontStates;
    typedef std::map<unsigned long, UInt32> TFontConflicts;

    virtual ~FontManagerInterface();

    virtual bool ConnectedToTressory() { return false; }
    virtual bool ConnectedToTressoryLumera() { return false; }
    virtual bool ConnectedToCoreAgent() { return false; }
    virtual bool RunningStandalone() { return true; }
    virtual bool GoogleWebFontsEnabled() { return false; }
    virtual SInt32 DisconnectFromFontManager() { return 0; }
    virtual void OnServerConnectionLost() {}
    virtual bool IsFontManagerConnected() { return true; }
    virtual void SetFontManagerConnected(bool) {}
    virtual void DoEnableBVConnection() {}
    virtual bool FontManagerIsClientServer() { return true; }
    virtual SInt32 SetFontAutoActivationStatus(bool) { return 0; }
    // The library fonts with that PostScript (family) name; 0 or -1.
    virtual SInt32 FontIDsForPostScriptName(const char* name, SInt32 workgroupID, TFontIDs& outFontIDs);
    virtual SInt32 FontIDsForFamilyName(const char* name, SInt32 workgroupID, TFontIDs& outFontIDs);
    // Default: every non-zero id marked activated.
    virtual TFontStates GetClientFontActivationStates(const TFontIDs& fontIDs);
    virtual TFontStates GetFontIsActivated(CFArrayRef fonts) = 0;
    virtual TFontConflicts GetFontConflicts(const TFontIDs& fontIDs);
    virtual SInt32 ActivateFontByName(const char* postScriptName, SInt32 workgroupID, const char* documentIdentifier,
                                      UInt32* outFontID);
    virtual SInt32 ActivateFontByID(CFDictionaryRef font, const char* documentIdentifier, void** outToken) = 0;
    // kErrorTressoryNotResponding when the agent did not answer in time.
    virtual SInt32 ActivateFontsByID(CFArrayRef fonts, const char* documentIdentifier, void** outToken,
                                     CFMutableArrayRef outActivated, CFMutableArrayRef outNonCompliant,
                                     FontProgressFunction progress, void* progressContext) = 0;
    virtual SInt32 DeactivateFont(CFDictionaryRef font, void* context) = 0;
    virtual SInt32 DeactivateFonts(CFArrayRef fonts, void* context, CFMutableArrayRef outDeactivated,
                                   FontProgressFunction progress, void* progressContext) = 0;
    virtual SInt32 EndActivationChange() { return 0; }
    virtual void BeginOpeningFontsForDocument(const std::string& /*documentIdentifier*/) {}
    virtual void FinishOpeningFontsForDocument(const std::string& /*documentIdentifier*/) {}
    virtual void FinishClosingFontsForDocument(const std::string& /*documentIdentifier*/, bool) {}
    virtual SInt32 CountNamedFonts(const char* name, TypeOfFontName kind, SInt32 workgroupID, SInt32* outCount,
                                   void** outToken);
    virtual SInt32 GetNamedFontInfo(const char* name, TypeOfFontName kind, SInt32 workgroupID, SInt32 index,
                                    void* token, FontOrSetInfoRec* info);
    // The records of the first most fonts with that name, in the look-up's
    // order, appended to outInfos (each record the caller's to release); a
    // font whose record is not read is left out. 0, or the look-up's result.
    // Default: CountNamedFonts and GetNamedFontInfo for each.
    virtual SInt32 GetNamedFontInfos(const char* name, TypeOfFontName kind, SInt32 workgroupID, SInt32 most,
                                     std::vector<FontOrSetInfoRec>& outInfos);
    virtual SInt32 GetFontInfoByID(CFDictionaryRef query, FontOrSetInfoRec* info);
    // Inside a FontLookupPass: the names of that kind looked up together, in
    // one call, so that the pass then answers each as its look-up alone
    // would have. A name the call cannot answer so is left to its own
    // look-up. Default, and outside a pass: nothing.
    virtual void LookUpNamesTogether(const std::vector<std::string>& /*names*/, TypeOfFontName /*kind*/,
                                     SInt32 /*workgroupID*/)
    {
    }
    virtual SInt32 GetPostscriptNameByID(std::string& outName, SInt32 workgroupID, UInt32 fontID);
    virtual SInt32 GetGlyphSealInfo(UInt32 fontID, CFDictionaryRef font, char* xmlBuffer, UInt32* inOutBufferSize);
    // The record GetGlyphSealInfo's text stands for, read back: a new mutable
    // dictionary in *outRecord, null when the text is empty or does not
    // parse; GetGlyphSealInfo's answer.
    virtual SInt32 CopyGlyphSealRecord(UInt32 fontID, CFDictionaryRef font, CFMutableDictionaryRef* outRecord);
    virtual UInt32 EndGetGlyphSealInfo(void* /*token*/) { return 0; }
    virtual SInt32 FindFontsInSameFamilyForActivation(CFDictionaryRef font, CFArrayRef matchedFonts, SInt32 workgroupID,
                                                      CFMutableArrayRef outFontsInFamily);
    virtual SInt32 MakeSetForDocumentFonts(CFStringRef documentName, CFArrayRef fonts);
    virtual SInt32 CollectFontsUsedByCurrentDocument(const char* documentName, const char* documentIdentifier,
                                                     CFArrayRef fonts);
    // Answers queued agent notifications on the main thread; the number.
    virtual SInt32 ProcessNotifications() { return 0; }
    virtual bool AreSchemaVersionsInSync() { return true; }
    // A new array of library records in *outWorkgroups; -50 without it.
    virtual SInt32 GetAllWorkgroupsForUser(CFMutableArrayRef* outWorkgroups, bool includeAllWorkgroups,
                                           bool includeSystemWorkgroup, bool includeTypekitLibrary) = 0;
    virtual bool CheckForWorkgroups() { return true; }
    virtual SInt32 SetDefaultWorkgroupID(SInt32 workgroupID);
    virtual SInt32 SetDefaultWorkgroupName(CFStringRef name);
    virtual CFStringRef GetDefaultWorkgroupName();
    virtual SInt32 GetWorkgroupID(CFStringRef name, SInt32* outWorkgroupID);
    virtual CFStringRef GetWorkgroupNameFromID(SInt32 workgroupID);
    virtual SInt32 RemoveRemoteFonts(CFMutableArrayRef fonts) = 0;
    virtual SInt32 AddWorkgroupNamesToFonts(CFArrayRef fonts);
    virtual CFStringRef FindWorkgroupIDGetName(SInt32 workgroupID, CFArrayRef workgroups);
    virtual bool IsAllWorkgroups(SInt32 workgroupID) { return workgroupID == kAllWorkgroupID; }
    virtual bool IsSelectedWorkgroupLocal() { return false; }
    virtual bool IsRemoteWorkgroupTypeDisabled(SInt32 /*workgroupType*/) { return false; }
    virtual bool CanActivateFromAllWorkgroups() { return false; }
    virtual bool CanExportFromWorkgroup(CFArrayRef /*fonts*/) { return false; }
    virtual bool CannotExportFromSomeWorkgroup() { return false; }
    virtual bool IsRunning() { return false; }
    virtual bool IsLoggedIn() { return true; }
    virtual bool IsOnline() { return true; }
    virtual SInt32 GoOnline() { return -1; }
    virtual SInt32 GoOffline() { return -1; }
    virtual bool IsWindows() { return false; }
    virtual void DoOnlineOffline() {}
    virtual void SetCountForLongOperations(SInt32) {}

    // ---- class-wide ----
    // The wrapper, or null.
    static FontManagerInterface* GetFontManager();
    // For the notification callback, on the interface library's thread: the
    // wrapper (or null), which stays alive until LeaveNotificationCallback.
    // The callback holds NotificationCallbackLock in between: keep it short.
    static CoreAgentInterface* EnterNotificationCallback();
    static void LeaveNotificationCallback();
    // The lock a callback holds the wrapper under; the wrapper's queue uses
    // it too.
    static std::mutex& NotificationCallbackLock();
    // Publishes the wrapper (CompatibleFontManagerIsRunning does, and tests
    // with a wrapper of their own); clearing it waits until no callback
    // holds the old one.
    static void SetFontManager(CoreAgentInterface* wrapper);
    // Whether a compatible agent runs; the first call with a fully bound
    // interface library creates the wrapper (which connects). The bundle
    // name handed to the dialog library goes to *outBundleName when given
    // (not retained for the caller).
    static bool CompatibleFontManagerIsRunning(CFStringRef* outBundleName = nullptr);
    // Disconnects and deletes the wrapper, and shuts the interface library's
    // facade down; each call bounded as a document's calls are.
    static void OnHostAppShuttingDown(bool showProgress);
    // The dialog binding, the auto-activation preference, services, the
    // wrapper, an agent that answers within AgentAnswerCheck's bound, and
    // the login: the test a document open makes before its agent calls.
    static bool AutoActivationIsReady();
    // A connection start-up put off because the agent did not answer:
    // ConnectIfDeferred runs it, once, when the agent answers (a document
    // open asks first); true when it connected then.
    static void SetDeferredConnection(bool (*connect)());
    // Names the product to the dialog library, before the agent answers, as
    // an agent that does not answer the standalone question is taken to be:
    // texts fixed at start-up (a host's menu labels) then read the same
    // whatever the agent's state.
    static void NameFontManagerBeforeItAnswers();
    static bool ConnectIfDeferred();
    static SInt32 GetCurrentWorkgroupID();
    static bool IsValidWorkgroupSelected();
    static void SetValidWorkgroupSelected(bool valid);
    static bool IsSelectWorkgroupInProgress();
    static void SetSelectWorkgroupInProgress(bool inProgress);
    static bool CheckSelectWorkgroup();
    static void HandleSelectWorkgroup();
    static bool UserHasAtLeastOneWorkgroup();
    static bool IsAllWorkgroupsSelected();
    // The UTF-8 text of the string under key; empty when absent.
    static std::string GetStringFromDictionary(CFDictionaryRef dictionary, CFStringRef key);
    // Whether a face of that exact PostScript name is active in the
    // process's font view.
    static bool IsFontActive(const std::string& postScriptName);
    static bool IsFontActive(const unsigned char* pascalName);
    // Logs, once per process, that the host draws no Type 1 faces when an
    // activated face is one: fontconfig's format of the face, read when
    // format is not given, and unlistedFormat when fontconfig does not list
    // the face yet (the host's view picks a new face up later).
    static void TellOnceOfUndrawnType1Face(const char* host, const std::string& postScriptName,
                                           std::string format = std::string(),
                                           const std::string& unlistedFormat = std::string());
    // The interface library's and the plug-in's versions go together.
    static bool VersionsAreCompatible(const std::string& interfaceVersion, const std::string& pluginVersion);

    // Runs at construction of the wrapper and after a library change.
    void InitializeDefaultWorkgroup();
    bool IsValidWorkgroupForUser(SInt32 workgroupID);

protected:
    FontManagerInterface() = default;
};

// One pass of look-ups over a document's fonts, on the thread that makes it.
// While one lives, a name the wrapper was already asked in the pass gets the
// answer it got then, and the active-font test reads fontconfig's view once:
// the pass activates nothing, and the naming rules ask for one name several
// times (a family, its "-Regular" face, that face stripped of its style).
// Passes nest; the outermost one's end forgets every answer. Other threads
// are not affected.
class FontLookupPass
{
public:
    FontLookupPass();
    ~FontLookupPass();
    FontLookupPass(const FontLookupPass&) = delete;
    FontLookupPass& operator=(const FontLookupPass&) = delete;

    struct SAnswer
    {
        SInt32 result = 0;
        FontManagerInterface::TFontIDs ids;
    };
    // The answer this thread's pass remembers for the look-up; null outside
    // a pass or for a look-up not made in it. Valid until the next Remember
    // or the pass's end.
    static const SAnswer* Find(bool family, const std::string& name, SInt32 workgroupID);
    static void Remember(bool family, const std::string& name, SInt32 workgroupID, const SAnswer& answer);
    // The PostScript names of fontconfig's faces as this thread's pass first
    // read them through read; null outside a pass.
    static const std::set<std::string>* PostScriptNames(std::set<std::string> (*read)());
    // The web-font switch as this thread's pass first read it through read
    // (each of its look-ups asks); read afresh outside a pass.
    static bool WebFontsEnabled(const std::function<bool()>& read);
    // The record of a font found by name, as this thread's pass first read
    // it through read (a name and the names its stripping leads to often
    // find the same font); read afresh outside a pass, and again after a
    // failed read. The record in info is the caller's own copy.
    static SInt32 FontInfo(UInt32 fontID, SInt32 workgroupID, FontOrSetInfoRec* info,
                           const std::function<SInt32(FontOrSetInfoRec*)>& read);
    // True when this thread's pass holds the font's record.
    static bool HoldsFontInfo(UInt32 fontID, SInt32 workgroupID);
    // The library records of a name as this thread's pass first read them
    // through read (a document's names are looked up by several steps of
    // one open), with the read's status and whether it left a remote face
    // out; read afresh outside a pass, and again after a failed read.
    // *outFonts gets the caller's own array of its own records, or stays
    // untouched when none was found.
    static SInt16 NamedRecords(TypeOfFontName kind, const std::string& name, SInt32 workgroupID, bool* outExcluded,
                               CFMutableArrayRef* outFonts,
                               const std::function<SInt16(bool*, CFMutableArrayRef*)>& read);
};
