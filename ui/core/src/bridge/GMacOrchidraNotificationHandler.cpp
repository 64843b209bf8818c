/*
 * Turns the agent's notifications into calls on the CoreAgentController that run on the main
 * thread. A handler packs its arguments into a dictionary, an array or a lambda and passes them to
 * Send, which appends to the open batch or queues a batch of one. HandleDataChanged opens such a
 * batch, sorts its records through HandleOneChange into item and relation changes, and posts the
 * resulting calls together, in order. The handled flags, mBatchCalls and mBatchArena are state of
 * the data-change batch in hand and are set up anew for the next.
 */
#include "GMacOrchidraNotificationHandler.h"

#include "CoreAgentController.h"
#include "GDictionaryArena.h"
#include "GMainThread.h"
#include "GOrchidraColumnID.h"
#include "GOrchidraFacadeConstants.h"

namespace
{
typedef GOrchidraDataChangeInfo TChange;
typedef CoreAgentController C;

// Ids travel as signed 32-bit values, so one above 2147483647 arrives negative: 4294967295 becomes
// -1. A receiver has to cast back to unsigned. The activation handlers below use UInt32 values
// instead.
GDictValue Id(TUInt32 id)
{
    return GDictValue::Int32(static_cast<TSInt32>(id));
}

// A batch's dictionaries are made in its arena, when there is one.
GDictionaryPtr NewDictionary(GDictionaryArena* arena)
{
    return arena != nullptr ? arena->Make() : GDictionary::Make();
}

// Handlers outside a data-change batch pass a null arena and get an ordinary dictionary; those
// inside pass mBatchArena.
GDictionaryPtr Dict(GDictionaryArena* arena, std::initializer_list<std::pair<const char*, GDictValue>> entries)
{
    GDictionaryPtr dictionary = NewDictionary(arena);
    for (const auto& entry : entries)
        dictionary->Set(entry.first, entry.second);
    return dictionary;
}

// The changed keys a "FontFace" update reports, and what each becomes.
struct SChangedKeyRow
{
    // A function rather than the text itself: the table then holds only constants and does not
    // depend on strings of other source files being initialized before it.
    const std::string& (*column)();
    const char* key;
};
// The local static is built on the first call, so the facade's constant is fetched once and
// callers can compare against a lasting reference.
const std::string& SecondaryKey()
{
    static const std::string key = GOrchidraFacadeConstants::GetDataChangeSecondaryKey();
    return key;
}
const std::string& KeysChangedKey()
{
    static const std::string key = GOrchidraFacadeConstants::GetDataChangeKeysChangedKey();
    return key;
}
const std::string& ClassificationColumn()
{
    return GOrchidraColumnID::GetClassificationIdColumnName();
}
const std::string& IsLocalColumn()
{
    return GOrchidraColumnID::GetIsFontLocalColumnName();
}
const std::string& DisplayNameColumn()
{
    return GOrchidraColumnID::GetDisplayNameColumnName();
}
// Translates a changed column into the key under which the controller finds its new value. The
// agent's secondary key stands for the new family id. A column without a row here is not reported
// as changed.
const SChangedKeyRow kChangedKeyRows[] = {
    {&SecondaryKey, "kFontFaceChangeNotification_NewFamilyID"},
    {&ClassificationColumn, "kFontFaceChangeNotification_NewClassificationID"},
    {&IsLocalColumn, "kFontFaceChangeNotification_NewFontIsLocalBool"},
    {&DisplayNameColumn, "kFontFaceChangeNotification_NewDisplayName"},
};

// Shared by the style, keyword, foundry and classification notifications, not only by those about
// a font.
const char* const kChangeTypeKey = "kFontFaceChangeNotification_ChangeType";

// The font-update keys, made once: a key given as a literal is a new text
// for each record, and updates come by the thousand.
const std::string kFontIDKey = "kFontFaceChangeNotification_FontID";
const std::string kNewFamilyIDKey = "kFontFaceChangeNotification_NewFamilyID";
const std::string kOldFamilyIDKey = "kFontFaceChangeNotification_OldFamilyID";
const std::string kNewClassificationIDKey = "kFontFaceChangeNotification_NewClassificationID";
const std::string kNewFontIsLocalKey = "kFontFaceChangeNotification_NewFontIsLocalBool";
const std::string kChangedColArrayKey = "kFontFaceChangeNotification_ChangedColArray";
}  // namespace

