/*
 * Drives a panel that lists attributes of four types and shows which of them all, some or none of
 * the selected fonts carry. Notifications mostly become steps on a work queue; a step gathers data
 * there and goes through RunOnMainAndWait to change lists, counts and the view. A new selection
 * passes through handleFonts, SelectedFontProxiesLoadedStep and
 * calculateCurrentAttributeStateDictionary. Atomic flags for closing, bulk replication, attribute
 * changes and inline editing make steps stop early. Shutdown sets mClosing first, then frees
 * waiting steps, then joins the threads.
 */
#include "AttributeInfoController.h"

#include <algorithm>
#include <utility>

#include "GMainThread.h"
#include "GSerialWorkQueue.h"
#include "GUserDefaults.h"
#include "InfoNotificationItems.h"

const char* const AttributeInfoController::kAttributePopupIndexPrefKey = "kAttributePopupIndexPrefKey";
const char* const AttributeInfoController::kUpdateSpinnerNotification = "UpdateSpinnerNotification";

// Shared by a worker waiting in RunOnMainAndWait and the closure it posted. done says the call has
// finished; released says that shutdown has let the worker go, after which a closure that has not
// started must not run the call.
struct AttributeInfoController::SHandOver
{
    std::mutex lock;
    std::condition_variable changed;
    bool done = false;
    bool released = false;
};

namespace
{
// Bounds check for mLists and mLookups, which are indexed directly by the type number.
bool IsKnownType(TSInt32 type)
{
    return type >= kAttributeType_Classification && type <= kAttributeType_Style;
}

// Order matters: the same items in another order count as a different selection. Equal pointers
// pass at once, two nulls included, while a null against an item is a difference.
bool SameItems(const TMainWindowItemList& left, const TMainWindowItemList& right)
{
    if (left.size() != right.size())
        return false;
    for (size_t i = 0; i < left.size(); ++i)
    {
        if (left[i] == right[i])
            continue;
        if (!left[i] || !right[i] || !left[i]->isEqual(*right[i]))
            return false;
    }
    return true;
}
}  // namespace

// The controller has to live in a shared_ptr, because its steps, timers and observers use
// shared_from_this and weak_from_this.
std::shared_ptr<AttributeInfoController> AttributeInfoController::create(
    const std::shared_ptr<IAttributeInfoHost>& host)
{
    return std::make_shared<AttributeInfoController>(SConstruct{}, host);
}

AttributeInfoController::AttributeInfoController(SConstruct, const std::shared_ptr<IAttributeInfoHost>& host)
    : mHost(host), mQueue(std::make_unique<GSerialWorkQueue>("com.corvanta.AttributeInfoController"))
{
}

AttributeInfoController::~AttributeInfoController()
{
    mClosing.store(true);
    GNotificationCenter::Default().RemoveObserver(this);
    if (auto main = GMainThread::GetShared())
    {
        main->CancelDelayed(&mSpinnerTimerToken);
        main->CancelDelayed(&mDeferralTimerToken);
    }
    // The last reference can go on one of our own threads: that one cannot
    // be joined from itself, so it is left to end on its own.
    if (mQueue && mQueue->IsQueueThread())
        (void)mQueue.release();
    else if (mQueue)
        mQueue->Teardown();
    // Threads from StartBackground hold a reference too, so this destructor may be running on one
    // of them. That one is detached and the others are joined.
    std::lock_guard<std::mutex> guard(mBackgroundLock);
    for (std::thread& thread : mBackground)
    {
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else if (thread.joinable())
            thread.join();
    }
}

// ---- Threads ----

bool AttributeInfoController::RunOnMainAndWait(const std::function<void()>& call)
{
    // A result of true means that call has finished. On false, callers must not rely on anything
    // it would have filled in.
    if (mClosing.load())
        return false;
    const std::shared_ptr<GMainThread> main = GMainThread::GetShared();
    if (!main)
        return false;
    // Posting and waiting here would block the very thread that has to run the call.
    if (main->IsMainThread())
    {
        call();
        return true;
    }
    auto handOver = std::make_shared<SHandOver>();
    {
        std::lock_guard<std::mutex> guard(mHandOverLock);
        // Tested again under mHandOverLock because prepareToBeDeallocated sets mClosing before it
        // walks mHandOvers under the same lock. A hand-over is therefore either refused here or
        // seen by that walk, and is not left waiting for good.
        if (mClosing.load())
            return false;
        // Entries expire once both the worker and its closure are gone; pruning them at each new
        // call keeps the list short.
        std::erase_if(mHandOvers, [](const std::weak_ptr<SHandOver>& h) { return h.expired(); });
        mHandOvers.push_back(handOver);
    }
    const bool posted = main->Post(
        [handOver, call]
        {
            {
                std::lock_guard<std::mutex> guard(handOver->lock);
                // The worker has already returned, so the locals that call captured by reference
                // may no longer exist.
                if (handOver->released)
                    return;
            }
            // Run without handOver->lock, so a shutdown started from inside the call can still
            // take that lock and mark this hand-over.
            call();
            std::lock_guard<std::mutex> guard(handOver->lock);
            handOver->done = true;
            handOver->changed.notify_all();
        });
    if (!posted)
        return false;
    std::unique_lock<std::mutex> lock(handOver->lock);
    // The condition also covers a call that finished before the wait began, as well as spurious
    // wake-ups.
    handOver->changed.wait(lock, [&] { return handOver->done || handOver->released; });
    return handOver->done;
}

