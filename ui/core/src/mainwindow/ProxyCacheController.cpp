/*
 * Keeps one shared item per font id and per family id, and has a single worker thread fill in
 * their details. The builders turn result sets into items, reusing those already cached, and then
 * ask for a fill; the worker fetches batches through the bridge and posts a notification after
 * each pass. Change dictionaries from the agent update or flush cached items. Each map has its own
 * lock, and separate locks guard the fill flags, the pause count, the selection and the batches.
 * An instance comes from create(), since the worker runs only after Start().
 */
#include "ProxyCacheController.h"

#include <algorithm>
#include <chrono>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GDateTime.h"
#include "GOrchidraColumnID.h"
#include "GSqliteResultset.h"
#include "OperationQueue.h"
#include "OrchidraErrors.h"

const char* const ProxyCacheController::kFontSelectedNotification = "Notification_FontSelected";
const char* const ProxyCacheController::kFontsSelectedOrAllArrayKey = "Notification_User_Info_FontsSelectedOrAllArray";
const char* const ProxyCacheController::kFontsArrayKey = "Notification_User_Info_FontsArray";
const char* const ProxyCacheController::kSelectedFontProxiesLoadedNotification =
    "Notification_SelectedFontProxiesLoaded";
const char* const ProxyCacheController::kFamilyProxiesLoadedNotification = "Notification_FamilyProxiesLoaded";

namespace
{
const char* const kLogId = "ProxyCache";

// The keys of the agent's change dictionaries.
const char* const kFontIDKey = "kFontFaceChangeNotification_FontID";
// The array under this key holds names of other keys. fontUpdated compares each entry with the
// constants below and reads the new value from the same dictionary under that name.
const char* const kChangedColumnsKey = "kFontFaceChangeNotification_ChangedColArray";
const char* const kNewClassificationKey = "kFontFaceChangeNotification_NewClassificationID";
const char* const kNewFontIsLocalKey = "kFontFaceChangeNotification_NewFontIsLocalBool";
const char* const kNewIsFavoriteKey = "kFontFaceChangeNotification_NewIsFavorite";
const char* const kNewFamilyKey = "kFontFaceChangeNotification_NewFamilyID";
const char* const kChangeTypeKey = "kFontFaceChangeNotification_ChangeType";
const char* const kStyleFontKey = "kFontFaceStyleChangeNotification_FontID";
const char* const kStyleIDKey = "kFontFaceStyleChangeNotification_StyleID";
const char* const kKeywordFontKey = "kFontFaceKeywordChangeNotification_FontID";
const char* const kKeywordIDKey = "kFontFaceKeywordChangeNotification_KeywordID";
const char* const kClassificationFontKey = "kFontFaceClassificationChangeNotification_FontID";
const char* const kClassificationIDKey = "kFontFaceClassificationChangeNotification_ClassificationID";
const char* const kFoundryFontKey = "kFontFaceFoundryChangeNotification_FontID";
const char* const kFoundryIDKey = "kFontFaceFoundryChangeNotification_FoundryID";
const char* const kActivationFontKey = "kFontActivation_FontIDKey";
const char* const kActivationModeKey = "kFontActivation_ActivationKey";
const char* const kFamilyActivationKey = "kFamilyActivation_FamilyIDKey";

bool HasColumn(const GSqliteResultset& rows, const std::string& column)
{
    const std::vector<std::string> names = rows.GetColumnNames();
    return std::find(names.begin(), names.end(), column) != names.end();
}

void SetError(IProxyCache::TError* error, TUInt32 code)
{
    // Callers that do not want the error may pass null.
    if (error != nullptr)
        *error = OrchidraErrors::createCoreAgentErrorWithCode(code);
}

std::optional<TUInt32> IdAt(const GDictionary& change, const char* key)
{
    const GDictValue* value = change.Get(key);
    // A missing or non-numeric entry gives no value, so a malformed change is not taken for one
    // about id 0.
    if (value == nullptr || !value->IsNumber())
        return std::nullopt;
    return value->GetUInt32();
}

TFontProxyList FontsFrom(const GDictValue* value)
{
    TFontProxyList fonts;
    const std::vector<GDictValue>* items = value != nullptr ? value->GetArray() : nullptr;
    if (items == nullptr)
        return fonts;
    // Entries that are not fonts, and null fonts, are skipped, so the result holds no null
    // pointer.
    for (const GDictValue& item : *items)
        if (const auto* font = item.GetObjectAs<std::shared_ptr<FontProxy>>())
            if (*font)
                fonts.push_back(*font);
    return fonts;
}

// The result set's columns a font list row is read from; the optional ones
// are missing from some lists' queries.
struct SListColumns
{
    // The two required columns are plain indexes: their 0 means column 0, not "missing". They may
    // be used only when FindListColumns has returned 0.
    unsigned int id = 0;
    unsigned int activation = 0;
    std::optional<unsigned int> date;
    std::optional<unsigned int> workgroup;
    std::optional<unsigned int> favorite;
    std::optional<unsigned int> location;
    std::optional<unsigned int> family;
};

// Finds the columns (the family's only when families are built); the error
// of a missing id or activation column, the optional ones left empty.
TUInt32 FindListColumns(const GSqliteResultset& rows, bool buildFamilies, SListColumns& columns)
{
    // The activation column is looked up only after the id was found, so the error returned is
    // that of the first one missing. A missing optional column does not change it.
    TUInt32 err = rows.GetColumnIndex(GOrchidraColumnID::GetFontFaceIdColumnName(), columns.id);
    if (err == 0)
        err = rows.GetColumnIndex(GOrchidraColumnID::GetActivationStateColumnName(), columns.activation);
    const auto optionalColumn = [&](const std::string& name) -> std::optional<unsigned int>
    {
        unsigned int index = 0;
        if (HasColumn(rows, name) && rows.GetColumnIndex(name, index) == 0)
            return index;
        return std::nullopt;
    };
    columns.date = optionalColumn(GOrchidraColumnID::GetDateAddedColumnName());
    columns.workgroup = optionalColumn(GOrchidraColumnID::GetWorkgroupNameColumnName());
    columns.favorite = optionalColumn(GOrchidraColumnID::GetFontIsFavoriteColumnName());
    columns.location = optionalColumn(GOrchidraColumnID::GetFontLocationColumnName());
    // An empty family index is also what switches the grouping off later in
    // buildFontProxiesWithResultSet.
    if (buildFamilies)
        columns.family = optionalColumn(GOrchidraColumnID::GetScannedFamilyGroupIDColumnName());
    return err;
}

// One row's cells, read before its item is found or made.
struct SListRow
{
    unsigned int id = 0;
    std::optional<TSInt32> mode;
    TItemDate date;
    std::optional<std::string> workgroup;
    std::optional<bool> favorite;
    std::optional<TSInt32> location;
    unsigned int family = 0;
    // False for a row whose reading broke off before its family was read. It is still listed, but
    // not handed to a family.
    bool grouped = true;
};

// Reads the rows [first, last) onto chunk; false (the error set) once the
// build ends, which it does at the first row that cannot be read, as it
// always has.
bool ReadListRows(const GSqliteResultset& rows, const SListColumns& columns, unsigned int first, unsigned int last,
                  std::vector<SListRow>& chunk, IProxyCache::TError* error)
{
    for (unsigned int row = first; row < last; ++row)
    {
        SListRow values;
        TUInt32 code = rows.GetValue(row, columns.id, values.id);
        if (code != 0)
        {
            // A row without a readable id has no item: the build ends here.
            SetError(error, code);
            return false;
        }
        // An unreadable activation state is tolerated: the row stays in the list with an empty
        // mode.
        if (unsigned int mode = 0; rows.GetValue(row, columns.activation, mode) == 0)
            values.mode = static_cast<TSInt32>(mode);
        bool lastRow = false;
        if (columns.date)
        {
            GDateTime date;
            code = rows.GetValue(row, *columns.date, date);
            // kNullPointer is let through here as a row without a date; other codes count as
            // errors.
            if (code != 0 && code != CoreErrorCodes::kNullPointer)
            {
                // A date error ends the build after its row, an id error before it. With rows 0 to
                // 4 and a bad date in row 2, rows 0, 1 and 2 are listed; with a bad id there, just
                // rows 0 and 1.
                SetError(error, code);
                lastRow = true;  // the row's other values are still read
            }
            else if (TUInt64 seconds = 0; code == 0 && !date.IsEmpty() && date.GetSecondsSince1970(seconds) == 0)
                values.date = seconds;
        }
        // An unreadable library name or favourite lists the row with the
        // values read before it, outside its family's group, and ends the build.
        if (columns.workgroup)
        {
            std::string name;
            if (code = rows.GetValue(row, *columns.workgroup, name); code != 0)
            {
                SetError(error, code);
                values.grouped = false;
                chunk.push_back(std::move(values));
                return false;
            }
            // The item gets the localized name, not the text of the cell.
            values.workgroup = CoreAgentController::localizedWorkgroupNameForString(name);
        }
        if (columns.favorite)
        {
            bool favorite = false;
            if (code = rows.GetValue(row, *columns.favorite, favorite); code != 0)
            {
                SetError(error, code);
                values.grouped = false;
                chunk.push_back(std::move(values));
                return false;
            }
            values.favorite = favorite;
        }
        // Like the activation state, an unreadable location or family does not end the build.
        if (columns.location)
            if (unsigned int location = 0; rows.GetValue(row, *columns.location, location) == 0)
                values.location = static_cast<TSInt32>(location);
        if (columns.family && rows.GetValue(row, *columns.family, values.family) != 0)
            values.family = 0;
        chunk.push_back(std::move(values));
        if (lastRow)
            return false;
    }
    return true;
}
}  // namespace

