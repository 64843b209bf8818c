// The agent wrapper's queries about libraries and fonts, and its activation,
// export and set calls.

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>

#include "AgentAnswerCheck.h"
#include "AgentLauncher.h"
#include "BoundedAgentCall.h"
#include "CPFInterface.h"
#include "CPILoader.h"
#include "CoreAgentInterface.h"

#include <cstring>
#include "GlyphSealSupport.h"
#include "PlatformStringUtils.h"
#include "PluginTraceLog.h"
#include "TressoryGlobals.h"

namespace
{
// Ids a lookup by PostScript name (family name) takes from one library.
constexpr uint32_t kPostScriptLookupCapacity = 1024;
// Ids past the capacity are dropped: when a family look-up reports 5000 ids, AppendIDs copies the
// first 4096. The look-up buffers are allocated at full capacity before the call, 16 KB for a
// family, because the real count is known only afterwards.
constexpr uint32_t kFamilyLookupCapacity = 4096;
// A column-name getter writes into this much when the caller gives no buffer.
constexpr size_t kColumnNameBytes = 256;
// The standalone default library's name.
constexpr size_t kLibraryNameBytes = 128;
// Set names are cut to this many characters.
constexpr CFIndex kMaxSetNameLength = 255;

// These types are compared with the type value of a library or font record. The readers pass -1 as
// the value for a missing type, since 0 is a real type here; a new type must therefore not be -1.
constexpr SInt32 kWorkgroupType_AllServerFonts = 0;
constexpr SInt32 kWorkgroupType_ServerPersonal = 2;
constexpr SInt32 kWorkgroupType_LocalPersonal = 3;
constexpr SInt32 kWorkgroupType_System = 4;
constexpr SInt32 kWorkgroupType_WorkgroupAdmin = 7;
constexpr SInt32 kWorkgroupType_MasterGoogle = 8;
constexpr SInt32 kWorkgroupType_Typekit = 9;

// Activation modes of the interface library.
constexpr int32_t kActivationModeAutomatic = 1;
// ActivateFontIDs fills the caller's list of non-compliant fonts on exactly this result and on no
// other failure.
constexpr UInt32 kLicenseComplianceViolation = 0x0500400C;
constexpr UInt32 kNotImplemented = 0x08000000;

// In both caches -1 means that no id is known, whether nobody asked yet or the library was not
// found. A failed search stores -1 again, so it is not remembered and the next caller searches
// anew.
std::atomic<SInt32> sSystemWorkgroupID{-1};
std::atomic<SInt32> sGoogleWebFontsLibraryID{-1};

// Everything below needs the shared loader to exist already, as its pointer is dereferenced here.
// The functions it binds are reached as pointers, and those the code treats as optional are
// compared with null before use.
CPILoader& PI()
{
    return *CPILoader::GetSharedInstance();
}

// The handle is asked for at each call and never kept here, so a call repeated by the retry loop
// uses the handle the loader gives at that moment.
CorvantaPluginFacadeRef Facade()
{
    return PI().pfGetPluginFacadeInstance();
}

// What the agent's calls of an opening take and give, owned by the call:
// one given up on runs on (BoundedAgentCall).
struct SIDsAndValues
{
    // The two vectors run in parallel: values[i] is the answer for ids[i]. The caller must size
    // values like ids before the call, because the callee gets only one count for both.
    std::vector<uint32_t> ids;
    std::vector<uint32_t> values;
};

// Both result lists must be as long as ids before the call, since ActivateGlobally passes the
// number of ids as the capacity of each. Only the first failedCount and nonCompliantCount entries
// mean anything afterwards; the rest is filler.
struct SActivation
{
    std::vector<uint32_t> ids;
    std::vector<uint32_t> failed;
    std::vector<uint32_t> nonCompliant;
    uint32_t failedCount = 0;
    uint32_t nonCompliantCount = 0;
};

UInt32 ActivateGlobally(SActivation& activation)
{
    // The retry loop may run this again on the same data. Without the reset, a second attempt that
    // fails before it writes its counts would leave those of the first one to be read as its own.
    activation.failedCount = 0;
    activation.nonCompliantCount = 0;
    const auto count = static_cast<uint32_t>(activation.ids.size());
    return PI().pfActivateFonts(Facade(), activation.ids.size(), activation.ids.data(), nullptr,
                                kActivationModeAutomatic, 1, 1, count, count, activation.failed.data(),
                                activation.nonCompliant.data(), &activation.failedCount,
                                &activation.nonCompliantCount);
}

// The reference is not const so that this function and Deactivate have the signature that RunOnIDs
// takes as a function pointer.
UInt32 PreviewActivate(std::vector<uint32_t>& ids)
{
    return PI().pfPreviewActivateFonts(Facade(), ids.size(), ids.data(), nullptr);
}

UInt32 Deactivate(std::vector<uint32_t>& ids)
{
    return PI().pfDeactivateFonts(Facade(), ids.size(), ids.data(), nullptr);
}

// A bounded call on a copy of the ids.
UInt32 RunOnIDs(const std::vector<uint32_t>& ids, UInt32 (*call)(std::vector<uint32_t>&),
                BoundedAgentCall::EGivenUp givenUp = BoundedAgentCall::kDropWhenGivenUp)
{
    // The bounded call wants data it may modify, while the callers hold const vectors, one of them
    // a temporary. The copy gives the call an object of its own and leaves the caller's list as it
    // was.
    std::vector<uint32_t> copy = ids;
    return BoundedAgentCall::Run(copy, call, givenUp);
}

// A release is not worth a relaunch: an agent that is gone took the
// plug-in's activations with it (its next start clears them), and the
// document's close or the host's quit would wait for the new one.
UInt32 Release(const std::vector<uint32_t>& ids)
{
    // There is no retry loop around this call, so the answer of an agent that is gone comes
    // straight back, and DeactivateFont and DeactivateFonts turn it into -1.
    return RunOnIDs(ids, &Deactivate, BoundedAgentCall::kRunWhenGivenUp);
}

// Gives a borrowed reference, valid only while the array holds the entry. A null entry or one of
// another type gives null, which the loops use to skip it. The index must be within the array.
CFDictionaryRef DictionaryAt(CFArrayRef array, CFIndex i)
{
    CFTypeRef value = CFArrayGetValueAtIndex(array, i);
    return value != nullptr && CFGetTypeID(value) == CFDictionaryGetTypeID() ? static_cast<CFDictionaryRef>(value)
                                                                             : nullptr;
}

// A null array counts as empty, so loops bounded by this need no null check of their own.
CFIndex CountOf(CFArrayRef array)
{
    return array != nullptr ? CFArrayGetCount(array) : 0;
}

// The caller picks the value for a missing entry so that it cannot be mistaken for a real one: -1
// where types or library ids are compared, 0 where 0 already means unknown or no id.
SInt32 DecimalOf(CFDictionaryRef record, CFStringRef key, SInt32 missing)
{
    return static_cast<SInt32>(GlyphSealSupport::GetDecimalValue(record, key, missing));
}

// A record of decimal "DatabaseID" and "WorkgroupID"; the caller releases it.
// A record as the interface library gave it, in the plug-in's terms: its
// activation state, and the checksums older records lack.
void FinishFontInfo(FontOrSetInfoRec* info)
{
    // Without a record the found mark and the state keep the values they had, so the caller can
    // still tell that nothing was read.
    if (info->fontInfo == nullptr)
        return;
    info->found = 1;
    (void)ConvertActivationStateValues(info->fontInfo);
    // Must follow the conversion, which replaces the raw status under the same key: a raw 9 has
    // become 3 by now, and 3 is what this field has to hold.
    info->activationState = static_cast<SInt16>(DecimalOf(info->fontInfo, kGM_ActivationStateKey, 0));
    (void)GlyphSealSupport::FixGlyphSealChecksumsIfNeeded(info->fontInfo);
}

// Each caller releases the query after its own call. The same small record also serves as a font
// to activate, because activation reads nothing of it but the id.
CFMutableDictionaryRef CreateFontQuery(UInt32 fontID, SInt32 workgroupID)
{
    CFMutableDictionaryRef query = GlyphSealSupport::CreateGlyphSealDictionary(nullptr);
    if (query == nullptr)
        return nullptr;
    (void)GlyphSealSupport::SetDecimalValue(query, kGM_DatabaseIDKey, static_cast<long>(fontID));
    (void)GlyphSealSupport::SetDecimalValue(query, kGM_WorkgroupIDKey, workgroupID);
    return query;
}

// The buffer starts zeroed, so a getter that writes nothing gives an empty string instead of stray
// bytes. The getter is told the full size, the terminator's place included.
std::string CallStringGetter(void (*getter)(char*, unsigned long))
{
    char buffer[kColumnNameBytes] = {};
    getter(buffer, sizeof(buffer));
    PLUGIN_TRACE(0, "CallStringGetter returning '%s'", buffer);
    return buffer;
}

// The reported count may be larger than what was stored, so the smaller of count and capacity
// bounds the copy. An unused list is passed as an empty vector with count 0 and adds nothing.
void AppendIDs(CoreAgentInterface::TFontIDs& out, const std::vector<uint32_t>& ids, uint32_t count, uint32_t capacity)
{
    for (uint32_t i = 0; i < std::min(count, capacity); ++i)
        out.push_back(ids[i]);
}

// Searches only the filled part of a result list. The id is narrowed to 32 bits just as it was
// when it was sent, so both sides compare alike. The count is held to the vector's size, so a
// larger reported count cannot run past the end.
bool ContainsID(const std::vector<uint32_t>& ids, uint32_t count, long id)
{
    const auto end = ids.begin() + std::min<size_t>(count, ids.size());
    return std::find(ids.begin(), end, static_cast<uint32_t>(id)) != end;
}

// The names must be equal exactly, letter case included. A null name matches nothing, so a font
// without a PostScript name is never taken for a duplicate.
bool ArrayHasPostScriptName(CFArrayRef fonts, CFStringRef name)
{
    for (CFIndex i = 0; name != nullptr && i < CountOf(fonts); ++i)
    {
        CFStringRef other = GlyphSealSupport::GetString(DictionaryAt(fonts, i), kGM_PostScriptNameKey);
        if (other != nullptr && CFEqual(other, name))
            return true;
    }
    return false;
}
}  // namespace

