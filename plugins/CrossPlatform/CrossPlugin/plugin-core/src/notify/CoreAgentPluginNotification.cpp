#include "CoreAgentPluginNotification.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>
#include <vector>

#include "CPFInterface.h"
#include "HostAppInterface.h"
#include "TressoryGlobals.h"
#include "PluginTraceLog.h"

#define PLUGIN_NOTIFICATION(kind, key, payload) const CFStringRef key = CFSTR(#key);
#include "CoreAgentNotificationKinds.def"
#undef PLUGIN_NOTIFICATION
const CFStringRef kPluginNotification_FontActivation_Font_ID = CFSTR("kPluginNotification_FontActivation_Font_ID");
const CFStringRef kPluginNotification_Enabled = CFSTR("kPluginNotification_Enabled");
const CFStringRef kPluginNotification_FontPNGs = CFSTR("kPluginNotification_FontPNGs");
const CFStringRef kPluginInterface_IsLoggedInKey = CFSTR("isLoggedIn");
const CFStringRef kPluginInterface_ServerTypeKey = CFSTR("serverType");

namespace
{
// The server type of a login through the host's own account service: the
// host is told, the plug-in's login state stays.
constexpr EServerType kServerTypeHostAccount = 3;
constexpr EServerType kServerTypeDefault = 1;

enum class EPayload
{
    None,
    State,
    Enabled,
    FontID,
    Entries,
    Images
};

// The highest kind with a row.
constexpr UInt32 kMaxKind = std::max({
#define PLUGIN_NOTIFICATION(kind, key, payload) UInt32{kind},
#include "CoreAgentNotificationKinds.def"
#undef PLUGIN_NOTIFICATION
});

struct SKindRow
{
    UInt32 kind;
    CFStringRef key;
    EPayload payload;
};

const SKindRow* FindKind(UInt32 kind)
{
    static const SKindRow kRows[] = {
#define PLUGIN_NOTIFICATION(kind, key, payload) {kind, key, EPayload::payload},
#include "CoreAgentNotificationKinds.def"
#undef PLUGIN_NOTIFICATION
    };
    // The rows by kind: one look-up per callback.
    static const std::array<const SKindRow*, kMaxKind + 1> kByKind = []
    {
        std::array<const SKindRow*, kMaxKind + 1> byKind{};
        for (const SKindRow& row : kRows)
            byKind[row.kind] = &row;
        return byKind;
    }();
    return kind <= kMaxKind ? kByKind[kind] : nullptr;
}

// A boolean or number as a boolean; false for another type.
bool BoolOf(CFTypeRef found, bool& value)
{
    if (found == nullptr)
        return false;
    if (CFGetTypeID(found) == CFBooleanGetTypeID())
        value = CFBooleanGetValue(static_cast<CFBooleanRef>(found));
    else if (CFGetTypeID(found) == CFNumberGetTypeID())
    {
        SInt64 number = 0;
        (void)CFNumberGetValue(static_cast<CFNumberRef>(found), kCFNumberSInt64Type, &number);
        value = number != 0;
    }
    else
        return false;
    return true;
}

// The boolean under key; false when absent or of another type.
bool GetBool(CFDictionaryRef dictionary, CFStringRef key, bool& value)
{
    return BoolOf(CFDictionaryGetValue(dictionary, key), value);
}

// The keys Respond tests, in the order of the host's priorities (not of
// the kinds).
const CFStringRef* const kRespondOrder[] = {&kPluginNotification_OnlineStateChanged,
                                            &kPluginNotification_LoggedInStateChanged,
                                            &kPluginNotification_PanelDataChanged,
                                            &kPluginNotification_WorkgroupsChanged,
                                            &kPluginNotification_UserPermissionsChanged,
                                            &kPluginNotification_AgentShutdown,
                                            &kPluginNotification_FontActivated,
                                            &kPluginNotification_DesignActivationNonCompliant,
                                            &kPluginNotification_FontDeactivated,
                                            &kPluginNotification_FontMissing,
                                            &kPluginNotification_BulkReplicationProgress,
                                            &kPluginNotification_BulkReplicationStopped,
                                            &kPluginNotification_IncrementalReplicationProgress,
                                            &kPluginNotification_IncrementalReplicationStopped,
                                            &kPluginNotification_GoogleReplicationProgress,
                                            &kPluginNotification_GoogleReplicationStopped,
                                            &kPluginNotification_FontServerReplicationProgress,
                                            &kPluginNotification_FontServerReplicationStopped,
                                            &kPluginNotification_GoogleWebFontsEnabled,
                                            &kPluginNotification_PreviewPNGsRendered,
                                            &kPluginNotification_SmartListsChanged,
                                            &kPluginNotification_OfflineDownloadFinished};

// The keys whose answer reads more of the dictionary than a state, a font id
// or the enabled flag.
bool NeedsDictionary(CFStringRef key)
{
    return key == kPluginNotification_LoggedInStateChanged || key == kPluginNotification_BulkReplicationProgress ||
           key == kPluginNotification_IncrementalReplicationProgress ||
           key == kPluginNotification_GoogleReplicationProgress ||
           key == kPluginNotification_FontServerReplicationProgress || key == kPluginNotification_PreviewPNGsRendered;
}

// The constant of kRespondOrder equal to key, or key itself.
CFStringRef RespondKey(CFStringRef key)
{
    // The constants' values side by side, read once they are all made: the
    // callback asks for each notification, thousands in a burst.
    static const std::array<CFStringRef, std::size(kRespondOrder)> kKnown = []
    {
        std::array<CFStringRef, std::size(kRespondOrder)> known{};
        for (size_t i = 0; i < known.size(); ++i)
            known[i] = *kRespondOrder[i];
        return known;
    }();
    for (const CFStringRef known : kKnown)
        if (known == key)
            return key;
    for (const CFStringRef known : kKnown)
        if (key != nullptr && CFEqual(known, key))
            return known;
    return key;
}

// The few keys of one dictionary, for Respond's test of its keys in turn:
// the keys the callback puts are the very constants tested, so most tests
// are a pointer comparison instead of comparing the key's text.
class SKeyScan
{
public:
    explicit SKeyScan(CFDictionaryRef dictionary)
        : mCount(static_cast<size_t>(CFDictionaryGetCount(dictionary))), mKeys(mCount), mValues(mCount)
    {
        CFDictionaryGetKeysAndValues(dictionary, mKeys.data(), mValues.data());
    }
    bool Bool(CFStringRef key, bool& value) const
    {
        for (size_t i = 0; i < mCount; ++i)
            if (mKeys[i] == key)
                return BoolOf(mValues[i], value);
        for (size_t i = 0; i < mCount; ++i)
            if (CFEqual(mKeys[i], key))
                return BoolOf(mValues[i], value);
        return false;
    }

private:
    const size_t mCount;
    std::vector<const void*> mKeys;
    std::vector<const void*> mValues;
};

// What Respond acts on: the first key present, with its value, and what
// the notification carries beside it.
struct SNotice
{
    CFStringRef key = nullptr;
    bool value = false;
    SInt64 fontID = -1;
    int enabled = -1;
    CFDictionaryRef dictionary = nullptr;  // null for a notification held without one
};

SInt64 GetNumber(CFDictionaryRef dictionary, CFStringRef key, SInt64 missing)
{
    CFTypeRef found = CFDictionaryGetValue(dictionary, key);
    SInt64 number = missing;
    if (found == nullptr || CFGetTypeID(found) != CFNumberGetTypeID() ||
        !CFNumberGetValue(static_cast<CFNumberRef>(found), kCFNumberSInt64Type, &number))
        return missing;
    return number;
}

void SetNumber(CFMutableDictionaryRef dictionary, CFStringRef key, SInt64 value)
{
    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &value);
    if (number == nullptr)
        return;
    CFDictionarySetValue(dictionary, key, number);
    CFRelease(number);
}

