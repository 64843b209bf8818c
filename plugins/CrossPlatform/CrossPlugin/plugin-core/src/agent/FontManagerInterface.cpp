/*
 * Supplies the shared part of the font manager wrapper: fallback answers for font calls, the
 * process-wide wrapper pointer, and the choice of the current library, which the code calls a
 * workgroup. CompatibleFontManagerIsRunning creates and publishes the wrapper, and
 * OnHostAppShuttingDown withdraws and deletes it under a lock shared with notification callbacks.
 * InitializeDefaultWorkgroup, CheckSelectWorkgroup and HandleSelectWorkgroup keep one flag that
 * tells whether a usable library is selected. The current library id itself lives in the
 * CPFInterface binding, not here.
 */
#include "FontManagerInterface.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <type_traits>
#include <utility>
#include <vector>

#include "AgentAnswerCheck.h"
#include "AgentLauncher.h"
#include "BoundedAgentCall.h"
#include "CPFInterface.h"
#include "CPILoader.h"
#include "CoreAgentInterface.h"
#include "GlyphSealSupport.h"
#include "PlatformStringUtils.h"
#include "PluginTraceLog.h"
#include "TressoryGlobals.h"

namespace
{
// The one wrapper.
std::atomic<CoreAgentInterface*> sm_pFontManager{nullptr};
// Made at compile time and with nothing to undo at exit, so a callback may
// take it while the process exits.
constinit std::mutex sNotificationCallbackLock;
static_assert(std::is_trivially_destructible_v<std::mutex>);

// Starts true, so CheckSelectWorkgroup returns at once until something, such as
// InitializeDefaultWorkgroup, has found that no usable library is selected.
bool sValidWorkgroupSelected = true;
bool sSelectWorkgroupInProgress = false;

const CFStringRef kTRLumeraPlugin = CFSTR("TressoryLumeraPlugin");
const CFStringRef kVeridanePlugin = CFSTR("VeridanePlugin");

// The version no other version is incompatible with.
const char* const kUniversalVersion = "4.2.1.400";

// The standalone variants of the dialog library's message boxes.
bool QueryStandalone(bool& standalone)
{
    FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
    // False means the question could not be answered, and standalone is then left untouched; it
    // does not mean "not standalone".
    if (fontManager == nullptr)
        return false;
    standalone = fontManager->RunningStandalone();
    return true;
}

// The text of the localised "All Libraries" or "All Workgroups".
CFStringRef CreateAllWorkgroupsName(CPFInterface* binding, bool standalone)
{
    return binding->LocalizedString(standalone ? CFSTR("All Libraries") : CFSTR("All Workgroups"));
}

// The library records of a list, with the decimal id of each.
SInt32 WorkgroupIDOf(CFDictionaryRef workgroup)
{
    return static_cast<SInt32>(GlyphSealSupport::GetDecimalValue(workgroup, kGM_WorkgroupIDKey, -1));
}

// Borrowed from the array, so the result must not be released or used after the array is gone. An
// entry that is not a dictionary gives null, which callers have to expect.
CFDictionaryRef WorkgroupAt(CFArrayRef workgroups, CFIndex i)
{
    CFTypeRef value = CFArrayGetValueAtIndex(workgroups, i);
    return value != nullptr && CFGetTypeID(value) == CFDictionaryGetTypeID() ? static_cast<CFDictionaryRef>(value)
                                                                             : nullptr;
}
}  // namespace

FontManagerInterface::~FontManagerInterface() = default;

// This default fails with -1 and leaves the id collection untouched, as do the other lookups here
// that have no answer of their own. A caller must test the result before it reads any output.
SInt32 FontManagerInterface::FontIDsForPostScriptName(const char*, SInt32, TFontIDs&)
{
    return -1;
}

SInt32 FontManagerInterface::FontIDsForFamilyName(const char*, SInt32, TFontIDs&)
{
    return -1;
}

FontManagerInterface::TFontStates FontManagerInterface::GetClientFontActivationStates(const TFontIDs& fontIDs)
{
    TFontStates states;
    // Each nonzero id is reported as active without asking anyone, and 0 is dropped as no font:
    // ids 0, 5 and 9 give a map of two entries, 5 and 9.
    for (unsigned long id : fontIDs)
        if (id != 0)
            states[id] = true;
    PLUGIN_TRACE(0, "FontManagerInterface::GetClientFontActivationStates returning a map with %d entries",
                 static_cast<int>(states.size()));
    return states;
}