ProxyCacheController::ProxyCacheController(const std::shared_ptr<CoreAgentController>& bridge) : mBridge(bridge)
{
    // The default fills go through the bridge, held by a strong pointer just for the length of the
    // call. Once the bridge has gone they return false.
    mFontBatchFill = [this](const TFontDictionary& batch, TError* error)
    {
        const std::shared_ptr<CoreAgentController> controller = Bridge();
        return controller && controller->fillInFontProxiesInDictionary(batch, error);
    };
    mFamilyBatchFill = [this](const TFamilyDictionary& batch, TError* error)
    {
        const std::shared_ptr<CoreAgentController> controller = Bridge();
        return controller && controller->fillInFamilyGroupInfoForDictionary(batch, error);
    };
}

// Made in two steps because weak_from_this() gives an empty pointer inside the constructor, and
// Start() needs a real one for its observer.
std::shared_ptr<ProxyCacheController> ProxyCacheController::create(const std::shared_ptr<CoreAgentController>& bridge)
{
    auto cache = std::make_shared<ProxyCacheController>(bridge);
    cache->Start();
    return cache;
}

void ProxyCacheController::installAsProxyCacheFactory()
{
    CoreAgentController::setProxyCacheFactory([](const std::shared_ptr<CoreAgentController>& bridge)
                                              { return std::shared_ptr<IProxyCache>(create(bridge)); });
}