void CopyEntries(CFDictionaryRef source, CFMutableDictionaryRef target)
{
    const CFIndex count = CFDictionaryGetCount(source);
    std::vector<const void*> keys(static_cast<size_t>(count));
    std::vector<const void*> values(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(source, keys.data(), values.data());
    for (CFIndex i = 0; i < count; ++i)
        CopyDictionaryContents(keys[i], values[i], target);
}

// The font id of a font notification; negative when there is none.
SInt64 GetFontID(CFDictionaryRef dictionary)
{
    return GetNumber(dictionary, kPluginNotification_FontActivation_Font_ID, -1);
}

void RespondToLogin(CoreAgentNotificationOwner* owner, CFDictionaryRef dictionary, HostAppInterface* host)
{
    bool loggedIn = false;
    (void)GetBool(dictionary, kPluginInterface_IsLoggedInKey, loggedIn);
    const EServerType serverType =
        static_cast<EServerType>(GetNumber(dictionary, kPluginInterface_ServerTypeKey, kServerTypeDefault));
    OutputIndentedAndFormattedString(0, ">>> notification: Logged-in state changed to '%s'",
                                     loggedIn ? "true" : "false");
    if (host != nullptr)
        host->SetLoggedInState(loggedIn, serverType);
    if (serverType == kServerTypeHostAccount)
        return;
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    if (binding == nullptr)
        return;
    const bool wasLoggedIn = TressoryGlobals::LoggedIn();
    if (wasLoggedIn && !loggedIn)
    {
        if (TressoryGlobals::ArePluginServicesEnabled())
        {
            OutputIndentedAndFormattedString(0, "Disabling plugin functionality until the user logs back in");
            (void)binding->ShowNotLoggedInMessageBox(false);
        }
        else
            OutputIndentedAndFormattedString(
                0, "Plugin Services are already disabled. Logging back in will not-renable them");
    }
    TressoryGlobals::SetLoggedIn(loggedIn);
    if (!wasLoggedIn)
    {
        if (TressoryGlobals::ArePluginServicesEnabled())
            OutputIndentedAndFormattedString(0, "Re-enabling plugin functionality, now that the user has logged-in.");
        else
            OutputIndentedAndFormattedString(
                0, "User logged in, but plugin functionality was disabled for non-login reasons.");
    }
    if (loggedIn && !TressoryGlobals::ReplicationRunning())
    {
        owner->SetValidWorkgroupSelected(false);
        (void)owner->CheckSelectWorkgroup();
        if (host != nullptr)
            host->RebuildWorkgroupsMenu();
    }
}

// Acts on notice.key; the branches are tried in the order of kRespondOrder.
SInt32 RespondTo(CoreAgentNotificationOwner* owner, const SNotice& notice)
{
    const CFStringRef key = notice.key;
    CFDictionaryRef dictionary = notice.dictionary;
    HostAppInterface* host = HostAppInterface::GetHostAppInterface();
    if (key == nullptr)
        return 0;
    if (key == kPluginNotification_OnlineStateChanged)
    {
        OutputIndentedAndFormattedString(0, ">>> notification: Online state changed to '%s'",
                                         notice.value ? "true" : "false");
        if (host != nullptr)
            host->SetIsOnline(notice.value);
        if (CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface())
            binding->SetIsOnline(notice.value);
    }
    else if (key == kPluginNotification_LoggedInStateChanged)
        RespondToLogin(owner, dictionary, host);
    else if (key == kPluginNotification_PanelDataChanged)
    {
        OutputIndentedAndFormattedString(0, ">>> notification: Data changed");
        if (host != nullptr)
            host->HandlePanelDataChanged();
    }
    else if (key == kPluginNotification_WorkgroupsChanged || key == kPluginNotification_UserPermissionsChanged)
    {
        OutputIndentedAndFormattedString(0, ">>> notification: Workgroups changed");
        if (host != nullptr)
            host->RebuildWorkgroupsMenu();
        if (!owner->IsValidWorkgroupSelected() && !TressoryGlobals::ReplicationRunning())
        {
            owner->InitializeDefaultWorkgroup();
            (void)owner->CheckSelectWorkgroup();
        }
    }
    else if (key == kPluginNotification_AgentShutdown)
    {
        OutputIndentedAndFormattedString(0, ">>> notification: Agent shut down");
        OutputIndentedAndFormattedString(0, "Disabling plugin functionality");
        TressoryGlobals::SetPluginServicesEnabled(false);
        TressoryGlobals::SetConnectedToCore(false);
        if (CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface())
        {
            OutputIndentedAndFormattedString(0, "Informing user that plugin functionality will be disabled...");
            (void)binding->ShowFontManagerNotFoundMessageBox();
        }
    }
    else if (key == kPluginNotification_FontActivated)
    {
        if (notice.fontID >= 0)
        {
            // Fonts come in bursts of thousands: the line is formatted only
            // for a log that is written.
            if (PluginTraceLogIsOn())
                OutputIndentedAndFormattedString(0, ">>> notification: font %d activated",
                                                 static_cast<int>(notice.fontID));
            if (host != nullptr)
                host->FontActivated(static_cast<UInt32>(notice.fontID));
        }
    }
    else if (key == kPluginNotification_DesignActivationNonCompliant)
    {
        if (notice.fontID >= 0 && host != nullptr)
            host->DesignActivationFailedComplianceCheck(static_cast<UInt32>(notice.fontID));
    }
    else if (key == kPluginNotification_FontDeactivated)
    {
        if (notice.fontID >= 0)
        {
            if (PluginTraceLogIsOn())
                OutputIndentedAndFormattedString(0, ">>> notification: font %d deactivated",
                                                 static_cast<int>(notice.fontID));
            if (host != nullptr)
                host->FontDeactivated(static_cast<UInt32>(notice.fontID));
        }
    }
    else if (key == kPluginNotification_FontMissing)
    {
        if (notice.fontID >= 0 && host != nullptr)
            host->FontMissing(static_cast<UInt32>(notice.fontID));
    }
    else if (key == kPluginNotification_BulkReplicationProgress)
    {
        TressoryGlobals::SetBulkReplicationRunning(true);
        if (host != nullptr)
            host->BulkReplicationProgress(dictionary);
    }
    else if (key == kPluginNotification_BulkReplicationStopped)
    {
        TressoryGlobals::SetBulkReplicationRunning(false);
        (void)owner->CheckSelectWorkgroup();
        if (host != nullptr)
            host->BulkReplicationStopped();
    }
    else if (key == kPluginNotification_IncrementalReplicationProgress)
    {
        TressoryGlobals::SetIncrementalReplicationRunning(true);
        if (host != nullptr)
            host->IncrementalReplicationProgress(dictionary);
    }
    else if (key == kPluginNotification_IncrementalReplicationStopped)
    {
        TressoryGlobals::SetIncrementalReplicationRunning(false);
        (void)owner->CheckSelectWorkgroup();
        if (host != nullptr)
            host->IncrementalReplicationStopped();
    }
    else if (host == nullptr)
        return 0;
    else if (key == kPluginNotification_GoogleReplicationProgress)
        host->GoogleReplicationProgress(dictionary);
    else if (key == kPluginNotification_GoogleReplicationStopped)
        host->GoogleReplicationStopped();
    else if (key == kPluginNotification_FontServerReplicationProgress)
        host->FontServerReplicationProgress(dictionary);
    else if (key == kPluginNotification_FontServerReplicationStopped)
        host->FontServerReplicationStopped();
    else if (key == kPluginNotification_GoogleWebFontsEnabled)
    {
        if (notice.enabled >= 0)
            host->GoogleWebFontsEnabled(notice.enabled != 0);
    }
    else if (key == kPluginNotification_PreviewPNGsRendered)
    {
        CFTypeRef images = CFDictionaryGetValue(dictionary, kPluginNotification_FontPNGs);
        host->PreviewPNGsRendered(images != nullptr && CFGetTypeID(images) == CFDictionaryGetTypeID()
                                      ? static_cast<CFDictionaryRef>(images)
                                      : nullptr);
    }
    else if (key == kPluginNotification_SmartListsChanged)
        host->SmartListsChanged();
    else if (key == kPluginNotification_OfflineDownloadFinished)
        host->OfflineDownloadFinished();
    return 0;
}
}  // namespace