FontManagerInterface::TFontConflicts FontManagerInterface::GetFontConflicts(const TFontIDs&)
{
    return TFontConflicts();
}

SInt32 FontManagerInterface::ActivateFontByName(const char*, SInt32, const char*, UInt32* outFontID)
{
    if (outFontID != nullptr)
        *outFontID = 0;
    return -1;
}

SInt32 FontManagerInterface::CountNamedFonts(const char*, TypeOfFontName, SInt32, SInt32* outCount, void**)
{
    if (outCount != nullptr)
        *outCount = 0;
    return -1;
}

SInt32 FontManagerInterface::GetNamedFontInfo(const char*, TypeOfFontName, SInt32, SInt32, void*, FontOrSetInfoRec*)
{
    return -1;
}

// Counts the matches first, then reads them one by one with indexes that start at 1, handing the
// token from the count to each read. With a count of 5 and most at 3, indexes 1 to 3 are read.
// Records are appended to outInfos, whose earlier content stays, and the caller must release the
// fontInfo of each one added.
SInt32 FontManagerInterface::GetNamedFontInfos(const char* name, TypeOfFontName kind, SInt32 workgroupID, SInt32 most,
                                               std::vector<FontOrSetInfoRec>& outInfos)
{
    SInt32 count = 0;
    void* token = nullptr;
    const SInt32 result = CountNamedFonts(name, kind, workgroupID, &count, &token);
    if (result != 0)
        return result;
    for (SInt32 index = 1; index <= count && index <= most; ++index)
    {
        FontOrSetInfoRec info;
        // A record that cannot be read is skipped and does not fail the call, so a result of 0 may
        // come with fewer records than were counted. A dictionary that arrives along with an error
        // is released here, since nobody else would get it.
        if (GetNamedFontInfo(name, kind, workgroupID, index, token, &info) == 0 && info.fontInfo != nullptr)
            outInfos.push_back(info);
        else if (info.fontInfo != nullptr)
            CFRelease(info.fontInfo);
    }
    return 0;
}

SInt32 FontManagerInterface::GetFontInfoByID(CFDictionaryRef, FontOrSetInfoRec*)
{
    return -1;
}

SInt32 FontManagerInterface::GetPostscriptNameByID(std::string&, SInt32, UInt32)
{
    return -1;
}

SInt32 FontManagerInterface::GetGlyphSealInfo(UInt32, CFDictionaryRef, char*, UInt32*)
{
    return -1;
}

namespace
{
// The interface library writes one record's XML into this much.
constexpr UInt32 kGlyphSealXMLBufferSize = 65536;

// The one record of the XML text, mutable; null when the text does not parse.
CFMutableDictionaryRef ParseGlyphSealXML(const char* xml)
{
    // The length comes from strlen, so the text must end in a zero byte, and that byte is not part
    // of the data.
    CFDataRef data = CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(xml), static_cast<CFIndex>(std::strlen(xml)));
    if (data == nullptr)
    {
        PLUGIN_TRACE(0, "...CFDataCreate could not deal with \"%s\".", xml);
        return nullptr;
    }
    CFStringRef error = nullptr;
    CFPropertyListRef list = CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListMutableContainers, &error);
    CFRelease(data);
    CFMutableDictionaryRef record = nullptr;
    if (list == nullptr)
        PLUGIN_TRACE(0, "...CFPropertyListCreateFromXMLData failed on \"%s\".  OS message is:\n   \"%s\"", xml,
                     GetStdString(error).c_str());
    else if (CFGetTypeID(list) == CFArrayGetTypeID() && CFArrayGetCount(static_cast<CFArrayRef>(list)) > 0)
    {
        // The first element belongs to the list, so it is copied before the list is released
        // below. The copy is mutable at its top level, and the caller owns it.
        CFTypeRef first = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(list), 0);
        if (first != nullptr && CFGetTypeID(first) == CFDictionaryGetTypeID())
            record = CFDictionaryCreateMutableCopy(nullptr, 0, static_cast<CFDictionaryRef>(first));
    }
    else if (CFGetTypeID(list) == CFDictionaryGetTypeID())
        record = CFDictionaryCreateMutableCopy(nullptr, 0, static_cast<CFDictionaryRef>(list));
    if (list != nullptr)
        CFRelease(list);
    if (error != nullptr)
        CFRelease(error);
    return record;
}
}  // namespace

