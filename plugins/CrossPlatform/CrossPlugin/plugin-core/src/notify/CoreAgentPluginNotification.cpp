/*
 * Turns the agent link's callbacks into notifications, queues them, and answers them later by
 * calling the host, the shared binding and the plug-in's global state. A callback's kind selects a
 * row, which gives the key, the meaning of the data pointer and the key's rank; the rank then
 * selects the answer in one switch. A notification is held in a compact form (key, rank, flag,
 * font id) and becomes a CF dictionary when somebody asks for one or the answer has to read one.
 * The queue keeps two arrays: callbacks append to one under the lock, and the draining thread
 * swaps it out and answers its entries without the lock.
 */
#include "CoreAgentPluginNotification.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <type_traits>
#include <utility>
#include <vector>

#include "CPFInterface.h"
#include "HostAppInterface.h"
#include "TressoryGlobals.h"
#include "PluginTraceLog.h"

// Defines one string constant per row, whose text is the constant's own name. Each row therefore
// needs a key of its own: the same key twice would define the constant twice.
#define PLUGIN_NOTIFICATION(kind, key, payload) const CFStringRef key = CFSTR(#key);
#include "CoreAgentNotificationKinds.def"
#undef PLUGIN_NOTIFICATION
const CFStringRef kPluginNotification_FontActivation_Font_ID = CFSTR("kPluginNotification_FontActivation_Font_ID");
const CFStringRef kPluginNotification_Enabled = CFSTR("kPluginNotification_Enabled");
const CFStringRef kPluginNotification_FontPNGs = CFSTR("kPluginNotification_FontPNGs");
// The text of these two keys differs from the constants' names; RespondToLogin looks them up in
// the dictionary by that text, so it has to match what the login data carries.
const CFStringRef kPluginInterface_IsLoggedInKey = CFSTR("isLoggedIn");
const CFStringRef kPluginInterface_ServerTypeKey = CFSTR("serverType");