// Takes the batch over and posts it as one main-thread call, so its calls keep their order and no
// other posted call runs between them unless one of them lets the queue run. The posted lambda
// holds the sink, not this handler, and so touches none of the handler's members. Without a main
// thread the calls are dropped.
void GMacOrchidraNotificationHandler::Queue(std::shared_ptr<TBatch> batch)
{
    if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared())
        (void)mainThread->Post(
            [sink = mSink, batch = std::move(batch)]() mutable
            {
                // One reference for the whole batch; a call finds the
                // controller gone once nothing else holds it.
                if (const std::shared_ptr<CoreAgentController> controller = sink->controller.lock())
                {
                    // Function calls are stored apart from the entries: an entry without a method
                    // stands for the next unused function. For the entries method, none, method,
                    // none, the second runs functions[0] and the fourth functions[1]. The index
                    // must therefore advance only on entries without a method.
                    size_t function = 0;
                    for (const SCall& call : *batch)
                    {
                        // Tested before each call, because the call just made may have released
                        // the last reference held elsewhere. The rest of the batch is then
                        // skipped.
                        if (controller.use_count() == 1)
                            break;
                        if (call.method != nullptr)
                            ((*controller).*call.method)(call.value);
                        else
                            batch->functions[function++](*controller);
                    }
                }
                // The spent batch goes back to the sink instead of being freed on the main thread;
                // the next Queue call frees it on its own thread. This also happens when the
                // controller was already gone.
                std::lock_guard<std::mutex> guard(sink->lock);
                sink->spent.push_back(std::move(batch));
            });
    // Freed outside the lock, after the new batch is on its way.
    std::vector<std::shared_ptr<TBatch>> spent;
    {
        // Only the swap is done under the lock, so the main thread never waits here for
        // dictionaries to be freed.
        std::lock_guard<std::mutex> guard(mSink->lock);
        spent.swap(mSink->spent);
    }
}

// Takes calls that do not fit the one-dictionary form, such as those with an array or no argument.
// With no batch open it makes one for this call alone and queues it at once.
void GMacOrchidraNotificationHandler::Send(FCall call)
{
    TBatch* batch = mBatchCalls;
    std::shared_ptr<TBatch> alone;
    if (batch == nullptr)
        batch = (alone = std::make_shared<TBatch>()).get();
    // The entry without a method and the function must be added as a pair: Queue counts such
    // entries to find the matching function.
    batch->emplace_back();
    batch->functions.push_back(std::move(call));
    if (alone)
        Queue(std::move(alone));
}

// The form for a controller method that takes one dictionary. Method and value sit in the entry
// itself, so no std::function has to be made per record.
void GMacOrchidraNotificationHandler::Send(FDictionaryMethod method, GDictionaryPtr value)
{
    // A batch's calls are made in place: a batch sends one per record.
    if (mBatchCalls != nullptr)
    {
        // The reference holds only until the batch grows again, so the entry is filled right away.
        SCall& made = mBatchCalls->emplace_back();
        made.method = method;
        made.value = std::move(value);
        return;
    }
    auto alone = std::make_shared<TBatch>();
    alone->push_back({method, std::move(value)});
    Queue(std::move(alone));
}

void GMacOrchidraNotificationHandler::HandleAgentShutdown(bool changingVault)
{
    Send([changingVault](C& c) { c.handleCoreAgentShutdown(changingVault); });
}

// The whole list goes out as one call with an array of small dictionaries, in the order of the
// changes.
void GMacOrchidraNotificationHandler::HandleFontActivationChanged(
    const std::vector<GOrchidraFontActivationInfo>& changes)
{
    std::vector<GDictValue> array;
    array.reserve(changes.size());
    for (const GOrchidraFontActivationInfo& change : changes)
        array.push_back(GDictValue::Dictionary(
            Dict(nullptr, {{"kFontActivation_FontIDKey", GDictValue::UInt32(change.fontID)},
                           {"kFontActivation_ActivationKey", GDictValue::Int32(change.activationMode)}})));
    Send([array = std::move(array)](C& c) { c.handleCoreAgentFontActivation(array); });
}

// Unlike the font and family handlers this sends one dictionary, keyed by the container id as
// decimal text: container 42 with state 1 becomes the entry "42" with value 1.
void GMacOrchidraNotificationHandler::HandleStaticSetActivationChanged(
    const std::vector<SOrchidraContainerActivationInfo>& changes)
{
    GDictionaryPtr states = GDictionary::Make();
    for (const SOrchidraContainerActivationInfo& change : changes)
        states->Set(std::to_string(change.containerID), GDictValue::Int32(change.activationState));
    Send(&C::handleCoreAgentStaticSetActivation, states);
}