// Returns the result of GetGlyphSealInfo, not of the parsing: 0 with a null record is possible
// when the buffer stays empty or its text does not parse. The caller must therefore check the
// record as well as the result, and release the record when there is one.
SInt32 FontManagerInterface::CopyGlyphSealRecord(UInt32 fontID, CFDictionaryRef font, CFMutableDictionaryRef* outRecord)
{
    *outRecord = nullptr;
    // Filled with zeros, so a call that succeeds but writes nothing leaves an empty string, which
    // the check below recognises.
    std::vector<char> xml(kGlyphSealXMLBufferSize, '\0');
    UInt32 size = kGlyphSealXMLBufferSize;
    const SInt32 result = GetGlyphSealInfo(fontID, font, xml.data(), &size);
    if (result == 0 && xml[0] != '\0')
        *outRecord = ParseGlyphSealXML(xml.data());
    return result;
}

SInt32 FontManagerInterface::FindFontsInSameFamilyForActivation(CFDictionaryRef, CFArrayRef, SInt32, CFMutableArrayRef)
{
    return -1;
}

SInt32 FontManagerInterface::MakeSetForDocumentFonts(CFStringRef, CFArrayRef)
{
    return -1;
}

SInt32 FontManagerInterface::CollectFontsUsedByCurrentDocument(const char*, const char*, CFArrayRef)
{
    return -1;
}

// ---- the wrapper pointer ----

FontManagerInterface* FontManagerInterface::GetFontManager()
{
    // This takes no lock and so does not keep the wrapper alive. A notification callback must go
    // through EnterNotificationCallback instead.
    return sm_pFontManager.load();
}

std::mutex& FontManagerInterface::NotificationCallbackLock()
{
    return sNotificationCallbackLock;
}

// Returns with the lock held, even when the pointer is null, so each call needs its
// LeaveNotificationCallback on the same thread. The wrapper may be used only between the two.
CoreAgentInterface* FontManagerInterface::EnterNotificationCallback()
{
    // The pointer is read under the lock: clearing it then waits for us.
    sNotificationCallbackLock.lock();
    // Relaxed order is enough because SetFontManager stores the pointer under this same mutex,
    // which already orders the two threads.
    return sm_pFontManager.load(std::memory_order_relaxed);
}

void FontManagerInterface::LeaveNotificationCallback()
{
    sNotificationCallbackLock.unlock();
}

// Must not be called between EnterNotificationCallback and LeaveNotificationCallback on the same
// thread: the mutex is not recursive, and the thread would wait for itself.
void FontManagerInterface::SetFontManager(CoreAgentInterface* wrapper)
{
    // Under the lock: a callback that read the old pointer may still be
    // queueing on it, and the wrapper is deleted only once it has left.
    std::lock_guard<std::mutex> guard(sNotificationCallbackLock);
    sm_pFontManager.store(wrapper);
}

// ---- start-up and shutdown ----

bool FontManagerInterface::CompatibleFontManagerIsRunning(CFStringRef* outBundleName)
{
    PLUGIN_TRACE(1, "Entering FontManagerInterface::CompatibleFontManagerIsRunning(); sm_pFontManager is 0x%08x",
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(sm_pFontManager.load())));
    bool answer = false;
    // With a wrapper already in place only its running state is asked; outBundleName is left
    // untouched on this path.
    if (CoreAgentInterface* wrapper = sm_pFontManager.load())
        answer = wrapper->IsRunning();
    else
    {
        std::string path;
        std::string version;
        int32_t missCount = 0;
        if (CPILoader::GetSharedInstance()->IsLoaded(&path, &version, &missCount))
        {
            CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
            // Registered before the wrapper exists; until SetFontManager below, QueryStandalone
            // finds no pointer and reports that it cannot tell.
            CPFInterface::SetStandaloneQuery(&QueryStandalone);
            CoreAgentInterface* created = new CoreAgentInterface();
            SetFontManager(created);
            const CFStringRef bundleName = created->RunningStandalone() ? kTRLumeraPlugin : kVeridanePlugin;
            if (binding != nullptr)
                binding->SetFontManagerBundleName(bundleName);
            // Written whenever a wrapper is created here, even if the final answer turns out
            // false. The name is a constant string, so the caller gets no reference to release.
            if (outBundleName != nullptr)
                *outBundleName = bundleName;
            answer = created->IsRunning();
            if (answer)
            {
                const std::string pluginVersion = TressoryGlobals::GetPluginVersion();
                PLUGIN_TRACE(0, "CPI at location '%s' is version '%s' and plugin version is '%s'", path.c_str(),
                             version.c_str(), pluginVersion.c_str());
                answer = VersionsAreCompatible(version, pluginVersion);
            }
        }
    }
    PLUGIN_TRACE(-1, "Exiting FontManagerInterface::CompatibleFontManagerIsRunning(); return code %d", answer ? 1 : 0);
    return answer;
}

