// The agent controller's side of the agent's notifications: the receiving
// methods the notification handler queues on the main thread. Each brings
// the item cache up to date, when there is one (none after teardown or on
// the controller made for the vault archive), and posts the application
// notification the panes observe.

#include "CoreAgentController.h"

#include <atomic>

#include "GMacOrchidraNotificationHandler.h"
#include "GMainThread.h"
#include "GNotificationCenter.h"
#include "IApplicationShell.h"
#include "OrchidraFacadeWrapper.h"

// Turns the agent's messages into cache updates and posts, nearly all sent through
// PostFromController, which reuses one stored notification when it is free. Workgroup changes take
// a detour: their ids gather in mWorkgroupIDsPendingUpdate, and an idle post under this name comes
// back through the observer to processWorkgroupChangeNotification, so
// registerChangeNotificationObservers must have run first. Replication progress can raise a bulk
// flag that the finish message lowers, and the per-font style and attribute handlers do nothing
// while it is up.
const char* const CoreAgentController::kProcessWorkgroupChangedNotification = "kProcessWorkgroupChangedNotification";

namespace
{
// A null value or one that is not an array gives an empty list, and elements that are not numbers
// are skipped. Order and duplicates survive: 7, "x", 7 gives 7, 7.
std::vector<TUInt32> IdsOfArray(const GDictValue* value)
{
    std::vector<TUInt32> ids;
    if (const std::vector<GDictValue>* array = value ? value->GetArray() : nullptr)
        for (const GDictValue& id : *array)
            if (id.IsNumber())
                ids.push_back(id.GetUInt32());
    return ids;
}

// An empty result means there was no dictionary, no such key or no number there. An id of 0 that
// is present comes back as 0, so callers must test the optional and not the number.
std::optional<TUInt32> NumberAt(const GDictionaryPtr& dictionary, const char* key)
{
    const GDictValue* value = dictionary ? dictionary->Get(key) : nullptr;
    if (value == nullptr || !value->IsNumber())
        return std::nullopt;
    return value->GetUInt32();
}
}  // namespace

namespace
{
// The notification controllers post, kept between posts: records come by
// the thousand, and a new notification allocates its name and its object
// each time. One post at a time uses it; a post from inside a delivery or
// from another thread meanwhile makes its own.
struct SKeptNotification
{
    GNotification notification;
    // The text the name was last set from: posts name themselves by
    // literals, and a batch's posts share one, so the name is copied only
    // when it changes. Observers see the notification as const.
    const char* nameSetFrom = nullptr;
    // Whoever changes this from false to true owns the other two fields until it is false again;
    // nobody else may touch them.
    std::atomic<bool> inUse{false};
};
// Never destroyed: a controller may still post while the program exits.
SKeptNotification& Kept()
{
    static SKeptNotification* const kept = new SKeptNotification();
    return *kept;
}

// Hands the kept notification back when the post's scope ends, even if an observer throws. Create
// it only after winning inUse, because its destructor clears the flag without checking who set it.
struct SKeptInUse
{
    SKeptInUse() = default;
    ~SKeptInUse()
    {
        // Nothing is kept alive by the kept notification between posts.
        Kept().notification.userInfo.reset();
        // Empties the shared_ptr inside the any and not the any itself, so the next post can
        // assign to the same slot without building a new one.
        if (auto* object = std::any_cast<std::shared_ptr<CoreAgentController>>(&Kept().notification.object))
            object->reset();
        // Must come last: once the flag is down another thread may claim the notification. The
        // release pairs with the acquire in PostFromController, so that thread sees the cleared
        // fields.
        Kept().inUse.store(false, std::memory_order_release);
    }
    SKeptInUse(const SKeptInUse&) = delete;
    SKeptInUse& operator=(const SKeptInUse&) = delete;
};
}  // namespace

// Posts under the name with the controller as sender and object.
static void PostFromController(CoreAgentController& controller, const char* name,
                               const GDictionaryPtr& userInfo = nullptr)
{
    // exchange returns the old value. True means another post holds the kept notification, for
    // example when an observer posts during a delivery; this branch then uses a local one and must
    // leave the flag alone, since the owner will lower it.
    if (Kept().inUse.exchange(true, std::memory_order_acquire))
    {
        GNotification notification;
        notification.name = name;
        notification.sender = &controller;
        // shared_from_this needs a controller already owned by a shared_ptr, and throws otherwise.
        notification.object = controller.shared_from_this();
        notification.userInfo = userInfo;
        GNotificationCenter::Default().Post(notification);
        return;
    }
    const SKeptInUse inUse;
    GNotification& notification = Kept().notification;
    // Compares addresses, not text. Equal text at another address costs one extra copy, but a
    // reused buffer with new text would go out under the old name, so pass only string literals or
    // other constant storage.
    if (Kept().nameSetFrom != name)
    {
        notification.name.assign(name);
        Kept().nameSetFrom = name;
    }
    notification.sender = &controller;
    // The cast gives null while the any is still empty, as on the first post; the other branch
    // then creates the shared_ptr that later posts assign to.
    if (auto* object = std::any_cast<std::shared_ptr<CoreAgentController>>(&notification.object))
        *object = controller.shared_from_this();
    else
        notification.object = controller.shared_from_this();
    notification.userInfo = userInfo;
    GNotificationCenter::Default().Post(notification);
}