void GMacOrchidraNotificationHandler::HandleFamilyGroupActivationChanged(
    const std::vector<SOrchidraContainerActivationInfo>& changes)
{
    std::vector<GDictValue> array;
    array.reserve(changes.size());
    for (const SOrchidraContainerActivationInfo& change : changes)
        array.push_back(GDictValue::Dictionary(
            Dict(nullptr, {{"kFamilyActivation_FamilyIDKey", GDictValue::UInt32(change.containerID)},
                           {"kFamilyActivation_ActivationKey", GDictValue::Int32(change.activationState)}})));
    Send([array = std::move(array)](C& c) { c.handleCoreAgentFamilyActivation(array); });
}

void GMacOrchidraNotificationHandler::HandleOnlineStateChanged(bool isOnline)
{
    Send(&C::handleOnlineStateChangeNotification,
         Dict(nullptr, {{"kOnlineStateChange_StateBooleanKey", GDictValue::Bool(isOnline)}}));
}

void GMacOrchidraNotificationHandler::HandleLoginStateChanged(bool, EServerType) {}

void GMacOrchidraNotificationHandler::HandleTressoryLogout(TUInt32 logoutError)
{
    Send([logoutError](C& c) { c.handleTressoryLogoutNotification(logoutError); });
}

// While the flag is set HandleDataChanged drops its batches; they are not kept for later. Other
// notifications still go through.
void GMacOrchidraNotificationHandler::HandleIgnoreDataChangeNotifications()
{
    mIgnoringDataChanges = true;
}

// The changes dropped in the meantime cannot be replayed, so the controller is told to rebuild
// everything. The flag is cleared first, so batches from here on are handled again.
void GMacOrchidraNotificationHandler::HandleResumeDataChangeNotifications()
{
    mIgnoringDataChanges = false;
    Send([](C& c) { c.handleRebuildWorldNotification(); });
}

void GMacOrchidraNotificationHandler::HandleCorruptedFontDetected()
{
    Send([](C& c) { c.handleCorruptFontDetectedNotification(); });
}

// Modes from kFirstUnshownReplicationMode upwards are not reported. The comparison is made
// unsigned, so a negative mode value would count as a very large one and be dropped as well.
void GMacOrchidraNotificationHandler::HandleReplicationProgress(EReplicationMode mode, TUInt32 replicationID,
                                                                const std::string& message, TUInt32 stepIndex,
                                                                TUInt32 numSteps, TUInt32 libraryID,
                                                                bool libraryStarting)
{
    // A stopped replication's late progress is dropped.
    if (static_cast<TUInt32>(mode) >= kFirstUnshownReplicationMode || IsReplicationFinished(replicationID))
        return;
    Send(&C::handleReplicationProgressNotification,
         Dict(nullptr, {{"ReplicationMode", GDictValue::Int32(static_cast<TSInt32>(mode))},
                        {"kReplicationID", GDictValue::Int32(static_cast<TSInt32>(replicationID))},
                        {"ReplicationMessage", GDictValue::String(message)},
                        {"ReplicationStep", GDictValue::UInt32(stepIndex)},
                        {"ReplicationNumSteps", GDictValue::UInt32(numSteps)},
                        {"ReplicationLibraryIDKey", GDictValue::UInt32(libraryID)},
                        {"ReplicationLibraryStarting", GDictValue::Bool(libraryStarting)}}));
}

void GMacOrchidraNotificationHandler::HandleReplicationStopped(EReplicationMode mode, TUInt32 replicationID,
                                                               TUInt32 error)
{
    GDictionaryPtr stopped =
        Dict(nullptr, {{"ReplicationMode", GDictValue::Int32(static_cast<TSInt32>(mode))},
                       {"kReplicationID", GDictValue::Int32(static_cast<TSInt32>(replicationID))}});
    // The error key is added only for a nonzero code for which an error object could be made. A
    // receiver must be ready to find it missing.
    if (error != 0)
        if (const OrchidraErrors::TError made = OrchidraErrors::createCoreAgentErrorWithCode(error))
            stopped->Set("kCoreAgentNotificationErrorKey", GDictValue::Object(*made));
    // The same queue as the progress: the end never overtakes it.
    if (static_cast<TUInt32>(mode) < kFirstUnshownReplicationMode)
        Send(&C::handleReplicationFinishedNotification, stopped);
}