// Gives the binding a provisional bundle name. CompatibleFontManagerIsRunning sets it again once
// it has a wrapper whose RunningStandalone can decide between the two names.
void FontManagerInterface::NameFontManagerBeforeItAnswers()
{
    if (CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface())
        binding->SetFontManagerBundleName(kTRLumeraPlugin);
}

// The order matters: the wrapper disconnects while it is still published, is then withdrawn, which
// waits for a callback in progress, and is deleted last. Without a wrapper only these steps are
// skipped; the facade clean-up and the end of the pings still run.
void FontManagerInterface::OnHostAppShuttingDown(bool /*showProgress*/)
{
    PLUGIN_TRACE(1, "Entering FontManagerInterface::OnHostAppShuttingDown()");
    // Closing the plug-in's fonts belongs to the activation tracker, which
    // comes with document activation.
    if (CoreAgentInterface* wrapper = sm_pFontManager.load())
    {
        (void)wrapper->DisconnectFromFontManager();
        SetFontManager(nullptr);
        delete wrapper;
    }
    else
        PLUGIN_TRACE(0, "*** UH-OH, sm_pFontManager is NULL in FontManagerInterface::OnHostAppShuttingDown");
    // The SDK's facade and every thread's database connections go on the
    // agent-call thread, after the calls still under way there (a release
    // given up on among them), and within the quit's bound.
    (void)BoundedAgentCall::Run([]() -> UInt32 {
        CPILoader* loader = CPILoader::GetExistingInstance();
        // Both entry points are checked because the clean-up needs the facade that the first one
        // returns. With no loader or either one missing, the task does nothing and answers 0.
        return loader != nullptr && loader->pfGetPluginFacadeInstance != nullptr &&
                       loader->pfCleanUpOnShutdown != nullptr
                   ? loader->pfCleanUpOnShutdown(loader->pfGetPluginFacadeInstance())
                   : 0;
    });
    // Last: the calls above ping an agent slow to answer, and a kept ping
    // client is a link of its own.
    EndAgentPings();
    PLUGIN_TRACE(-1, "Exiting FontManagerInterface::OnHostAppShuttingDown()");
}

namespace
{
// Null means that no connection is waiting to be made.
bool (*sDeferredConnection)() = nullptr;
}  // namespace

void FontManagerInterface::SetDeferredConnection(bool (*connect)())
{
    sDeferredConnection = connect;
}

// Makes the postponed connection once the agent answers. While it does not answer, the function
// stays stored and a later call tries again. False covers nothing deferred, no answer and a failed
// connection alike.
bool FontManagerInterface::ConnectIfDeferred()
{
    if (sDeferredConnection == nullptr || !AgentAnswerCheck::AgentAnswers())
        return false;
    // The stored pointer is cleared before the call, so a connect that comes back into this method
    // finds nothing to do, and a failed one is not repeated unless it is set again.
    bool (*connect)() = std::exchange(sDeferredConnection, nullptr);
    return connect();
}

bool FontManagerInterface::AutoActivationIsReady()
{
    (void)ConnectIfDeferred();
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    // Read after the deferred connection above, which may be what puts the wrapper in place; a
    // pointer fetched earlier could still be null.
    FontManagerInterface* wrapper = GetFontManager();
    // The agent is asked, boundedly, before any call that would wait for it.
    return binding != nullptr && binding->IsValid() && binding->GetEnabledAutoActivationPref() &&
           TressoryGlobals::ArePluginServicesEnabled() && wrapper != nullptr && AgentAnswerCheck::AgentAnswers() &&
           wrapper->IsLoggedIn();
}

// ---- library choice ----

SInt32 FontManagerInterface::GetCurrentWorkgroupID()
{
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    // Without a binding the id is 0, which HandleSelectWorkgroup treats as no current library.
    return binding != nullptr ? binding->GetCurrentWorkgroupID() : 0;
}

bool FontManagerInterface::IsValidWorkgroupSelected()
{
    return sValidWorkgroupSelected;
}