// The observer holds a weak pointer, so registering does not keep the controller alive, and a late
// delivery after its end does nothing. Call this once a shared_ptr owns the controller: from the
// constructor the weak pointer would be empty and lock would fail every time.
void CoreAgentController::registerChangeNotificationObservers()
{
    const std::weak_ptr<CoreAgentController> weak = weak_from_this();
    GNotificationCenter::Default().AddObserver(this, kProcessWorkgroupChangedNotification, this,
                                               [weak](const GNotification&)
                                               {
                                                   if (const auto controller = weak.lock())
                                                       controller->processWorkgroupChangeNotification();
                                               });
}

// False also covers a missing id, facade wrapper or handler, so it does not prove that the
// replication is still running.
bool CoreAgentController::isReplicationFinished(const GDictionaryPtr& userInfo)
{
    const std::optional<TUInt32> id = NumberAt(userInfo, "kReplicationID");
    const std::shared_ptr<OrchidraFacadeWrapper> wrapper = facadeWrapper();
    if (!id || !wrapper || !wrapper->notificationHander)
        return false;
    return wrapper->notificationHander->IsReplicationFinished(*id);
}

void CoreAgentController::handleCoreAgentShutdown(bool changingVault)
{
    // An agent that stops for a vault change comes back, and a stop this
    // program asked for is followed by what the asker does (a relaunch
    // started only once the agent is gone); any other stop ends the
    // application.
    if (changingVault || sAgentStopsAsked.load() > 0)
        return;
    if (const std::shared_ptr<IApplicationShell> shell = GApplicationShell::Get())
        shell->Terminate();
}

// The cache is updated before the post, so an observer that reads it during delivery finds the new
// states. Without a cache the post still goes out.
void CoreAgentController::handleCoreAgentFontActivation(const std::vector<GDictValue>& changes)
{
    if (const std::shared_ptr<IProxyCache> cache = proxyCacheController())
        cache->fontsActivationStateChanged(changes);
    GDictionaryPtr info = GDictionary::Make();
    info->Set("kFontNotificationFontInfoArrayKey", GDictValue::Array(changes));
    PostFromController(*this, "Notification_FontActivationChangedCompleted", info);
}

void CoreAgentController::handleCoreAgentFamilyActivation(const std::vector<GDictValue>& changes)
{
    if (const std::shared_ptr<IProxyCache> cache = proxyCacheController())
        cache->familyActivationStateChanged(changes);
    GDictionaryPtr info = GDictionary::Make();
    info->Set("kArrayOfFamilyActivationInfoDictionariesKey", GDictValue::Array(changes));
    PostFromController(*this, "Notification_FamilyActivationChangeCompleted", info);
}

// The dictionary goes on as received, null included, and the cache is not involved.
void CoreAgentController::handleCoreAgentStaticSetActivation(const GDictionaryPtr& states)
{
    PostFromController(*this, "Notification_StaticSetActivationChangeCompleted", states);
}

// A null dictionary counts as offline. Both stored states change before the post, so observers
// that ask the controller get the new answer.
void CoreAgentController::handleOnlineStateChangeNotification(const GDictionaryPtr& state)
{
    const bool online = state && state->GetBool("kOnlineStateChange_StateBooleanKey");
    mAreWeOnline.store(online);
    setIsTressoryOnline(online);
    PostFromController(*this, "Notification_OnlineOfflineChange", state);
}

// Built by hand because its object is the error number, not the controller that PostFromController
// would put there. Observers must read the object as a TUInt32.
void CoreAgentController::handleTressoryLogoutNotification(TUInt32 logoutError)
{
    GNotification notification;
    notification.name = "Notification_LoggedOutFromTressoryServer";
    notification.sender = this;
    notification.object = logoutError;
    GNotificationCenter::Default().Post(notification);
}