void AttributeInfoController::Enqueue(std::function<void(AttributeInfoController&)> step)
{
    if (mClosing.load() || !mQueue)
        return;
    // The posted step owns a reference, so the controller stays alive until the step has run or
    // been dropped. mClosing is tested once more when the step starts, since shutdown may have
    // begun in between.
    std::shared_ptr<AttributeInfoController> self = shared_from_this();
    mQueue->Post(
        [self, step = std::move(step)]
        {
            if (!self->mClosing.load())
                step(*self);
        });
}

void AttributeInfoController::runAfterQueuedSteps(std::function<void()> call)
{
    // Like other steps, call is dropped without notice once closing has begun.
    Enqueue([call = std::move(call)](AttributeInfoController&) { call(); });
}

void AttributeInfoController::StartBackground(std::function<void(AttributeInfoController&)> call)
{
    if (mClosing.load())
        return;
    std::shared_ptr<AttributeInfoController> self = shared_from_this();
    // Raised before the thread exists, so the decrement at the end of its call cannot come first.
    ++mBackgroundRunning;
    std::lock_guard<std::mutex> guard(mBackgroundLock);
    mBackground.emplace_back(
        [self, call = std::move(call)]() mutable
        {
            call(*self);
            --self->mBackgroundRunning;
            // Gives up the reference as the thread's last act. If it is the last one, the
            // destructor runs right here, on this thread.
            self.reset();
        });
}

// ---- Lifecycle ----

void AttributeInfoController::awakeFromNibEarly()
{
    TSInt32 type = kAttributeType_Classification;
    const std::string stored = GUserDefaults::Standard().GetString(kAttributePopupIndexPrefKey);
    // std::stoi throws on text that does not start with a number and on one too large for an int.
    // Trailing text is ignored, so "2abc" gives 2.
    try
    {
        if (!stored.empty())
            type = std::stoi(stored);
    }
    catch (const std::exception&)
    {
        type = kAttributeType_Classification;
    }
    // Only an edited defaults file holds another value; the first list stands in.
    if (!IsKnownType(type))
        type = kAttributeType_Classification;
    mType.store(type);
    if (mView)
        mView->selectPopupIndex(type);
    // Proxies are taken to be missing until SelectedFontProxiesLoadedStep has checked, so the
    // spinner is already due at start-up.
    mWaitingForProxies.store(true);
    mChangingAttributes.store(false);
    showOrHideSpinnerIfNecessary();
    setUpObservers();
}

void AttributeInfoController::Observe(const std::string& name, const void* sender,
                                      void (AttributeInfoController::*handler)(const GNotification&))
{
    // Observers hold a weak pointer only. A strong one would keep the controller alive for as long
    // as the observer stayed registered, and its destructor could not run to remove it.
    std::weak_ptr<AttributeInfoController> weak = weak_from_this();
    GNotificationCenter::Default().AddObserver(
        this, name, sender,
        [weak, handler](const GNotification& notification)
        {
            if (auto self = weak.lock())
                if (!self->mClosing.load())
                    ((*self).*handler)(notification);
        },
        GNotificationCenter::kDelivery_MainThread);
}

void AttributeInfoController::setUpObservers()
{
    // Keeps a second call from adding the whole set of observers again; removeObservers clears the
    // mark.
    if (mObserving || mClosing.load())
        return;
    mObserving = true;
    const void* window = mHost->mainWindowSender();
    const void* libraries = mHost->libraryListSender();
    const void* smartSets = mHost->smartSetListSender();
    using C = AttributeInfoController;
    std::weak_ptr<AttributeInfoController> weak = weak_from_this();
    // Pairs each list notification with its type, so that one handler can reload just the list
    // that changed.
    const std::pair<const char*, TSInt32> lists[] = {
        {"Notification_StyleAttributeListChanged", kAttributeType_Style},
        {"Notification_KeywordAttributeListChanged", kAttributeType_Keyword},
        {"Notification_ClassificationAttributeListChanged", kAttributeType_Classification},
        {"Notification_FoundryAttributeListChanged", kAttributeType_Foundry}};
    for (const auto& [name, type] : lists)
        GNotificationCenter::Default().AddObserver(
            this, name, window,
            [weak, type = type](const GNotification& notification)
            {
                if (auto self = weak.lock())
                    if (!self->mClosing.load())
                        self->handleListChanged(notification, type);
            },
            GNotificationCenter::kDelivery_MainThread);
    Observe("Notification_WorkgroupSelected", libraries, &C::handleWorkgroupOrSetSelected);
    Observe("Notification_SetSelected", libraries, &C::handleWorkgroupOrSetSelected);
    Observe("Notification_SetsInWorkgroupChangedNotification", libraries, &C::handleWorkgroupOrSetSelected);
    Observe("Notification_SmartSetChanged", smartSets, &C::handleWorkgroupOrSetSelected);
    Observe("Notification_WorkgroupReloaded", libraries, &C::handleWorkgroupOrSetSelected);
    // Both lists post the set selection: with no senders told apart, once.
    if (smartSets != libraries)
        Observe("Notification_SetSelected", smartSets, &C::handleWorkgroupOrSetSelected);
    Observe("Notification_FontSelected", nullptr, &C::fontSelected);
    Observe("Notification_FontTableBecameFirstResponder", nullptr, &C::handleFontTableBecameFirstResponder);
    Observe("Notification_FontWorkgroupRelationshipChanged", libraries, &C::handleWorkgroupOrSetSelected);
    // The notifications routed to fontInformationChanged may leave the counts out of date; that
    // handler folds a burst of them into one recount.
    Observe("Notification_FontInformationChanged", nullptr, &C::fontInformationChanged);
    Observe("Notification_ReloadWorkgroupsAndSetsFromDatabase", libraries, &C::fontInformationChanged);
    Observe("Notification_DeleteFonts", nullptr, &C::fontInformationChanged);
    Observe("Notification_FontSetRelationshipChanged", nullptr, &C::fontInformationChanged);
    Observe("Notification_WorkgroupCountUpdated", nullptr, &C::fontInformationChanged);
    Observe("Notification_SelectedFontProxiesLoaded", nullptr, &C::selectedFontProxiesLoaded);
    // Registered directly because refreshAttributeLists takes no notification and so does not fit
    // the member pointer that Observe expects.
    GNotificationCenter::Default().AddObserver(
        this, "Notification_RefreshUserInterface", nullptr,
        [weak](const GNotification&)
        {
            if (auto self = weak.lock())
                if (!self->mClosing.load())
                    self->refreshAttributeLists();
        },
        GNotificationCenter::kDelivery_MainThread);
    Observe("Notification_AddAttributeToFontsDone", nullptr, &C::attributesDone);
    Observe("Notification_RemoveAttributeFromFontsDone", nullptr, &C::attributesDone);
    Observe("Notification_ReplicationProgress", nullptr, &C::bulkTaskReplicationTaskProgress);
    Observe("Notification_ReplicationFinished", nullptr, &C::bulkTaskReplicationTaskFinished);
    Observe("Notification_MainWindowDoneInitializing", nullptr, &C::handleInitialization);
    Observe(kUpdateSpinnerNotification, nullptr, &C::handleUpdateSpinnerNotification);
}

