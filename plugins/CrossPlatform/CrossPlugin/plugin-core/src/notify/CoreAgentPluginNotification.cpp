#include "CoreAgentPluginNotification.h"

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
    for (const SKindRow& row : kRows)
        if (row.kind == kind)
            return &row;
    return nullptr;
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

// The few keys of one notification, for Respond's test of up to 21 keys in
// turn: the keys the callback puts are the very constants tested, so most
// tests are a pointer comparison instead of hashing the key's text.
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
}  // namespace

CoreAgentPluginNotification::CoreAgentPluginNotification(CoreAgentNotificationOwner* owner)
    : mOwner(owner), mDictionary(CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                           &kCFTypeDictionaryValueCallBacks))
{
}

CoreAgentPluginNotification::~CoreAgentPluginNotification()
{
    if (mDictionary != nullptr)
        CFRelease(mDictionary);
}

SInt32 CoreAgentPluginNotification::Respond()
{
    if (mOwner == nullptr)
        return -1;
    CFDictionaryRef dictionary = mDictionary;
    HostAppInterface* host = HostAppInterface::GetHostAppInterface();
    const SKeyScan keys(dictionary);
    bool value = false;
    if (keys.Bool(kPluginNotification_OnlineStateChanged, value))
    {
        OutputIndentedAndFormattedString(0, ">>> notification: Online state changed to '%s'", value ? "true" : "false");
        if (host != nullptr)
            host->SetIsOnline(value);
        if (CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface())
            binding->SetIsOnline(value);
    }
    else if (keys.Bool(kPluginNotification_LoggedInStateChanged, value))
        RespondToLogin(mOwner, dictionary, host);
    else if (keys.Bool(kPluginNotification_PanelDataChanged, value))
    {
        OutputIndentedAndFormattedString(0, ">>> notification: Data changed");
        if (host != nullptr)
            host->HandlePanelDataChanged();
    }
    else if (keys.Bool(kPluginNotification_WorkgroupsChanged, value) ||
             keys.Bool(kPluginNotification_UserPermissionsChanged, value))
    {
        OutputIndentedAndFormattedString(0, ">>> notification: Workgroups changed");
        if (host != nullptr)
            host->RebuildWorkgroupsMenu();
        if (!mOwner->IsValidWorkgroupSelected() && !TressoryGlobals::ReplicationRunning())
        {
            mOwner->InitializeDefaultWorkgroup();
            (void)mOwner->CheckSelectWorkgroup();
        }
    }
    else if (keys.Bool(kPluginNotification_AgentShutdown, value))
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
    else if (keys.Bool(kPluginNotification_FontActivated, value))
    {
        const SInt64 fontID = GetFontID(dictionary);
        if (fontID >= 0)
        {
            OutputIndentedAndFormattedString(0, ">>> notification: font %d activated", static_cast<int>(fontID));
            if (host != nullptr)
                host->FontActivated(static_cast<UInt32>(fontID));
        }
    }
    else if (keys.Bool(kPluginNotification_DesignActivationNonCompliant, value))
    {
        const SInt64 fontID = GetFontID(dictionary);
        if (fontID >= 0 && host != nullptr)
            host->DesignActivationFailedComplianceCheck(static_cast<UInt32>(fontID));
    }
    else if (keys.Bool(kPluginNotification_FontDeactivated, value))
    {
        const SInt64 fontID = GetFontID(dictionary);
        if (fontID >= 0)
        {
            OutputIndentedAndFormattedString(0, ">>> notification: font %d deactivated", static_cast<int>(fontID));
            if (host != nullptr)
                host->FontDeactivated(static_cast<UInt32>(fontID));
        }
    }
    else if (keys.Bool(kPluginNotification_FontMissing, value))
    {
        const SInt64 fontID = GetFontID(dictionary);
        if (fontID >= 0 && host != nullptr)
            host->FontMissing(static_cast<UInt32>(fontID));
    }
    else if (keys.Bool(kPluginNotification_BulkReplicationProgress, value))
    {
        TressoryGlobals::SetBulkReplicationRunning(true);
        if (host != nullptr)
            host->BulkReplicationProgress(dictionary);
    }
    else if (keys.Bool(kPluginNotification_BulkReplicationStopped, value))
    {
        TressoryGlobals::SetBulkReplicationRunning(false);
        (void)mOwner->CheckSelectWorkgroup();
        if (host != nullptr)
            host->BulkReplicationStopped();
    }
    else if (keys.Bool(kPluginNotification_IncrementalReplicationProgress, value))
    {
        TressoryGlobals::SetIncrementalReplicationRunning(true);
        if (host != nullptr)
            host->IncrementalReplicationProgress(dictionary);
    }
    else if (keys.Bool(kPluginNotification_IncrementalReplicationStopped, value))
    {
        TressoryGlobals::SetIncrementalReplicationRunning(false);
        (void)mOwner->CheckSelectWorkgroup();
        if (host != nullptr)
            host->IncrementalReplicationStopped();
    }
    else if (host == nullptr)
        return 0;
    else if (keys.Bool(kPluginNotification_GoogleReplicationProgress, value))
        host->GoogleReplicationProgress(dictionary);
    else if (keys.Bool(kPluginNotification_GoogleReplicationStopped, value))
        host->GoogleReplicationStopped();
    else if (keys.Bool(kPluginNotification_FontServerReplicationProgress, value))
        host->FontServerReplicationProgress(dictionary);
    else if (keys.Bool(kPluginNotification_FontServerReplicationStopped, value))
        host->FontServerReplicationStopped();
    else if (keys.Bool(kPluginNotification_GoogleWebFontsEnabled, value))
    {
        bool enabled = false;
        if (GetBool(dictionary, kPluginNotification_Enabled, enabled))
            host->GoogleWebFontsEnabled(enabled);
    }
    else if (keys.Bool(kPluginNotification_PreviewPNGsRendered, value))
    {
        CFTypeRef images = CFDictionaryGetValue(dictionary, kPluginNotification_FontPNGs);
        host->PreviewPNGsRendered(images != nullptr && CFGetTypeID(images) == CFDictionaryGetTypeID()
                                      ? static_cast<CFDictionaryRef>(images)
                                      : nullptr);
    }
    else if (keys.Bool(kPluginNotification_SmartListsChanged, value))
        host->SmartListsChanged();
    else if (keys.Bool(kPluginNotification_OfflineDownloadFinished, value))
        host->OfflineDownloadFinished();
    return 0;
}

