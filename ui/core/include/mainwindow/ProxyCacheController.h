#pragma once

// ProxyCacheController: the process's one font item per font id and one
// family item per family-group id, so that a font is the same object in
// every list, pane and selection. It builds the items of a list query from
// its rows (on the list-query thread), fills their details in batches on a
// worker thread of its own, and keeps them current when the agent reports
// changes (main thread).
//
// Filling. fillInFontProxies asks the worker for a pass over every item
// that is not cached or is marked for refresh: batches of 300 with a 0.1-s
// pause after each, during which the batch lock is given up so a
// synchronous fill (fillFontProxies) can run between two batches. Passes
// wait while a list is built, while a pause is in force (pauses nest; the
// end of the last one starts both fills) and while fonts are being added.
// A call that meets a running pass sends nothing but leaves a mark: the
// worker makes one more pass when the running one ends, so rows built
// meanwhile are filled too. A selection ("Notification_FontSelected")
// during a pass stops it after the current item; the selected fonts are
// filled next, without pauses. "Notification_SelectedFontProxiesLoaded"
// and "Notification_FamilyProxiesLoaded" are posted on the main thread when
// it is idle, coalesced by name.
//
// Locks: each dictionary has its own recursive lock; the font lock is never
// held while the family lock is taken. A list build takes the font lock
// once per chunk of rows (kBuildChunk), not once per row. Fills walk snapshots, so builders
// and changes are not blocked by a fill. prepareToBeDeallocated stops the
// worker (it waits for the worker to leave its loop, after which nothing is
// posted) and then drops the bridge and the items; a second call does
// nothing. Any thread may call unless noted.

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "CoreAgentController.h"
#include "FontProxies.h"
#include "GNotificationCenter.h"
#include "IProxyCache.h"

class ProxyCacheController : public IProxyCache, public std::enable_shared_from_this<ProxyCacheController>
{
public:
    typedef CoreAgentController::TFontDictionary TFontDictionary;
    typedef CoreAgentController::TFamilyDictionary TFamilyDictionary;
    // One batch handed to the bridge; false with the error when it failed.
    typedef std::function<bool(const TFontDictionary&, TError*)> FFontBatchFill;
    typedef std::function<bool(const TFamilyDictionary&, TError*)> FFamilyBatchFill;

    enum EMessage
    {
        kMessage_FillFonts = 120121,
        kMessage_FontsFilled = 120122,
        kMessage_FillFamilies = 120123,
        kMessage_FamiliesFilled = 120124,
        kMessage_Exit = 999999
    };
    static constexpr size_t kFontBatch = 300;
    static constexpr size_t kFamilyBatch = 1000;
    static constexpr unsigned kBatchPauseMs = 100;
    // Rows a list build reads before it takes the font lock for them.
    static constexpr size_t kBuildChunk = 512;

    static const char* const kFontSelectedNotification;
    static const char* const kFontsSelectedOrAllArrayKey;
    static const char* const kFontsArrayKey;
    static const char* const kSelectedFontProxiesLoadedNotification;
    static const char* const kFamilyProxiesLoadedNotification;

    // Starts the worker; the cache observes the selection notification.
    static std::shared_ptr<ProxyCacheController> create(const std::shared_ptr<CoreAgentController>& bridge);
    // Installs create() as the bridge's cache maker.
    static void installAsProxyCacheFactory();
    ~ProxyCacheController() override;

    // IProxyCache
    void prepareToBeDeallocated() override;
    void flushFontCaches(const std::vector<TUInt32>& fontIDs) override;
    void flushFamilyCache(TUInt32 familyGroupID) override;
    std::shared_ptr<FontProxy> getFontProxyForID(TUInt32 fontID) override;
    void pauseFillingInProxies() override;
    void resumeFillingInProxies() override;
    std::vector<std::shared_ptr<FontProxy>> buildFontProxiesWithResultSet(const GSqliteResultset& rows,
                                                                          TUInt32 workgroupID, bool buildFamilies,
                                                                          const GDictionary& uiState,
                                                                          TError* error) override;
    std::vector<std::shared_ptr<FamilyProxy>> buildFamilyProxiesWithResultSet(const GSqliteResultset& rows,
                                                                              TUInt32 workgroupID,
                                                                              TError* error) override;
    TError fillFontProxies(const std::vector<std::shared_ptr<FontProxy>>& fonts) override;
    void fillInFontProxies() override;
    bool fillingInFontProxies() override;