void AttributeInfoController::removeObservers()
{
    GNotificationCenter::Default().RemoveObserver(this);
    mObserving = false;
}

// The order is fixed: refuse new work, remove observers and timers, free the waiting steps, join
// the threads, and only then clear the lists and fonts those threads read. A second call returns
// at once.
void AttributeInfoController::prepareToBeDeallocated()
{
    if (mTornDown)
        return;
    mTornDown = true;
    mClosing.store(true);
    removeObservers();
    invalidateTimers();
    // A step waiting for the main thread is let go unrun before the queue
    // is joined: joining it while it waits here would never end.
    {
        std::lock_guard<std::mutex> guard(mHandOverLock);
        for (const std::weak_ptr<SHandOver>& weak : mHandOvers)
            if (auto handOver = weak.lock())
            {
                std::lock_guard<std::mutex> handOverGuard(handOver->lock);
                handOver->released = true;
                handOver->changed.notify_all();
            }
        mHandOvers.clear();
    }
    // On the queue's own thread a join would wait for itself, so there the queue is left for the
    // destructor to deal with.
    if (mQueue && !mQueue->IsQueueThread())
        mQueue->Teardown();
    {
        std::vector<std::thread> threads;
        {
            // The threads are moved out first so that no lock is held during the joins: a call
            // that is inside StartBackground may need mBackgroundLock before it can finish.
            std::lock_guard<std::mutex> guard(mBackgroundLock);
            threads.swap(mBackground);
        }
        for (std::thread& thread : threads)
        {
            if (thread.get_id() == std::this_thread::get_id())
                thread.detach();
            else if (thread.joinable())
                thread.join();
        }
    }
    for (TSInt32 type = 0; type < 4; ++type)
    {
        mLists[type].reset();
        mLookups[type].clear();
    }
    {
        std::lock_guard<std::mutex> guard(mFontsLock);
        mFonts.clear();
    }
    mStates.reset();
    mLastSelectedAttributeIDs.clear();
    mClickedAttribute.reset();
    // Methods that use the view test it for null first, so a late call changes nothing on screen.
    mView = nullptr;
}

// ---- Type selection ----

void AttributeInfoController::attributeMenuItemChosen()
{
    // Picking the type that is already current does nothing, so its counts and row selection are
    // kept.
    if (!mView || mView->popupSelectedIndex() == mType.load())
        return;
    Enqueue(
        [](AttributeInfoController& self)
        {
            // Cleared because a set mInlineEdit makes refreshAttributeLists, and a reload of the
            // shown list, return without doing anything.
            self.mInlineEdit.store(false);
            // The new type has to be in mType before the count below, which counts for whichever
            // type mType holds.
            self.RunOnMainAndWait([&] { self.saveCurrentAttributeMenu(); });
            if (self.calculateCurrentAttributeStateDictionary())
                self.RunOnMainAndWait(
                    [&]
                    {
                        if (!self.mView)
                            return;
                        self.mView->reloadData();
                        self.setEnableButtons(true);
                        self.mView->scrollToTop();
                    });
        });
}

void AttributeInfoController::saveCurrentAttributeMenu()
{
    if (!mView)
        return;
    const TSInt32 type = mView->popupSelectedIndex();
    // The exchange tells whether the type really changed. handleWorkgroupOrSetSelected also ends
    // up here with the type unchanged, and then the selected rows and counts must stay.
    const bool switched = mType.exchange(type) != type;
    GUserDefaults::Standard().SetString(kAttributePopupIndexPrefKey, std::to_string(type));
    // The rows shown and selected were the other type's: the same numbers
    // would pick attributes of this list the user never chose. Each type
    // numbers its own attributes, so the other type's states would check
    // these rows by another attribute's count: none shows, and no box takes
    // a click, until this type's are counted.
    if (switched)
    {
        mStates.reset();
        mView->selectRows({});
        mView->reloadData();
    }
}

void AttributeInfoController::SelectType(TSInt32 type)
{
    if (!mView)
        return;
    // The popup has to move first: attributeMenuItemChosen compares it with mType, and
    // saveCurrentAttributeMenu reads the new type from it.
    mView->selectPopupIndex(type);
    attributeMenuItemChosen();
    mView->scrollToTop();
}