void ProxyCacheController::Start()
{
    // The observer holds a weak pointer, so the notification centre does not keep the cache alive.
    const std::weak_ptr<ProxyCacheController> weak = weak_from_this();
    GNotificationCenter::Default().AddObserver(this, kFontSelectedNotification, nullptr,
                                               [weak](const GNotification& notification)
                                               {
                                                   if (const auto cache = weak.lock())
                                                       cache->fontSelected(notification);
                                               });
    // Messages queue until the worker takes them: it is ready from here on.
    mThreadIsReady.store(true);
    // The thread holds a bare pointer. A shared one would keep the object alive, and its
    // destructor, which stops the thread, would not run.
    mWorker = std::thread([this] { WorkerMain(); });
}

ProxyCacheController::~ProxyCacheController()
{
    // Does nothing when the shutdown was already done by a direct call, as call_once lets it run a
    // single time.
    prepareToBeDeallocated();
}

std::shared_ptr<CoreAgentController> ProxyCacheController::Bridge() const
{
    return mBridge.lock();
}

void ProxyCacheController::setFontBatchFill(FFontBatchFill fill)
{
    // The worker calls this function without a lock, so it has to be set before a fill can be
    // running.
    mFontBatchFill = std::move(fill);
}

void ProxyCacheController::setFamilyBatchFill(FFamilyBatchFill fill)
{
    mFamilyBatchFill = std::move(fill);
}

void ProxyCacheController::prepareToBeDeallocated()
{
    std::call_once(mShutdown,
                   [this]
                   {
                       // The flag stops a running pass at its next check, and the message wakes a
                       // worker that is waiting. Without the message, a worker asleep on an empty
                       // queue would not look at the flag and the join below would hang.
                       mShouldExit.store(true);
                       GNotificationCenter::Default().RemoveObserver(this);
                       SendMessageToWorkerThread(kMessage_Exit);
                       if (mWorker.joinable())
                       {
                           // A thread cannot join itself, so a shutdown that runs on the worker
                           // detaches it instead.
                           if (mWorker.get_id() == std::this_thread::get_id())
                               mWorker.detach();
                           else
                               mWorker.join();
                       }
                       // A batch may still have called the bridge until the worker left.
                       mBridge.reset();
                       {
                           // Each collection is cleared under its own lock, and no two of these
                           // locks are held together.
                           std::lock_guard<std::mutex> guard(mSelectionLock);
                           mNewlySelectedFonts.clear();
                       }
                       {
                           std::lock_guard<std::recursive_mutex> guard(mFontLock);
                           mFonts.clear();
                       }
                       std::lock_guard<std::recursive_mutex> guard(mFamilyLock);
                       mFamilies.clear();
                   });
}

// ---- Messages and the worker ----

void ProxyCacheController::SendMessageToWorkerThread(EMessage message)
{
    {
        std::lock_guard<std::mutex> guard(mMessageLock);
        mMessages.push_back(message);
    }
    // Notified after the lock is released, so the woken worker does not run straight into a held
    // mutex.
    mMessageArrived.notify_one();
}

void ProxyCacheController::SendMessageToMainThread(EMessage message)
{
    // Once the shutdown has begun, a pass that is just ending tells no one.
    if (mShouldExit.load())
        return;
    GNotification notification;
    if (message == kMessage_FontsFilled)
        notification.name = kSelectedFontProxiesLoadedNotification;
    else if (message == kMessage_FamiliesFilled)
        notification.name = kFamilyProxiesLoadedNotification;
    else
        return;
    GNotificationCenter::Default().PostWhenIdle(notification);
}

void ProxyCacheController::WorkerMain()
{
    while (!mShouldExit.load())
    {
        std::vector<EMessage> messages;
        {
            std::unique_lock<std::mutex> guard(mMessageLock);
            // The condition covers both a wake-up without cause and a message that was queued
            // before the wait began.
            mMessageArrived.wait(guard, [this] { return !mMessages.empty(); });
            // The whole queue is taken at once, so senders are not held up during the fills.
            messages.swap(mMessages);
        }
        bool fonts = false;
        bool families = false;
        // Repeated messages fold into one flag: three font messages and one family message taken
        // together give one pass of each kind.
        for (EMessage message : messages)
        {
            if (message == kMessage_FillFonts)
                fonts = true;
            else if (message == kMessage_FillFamilies)
                families = true;
            else if (message == kMessage_Exit)
                mShouldExit.store(true);
        }
        // A call that met a running pass asks for one more.
        while (!mShouldExit.load() && (fonts || families))
        {
            if (fonts)
                FillInFontProxiesThreadMethod();
            if (families && !mShouldExit.load())
                FillInFamilyProxiesThreadMethod();
            // Requests made during a pass are picked up here, and several of them give one further
            // pass. A request made after a pass has cleared its filling flag comes through the
            // queue instead.
            std::lock_guard<std::mutex> guard(mFillStateLock);
            fonts = std::exchange(mFontFillPending, false);
            families = std::exchange(mFamilyFillPending, false);
        }
    }
    mWorkerExited.store(true);
}