    void fillInFamilyProxies();
    bool fillingInFamilyProxies();
    // Fills the items now on the calling thread; nothing without an abort
    // flag or an error pointer. Stops after an item when the bridge
    // reported an error, at shutdown or when the flag is set.
    void fillFontProxies(const std::vector<std::shared_ptr<FontProxy>>& fonts, size_t maxBatch, unsigned pauseMs,
                         const std::atomic<bool>* abortFlag, TError* error);
    // A copy of the cached item, or null.
    std::shared_ptr<FontProxy> getFontProxyCopyForID(TUInt32 fontID);
    std::shared_ptr<FamilyProxy> getFamilyProxyForID(TUInt32 familyGroupID);

    // Keeping items current (main thread).
    void fontsDeletedWithIDs(const std::vector<TUInt32>& fontIDs) override;
    // Marks every family holding one of the fonts for re-reading (and drops
    // its fonts). Only the fonts each family holds are tested: one that
    // holds none fetches them when it is next used anyway.
    void purgeFromFamiliesDeletedFonts(const std::set<TUInt32>& fontIDs) override;
    void fontAddedWithID(TUInt32 fontID) override;
    // False when the cache holds no item for the font.
    bool fontUpdated(const GDictionaryPtr& change) override;
    bool fontStylesUpdated(const std::vector<GDictValue>& changes) override;
    bool fontClassificationUpdated(const GDictionaryPtr& change) override;
    bool fontFoundryUpdated(const GDictionaryPtr& change) override;
    bool fontKeywordsUpdated(const GDictionaryPtr& change) override;
    void fontsActivationStateChanged(const std::vector<GDictValue>& changes) override;
    void familyActivationStateChanged(const std::vector<GDictValue>& changes) override;
    void familiesUpdatedWithIDs(const std::vector<TUInt32>& familyGroupIDs) override;

    // The selection handler (main thread).
    void fontSelected(const GNotification& notification);

    // The batch fills, for tests that count or hold them; by default the
    // bridge's. Set before filling starts.
    void setFontBatchFill(FFontBatchFill fill);
    void setFamilyBatchFill(FFamilyBatchFill fill);
    bool workerHasExited() const { return mWorkerExited.load(); }

    explicit ProxyCacheController(const std::shared_ptr<CoreAgentController>& bridge);

private:
    void Start();
    void SendMessageToWorkerThread(EMessage message);
    void SendMessageToMainThread(EMessage message);
    void WorkerMain();
    void FillInFontProxiesThreadMethod();
    void FillInFamilyProxiesThreadMethod();
    void FillInSelectedProxies();
    std::shared_ptr<CoreAgentController> Bridge() const;
    // The fonts of a change dictionary's id key, under the font lock.
    std::shared_ptr<FontProxy> FontFor(const GDictionary& change, const char* idKey);
    void UpdateAttributeSet(const GDictionary& change, const char* fontKey, const char* idKey,
                            std::set<TUInt32> (FontAndFamilyBaseProxy::*get)() const,
                            void (FontAndFamilyBaseProxy::*set)(const std::set<TUInt32>&), bool& changed);
    void HandFamilyFonts(TUInt32 familyGroupID, const TFontProxyList& fonts, const GDictionary& uiState);

    std::weak_ptr<CoreAgentController> mBridge;
    FFontBatchFill mFontBatchFill;
    FFamilyBatchFill mFamilyBatchFill;

    std::recursive_mutex mFontLock;
    // Hashed: a refresh looks up every listed id (fills still go in id order).
    std::unordered_map<TUInt32, std::shared_ptr<FontProxy>> mFonts;
    std::recursive_mutex mFamilyLock;
    std::map<TUInt32, std::shared_ptr<FamilyProxy>> mFamilies;

    std::mutex mBatchLock;
    std::mutex mPauseLock;
    TSInt64 mPauseCount = 0;

    // The fill flags and the marks of calls that met a running pass, kept
    // together so a mark cannot slip between a pass's end and its check.
    std::mutex mFillStateLock;
    bool mFillingFonts = false;
    bool mFillingFamilies = false;
    bool mFontFillPending = false;
    bool mFamilyFillPending = false;

    std::atomic<bool> mBuildingFonts{false};
    std::atomic<bool> mBuildingFamilies{false};
    std::atomic<bool> mThreadIsReady{false};
    std::atomic<bool> mShouldExit{false};
    std::atomic<bool> mNewSelection{false};
    std::mutex mSelectionLock;
    TFontProxyList mNewlySelectedFonts;

    std::mutex mMessageLock;
    std::condition_variable mMessageArrived;
    std::vector<EMessage> mMessages;
    std::thread mWorker;
    std::atomic<bool> mWorkerExited{false};
    std::once_flag mShutdown;
};