void AttributeInfoController::attributePopupSelected()
{
    if (mView)
        mView->reloadData();
}

// ---- Lists ----

std::shared_ptr<const TAttributeList> AttributeInfoController::attributeArrayHandleForType(TSInt32 type) const
{
    return IsKnownType(type) ? mLists[type] : nullptr;
}

std::shared_ptr<const TAttributeList> AttributeInfoController::currentAttributeArray() const
{
    return attributeArrayHandleForType(mType.load());
}

void AttributeInfoController::MainThreadSetAttributeArray(const std::shared_ptr<const TAttributeList>& list,
                                                          TSInt32 type)
{
    if (!IsKnownType(type))
        return;
    // A new row the agent has not answered yet stays in its list.
    std::shared_ptr<const TAttributeList> shown = list;
    if (mPendingAdd && type == mPendingType && shown &&
        std::find(shown->begin(), shown->end(), mPendingAdd) == shown->end())
    {
        // The row is added to a copy, because the list passed in is shared as const with its other
        // holders.
        auto withPending = std::make_shared<TAttributeList>(*shown);
        withPending->push_back(mPendingAdd);
        shown = withPending;
    }
    // Maps IDs to attributes for NameWithID. The pending row is left out, so a look-up cannot
    // return it, and if two entries share an ID the later one wins.
    std::unordered_map<TUInt32, std::shared_ptr<AttributeProxy>> lookup;
    if (shown)
        for (const std::shared_ptr<AttributeProxy>& item : *shown)
            if (item && item != mPendingAdd)
                lookup[item->attributeID()] = item;
    // Rows and look-up are replaced in the same call so that they describe the same list. A null
    // list clears both.
    mLookups[type] = std::move(lookup);
    mLists[type] = shown;
}

void AttributeInfoController::setAttributeArray(const std::shared_ptr<const TAttributeList>& list, TSInt32 type)
{
    // Capturing list and type by reference works because this waits until the closure has finished
    // or has been released unrun.
    RunOnMainAndWait([&] { MainThreadSetAttributeArray(list, type); });
}

bool AttributeInfoController::reloadAttributeArrayDataForType(TSInt32 type)
{
    if (!IsKnownType(type))
        return false;
    IAttributeInfoHost::TError error;
    std::optional<TAttributeList> list = mHost->getAttributes(type, &error);
    // A failed fetch empties the type's list instead of leaving old rows on show. A fetch that
    // succeeds with no attributes is different: it stores an empty list and returns true.
    if (!list)
    {
        setAttributeArray(nullptr, type);
        return false;
    }
    setAttributeArray(std::make_shared<const TAttributeList>(std::move(*list)), type);
    return true;
}

void AttributeInfoController::reloadAttributeLists()
{
    std::shared_ptr<WorkgroupProxy> workgroup;
    // With no workgroup selected nothing is fetched, and the lists loaded earlier stay as they
    // are.
    if (!RunOnMainAndWait([&] { workgroup = mHost->currentWorkgroupIfSelected(); }) || !workgroup)
        return;
    // The first type that fails ends the loop, so the types after it keep their earlier lists.
    for (TSInt32 type = kAttributeType_Classification; type <= kAttributeType_Style; ++type)
        if (mClosing.load() || !reloadAttributeArrayDataForType(type))
            return;
}

void AttributeInfoController::reloadAttributeListOfType(TSInt32 type)
{
    Enqueue(
        [type](AttributeInfoController& self)
        {
            // A reload asked for during bulk replication is dropped, not postponed;
            // bulkTaskReplicationTaskFinished refreshes the lists once it is over.
            if (self.mBulkReplicating.load())
                return;
            const bool shown = type == self.mType.load();
            if (shown)
            {
                // Reloading would replace the rows while one of them is being edited. Lists of the
                // types not on show are still reloaded.
                if (self.mInlineEdit.load())
                    return;
                // The selection is kept as attribute IDs, since the reload may add, drop or move
                // rows; restoreSelection turns the IDs back into rows.
                self.RunOnMainAndWait([&] { self.saveSelection(); });
            }
            self.reloadAttributeArrayDataForType(type);
            if (shown && self.calculateCurrentAttributeStateDictionary())
                self.RunOnMainAndWait(
                    [&]
                    {
                        if (self.mView)
                            self.mView->reloadData();
                        self.restoreSelection();
                    });
        });
}

void AttributeInfoController::refreshAttributeLists()
{
    if (mInlineEdit.load())
        return;
    Enqueue(
        [](AttributeInfoController& self)
        {
            if (self.mBulkReplicating.load())
                return;
            self.RunOnMainAndWait(
                [&]
                {
                    // Replication progress is handled on the main thread, so the flag may have
                    // been raised while this step waited its turn there. It is read again here and
                    // once more after the call returns.
                    if (!self.mBulkReplicating.load())
                        self.saveSelection();
                });
            if (self.mClosing.load() || self.mBulkReplicating.load())
                return;
            self.reloadAttributeLists();
            if (self.calculateCurrentAttributeStateDictionary())
                self.RunOnMainAndWait(
                    [&]
                    {
                        if (self.mView)
                            self.mView->reloadData();
                        self.restoreSelection();
                    });
        });
}

void AttributeInfoController::handleListChanged(const GNotification&, TSInt32 type)
{
    reloadAttributeListOfType(type);
}

// ---- Look-ups ----