void ProxyCacheController::FillInFontProxiesThreadMethod()
{
    {
        std::lock_guard<std::mutex> guard(mFillStateLock);
        // From here on fillInFontProxies notes a pending request instead of queueing a message.
        mFillingFonts = true;
    }
    try
    {
        std::vector<std::pair<TUInt32, std::shared_ptr<FontProxy>>> byID;
        {
            // Only the list of items is gathered under the map's lock. The fetching happens after
            // it is released, so look-ups do not wait for a whole pass.
            std::lock_guard<std::recursive_mutex> guard(mFontLock);
            byID.reserve(mFonts.size());
            for (const auto& entry : mFonts)
                if (entry.second->needsFill())
                    byID.push_back(entry);
        }
        // In id order, as the batches have always gone.
        std::sort(byID.begin(), byID.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        TFontProxyList needing;
        needing.reserve(byID.size());
        for (auto& entry : byID)
            needing.push_back(std::move(entry.second));
        byID.clear();
        if (!needing.empty())
        {
            TError error;
            // mNewSelection serves as the abort flag: a new selection breaks this pass off so that
            // the selected fonts go first. Fonts not reached are left for a later pass.
            fillFontProxies(needing, kFontBatch, kBatchPauseMs, &mNewSelection, &error);
        }
        if (mNewSelection.load())
            FillInSelectedProxies();
    }
    catch (...)
    {
        // An exception leaving the thread's function would end the program. It is logged here and
        // the method carries on, because a filling flag left set would turn every later request
        // into a pending one.
        CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
    }
    if (mShouldExit.load())
        return;
    {
        std::lock_guard<std::mutex> guard(mFillStateLock);
        mFillingFonts = false;
    }
    SendMessageToMainThread(kMessage_FontsFilled);
}

void ProxyCacheController::FillInSelectedProxies()
{
    // Lowered before the list is copied. fontSelected stores its list first and raises the flag
    // afterwards, so a selection that arrives in between is either in this copy or leaves the flag
    // up again.
    mNewSelection.store(false);
    TFontProxyList selected;
    {
        std::lock_guard<std::mutex> guard(mSelectionLock);
        selected = mNewlySelectedFonts;
    }
    TError error;
    // No pause between batches, as these are the fonts being waited for. A still newer selection
    // breaks this fill off too.
    fillFontProxies(selected, kFontBatch, 0, &mNewSelection, &error);
    // Posted without waiting for the end of the pass, which posts the same notification again.
    SendMessageToMainThread(kMessage_FontsFilled);
}

void ProxyCacheController::FillInFamilyProxiesThreadMethod()
{
    {
        std::lock_guard<std::mutex> guard(mFillStateLock);
        mFillingFamilies = true;
    }
    try
    {
        std::vector<std::pair<TUInt32, std::shared_ptr<FamilyProxy>>> needing;
        {
            std::lock_guard<std::recursive_mutex> guard(mFamilyLock);
            for (const auto& entry : mFamilies)
                if (entry.second->needsFill())
                    needing.push_back(entry);
        }
        TFamilyDictionary batch;
        // A batch goes out when it is full or when the last family is in it. Were kFamilyBatch 10,
        // then 25 families would go as 10, 10 and 5.
        for (size_t i = 0; i < needing.size() && !mShouldExit.load(); ++i)
        {
            batch.insert(needing[i]);
            if (batch.size() == kFamilyBatch || i + 1 == needing.size())
            {
                // A failed batch does not end the pass: its error is dropped and the next batch is
                // tried.
                TError ignored;
                (void)mFamilyBatchFill(batch, &ignored);
                batch.clear();
            }
        }
    }
    catch (...)
    {
        CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kError);
    }
    {
        std::lock_guard<std::mutex> guard(mFillStateLock);
        mFillingFamilies = false;
    }
    SendMessageToMainThread(kMessage_FamiliesFilled);
}

// ---- Filling ----

void ProxyCacheController::fillInFontProxies()
{
    // A request made too early, during a build or after the shutdown began is dropped, not
    // remembered. The builder makes its own request once it is done.
    if (!mThreadIsReady.load() || mBuildingFonts.load() || mShouldExit.load())
        return;
    if (const std::shared_ptr<OperationQueue> queue = OperationQueue::sharedInstance())
        if (queue->areWeAddingFonts())
            return;
    {
        // A request made during a pause is dropped as well; the resume that ends the pause asks
        // for both kinds again.
        std::lock_guard<std::mutex> pause(mPauseLock);
        if (mPauseCount != 0)
            return;
    }
    {
        // A running pass has already gathered its items and would miss new ones, so the request is
        // kept as pending and WorkerMain runs another pass.
        std::lock_guard<std::mutex> guard(mFillStateLock);
        if (mFillingFonts)
        {
            mFontFillPending = true;
            return;
        }
    }
    SendMessageToWorkerThread(kMessage_FillFonts);
}

void ProxyCacheController::fillInFamilyProxies()
{
    // The same gates as for fonts, except that families are not held back while fonts are being
    // added.
    if (!mThreadIsReady.load() || mBuildingFamilies.load() || mShouldExit.load())
        return;
    {
        std::lock_guard<std::mutex> pause(mPauseLock);
        if (mPauseCount != 0)
            return;
    }
    {
        std::lock_guard<std::mutex> guard(mFillStateLock);
        if (mFillingFamilies)
        {
            mFamilyFillPending = true;
            return;
        }
    }
    SendMessageToWorkerThread(kMessage_FillFamilies);
}

bool ProxyCacheController::fillingInFontProxies()
{
    {
        std::lock_guard<std::mutex> guard(mFillStateLock);
        if (mFillingFonts)
            return true;
    }
    // A pause counts as filling, so this can be true while the worker is idle.
    std::lock_guard<std::mutex> pause(mPauseLock);
    return mPauseCount != 0;
}

bool ProxyCacheController::fillingInFamilyProxies()
{
    {
        std::lock_guard<std::mutex> guard(mFillStateLock);
        if (mFillingFamilies)
            return true;
    }
    std::lock_guard<std::mutex> pause(mPauseLock);
    return mPauseCount != 0;
}

void ProxyCacheController::pauseFillingInProxies()
{
    std::lock_guard<std::mutex> pause(mPauseLock);
    // Pauses nest. A pause blocks new requests but does not interrupt a pass that is already
    // running.
    ++mPauseCount;
}