CoreAgentPluginNotification::CoreAgentPluginNotification(CoreAgentNotificationOwner* owner)
    : mOwner(owner), mDictionary(CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                           &kCFTypeDictionaryValueCallBacks))
{
}

CoreAgentPluginNotification::CoreAgentPluginNotification(CoreAgentNotificationOwner* owner, CFStringRef key, bool value,
                                                         SInt64 fontID, int enabled)
    : mOwner(owner), mKey(RespondKey(key)), mValue(value), mFontID(fontID), mEnabled(enabled)
{
}

CoreAgentPluginNotification::CoreAgentPluginNotification(CoreAgentPluginNotification&& other) noexcept
    : mOwner(other.mOwner), mDictionary(std::exchange(other.mDictionary, nullptr)), mKey(other.mKey),
      mValue(other.mValue), mFontID(other.mFontID), mEnabled(other.mEnabled)
{
}

CoreAgentPluginNotification::~CoreAgentPluginNotification()
{
    if (mDictionary != nullptr)
        CFRelease(mDictionary);
}

CFMutableDictionaryRef CoreAgentPluginNotification::GetDictionary()
{
    if (mDictionary != nullptr)
        return mDictionary;
    mDictionary = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                            &kCFTypeDictionaryValueCallBacks);
    if (mDictionary == nullptr)
        return nullptr;
    if (mKey != nullptr)
        CFDictionarySetValue(mDictionary, mKey, mValue ? kCFBooleanTrue : kCFBooleanFalse);
    if (mFontID >= 0)
        SetNumber(mDictionary, kPluginNotification_FontActivation_Font_ID, mFontID);
    if (mEnabled >= 0)
        CFDictionarySetValue(mDictionary, kPluginNotification_Enabled,
                             mEnabled != 0 ? kCFBooleanTrue : kCFBooleanFalse);
    mKey = nullptr;
    return mDictionary;
}