void FontManagerInterface::SetValidWorkgroupSelected(bool valid)
{
    sValidWorkgroupSelected = valid;
}

bool FontManagerInterface::IsSelectWorkgroupInProgress()
{
    return sSelectWorkgroupInProgress;
}

void FontManagerInterface::SetSelectWorkgroupInProgress(bool inProgress)
{
    sSelectWorkgroupInProgress = inProgress;
}

bool FontManagerInterface::IsAllWorkgroupsSelected()
{
    FontManagerInterface* wrapper = GetFontManager();
    const SInt32 current = GetCurrentWorkgroupID();
    // The wrapper decides what counts as all libraries when there is one; without it, only the
    // fixed id does.
    return wrapper != nullptr ? wrapper->IsAllWorkgroups(current) : current == kAllWorkgroupID;
}

bool FontManagerInterface::UserHasAtLeastOneWorkgroup()
{
    FontManagerInterface* wrapper = GetFontManager();
    if (wrapper == nullptr)
        return false;
    CFMutableArrayRef workgroups = nullptr;
    const bool has = wrapper->GetAllWorkgroupsForUser(&workgroups, false, false, false) == 0 && workgroups != nullptr &&
                     CFArrayGetCount(workgroups) > 0;
    // The list is released whatever the call returned, since it may be filled even when the result
    // is an error.
    if (workgroups != nullptr)
        CFRelease(workgroups);
    return has;
}

// The id is not checked against the user's libraries, so callers validate it first. The answer is
// 0 even when there is no binding to store the id in.
SInt32 FontManagerInterface::SetDefaultWorkgroupID(SInt32 workgroupID)
{
    PLUGIN_TRACE(0, "Calling FontManagerInterface::SetDefaultWorkgroupID(workgroupID=%d)",
                 static_cast<int>(workgroupID));
    if (CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface())
        binding->SetCurrentWorkgroupID(workgroupID);
    return 0;
}

SInt32 FontManagerInterface::SetDefaultWorkgroupName(CFStringRef name)
{
    SInt32 workgroupID = -1;
    // A name that cannot be resolved leaves the current library as it was.
    if (name == nullptr || GetWorkgroupID(name, &workgroupID) != 0)
        return -1;
    return SetDefaultWorkgroupID(workgroupID);
}

CFStringRef FontManagerInterface::GetDefaultWorkgroupName()
{
    return GetWorkgroupNameFromID(GetCurrentWorkgroupID());
}

// The caller must release the name. FindWorkgroupIDGetName retains it, so it outlives the list
// that is released here. Null means that the list could not be had or holds no named entry with
// this id.
CFStringRef FontManagerInterface::GetWorkgroupNameFromID(SInt32 workgroupID)
{
    PLUGIN_TRACE(1, "Entering FontManagerInterface::GetWorkgroupNameFromID(inWorkgroupID=%d)",
                 static_cast<int>(workgroupID));
    CFStringRef name = nullptr;
    CFMutableArrayRef workgroups = nullptr;
    if (GetAllWorkgroupsForUser(&workgroups, true, true, false) == 0 && workgroups != nullptr)
        name = FindWorkgroupIDGetName(workgroupID, workgroups);
    if (workgroups != nullptr)
        CFRelease(workgroups);
    PLUGIN_TRACE(-1, "FontManagerInterface::GetWorkgroupNameFromID() returning %d", name != nullptr ? 1 : 0);
    return name;
}

CFStringRef FontManagerInterface::FindWorkgroupIDGetName(SInt32 workgroupID, CFArrayRef workgroups)
{
    PLUGIN_TRACE(
        1, "Entering FontManagerInterface::FindWorkgroupIDGetName(inWorkgroupID=%d, CFArrayRef workgroups=0x%08x)",
        static_cast<int>(workgroupID), static_cast<unsigned>(reinterpret_cast<uintptr_t>(workgroups)));
    CFStringRef name = nullptr;
    const CFIndex count = workgroups != nullptr ? CFArrayGetCount(workgroups) : 0;
    for (CFIndex i = 0; i < count && name == nullptr; ++i)
    {
        CFDictionaryRef workgroup = WorkgroupAt(workgroups, i);
        // The id string is checked first because WorkgroupIDOf passes -1 as its fallback: without
        // the check, an entry with no id could match a search for -1. An entry with the right id
        // but no name does not end the search.
        if (workgroup != nullptr && GlyphSealSupport::GetString(workgroup, kGM_WorkgroupIDKey) != nullptr &&
            WorkgroupIDOf(workgroup) == workgroupID)
            if (CFStringRef found = GlyphSealSupport::GetString(workgroup, kGM_WorkgroupNameKey))
                name = static_cast<CFStringRef>(CFRetain(found));
    }
    PLUGIN_TRACE(-1, "FontManagerInterface::FindWorkgroupIDGetName() returning %d", name != nullptr ? 1 : 0);
    return name;
}

