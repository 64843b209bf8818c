#pragma once

// Agent notifications and their queue.
//
// The interface library calls the core's notification callback on its own
// thread. Hosts may be touched only from their main thread, so the callback
// does nothing but turn the event into a CoreAgentPluginNotification (a small
// dictionary keyed as CoreAgentNotificationKinds.def says) and append it to
// the agent wrapper's queue. The host's idle processing later drains the
// queue on the main thread; Respond then acts on the plug-in state and on the
// host callback interface.
//
// Threads: the queue's mutex is held only while one notification is appended
// or the main thread takes all that are queued; Respond runs without it, so a
// notification that arrives during Respond is handled in the same drain.
// Queueing (QueueNotificationForCallback, EnqueueNotification,
// AppendWhileLocked) may run on any thread; everything else on the host's
// main thread. A queue may share a lock its owner holds for longer: the
// wrapper's queue uses the lock under which the callback holds the wrapper,
// so that a callback takes one lock, not two. The data passed with a callback lives only for the call:
// everything a notification keeps is copied or retained.

#include <deque>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

#include "CoreFoundationLite.h"

#define PLUGIN_NOTIFICATION(kind, key, payload) extern const CFStringRef key;
#include "CoreAgentNotificationKinds.def"
#undef PLUGIN_NOTIFICATION
extern const CFStringRef kPluginNotification_FontActivation_Font_ID;
extern const CFStringRef kPluginNotification_Enabled;
extern const CFStringRef kPluginNotification_FontPNGs;
// The keys of the login-state dictionary of callback kind 2.
extern const CFStringRef kPluginInterface_IsLoggedInKey;
extern const CFStringRef kPluginInterface_ServerTypeKey;

class CoreAgentPluginNotification;

// The agent wrapper as its notifications see it: where they are queued and
// the library choice some of them redo. The wrapper lies above this layer.
class CoreAgentNotificationOwner
{
public:
    virtual ~CoreAgentNotificationOwner() = default;
    // Moves the notification onto the wrapper's queue; any thread.
    virtual void EnqueueNotification(CoreAgentPluginNotification&& notification) = 0;
    // The facade's library choice after a login or library change.
    virtual void InitializeDefaultWorkgroup() = 0;
    virtual bool CheckSelectWorkgroup() = 0;
    virtual bool IsValidWorkgroupSelected() = 0;
    virtual void SetValidWorkgroupSelected(bool valid) = 0;
    // The not-found box of the agent link.
    virtual void AskUserToRelaunchAgent() = 0;
};

// A notification is its dictionary. The kinds that carry no dictionary of
// their own (a state, a font id) are held as their key and value alone, and
// their dictionary is made only when one is asked for: the agent sends
// thousands of font notifications in a burst, and each dictionary costs
// several allocations on both threads.
class CoreAgentPluginNotification
{
public:
    // An empty notification of owner (not owned, may be null).
    explicit CoreAgentPluginNotification(CoreAgentNotificationOwner* owner);
    // The notification holding key = value, with fontID (when not negative)
    // under kPluginNotification_FontActivation_Font_ID (one beyond 32 bits
    // makes the dictionary at once) and enabled (0 or 1;
    // negative: none) under kPluginNotification_Enabled.
    CoreAgentPluginNotification(CoreAgentNotificationOwner* owner, CFStringRef key, bool value, SInt64 fontID = -1,
                                int enabled = -1);
    // The rank of a key that is none of the answered ones.
    static constexpr UInt8 kNoRank = 0xFF;
    ~CoreAgentPluginNotification()
    {
        if ((mState.flags & kHasDictionary) != 0)
            CFRelease(mState.held);
    }
    // The queue holds notifications by value: moving leaves other empty.
    CoreAgentPluginNotification(CoreAgentPluginNotification&& other) noexcept
        : mOwner(other.mOwner), mState(std::exchange(other.mState, SState{}))
    {
    }
    CoreAgentPluginNotification(const CoreAgentPluginNotification&) = delete;
    CoreAgentPluginNotification& operator=(const CoreAgentPluginNotification&) = delete;
    CoreAgentPluginNotification& operator=(CoreAgentPluginNotification&&) = delete;

    // The notification's own dictionary, valid while it lives; from then on
    // the dictionary alone is the notification.
    CFMutableDictionaryRef GetDictionary();
    // Acts on the first key present (the order is the one of the host's
    // priorities, not of the kinds); 0, or -1 without an owner.
    SInt32 Respond();

private:
    // Makes the notifications of the callback's kinds.
    friend struct SCallbackNotifications;
    // Keeps notifications as their plain state.
    friend class CoreAgentPluginNotificationQueue;
    // key = value of a callback's row, whose rank is known.
    CoreAgentPluginNotification(CoreAgentNotificationOwner* owner, CFStringRef key, UInt8 rank, bool value,
                                SInt64 fontID, SInt8 enabled);
    // Makes the dictionary of the key and values held.
    CFMutableDictionaryRef MakeDictionary();