SInt32 CoreAgentPluginNotification::Respond()
{
    if (mOwner == nullptr)
        return -1;
    SNotice notice;
    if (mDictionary == nullptr && !NeedsDictionary(mKey))
    {
        notice.key = mKey;
        notice.value = mValue;
        notice.fontID = mFontID;
        notice.enabled = mEnabled;
        return RespondTo(mOwner, notice);
    }
    CFDictionaryRef dictionary = GetDictionary();
    if (dictionary == nullptr)
        return 0;
    const SKeyScan keys(dictionary);
    for (const CFStringRef* key : kRespondOrder)
        if (keys.Bool(*key, notice.value))
        {
            notice.key = *key;
            break;
        }
    notice.dictionary = dictionary;
    notice.fontID = GetFontID(dictionary);
    bool enabled = false;
    if (GetBool(dictionary, kPluginNotification_Enabled, enabled))
        notice.enabled = enabled ? 1 : 0;
    return RespondTo(mOwner, notice);
}

CoreAgentPluginNotificationQueue::~CoreAgentPluginNotificationQueue() = default;

void CoreAgentPluginNotificationQueue::EnqueueNotification(CoreAgentPluginNotification&& notification)
{
    std::lock_guard<std::mutex> guard(mMutex);
    mNotifications.push_back(std::move(notification));
}