// ---- activation states ----

SInt16 ComputePluginActivationState(SInt32 raw)
{
    switch (raw)
    {
        case 0:
            return 1;
        case 1:
        case 2:
        case 3:
        case 9:
        case 10:
            return 3;
        case 4:
        case 5:
        case 6:
        case 11:
            return 2;
        // A record without a status arrives here as -1 and becomes 0, unknown, which leaves its
        // temporary, active and auto-activated flags at 0.
        default:
            return 0;
    }
}

// Must run just once per record, because it stores the plug-in state over the raw status under the
// same key. A raw 4 becomes 2, active; a second run would read that 2 as a raw status and turn it
// into 3, temporary.
SInt32 ConvertActivationStateValues(CFMutableDictionaryRef font)
{
    if (font == nullptr)
        return -1;
    const SInt32 raw = DecimalOf(font, kGM_ActivationStateKey, -1);
    const SInt16 state = ComputePluginActivationState(raw);
    const bool isTemp = state == 3;
    const bool isActive = state == 2 || state == 3;
    // This flag comes from the raw status, since the plug-in state no longer tells automatic from
    // temporary. Raw 1 and raw 9 both give state 3 with the temporary and active flags set, but
    // only raw 1 is marked as auto-activated.
    const bool isAutoActivated = raw == 1 || raw == 2;
    (void)GlyphSealSupport::SetDecimalValue(font, kGM_ActivationStateKey, state);
    (void)GlyphSealSupport::SetDecimalValue(font, kGM_IsTempKey, isTemp ? 1 : 0);
    (void)GlyphSealSupport::SetDecimalValue(font, kGM_IsActiveKey, isActive ? 1 : 0);
    (void)GlyphSealSupport::SetDecimalValue(font, kGM_IsAutoActivatedKey, isAutoActivated ? 1 : 0);
    PLUGIN_TRACE(0, "%s(kGM_PostScriptNameKey='%s'): activationState=%d, isTemp=%d, isActive=%d, isAutoActivated=%d",
                 "ConvertActivationStateValues", GlyphSealSupport::GetStringValue(font, kGM_PostScriptNameKey).c_str(),
                 static_cast<int>(state), isTemp ? 1 : 0, isActive ? 1 : 0, isAutoActivated ? 1 : 0);
    return 0;
}

// Keeps the order and any duplicates but drops records without an id, so positions in the result
// need not match positions in the array: records with ids 12, 0, 12 give {12, 12}. Callers that go
// back to the records match them by id.
std::vector<UInt32> GetFontIDsFromFontInfoArray(CFArrayRef fonts, bool skipSystemFonts)
{
    PLUGIN_TRACE(0, "Entering GetFontIDsFromFontInfoArray()");
    std::vector<UInt32> ids;
    for (CFIndex i = 0; i < CountOf(fonts); ++i)
    {
        CFDictionaryRef font = DictionaryAt(fonts, i);
        if (font == nullptr)
            continue;
        const long id = GlyphSealSupport::GetDecimalValue(font, kGM_DatabaseIDKey);
        // An id of 0 stands for no font, so such a record is left out in both modes. The system
        // mark is read only when system fonts are to be skipped.
        if (id == 0 || (skipSystemFonts && GlyphSealSupport::GetDecimalValue(font, kGM_IsSystemKey) != 0))
            continue;
        ids.push_back(static_cast<UInt32>(id));
    }
    PLUGIN_TRACE(0, "GetFontIDsFromFontInfoArray() returning a vector of %d font IDs", static_cast<int>(ids.size()));
    return ids;
}

// ---- libraries ----

CFStringRef CoreAgentInterface::CreateLocalizedWorkgroupName(SInt32 workgroupType, CFStringRef workgroupName)
{
    // The result is a reference the caller releases. Null is no error: it means that the library
    // keeps its stored name.
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    if (binding == nullptr)
        return nullptr;
    switch (workgroupType)
    {
        case kWorkgroupType_AllServerFonts:
            return binding->LocalizedString(CFSTR("AllServerFontsWorkgroup"));
        case kWorkgroupType_ServerPersonal:
            return binding->LocalizedString(CFSTR("ServerBasedPersonalWorkgroup"));
        case kWorkgroupType_LocalPersonal:
            // With a server there is one fixed name for the local personal library. Standalone,
            // several libraries can carry this type, so only the one whose name equals the default
            // library's is shown as "Font Library"; the others keep their stored names through the
            // null below.
            if (!RunningStandalone())
                return binding->LocalizedString(CFSTR("LocalPersonalWorkgroup"));
            {
                char defaultName[kLibraryNameBytes] = {};
                PI().pfGetDefaultLibraryName(Facade(), defaultName, sizeof(defaultName));
                if (workgroupName != nullptr && GetStdString(workgroupName) == defaultName)
                    return binding->LocalizedString(CFSTR("Font Library"));
            }
            return nullptr;
        case kWorkgroupType_System:
            return binding->LocalizedString(CFSTR("SystemWorkgroup"));
        case kWorkgroupType_MasterGoogle:
            return binding->LocalizedString(CFSTR("MasterGoogleFontsLibrary"));
        // Their stored names are keys ("Typekit Library (LOCALIZE ME)"), never shown.
        case kWorkgroupType_Typekit:
            return binding->LocalizedString(CFSTR("TypekitFontsLibrary"));
        case kWorkgroupType_WorkgroupAdmin:
            return binding->LocalizedString(CFSTR("MyFontsLibrary"));
        default:
            return nullptr;
    }
}

SInt32 CoreAgentInterface::GetAllWorkgroupsForUser(CFMutableArrayRef* outWorkgroups, bool includeAllWorkgroups,
                                                   bool includeSystemWorkgroup, bool includeTypekitLibrary)
{
    PLUGIN_TRACE(1,
                 "Entering CoreAgentInterface::GetAllWorkgroupsForUser(..., includeAllWorkgroup=%d, "
                 "includeSystemWorkgroup=%d, includeTypekitLibrary=%d)",
                 includeAllWorkgroups ? 1 : 0, includeSystemWorkgroup ? 1 : 0, includeTypekitLibrary ? 1 : 0);
    // Stays the answer when the caller gives no place for the array; otherwise the interface
    // library's own result replaces it.
    SInt32 result = -50;
    if (outWorkgroups != nullptr)
    {
        result = static_cast<SInt32>(
            PI().pfGetAllWorkgroupsForUser(Facade(), outWorkgroups, includeSystemWorkgroup, includeTypekitLibrary));
        // After a failure the array is treated as absent, so the renaming loop and the entry for
        // all libraries are both passed over. What the call may have stored in the caller's
        // pointer stays there for the caller to release.
        CFMutableArrayRef workgroups = result == 0 ? *outWorkgroups : nullptr;
        for (CFIndex i = 0; i < CountOf(workgroups); ++i)
        {
            CFDictionaryRef workgroup = DictionaryAt(workgroups, i);
            if (workgroup == nullptr)
                continue;
            CFStringRef localized =
                CreateLocalizedWorkgroupName(DecimalOf(workgroup, kGM_WorkgroupTypeKey, -1),
                                             GlyphSealSupport::GetString(workgroup, kGM_WorkgroupNameKey));
            if (localized == nullptr)
                continue;
            // The entry is reached only through a read-only reference, so the name is changed in a
            // copy that then takes the entry's place.
            CFMutableDictionaryRef renamed = CFDictionaryCreateMutableCopy(kCFAllocatorDefault, 0, workgroup);
            if (renamed != nullptr)
            {
                CFDictionarySetValue(renamed, kGM_WorkgroupNameKey, localized);
                // Replacing at the same index keeps the list's order and length while the loop
                // runs. The array retains the copy, so the release that follows gives up only this
                // function's own reference.
                CFArraySetValueAtIndex(workgroups, i, renamed);
                CFRelease(renamed);
            }
            CFRelease(localized);
        }
        PLUGIN_TRACE(0, "%d workgroups found", static_cast<int>(CountOf(workgroups)));
        CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
        // The extra entry appears only when at least one real library is listed and the user may
        // activate across libraries. The permission is asked last, so it costs a call only when
        // the other conditions hold.
        if (includeAllWorkgroups && CountOf(workgroups) > 0 && binding != nullptr && CanActivateFromAllWorkgroups())
        {
            CFStringRef allName =
                binding->LocalizedString(RunningStandalone() ? CFSTR("All Libraries") : CFSTR("All Workgroups"));
            PLUGIN_TRACE(0, "Adding '%s' to user's workgroup list.", GetStdString(allName).c_str());
            CFMutableDictionaryRef all = GlyphSealSupport::CreateGlyphSealDictionary(nullptr);
            if (all != nullptr && allName != nullptr)
            {
                CFDictionarySetValue(all, kGM_WorkgroupNameKey, allName);
                (void)GlyphSealSupport::SetDecimalValue(all, kGM_WorkgroupIDKey, kAllWorkgroupID);
                // Appended at the end and holding just a name and an id. It has no type, so code
                // that reads the type with -1 as the missing value matches it to no library type.
                CFArrayAppendValue(workgroups, all);
            }
            if (all != nullptr)
                CFRelease(all);
            if (allName != nullptr)
                CFRelease(allName);
        }
    }
    PLUGIN_TRACE(-1, "CoreAgentInterface::GetAllWorkgroupsForUser() returning %d", static_cast<int>(result));
    return result;
}