void ProxyCacheController::resumeFillingInProxies()
{
    bool last = false;
    {
        std::lock_guard<std::mutex> pause(mPauseLock);
        // A resume without a matching pause changes nothing, so the count does not wrap below
        // zero.
        if (mPauseCount > 0)
        {
            // With two pauses open, the first resume takes the count from 2 to 1 and restarts
            // nothing; the second takes it from 1 to 0 and sets last.
            last = mPauseCount == 1;
            --mPauseCount;
        }
    }
    if (last)
    {
        // Called with mPauseLock released: both functions take it themselves, and a plain mutex
        // locked twice by one thread would deadlock.
        fillInFamilyProxies();
        fillInFontProxies();
    }
}

void ProxyCacheController::fillFontProxies(const std::vector<std::shared_ptr<FontProxy>>& fonts, size_t maxBatch,
                                           unsigned pauseMs, const std::atomic<bool>* abortFlag, TError* error)
{
    if (abortFlag == nullptr || error == nullptr)
        return;
    // Makes batches of different callers take turns, so a direct fill and the worker's pass do not
    // fetch at the same time.
    std::unique_lock<std::mutex> batchLock(mBatchLock);
    // The size is kept between 1 and kFontBatch: 0 becomes 1, and anything above kFontBatch
    // becomes kFontBatch.
    const size_t limit = std::min(std::max<size_t>(maxBatch, 1), kFontBatch);
    TFontDictionary batch;
    for (size_t i = 0; i < fonts.size(); ++i)
    {
        const std::shared_ptr<FontProxy>& font = fonts[i];
        // Asked again here, since another caller may have filled the font after the list was made.
        // Keying by id also folds a font listed twice in one batch into a single entry.
        if (font && font->needsFill())
            batch[font->coreAgentID()] = font;
        // The last position sends a part batch even when the last font itself needs nothing. The
        // test for empty avoids a call when there is nothing to fetch.
        if ((batch.size() >= limit || i + 1 == fonts.size()) && !batch.empty())
        {
            (void)mFontBatchFill(batch, error);
            batch.clear();
            if (pauseMs > 0)
            {
                // The lock is let go during the pause, which gives a waiting caller the chance to
                // put its own batch in between.
                batchLock.unlock();
                std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
                batchLock.lock();
            }
        }
        // Tested after each font, not just after a batch. Fonts gathered in a part batch when the
        // stop comes are therefore not fetched and go on needing a fill.
        if (*error || mShouldExit.load() || abortFlag->load())
            break;
    }
}

IProxyCache::TError ProxyCacheController::fillFontProxies(const std::vector<std::shared_ptr<FontProxy>>& fonts)
{
    // A new selection cannot abort this fill; it runs on the caller's thread until the list is
    // done, an error is set or the shutdown begins.
    const std::atomic<bool> never{false};
    TError error;
    fillFontProxies(fonts, kFontBatch, 0, &never, &error);
    return error;
}

// ---- Builders ----

std::vector<std::shared_ptr<FontProxy>> ProxyCacheController::buildFontProxiesWithResultSet(
    const GSqliteResultset& rows, TUInt32 workgroupID, bool buildFamilies, const GDictionary& uiState, TError* error)
{
    (void)workgroupID;
    std::vector<std::shared_ptr<FontProxy>> fonts;
    if (rows.GetRowCount() == 0)
        return fonts;
    // Holds fillInFontProxies off while the items are half built. Each return below has to clear
    // it, or later fill requests would be dropped.
    mBuildingFonts.store(true);
    fonts.reserve(rows.GetRowCount());

    SListColumns columns;
    const TUInt32 err = FindListColumns(rows, buildFamilies, columns);
    if (err != 0)
    {
        SetError(error, err);
        mBuildingFonts.store(false);
        return fonts;
    }

    const std::shared_ptr<CoreAgentController> bridge = Bridge();
    const std::weak_ptr<IItemSource> source = bridge;
    TFontProxyList group;
    TUInt32 previousFamily = 0;
    // Rows go in chunks: a chunk's cells are read first, then its items are
    // found or made under one taking of the font lock, then the values are
    // set, each item's under one taking of its own lock.
    std::vector<SListRow> chunk;
    chunk.reserve(std::min<size_t>(kBuildChunk, rows.GetRowCount()));
    bool stop = false;
    // Were kBuildChunk 100, then 250 rows would be read as 0 to 99, 100 to 199 and 200 to 249.
    for (unsigned int first = 0; !stop && first < rows.GetRowCount(); first += kBuildChunk)
    {
        const unsigned int last = std::min<unsigned int>(first + kBuildChunk, rows.GetRowCount());
        chunk.clear();
        // When reading stops early, the chunk still holds the rows read before that, and they are
        // turned into items below before the loop ends.
        stop = !ReadListRows(rows, columns, first, last, chunk, error);

        // Each row of the chunk adds exactly one font, so fonts[firstFont + i] is the item of
        // chunk[i].
        const size_t firstFont = fonts.size();
        {
            std::lock_guard<std::recursive_mutex> guard(mFontLock);
            for (const SListRow& values : chunk)
            {
                // The index operator makes an empty slot for an unknown id. A known id keeps its
                // object, so lists that show the same font share one item; it is just marked for a
                // refresh.
                std::shared_ptr<FontProxy>& slot = mFonts[values.id];
                if (slot)
                    slot->setNeedsRefresh();
                else
                {
                    slot = std::make_shared<FontProxy>(source);
                    // Set while the font lock is held, so a look-up cannot find the new item
                    // without its id.
                    slot->setCoreAgentID(values.id);
                }
                fonts.push_back(slot);
            }
        }
        for (size_t i = 0; i < chunk.size(); ++i)
        {
            const SListRow& values = chunk[i];
            const std::shared_ptr<FontProxy>& font = fonts[firstFont + i];
            font->setListRowValues(values.mode, values.favorite, values.location);
            if (values.date)
                font->setDateAdded(values.date);
            if (values.workgroup)
                font->setWorkgroup(*values.workgroup);
            if (columns.family && values.grouped)
            {
                // Grouping relies on the rows of a family standing together. Families 7, 7, 9 hand
                // over two fonts for 7 when the 9 is met, and 9 after the loop. An order of 7, 9,
                // 7 would hand over 7 twice, each time with part of its fonts. The group lives
                // outside the chunk loop, so a family that crosses a chunk border stays whole.
                if (previousFamily != 0 && previousFamily != values.family)
                {
                    HandFamilyFonts(previousFamily, group, uiState);
                    group.clear();
                }
                group.push_back(font);
                previousFamily = values.family;
            }
        }
    }
    // The last family has no following row to trigger its hand-over.
    if (columns.family && !group.empty())
        HandFamilyFonts(previousFamily, group, uiState);
    // Cleared before the request below, which would otherwise return at once.
    mBuildingFonts.store(false);
    fillInFontProxies();
    return fonts;
}