// Resolves a name to an id. The localised name for all libraries is tried first, when the user may
// activate from all of them, so it wins over a library of the same name. On failure the result is
// -1 and outWorkgroupID is not written.
SInt32 FontManagerInterface::GetWorkgroupID(CFStringRef name, SInt32* outWorkgroupID)
{
    if (name == nullptr || outWorkgroupID == nullptr)
        return -1;
    CFMutableArrayRef workgroups = nullptr;
    if (GetAllWorkgroupsForUser(&workgroups, false, false, false) != 0 || workgroups == nullptr)
    {
        if (workgroups != nullptr)
            CFRelease(workgroups);
        return -1;
    }
    SInt32 result = -1;
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    if (binding != nullptr && CanActivateFromAllWorkgroups())
    {
        CFStringRef allName = CreateAllWorkgroupsName(binding, RunningStandalone());
        if (allName != nullptr && CFEqual(allName, name))
        {
            *outWorkgroupID = kAllWorkgroupID;
            result = 0;
        }
        if (allName != nullptr)
            CFRelease(allName);
    }
    // The test on result skips the loop when the name for all libraries has matched, and otherwise
    // ends it at the first library with this name.
    for (CFIndex i = 0; result != 0 && i < CFArrayGetCount(workgroups); ++i)
    {
        CFDictionaryRef workgroup = WorkgroupAt(workgroups, i);
        CFStringRef entryName = GlyphSealSupport::GetString(workgroup, kGM_WorkgroupNameKey);
        if (entryName != nullptr && CFEqual(entryName, name))
        {
            *outWorkgroupID = WorkgroupIDOf(workgroup);
            result = 0;
        }
    }
    CFRelease(workgroups);
    return result;
}

// Writes the library name into each font record whose library id is found in the list. The result
// is 0 as soon as one record got a name and -1 if none did: of three fonts, one with an unknown
// id, two are named and the call succeeds.
SInt32 FontManagerInterface::AddWorkgroupNamesToFonts(CFArrayRef fonts)
{
    PLUGIN_TRACE(1, "Entering %s()", "AddWorkgroupNamesToFonts");
    SInt32 result = -1;
    CFMutableArrayRef workgroups = nullptr;
    if (fonts != nullptr && GetAllWorkgroupsForUser(&workgroups, false, true, false) == 0 && workgroups != nullptr)
    {
        for (CFIndex i = 0; i < CFArrayGetCount(fonts); ++i)
        {
            CFTypeRef value = CFArrayGetValueAtIndex(fonts, i);
            if (value == nullptr || CFGetTypeID(value) != CFDictionaryGetTypeID())
                continue;
            // The cast only removes const and does not make a dictionary mutable. The records in
            // the array must have been created mutable, or the CFDictionarySetValue below is not
            // allowed.
            CFMutableDictionaryRef font = const_cast<CFMutableDictionaryRef>(static_cast<CFDictionaryRef>(value));
            if (GlyphSealSupport::GetString(font, kGM_WorkgroupIDKey) == nullptr)
                continue;
            CFStringRef name = FindWorkgroupIDGetName(WorkgroupIDOf(font), workgroups);
            if (name == nullptr)
                continue;
            CFDictionarySetValue(font, kGM_WorkgroupNameKey, name);
            CFRelease(name);
            result = 0;
        }
    }
    if (workgroups != nullptr)
        CFRelease(workgroups);
    PLUGIN_TRACE(-1, "%s() returning %d", "AddWorkgroupNamesToFonts", static_cast<int>(result));
    return result;
}