// Lists the libraries with the system library included and without the entry for all libraries,
// then takes the first record of the wanted type. A match without an id leaves -1 and the search
// goes on; -1 at the end means none was found or the listing failed.
SInt32 CoreAgentInterface::GetSpecialWorkgroupID(SInt32 workgroupType)
{
    SInt32 id = -1;
    CFMutableArrayRef workgroups = nullptr;
    if (GetAllWorkgroupsForUser(&workgroups, false, true, false) == 0)
        for (CFIndex i = 0; i < CountOf(workgroups) && id == -1; ++i)
        {
            CFDictionaryRef workgroup = DictionaryAt(workgroups, i);
            if (workgroup != nullptr && DecimalOf(workgroup, kGM_WorkgroupTypeKey, -1) == workgroupType)
                id = DecimalOf(workgroup, kGM_WorkgroupIDKey, -1);
        }
    // Released whatever the call returned, as the array may have been set even though the listing
    // failed.
    if (workgroups != nullptr)
        CFRelease(workgroups);
    return id;
}

// The name look-ups need this id each time a single library is asked for, and finding it means
// listing all the libraries. Once found it is kept for the whole process, until
// ResetCachedWorkgroupIDs clears it.
SInt32 CoreAgentInterface::GetSystemWorkgroupID()
{
    const SInt32 cached = sSystemWorkgroupID.load();
    if (cached != -1)
    {
        PLUGIN_TRACE(0, "CoreAgentInterface::GetSystemWorkgroupID : Returning cached System workgroup ID of %d.",
                     static_cast<int>(cached));
        return cached;
    }
    const SInt32 id = GetSpecialWorkgroupID(kWorkgroupType_System);
    sSystemWorkgroupID.store(id);
    return id;
}

SInt32 CoreAgentInterface::GetGoogleWebFontsLibraryID()
{
    SInt32 id = sGoogleWebFontsLibraryID.load();
    if (id == -1)
    {
        id = GetSpecialWorkgroupID(kWorkgroupType_MasterGoogle);
        sGoogleWebFontsLibraryID.store(id);
    }
    return id;
}

void CoreAgentInterface::ResetCachedWorkgroupIDs()
{
    sSystemWorkgroupID.store(-1);
    sGoogleWebFontsLibraryID.store(-1);
}

// Appends to the vector without clearing it, so callers start with an empty one. With web fonts on
// and their library having id 12, asking for library 7 gives {7, 12}; asking for all libraries
// gives the single marker 0 and adds nothing else, since the marker already stands for every
// library.
void CoreAgentInterface::PopulateWorkgroupArray(SInt32 workgroupID, std::vector<UInt32>& workgroupIDs)
{
    if (IsAllWorkgroups(workgroupID))
    {
        workgroupIDs.push_back(kCoreAgentAllWorkgroups);
        return;
    }
    workgroupIDs.push_back(static_cast<UInt32>(workgroupID));
    if (FontLookupPass::WebFontsEnabled([this] { return IsGoogleWebFontsEnabled(); }))
        workgroupIDs.push_back(static_cast<UInt32>(GetGoogleWebFontsLibraryID()));
}

bool CoreAgentInterface::CheckForWorkgroups()
{
    return UserHasAtLeastOneWorkgroup();
}

bool CoreAgentInterface::IsSelectedWorkgroupLocal()
{
    // The list is requested without the entry for all libraries. When all libraries are selected
    // no record is meant to match, and the answer stays false. Otherwise the first record with the
    // selected id decides and the loop ends.
    const SInt32 current = GetCurrentWorkgroupID();
    bool local = false;
    CFMutableArrayRef workgroups = nullptr;
    if (GetAllWorkgroupsForUser(&workgroups, false, false, false) == 0)
        for (CFIndex i = 0; i < CountOf(workgroups); ++i)
        {
            CFDictionaryRef workgroup = DictionaryAt(workgroups, i);
            if (workgroup != nullptr && DecimalOf(workgroup, kGM_WorkgroupIDKey, -1) == current)
            {
                local = DecimalOf(workgroup, kGM_WorkgroupTypeKey, -1) == kWorkgroupType_LocalPersonal;
                break;
            }
        }
    if (workgroups != nullptr)
        CFRelease(workgroups);
    return local;
}

bool CoreAgentInterface::IsRemoteWorkgroupTypeDisabled(SInt32 workgroupType)
{
    // Asked for every candidate of a document's fonts: the switch is read once per pass.
    return workgroupType == kWorkgroupType_MasterGoogle &&
           !FontLookupPass::WebFontsEnabled([this] { return IsGoogleWebFontsEnabled(); });
}

SInt32 CoreAgentInterface::RemoveRemoteFonts(CFMutableArrayRef fonts)
{
    PLUGIN_TRACE(1, "Entering %s()", "RemoveRemoteFonts");
    // Stays -1 when the array is null, empty or without a usable record. One record seen makes it
    // 0, even if that record is then removed and the array ends up empty.
    SInt32 result = -1;
    // Runs from the end because a removal shifts the entries behind it. Removing index 2 of 5
    // moves the old 3 and 4, which were already looked at; a forward loop would step over one of
    // them.
    for (CFIndex i = CountOf(fonts) - 1; i >= 0; --i)
    {
        CFDictionaryRef font = DictionaryAt(fonts, i);
        if (font == nullptr)
            continue;
        result = 0;
        const SInt32 type = DecimalOf(font, kGM_WorkgroupTypeKey, -1);
        if (IsRemoteWorkgroupTypeDisabled(type))
        {
            PLUGIN_TRACE(0, "Removed font %d because workgroupType is %d", static_cast<int>(i), static_cast<int>(type));
            CFArrayRemoveValueAtIndex(fonts, i);
        }
    }
    PLUGIN_TRACE(-1, "%s() returning %d", "RemoveRemoteFonts", static_cast<int>(result));
    return result;
}

// ---- permissions ----

bool CoreAgentInterface::GetPermission(bool global, const std::string& columnName, SInt32 workgroupID)
{
    // Starts at 0 and the call's result is not looked at, so a call that writes nothing counts as
    // no permission.
    uint32_t has = 0;
    // The plug-in's own id for all libraries is not the one the interface library knows; there it
    // is 0.
    const uint32_t library = IsAllWorkgroups(workgroupID) ? 0 : static_cast<uint32_t>(workgroupID);
    (void)PI().pfGetPermission(Facade(), global, columnName.c_str(), library, &has);
    return has != 0;
}

bool CoreAgentInterface::CanActivateFromAllWorkgroups()
{
    // The first argument asks for a global permission, one not tied to a library, so the library
    // id given is 0. The name of the permission comes from the interface library itself rather
    // than from a constant here.
    return GetPermission(true, CallStringGetter(PI().pfGetCanActivateAcrossWorkgroupsColumnID), 0);
}

bool CoreAgentInterface::CanExportFromWorkgroup(CFArrayRef fonts)
{
    PLUGIN_TRACE(1, "Entering CanExportFromWorkgroup()");
    const SInt32 current = GetCurrentWorkgroupID();
    const bool all = IsAllWorkgroups(current);
    // With one library selected, its export permission alone decides and the fonts are not looked
    // at. With all libraries selected there is no single library to ask about, so the answer
    // starts as true and the fonts themselves are checked below; without a font array it stays
    // true.
    bool answer = all || GetPermission(false, CallStringGetter(PI().pfGetExportFontsColumnID), current);
    if (answer && all && fonts != nullptr)
    {
        const std::vector<UInt32> ids = GetFontIDsFromFontInfoArray(fonts, false);
        uint32_t can = 0;
        // Both parts are needed: the call has to succeed and its answer has to be non-zero. A
        // failed call means no export.
        answer = PI().pfCanExportFonts(Facade(), ids.size(), ids.data(), &can) == 0 && can != 0;
    }
    PLUGIN_TRACE(-1, "CanExportFromWorkgroup() returning %d", answer ? 1 : 0);
    return answer;
}

// ---- fonts ----

SInt32 CoreAgentInterface::LookUpFontIDs(bool family, const char* name, SInt32 workgroupID, TFontIDs& outFontIDs)
{
    const uint32_t capacity = family ? kFamilyLookupCapacity : kPostScriptLookupCapacity;
    auto lookup = family ? PI().pfGetFontsByFamilyName : PI().pfGetFontsByPostscriptName;
    std::vector<UInt32> libraries;
    PopulateWorkgroupArray(workgroupID, libraries);
    // With all libraries asked for, the marker goes out alone, and -1 here switches off both the
    // probe and the separate system look-up below.
    const SInt32 system = IsAllWorkgroups(workgroupID) ? -1 : GetSystemWorkgroupID();
    if (system != -1)
    {
        // Most names a document uses are in neither: one look-up in the
        // libraries and the system library together tells so. A name found
        // there is looked up in each in turn, for the order of its ids.
        std::vector<UInt32> together(libraries);
        together.push_back(static_cast<UInt32>(system));
        uint32_t probe[1] = {0};
        // The probe has room for one id because only the count matters. It starts at 1 so that a
        // call which succeeds without writing the count is not read as "no such font". A probe
        // that fails also falls through to the full look-ups instead of reporting an empty answer.
        uint32_t found = 1;
        if (lookup(Facade(), name, together.data(), together.size(), probe, 1, &found) == 0 && found == 0)
        {
            outFontIDs.clear();
            return 0;
        }
    }
    std::vector<uint32_t> first(capacity);
    uint32_t firstCount = 0;
    SInt32 result =
        lookup(Facade(), name, libraries.data(), libraries.size(), first.data(), capacity, &firstCount) == 0 ? 0 : -1;
    std::vector<uint32_t> second;
    uint32_t secondCount = 0;
    if (system != -1)
    {
        const uint32_t systemLibrary = static_cast<uint32_t>(system);
        second.resize(capacity);
        result = lookup(Facade(), name, &systemLibrary, 1, second.data(), capacity, &secondCount) == 0 ? 0 : -1;
    }
    outFontIDs.clear();
    // The libraries' ids come before the system library's, and that order counts: GetNamedFontInfo
    // takes ids by position and LookUpNamesTogether reads a PostScript name's first font ahead. An
    // id found by both look-ups appears twice.
    AppendIDs(outFontIDs, first, firstCount, capacity);
    AppendIDs(outFontIDs, second, secondCount, capacity);
    return result;
}