void GMacOrchidraNotificationHandler::HandleKinseekerIndexingProgress(TUInt32 currentIndex, TUInt32 numFonts)
{
    // A total of zero is the signal that indexing has stopped, whatever the current index says.
    // Index 3 of 10 fonts is progress; index 3 of 0 fonts is the stop.
    if (numFonts == 0)
    {
        Send([](C& c) { c.handleKinseekerIndexingStoppedNotification(); });
        return;
    }
    Send(&C::handleKinseekerIndexingProgressNotification,
         Dict(nullptr, {{"kKinseekerNotification_CurrentIndex", GDictValue::UInt32(currentIndex)},
                        {"kKinseekerNotification_NumFonts", GDictValue::UInt32(numFonts)}}));
}

void GMacOrchidraNotificationHandler::HandleOfflineDownloadProgress(TUInt32, TUInt32, const std::string&) {}

void GMacOrchidraNotificationHandler::HandleOfflineDownloadFinished(TUInt32, const std::vector<TUInt32>&) {}

void GMacOrchidraNotificationHandler::HandleDisableGoogleFontsStarted()
{
    Send([](C& c) { c.handleDisableGoogleFontsStartedNotification(); });
}

void GMacOrchidraNotificationHandler::HandleDisableGoogleFontsFinished()
{
    Send([](C& c) { c.handleDisableGoogleFontsFinishedNotification(); });
}

void GMacOrchidraNotificationHandler::HandleGoogleWebFontsEnabled(bool enabled)
{
    Send(&C::handleGoogleWebFontsEnabledChangeNotification,
         Dict(nullptr, {{"kGoogleWebFontsEnabledStateChange_StateBooleanKey", GDictValue::Bool(enabled)}}));
}

// Collects the ids of the records from start onwards that have the given element and type, in
// their order and with repeats kept. This lets the first family-group record of a batch speak for
// later ones of its type.
std::vector<GDictValue> GMacOrchidraNotificationHandler::GetPrimaryIDs(const std::vector<TChange>& changes,
                                                                       TSInt32 element, TSInt32 type, size_t start)
{
    std::vector<GDictValue> ids;
    for (size_t i = start; i < changes.size(); ++i)
    {
        TUInt32 id = 0;
        TChange::EDataChangeType changeType;
        TChange::EDataChangeElement changeElement;
        // The getters return 0 on success. A record with an unreadable field is passed over and
        // the search goes on.
        if (changes[i].GetDataChangePrimaryID(id) != 0 || changes[i].GetTypeOfChange(changeType) != 0 ||
            changes[i].GetChangedElement(changeElement) != 0)
            continue;
        if (changeElement == element && changeType == type)
            ids.push_back(Id(id));
    }
    return ids;
}

// Whether the record holds the key: most updates carry few of the keys
// asked for, and a failed read of the record logs its check line.
static bool Holds(const TChange& change, const std::string& key)
{
    // A change without a record holds no key, and the null test has to come before the look-up.
    return change.GetRecord() && change.GetRecord()->GetValuePtrForKey(key) != nullptr;
}

// For a single change outside the batch path: it reads the family id itself, looks for the
// optional keys too and uses no arena. HandleItemChange calls the longer overload with the fields
// it has already read.
GDictionaryPtr GMacOrchidraNotificationHandler::FontUpdateDictionary(const TChange& change, TUInt32 fontID)
{
    TUInt32 family = 0;
    const bool familyRead = change.GetDataChangeSecondaryID(family) == 0;
    return FontUpdateDictionary(change, fontID, familyRead ? &family : nullptr, true, nullptr);
}

// Builds the update from what the record really holds: a missing or unreadable value leaves its
// key out instead of giving 0. A null newFamily means the family id could not be read.
GDictionaryPtr GMacOrchidraNotificationHandler::FontUpdateDictionary(const TChange& change, TUInt32 fontID,
                                                                     const TUInt32* newFamily, bool mayHoldMore,
                                                                     GDictionaryArena* arena)
{
    GDictionaryPtr update = NewDictionary(arena);
    update->Set(kFontIDKey, Id(fontID));
    if (newFamily != nullptr)
        update->Set(kNewFamilyIDKey, Id(*newFamily));
    // A record of only the common keys holds none of the others.
    if (!mayHoldMore)
        return update;
    // One variable serves the three reads below. This is sound because it is used only after a
    // read that succeeded, so a value from an earlier key cannot slip into a later one.
    TUInt32 value = 0;
    const std::string& oldFamily = GOrchidraColumnID::GetFamilyGroupIDColumnName();
    if (Holds(change, oldFamily) && change.GetDataChangeValueForKey(oldFamily, value) == 0)
        update->Set(kOldFamilyIDKey, Id(value));
    const std::string& classification = GOrchidraColumnID::GetClassificationIdColumnName();
    if (Holds(change, classification) && change.GetDataChangeValueForKey(classification, value) == 0)
        update->Set(kNewClassificationIDKey, Id(value));
    const std::string& isLocal = GOrchidraColumnID::GetIsFontLocalColumnName();
    // Only the value 1 counts as local; any other number gives false.
    if (Holds(change, isLocal) && change.GetDataChangeValueForKey(isLocal, value) == 0)
        update->Set(kNewFontIsLocalKey, GDictValue::Bool(value == 1));
    // Names the columns that changed, as the controller's keys. A list of the classification
    // column and one unknown column gives an array with just
    // kFontFaceChangeNotification_NewClassificationID. If no column is known the array is set but
    // empty; if the record lists none, the key is left out.
    std::vector<std::string> keys;
    if (Holds(change, KeysChangedKey()) && change.GetDataChangeKeysChanged(keys) == 0 && !keys.empty())
    {
        std::vector<GDictValue> changed;
        for (const std::string& key : keys)
            for (const SChangedKeyRow& row : kChangedKeyRows)
                if (key == row.column())
                {
                    changed.push_back(GDictValue::String(row.key));
                    // Leaves only the search through the table, so one changed column adds at most
                    // one entry.
                    break;
                }
        update->Set(kChangedColArrayKey, GDictValue::Array(std::move(changed)));
    }
    return update;
}