// Settles the starting library in a fixed order: the current one if it is still valid, then all
// libraries if that is allowed, then the user's library if there is exactly one. If none applies,
// the stored id stays and the flag goes false, which makes CheckSelectWorkgroup start a selection.
void FontManagerInterface::InitializeDefaultWorkgroup()
{
    PLUGIN_TRACE(1, "Entering FontManagerInterface::InitializeDefaultWorkgroup()");
    if (!IsRunning())
    {
        PLUGIN_TRACE(0, "Exiting because FontManager is not running.");
        PLUGIN_TRACE(-1, "Exiting FontManagerInterface::InitializeDefaultWorkgroup()");
        return;
    }
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    if (binding != nullptr)
        PLUGIN_TRACE(0, "CloseFontsOnDocClose=%d", binding->GetCloseFontsOnDocClose() ? 1 : 0);
    const SInt32 current = GetCurrentWorkgroupID();
    SInt32 result = -1;
    bool requireLibraries = false;
    if (IsValidWorkgroupForUser(current))
    {
        result = SetDefaultWorkgroupID(current);
        requireLibraries = true;
    }
    else if (CanActivateFromAllWorkgroups())
        result = SetDefaultWorkgroupID(kAllWorkgroupID);
    else
    {
        CFMutableArrayRef workgroups = nullptr;
        // Exactly one library leaves no choice to make. With two or more, result stays -1 and the
        // choice is left for later.
        if (GetAllWorkgroupsForUser(&workgroups, false, false, false) == 0 && workgroups != nullptr &&
            CFArrayGetCount(workgroups) == 1)
            result = SetDefaultWorkgroupID(WorkgroupIDOf(WorkgroupAt(workgroups, 0)));
        if (workgroups != nullptr)
            CFRelease(workgroups);
    }
    // A current library that was kept counts only if UserHasWorkgroups also says so; the other two
    // choices need just their result of 0.
    SetValidWorkgroupSelected(result == 0 && (!requireLibraries || TressoryGlobals::UserHasWorkgroups()));
    PLUGIN_TRACE(-1, "Exiting FontManagerInterface::InitializeDefaultWorkgroup()");
}

// Looks up the name for the id in one list, then searches for that name in a second list fetched
// with other flags. The match is therefore by name, not by id. The id for all libraries is decided
// by permission alone, and any other id of 0 is invalid without a lookup.
bool FontManagerInterface::IsValidWorkgroupForUser(SInt32 workgroupID)
{
    PLUGIN_TRACE(1, "Entering FontManagerInterface::IsValidWorkgroupForUser(workgroupID=%d)",
                 static_cast<int>(workgroupID));
    bool valid = false;
    if (workgroupID == kAllWorkgroupID)
        valid = CanActivateFromAllWorkgroups();
    else if (workgroupID != 0)
    {
        CFStringRef name = GetWorkgroupNameFromID(workgroupID);
        CFMutableArrayRef workgroups = nullptr;
        if (name != nullptr && GetAllWorkgroupsForUser(&workgroups, false, false, false) == 0 && workgroups != nullptr)
            for (CFIndex i = 0; i < CFArrayGetCount(workgroups) && !valid; ++i)
            {
                CFStringRef entryName = GlyphSealSupport::GetString(WorkgroupAt(workgroups, i), kGM_WorkgroupNameKey);
                valid = entryName != nullptr && CFEqual(entryName, name);
            }
        if (workgroups != nullptr)
            CFRelease(workgroups);
        if (name != nullptr)
            CFRelease(name);
    }
    PLUGIN_TRACE(-1, "FontManagerInterface::IsValidWorkgroupForUser() returning %d", valid ? 1 : 0);
    return valid;
}

// Tells the caller whether work may go on. A valid selection answers true at once; otherwise a
// selection is started only when services and auto-activation are on and the wrapper is logged in
// or standalone. HandleSelectWorkgroup may withdraw the UserHasWorkgroups flag that is set here
// first.
bool FontManagerInterface::CheckSelectWorkgroup()
{
    TressoryGlobals::SetUserHasWorkgroups(true);
    if (IsValidWorkgroupSelected())
        return true;
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    FontManagerInterface* wrapper = GetFontManager();
    if (!TressoryGlobals::ArePluginServicesEnabled() || binding == nullptr ||
        !binding->GetEnabledAutoActivationPref() || wrapper == nullptr ||
        !(wrapper->IsLoggedIn() || wrapper->RunningStandalone()))
        return false;
    if (IsSelectWorkgroupInProgress())
        PLUGIN_TRACE(0, "*** UH-OH, can't display Select Workgroup dialog, because it's already being displayed!");
    else
        HandleSelectWorkgroup();
    // Asked again after the selection, because HandleSelectWorkgroup can change the state since
    // the check above.
    return TressoryGlobals::ArePluginServicesEnabled();
}