bool CoreAgentInterface::LookUpManyFontIDs(bool family, const std::vector<std::string>& names,
                                           const std::vector<std::vector<UInt32>>& lists, uint32_t capacity,
                                           std::vector<std::vector<std::optional<TFontIDs>>>& out)
{
    // Each slot starts without a value, meaning "not answered". That differs from an empty list,
    // which says that the name was looked up and has no font in those libraries.
    out.assign(lists.size(), std::vector<std::optional<TFontIDs>>(names.size()));
    if (names.empty() || lists.empty())
        return true;
    // These pointers lead into the caller's strings, so the names must stay unchanged until the
    // call has returned.
    std::vector<const char*> texts;
    for (const std::string& name : names)
        texts.push_back(name.c_str());
    std::vector<unsigned long> lengths;
    std::vector<uint32_t> libraries;
    for (const std::vector<UInt32>& list : lists)
    {
        lengths.push_back(list.size());
        // The lists travel as one flat array with a length for each: {7, 12} and {3} become
        // libraries 7, 12, 3 and lengths 2, 1.
        libraries.insert(libraries.end(), list.begin(), list.end());
    }
    // Every pair of list and name gets a fixed block of capacity ids. Two lists, 300 names and a
    // capacity of 64 make 38,400 ids, about 150 KB, which is why the capacity here is far below
    // that of a single look-up.
    std::vector<uint32_t> ids(lists.size() * names.size() * capacity);
    std::vector<uint32_t> counts(lists.size() * names.size());
    if (PI().pfGetFontsByNamesInLists(Facade(), family, texts.size(), texts.data(), lengths.size(), lengths.data(),
                                      libraries.data(), ids.data(), capacity, counts.data()) != 0)
        return false;
    // Slots run through all the names of the first list, then those of the second. With 3 names,
    // slot 4 is list 1, name 1, and at a capacity of 64 its ids start at 256. A count above the
    // capacity leaves the slot without a value, so that a cut list is never passed off as
    // complete.
    for (size_t slot = 0; slot < counts.size(); ++slot)
        if (counts[slot] <= capacity)
            out[slot / names.size()][slot % names.size()] =
                TFontIDs(ids.begin() + static_cast<std::ptrdiff_t>(slot * capacity),
                         ids.begin() + static_cast<std::ptrdiff_t>(slot * capacity + counts[slot]));
    return true;
}

void CoreAgentInterface::LookUpNamesTogether(const std::vector<std::string>& names, TypeOfFontName kind,
                                             SInt32 workgroupID)
{
    // This only fills the look-up pass ahead of time and reports nothing. Whatever it leaves out,
    // be it another kind of name, a missing library function or a failed call, is looked up later
    // by FontIDsForName one name at a time.
    const bool family = kind == kTypeOfFontName_FamilyName;
    if (PI().pfGetFontsByNamesInLists == nullptr || (!family && kind != kTypeOfFontName_PostScriptName))
        return;
    // Only the names the pass does not answer yet, each once.
    std::vector<std::string> asked;
    for (const std::string& name : names)
        if (!name.empty() && FontLookupPass::Find(family, name, workgroupID) == nullptr &&
            std::find(asked.begin(), asked.end(), name) == asked.end())
            asked.push_back(name);
    if (asked.empty())
        return;
    PLUGIN_TRACE(1, "Entering CoreAgentInterface::LookUpNamesTogether(%d names, %d, %d)",
                 static_cast<int>(asked.size()), static_cast<int>(kind), static_cast<int>(workgroupID));
    // A name with more fonts than a family has is left to its own look-up.
    constexpr uint32_t kTogetherCapacity = 64;
    // What LookUpFontIDs finds, the libraries' ids before the system
    // library's, for all the names in one call.
    std::vector<std::vector<UInt32>> lists(1);
    // The libraries form the first list and the system library the second. Joined in that order,
    // the ids come out as LookUpFontIDs would give them, which must hold because the pass hands
    // out both kinds of answer alike.
    PopulateWorkgroupArray(workgroupID, lists.front());
    const SInt32 system = IsAllWorkgroups(workgroupID) ? -1 : GetSystemWorkgroupID();
    if (system != -1)
        lists.emplace_back(1, static_cast<UInt32>(system));
    std::vector<std::vector<std::optional<TFontIDs>>> found;
    // The records the names' look-ups will read next: a PostScript name's
    // first font, a family's fonts.
    std::vector<UInt32> unread;
    if (LookUpManyFontIDs(family, asked, lists, kTogetherCapacity, found))
        for (size_t i = 0; i < asked.size(); ++i)
        {
            TFontIDs ids;
            bool whole = true;
            // An answer counts only when every list gave one. A name with 70 ids in the libraries
            // exceeds the 64 and has no value there, so it is not remembered even if the system
            // library answered; its own look-up has room for all of them.
            for (const std::vector<std::optional<TFontIDs>>& inList : found)
                if (inList[i])
                    ids.insert(ids.end(), inList[i]->begin(), inList[i]->end());
                else
                    whole = false;
            if (!whole)
                continue;
            // Stored under the same family flag, name and library that FontIDsForName searches
            // with; a difference in any of them would leave the entry unused. An empty list is
            // remembered too, which spares asking again for a font that does not exist.
            FontLookupPass::Remember(family, asked[i], workgroupID, {0, ids});
            for (size_t at = 0; at < ids.size() && (family || at == 0); ++at)
                if (!FontLookupPass::HoldsFontInfo(static_cast<UInt32>(ids[at]), workgroupID) &&
                    std::find(unread.begin(), unread.end(), static_cast<UInt32>(ids[at])) == unread.end())
                    unread.push_back(static_cast<UInt32>(ids[at]));
        }
    // Read in one query and held by the pass; a record the query misses is
    // read alone when asked for.
    std::map<UInt32, FontOrSetInfoRec> read;
    // A single record gains nothing from the joint query and is left to be read when it is asked
    // for.
    if (unread.size() > 1)
        ReadFontInfos(unread, workgroupID, read);
    for (auto& [fontID, record] : read)
    {
        if (record.fontInfo == nullptr)
            continue;
        FontOrSetInfoRec held;
        (void)FontLookupPass::FontInfo(fontID, workgroupID, &held,
                                       [&](FontOrSetInfoRec* fresh)
                                       {
                                           *fresh = record;
                                           // The record has been handed over, so this copy of the
                                           // pointer is cleared; otherwise the release after the
                                           // call would drop a reference that now belongs to the
                                           // pass. If the pass does not run the reader, the
                                           // pointer stays set and is released below.
                                           record.fontInfo = nullptr;
                                           return SInt32(0);
                                       });
        // The pass gives out a reference along with the record. Only the storing is wanted here,
        // so that reference is given back at once.
        if (held.fontInfo != nullptr)
            CFRelease(held.fontInfo);
        if (record.fontInfo != nullptr)
            CFRelease(record.fontInfo);
    }
    PLUGIN_TRACE(-1, "CoreAgentInterface::LookUpNamesTogether() returning");
}

SInt32 CoreAgentInterface::FontIDsForName(const char* label, bool family, const char* name, SInt32 workgroupID,
                                          TFontIDs& outFontIDs)
{
    // A null name and an empty one share the key "", so that the pass and the trace have a string
    // to work with.
    const std::string key = name != nullptr ? name : "";
    // An answer the pass already holds was logged when it was asked: a
    // document's hundreds of names come back several times in one open.
    if (const FontLookupPass::SAnswer* answer = FontLookupPass::Find(family, key, workgroupID))
    {
        outFontIDs = answer->ids;
        return answer->result;
    }
    PLUGIN_TRACE(1, "Entering CoreAgentInterface::%s('%s', %d, ...)", label, key.c_str(),
                 static_cast<int>(workgroupID));
    const SInt32 result = LookUpFontIDs(family, name, workgroupID, outFontIDs);
    // A failure is asked again: the agent may be back.
    if (result == 0)
        FontLookupPass::Remember(family, key, workgroupID, {result, outFontIDs});
    PLUGIN_TRACE(-1, "CoreAgentInterface::%s(outFontIDs.size()=%d) returning %d", label,
                 static_cast<int>(outFontIDs.size()), static_cast<int>(result));
    return result;
}

SInt32 CoreAgentInterface::FontIDsForPostScriptName(const char* name, SInt32 workgroupID, TFontIDs& outFontIDs)
{
    return FontIDsForName("FontIDsForPostScriptName", false, name, workgroupID, outFontIDs);
}

SInt32 CoreAgentInterface::FontIDsForFamilyName(const char* name, SInt32 workgroupID, TFontIDs& outFontIDs)
{
    return FontIDsForName("FontIDsForFamilyName", true, name, workgroupID, outFontIDs);
}

SInt32 CoreAgentInterface::NamedFontIDs(const char* name, TypeOfFontName kind, SInt32 workgroupID, TFontIDs& outFontIDs)
{
    // Both branches go through the pass, so asking for the count and then for each font by
    // position does not repeat the look-up once its answer is held. Any other kind gives -1 and
    // leaves the ids as they were.
    if (kind == kTypeOfFontName_PostScriptName)
        return FontIDsForPostScriptName(name, workgroupID, outFontIDs);
    if (kind == kTypeOfFontName_FamilyName)
        return FontIDsForFamilyName(name, workgroupID, outFontIDs);
    return -1;
}