// Handles one batch in steps whose order matters: drop it if changes are ignored, reset the
// per-batch flags, give up on detail if it is too large, then open the call batch, walk the
// records, add the gathered arrays and queue the lot.
void GMacOrchidraNotificationHandler::HandleDataChanged(const std::vector<TChange>& changes)
{
    if (mIgnoringDataChanges)
        return;
    // Without this reset a kind reported in one batch would stay silent in the following ones.
    mStyleHandled = mKeywordHandled = mFoundryHandled = mClassificationHandled = mFamilyHandled = mFamilyGroupHandled =
        false;
    // From this size on the records are not looked at; one rebuild stands in for them. No call
    // batch is open yet, so Send queues the rebuild by itself.
    if (changes.size() >= kRebuildWorldBatchSize)
    {
        Send([](C& c) { c.handleRebuildWorldNotification(); });
        return;
    }
    // One queued call for the whole batch: the main thread's queue is
    // taken once per batch, not once per record.
    auto calls = std::make_shared<TBatch>();
    // One entry per record plus the two gathered calls at the end: 5 records reserve 7 entries. It
    // is an estimate, not a limit, as an added font set sends two calls and other records none.
    calls->reserve(changes.size() + 2);
    // From here until it is set back to null, Send appends to this batch instead of posting.
    mBatchCalls = calls.get();
    // One block for the batch's dictionaries: a batch makes one per record.
    GDictionaryArena arena(changes.size() + 2);
    // The arena is a local, so the member pointing to it must be cleared on leaving the function,
    // by whichever way. The assignment in the initializer yields the member itself, which binds to
    // the reference, so the destructor resets mBatchArena.
    struct SArenaInUse
    {
        GDictionaryArena*& inUse;
        ~SArenaInUse() { inUse = nullptr; }
    } const arenaInUse{mBatchArena = &arena};
    // Font styles and deleted fonts are gathered over the whole batch and sent as one call each
    // after the loop. The controller therefore hears of deletions after the batch's adds and
    // updates, whatever their place among the records.
    std::vector<GDictValue> styles;
    std::vector<GDictValue> deletedFonts;
    for (size_t i = 0; i < changes.size(); ++i)
    {
        // A batch the link has just read is in the caches, an older one
        // is not: the record after next is fetched while this one is
        // handled. A record of a few keys is one block.
        if (i + 2 < changes.size())
            if (const GKVTree* ahead = changes[i + 2].GetRecord().get())
            {
                // Unrolled: a loop per record costs more than the fetches.
#pragma GCC unroll 16
                for (size_t line = 0; line < sizeof(GKVTree); line += 64)
                    __builtin_prefetch(reinterpret_cast<const char*>(ahead) + line);
            }
        HandleOneChange(changes, i, styles, deletedFonts);
    }
    if (!styles.empty())
        Send([styles = std::move(styles)](C& c) { c.handleFontStyleChangeNotification(styles); });
    if (!deletedFonts.empty())
        Send(&C::handleFontsDeletedChangeNotification,
             Dict(mBatchArena,
                  {{"kFontFaceChangeNotification_ArrayOfFontIDsDeleted", GDictValue::Array(std::move(deletedFonts))}}));
    // Must be cleared before the batch is handed over: a later Send would otherwise write into
    // entries that the main thread is reading or that are already freed.
    mBatchCalls = nullptr;
    // Records can all be unreadable or of kinds that send nothing; then the main thread is not
    // woken.
    if (!calls->empty())
        Queue(std::move(calls));
}