// Picks a library by itself and stores it as the default. The in-progress flag turns away a nested
// call, for instance one made while the message box is up. Without a connected wrapper and a valid
// binding, both the selection and its flag stay as they were.
void FontManagerInterface::HandleSelectWorkgroup()
{
    if (IsSelectWorkgroupInProgress())
    {
        PLUGIN_TRACE(0,
                     "*** FontManagerInterface::HandleSelectWorkgroup -- OOPS, Select Workgroup "
                     "dialog is already being displayed!");
        return;
    }
    // Taken before anything changes: the message box below appears only when the selection goes
    // from valid to invalid, so repeated calls with no libraries do not show it again.
    const bool wasValid = IsValidWorkgroupSelected();
    SetSelectWorkgroupInProgress(true);
    PLUGIN_TRACE(1, "Entering FontManagerInterface::HandleSelectWorkgroup");
    // Stays 0 when the user has no libraries, and that 0 is then stored as the default.
    SInt32 chosen = 0;
    FontManagerInterface* wrapper = GetFontManager();
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    if (wrapper != nullptr && wrapper->IsFontManagerConnected() && binding != nullptr && binding->IsValid())
    {
        CFMutableArrayRef workgroups = nullptr;
        (void)wrapper->GetAllWorkgroupsForUser(&workgroups, false, false, false);
        if (workgroups == nullptr || CFArrayGetCount(workgroups) == 0)
        {
            if (!wrapper->RunningStandalone())
            {
                PLUGIN_TRACE(0, "HandleSelectWorkgroup:  Setting PluginServicesEnabled false");
                TressoryGlobals::SetUserHasWorkgroups(false);
                if (wasValid)
                {
                    SetValidWorkgroupSelected(false);
                    (void)binding->ShowNoWorkgroupsMessageBox();
                }
            }
        }
        else
        {
            const SInt32 current = GetCurrentWorkgroupID();
            bool kept = false;
            // Keeps the current library if it is still in the list. With libraries 12 and 15 and
            // 15 current, 15 stays; with 9 current, the choice is all libraries if allowed, else
            // 12, the first. A current id of 0 skips the search.
            for (CFIndex i = 0; current != 0 && i < CFArrayGetCount(workgroups) && !kept; ++i)
                kept = WorkgroupIDOf(WorkgroupAt(workgroups, i)) == current;
            if (kept)
                chosen = current;
            else if (wrapper->CanActivateFromAllWorkgroups())
                chosen = kAllWorkgroupID;
            else
                chosen = WorkgroupIDOf(WorkgroupAt(workgroups, 0));
            TressoryGlobals::SetUserHasWorkgroups(true);
            SetValidWorkgroupSelected(true);
        }
        if (workgroups != nullptr)
            CFRelease(workgroups);
        (void)wrapper->SetDefaultWorkgroupID(chosen);
    }
    PLUGIN_TRACE(-1, "Exiting FontManagerInterface::HandleSelectWorkgroup");
    // Cleared once the work is done; if it stayed set, each later selection would be turned away.
    SetSelectWorkgroupInProgress(false);
}

std::string FontManagerInterface::GetStringFromDictionary(CFDictionaryRef dictionary, CFStringRef key)
{
    return GlyphSealSupport::GetStringValue(dictionary, key);
}

// ---- versions ----

bool FontManagerInterface::VersionsAreCompatible(const std::string& a, const std::string& b)
{
    bool compatible = false;
    if (a == b)
        compatible = true;
    else if (a.empty() || b.empty())
        compatible = false;
    else if (a == kUniversalVersion || b == kUniversalVersion)
        compatible = true;
    else
    {
        const size_t n = std::min(a.size(), b.size());
        const std::string& longer = a.size() > b.size() ? a : b;
        int dots = 0;
        for (size_t i = 0; i < n; ++i)
        {
            // The first three parts agree and both strings go on.
            if (dots == 3)
            {
                compatible = true;
                break;
            }
            if (a[i] != b[i])
                break;
            if (a[i] == '.')
                ++dots;
            if (i + 1 == n)
                compatible = longer.size() > n && longer[n] == '.';
        }
    }
    PLUGIN_TRACE(0, "%s('%s', '%s') returning %d", "VersionsAreCompatible", a.c_str(), b.c_str(), compatible ? 1 : 0);
    return compatible;
}