std::optional<std::string> AttributeInfoController::NameWithID(TSInt32 type, TUInt32 id)
{
    // ID 0 stands for no attribute, here as in the counting below.
    if (id == 0 || !IsKnownType(type))
        return std::nullopt;
    auto found = mLookups[type].find(id);
    if (found == mLookups[type].end())
    {
        // A miss reloads the list from the host once and looks again. The reload replaces the map,
        // so the old iterator is no longer valid and the search has to be repeated.
        reloadAttributeArrayDataForType(type);
        found = mLookups[type].find(id);
        if (found == mLookups[type].end())
            return std::nullopt;
    }
    return found->second->name();
}

// Searches the current type's list only, because the same ID can belong to different attributes in
// different types.
std::optional<TSInt64> AttributeInfoController::rowForAttributeID(TUInt32 id) const
{
    const std::shared_ptr<const TAttributeList> list = currentAttributeArray();
    if (!list)
        return std::nullopt;
    for (size_t row = 0; row < list->size(); ++row)
        if ((*list)[row] && (*list)[row]->attributeID() == id)
            return static_cast<TSInt64>(row);
    return std::nullopt;
}

std::optional<TSInt64> AttributeInfoController::rowForAttributeName(const std::string& name) const
{
    const std::shared_ptr<const TAttributeList> list = currentAttributeArray();
    if (!list)
        return std::nullopt;
    // If two attributes share a name, the first row wins.
    for (size_t row = 0; row < list->size(); ++row)
        if ((*list)[row] && (*list)[row]->name() == name)
            return static_cast<TSInt64>(row);
    return std::nullopt;
}

std::shared_ptr<AttributeProxy> AttributeInfoController::attributeProxyAtRow(TSInt64 row) const
{
    const std::shared_ptr<const TAttributeList> list = currentAttributeArray();
    // A negative row, a row past the end and a list not yet loaded all give null, so row numbers
    // from the view can be passed in unchecked.
    if (!list || row < 0 || static_cast<size_t>(row) >= list->size())
        return nullptr;
    return (*list)[static_cast<size_t>(row)];
}

TAttributeList AttributeInfoController::selectedAttributes()
{
    TAttributeList items;
    if (!mView)
        return items;
    std::vector<TSInt64> rows = mView->selectedRows();
    // Sorting makes the result follow the list, whatever order the view reports: rows 7 and 2 give
    // the attribute of row 2 first. Rows that no longer exist are skipped.
    std::sort(rows.begin(), rows.end());
    for (TSInt64 row : rows)
        if (auto item = attributeProxyAtRow(row))
            items.push_back(item);
    return items;
}

// ---- States and fonts ----

TMainWindowItemList AttributeInfoController::fontsCurrentlySelected() const
{
    // Returns a copy, so callers can walk it without the lock while another thread replaces the
    // selection.
    std::lock_guard<std::mutex> guard(mFontsLock);
    return mFonts;
}

void AttributeInfoController::setFontsCurrentlySelected(const TMainWindowItemList& fonts)
{
    setFontsCurrentlySelected(TMainWindowItemList(fonts));
}

void AttributeInfoController::setFontsCurrentlySelected(TMainWindowItemList&& fonts)
{
    // Outlives the locked block below, so the old list is given up after mFontsLock has been
    // released.
    TMainWindowItemList previous;
    {
        std::lock_guard<std::mutex> guard(mFontsLock);
        previous = std::exchange(mFonts, std::move(fonts));
    }
    // The redraw is posted instead of called, so a caller off the main thread does not touch the
    // view.
    std::weak_ptr<AttributeInfoController> weak = weak_from_this();
    if (auto main = GMainThread::GetShared())
        main->Post(
            [weak]
            {
                if (auto self = weak.lock())
                    if (!self->mClosing.load() && self->mView)
                        self->mView->redraw();
            });
}

// Counts how many of the selected fonts carry each attribute ID, then installs the counts and the
// fonts they cover in one main-thread call. Three fonts with keywords 4 and 9, 4, and 4 give ID 4
// a count of 3 and ID 9 a count of 1. It returns false and installs nothing when the controller is
// closing or busy, or when a proxy still has to be filled.
bool AttributeInfoController::calculateCurrentAttributeStateDictionary()
{
    if (mClosing.load() || mBulkReplicating.load() || mChangingAttributes.load())
        return false;
    const TMainWindowItemList fonts = fontsCurrentlySelected();
    const TSInt32 type = mType.load();
    TMainWindowItemList counted;
    counted.reserve(fonts.size());
    TStateCounts counts;
    for (const auto& font : fonts)
    {
        // Tested for each font, so a long selection is abandoned soon after closing or replication
        // begins.
        if (mClosing.load() || mBulkReplicating.load())
            return false;
        if (!font)
            continue;
        std::shared_ptr<FontProxy> proxy = mHost->getFontProxyIfCachedFromFontID(font->coreAgentID());
        // A font without a cached proxy is left out of both the counts and the counted fonts, so
        // it cannot turn a full match into a mixed one.
        if (!proxy)
            continue;
        // One unfilled proxy gives up the whole count, since a partial one would show wrong
        // states. Filling is requested, and the count is taken up again by
        // SelectedFontProxiesLoadedStep when the notification for loaded proxies arrives.
        if (proxy->needsFill())
        {
            mWaitingForProxies.store(true);
            std::weak_ptr<AttributeInfoController> weak = weak_from_this();
            if (auto main = GMainThread::GetShared())
                main->Post(
                    [weak]
                    {
                        if (auto self = weak.lock())
                            if (!self->mClosing.load())
                                self->showOrHideSpinnerIfNecessary();
                    });
            if (!mClosing.load())
                mHost->startFillingInOfFontProxies();
            return false;
        }
        switch (type)
        {
            case kAttributeType_Classification:
                // A font has at most one classification and one foundry, with 0 for none, but may
                // have several keywords and styles.
                if (const TUInt32 id = proxy->classificationID())
                    ++counts[id];
                break;
            case kAttributeType_Foundry:
                if (const TUInt32 id = proxy->foundryID())
                    ++counts[id];
                break;
            case kAttributeType_Keyword:
                proxy->forEachKeywordID([&counts](TUInt32 id) { ++counts[id]; });
                break;
            case kAttributeType_Style:
                proxy->forEachStyleID([&counts](TUInt32 id) { ++counts[id]; });
                break;
            default:
                break;
        }
        counted.push_back(std::move(proxy));
    }
    return RunOnMainAndWait(
        [&]
        {
            mStates = std::move(counts);
            // Narrows the selection to the fonts that were counted, because getStateOfRow compares
            // each count with its size.
            setFontsCurrentlySelected(std::move(counted));
            if (mView)
                mView->reloadData();
        });
}