// A record's common keys, each with whether it could be read; the type of
// an unreadable one counts as an add, its ids as 0.
struct GMacOrchidraNotificationHandler::SChangeFields
{
    TChange::EDataChangeElement element = TChange::kDataChangeElement_FamilyGroup;
    bool typeRead = false;
    TChange::EDataChangeType type = TChange::kDataChangeType_Add;
    bool idRead = false;
    TUInt32 id = 0;
    bool secondaryRead = false;
    TUInt32 secondary = 0;
    // The number of keys beyond the common ones. Zero lets a font update skip its look-ups for the
    // optional columns.
    size_t otherKeys = 0;

    // One pass reads the common keys; a key it could not read is asked of
    // its getter, which logs why, in the getters' order. False when the
    // element cannot be read: the record is dropped.
    static bool Read(const TChange& change, SChangeFields& fields)
    {
        TChange::SCommonFields common;
        change.ReadCommonFields(common);
        // The getter is asked only when the quick pass failed, and it writes into the same field,
        // so the lines below need not know which of the two supplied the value.
        if (!common.elementRead && change.GetChangedElement(common.element) != 0)
            return false;
        fields.element = common.element;
        fields.typeRead = common.typeRead || change.GetTypeOfChange(common.type) == 0;
        // After a failed read the default replaces whatever is left in the common field. Code for
        // which a made-up add would be wrong has to test typeRead as well.
        fields.type = fields.typeRead ? common.type : TChange::kDataChangeType_Add;
        fields.idRead = common.primaryRead || change.GetDataChangePrimaryID(common.primary) == 0;
        fields.id = fields.idRead ? common.primary : 0;
        fields.secondaryRead = common.secondaryRead || change.GetDataChangeSecondaryID(common.secondary) == 0;
        fields.secondary = fields.secondaryRead ? common.secondary : 0;
        fields.otherKeys = common.otherKeys;
        return true;
    }

    // Made only by the elements that report it: most records do not.
    GDictValue TypeValue() const { return GDictValue::Int32(static_cast<TSInt32>(type)); }
};

// Whether this is the batch's first record of a kind that is reported once
// per batch.
static bool FirstOfBatch(bool& handled)
{
    const bool first = !handled;
    handled = true;
    return first;
}

// Each readable record goes to HandleItemChange first. It returns false only for elements it has
// no case for, and those go on to HandleRelationChange. A record it knows but chooses not to
// report still returns true and ends there.
void GMacOrchidraNotificationHandler::HandleOneChange(const std::vector<TChange>& changes, size_t index,
                                                      std::vector<GDictValue>& styles,
                                                      std::vector<GDictValue>& deletedFonts)
{
    SChangeFields fields;
    if (!SChangeFields::Read(changes[index], fields))
        return;
    if (!HandleItemChange(changes, index, fields, deletedFonts))
        HandleRelationChange(fields, styles);
}

// Picks the controller method by type; whatever is neither an add nor an update counts as a
// removal. With an unreadable type nothing is sent, as the field would then wrongly say add.
void GMacOrchidraNotificationHandler::SendByType(const SChangeFields& fields, FDictionaryMethod add,
                                                 FDictionaryMethod update, FDictionaryMethod remove,
                                                 const GDictionaryPtr& value)
{
    if (!fields.typeRead)
        return;
    Send(fields.type == TChange::kDataChangeType_Add      ? add
         : fields.type == TChange::kDataChangeType_Update ? update
                                                          : remove,
         value);
}