namespace
{
// The server type of a login through the host's own account service: the
// host is told, the plug-in's login state stays.
constexpr EServerType kServerTypeHostAccount = 3;
// Assumed when a login carries no server type number, so that such a login is treated as an
// ordinary one and does change the plug-in's login state.
constexpr EServerType kServerTypeDefault = 1;

// How the callback's untyped data pointer is read; the third column of a row names one of these. A
// wrong choice in a row makes Make read the pointer as the wrong type, which the compiler cannot
// notice.
enum class EPayload
{
    None,
    // One byte, non-zero for true, which becomes the value of the key itself. Without data there
    // is no state to report and nothing is queued.
    State,
    // One byte that travels beside the key, whose own value is true. Without data the notification
    // is still queued, with the flag marked absent (-1).
    Enabled,
    // A UInt32. Without data the notification is queued with no id, and the answers that need an
    // id then do nothing.
    FontID,
    // A CF dictionary whose entries are copied next to the key.
    Entries,
    // A CF object stored whole under kPluginNotification_FontPNGs.
    Images
};

// The highest kind with a row.
constexpr UInt32 kMaxKind = std::max({
#define PLUGIN_NOTIFICATION(kind, key, payload) UInt32{kind},
#include "CoreAgentNotificationKinds.def"
#undef PLUGIN_NOTIFICATION
});

// A boolean or number as a boolean; false for another type.
bool BoolOf(CFTypeRef found, bool& value)
{
    // On every false return the caller's value is left as it was, so callers preset the default
    // they want.
    if (found == nullptr)
        return false;
    if (CFGetTypeID(found) == CFBooleanGetTypeID())
        value = CFBooleanGetValue(static_cast<CFBooleanRef>(found));
    else if (CFGetTypeID(found) == CFNumberGetTypeID())
    {
        SInt64 number = 0;
        (void)CFNumberGetValue(static_cast<CFNumberRef>(found), kCFNumberSInt64Type, &number);
        // Any non-zero number counts as true: 1, 2 and -1 alike.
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
// the kinds). A notification keeps its key's place in this order, its rank,
// so that answering it is one switch.
#define PLUGIN_RESPOND_ORDER(X)       \
    X(OnlineStateChanged)             \
    X(LoggedInStateChanged)           \
    X(PanelDataChanged)               \
    X(WorkgroupsChanged)              \
    X(UserPermissionsChanged)         \
    X(AgentShutdown)                  \
    X(FontActivated)                  \
    X(DesignActivationNonCompliant)   \
    X(FontDeactivated)                \
    X(FontMissing)                    \
    X(BulkReplicationProgress)        \
    X(BulkReplicationStopped)         \
    X(IncrementalReplicationProgress) \
    X(IncrementalReplicationStopped)  \
    X(GoogleReplicationProgress)      \
    X(GoogleReplicationStopped)       \
    X(FontServerReplicationProgress)  \
    X(FontServerReplicationStopped)   \
    X(GoogleWebFontsEnabled)          \
    X(PreviewPNGsRendered)            \
    X(SmartListsChanged)              \
    X(OfflineDownloadFinished)

// A name's place in the list above is its rank: OnlineStateChanged is 0, FontActivated is 6.
// Moving a name changes which key wins when a dictionary holds several. A new name also needs a
// case in RespondTo, and an entry in NeedsDictionary if that case reads the dictionary.
enum ERank : UInt8
{
#define PLUGIN_RANK(name) kRank_##name,
    PLUGIN_RESPOND_ORDER(PLUGIN_RANK)
#undef PLUGIN_RANK
};

// Holds the addresses of the constants rather than their values, so the table does not depend on
// the constants being initialised before it. Built from the same list as ERank, so index and rank
// agree.
const CFStringRef* const kRespondOrder[] = {
#define PLUGIN_RANK(name) &kPluginNotification_##name,
    PLUGIN_RESPOND_ORDER(PLUGIN_RANK)
#undef PLUGIN_RANK
};
// Every real rank must stay below kNoRank, or a known key would be taken for an unknown one.
static_assert(std::size(kRespondOrder) < CoreAgentPluginNotification::kNoRank);

// The ranks whose answer reads more of the dictionary than a state, a font
// id or the enabled flag.
bool NeedsDictionary(UInt8 rank)
{
    // For a rank listed here Respond builds the dictionary before answering. A case of RespondTo
    // that uses notice.dictionary without being listed here would receive null whenever the
    // notification is held in compact form.
    return rank == kRank_LoggedInStateChanged || rank == kRank_BulkReplicationProgress ||
           rank == kRank_IncrementalReplicationProgress || rank == kRank_GoogleReplicationProgress ||
           rank == kRank_FontServerReplicationProgress || rank == kRank_PreviewPNGsRendered;
}

// The rank of key, with the constant of kRespondOrder equal to it; kNoRank
// and key itself for another key.
UInt8 RankOf(CFStringRef& key)
{
    // The constants' values side by side, read once they are all made.
    static const std::array<CFStringRef, std::size(kRespondOrder)> kKnown = []
    {
        std::array<CFStringRef, std::size(kRespondOrder)> known{};
        for (size_t i = 0; i < known.size(); ++i)
            known[i] = *kRespondOrder[i];
        return known;
    }();
    if (key == nullptr)
        return CoreAgentPluginNotification::kNoRank;
    // Identity is tried over the whole table first, since keys usually are the constants
    // themselves; the text comparison below serves an equal string made elsewhere.
    for (size_t i = 0; i < kKnown.size(); ++i)
        if (kKnown[i] == key)
            return static_cast<UInt8>(i);
    for (size_t i = 0; i < kKnown.size(); ++i)
        if (CFEqual(kKnown[i], key))
        {
            // The caller's key is replaced by the constant, so that what is stored afterwards is
            // the constant and not a string of the caller's.
            key = kKnown[i];
            return static_cast<UInt8>(i);
        }
    return CoreAgentPluginNotification::kNoRank;
}

// A kind's row, with the rank of its key.
struct SKindRow
{
    CFStringRef key = nullptr;
    EPayload payload = EPayload::None;
    // Stays kNoRank for a key missing from the respond order; such a notification can be queued,
    // but answering it does nothing.
    UInt8 rank = CoreAgentPluginNotification::kNoRank;
};

// The row of kind, or null for a kind without one.
const SKindRow* FindKind(UInt32 kind)
{
    // The rows by kind: one look-up per callback.
    static const std::array<SKindRow, kMaxKind + 1> kByKind = []
    {
        // One slot for every number from 0 to the highest kind. With rows for kinds 1 and 4 there
        // would be five slots, and 0, 2 and 3 would keep a null key, which is how a gap is
        // recognised.
        std::array<SKindRow, kMaxKind + 1> byKind{};
#define PLUGIN_NOTIFICATION(kind, key, payload)          \
    {                                                    \
        CFStringRef known = key;                         \
        const UInt8 rank = RankOf(known);                \
        byKind[kind] = {known, EPayload::payload, rank}; \
    }
#include "CoreAgentNotificationKinds.def"
#undef PLUGIN_NOTIFICATION
        return byKind;
    }();
    // The range test comes first because kind arrives from outside and may lie beyond the table.
    return kind <= kMaxKind && kByKind[kind].key != nullptr ? &kByKind[kind] : nullptr;
}

// The few keys of one dictionary, for Respond's test of its keys in turn:
// the keys the callback puts are the very constants tested, so most tests
// are a pointer comparison instead of comparing the key's text.
class SKeyScan
{
public:
    // Takes a snapshot of the keys and values without retaining them: the dictionary must outlive
    // the scan and must not change during it.
    explicit SKeyScan(CFDictionaryRef dictionary)
        : mCount(static_cast<size_t>(CFDictionaryGetCount(dictionary))), mKeys(mCount), mValues(mCount)
    {
        CFDictionaryGetKeysAndValues(dictionary, mKeys.data(), mValues.data());
    }
    bool Bool(CFStringRef key, bool& value) const
    {
        // The first match settles the answer. If its value is neither a boolean nor a number the
        // result is false, and the caller goes on to the key of the next rank.
        for (size_t i = 0; i < mCount; ++i)
            if (mKeys[i] == key)
                return BoolOf(mValues[i], value);
        for (size_t i = 0; i < mCount; ++i)
            if (CFEqual(mKeys[i], key))
                return BoolOf(mValues[i], value);
        return false;
    }

private:
    // Declared before the two arrays because members are initialised in this order and both arrays
    // are sized from it.
    const size_t mCount;
    std::vector<const void*> mKeys;
    std::vector<const void*> mValues;
};

// What Respond acts on: the first key present, with its value, and what
// the notification carries beside it.
struct SNotice
{
    UInt8 rank = CoreAgentPluginNotification::kNoRank;
    bool value = false;
    // Negative means that no id came with the notification. The type is wider than 32 bits so that
    // every UInt32 id stays distinct from -1.
    SInt64 fontID = -1;
    // Three states: -1 when the flag is absent, otherwise 0 or 1.
    int enabled = -1;
    CFDictionaryRef dictionary = nullptr;  // null for a notification held without one
};

SInt64 GetNumber(CFDictionaryRef dictionary, CFStringRef key, SInt64 missing)
{
    CFTypeRef found = CFDictionaryGetValue(dictionary, key);
    SInt64 number = missing;
    // A failed conversion may still have written to number, so this path returns missing itself
    // and not the variable.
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
    // The dictionary's value callbacks have retained the number, so the reference from the create
    // call is given up here.
    CFRelease(number);
}

void CopyEntries(CFDictionaryRef source, CFMutableDictionaryRef target)
{
    const CFIndex count = CFDictionaryGetCount(source);
    std::vector<const void*> keys(static_cast<size_t>(count));
    std::vector<const void*> values(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(source, keys.data(), values.data());
    // An entry whose key is already in the target replaces the one there.
    for (CFIndex i = 0; i < count; ++i)
        CopyDictionaryContents(keys[i], values[i], target);
}

// The font id of a font notification; negative when there is none.
SInt64 GetFontID(CFDictionaryRef dictionary)
{
    return GetNumber(dictionary, kPluginNotification_FontActivation_Font_ID, -1);
}

// Answers a login or logout. The host is told first, for every server type; the plug-in's own
// state changes only after the host-account check. The old login state has to be read before the
// new one is stored, since the message to the user depends on the change between them.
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
    // Everything below concerns the plug-in's own session, which a host-account login must not
    // touch.
    if (serverType == kServerTypeHostAccount)
        return;
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    if (binding == nullptr)
        return;
    const bool wasLoggedIn = TressoryGlobals::LoggedIn();
    // The message belongs to the change from logged in to logged out; a repeated logout report
    // does not show it again. It is also withheld while plug-in services are disabled already.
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
    // Runs for every report of being logged in, not just for a change. The selection is marked
    // invalid first so that the check judges it afresh, and the menu is rebuilt last, after the
    // selection is settled. While replication runs all of this is left out; the stop notifications
    // call CheckSelectWorkgroup themselves.
    if (loggedIn && !TressoryGlobals::ReplicationRunning())
    {
        owner->SetValidWorkgroupSelected(false);
        (void)owner->CheckSelectWorkgroup();
        if (host != nullptr)
            host->RebuildWorkgroupsMenu();
    }
}

// Acts on notice.rank; a notification holds one key, so the order of
// kRespondOrder decides only which key of a dictionary is answered.
SInt32 RespondTo(CoreAgentNotificationOwner* owner, const SNotice& notice)
{
    CFDictionaryRef dictionary = notice.dictionary;
    HostAppInterface* host = HostAppInterface::GetHostAppInterface();
    switch (notice.rank)
    {
        case kRank_OnlineStateChanged:
            OutputIndentedAndFormattedString(0, ">>> notification: Online state changed to '%s'",
                                             notice.value ? "true" : "false");
            if (host != nullptr)
                host->SetIsOnline(notice.value);
            if (CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface())
                binding->SetIsOnline(notice.value);
            break;
        case kRank_LoggedInStateChanged:
            RespondToLogin(owner, dictionary, host);
            break;
        case kRank_PanelDataChanged:
            OutputIndentedAndFormattedString(0, ">>> notification: Data changed");
            if (host != nullptr)
                host->HandlePanelDataChanged();
            break;
        case kRank_WorkgroupsChanged:
        case kRank_UserPermissionsChanged:
            OutputIndentedAndFormattedString(0, ">>> notification: Workgroups changed");
            if (host != nullptr)
                host->RebuildWorkgroupsMenu();
            // A valid selection is left alone. Without one, the default is set before the check,
            // so that the check has a workgroup to work on.
            if (!owner->IsValidWorkgroupSelected() && !TressoryGlobals::ReplicationRunning())
            {
                owner->InitializeDefaultWorkgroup();
                (void)owner->CheckSelectWorkgroup();
            }
            break;
        case kRank_AgentShutdown:
            OutputIndentedAndFormattedString(0, ">>> notification: Agent shut down");
            OutputIndentedAndFormattedString(0, "Disabling plugin functionality");
            // Both flags are cleared before the message is shown, so code that runs while it is on
            // screen already finds the services off and the connection gone.
            TressoryGlobals::SetPluginServicesEnabled(false);
            TressoryGlobals::SetConnectedToCore(false);
            if (CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface())
            {
                OutputIndentedAndFormattedString(0, "Informing user that plugin functionality will be disabled...");
                (void)binding->ShowFontManagerNotFoundMessageBox();
            }
            break;
        case kRank_FontActivated:
            // Without an id there is no font to report, so the notification is dropped without a
            // word to the host.
            if (notice.fontID >= 0)
            {
                // Fonts come in bursts of thousands: the line is formatted
                // only for a log that is written.
                if (PluginTraceLogIsOn())
                    OutputIndentedAndFormattedString(0, ">>> notification: font %d activated",
                                                     static_cast<int>(notice.fontID));
                if (host != nullptr)
                    host->FontActivated(static_cast<UInt32>(notice.fontID));
            }
            break;
        case kRank_DesignActivationNonCompliant:
            if (notice.fontID >= 0 && host != nullptr)
                host->DesignActivationFailedComplianceCheck(static_cast<UInt32>(notice.fontID));
            break;
        case kRank_FontDeactivated:
            if (notice.fontID >= 0)
            {
                if (PluginTraceLogIsOn())
                    OutputIndentedAndFormattedString(0, ">>> notification: font %d deactivated",
                                                     static_cast<int>(notice.fontID));
                if (host != nullptr)
                    host->FontDeactivated(static_cast<UInt32>(notice.fontID));
            }
            break;
        case kRank_FontMissing:
            if (notice.fontID >= 0 && host != nullptr)
                host->FontMissing(static_cast<UInt32>(notice.fontID));
            break;
        case kRank_BulkReplicationProgress:
            // Set again on each progress report, as no separate start notification exists in the
            // list. The matching stop clears it.
            TressoryGlobals::SetBulkReplicationRunning(true);
            if (host != nullptr)
                host->BulkReplicationProgress(dictionary);
            break;
        case kRank_BulkReplicationStopped:
            // The flag is cleared before the workgroup is checked, so the check no longer sees
            // this replication as running; the host hears of the stop after that.
            TressoryGlobals::SetBulkReplicationRunning(false);
            (void)owner->CheckSelectWorkgroup();
            if (host != nullptr)
                host->BulkReplicationStopped();
            break;
        case kRank_IncrementalReplicationProgress:
            TressoryGlobals::SetIncrementalReplicationRunning(true);
            if (host != nullptr)
                host->IncrementalReplicationProgress(dictionary);
            break;
        case kRank_IncrementalReplicationStopped:
            TressoryGlobals::SetIncrementalReplicationRunning(false);
            (void)owner->CheckSelectWorkgroup();
            if (host != nullptr)
                host->IncrementalReplicationStopped();
            break;
        case kRank_GoogleReplicationProgress:
            // Unlike the bulk and incremental kinds, this one leaves the replication flags alone
            // and is just passed on.
            if (host != nullptr)
                host->GoogleReplicationProgress(dictionary);
            break;
        case kRank_GoogleReplicationStopped:
            if (host != nullptr)
                host->GoogleReplicationStopped();
            break;
        case kRank_FontServerReplicationProgress:
            if (host != nullptr)
                host->FontServerReplicationProgress(dictionary);
            break;
        case kRank_FontServerReplicationStopped:
            if (host != nullptr)
                host->FontServerReplicationStopped();
            break;
        case kRank_GoogleWebFontsEnabled:
            // An absent flag (-1) is not the same as disabled: the host is then not called at all.
            if (notice.enabled >= 0 && host != nullptr)
                host->GoogleWebFontsEnabled(notice.enabled != 0);
            break;
        case kRank_PreviewPNGsRendered:
            if (host != nullptr)
            {
                // The dictionary cannot be null here: NeedsDictionary lists this rank, so Respond
                // has made one or given up before this point.
                CFTypeRef images = CFDictionaryGetValue(dictionary, kPluginNotification_FontPNGs);
                // The host gets null both for missing images and for an object of another type,
                // and has to cope with that.
                host->PreviewPNGsRendered(images != nullptr && CFGetTypeID(images) == CFDictionaryGetTypeID()
                                              ? static_cast<CFDictionaryRef>(images)
                                              : nullptr);
            }
            break;
        case kRank_SmartListsChanged:
            if (host != nullptr)
                host->SmartListsChanged();
            break;
        case kRank_OfflineDownloadFinished:
            if (host != nullptr)
                host->OfflineDownloadFinished();
            break;
        default:
            break;
    }
    // The result is 0 for every rank, including one that no case answers; -1 comes from Respond
    // alone, for a missing owner.
    return 0;
}
}  // namespace

// Queued notifications can number thousands in a burst, so growth is caught here. With 64-bit
// pointers the owner and the held reference take 16 bytes, the 32-bit id 4, and the rank, value,
// enabled and flag bytes the last 4.
static_assert(sizeof(CoreAgentPluginNotification) == 24);

CoreAgentPluginNotification::CoreAgentPluginNotification(CoreAgentNotificationOwner* owner) : mOwner(owner)
{
    mState.held = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                            &kCFTypeDictionaryValueCallBacks);
    // If the dictionary could not be created the flag stays clear, and GetDictionary tries again
    // later.
    mState.flags = mState.held != nullptr ? kHasDictionary : 0;
}

CoreAgentPluginNotification::CoreAgentPluginNotification(CoreAgentNotificationOwner* owner, CFStringRef key, bool value,
                                                         SInt64 fontID, int enabled)
    : CoreAgentPluginNotification(owner, key, kNoRank, value, fontID,
                                  static_cast<SInt8>(enabled < 0 ? -1 : enabled != 0))
{
    // The constructor delegated to has already built a dictionary for an id beyond 32 bits.
    // Storing the key in held now would lose that dictionary.
    if ((mState.flags & kHasDictionary) != 0)
        return;
    CFStringRef known = key;
    mState.rank = RankOf(known);
    mState.held = known;
}

// The compact form. An fontID of -1 is cut to 4294967295 in the 32-bit field, which is harmless
// because kHasFontID stays clear and the field is read only under that flag.
CoreAgentPluginNotification::CoreAgentPluginNotification(CoreAgentNotificationOwner* owner, CFStringRef key, UInt8 rank,
                                                         bool value, SInt64 fontID, SInt8 enabled)
    : mOwner(owner), mState{key, static_cast<UInt32>(fontID), rank, value, enabled, fontID >= 0 ? kHasFontID : UInt8{0}}
{
    // Such an id does not fit the compact field (4294967296 would be cut to 0), so the
    // notification moves to a dictionary, which holds the full number.
    if (fontID > SInt64{UINT32_MAX})
    {
        // Cleared first so that MakeDictionary does not write the cut id; the whole one is added
        // after it.
        mState.flags = 0;
        if (CFMutableDictionaryRef dictionary = MakeDictionary())
            SetNumber(dictionary, kPluginNotification_FontActivation_Font_ID, fontID);
    }
}

CFMutableDictionaryRef CoreAgentPluginNotification::GetDictionary()
{
    if ((mState.flags & kHasDictionary) != 0)
        return HeldDictionary();
    return MakeDictionary();
}

// Changes the compact form into a dictionary with the same content and keeps it as the
// notification's own. The pointer returned is the held one, without an extra retain. When creation
// fails null is returned and the compact form stays usable.
CFMutableDictionaryRef CoreAgentPluginNotification::MakeDictionary()
{
    CFMutableDictionaryRef dictionary = CFDictionaryCreateMutable(
        kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    if (dictionary == nullptr)
        return nullptr;
    if (mState.held != nullptr)
        CFDictionarySetValue(dictionary, mState.held, mState.value ? kCFBooleanTrue : kCFBooleanFalse);
    if ((mState.flags & kHasFontID) != 0)
        SetNumber(dictionary, kPluginNotification_FontActivation_Font_ID, mState.fontID);
    if (mState.enabled >= 0)
        CFDictionarySetValue(dictionary, kPluginNotification_Enabled,
                             mState.enabled != 0 ? kCFBooleanTrue : kCFBooleanFalse);
    // The compact fields are reset only after everything has been copied out of them. From here
    // the dictionary is the single source, so changes a caller makes to it are what Respond sees.
    mState = SState{};
    mState.held = dictionary;
    mState.flags = kHasDictionary;
    return dictionary;
}

namespace
{
// The notice of a notification's dictionary; false without one.
bool ReadNotice(CFDictionaryRef dictionary, SNotice& notice)
{
    if (dictionary == nullptr)
        return false;
    const SKeyScan keys(dictionary);
    // Goes through the ranks rather than the dictionary's keys, so priority decides: a dictionary
    // with both the online and the font-activated key is answered as an online change. With no
    // known key the rank stays kNoRank and the answer does nothing.
    for (size_t rank = 0; rank < std::size(kRespondOrder); ++rank)
        if (keys.Bool(*kRespondOrder[rank], notice.value))
        {
            notice.rank = static_cast<UInt8>(rank);
            break;
        }
    notice.dictionary = dictionary;
    // The id and the enabled flag are read whatever the rank is; the cases that need them test for
    // absence themselves.
    notice.fontID = GetFontID(dictionary);
    bool enabled = false;
    if (GetBool(dictionary, kPluginNotification_Enabled, enabled))
        notice.enabled = enabled ? 1 : 0;
    return true;
}
}  // namespace

// Answers from the compact fields when that is enough, which spares a dictionary for each font of
// a burst. Otherwise the dictionary is fetched or built and read by key. Returns -1 without an
// owner, and 0 in all other cases, also when no dictionary could be made.
SInt32 CoreAgentPluginNotification::Respond()
{
    if (mOwner == nullptr)
        return -1;
    SNotice notice;
    if ((mState.flags & kHasDictionary) == 0 && !NeedsDictionary(mState.rank))
    {
        notice.rank = mState.rank;
        notice.value = mState.value;
        notice.fontID = (mState.flags & kHasFontID) != 0 ? SInt64{mState.fontID} : -1;
        notice.enabled = mState.enabled;
    }
    else if (!ReadNotice(GetDictionary(), notice))
        return 0;
    return RespondTo(mOwner, notice);
}

CoreAgentPluginNotificationQueue::~CoreAgentPluginNotificationQueue()
{
    // Queued entries have no destructor of their own, so emptying an array releases nothing. That
    // is why each remaining entry is turned back into a notification here, whose end lets go of
    // what it holds.
    static_assert(std::is_trivially_destructible_v<SQueued>);
    // Those not handed out let their dictionaries go.
    for (size_t i = mNextTaken; i < mTaken.size(); ++i)
        (void)HandedOut(mTaken[i]);
    // No lock is taken: nobody may enqueue or drain any more once destruction begins.
    for (const SQueued& queued : mNotifications)
        (void)HandedOut(queued);
}

CoreAgentPluginNotificationQueue::CoreAgentPluginNotificationQueue() : mMutex(mOwnMutex) {}

// The queue shares the caller's mutex by reference, so that mutex must outlive it. This lets the
// caller guard the queue and data of its own with one lock.
CoreAgentPluginNotificationQueue::CoreAgentPluginNotificationQueue(std::mutex& lock) : mMutex(lock) {}

void CoreAgentPluginNotificationQueue::EnqueueNotification(CoreAgentPluginNotification&& notification)
{
    std::lock_guard<std::mutex> guard(mMutex);
    mNotifications.push_back(Stored(std::move(notification)));
}

// The caller must already hold the queue's mutex. EnqueueNotification cannot be used in that
// situation, since it would lock the same non-recursive mutex a second time.
void CoreAgentPluginNotificationQueue::AppendWhileLocked(CoreAgentPluginNotification&& notification)
{
    mNotifications.push_back(Stored(std::move(notification)));
}

bool CoreAgentPluginNotificationQueue::TakeAllQueued()
{
    // Everything queued is taken under one lock; the main thread then hands
    // it out without the lock, still oldest first. The emptied array goes
    // back to the callback, so a steady stream allocates nothing.
    mTaken.clear();
    // Clearing the array releases nothing an entry holds, so this function may run only when every
    // taken entry has been handed out.
    mNextTaken = 0;
    // A big burst would otherwise leave its memory in use for good. The array is freed before the
    // lock is taken, so callbacks do not wait for it.
    if (mTaken.capacity() > kKeptNotifications)
        std::vector<SQueued>().swap(mTaken);
    std::lock_guard<std::mutex> guard(mMutex);
    mTaken.swap(mNotifications);
    return !mTaken.empty();
}

// Returns the oldest notification, which the caller owns and must delete, or null when nothing is
// queued.
CoreAgentPluginNotification* CoreAgentPluginNotificationQueue::DequeueNotification()
{
    return TakeQueued() ? new CoreAgentPluginNotification(HandedOut(mTaken[mNextTaken++])) : nullptr;
}

SInt32 CoreAgentPluginNotificationQueue::ProcessAllNotifications()
{
    // One queued while another is answered joins the back: it is answered
    // in this drain, after those that came before it. Each is moved out
    // before it answers, since an answer may drain again from a nested loop.
    SInt32 handled = 0;
    while (TakeQueued())
    {
        // The index moves on and the entry becomes a local object before Respond runs. A nested
        // drain thus starts at the next entry, and may even swap the arrays, without disturbing
        // this one.
        CoreAgentPluginNotification current(HandedOut(mTaken[mNextTaken++]));
        (void)current.Respond();
        // Counts the answers given by this call; those given by a nested drain are in that drain's
        // own result.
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

// Has the parameter order of a CFDictionary applier function, with the target dictionary as its
// context. Null arguments are skipped, and an existing value under the key is replaced.
void CopyDictionaryContents(const void* key, const void* value, void* target)
{
    if (key == nullptr || value == nullptr || target == nullptr)
        return;
    CFDictionarySetValue(static_cast<CFMutableDictionaryRef>(target), key, value);
}

namespace
{
// The notification of a kind whose data is a dictionary.
CoreAgentPluginNotification MakeDictionaryNotification(CoreAgentNotificationOwner* owner, const SKindRow& row,
                                                       void* data)
{
    CoreAgentPluginNotification notification(owner);
    CFMutableDictionaryRef dictionary = notification.GetDictionary();
    // Set before the payload is added, so an entry of the data under the same key replaces this
    // true with its own value.
    CFDictionarySetValue(dictionary, row.key, kCFBooleanTrue);
    switch (row.payload)
    {
        case EPayload::Entries:
            if (data != nullptr)
                CopyEntries(static_cast<CFDictionaryRef>(data), dictionary);
            break;
        case EPayload::Images:
            // The dictionary retains the object, so the callback's caller keeps its own reference
            // and may release it afterwards.
            if (data != nullptr)
                CFDictionarySetValue(dictionary, kPluginNotification_FontPNGs, data);
            break;
        default:
            break;
    }
    return notification;
}
}  // namespace

// The one place where a callback's data is interpreted. Both ways of queuing go through it, so
// they agree on which kinds are ignored and differ only in what put does with the result.
struct SCallbackNotifications
{
    // Hands the notification of the callback's kind and data to put; false
    // (nothing put) for an ignored kind or missing data. A template, so that
    // the callback's append is one piece of code without a call per layer.
    template <typename TPut>
    static bool Make(CoreAgentNotificationOwner* owner, UInt32 kind, void* data, TPut&& put)
    {
        const SKindRow* row = FindKind(kind);
        if (owner == nullptr || row == nullptr)
            return false;
        switch (row->payload)
        {
            case EPayload::None:
                put(CoreAgentPluginNotification(owner, row->key, row->rank, true, -1, -1));
                return true;
            case EPayload::State:
                // The data is read during the callback and copied into the notification; the
                // pointer itself is not kept.
                if (data == nullptr)
                    return false;
                put(CoreAgentPluginNotification(owner, row->key, row->rank, *static_cast<const UInt8*>(data) != 0, -1,
                                                -1));
                return true;
            case EPayload::Enabled:
                put(CoreAgentPluginNotification(
                    owner, row->key, row->rank, true, -1,
                    static_cast<SInt8>(data != nullptr ? (*static_cast<const UInt8*>(data) != 0 ? 1 : 0) : -1)));
                return true;
            case EPayload::FontID:
                put(CoreAgentPluginNotification(
                    owner, row->key, row->rank, true,
                    data != nullptr ? static_cast<SInt64>(*static_cast<const UInt32*>(data)) : -1, -1));
                return true;
            // Entries and Images arrive here, the two payloads that do not fit the compact form.
            default:
                put(MakeDictionaryNotification(owner, *row, data));
                return true;
        }
    }
};

std::optional<CoreAgentPluginNotification> MakeNotificationForCallback(CoreAgentNotificationOwner* owner, UInt32 kind,
                                                                       void* data)
{
    std::optional<CoreAgentPluginNotification> made;
    (void)SCallbackNotifications::Make(
        owner, kind, data, [&](CoreAgentPluginNotification&& notification) { made.emplace(std::move(notification)); });
    return made;
}

// The caller holds the queue's mutex, and the notification is built while it is held. Returns
// false, with nothing appended, for an ignored kind or missing state data.
bool CoreAgentPluginNotificationQueue::AppendForCallbackWhileLocked(CoreAgentNotificationOwner* owner, UInt32 kind,
                                                                    void* data)
{
    return SCallbackNotifications::Make(owner, kind, data,
                                        [this](CoreAgentPluginNotification&& notification)
                                        { mNotifications.push_back(Stored(std::move(notification))); });
}

bool QueueNotificationForCallback(CoreAgentNotificationOwner* owner, UInt32 kind, void* data)
{
    // Built before the owner's queue is involved, so a dictionary payload is copied without
    // holding the queue's lock.
    std::optional<CoreAgentPluginNotification> notification = MakeNotificationForCallback(owner, kind, data);
    if (!notification)
        return false;
    // The owner cannot be null here, because no notification is made without one.
    owner->EnqueueNotification(std::move(*notification));
    return true;
}
