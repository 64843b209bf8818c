/*
 * Carries the SDK's notifications to the host's single callback in two layers. The delegate
 * receives the SDK's calls, drops them while it holds no handler and forwards the rest. The
 * handler packs the arguments as a null pointer, the address of a scalar or a CoreFoundation
 * dictionary, and passes them on with a kind number. It gives up its dictionary reference as soon
 * as the callback returns, so a host that needs a payload longer must retain the dictionary or
 * copy the scalar. One flag links separate calls: replication progress sets it, a stop clears it,
 * and the data-change filter reads it.
 */
#include "GPluginOrchidraNotificationHandler.h"

#include "GCheck.h"
#include "GPluginCF.h"
#include "GPluginCommon.h"
#include "GStringUtils.h"

using PluginInterface::LogId;

namespace
{
const GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

// The caller owns the returned string and must release it. CoreFoundation gives null when the
// bytes are not valid UTF-8, which is why each result is tested before it enters a dictionary.
CFStringRef MakeString(const std::string& text)
{
    return CFStringCreateWithCString(kCFAllocatorDefault, text.c_str(), kCFStringEncodingUTF8);
}

// The caller owns the number, and CFNumberCreate copies the value, so the address of a parameter
// is enough. Unsigned ids and counts are cast to signed before they come here: 4294967295 reaches
// the host as -1 and has to be cast back.
CFNumberRef MakeSInt32(TSInt32 value)
{
    return CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &value);
}

// CFRelease crashes on null, so objects whose creation may have failed are released through this
// check.
void ReleaseIfAny(CFTypeRef object)
{
    if (object != nullptr)
        CFRelease(object);
}
}  // namespace

GPluginOrchidraNotificationHandler::GPluginOrchidraNotificationHandler(PluginInterface::TCallback callback)
    : mCallback(callback)
{
}

GPluginOrchidraNotificationHandler::~GPluginOrchidraNotificationHandler() = default;

// Every host call leaves through here. The callback's result is discarded, and without a callback
// the handlers still build and release their payloads, with no other effect.
void GPluginOrchidraNotificationHandler::Call(PluginInterface::ECallbackKind kind, void* payload)
{
    if (mCallback != nullptr)
        (void)mCallback(kind, payload);
}

void GPluginOrchidraNotificationHandler::HandleAgentShutdown()
{
    Call(kCorvantaCallbackKind_AgentShutdown, nullptr);
}

void GPluginOrchidraNotificationHandler::HandleOnlineStateChanged(bool isOnline)
{
    // The host receives the address of this byte, holding 0 or 1, and not the value itself. The
    // byte lives on the stack and is gone once the call returns.
    unsigned char online = isOnline ? 1 : 0;
    Call(kCorvantaCallbackKind_OnlineStateChanged, &online);
}

void GPluginOrchidraNotificationHandler::HandleLoginStateChanged(bool isLoggedIn, EServerType serverType)
{
    // The type callbacks make the dictionary retain its keys and values. That lets the local
    // references be released separately below, whether or not they were added.
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(kCFAllocatorDefault, 2, &kCFTypeDictionaryKeyCallBacks,
                                                            &kCFTypeDictionaryValueCallBacks);
    if (dict == nullptr)
    {
        CHK_NULL_LOG(kError, LogId(), dict, CoreErrorCodes::kNullPointer);
        return;
    }
    int type = static_cast<int>(serverType);
    CFNumberRef serverTypeNumber = CFNumberCreate(kCFAllocatorDefault, kCFNumberIntType, &type);
    CFStringRef loggedInKey = MakeString("isLoggedIn");
    CFStringRef serverTypeKey = MakeString("serverType");
    // A null key or value would crash inside CoreFoundation, so an entry whose objects could not
    // be made is left out and the host may see a dictionary without it. The two boolean constants
    // are not owned here and need no release.
    if (loggedInKey != nullptr)
        CFDictionarySetValue(dict, loggedInKey, isLoggedIn ? kCFBooleanTrue : kCFBooleanFalse);
    if (serverTypeKey != nullptr && serverTypeNumber != nullptr)
        CFDictionarySetValue(dict, serverTypeKey, serverTypeNumber);
    // Here the payload is the dictionary reference itself, unlike the scalar kinds, where it is
    // the address of a value.
    Call(kCorvantaCallbackKind_LoggedInStateChanged, const_cast<__CFDictionary*>(dict));
    ReleaseIfAny(loggedInKey);
    ReleaseIfAny(serverTypeKey);
    ReleaseIfAny(serverTypeNumber);
    // Drops this function's own reference last; the dictionary and its contents then survive only
    // if the host retained them.
    CFRelease(dict);
}