// Gets the whole list and not just its record, because a family-group record gathers the ids of
// later records too.
bool GMacOrchidraNotificationHandler::HandleItemChange(const std::vector<TChange>& changes, size_t index,
                                                       const SChangeFields& fields,
                                                       std::vector<GDictValue>& deletedFonts)
{
    const TChange& change = changes[index];
    switch (fields.element)
    {
        case TChange::kDataChangeElement_FamilyGroup:
            // The type is tested before the flag, so a record with an unreadable type does not use
            // up the batch's one report. With group adds for ids 5 and 7 in a batch, the first
            // sends both ids and the second sends nothing.
            if (fields.typeRead && FirstOfBatch(mFamilyGroupHandled))
                SendByType(fields, &C::handleFamilyAddedChangeNotification, &C::handleFamilyUpdatedChangeNotification,
                           &C::handleFamilyDeletedChangeNotification,
                           Dict(mBatchArena,
                                {{"kFamilyGroupChangeNotification_FamilyGroupID",
                                  GDictValue::Array(GetPrimaryIDs(changes, fields.element, fields.type, index))}}));
            break;
        case TChange::kDataChangeElement_Favorite:
        {
            // Without the font id there is nothing to update; sending 0 would name a font that was
            // not meant.
            if (!fields.idRead)
                break;
            // A deleted favourite record means the font is no longer a favourite, so the value is
            // not read then. A failed read also leaves false. The result is sent as an ordinary
            // font update whose only changed column is the favourite flag.
            bool favorite = false;
            TUInt32 value = 0;
            if (fields.type != TChange::kDataChangeType_Delete &&
                change.GetDataChangeValueForKey(GOrchidraColumnID::GetFontIsFavoriteColumnName(), value) == 0)
                favorite = value != 0;
            Send(&C::handleFontUpdatedChangeNotification,
                 Dict(mBatchArena,
                      {{"kFontFaceChangeNotification_FontID", Id(fields.id)},
                       {"kFontFaceChangeNotification_NewIsFavorite", GDictValue::Bool(favorite)},
                       {"kFontFaceChangeNotification_ChangedColArray",
                        GDictValue::Array({GDictValue::String("kFontFaceChangeNotification_NewIsFavorite")})}}));
            break;
        }
        case TChange::kDataChangeElement_FontFace:
            // An unreadable type is stored as an add, so without this test such a record would
            // announce a new font.
            if (!fields.typeRead)
                break;
            // The secondary id is the font's family. An add always carries it, as 0 if it could
            // not be read, while an update leaves the key out in that case. Deletions are only
            // noted here and sent by HandleDataChanged.
            if (fields.type == TChange::kDataChangeType_Add)
                Send(&C::handleFontAddedChangeNotification,
                     Dict(mBatchArena, {{"kFontFaceChangeNotification_FontID", Id(fields.id)},
                                        {"kFontFaceChangeNotification_NewFamilyID", Id(fields.secondary)}}));
            else if (fields.type == TChange::kDataChangeType_Update)
                Send(&C::handleFontUpdatedChangeNotification,
                     FontUpdateDictionary(change, fields.id, fields.secondaryRead ? &fields.secondary : nullptr,
                                          fields.otherKeys > 0, mBatchArena));
            else
                deletedFonts.push_back(Id(fields.id));
            break;
        case TChange::kDataChangeElement_FontWorkgroup:
            SendByType(fields, &C::handleWorkgroupAddNotification, &C::handleWorkgroupChangeNotification,
                       &C::handleWorkgroupDeleteNotification,
                       Dict(mBatchArena, {{"kWorkgroupChangeNotification_WorkgroupID", Id(fields.id)}}));
            break;
        case TChange::kDataChangeElement_FontSet:
        {
            // Shared by both calls below. The workgroup is told of a change for any type, even an
            // unreadable one; only a type really read as an add also reports a new set, and it
            // does so second.
            const GDictionaryPtr set =
                Dict(mBatchArena, {{"kStaticSetChangeNotification_SetID", Id(fields.id)},
                                   {"kStaticSetChangeNotification_WorkgroupID", Id(fields.secondary)}});
            Send(&C::handleSetsInWorkgroupChangedNotification, set);
            if (fields.typeRead && fields.type == TChange::kDataChangeType_Add)
                Send(&C::handleTopLevelSetCreatedNotification, set);
            break;
        }
        case TChange::kDataChangeElement_FontSmartSet:
            SendByType(fields, &C::handleSmartSetAddedNotification, &C::handleSmartSetChangedNotification,
                       &C::handleSmartSetDeletedNotification,
                       Dict(mBatchArena, {{"kFontFaceSmartSetChangeNotification_SmartSetID", Id(fields.id)},
                                          {"kFontFaceSmartSetChangeNotification_WorkgroupID", Id(fields.secondary)}}));
            break;
        default:
            return false;
    }
    return true;
}