// Posted without a dictionary, so observers must accept a null userInfo here and in the other
// posts that pass only a name.
void CoreAgentController::handleCorruptFontDetectedNotification()
{
    PostFromController(*this, "Notification_MissingCorruptFonts");
}

// Also the last step of handleWorkgroupUserChangeNotification, so a post added here goes out for
// user changes too.
void CoreAgentController::handleRebuildWorldNotification()
{
    PostFromController(*this, "Notification_RefreshUserInterface");
    PostFromController(*this, "Notification_ReloadFontsInFontPane");
}

void CoreAgentController::handleReplicationProgressNotification(const GDictionaryPtr& progress)
{
    // Other modes, or none, leave the flag as it is: mode 1 followed by mode 2 keeps it up until
    // the finish message arrives.
    const std::optional<TUInt32> mode = NumberAt(progress, "ReplicationMode");
    // Bulk (1) and mode 4 rewrite the library wholesale.
    if (mode && (*mode == 1 || *mode == 4))
        mBulkReplicationInProgress.store(true);
    PostFromController(*this, "Notification_ReplicationProgress", progress);
}

void CoreAgentController::handleReplicationFinishedNotification(const GDictionaryPtr& finished)
{
    // Lowered before the post, so observers reacting to the finish already see bulk replication as
    // over.
    mBulkReplicationInProgress.store(false);
    PostFromController(*this, "Notification_ReplicationFinished", finished);
}

void CoreAgentController::handleKinseekerIndexingStoppedNotification()
{
    PostFromController(*this, "Notification_KinseekerIndexingStopped");
}

void CoreAgentController::handleKinseekerIndexingProgressNotification(const GDictionaryPtr& progress)
{
    PostFromController(*this, "Notification_KinseekerIndexingProgress", progress);
}

void CoreAgentController::handleSetsInWorkgroupChangedNotification(const GDictionaryPtr& change)
{
    PostFromController(*this, "Notification_SetsInWorkgroupChangedNotification", change);
}

void CoreAgentController::handleWorkgroupChangeNotification(const GDictionaryPtr& change)
{
    // A set, so ids 5, 5 and 9 arriving before the idle post lead to two reports. A change without
    // a number still queues the post, which adds no report of its own.
    if (const std::optional<TUInt32> id = NumberAt(change, "kWorkgroupChangeNotification_WorkgroupID"))
        mWorkgroupIDsPendingUpdate.insert(*id);
    // Coalesced by name: a burst of changes gives one report per library.
    GNotification process;
    process.name = kProcessWorkgroupChangedNotification;
    process.sender = this;
    GNotificationCenter::Default().PostWhenIdle(process);
}

void CoreAgentController::processWorkgroupChangeNotification()
{
    // The ids are moved out before anything is posted. An observer that causes another workgroup
    // change then inserts into the member, not into the set being walked, and that id waits for
    // the next idle post.
    const std::set<TUInt32> pending = std::move(mWorkgroupIDsPendingUpdate);
    // A moved-from set is valid but its contents are unspecified, so it is emptied explicitly.
    mWorkgroupIDsPendingUpdate.clear();
    for (const TUInt32 id : pending)
    {
        GDictionaryPtr info = GDictionary::Make();
        info->Set("kWorkgroupChangeNotification_WorkgroupID", GDictValue::UInt32(id));
        PostFromController(*this, "Notification_WorkgroupChanged", info);
    }
}

void CoreAgentController::handleWorkgroupAddNotification(const GDictionaryPtr& change)
{
    PostFromController(*this, "Notification_WorkgroupAdded", change);
}

void CoreAgentController::handleWorkgroupDeleteNotification(const GDictionaryPtr& change)
{
    PostFromController(*this, "Notification_WorkgroupDeleted", change);
}

// Only the cache hears of an added font; no notification is posted from here. Without a cache or
// an id nothing happens.
void CoreAgentController::handleFontAddedChangeNotification(const GDictionaryPtr& change)
{
    const std::optional<TUInt32> id = NumberAt(change, "kFontFaceChangeNotification_FontID");
    if (const std::shared_ptr<IProxyCache> cache = proxyCacheController(); cache && id)
        cache->fontAddedWithID(*id);
}

// The cache decides whether observers are told: if fontUpdated returns false, or there is no
// cache, nothing is posted.
void CoreAgentController::handleFontUpdatedChangeNotification(const GDictionaryPtr& change)
{
    const std::shared_ptr<IProxyCache> cache = proxyCacheController();
    if (cache && cache->fontUpdated(change))
        PostFromController(*this, "Notification_FontInformationChanged", change);
}

