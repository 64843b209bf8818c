#pragma once

// GMacOrchidraNotificationHandler: the GUI's receiver of the agent's
// notifications. The SDK calls it on its agent-link thread; there it turns
// each call into plain dictionaries and arrays (GDictionary) and queues the
// matching call of the agent controller for the main thread, never
// waiting. Every queued call, the end of a replication included, goes
// through the one main-thread queue, so the controller sees them in the
// order the agent sent them.
//
// Data-change batches are split by element and type: a batch of
// kRebuildWorldBatchSize records or more only reloads the interface; of
// the attribute-list and family elements only the first record of a batch
// is reported; font-style changes and deleted fonts are gathered and sent
// last, styles first. While the agent asks to ignore data changes, batches
// are dropped; the resume reloads the interface once.
//
// The controller is held weakly: a call queued for a controller that has
// gone does nothing. The flags are touched on the link thread only.
//
// What a queued call carries is released on the link thread: once the main
// thread has run it, it goes back to the handler, and the link thread's next
// call frees it. The main thread so never frees what the link thread
// allocated (glibc then locks the link thread's arena for every block); the
// last calls of a burst are kept until the agent's next notification or the
// handler's end.

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "GDictionary.h"
#include "GOrchidraNotificationHandler.h"

class CoreAgentController;
class GDictionaryArena;

class GMacOrchidraNotificationHandler : public GOrchidraNotificationHandler
{
public:
    // From this size on a batch is not worth splitting.
    static constexpr size_t kRebuildWorldBatchSize = 100;
    // Replication modes from this one on are not the GUI's.
    static constexpr TUInt32 kFirstUnshownReplicationMode = 7;

    explicit GMacOrchidraNotificationHandler(const std::weak_ptr<CoreAgentController>& controller)
        : mController(controller)
    {
    }

    std::shared_ptr<CoreAgentController> getCoreAgentController() const { return mController.lock(); }

    void HandleAgentShutdown(bool changingVault) override;
    void HandleFontActivationChanged(const std::vector<GOrchidraFontActivationInfo>& changes) override;
    void HandleStaticSetActivationChanged(const std::vector<SOrchidraContainerActivationInfo>& changes) override;
    void HandleFamilyGroupActivationChanged(const std::vector<SOrchidraContainerActivationInfo>& changes) override;
    void HandleOnlineStateChanged(bool isOnline) override;
    void HandleLoginStateChanged(bool isLoggedIn, EServerType serverType) override;
    void HandleTressoryLogout(TUInt32 logoutError) override;
    void HandleIgnoreDataChangeNotifications() override;
    void HandleResumeDataChangeNotifications() override;
    void HandleDataChanged(const std::vector<GOrchidraDataChangeInfo>& changes) override;
    void HandleCorruptedFontDetected() override;
    void HandleReplicationProgress(EReplicationMode mode, TUInt32 replicationID, const std::string& message,
                                   TUInt32 stepIndex, TUInt32 numSteps, TUInt32 libraryID,
                                   bool libraryStarting) override;
    void HandleReplicationStopped(EReplicationMode mode, TUInt32 replicationID, TUInt32 error) override;
    void HandleKinseekerIndexingProgress(TUInt32 currentIndex, TUInt32 numFonts) override;
    void HandleOfflineDownloadProgress(TUInt32 currentIndex, TUInt32 numFonts,
                                       const std::string& postscriptName) override;
    void HandleOfflineDownloadFinished(TUInt32 errCode, const std::vector<TUInt32>& nonCompliantFontIDs) override;
    void HandleDisableGoogleFontsStarted() override;
    void HandleDisableGoogleFontsFinished() override;
    void HandleGoogleWebFontsEnabled(bool enabled) override;