void GPluginOrchidraNotificationHandler::HandlePanelDataChanged()
{
    Call(kCorvantaCallbackKind_PanelDataChanged, nullptr);
}

void GPluginOrchidraNotificationHandler::HandleWorkgroupsChanged()
{
    Call(kCorvantaCallbackKind_WorkgroupsChanged, nullptr);
}

void GPluginOrchidraNotificationHandler::HandleUserPermissionsChanged()
{
    Call(kCorvantaCallbackKind_UserPermissionsChanged, nullptr);
}

void GPluginOrchidraNotificationHandler::HandleFontActivationChanged(TUInt32 fontID, EActivationMode mode)
{
    // Activation is the starting value, so a mode without a case of its own below is reported as
    // activated. A new mode that means something else needs its own case.
    PluginInterface::ECallbackKind kind = kCorvantaCallbackKind_FontActivated;
    switch (mode)
    {
    // An invalid mode says nothing about the font's state, so the host is not called.
    case kActivationMode_invalid:
        return;
    case kActivationMode_inactive:
    // Inactive for good, as the agent's scans broadcast it: a deactivation.
    case kActivationMode_inactiveUserPermanent:
        kind = kCorvantaCallbackKind_FontDeactivated;
        break;
    case kActivationMode_missing:
        kind = kCorvantaCallbackKind_FontMissing;
        break;
    default:
        break;
    }
    TUInt32 id = fontID;
    Call(kind, &id);
}

void GPluginOrchidraNotificationHandler::HandleDesignActivationFailedComplianceCheck(const TUInt32& fontID)
{
    // The payload is the address of the caller's own id with const cast away, since the callback
    // takes a plain void pointer. The host must only read it.
    Call(kCorvantaCallbackKind_DesignActivationNonCompliant, const_cast<TUInt32*>(&fontID));
}

void GPluginOrchidraNotificationHandler::HandleReplicationProgress(EReplicationMode mode, TUInt32 replicationID,
                                                                    const std::string& message, TUInt32 stepIndex,
                                                                    TUInt32 numSteps, TUInt32 libraryID,
                                                                    bool libraryStarting)
{
    (void)replicationID;
    (void)libraryID;
    (void)libraryStarting;
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(kCFAllocatorDefault, 3, &kCFTypeDictionaryKeyCallBacks,
                                                            &kCFTypeDictionaryValueCallBacks);
    // This test comes before the entry values are created, so the early return has nothing to
    // release.
    if (dict == nullptr)
    {
        CHK_NULL_LOG(kError, LogId(), dict, CoreErrorCodes::kNullPointer);
        return;
    }
    // The values are created together with this array and owned by it in effect: the loop below
    // must visit each entry once to release it, even when its key could not be made.
    const struct
    {
        const char* key;
        CFTypeRef value;
    } entries[] = {{"text", MakeString(message)},
                   {"stepIndex", MakeSInt32(static_cast<TSInt32>(stepIndex))},
                   {"numSteps", MakeSInt32(static_cast<TSInt32>(numSteps))}};
    for (const auto& entry : entries)
    {
        CFStringRef key = MakeString(entry.key);
        if (key != nullptr && entry.value != nullptr)
            CFDictionarySetValue(dict, key, entry.value);
        ReleaseIfAny(key);
        ReleaseIfAny(entry.value);
    }
    // -1 stands for a mode the host has no kind for. The test after the switch relies on the kinds
    // assigned here being zero or greater.
    PluginInterface::ECallbackKind kind = -1;
    // The mode is matched by number, and HandleReplicationStopped repeats the same list. A mode
    // added to one switch belongs in the other too, or the host would see progress that never
    // ends, or an end without progress. Mode 3, for example, matches no case in either.
    switch (static_cast<TUInt32>(mode))
    {
    case 1: kind = kCorvantaCallbackKind_BulkReplicationProgress; break;
    case 2: kind = kCorvantaCallbackKind_IncrementalReplicationProgress; break;
    case 4: kind = kCorvantaCallbackKind_ReplicationMode4Progress; break;
    case 5: kind = kCorvantaCallbackKind_GoogleReplicationProgress; break;
    case 6: kind = kCorvantaCallbackKind_FontServerReplicationProgress; break;
    default: break;
    }
    // For an unmatched mode the dictionary was built for nothing and is simply released.
    if (kind >= 0)
        Call(kind, dict);
    CFRelease(dict);
}