bool CoreAgentPluginNotificationQueue::TakeQueued()
{
    if (mNextTaken < mTaken.size())
        return true;
    // Everything queued is taken under one lock; the main thread then hands
    // it out without the lock, still oldest first. The emptied array goes
    // back to the callback, so a steady stream allocates nothing.
    mTaken.clear();
    mNextTaken = 0;
    if (mTaken.capacity() > kKeptNotifications)
        std::vector<CoreAgentPluginNotification>().swap(mTaken);
    std::lock_guard<std::mutex> guard(mMutex);
    mTaken.swap(mNotifications);
    return !mTaken.empty();
}

CoreAgentPluginNotification* CoreAgentPluginNotificationQueue::DequeueNotification()
{
    return TakeQueued() ? new CoreAgentPluginNotification(std::move(mTaken[mNextTaken++])) : nullptr;
}

SInt32 CoreAgentPluginNotificationQueue::ProcessAllNotifications()
{
    // One queued while another is answered joins the back: it is answered
    // in this drain, after those that came before it. Each is moved out
    // before it answers, since an answer may drain again from a nested loop.
    SInt32 handled = 0;
    while (TakeQueued())
    {
        CoreAgentPluginNotification current(std::move(mTaken[mNextTaken++]));
        (void)current.Respond();
        ++handled;
    }
    return handled;
}

void CreatePluginBooleanNotification(CoreAgentNotificationOwner* owner, CFStringRef key, bool value)
{
    if (owner == nullptr)
        return;
    owner->EnqueueNotification(CoreAgentPluginNotification(owner, key, value));
}

void CopyDictionaryContents(const void* key, const void* value, void* target)
{
    if (key == nullptr || value == nullptr || target == nullptr)
        return;
    CFDictionarySetValue(static_cast<CFMutableDictionaryRef>(target), key, value);
}

bool QueueNotificationForCallback(CoreAgentNotificationOwner* owner, UInt32 kind, void* data)
{
    const SKindRow* row = FindKind(kind);
    if (owner == nullptr || row == nullptr)
        return false;
    switch (row->payload)
    {
        case EPayload::None:
            CreatePluginBooleanNotification(owner, row->key, true);
            return true;
        case EPayload::State:
            if (data == nullptr)
                return false;
            CreatePluginBooleanNotification(owner, row->key, *static_cast<const UInt8*>(data) != 0);
            return true;
        case EPayload::Enabled:
            owner->EnqueueNotification(CoreAgentPluginNotification(
                owner, row->key, true, -1, data != nullptr ? (*static_cast<const UInt8*>(data) != 0 ? 1 : 0) : -1));
            return true;
        case EPayload::FontID:
            owner->EnqueueNotification(CoreAgentPluginNotification(
                owner, row->key, true, data != nullptr ? static_cast<SInt64>(*static_cast<const UInt32*>(data)) : -1));
            return true;
        default:
            break;
    }
    CoreAgentPluginNotification notification(owner);
    CFMutableDictionaryRef dictionary = notification.GetDictionary();
    CFDictionarySetValue(dictionary, row->key, kCFBooleanTrue);
    switch (row->payload)
    {
        case EPayload::Entries:
            if (data != nullptr)
                CopyEntries(static_cast<CFDictionaryRef>(data), dictionary);
            break;
        case EPayload::Images:
            if (data != nullptr)
                CFDictionarySetValue(dictionary, kPluginNotification_FontPNGs, data);
            break;
        default:
            break;
    }
    owner->EnqueueNotification(std::move(notification));
    return true;
}