    // The primary ids (integer numbers) of the records from start on whose
    // element and type are the given ones; unreadable records are skipped.
    static std::vector<GDictValue> GetPrimaryIDs(const std::vector<GOrchidraDataChangeInfo>& changes, TSInt32 element,
                                                 TSInt32 type, size_t start);
    // The dictionary a "FontFace" update sends.
    static GDictionaryPtr FontUpdateDictionary(const GOrchidraDataChangeInfo& change, TUInt32 fontID);

private:
    typedef std::function<void(CoreAgentController&)> FCall;
    typedef void (CoreAgentController::*FDictionaryMethod)(const GDictionaryPtr&);
    // One call of the controller: most take one dictionary, which needs no
    // function object. A call without a method is the batch's next
    // function object: the main thread reads the batch's calls, so each
    // is kept to half a cache line.
    struct SCall
    {
        FDictionaryMethod method = nullptr;
        GDictionaryPtr value;
    };
    // The link thread adds a call for each record while the main thread
    // runs the batch before: a batch's list lies on lines of its own, so
    // neither thread writes a line the other uses.
    struct alignas(128) TBatch : std::vector<SCall>
    {
        // The calls without a method, in their order.
        std::vector<FCall> functions;
    };
    // What every queued batch refers to, one per handler: the controller,
    // and the batches the main thread has run, for the link thread to free.
    // A queued batch holds it, so the handler may end first; a batch takes
    // one reference to it, not one to the controller's count, which the
    // main thread writes for every record.
    struct alignas(128) SSink
    {
        explicit SSink(const std::weak_ptr<CoreAgentController>& c) : controller(c) {}
        const std::weak_ptr<CoreAgentController> controller;
        std::mutex lock;
        std::vector<std::shared_ptr<TBatch>> spent;
    };

    // Queues the controller's call for the main thread; while a batch is
    // split, the calls gather and go as one queued call, in their order.
    void Send(FCall call);
    void Send(FDictionaryMethod method, GDictionaryPtr value);
    // Queues the calls as one, then frees the batches run meanwhile.
    void Queue(std::shared_ptr<TBatch> batch);
    // The same with the record's secondary id already read (null when it
    // could not be); mayHoldMore false when the record holds no key beyond
    // the common four; made in the arena when one is given.
    static GDictionaryPtr FontUpdateDictionary(const GOrchidraDataChangeInfo& change, TUInt32 fontID,
                                               const TUInt32* newFamily, bool mayHoldMore, GDictionaryArena* arena);
    void HandleOneChange(const std::vector<GOrchidraDataChangeInfo>& changes, size_t index,
                         std::vector<GDictValue>& styles, std::vector<GDictValue>& deletedFonts);
    // A record's common keys as read for its handling.
    struct SChangeFields;
    // The record of an item the lists show (family, favourite, font,
    // library, set, smart set); false, nothing sent, for another element.
    bool HandleItemChange(const std::vector<GOrchidraDataChangeInfo>& changes, size_t index,
                          const SChangeFields& fields, std::vector<GDictValue>& deletedFonts);
    // The record of a relation between items or of what the lists filter by.
    void HandleRelationChange(const SChangeFields& fields, std::vector<GDictValue>& styles);
    // Sends the value to the method of the record's type of change; nothing
    // when its type could not be read.
    void SendByType(const SChangeFields& fields, FDictionaryMethod add, FDictionaryMethod update,
                    FDictionaryMethod remove, const GDictionaryPtr& value);

    const std::weak_ptr<CoreAgentController> mController;
    const std::shared_ptr<SSink> mSink = std::make_shared<SSink>(mController);
    TBatch* mBatchCalls = nullptr;
    // The block a data-change batch's dictionaries are made in, while the
    // batch is handled; the other calls make theirs as usual.
    GDictionaryArena* mBatchArena = nullptr;
    bool mStyleHandled = false;
    bool mKeywordHandled = false;
    bool mFoundryHandled = false;
    bool mClassificationHandled = false;
    bool mFamilyHandled = false;
    bool mFamilyGroupHandled = false;
    bool mIgnoringDataChanges = false;
};