// Keeps the ids in two forms. For 9, 4, 9 the cache's first call gets the list as sent, while the
// post and the purge use the sorted set 4, 9. A missing array still posts, with an empty list.
void CoreAgentController::handleFontsDeletedChangeNotification(const GDictionaryPtr& change)
{
    const std::vector<TUInt32> ids =
        IdsOfArray(change ? change->Get("kFontFaceChangeNotification_ArrayOfFontIDsDeleted") : nullptr);
    const std::set<TUInt32> idSet(ids.begin(), ids.end());
    std::vector<GDictValue> setValue;
    for (const TUInt32 id : idSet)
        setValue.push_back(GDictValue::UInt32(id));
    GDictionaryPtr info = GDictionary::Make();
    info->Set("kFontsDeletedNotification", GDictValue::Array(std::move(setValue)));
    PostFromController(*this, "Notification_FontsDeleted", info);
    // Unlike the activation handlers, this one changes the cache after the post, so its removals
    // have not yet been made while observers run. Swapping the two changes what they can look up.
    if (const std::shared_ptr<IProxyCache> cache = proxyCacheController())
    {
        cache->fontsDeletedWithIDs(ids);
        cache->purgeFromFamiliesDeletedFonts(idSet);
    }
}

void CoreAgentController::handleFontSetRelationshipChangeNotification(const GDictionaryPtr& change)
{
    PostFromController(*this, "Notification_FontSetRelationshipChanged", change);
}

// Only the family refresh depends on the lookup. An error is passed to the alert and a font
// without a family is skipped, but the post at the end goes out either way, even when the change
// holds no font id.
void CoreAgentController::handleFontWorkgroupRelationshipChangeNotification(const GDictionaryPtr& change)
{
    if (const std::optional<TUInt32> fontID = NumberAt(change, "kFontFaceWorkgroupChangeNotification_FontID"))
    {
        flushFontCache(*fontID);
        TError error;
        const std::optional<TUInt32> family = getFamilyGroupIDForFontID(*fontID, &error);
        if (error)
            (void)OrchidraErrors::sharedInstance()->shouldStopErrorAlert(error);
        else if (family)
            if (const std::shared_ptr<IProxyCache> cache = proxyCacheController())
                cache->familiesUpdatedWithIDs({*family});
    }
    PostFromController(*this, "Notification_FontWorkgroupRelationshipChanged", change);
}

// The three smart set handlers pass the agent's dictionary on unread, so its keys are a matter
// between the sender and the observers.
void CoreAgentController::handleSmartSetAddedNotification(const GDictionaryPtr& change)
{
    PostFromController(*this, "Notification_NewSmartSetAddedToDatabase", change);
}

void CoreAgentController::handleSmartSetChangedNotification(const GDictionaryPtr& change)
{
    PostFromController(*this, "Notification_SmartSetChanged", change);
}

void CoreAgentController::handleSmartSetDeletedNotification(const GDictionaryPtr& change)
{
    PostFromController(*this, "Notification_SmartSetDeleted", change);
}

void CoreAgentController::handleTopLevelSetCreatedNotification(const GDictionaryPtr& change)
{
    PostFromController(*this, "Notification_NewTopLevelSetCreated", change);
}

// Flushes the cached data of each font the workgroup lookup returns. If that lookup fails, the
// flush is skipped and the error goes to the alert; a missing id skips both steps. The interface
// refresh follows in every case.
void CoreAgentController::handleWorkgroupUserChangeNotification(const GDictionaryPtr& change)
{
    if (const std::optional<TUInt32> workgroupID = NumberAt(change, "kWorkgroupUserChangeNotification_WorkgroupID"))
    {
        TError error;
        const std::vector<TUInt32> fontIDs = getFontIDsFromWorkgroupID(*workgroupID, &error);
        if (error)
            (void)OrchidraErrors::sharedInstance()->shouldStopErrorAlert(error);
        else
            flushFontCaches(fontIDs);
    }
    handleRebuildWorldNotification();
}

// From here to the foundry handler the posts concern the attribute lists and leave the cache
// alone. A change to one font's own attribute goes through ApplyAttributeChange instead.
void CoreAgentController::handleStyleChangeNotification(const GDictionaryPtr& change)
{
    PostFromController(*this, "Notification_StyleAttributeListChanged", change);
}

void CoreAgentController::handleKeywordChangeNotification(const GDictionaryPtr& change)
{
    PostFromController(*this, "Notification_KeywordAttributeListChanged", change);
}

void CoreAgentController::handleClassificationChangeNotification(const GDictionaryPtr& change)
{
    PostFromController(*this, "Notification_ClassificationAttributeListChanged", change);
}