AttributeInfoController::ERowState AttributeInfoController::getStateOfRow(TSInt64 row) const
{
    const std::shared_ptr<AttributeProxy> item = attributeProxyAtRow(row);
    if (!item || !mStates)
        return kRowState_Off;
    const auto found = mStates->find(item->attributeID());
    if (found == mStates->end())
        return kRowState_Off;
    // With three counted fonts, a count of 3 shows as on and a count of 1 as mixed. An ID that no
    // font carries has no entry and was reported as off above.
    return found->second == fontsCurrentlySelected().size() ? kRowState_On : kRowState_Mixed;
}

bool AttributeInfoController::uncachedFonts()
{
    for (const auto& font : fontsCurrentlySelected())
    {
        if (!font || !font->needsFill())
            continue;
        // The selected item saying it needs filling is not enough, as the host may hold a filled
        // proxy for the same ID. The answer is true only if that one is absent or unfilled as
        // well.
        const std::shared_ptr<FontProxy> proxy = mHost->getFontProxyIfCachedFromFontID(font->coreAgentID());
        if (!proxy || proxy->needsFill())
            return true;
    }
    return false;
}

// Returns true only when it has just asked for a fill. While the host is already filling it
// returns false, and the count that follows stops by itself at the first unfilled proxy.
bool AttributeInfoController::shouldWaitForProxies()
{
    if (mHost->fillingFontProxies())
        return false;
    if (uncachedFonts())
    {
        mHost->startFillingInOfFontProxies();
        return true;
    }
    return false;
}

// Clears the old fonts and counts before the new ones are known, so no row shows a state worked
// out for the former selection.
void AttributeInfoController::prepForNewFonts()
{
    mWaitingForProxies.store(true);
    setFontsCurrentlySelected({});
    mStates.reset();
    showOrHideSpinnerIfNecessary();
}

void AttributeInfoController::handleFonts(TMainWindowItemList items)
{
    // A repeated font selection ends here, which keeps its counts and does not restart the
    // spinner.
    if (SameItems(items, fontsCurrentlySelected()))
        return;
    // The first item decides for the whole list: if it is a family, the families are expanded into
    // their fonts; otherwise the list is taken as it stands.
    if (!items.empty() && items.front() && items.front()->kind() == GItem::kItem_FamilyProxy)
    {
        const std::shared_ptr<const GDictionary> uiState = mHost->uiState();
        TMainWindowItemList fonts;
        for (const auto& item : items)
        {
            if (mClosing.load())
                return;
            // A font row among the families stays as it is.
            if (auto family = std::dynamic_pointer_cast<FamilyProxy>(item))
            {
                for (const std::shared_ptr<FontProxy>& font : family->fontsInFamily(uiState.get()))
                    fonts.push_back(font);
            }
            else if (item)
                fonts.push_back(item);
        }
        items = std::move(fonts);
    }
    const bool ran = RunOnMainAndWait(
        [&]
        {
            // Has to come before the new fonts are set, because it empties the selection.
            prepForNewFonts();
            setFontsCurrentlySelected(items);
            bool revert = false;
            if (mType.load() != kAttributeType_Keyword && !items.empty())
            {
                const std::shared_ptr<WorkgroupProxy> workgroup = mHost->currentWorkgroupIfSelected();
                const TSInt32 libraryType = workgroup ? workgroup->workgroupType() : -1;
                // Reverting is offered for types other than keywords when fonts are selected,
                // except in system and Typekit libraries. With no workgroup selected it stays
                // enabled.
                revert = !workgroup || (libraryType != kWorkgroupType_System && libraryType != kWorkgroupType_Typekit);
            }
            if (mView)
                mView->setRevertEnabled(revert);
        });
    // If the main-thread part did not run, the new fonts were not installed and there is nothing
    // to count.
    if (ran)
        SelectedFontProxiesLoadedStep();
}

// ---- Notification handlers ----

void AttributeInfoController::fontSelected(const GNotification& notification)
{
    // Kept separately because the step runs later, when the notification passed in may be gone.
    const GDictionaryPtr userInfo = notification.userInfo;
    Enqueue(
        [userInfo](AttributeInfoController& self)
        {
            self.mInlineEdit.store(false);
            TMainWindowItemList items;
            const bool ran = self.RunOnMainAndWait(
                [&]
                {
                    const auto responder = self.mHost->mostRecentFontResponder();
                    // The pane used last decides where the fonts come from. The font and preview
                    // panes give their own selection, or the fonts named in the notification if
                    // that is empty; the library and smart set panes give the font pane's
                    // top-level items. Another responder leaves the list empty, and handleFonts
                    // then clears the selection.
                    switch (responder)
                    {
                        case IAttributeInfoHost::kFontResponder_FontPane:
                        case IAttributeInfoHost::kFontResponder_PreviewPane:
                            items = self.mHost->itemProxiesForSelection(responder);
                            if (items.empty())
                                items = InfoNotificationItems::FontItems(
                                    userInfo, "Notification_User_Info_FontsSelectedOrAllArray");
                            break;
                        case IAttributeInfoHost::kFontResponder_LibraryPane:
                        case IAttributeInfoHost::kFontResponder_SmartSetPane:
                            items = self.mHost->fontPaneItemsAtTopLevel();
                            break;
                        default:
                            break;
                    }
                });
            if (ran && !self.mClosing.load())
                self.handleFonts(std::move(items));
        });
}