SInt32 CoreAgentInterface::ReadFontInfo(UInt32 fontID, SInt32 workgroupID, FontOrSetInfoRec* info)
{
    CFMutableDictionaryRef query = CreateFontQuery(fontID, workgroupID);
    const SInt32 result = GetFontInfoByID(query, info);
    if (query != nullptr)
        CFRelease(query);
    return result;
}

SInt32 CoreAgentInterface::CountNamedFonts(const char* name, TypeOfFontName kind, SInt32 workgroupID, SInt32* outCount,
                                           void** /*outToken*/)
{
    PLUGIN_TRACE(1, "Entering CoreAgentInterface::CountNamedFonts('%s', %d, ...)", name != nullptr ? name : "",
                 static_cast<int>(kind));
    TFontIDs ids;
    SInt32 result = NamedFontIDs(name, kind, workgroupID, ids);
    // Written on failure as well, as the number of ids at hand, which is 0 for an unsupported
    // kind. The valid positions for GetNamedFontInfo then run from 1 to this count.
    if (outCount != nullptr)
        *outCount = static_cast<SInt32>(ids.size());
    PLUGIN_TRACE(-1, "CoreAgentInterface::CountNamedFonts() returning %d.  *outCount == %d", static_cast<int>(result),
                 static_cast<int>(ids.size()));
    return result;
}

SInt32 CoreAgentInterface::GetNamedFontInfo(const char* name, TypeOfFontName kind, SInt32 workgroupID, SInt32 index,
                                            void* token, FontOrSetInfoRec* info)
{
    PLUGIN_TRACE(1, "Entering CoreAgentInterface::GetNamedFontInfo('%s', %d, '%s', ...)", name != nullptr ? name : "",
                 static_cast<int>(kind), "");
    (void)token;
    TFontIDs ids;
    SInt32 result = NamedFontIDs(name, kind, workgroupID, ids);
    if (result == 0)
    {
        if (index >= 1 && static_cast<size_t>(index) <= ids.size())
        {
            // Positions start at 1: with three ids, index 1 takes the first and index 3 the last,
            // while 0 and 4 end in -1.
            const UInt32 fontID = static_cast<UInt32>(ids[static_cast<size_t>(index) - 1]);
            result = FontLookupPass::FontInfo(fontID, workgroupID, info,
                                              [&](FontOrSetInfoRec* read)
                                              { return ReadFontInfo(fontID, workgroupID, read); });
        }
        else
            result = -1;
    }
    PLUGIN_TRACE(-1, "CoreAgentInterface::GetNamedFontInfo() returning %d", static_cast<int>(result));
    return result;
}

SInt32 CoreAgentInterface::GetNamedFontInfos(const char* name, TypeOfFontName kind, SInt32 workgroupID, SInt32 most,
                                             std::vector<FontOrSetInfoRec>& outInfos)
{
    PLUGIN_TRACE(1, "Entering CoreAgentInterface::GetNamedFontInfos('%s', %d, %d, ...)", name != nullptr ? name : "",
                 static_cast<int>(kind), static_cast<int>(most));
    TFontIDs ids;
    SInt32 result = NamedFontIDs(name, kind, workgroupID, ids);
    if (result == 0)
    {
        // A negative limit counts as 0; without that, the cast to an unsigned size would make it
        // huge and lift the limit. Ten ids with a limit of 4 keep the first four, so fonts of the
        // asked libraries go before system fonts.
        if (ids.size() > static_cast<size_t>(std::max<SInt32>(most, 0)))
            ids.resize(static_cast<size_t>(std::max<SInt32>(most, 0)));
        // The records the pass does not hold yet, read in one query; a
        // record that query misses is read alone, as GetNamedFontInfo would.
        std::vector<UInt32> unread;
        for (unsigned long id : ids)
            if (!FontLookupPass::HoldsFontInfo(static_cast<UInt32>(id), workgroupID))
                unread.push_back(static_cast<UInt32>(id));
        std::map<UInt32, FontOrSetInfoRec> read;
        if (unread.size() > 1)
            ReadFontInfos(unread, workgroupID, read);
        for (unsigned long id : ids)
        {
            const UInt32 fontID = static_cast<UInt32>(id);
            FontOrSetInfoRec info;
            const SInt32 infoResult =
                FontLookupPass::FontInfo(fontID, workgroupID, &info,
                                         [&](FontOrSetInfoRec* fresh)
                                         {
                                             const auto found = read.find(fontID);
                                             if (found != read.end() && found->second.fontInfo != nullptr)
                                             {
                                                 *fresh = found->second;
                                                 // Moves the record out of the joint answer. Should
                                                 // the same id come again without the pass holding
                                                 // it, the null pointer sends it to a read of its own
                                                 // instead of handing out one reference twice.
                                                 found->second.fontInfo = nullptr;
                                                 return SInt32(0);
                                             }
                                             return ReadFontInfo(fontID, workgroupID, fresh);
                                         });
            // The caller has to release each record in outInfos. A font that cannot be read is
            // left out without changing the result, so the list may be shorter than the ids while
            // the function returns 0.
            if (infoResult == 0 && info.fontInfo != nullptr)
                outInfos.push_back(info);
            else if (info.fontInfo != nullptr)
                CFRelease(info.fontInfo);
        }
        // Releases what no one took, such as a record the pass turned out to hold already. The
        // pointers that were moved out are null by now and are passed over.
        for (auto& [fontID, info] : read)
            if (info.fontInfo != nullptr)
                CFRelease(info.fontInfo);
    }
    PLUGIN_TRACE(-1, "CoreAgentInterface::GetNamedFontInfos(outInfos.size()=%d) returning %d",
                 static_cast<int>(outInfos.size()), static_cast<int>(result));
    return result;
}

void CoreAgentInterface::ReadFontInfos(const std::vector<UInt32>& fontIDs, SInt32 workgroupID,
                                       std::map<UInt32, FontOrSetInfoRec>& outInfos)
{
    // The loaded interface library may not offer this call. The empty result is no error, as both
    // callers have each record read alone when it is needed.
    if (PI().pfGetFontInfosByIDs == nullptr)
        return;
    std::vector<UInt32> libraries;
    // The search widens to all libraries when either the current selection or the library asked
    // for is all of them. GetFontInfoByID chooses in the same way, so a record read here is found
    // under the same conditions as one read alone.
    PopulateWorkgroupArray(
        IsAllWorkgroups(GetCurrentWorkgroupID()) || IsAllWorkgroups(workgroupID) ? kAllWorkgroupID : -1, libraries);
    // As GetFontInfoByID's query names it, the library asked for counts too.
    libraries.push_back(static_cast<UInt32>(workgroupID));
    CFMutableArrayRef records = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    if (records == nullptr)
        return;
    const UInt32 result =
        PI().pfGetFontInfosByIDs(Facade(), libraries.data(), libraries.size(), fontIDs.size(), fontIDs.data(), records);
    PLUGIN_TRACE(0, "GetFontInfosByIDs(%d ids) gave %d records, returning %d", static_cast<int>(fontIDs.size()),
                 static_cast<int>(CountOf(records)), static_cast<int>(result));
    for (CFIndex i = 0; result == 0 && i < CountOf(records); ++i)
    {
        FontOrSetInfoRec info;
        // The interface library made each record for this array alone: it is
        // taken as it is rather than copied.
        info.fontInfo = const_cast<CFMutableDictionaryRef>(DictionaryAt(records, i));
        if (info.fontInfo == nullptr)
            continue;
        // The array owns the record and is released at the end, so a record that goes into
        // outInfos needs a reference of its own.
        CFRetain(info.fontInfo);
        // The id is taken from the record and not from the position in fontIDs, because fewer
        // records than ids may come back.
        info.fontID = DecimalOf(info.fontInfo, kGM_DatabaseIDKey, 0);
        FinishFontInfo(&info);
        auto& slot = outInfos[static_cast<UInt32>(info.fontID)];
        // If two records carry the same id, the later one stays. The earlier one's reference has
        // to be dropped first or it would be lost when the slot is overwritten.
        if (slot.fontInfo != nullptr)
            CFRelease(slot.fontInfo);
        slot = info;
    }
    CFRelease(records);
}

SInt32 CoreAgentInterface::GetFontInfoByID(CFDictionaryRef query, FontOrSetInfoRec* info)
{
    PLUGIN_TRACE(1, "Entering CoreAgentInterface::GetFontInfoByID()");
    SInt32 result = -50;
    // The caller's structure is overwritten without releasing a record it may hold, so it has to
    // come in empty. On success its fontInfo is a reference for the caller to release, already
    // converted to the plug-in's activation state.
    if (info != nullptr)
    {
        const bool all =
            IsAllWorkgroups(GetCurrentWorkgroupID()) || IsAllWorkgroups(DecimalOf(query, kGM_WorkgroupIDKey, 0));
        std::vector<UInt32> libraries;
        PopulateWorkgroupArray(all ? kAllWorkgroupID : -1, libraries);
        *info = FontOrSetInfoRec();
        uint32_t fontID = 0;
        result = static_cast<SInt32>(
            PI().pfGetFontInfoByID(Facade(), libraries.data(), libraries.size(), query, &fontID, &info->fontInfo));
        info->fontID = static_cast<SInt32>(fontID);
        if (result == 0)
            FinishFontInfo(info);
    }
    PLUGIN_TRACE(-1, "CoreAgentInterface::GetFontInfoByID() returning %d", static_cast<int>(result));
    return result;
}