void ProxyCacheController::HandFamilyFonts(TUInt32 familyGroupID, const TFontProxyList& fonts,
                                           const GDictionary& uiState)
{
    std::shared_ptr<FamilyProxy> family;
    {
        std::lock_guard<std::recursive_mutex> guard(mFamilyLock);
        const auto found = mFamilies.find(familyGroupID);
        // A family that is not cached is skipped, not created. Its item has to exist, from
        // buildFamilyProxiesWithResultSet, before the fonts are built with their families.
        if (found == mFamilies.end())
            return;
        family = found->second;
    }
    // Called after the map's lock is released, on a shared pointer that keeps the family alive.
    family->setFontsInFamily(fonts, uiState);
}

std::vector<std::shared_ptr<FamilyProxy>> ProxyCacheController::buildFamilyProxiesWithResultSet(
    const GSqliteResultset& rows, TUInt32 workgroupID, TError* error)
{
    (void)workgroupID;
    std::vector<std::shared_ptr<FamilyProxy>> families;
    if (rows.GetRowCount() == 0)
        return families;
    mBuildingFamilies.store(true);
    const std::weak_ptr<IItemSource> source = std::weak_ptr<CoreAgentController>(Bridge());
    unsigned int idColumn = 0;
    std::optional<unsigned int> nameColumn;
    TUInt32 err = rows.GetColumnIndex(GOrchidraColumnID::GetFamilyGroupIDColumnName(), idColumn);
    // A missing name column is no error by itself. It matters when a row brings a family that is
    // not cached yet, which then ends the build with kNotFound.
    if (unsigned int index = 0; rows.GetColumnIndex(GOrchidraColumnID::GetFamilyGroupNameColumnName(), index) == 0)
        nameColumn = index;
    for (unsigned int row = 0; err == 0 && row < rows.GetRowCount(); ++row)
    {
        unsigned int id = 0;
        err = rows.GetValue(row, idColumn, id);
        // An error ends the loop, but the families gathered so far are still returned along with
        // it.
        if (err != 0)
            break;
        std::lock_guard<std::recursive_mutex> guard(mFamilyLock);
        const auto found = mFamilies.find(id);
        if (found != mFamilies.end())
        {
            // A cached family keeps its object and its name; its fonts are flushed, and the name
            // in the row is not read.
            found->second->proxyCacheControllerFlushingCacheClearingFonts(true);
            families.push_back(found->second);
            continue;
        }
        std::string name;
        err = nameColumn ? rows.GetValue(row, *nameColumn, name) : CoreErrorCodes::kNotFound;
        if (err != 0)
            break;
        auto family = std::make_shared<FamilyProxy>(source);
        family->setCoreAgentID(id);
        family->setFamilyGroupName(name);
        // Entered in the map after id and name are set, so a family without a readable name is not
        // cached.
        mFamilies[id] = family;
        families.push_back(family);
    }
    if (err != 0)
        SetError(error, err);
    mBuildingFamilies.store(false);
    fillInFamilyProxies();
    return families;
}

// ---- Look-ups ----

std::shared_ptr<FontProxy> ProxyCacheController::getFontProxyForID(TUInt32 fontID)
{
    // The lock is recursive because the update methods below call this look-up while they already
    // hold it.
    std::lock_guard<std::recursive_mutex> guard(mFontLock);
    const auto found = mFonts.find(fontID);
    return found != mFonts.end() ? found->second : nullptr;
}

std::shared_ptr<FontProxy> ProxyCacheController::getFontProxyCopyForID(TUInt32 fontID)
{
    std::lock_guard<std::recursive_mutex> guard(mFontLock);
    const auto found = mFonts.find(fontID);
    // The copy is made under the lock and is not entered in the map.
    return found != mFonts.end() ? found->second->copy() : nullptr;
}

std::shared_ptr<FamilyProxy> ProxyCacheController::getFamilyProxyForID(TUInt32 familyGroupID)
{
    std::lock_guard<std::recursive_mutex> guard(mFamilyLock);
    const auto found = mFamilies.find(familyGroupID);
    return found != mFamilies.end() ? found->second : nullptr;
}

// ---- Keeping items current ----

void ProxyCacheController::fontsDeletedWithIDs(const std::vector<TUInt32>& fontIDs)
{
    // Removes just the cache's own reference: anyone still holding the item keeps it. Families
    // that list these fonts are dealt with by purgeFromFamiliesDeletedFonts.
    std::lock_guard<std::recursive_mutex> guard(mFontLock);
    for (TUInt32 id : fontIDs)
        mFonts.erase(id);
}