void AttributeInfoController::handleFontTableBecameFirstResponder(const GNotification&)
{
    Enqueue(
        [](AttributeInfoController& self)
        {
            TMainWindowItemList items;
            self.RunOnMainAndWait(
                [&] { items = self.mHost->itemProxiesForSelection(IAttributeInfoHost::kFontResponder_FontPane); });
            // Unlike in fontSelected, an empty result is ignored, so moving the focus to the font
            // table does not clear the panel.
            if (!items.empty() && !self.mClosing.load())
                self.handleFonts(std::move(items));
        });
}

void AttributeInfoController::selectedFontProxiesLoaded(const GNotification&)
{
    Enqueue([](AttributeInfoController& self) { self.SelectedFontProxiesLoadedStep(); });
}

// Closes each change of fonts and also runs when proxies have finished loading. The flag is stored
// before the count on purpose: the count raises it again if it meets an unfilled proxy, and
// storing it afterwards would wipe that out.
void AttributeInfoController::SelectedFontProxiesLoadedStep()
{
    const bool waiting = shouldWaitForProxies();
    mWaitingForProxies.store(waiting);
    if (!waiting && calculateCurrentAttributeStateDictionary() && !mInlineEdit.load())
        RunOnMainAndWait(
            [&]
            {
                if (mView)
                    mView->reloadData();
            });
    // Sent whether or not the count succeeded, since mWaitingForProxies may have changed either
    // way.
    postUpdateSpinnerNotification();
}

// The first notification starts the timer and later ones are ignored until it fires, so a burst of
// 50 leads to one recount. The timer is not restarted by them, so a steady stream cannot put the
// recount off for ever.
void AttributeInfoController::fontInformationChanged(const GNotification&)
{
    if (mClosing.load() || mInlineEdit.load() || mDeferralTimerPending)
        return;
    const std::shared_ptr<GMainThread> main = GMainThread::GetShared();
    if (!main)
        return;
    mDeferralTimerPending = true;
    std::weak_ptr<AttributeInfoController> weak = weak_from_this();
    main->PostDelayed(kFontChangeDeferralMs, &mDeferralTimerToken,
                      [weak]
                      {
                          if (auto self = weak.lock())
                              self->fontChangedDeferralTimerFired();
                      });
}

void AttributeInfoController::fontChangedDeferralTimerFired()
{
    // Cleared before the step is queued, so a change that arrives during the recount starts a new
    // timer.
    mDeferralTimerPending = false;
    Enqueue(
        [](AttributeInfoController& self)
        {
            // shouldWaitForProxies may also start a fill here; this step then gives way to the
            // count that follows the loading.
            if (self.mChangingAttributes.load() || self.shouldWaitForProxies() || self.mInlineEdit.load())
                return;
            if (self.calculateCurrentAttributeStateDictionary())
                self.RunOnMainAndWait(
                    [&]
                    {
                        if (self.mView)
                            self.mView->reloadData();
                    });
        });
}

void AttributeInfoController::handleWorkgroupOrSetSelected(const GNotification&)
{
    Enqueue(
        [](AttributeInfoController& self)
        {
            // The lists are reloaded first, so that if the popup's type has changed,
            // saveCurrentAttributeMenu shows rows that are already up to date.
            self.reloadAttributeLists();
            self.RunOnMainAndWait([&] { self.saveCurrentAttributeMenu(); });
        });
}

void AttributeInfoController::attributesDone(const GNotification&)
{
    Enqueue(
        [](AttributeInfoController& self)
        {
            // Has to be cleared before the count, which refuses to run while it is set.
            self.mChangingAttributes.store(false);
            self.calculateCurrentAttributeStateDictionary();
            self.RunOnMainAndWait(
                [&]
                {
                    // Done even if the count failed, because clearing mChangingAttributes may have
                    // ended the reason to spin.
                    self.showOrHideSpinnerIfNecessary();
                    if (self.mView)
                        self.mView->reloadData();
                });
        });
}

void AttributeInfoController::bulkTaskReplicationTaskProgress(const GNotification& notification)
{
    // A report that already says finished is ignored, so it cannot raise mBulkReplicating again
    // after the finish has been handled.
    if (mHost->isReplicationFinished(notification.userInfo))
        return;
    mBulkReplicating.store(true);
    showOrHideSpinnerIfNecessary();
    setEnableButtons(false);
}

void AttributeInfoController::bulkTaskReplicationTaskFinished(const GNotification&)
{
    // Cleared first, because the spinner test and the refresh step both read this flag and would
    // act as if replication were still running.
    mBulkReplicating.store(false);
    showOrHideSpinnerIfNecessary();
    setEnableButtons(true);
    refreshAttributeLists();
}

void AttributeInfoController::handleInitialization(const GNotification&)
{
    setEnableButtons(true);
    // One run is enough, so this observer removes itself; the controller's other observers are to
    // stay.
    GNotificationCenter::Default().RemoveObserver(this, "Notification_MainWindowDoneInitializing", nullptr);
}