void CoreAgentController::handleFoundryChangeNotification(const GDictionaryPtr& change)
{
    PostFromController(*this, "Notification_FoundryAttributeListChanged", change);
}

// The details are ignored: observers get the same font pane reload that ends
// handleRebuildWorldNotification, not the one family that changed.
void CoreAgentController::handleFamilyChangeNotification(const GDictionaryPtr&)
{
    PostFromController(*this, "Notification_ReloadFontsInFontPane");
}

void CoreAgentController::handleFontStyleChangeNotification(const std::vector<GDictValue>& changes)
{
    // A bulk replication rewrites the styles wholesale; its end reloads.
    if (bulkReplicationInProgress())
        return;
    const std::shared_ptr<IProxyCache> cache = proxyCacheController();
    if (!cache)
        return;
    bool changed = false;
    {
        // The inner braces release the lock before the post, so observers do not run with it held.
        // It is recursive, so code reached from the cache on this thread may take it again.
        std::lock_guard<std::recursive_mutex> fill(mFillInFontProxyLock);
        changed = cache->fontStylesUpdated(changes);
    }
    if (!changed)
        return;
    // Carries the whole incoming list under its own key. The other senders of this notification
    // pass the agent's dictionary unwrapped, so observers must cope with both shapes.
    GDictionaryPtr info = GDictionary::Make();
    info->Set("kFontFaceChangeNotification_DetailDictionaries", GDictValue::Array(changes));
    PostFromController(*this, "Notification_FontInformationChanged", info);
}

// The three single-attribute changes share one shape.
static void ApplyAttributeChange(CoreAgentController& controller, const GDictionaryPtr& change,
                                 bool (IProxyCache::*apply)(const GDictionaryPtr&))
{
    // The same gate and locking as handleFontStyleChangeNotification; keep the two in step.
    // Changes that arrive during a bulk replication are dropped here, not queued.
    if (controller.bulkReplicationInProgress())
        return;
    const std::shared_ptr<IProxyCache> cache = controller.proxyCacheController();
    if (!cache)
        return;
    bool changed = false;
    {
        std::lock_guard<std::recursive_mutex> fill(controller.fillInFontProxyLock());
        // Needs the raw pointer because shared_ptr has no ->* operator. The local shared_ptr keeps
        // the cache alive during the call, even if the controller lets go of it.
        changed = (cache.get()->*apply)(change);
    }
    // Posted after the lock is released, and only if the cache reported a change, so a repeat it
    // treats as no change causes no redraw.
    if (changed)
        PostFromController(controller, "Notification_FontInformationChanged", change);
}

void CoreAgentController::handleFontClassificationChangeNotification(const GDictionaryPtr& change)
{
    ApplyAttributeChange(*this, change, &IProxyCache::fontClassificationUpdated);
}

void CoreAgentController::handleFontFoundryChangeNotification(const GDictionaryPtr& change)
{
    ApplyAttributeChange(*this, change, &IProxyCache::fontFoundryUpdated);
}

void CoreAgentController::handleFontKeywordChangeNotification(const GDictionaryPtr& change)
{
    ApplyAttributeChange(*this, change, &IProxyCache::fontKeywordsUpdated);
}

// A family being added or deleted neither touches the cache nor posts anything here; only the
// update handler below does.
void CoreAgentController::handleFamilyAddedChangeNotification(const GDictionaryPtr&) {}

void CoreAgentController::handleFamilyDeletedChangeNotification(const GDictionaryPtr&) {}

// Despite its singular key, the value must be an array. A plain number yields an empty list, so
// the cache is called with no ids, yet the post still goes out.
void CoreAgentController::handleFamilyUpdatedChangeNotification(const GDictionaryPtr& change)
{
    if (const std::shared_ptr<IProxyCache> cache = proxyCacheController())
        cache->familiesUpdatedWithIDs(
            IdsOfArray(change ? change->Get("kFamilyGroupChangeNotification_FamilyGroupID") : nullptr));
    PostFromController(*this, "Notification_FamilyInformationChanged", change);
}

void CoreAgentController::handleGoogleWebFontsEnabledChangeNotification(const GDictionaryPtr& change)
{
    PostFromController(*this, "Notification_ReloadWorkgroupsAndSetsFromDatabase", change);
}

// The start and finish posts carry no details, so observers can tell them apart only by name.
void CoreAgentController::handleDisableGoogleFontsStartedNotification()
{
    PostFromController(*this, "Notification_DisablingGoogleFontsStarted");
}

void CoreAgentController::handleDisableGoogleFontsFinishedNotification()
{
    PostFromController(*this, "Notification_DisablingGoogleFontsFinished");
}