SInt32 CoreAgentInterface::GetPostscriptNameByID(std::string& outName, SInt32 workgroupID, UInt32 fontID)
{
    PLUGIN_TRACE(1, "Entering CoreAgentInterface::GetPostscriptNameByID(..., workgroupID=%d, fontID=%d)",
                 static_cast<int>(workgroupID), static_cast<int>(fontID));
    CFMutableDictionaryRef query = CreateFontQuery(fontID, workgroupID);
    std::vector<UInt32> libraries;
    // The libraries searched follow the current selection, while workgroupID goes only into the
    // query. The two can therefore name different libraries.
    PopulateWorkgroupArray(GetCurrentWorkgroupID(), libraries);
    uint32_t foundID = 0;
    CFMutableDictionaryRef font = nullptr;
    const SInt32 result = static_cast<SInt32>(
        PI().pfGetFontInfoByID(Facade(), libraries.data(), libraries.size(), query, &foundID, &font));
    // The name is the only thing read, so the record is not converted as GetFontInfoByID would do.
    // On failure outName keeps what the caller had in it.
    if (result == 0 && font != nullptr)
        outName = GlyphSealSupport::GetStringValue(font, kGM_PostScriptNameKey);
    if (font != nullptr)
        CFRelease(font);
    if (query != nullptr)
        CFRelease(query);
    PLUGIN_TRACE(-1, "CoreAgentInterface::GetPostscriptNameByID('%s', %d) returning %d", outName.c_str(),
                 static_cast<int>(fontID), static_cast<int>(result));
    return result;
}

SInt32 CoreAgentInterface::GetGlyphSealInfo(UInt32 fontID, CFDictionaryRef font, char* xmlBuffer,
                                            UInt32* inOutBufferSize)
{
    PLUGIN_TRACE(1,
                 "Entering CoreAgentInterface::GetGlyphSealInfo(nDatabaseID=%d, fontInfo=0x%08x, "
                 "outXMLBuffer=0x%08x, bufferSize=0x%08x )",
                 static_cast<int>(fontID), static_cast<unsigned>(reinterpret_cast<uintptr_t>(font)),
                 static_cast<unsigned>(reinterpret_cast<uintptr_t>(xmlBuffer)),
                 inOutBufferSize != nullptr ? static_cast<unsigned>(*inOutBufferSize) : 0u);
    SInt32 result = -1;
    if (font != nullptr && xmlBuffer != nullptr && inOutBufferSize != nullptr)
    {
        const void* value = font;
        // The slug writer takes an array, so the font is wrapped in an array of one. The array
        // retains the font, and the release at the end leaves the caller's reference untouched.
        CFArrayRef one = CFArrayCreate(nullptr, &value, 1, &kCFTypeArrayCallBacks);
        CFStringRef text = nullptr;
        result = GlyphSealSupport::CreateXMLGlyphSealSlug(one, &text);
        const std::string xml = GetStdString(text);
        // Text that does not fit leaves the buffer as it was.
        if (result == 0 && !xml.empty() && xml.size() < *inOutBufferSize)
        {
            // The copied length includes the terminating NUL, which is why the size test is
            // strict: 99 bytes of text fit a buffer of 100, 100 bytes do not. The caller's size
            // value is only read, never updated.
            std::memcpy(xmlBuffer, xml.c_str(), xml.size() + 1);
            PLUGIN_TRACE(0, "XML GlyphSeal Slug:  '%s'", xml.c_str());
        }
        if (text != nullptr)
            CFRelease(text);
        CFRelease(one);
    }
    PLUGIN_TRACE(-1, "CoreAgentInterface::GetGlyphSealInfo(..., *inOutXMLBufferSize=%d) returning %d",
                 inOutBufferSize != nullptr ? static_cast<int>(*inOutBufferSize) : 0, static_cast<int>(result));
    return result;
}