void GPluginOrchidraNotificationHandler::HandleReplicationStopped(EReplicationMode mode, TUInt32 replicationID,
                                                                   TUInt32 error)
{
    (void)replicationID;
    (void)error;
    // Uses the mode numbers of HandleReplicationProgress. The payload is null, so the host learns
    // which kind of replication ended but not its id or error code.
    switch (static_cast<TUInt32>(mode))
    {
    case 1: Call(kCorvantaCallbackKind_BulkReplicationStopped, nullptr); break;
    case 2: Call(kCorvantaCallbackKind_IncrementalReplicationStopped, nullptr); break;
    case 4: Call(kCorvantaCallbackKind_ReplicationMode4Stopped, nullptr); break;
    case 5: Call(kCorvantaCallbackKind_GoogleReplicationStopped, nullptr); break;
    case 6: Call(kCorvantaCallbackKind_FontServerReplicationStopped, nullptr); break;
    default: break;
    }
}

void GPluginOrchidraNotificationHandler::HandleGoogleWebFontsEnabled(bool enabled)
{
    unsigned char on = enabled ? 1 : 0;
    Call(kCorvantaCallbackKind_GoogleWebFontsEnabled, &on);
}

void GPluginOrchidraNotificationHandler::HandlePreviewPNGsRendered(TPNGMap& pngMap)
{
    // The outer dictionary maps each font id to a small dictionary with the image bytes and two
    // file names. The map's size is passed only as a capacity; skipped entries leave the result
    // smaller.
    CFMutableDictionaryRef previews =
        CFDictionaryCreateMutable(kCFAllocatorDefault, static_cast<CFIndex>(pngMap.size()),
                                  &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (previews == nullptr)
    {
        CHK_NULL_LOG(kError, LogId(), previews, CoreErrorCodes::kNullPointer);
        return;
    }
    // The three keys are made once and shared by all the previews. If one of them is null, no
    // entry passes the test in the loop and the host gets an empty dictionary.
    CFStringRef bytesKey = MakeString("pngBytes");
    CFStringRef fileKey = MakeString("pngFilename");
    CFStringRef file2xKey = MakeString("2xPNGFilename");
    for (const auto& entry : pngMap)
    {
        // Each map value is a pair of pairs: the first half of the first pair holds the PNG bytes,
        // and the second pair holds the names sent as "pngFilename" and "2xPNGFilename".
        const GFontManagerFacade::TPNGBytes& bytes = entry.second.first.first;
        // A font without image bytes is skipped before its objects are created, so this continue
        // leaks nothing.
        if (bytes.empty())
            continue;
        CFNumberRef fontID = MakeSInt32(static_cast<TSInt32>(entry.first));
        CFDataRef data = CFDataCreate(kCFAllocatorDefault, bytes.data(), static_cast<CFIndex>(bytes.size()));
        CFStringRef file = MakeString(GStringUtils::EscapeURL(entry.second.second.first, false));
        CFStringRef file2x = MakeString(GStringUtils::EscapeURL(entry.second.second.second, false));
        CFMutableDictionaryRef preview = CFDictionaryCreateMutable(
            kCFAllocatorDefault, 3, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
        // A preview is added whole or not at all: one failed object drops this font only, and the
        // loop goes on with the next.
        if (fontID != nullptr && data != nullptr && file != nullptr && file2x != nullptr && preview != nullptr &&
            bytesKey != nullptr && fileKey != nullptr && file2xKey != nullptr)
        {
            CFDictionarySetValue(preview, bytesKey, data);
            CFDictionarySetValue(preview, fileKey, file);
            CFDictionarySetValue(preview, file2xKey, file2x);
            // The outer dictionary retains the preview, which already retains its three values, so
            // the releases below are right whether or not the branch was taken.
            CFDictionarySetValue(previews, fontID, preview);
        }
        ReleaseIfAny(fontID);
        ReleaseIfAny(data);
        ReleaseIfAny(file);
        ReleaseIfAny(file2x);
        ReleaseIfAny(preview);
    }
    ReleaseIfAny(bytesKey);
    ReleaseIfAny(fileKey);
    ReleaseIfAny(file2xKey);
    // An empty map gives no call; a map whose entries were all skipped gives
    // an empty dictionary.
    if (!pngMap.empty())
        Call(kCorvantaCallbackKind_PreviewPNGsRendered, previews);
    CFRelease(previews);
}

void GPluginOrchidraNotificationHandler::HandleSmartListsChanged()
{
    Call(kCorvantaCallbackKind_SmartListsChanged, nullptr);
}

void GPluginOrchidraNotificationHandler::HandleOfflineDownloadFinished(TUInt32 errCode,
                                                                        const std::vector<TUInt32>& fontIDs)
{
    (void)errCode;
    (void)fontIDs;
    // The host is told only that the download ended; neither the error code nor the font ids are
    // passed on.
    Call(kCorvantaCallbackKind_OfflineDownloadFinished, nullptr);
}

// Shares ownership, so the handler lives at least as long as this delegate holds it. An empty
// pointer is accepted and turns each notification into a no-op.
GNotificationHandlerDelegate::GNotificationHandlerDelegate(
    const boost::shared_ptr<GPluginOrchidraNotificationHandler>& handler)
    : mPluginHandler(handler)
{
}

GNotificationHandlerDelegate::~GNotificationHandlerDelegate()
{
    // The host's handler goes before the SDK part of this object.
    mPluginHandler.reset();
}

void GNotificationHandlerDelegate::HandleAgentShutdown(bool changingVault)
{
    (void)changingVault;
    if (mPluginHandler)
        mPluginHandler->HandleAgentShutdown();
}

// Turns one batch into a host call per record, in the order received. Records are not merged: a
// font listed twice gives two calls, except where its mode is invalid.
void GNotificationHandlerDelegate::HandleFontActivationChanged(const std::vector<GOrchidraFontActivationInfo>& changes)
{
    if (!mPluginHandler)
        return;
    for (const GOrchidraFontActivationInfo& change : changes)
        mPluginHandler->HandleFontActivationChanged(change.fontID, static_cast<EActivationMode>(change.activationMode));
}

void GNotificationHandlerDelegate::HandleDesignActivationFailedComplianceCheck(const TUInt32& fontID)
{
    if (mPluginHandler)
        mPluginHandler->HandleDesignActivationFailedComplianceCheck(fontID);
}

void GNotificationHandlerDelegate::HandleOnlineStateChanged(bool isOnline)
{
    if (mPluginHandler)
        mPluginHandler->HandleOnlineStateChanged(isOnline);
}

void GNotificationHandlerDelegate::HandleLoginStateChanged(bool isLoggedIn, EServerType serverType)
{
    if (mPluginHandler)
        mPluginHandler->HandleLoginStateChanged(isLoggedIn, serverType);
}

// Turns one record into direct host calls, a mark in panelDataChanged, or both. The handler is
// used without a test, so the caller must have checked it. The flag is only ever set, never
// cleared, which lets one variable gather the result of a whole batch. Returns 0 for a record
// handled or ignored, else the code of the read that failed.
TUInt32 GNotificationHandlerDelegate::HandleDataChange(const GOrchidraDataChangeInfo& change, bool& panelDataChanged)
{
    TUInt32 CHK_ERR_VAR = 0;
    // These starting values only give the getters something to fill; a failed read returns before
    // the switch can act on them.
    GOrchidraDataChangeInfo::EDataChangeElement element = GOrchidraDataChangeInfo::kDataChangeElement_FamilyGroup;
    GOrchidraDataChangeInfo::EDataChangeType type = GOrchidraDataChangeInfo::kDataChangeType_Add;
    CHK_ERR_VAR = change.GetChangedElement(element);
    CHK_ERR(kError, LogId(), CHK_ERR_VAR);
    CHK_ERR_VAR = change.GetTypeOfChange(type);
    CHK_ERR(kError, LogId(), CHK_ERR_VAR);
    const bool isUpdate = type == GOrchidraDataChangeInfo::kDataChangeType_Update;
    switch (element)
    {
    // Adding or removing a font face changes what the panel lists, while a plain update of one is
    // ignored.
    case GOrchidraDataChangeInfo::kDataChangeElement_FontFace:
        if (!isUpdate)
            panelDataChanged = true;
        break;
    case GOrchidraDataChangeInfo::kDataChangeElement_FontWorkgroup:
        // Replication updates every library it touches: those updates stay
        // out of the host until replication stops.
        if (!isUpdate || !mReplicationRunning)
        {
            // Sent at once for each record, while the panel call waits for the end of the batch:
            // three added workgroups give three workgroup calls and then one panel call.
            mPluginHandler->HandleWorkgroupsChanged();
            panelDataChanged = true;
        }
        break;
    // Unlike font faces, these elements mark the panel for any type of change, updates included.
    case GOrchidraDataChangeInfo::kDataChangeElement_FontSet:
    case GOrchidraDataChangeInfo::kDataChangeElement_FontFaceSet:
    case GOrchidraDataChangeInfo::kDataChangeElement_FontFaceWorkgroup:
        panelDataChanged = true;
        break;
    // Smart lists, users and permissions have host calls of their own and leave the panel mark
    // alone.
    case GOrchidraDataChangeInfo::kDataChangeElement_FontSmartList:
        mPluginHandler->HandleSmartListsChanged();
        break;
    case GOrchidraDataChangeInfo::kDataChangeElement_User:
    case GOrchidraDataChangeInfo::kDataChangeElement_FontWorkgroupUserPermissions:
        mPluginHandler->HandleUserPermissionsChanged();
        break;
    default:
        break;
    }
    return 0;
}

void GNotificationHandlerDelegate::HandleDataChanged(const std::vector<GOrchidraDataChangeInfo>& changes)
{
    if (!mPluginHandler)
        return;
    bool panelDataChanged = false;
    // A record that cannot be read is passed over, so it does not keep the rest of the batch from
    // the host.
    for (const GOrchidraDataChangeInfo& change : changes)
        (void)HandleDataChange(change, panelDataChanged);
    // Sent at most once per batch and after all the records' own calls.
    if (panelDataChanged)
        mPluginHandler->HandlePanelDataChanged();
}

void GNotificationHandlerDelegate::HandleReplicationProgress(EReplicationMode mode, TUInt32 replicationID,
                                                              const std::string& message, TUInt32 stepIndex,
                                                              TUInt32 numSteps, TUInt32 libraryID,
                                                              bool libraryStarting)
{
    if (!mPluginHandler)
        return;
    // Progress reports are the only thing that marks a replication as running, so library updates
    // that arrive before the first report still reach the host. The flag has no lock and relies on
    // these handlers running on one thread.
    mReplicationRunning = true;
    mPluginHandler->HandleReplicationProgress(mode, replicationID, message, stepIndex, numSteps, libraryID,
                                              libraryStarting);
}

void GNotificationHandlerDelegate::HandleReplicationStopped(EReplicationMode mode, TUInt32 replicationID,
                                                             TUInt32 error)
{
    if (!mPluginHandler)
        return;
    // One flag serves all modes and ids, so any stop clears it, even for a mode the host is not
    // told about. Updates held back meanwhile are not replayed; the stop call is the host's cue.
    mReplicationRunning = false;
    mPluginHandler->HandleReplicationStopped(mode, replicationID, error);
}

void GNotificationHandlerDelegate::HandleOfflineDownloadFinished(TUInt32 errCode,
                                                                  const std::vector<TUInt32>& nonCompliantFontIDs)
{
    if (mPluginHandler)
        mPluginHandler->HandleOfflineDownloadFinished(errCode, nonCompliantFontIDs);
}

void GNotificationHandlerDelegate::HandleGoogleWebFontsEnabled(bool enabled)
{
    if (mPluginHandler)
        mPluginHandler->HandleGoogleWebFontsEnabled(enabled);
}

void GNotificationHandlerDelegate::HandlePreviewPNGsRendered(GFontManagerFacade::TPNGMap& pngMap)
{
    if (mPluginHandler)
        mPluginHandler->HandlePreviewPNGsRendered(pngMap);
}