    static constexpr UInt8 kHasDictionary = 1;
    static constexpr UInt8 kHasFontID = 2;

    // Without a dictionary: the key (one of the constants Respond tests, or
    // another, or null), the font id, the key's place in Respond's order,
    // its value and the enabled flag (0 or 1; negative: none). Written and
    // copied as a whole: a burst of 100,000 font notifications is written by
    // the callback and read back by the drain, and their size sets the pace.
    struct SState
    {
        // The dictionary (owned) once there is one (kHasDictionary); before,
        // the key.
        const void* held = nullptr;
        UInt32 fontID = 0;
        UInt8 rank = kNoRank;
        bool value = false;
        SInt8 enabled = -1;
        UInt8 flags = 0;
    };

    CFMutableDictionaryRef HeldDictionary() const
    {
        return (mState.flags & kHasDictionary) != 0
                   ? static_cast<CFMutableDictionaryRef>(const_cast<void*>(mState.held))
                   : nullptr;
    }

    // The notification of a state taken from another (which owned its
    // dictionary).
    CoreAgentPluginNotification(CoreAgentNotificationOwner* owner, const SState& state) : mOwner(owner), mState(state)
    {
    }

    CoreAgentNotificationOwner* const mOwner;
    SState mState;
};

class CoreAgentPluginNotificationQueue
{
public:
    // A queue with a lock of its own.
    CoreAgentPluginNotificationQueue();
    // A queue under lock, which must outlive it.
    explicit CoreAgentPluginNotificationQueue(std::mutex& lock);
    // Notifications still queued are deleted unanswered.
    ~CoreAgentPluginNotificationQueue();
    CoreAgentPluginNotificationQueue(const CoreAgentPluginNotificationQueue&) = delete;
    CoreAgentPluginNotificationQueue& operator=(const CoreAgentPluginNotificationQueue&) = delete;

    // Appends; any thread.
    void EnqueueNotification(CoreAgentPluginNotification&& notification);
    // Appends while the caller holds the queue's lock; any thread.
    void AppendWhileLocked(CoreAgentPluginNotification&& notification);
    // Appends the notification of a callback's kind and data for owner
    // (MakeNotificationForCallback) while the caller holds the queue's lock;
    // false when there is none.
    bool AppendForCallbackWhileLocked(CoreAgentNotificationOwner* owner, UInt32 kind, void* data);
    // The oldest notification, now the caller's (to delete), or null when
    // empty.
    CoreAgentPluginNotification* DequeueNotification();
    // Answers and deletes every notification in arrival order, those queued
    // meanwhile included; the number answered.
    SInt32 ProcessAllNotifications();

private:
    // Whether a taken notification waits, taking what is queued when none
    // does.
    bool TakeQueued() { return mNextTaken < mTaken.size() || TakeAllQueued(); }
    bool TakeAllQueued();

    // An emptied array keeps its block for the next burst up to this many
    // notifications (6 MiB: a whole 100,000-face library activated); a
    // larger one is given back.
    static constexpr size_t kKeptNotifications = 1 << 17;

    // A notification as queued: plain data, so that the arrays are filled,
    // handed over and emptied without a call per entry. An entry owns its
    // dictionary until it is handed out.
    struct SQueued
    {
        CoreAgentNotificationOwner* owner;
        CoreAgentPluginNotification::SState state;
    };
    static SQueued Stored(CoreAgentPluginNotification&& notification)
    {
        return {notification.mOwner, std::exchange(notification.mState, CoreAgentPluginNotification::SState{})};
    }
    static CoreAgentPluginNotification HandedOut(const SQueued& queued) { return {queued.owner, queued.state}; }

    std::mutex mOwnMutex;
    std::mutex& mMutex;
    // By value, appended by the callback.
    std::vector<SQueued> mNotifications;
    // Taken from mNotifications; those from mNextTaken on are not yet handed
    // out. The main thread's alone.
    std::vector<SQueued> mTaken;
    size_t mNextTaken = 0;
};

// A new notification holding key = value, queued on owner.
void CreatePluginBooleanNotification(CoreAgentNotificationOwner* owner, CFStringRef key, bool value);
// Adds key and value to target (a CFMutableDictionaryRef); the applier of a
// data dictionary's entries.
void CopyDictionaryContents(const void* key, const void* value, void* target);
// The notification of a callback's kind and data, for owner; none for an
// ignored kind, or a kind whose data is missing.
std::optional<CoreAgentPluginNotification> MakeNotificationForCallback(CoreAgentNotificationOwner* owner, UInt32 kind,
                                                                       void* data);
// Builds the notification of a callback's kind and data and queues it on
// owner; false (nothing queued) for an ignored kind, or a kind whose data is
// missing.
bool QueueNotificationForCallback(CoreAgentNotificationOwner* owner, UInt32 kind, void* data);