namespace
{
// Whether the property list writer takes the text: characters of XML 1.0
// only (no NUL, no control character but tab, line feed and carriage
// return, no U+FFFE or U+FFFF), and a UTF-8 form.
bool IsXMLText(CFStringRef text)
{
    // A refusal here does not lose the record: CopyGlyphSealRecord then takes the base class's way
    // through the text.
    if (CFStringGetCStringPtr(text, kCFStringEncodingUTF8) == nullptr)
        return false;
    // The characters read in one call: a call for each was most of the time
    // of a document's candidates' copies.
    const CFIndex length = CFStringGetLength(text);
    // Each thread keeps one buffer and its capacity from call to call, which saves an allocation
    // per string. Sharing it is possible because the check is finished with it before returning,
    // so the recursion of CopyAsPropertyList never has two strings in it at once.
    thread_local std::vector<UniChar> units;
    units.resize(static_cast<size_t>(length));
    if (length > 0)
        CFStringGetCharacters(text, CFRangeMake(0, length), units.data());
    // The test works on UTF-16 units. A tab (0x09) passes, a vertical tab (0x0B) is refused, and
    // the halves of a surrogate pair pass as they are.
    for (const UniChar c : units)
        if ((c < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0xFFFE || c == 0xFFFF)
            return false;
    return true;
}

// A copy of a record as its property list text reads back (containers
// mutable, the rest shared: they are immutable); null for a record the
// writer refuses, as it refuses it.
CFTypeRef CopyAsPropertyList(CFTypeRef value, int depth = 0)
{
    // The outermost value has depth 0, so the first level refused is the one equal to the limit.
    // The limit also ends the recursion for a container that holds itself.
    if (value == nullptr || depth >= kCFLitePropertyListMaxDepth)
        return nullptr;
    const CFTypeID type = CFGetTypeID(value);
    // An accepted string is retained rather than duplicated, so each way through this function
    // that succeeds gives the caller exactly one reference to release.
    if (type == CFStringGetTypeID())
        return IsXMLText(static_cast<CFStringRef>(value)) ? CFRetain(value) : nullptr;
    if (type == CFNumberGetTypeID() || type == CFBooleanGetTypeID() || type == CFDataGetTypeID())
        return CFRetain(value);
    if (type == CFArrayGetTypeID())
    {
        auto array = static_cast<CFArrayRef>(value);
        CFMutableArrayRef copy = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        for (CFIndex i = 0; copy != nullptr && i < CFArrayGetCount(array); ++i)
        {
            CFTypeRef item = CopyAsPropertyList(CFArrayGetValueAtIndex(array, i), depth + 1);
            if (item == nullptr)
            {
                // One refused item discards the whole copy. The null passes up through every
                // level, so no caller ever receives a record with parts missing.
                CFRelease(copy);
                return nullptr;
            }
            CFArrayAppendValue(copy, item);
            // The array took its own reference when the item was appended. Without this release
            // every nested value would leak.
            CFRelease(item);
        }
        return copy;
    }
    // Any type not handled above makes the record one that cannot be copied this way, and it is
    // left to the text's way.
    if (type != CFDictionaryGetTypeID())
        return nullptr;
    auto dictionary = static_cast<CFDictionaryRef>(value);
    const CFIndex count = CFDictionaryGetCount(dictionary);
    // The two vectors are filled in parallel and hold borrowed references, valid as long as the
    // source dictionary is not changed.
    std::vector<const void*> keys(static_cast<size_t>(count));
    std::vector<const void*> values(static_cast<size_t>(count));
    if (count > 0)
        CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
    CFMutableDictionaryRef copy =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    for (CFIndex i = 0; copy != nullptr && i < count; ++i)
    {
        const auto key = static_cast<CFTypeRef>(keys[static_cast<size_t>(i)]);
        // Only a string key that passes the same text check as the values is accepted. Any other
        // key counts as a refused item and ends the copy, even if its value could be copied.
        CFTypeRef item =
            key != nullptr && CFGetTypeID(key) == CFStringGetTypeID() && IsXMLText(static_cast<CFStringRef>(key))
                ? CopyAsPropertyList(static_cast<CFTypeRef>(values[static_cast<size_t>(i)]), depth + 1)
                : nullptr;
        if (item == nullptr)
        {
            CFRelease(copy);
            return nullptr;
        }
        CFDictionarySetValue(copy, key, item);
        CFRelease(item);
    }
    return copy;
}
}  // namespace

SInt32 CoreAgentInterface::CopyGlyphSealRecord(UInt32 fontID, CFDictionaryRef font, CFMutableDictionaryRef* outRecord)
{
    *outRecord = nullptr;
    // Each candidate of a document's fonts is read so: the text's writing
    // and parsing were most of the matching's time.
    if (CFTypeRef copy = font != nullptr ? CopyAsPropertyList(font) : nullptr)
    {
        *outRecord = static_cast<CFMutableDictionaryRef>(const_cast<void*>(copy));
        // The copy's reference passes to the caller. The source is a dictionary, so the outermost
        // copy was created as a mutable dictionary, and that is what makes the cast valid.
        return 0;
    }
    // Reached for a null font and for a record that the copy refused. The base class then decides
    // the result, so both ways agree on what counts as a failure.
    return FontManagerInterface::CopyGlyphSealRecord(fontID, font, outRecord);
}

UInt32 CoreAgentInterface::EndGetGlyphSealInfo(void*)
{
    // There is nothing to end: GetGlyphSealInfo writes into the caller's buffer and hands out no
    // token.
    return kNotImplemented;
}

SInt32 CoreAgentInterface::FindFontsInSameFamilyForActivation(CFDictionaryRef font, CFArrayRef matchedFonts,
                                                              SInt32 workgroupID, CFMutableArrayRef outFontsInFamily)
{
    if (font == nullptr || outFontsInFamily == nullptr)
    {
        PLUGIN_TRACE(0, "*** ERROR: inFontRef and/or outFontsInFamily is NULL");
        return -1;
    }
    // The family is identified by this group id. A record built by CreateFontQuery, which holds
    // just a font and a library id, is turned away here; the font has to come with its full
    // record.
    if (GlyphSealSupport::GetString(font, kGM_AssignedFamilyGroupIDKey) == nullptr)
    {
        PLUGIN_TRACE(0, "*** ERROR: inFontRef does not include assigned family group ID");
        return -1;
    }
    const long fontID = GlyphSealSupport::GetDecimalValue(font, kGM_DatabaseIDKey);
    PLUGIN_TRACE(
        0,
        "Finding all fonts in current workgroup(s) with family group ID %d (\"%s\"), same as font \"%s\" (fontID %d)",
        static_cast<int>(GlyphSealSupport::GetDecimalValue(font, kGM_AssignedFamilyGroupIDKey)),
        GlyphSealSupport::GetStringValue(font, kGM_AssignedFamilyGroupNameKey).c_str(),
        GlyphSealSupport::GetStringValue(font, kGM_PostScriptNameKey).c_str(), static_cast<int>(fontID));
    std::vector<UInt32> libraries;
    PopulateWorkgroupArray(workgroupID, libraries);
    (void)PI().pfFindFontsInSameFamilyForActivation(font, libraries.data(), libraries.size(), outFontsInFamily);
    // Goes backwards because entries are removed on the way, and an entry that moves up must not
    // be skipped.
    for (CFIndex i = CountOf(outFontsInFamily) - 1; i >= 0; --i)
    {
        CFDictionaryRef member = DictionaryAt(outFontsInFamily, i);
        if (member == nullptr)
        {
            PLUGIN_TRACE(0, "ERROR:  outFontsInFamily[%d] is NULL", static_cast<int>(i));
            continue;
        }
        const long memberID = GlyphSealSupport::GetDecimalValue(member, kGM_DatabaseIDKey);
        CFStringRef name = GlyphSealSupport::GetString(member, kGM_PostScriptNameKey);
        // The font that was asked about stays even though its own name is usually among the
        // matches. With members 10, 11 and 12, font 10 asked about and the name of 11 already
        // matched, 10 and 12 remain.
        if (memberID != fontID && ArrayHasPostScriptName(matchedFonts, name))
        {
            PLUGIN_TRACE(0,
                         ">>> Skipping family font \"%s\" (fontID %d), because it's a duplicate of "
                         "one of the original doc font matches.",
                         GetStdString(name).c_str(), static_cast<int>(memberID));
            // The entry and its name are borrowed from the array and may be gone after the
            // removal, so the trace comes before it and the loop goes straight on.
            CFArrayRemoveValueAtIndex(outFontsInFamily, i);
            continue;
        }
        (void)ConvertActivationStateValues(const_cast<CFMutableDictionaryRef>(member));
    }
    return 0;
}

FontManagerInterface::TFontStates CoreAgentInterface::GetFontIsActivated(CFArrayRef fonts)
{
    TFontStates states;
    const std::vector<UInt32> ids = GetFontIDsFromFontInfoArray(fonts, false);
    // A failed call leaves the map empty. An id that is absent therefore means "no answer", which
    // is not the same as an entry with the value false.
    std::vector<uint32_t> values(ids.size());
    if (!ids.empty() && PI().pfGetFontIsActivated(Facade(), ids.size(), ids.data(), values.data()) == 0)
        for (size_t i = 0; i < ids.size(); ++i)
            states[ids[i]] = values[i] != 0;
    return states;
}

FontManagerInterface::TFontStates CoreAgentInterface::GetClientFontActivationStates(const TFontIDs& fontIDs)
{
    PLUGIN_TRACE(1, "Entering %s(inFontIDs.size=%d)", "GetClientFontActivationStates",
                 static_cast<int>(fontIDs.size()));
    const std::vector<uint32_t> ids(fontIDs.begin(), fontIDs.end());
    // The zeros matter: every id asked for gets an entry below, and one whose value the call does
    // not write is entered as not active. GetFontIsActivated differs in that it leaves out all ids
    // when its call fails.
    std::vector<uint32_t> values(ids.size(), 0);
    TFontStates states;
    if (!ids.empty())
        (void)PI().pfGetClientFontActivationStates(ids.size(), ids.data(), values.data());
    for (size_t i = 0; i < ids.size(); ++i)
    {
        PLUGIN_TRACE(0, "Inserting %d/%d pair into STL map", static_cast<int>(ids[i]), static_cast<int>(values[i]));
        states.emplace(ids[i], values[i] != 0);
    }
    PLUGIN_TRACE(-1, "Exiting %s", "GetClientFontActivationStates");
    return states;
}

FontManagerInterface::TFontConflicts CoreAgentInterface::GetFontConflicts(const TFontIDs& fontIDs)
{
    TFontConflicts conflicts;
    // Ids and answers sit in one structure because the bounded call may still be running after
    // this function has returned, and must not then touch its local variables.
    SIDsAndValues asked;
    asked.ids.assign(fontIDs.begin(), fontIDs.end());
    asked.values.assign(asked.ids.size(), 0);
    if (!asked.ids.empty() &&
        BoundedAgentCall::Run(asked, [](SIDsAndValues& each) -> UInt32 {
            // Works only on the structure it is given and captures nothing, for the same reason. A
            // reference to a local would dangle once the call has been given up on.
            return PI().pfGetFontConflicts(Facade(), each.ids.size(), each.ids.data(), each.values.data());
        }) == 0)
        for (size_t i = 0; i < asked.ids.size(); ++i)
            if (asked.ids[i] != 0)
                conflicts[asked.ids[i]] = asked.values[i];
    return conflicts;
}

// ---- activation ----

SInt32 CoreAgentInterface::ActivateFontByName(const char* postScriptName, SInt32 workgroupID,
                                              const char* /*documentIdentifier*/, UInt32* outFontID)
{
    PLUGIN_TRACE(1, "Entering %s(..., '%s', ...)", "ActivateFontByName",
                 postScriptName != nullptr ? postScriptName : "");
    SInt32 result = -50;
    if (outFontID != nullptr)
    {
        *outFontID = 0;
        TFontIDs ids;
        result = FontIDsForPostScriptName(postScriptName, workgroupID, ids);
        // Only a name with a single font is activated. With two ids nothing is activated, yet the
        // result is 0 and *outFontID is 0, so the caller has to look at the id as well as the
        // result.
        if (result == 0 && ids.size() == 1)
        {
            *outFontID = static_cast<UInt32>(ids[0]);
            // The small query is enough as a font record here, since ActivateFontIDs reads just
            // the id from it. The id stays in *outFontID even if the activation then fails.
            CFMutableDictionaryRef font = CreateFontQuery(*outFontID, workgroupID);
            result = ActivateFontByID(font, "", nullptr);
            if (font != nullptr)
                CFRelease(font);
        }
    }
    PLUGIN_TRACE(-1, "%s() returning %d", "ActivateFontByName", static_cast<int>(result));
    return result;
}

SInt32 CoreAgentInterface::ActivateFontIDs(CFArrayRef fonts, CFMutableArrayRef outActivated,
                                           CFMutableArrayRef outNonCompliant)
{
    const std::vector<UInt32> ids = GetFontIDsFromFontInfoArray(fonts, false);
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    // Both ways can be on together. Without a binding, or with local activation off, the fonts are
    // activated globally whatever the global setting says; with local on, the global call is made
    // only if that setting asks for it. At least one of the two calls is thus always made.
    const bool locally = binding != nullptr && binding->GetActivateLocally();
    const bool globally = !locally || (binding != nullptr && binding->GetActivateGlobally());
    SActivation activation;
    activation.ids = ids;
    activation.failed.assign(ids.size(), 0);
    activation.nonCompliant.assign(ids.size(), 0);
    UInt32 result = 0;
    // The agent releases what this host activates once the host ends, by
    // any end, when the plug-in would release it at the host's quit.
    if (globally && binding != nullptr)
        (void)PI().pfSetReleaseAtProcessEnd(
            Facade(), binding->GetCloseFontsOnHostAppQuit() && binding->GetEnabledAutoActivationPref() ? 1 : 0);
    // The same structure goes into each attempt of the retry loop, and ActivateGlobally clears its
    // counts every time, so the lists read below belong to the last attempt.
    if (globally)
        result = RunWithAgentRetry([&] { return BoundedAgentCall::Run(activation, &ActivateGlobally); });
    // The agent's reply came through its task: the opening's next steps need
    // not ping it again.
    if (globally && result == 0)
        AgentAnswerCheck::NoteAnswered();
    if (locally)
        result = RunWithAgentRetry([&] { return RunOnIDs(activation.ids, &PreviewActivate); });
    const std::vector<uint32_t>& failed = activation.failed;
    const std::vector<uint32_t>& nonCompliant = activation.nonCompliant;
    const uint32_t failedCount = activation.failedCount;
    const uint32_t nonCompliantCount = activation.nonCompliantCount;
    for (CFIndex i = 0; i < CountOf(fonts); ++i)
    {
        CFDictionaryRef font = DictionaryAt(fonts, i);
        const long id = GlyphSealSupport::GetDecimalValue(font, kGM_DatabaseIDKey);
        if (font == nullptr || id == 0)
            continue;
        // A successful call can still list fonts that failed: ids 5, 6 and 7 with 6 in the failed
        // list report 5 and 7 as activated. The local call gives no such list, so when it runs
        // alone a success reports every font that has an id.
        if (result == 0 && outActivated != nullptr && !ContainsID(failed, failedCount, id))
            CFArrayAppendValue(outActivated, font);
        // The list of non-compliant fonts is filled only for the license result. With any other
        // failure both output arrays stay as the caller passed them.
        if (result == kLicenseComplianceViolation && outNonCompliant != nullptr &&
            ContainsID(nonCompliant, nonCompliantCount, id))
            CFArrayAppendValue(outNonCompliant, font);
    }
    // An agent that did not answer in time gets a code of its own, so that the caller can tell it
    // from a refusal. Every other failure becomes -1, and the interface library's code is not
    // passed on.
    if (globally && result == BoundedAgentCall::kAgentNotResponding)
        return kErrorTressoryNotResponding;
    return result == 0 ? 0 : -1;
}

SInt32 CoreAgentInterface::ActivateFontByID(CFDictionaryRef font, const char* documentIdentifier, void** /*outToken*/)
{
    PLUGIN_TRACE(1, "Entering %s(..., '%s', ...)", "ActivateFontByID",
                 documentIdentifier != nullptr ? documentIdentifier : "");
    SInt32 result = 0;
    // A null font is nothing to do and gives 0, not an error.
    if (font != nullptr)
    {
        // Wrapped in an array of one so that single fonts and lists share ActivateFontIDs and its
        // rules. No output arrays are passed, so a license refusal shows only as -1.
        const void* one[] = {font};
        CFArrayRef fonts = CFArrayCreate(kCFAllocatorDefault, one, 1, &kCFTypeArrayCallBacks);
        result = fonts != nullptr ? ActivateFontIDs(fonts, nullptr, nullptr) : -1;
        if (fonts != nullptr)
            CFRelease(fonts);
    }
    PLUGIN_TRACE(-1, "%s() returning %d", "ActivateFontByID", static_cast<int>(result));
    return result;
}

SInt32 CoreAgentInterface::ActivateFontsByID(CFArrayRef fonts, const char* documentIdentifier, void** /*outToken*/,
                                             CFMutableArrayRef outActivated, CFMutableArrayRef outNonCompliant,
                                             FontProgressFunction, void*)
{
    PLUGIN_TRACE(1, "Entering %s(CFArrayGetCount(fonts)=%d, documentIdentifier='%s', ...)", "ActivateFontsByID",
                 static_cast<int>(CountOf(fonts)), documentIdentifier != nullptr ? documentIdentifier : "");
    SInt32 result = 0;
    // A null array counts as empty too. Both succeed without a call to the agent and leave the
    // output arrays untouched.
    if (CountOf(fonts) == 0)
        PLUGIN_TRACE(0, "CoreAgentInterface::ActivateFontsByID -- empty fonts vector, doing nothing.");
    else
        result = ActivateFontIDs(fonts, outActivated, outNonCompliant);
    PLUGIN_TRACE(-1, "%s(CFArrayGetCount(fonts)=%d, ..., CFArrayGetCount(fontsActivated)=%d) returning %d",
                 "ActivateFontsByID", static_cast<int>(CountOf(fonts)), static_cast<int>(CountOf(outActivated)),
                 static_cast<int>(result));
    return result;
}

SInt32 CoreAgentInterface::DeactivateFont(CFDictionaryRef font, void*)
{
    const long id = GlyphSealSupport::GetDecimalValue(font, kGM_DatabaseIDKey);
    // A font without an id cannot have been activated by id, so there is nothing to release and
    // the call counts as a success.
    if (id == 0)
        return 0;
    const std::vector<uint32_t> one(1, static_cast<uint32_t>(id));
    return Release(one) == 0 ? 0 : -1;
}

SInt32 CoreAgentInterface::DeactivateFonts(CFArrayRef fonts, void*, CFMutableArrayRef outDeactivated,
                                           FontProgressFunction, void*)
{
    PLUGIN_TRACE(1, "Entering CoreAgentInterface::DeactivateFonts(CFArrayGetCount(fonts)=%d, ...)",
                 static_cast<int>(CountOf(fonts)));
    SInt32 result = 0;
    if (CountOf(fonts) > 0)
    {
        const UInt32 called = Release(GetFontIDsFromFontInfoArray(fonts, false));
        result = called == 0 ? 0 : -1;
        // The release reports one result for all the fonts and no list of failures, so either
        // every font is reported as deactivated or none is.
        for (CFIndex i = 0; called == 0 && outDeactivated != nullptr && i < CountOf(fonts); ++i)
        {
            CFDictionaryRef font = DictionaryAt(fonts, i);
            // This is the same condition by which GetFontIDsFromFontInfoArray chose the ids, so
            // only fonts that were really sent are reported.
            if (font != nullptr && GlyphSealSupport::GetDecimalValue(font, kGM_DatabaseIDKey) != 0)
                CFArrayAppendValue(outDeactivated, font);
        }
    }
    PLUGIN_TRACE(-1, "CoreAgentInterface::DeactivateFonts() returning %d", static_cast<int>(result));
    return result;
}

// ---- the two document commands ----

SInt32 CoreAgentInterface::CollectFontsUsedByCurrentDocument(const char* documentName, const char* documentIdentifier,
                                                             CFArrayRef fonts)
{
    PLUGIN_TRACE(0,
                 "Entering CoreAgentInterface::CollectFontsUsedByCurrentDocument('%s', '%s', fontInfo array length=%d)",
                 documentName != nullptr ? documentName : "", documentIdentifier != nullptr ? documentIdentifier : "",
                 fonts != nullptr ? static_cast<int>(CFArrayGetCount(fonts)) : -1);
    SInt32 result = 0;
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    if (binding != nullptr)
    {
        CFStringRef title =
            binding->LocalizedString(CFSTR("[FONT_MANAGER_MODIFIER] Auto-Activation Plug-in for [host app]"));
        CFStringRef message =
            binding->LocalizedString(CFSTR("Enter name of new folder.  Collected fonts will be placed here."));
        CFStringRef nameFormat = binding->LocalizedString(CFSTR("%@'s fonts"));
        std::string folder;
        // When no folder is chosen the function still returns 0: the user's cancelling is not a
        // failure.
        const bool chosen =
            ShowSaveFolderDialog(documentName != nullptr ? documentName : "", folder, title, message, nameFormat) == 0;
        for (CFStringRef text : {title, message, nameFormat})
            if (text != nullptr)
                CFRelease(text);
        if (chosen)
        {
            // System fonts are included, so the folder receives every font the document uses that
            // has an id.
            const std::vector<UInt32> ids = GetFontIDsFromFontInfoArray(fonts, false);
            if (ids.empty())
            {
                PLUGIN_TRACE(0,
                             "No fonts to collect.  Creating empty destination folder, if it does not already exist.");
                // The folder was promised to the user, so it is created even when it stays empty.
                // One that already exists is a success as it is, and no agent is needed on this
                // way.
                if (PI().pfOSDoesDirectoryExist(folder.c_str()) == 0)
                    result = PI().pfOSCreateDirectory(folder.c_str(), 1) == 0 ? 0 : -1;
            }
            else
                result =
                    RunWithAgentRetry(
                        [&] { return PI().pfExportFonts(Facade(), ids.size(), ids.data(), folder.c_str(), 0, 0); }) == 0
                        ? 0
                        : -1;
        }
    }
    PLUGIN_TRACE(0, "CoreAgentInterface::CollectFontsUsedByCurrentDocument returning %d", static_cast<int>(result));
    return result;
}

SInt32 CoreAgentInterface::MakeSetForDocumentFonts(CFStringRef documentName, CFArrayRef fonts)
{
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    const SInt32 current = GetCurrentWorkgroupID();
    // A set is created in one particular library, so with all libraries selected there is no place
    // to put it, and the command ends before the user is asked anything.
    if (documentName == nullptr || IsAllWorkgroups(current) || binding == nullptr)
        return -1;
    CFStringRef title =
        binding->LocalizedString(CFSTR("Create a [FONT_MANAGER_MODIFIER] set for this document's fonts?"));
    CFStringRef prompt = binding->LocalizedString(CFSTR("Set Name:"));
    CFStringRef answer = nullptr;
    // An answer of 0 means that the user did not confirm, and the function then returns -1 without
    // creating a set.
    const SInt32 asked = binding->AskForOneString(title, prompt, documentName, &answer);
    for (CFStringRef text : {title, prompt})
        if (text != nullptr)
            CFRelease(text);
    SInt32 result = -1;
    if (asked != 0 && answer != nullptr)
    {
        // The extra reference makes name a separate owner, so the code after the cut can release
        // name and answer independently, whether or not name was replaced.
        CFStringRef name = static_cast<CFStringRef>(CFRetain(answer));
        if (CFStringGetLength(answer) > kMaxSetNameLength)
        {
            std::vector<UniChar> cut(static_cast<size_t>(kMaxSetNameLength));
            CFStringGetCharacters(answer, CFRangeMake(0, kMaxSetNameLength), cut.data());
            // Drops only the reference taken above; answer holds its own. The name is then
            // replaced by its first 255 characters, so 300 typed characters lose the last 45 and
            // the user is told.
            CFRelease(name);
            name = CFStringCreateWithCharacters(kCFAllocatorDefault, cut.data(), kMaxSetNameLength);
            (void)binding->ShowSetNameTooLongMessageBox();
        }
        // An empty name creates no set and leaves the result at -1.
        const std::string utf8 = GetStdString(name);
        if (!utf8.empty())
        {
            // System fonts are left out of the set, unlike when fonts are collected into a folder.
            const std::vector<UInt32> ids = GetFontIDsFromFontInfoArray(fonts, true);
            // The call needs a place for the new set's id, but the id is not handed on; the caller
            // learns only whether the set was made.
            uint32_t setID = 0;
            result = RunWithAgentRetry(
                         [&]
                         {
                             return PI().pfCreateTopLevelSet(Facade(), &setID, static_cast<uint32_t>(current),
                                                             utf8.c_str(), 0, 0, ids.size(), ids.data());
                         }) == 0
                         ? 0
                         : -1;
        }
        if (name != nullptr)
            CFRelease(name);
        CFRelease(answer);
    }
    return result;
}