// Covers the links between items and the kinds reported once per batch. Where a case does not test
// typeRead or idRead, an unreadable type goes out as an add and an unreadable id as 0. Elements
// without a case are ignored.
void GMacOrchidraNotificationHandler::HandleRelationChange(const SChangeFields& fields, std::vector<GDictValue>& styles)
{
    switch (fields.element)
    {
        // Only the set's id is passed on, so the receiver learns which set changed but not which
        // font.
        case TChange::kDataChangeElement_FontFaceSet:
            Send(&C::handleFontSetRelationshipChangeNotification,
                 Dict(mBatchArena, {{"kFontFaceSetChangeNotification_SetID", Id(fields.secondary)}}));
            break;
        case TChange::kDataChangeElement_FontFaceWorkgroup:
            Send(&C::handleFontWorkgroupRelationshipChangeNotification,
                 Dict(mBatchArena, {{"kFontFaceWorkgroupChangeNotification_FontID", Id(fields.id)},
                                    {"kFontFaceWorkgroupChangeNotification_WorkgroupID", Id(fields.secondary)}}));
            break;
        // One call per batch, with the type of the first style record; later style records send
        // nothing. Keywords, foundries and classifications below follow the same pattern, each
        // with its own flag.
        case TChange::kDataChangeElement_FontStyle:
            if (FirstOfBatch(mStyleHandled))
                Send(&C::handleStyleChangeNotification, Dict(mBatchArena, {{kChangeTypeKey, fields.TypeValue()}}));
            break;
        case TChange::kDataChangeElement_FontKeyword:
            if (FirstOfBatch(mKeywordHandled))
                Send(&C::handleKeywordChangeNotification, Dict(mBatchArena, {{kChangeTypeKey, fields.TypeValue()}}));
            break;
        case TChange::kDataChangeElement_FontFoundry:
            if (FirstOfBatch(mFoundryHandled))
                Send(&C::handleFoundryChangeNotification, Dict(mBatchArena, {{kChangeTypeKey, fields.TypeValue()}}));
            break;
        case TChange::kDataChangeElement_FontClassification:
            if (FirstOfBatch(mClassificationHandled))
                Send(&C::handleClassificationChangeNotification,
                     Dict(mBatchArena, {{kChangeTypeKey, fields.TypeValue()}}));
            break;
        case TChange::kDataChangeElement_FontFamily:
            if (FirstOfBatch(mFamilyHandled))
                Send(&C::handleFamilyChangeNotification,
                     Dict(mBatchArena, {{"kFamilyChangeNotification_FamilyID", Id(fields.id)}}));
            break;
        // Noted here and sent by HandleDataChanged as a single array, unlike the font keywords
        // below, which make one call per record.
        case TChange::kDataChangeElement_FontFaceStyle:
            styles.push_back(GDictValue::Dictionary(
                Dict(mBatchArena, {{"kFontFaceStyleChangeNotification_FontID", Id(fields.id)},
                                   {"kFontFaceStyleChangeNotification_StyleID", Id(fields.secondary)},
                                   {kChangeTypeKey, fields.TypeValue()}})));
            break;
        case TChange::kDataChangeElement_FontFaceKeyword:
            Send(&C::handleFontKeywordChangeNotification,
                 Dict(mBatchArena, {{"kFontFaceKeywordChangeNotification_FontID", Id(fields.id)},
                                    {"kFontFaceKeywordChangeNotification_KeywordID", Id(fields.secondary)},
                                    {kChangeTypeKey, fields.TypeValue()}}));
            break;
        case TChange::kDataChangeElement_FontWorkgroupUser:
            Send(&C::handleWorkgroupUserChangeNotification,
                 Dict(mBatchArena, {{"kWorkgroupUserChangeNotification_WorkgroupID", Id(fields.id)},
                                    {"kWorkgroupUserChangeNotification_UserID", Id(fields.secondary)}}));
            break;
        // Passes on no ids: a changed permission is answered with a full rebuild.
        case TChange::kDataChangeElement_FontWorkgroupUserPermissions:
            Send([](C& c) { c.handleRebuildWorldNotification(); });
            break;
        case TChange::kDataChangeElement_FontFaceFoundry:
            // A removed foundry link is not reported. The typeRead test is needed besides the type
            // itself, because an unreadable type reads as an add and would pass. The
            // classification case below keeps the same rule.
            if (fields.typeRead && fields.type != TChange::kDataChangeType_Delete)
                Send(&C::handleFontFoundryChangeNotification,
                     Dict(mBatchArena, {{"kFontFaceFoundryChangeNotification_FontID", Id(fields.id)},
                                        {"kFontFaceFoundryChangeNotification_FoundryID", Id(fields.secondary)},
                                        {kChangeTypeKey, fields.TypeValue()}}));
            break;
        case TChange::kDataChangeElement_FontFaceClassification:
            if (fields.typeRead && fields.type != TChange::kDataChangeType_Delete)
                Send(&C::handleFontClassificationChangeNotification,
                     Dict(mBatchArena,
                          {{"kFontFaceClassificationChangeNotification_FontID", Id(fields.id)},
                           {"kFontFaceClassificationChangeNotification_ClassificationID", Id(fields.secondary)},
                           {kChangeTypeKey, fields.TypeValue()}}));
            break;
        default:
            break;
    }
}