void ProxyCacheController::purgeFromFamiliesDeletedFonts(const std::set<TUInt32>& fontIDs)
{
    if (fontIDs.empty())
        return;
    const std::set<TUInt32>& deleted = fontIDs;
    std::vector<std::shared_ptr<FamilyProxy>> families;
    {
        // The families are copied out first, so the map is not locked while their font lists are
        // searched.
        std::lock_guard<std::recursive_mutex> guard(mFamilyLock);
        for (const auto& entry : mFamilies)
            families.push_back(entry.second);
    }
    for (const std::shared_ptr<FamilyProxy>& family : families)
        for (const std::shared_ptr<FontProxy>& font : family->fontsInFamily())
            if (deleted.count(font->coreAgentID()) != 0)
            {
                // One deleted font is enough to flush the whole family, so the search moves on to
                // the next family.
                family->proxyCacheControllerFlushingCacheClearingFonts(true);
                break;
            }
}

void ProxyCacheController::fontAddedWithID(TUInt32 fontID)
{
    {
        std::lock_guard<std::recursive_mutex> guard(mFontLock);
        std::shared_ptr<FontProxy>& slot = mFonts[fontID];
        // A font already cached is left untouched and no fill is asked for.
        if (slot)
            return;
        slot = std::make_shared<FontProxy>(std::weak_ptr<CoreAgentController>(Bridge()));
        slot->setCoreAgentID(fontID);
        slot->setAvailable(true);
    }
    // Asked for after the font lock is released; the new item holds no more than its id and
    // availability until the worker gets to it.
    fillInFontProxies();
}

void ProxyCacheController::flushFontCaches(const std::vector<TUInt32>& fontIDs)
{
    std::lock_guard<std::recursive_mutex> guard(mFontLock);
    for (TUInt32 id : fontIDs)
        if (const auto found = mFonts.find(id); found != mFonts.end())
            found->second->proxyCacheControllerSetToNotCached();
}

std::shared_ptr<FontProxy> ProxyCacheController::FontFor(const GDictionary& change, const char* idKey)
{
    const std::optional<TUInt32> id = IdAt(change, idKey);
    // Gives null both for a change without a usable id and for a font that is not cached, so
    // callers treat the two alike.
    return id ? getFontProxyForID(*id) : nullptr;
}

bool ProxyCacheController::fontUpdated(const GDictionaryPtr& changePtr)
{
    if (!changePtr)
        return false;
    const GDictionary& change = *changePtr;
    const std::optional<TUInt32> id = IdAt(change, kFontIDKey);
    bool refreshFamily = false;
    {
        // Held over the whole list of columns, so another change cannot come between the settings
        // of one font.
        std::lock_guard<std::recursive_mutex> guard(mFontLock);
        const std::shared_ptr<FontProxy> font = FontFor(change, kFontIDKey);
        if (!font)
            return false;
        const GDictValue* columns = change.Get(kChangedColumnsKey);
        if (const std::vector<GDictValue>* names = columns != nullptr ? columns->GetArray() : nullptr)
            for (const GDictValue& entry : *names)
            {
                const std::string* name = entry.GetString();
                if (name == nullptr)
                    continue;
                // Classification, local state and favourite come with their new values and are set
                // directly. A family change is passed over here, and any other name marks the font
                // as not cached. A list of favourite and one unknown name thus does both: sets the
                // favourite and marks the font.
                if (*name == kNewClassificationKey)
                {
                    font->setClassificationID(change.GetUInt32(kNewClassificationKey));
                    refreshFamily = true;
                }
                else if (*name == kNewFontIsLocalKey)
                    font->setAvailable(change.GetBool(kNewFontIsLocalKey));
                else if (*name == kNewIsFavoriteKey)
                {
                    font->setIsFavorite(change.GetBool(kNewIsFavoriteKey));
                    refreshFamily = true;
                }
                else if (*name != kNewFamilyKey)
                    font->proxyCacheControllerSetToNotCached();
            }
    }
    // Done after the font lock is released, since it calls the bridge and then takes the family
    // lock. A failure here does not change the result: the font itself was updated.
    if (refreshFamily)
        if (const std::shared_ptr<CoreAgentController> bridge = Bridge())
        {
            TError error;
            const std::optional<TUInt32> family = bridge->getFamilyGroupIDForFontID(id, &error);
            if (error)
                OrchidraErrors::sharedInstance()->shouldStopErrorAlert(error);
            else if (family)
                familiesUpdatedWithIDs({*family});
        }
    return true;
}

void ProxyCacheController::UpdateAttributeSet(const GDictionary& change, const char* fontKey, const char* idKey,
                                              std::set<TUInt32> (FontAndFamilyBaseProxy::*get)() const,
                                              void (FontAndFamilyBaseProxy::*set)(const std::set<TUInt32>&),
                                              bool& changed)
{
    // Reading the set, changing it and writing it back form one step under the lock, so two
    // changes to the same font cannot overwrite each other.
    std::lock_guard<std::recursive_mutex> guard(mFontLock);
    const std::shared_ptr<FontProxy> font = FontFor(change, fontKey);
    if (!font)
        return;
    const TUInt32 attribute = change.GetUInt32(idKey);
    std::set<TUInt32> ids = ((*font).*get)();
    // Starting from {3, 5}: type 0 with 8 gives {3, 5, 8}, type 1 with 8 gives {8}, and type 2
    // with 5 gives {3}. A missing or unknown type writes the set back as it was.
    switch (change.Get(kChangeTypeKey) != nullptr ? change.Get(kChangeTypeKey)->GetInt64() : -1)
    {
        case 0:
            ids.insert(attribute);
            break;
        case 1:
            ids = {attribute};
            break;
        case 2:
            ids.erase(attribute);
            break;
        default:
            break;
    }
    ((*font).*set)(ids);
    // Only ever raised, not lowered, so a caller can gather the result of many changes in one
    // variable. It says that a cached font was met, even when its set came out the same.
    changed = true;
}