CoreAgentPluginNotificationQueue::~CoreAgentPluginNotificationQueue()
{
    for (CoreAgentPluginNotification* notification : mNotifications)
        delete notification;
}

void CoreAgentPluginNotificationQueue::EnqueueNotification(CoreAgentPluginNotification* notification)
{
    if (notification == nullptr)
        return;
    std::lock_guard<std::mutex> guard(mMutex);
    mNotifications.push_back(notification);
}

CoreAgentPluginNotification* CoreAgentPluginNotificationQueue::DequeueNotification()
{
    std::lock_guard<std::mutex> guard(mMutex);
    if (mNotifications.empty())
        return nullptr;
    CoreAgentPluginNotification* oldest = mNotifications.front();
    mNotifications.pop_front();
    return oldest;
}

SInt32 CoreAgentPluginNotificationQueue::ProcessAllNotifications()
{
    SInt32 handled = 0;
    CoreAgentPluginNotification* current = DequeueNotification();
    while (current != nullptr)
    {
        CoreAgentPluginNotification* next = DequeueNotification();
        (void)current->Respond();
        delete current;
        ++handled;
        // One queued while current was answered comes after next.
        current = next != nullptr ? next : DequeueNotification();
    }
    return handled;
}

void CreatePluginBooleanNotification(CoreAgentNotificationOwner* owner, CFStringRef key, bool value)
{
    if (owner == nullptr)
        return;
    CoreAgentPluginNotification* notification = new CoreAgentPluginNotification(owner);
    CFDictionarySetValue(notification->GetDictionary(), key, value ? kCFBooleanTrue : kCFBooleanFalse);
    owner->EnqueueNotification(notification);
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
        default:
            break;
    }
    CoreAgentPluginNotification* notification = new CoreAgentPluginNotification(owner);
    CFMutableDictionaryRef dictionary = notification->GetDictionary();
    CFDictionarySetValue(dictionary, row->key, kCFBooleanTrue);
    switch (row->payload)
    {
        case EPayload::Enabled:
            if (data != nullptr)
                CFDictionarySetValue(dictionary, kPluginNotification_Enabled,
                                     *static_cast<const UInt8*>(data) != 0 ? kCFBooleanTrue : kCFBooleanFalse);
            break;
        case EPayload::FontID:
            if (data != nullptr)
                SetNumber(dictionary, kPluginNotification_FontActivation_Font_ID, *static_cast<const UInt32*>(data));
            break;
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
    owner->EnqueueNotification(notification);
    return true;
}