void AttributeInfoController::handleUpdateSpinnerNotification(const GNotification&)
{
    std::weak_ptr<AttributeInfoController> weak = weak_from_this();
    if (auto main = GMainThread::GetShared())
        main->Post(
            [weak]
            {
                if (auto self = weak.lock())
                    if (!self->mClosing.load())
                        self->showOrHideSpinnerIfNecessary();
            });
}

// ---- Busy indicator ----

bool AttributeInfoController::shouldSpin() const
{
    // Closing overrules the other flags. Otherwise one of the three is enough to keep the spinner
    // on.
    if (mClosing.load())
        return false;
    return mWaitingForProxies.load() || mBulkReplicating.load() || mChangingAttributes.load();
}

// Hides the spinner at once but shows it only after kSpinnerDelayMs, so work that ends sooner does
// not make it flash. Each call made while busy cancels the waiting timer and starts the delay
// afresh.
void AttributeInfoController::showOrHideSpinnerIfNecessary()
{
    if (!shouldSpin())
    {
        hideSpinner();
        return;
    }
    if (mView)
        mView->redraw();
    const std::shared_ptr<GMainThread> main = GMainThread::GetShared();
    if (!main)
        return;
    main->CancelDelayed(&mSpinnerTimerToken);
    mSpinnerTimerPending = true;
    std::weak_ptr<AttributeInfoController> weak = weak_from_this();
    main->PostDelayed(kSpinnerDelayMs, &mSpinnerTimerToken,
                      [weak]
                      {
                          if (auto self = weak.lock())
                              if (!self->mClosing.load())
                                  self->spinnerTimerFired();
                      });
}

void AttributeInfoController::spinnerTimerFired()
{
    mSpinnerTimerPending = false;
    // The work may have ended during the delay, so the flags are read again before anything is
    // shown.
    if (shouldSpin())
        showSpinner();
    else
        hideSpinner();
}

void AttributeInfoController::showSpinner()
{
    mSpinnerRunning = true;
    if (mView)
        mView->setSpinnerRunning(true);
}

void AttributeInfoController::hideSpinner()
{
    if (mView)
        mView->redraw();
    mSpinnerRunning = false;
    if (mView)
        mView->setSpinnerRunning(false);
}

// Reached from steps on the queue thread, so the spinner is not touched directly: the observer for
// this notification asks for delivery on the main thread.
void AttributeInfoController::postUpdateSpinnerNotification()
{
    if (mClosing.load())
        return;
    GNotification notification;
    notification.name = kUpdateSpinnerNotification;
    notification.sender = this;
    GNotificationCenter::Default().PostWhenIdle(notification);
}

// The pending marks are reset together with the timers. If mDeferralTimerPending stayed set with
// no timer behind it, fontInformationChanged would ignore each later notification.
void AttributeInfoController::invalidateTimers()
{
    if (auto main = GMainThread::GetShared())
    {
        main->CancelDelayed(&mSpinnerTimerToken);
        main->CancelDelayed(&mDeferralTimerToken);
    }
    mSpinnerTimerPending = false;
    mDeferralTimerPending = false;
}

// ---- Table ----

TSInt64 AttributeInfoController::numberOfRows() const
{
    const std::shared_ptr<const TAttributeList> list = currentAttributeArray();
    // A type whose list is not loaded shows no rows, just like an empty one.
    return list ? static_cast<TSInt64>(list->size()) : 0;
}

std::string AttributeInfoController::nameAtRow(TSInt64 row) const
{
    const std::shared_ptr<AttributeProxy> item = attributeProxyAtRow(row);
    return item ? item->name() : std::string();
}

// The check boxes need a selection, counts for it, and no work in progress that could still change
// those counts.
bool AttributeInfoController::stateColumnEnabled() const
{
    return !fontsCurrentlySelected().empty() && !shouldSpin() && mStates.has_value();
}

// Passing false turns all three buttons off, but true does not turn all of them on: deleting
// depends on the selected rows, and reverting needs selected fonts and a type other than keywords.
void AttributeInfoController::setEnableButtons(bool enable)
{
    if (!mView)
        return;
    if (!enable)
    {
        mView->setDeleteEnabled(false);
        mView->setRevertEnabled(false);
        mView->setAddEnabled(false);
        return;
    }
    mView->setDeleteEnabled(canDeleteSomeSelectedAttributes());
    mView->setRevertEnabled(mType.load() != kAttributeType_Keyword && !fontsCurrentlySelected().empty());
    mView->setAddEnabled(true);
}

// ---- Row selection ----

void AttributeInfoController::saveSelection()
{
    if (!mView)
        return;
    std::vector<TUInt32> ids;
    // An attribute with ID 0 is left out, as it has no ID of its own to be found by after a
    // reload.
    for (const std::shared_ptr<AttributeProxy>& item : selectedAttributes())
        if (const TUInt32 id = item->attributeID())
            ids.push_back(id);
    // Replaced even when nothing is selected, so an older selection does not come back.
    mLastSelectedAttributeIDs = std::move(ids);
}

void AttributeInfoController::restoreSelection()
{
    // With nothing saved, the view's present selection is left alone.
    if (!mView || mLastSelectedAttributeIDs.empty())
        return;
    std::vector<TSInt64> rows;
    // Saved attributes that are gone from the list are skipped. If IDs 3 and 8 were saved and only
    // 8 remains, just its row is selected.
    for (TUInt32 id : mLastSelectedAttributeIDs)
        if (const std::optional<TSInt64> row = rowForAttributeID(id))
            rows.push_back(*row);
    // When none of the saved attributes is left, the first row is selected in their place.
    if (rows.empty())
        rows.push_back(0);
    mView->selectRows(rows);
}