bool ProxyCacheController::fontStylesUpdated(const std::vector<GDictValue>& changes)
{
    bool changed = false;
    // Entries that are not dictionaries are skipped; one change that meets a cached font makes the
    // result true.
    for (const GDictValue& value : changes)
        if (const GDictionaryPtr change = value.GetDictionary())
            UpdateAttributeSet(*change, kStyleFontKey, kStyleIDKey, &FontAndFamilyBaseProxy::styleIDs,
                               &FontAndFamilyBaseProxy::setStyleIDs, changed);
    return changed;
}

bool ProxyCacheController::fontKeywordsUpdated(const GDictionaryPtr& change)
{
    bool changed = false;
    if (!change)
        return changed;
    UpdateAttributeSet(*change, kKeywordFontKey, kKeywordIDKey, &FontAndFamilyBaseProxy::keywordIDs,
                       &FontAndFamilyBaseProxy::setKeywordIDs, changed);
    return changed;
}

bool ProxyCacheController::fontClassificationUpdated(const GDictionaryPtr& change)
{
    if (!change)
        return false;
    std::lock_guard<std::recursive_mutex> guard(mFontLock);
    const std::shared_ptr<FontProxy> font = FontFor(*change, kClassificationFontKey);
    if (font)
        font->setClassificationID(change->GetUInt32(kClassificationIDKey));
    // False tells the caller that the font is not cached and nothing was set.
    return font != nullptr;
}

bool ProxyCacheController::fontFoundryUpdated(const GDictionaryPtr& change)
{
    if (!change)
        return false;
    std::lock_guard<std::recursive_mutex> guard(mFontLock);
    const std::shared_ptr<FontProxy> font = FontFor(*change, kFoundryFontKey);
    if (font)
        font->setFoundryID(change->GetUInt32(kFoundryIDKey));
    return font != nullptr;
}

void ProxyCacheController::fontsActivationStateChanged(const std::vector<GDictValue>& changes)
{
    // One lock for the whole list; FontFor takes it again for each change, which the recursive
    // mutex allows. A change without a mode leaves its font as it is.
    std::lock_guard<std::recursive_mutex> guard(mFontLock);
    for (const GDictValue& value : changes)
        if (const GDictionaryPtr change = value.GetDictionary())
            if (const std::shared_ptr<FontProxy> font = FontFor(*change, kActivationFontKey))
                if (const GDictValue* mode = change->Get(kActivationModeKey))
                    font->setActivationMode(static_cast<TSInt32>(mode->GetInt64()));
}

void ProxyCacheController::familyActivationStateChanged(const std::vector<GDictValue>& changes)
{
    // The change supplies just the family's id; the state is worked out by the family itself. No
    // lock of the cache is held during that call.
    for (const GDictValue& value : changes)
        if (const GDictionaryPtr change = value.GetDictionary())
            if (const std::optional<TUInt32> id = IdAt(*change, kFamilyActivationKey))
                if (const std::shared_ptr<FamilyProxy> family = getFamilyProxyForID(*id))
                    family->recalculateState();
}

void ProxyCacheController::familiesUpdatedWithIDs(const std::vector<TUInt32>& familyGroupIDs)
{
    std::lock_guard<std::recursive_mutex> guard(mFamilyLock);
    // Ids that are not cached are skipped. The families stay in the map and have their fonts
    // flushed.
    for (TUInt32 id : familyGroupIDs)
        if (const auto found = mFamilies.find(id); found != mFamilies.end())
            found->second->proxyCacheControllerFlushingCacheClearingFonts(true);
}

void ProxyCacheController::flushFamilyCache(TUInt32 familyGroupID)
{
    familiesUpdatedWithIDs({familyGroupID});
}

// ---- Selection ----

void ProxyCacheController::fontSelected(const GNotification& notification)
{
    bool filling = false;
    {
        std::lock_guard<std::mutex> guard(mFillStateLock);
        filling = mFillingFonts;
    }
    // With no font pass running there is nothing to break off. An older selection is forgotten and
    // listeners are told at once, so they do not wait for a fill that will not come.
    if (!filling)
    {
        {
            std::lock_guard<std::mutex> guard(mSelectionLock);
            mNewlySelectedFonts.clear();
        }
        mNewSelection.store(false);
        SendMessageToMainThread(kMessage_FontsFilled);
        return;
    }
    TFontProxyList fonts;
    if (notification.userInfo)
    {
        const GDictValue* selected = notification.userInfo->Get(kFontsSelectedOrAllArrayKey);
        // The second key is read only when the first is absent. A first list that is present but
        // holds no usable font counts as an empty selection.
        fonts = FontsFrom(selected != nullptr ? selected : notification.userInfo->Get(kFontsArrayKey));
    }
    // Noted before the move below, after which the list can no longer be asked.
    const bool empty = fonts.empty();
    {
        std::lock_guard<std::mutex> guard(mSelectionLock);
        mNewlySelectedFonts = std::move(fonts);
    }
    // An empty selection does not raise the flag and is answered at once. A filled one raises it
    // after the list is stored, and the running pass then turns to FillInSelectedProxies.
    if (empty)
        SendMessageToMainThread(kMessage_FontsFilled);
    else
        mNewSelection.store(true);
}
