/*
 * Lets the attributes pane run without an agent or a window. AttributePaneTest makes the
 * controller on a FakeAttributeHost and a FakeAttributesView: the controller takes lists, cached
 * fonts and the selection from the host, and its requests are recorded there in the order they
 * arrive. The pane also works on background threads, so the host guards its data with locks and
 * atomics, while the view has plain fields. A test therefore changes something, calls Drain, and
 * only then compares the view and the recorded requests.
 */
#pragma once

// Fakes of the info layer's tests: the attributes pane's bridge and main
// window (a fake item cache of font items, attribute lists, recorded
// requests), its view, a scripted dialog-suppression store, and item
// makers.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "AttributeInfoController.h"
#include "CoreErrorCodes.h"
#include "GWaitable.h"
#include "IDialogSuppression.h"
#include "UiTestSupport.h"

// The name follows from the ID, so MakeFont(7) is "Font-7". The font is not put into the host's
// cache: a test that wants it found by ID also calls Cache, even when cached is true.
inline std::shared_ptr<FontProxy> MakeFont(TUInt32 id, std::set<TUInt32> keywords = {}, std::set<TUInt32> styles = {},
                                           TUInt32 classification = 0, TUInt32 foundry = 0, bool cached = true)
{
    auto font = std::make_shared<FontProxy>();
    font->setCoreAgentID(id);
    font->setKeywordIDs(keywords);
    font->setStyleIDs(styles);
    font->setClassificationID(classification);
    font->setFoundryID(foundry);
    font->setPostScriptName("Font-" + std::to_string(id));
    font->setCached(cached);
    return font;
}

// The template argument decides the kind of the attribute. The result is handed out as the base
// type, so calls can stand side by side in one attribute list.
template <typename TProxy>
std::shared_ptr<AttributeProxy> MakeAttribute(TUInt32 id, const std::string& name, bool locked = false)
{
    auto item = std::make_shared<TProxy>();
    item->setAttributeID(id);
    item->setName(name);
    item->setLocked(locked);
    return item;
}

// Plays both the bridge to the agent and the main window. Nothing is sent anywhere: adds and
// renames change the lists kept here, and other requests are recorded only.
class FakeAttributeHost : public IAttributeInfoHost
{
public:
    struct SRequest
    {
        // Decides which other fields are filled. Font and workgroup IDs belong to "assign",
        // "remove" and "revert", while type stays -1 for everything but "revert".
        std::string kind;  // "assign", "remove", "revert", "add", "rename", "delete"
        TUInt32 attributeID = 0;
        std::string name;
        std::vector<TUInt32> fontIDs;
        TUInt32 workgroupID = 0;
        TSInt32 type = -1;
    };

    // ---- Set-up (test thread) ----
    void SetList(TSInt32 type, TAttributeList list)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mLists[type] = std::move(list);
    }
    void Cache(const std::shared_ptr<FontProxy>& font)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mCache[font->coreAgentID()] = font;
    }
    void SetSelection(TMainWindowItemList items)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mSelection = std::move(items);
    }
    // Returns a copy made under the lock, so a test can go through it while a background thread
    // adds further requests.
    std::vector<SRequest> Requests()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mRequests;
    }
    size_t CacheReads() const { return mCacheReads.load(); }

    // This pointer and responder have no lock, so set them before the pane starts work that asks
    // for them.
    std::shared_ptr<WorkgroupProxy> workgroup;
    std::atomic<bool> online{true};
    std::atomic<bool> failNextAssign{false};
    // Names the agent already holds (add answers kItemAlreadyExists).
    std::set<std::string> agentNames;
    // A stopped agent: adds and renames wait until Resume (at most a
    // minute, so that a window that waits fails its test rather than hangs).
    void Stop()
    {
        std::lock_guard<std::mutex> guard(mStopLock);
        mStopped = true;
    }
    void Resume()
    {
        std::lock_guard<std::mutex> guard(mStopLock);
        mStopped = false;
        mResumed.notify_all();
    }
    // The next add or rename is carried out, its answer too late: a time-out.
    std::atomic<bool> timeOutNext{false};
    // The adds and renames made so far, counted as they go out.
    std::atomic<int> calls{0};
    EFontResponder responder = kFontResponder_FontPane;
    std::atomic<int> offlineAlerts{0};
    std::atomic<int> menuTitleResets{0};

    // ---- Bridge ----
    std::optional<TAttributeList> getAttributes(TSInt32 type, TError*) override
    {
        // Asking for a type that was never set creates an empty list and returns it, so the answer
        // is never nullopt. The caller gets its own copy of the list, but the attribute objects in
        // it are shared with the host.
        std::lock_guard<std::mutex> guard(mLock);
        ++listFetches;
        return mLists[type];
    }
    std::shared_ptr<FontProxy> getFontProxyIfCachedFromFontID(TUInt32 fontID) override
    {
        // Counted before the lookup, so a font that is not cached counts as a read too.
        ++mCacheReads;
        std::lock_guard<std::mutex> guard(mLock);
        const auto found = mCache.find(fontID);
        return found == mCache.end() ? nullptr : found->second;
    }
    void startFillingInOfFontProxies() override { ++fills; }
    bool fillingFontProxies() override { return false; }
    bool isReplicationFinished(const GDictionaryPtr& userInfo) override
    {
        // A notification without user info counts as not finished.
        return userInfo && userInfo->GetBool("finished");
    }
    bool assignAttribute(const std::shared_ptr<AttributeProxy>& attribute, const TFontProxyList& fonts,
                         TUInt32 workgroupID, TError* error) override
    {
        // Recorded before the refusal is decided, so a refused assignment still appears in
        // Requests().
        Record("assign", attribute, fonts, workgroupID);
        // The exchange clears the flag while reading it, so one assignment fails and the next one
        // goes through.
        if (failNextAssign.exchange(false))
        {
            *error = GCoreAgentError{0x0100000A, "refused", ""};
            return false;
        }
        return true;
    }
    bool removeAttribute(const std::shared_ptr<AttributeProxy>& attribute, const TFontProxyList& fonts,
                         TUInt32 workgroupID, TError*) override
    {
        Record("remove", attribute, fonts, workgroupID);
        return true;
    }
    bool revertToScanned(TSInt32 type, const TFontProxyList& fonts, TUInt32 workgroupID, TError*) override
    {
        // Filled in by hand and not through Record, because a revert names a type and no
        // attribute. Its attribute ID is therefore 0 and its name empty.
        SRequest request{"revert", 0, "", {}, workgroupID, type};
        for (const auto& font : fonts)
            request.fontIDs.push_back(font->coreAgentID());
        std::lock_guard<std::mutex> guard(mLock);
        mRequests.push_back(request);
        return true;
    }
    // Carries the add out as the agent would: the name is taken, an ID is given, and the attribute
    // joins the lists of its kind. A list's kind is read from its first item, so an empty list
    // does not receive the new attribute.
    bool addAttribute(const std::shared_ptr<AttributeProxy>& attribute, TError* error) override
    {
        // Waits before mLock is taken. With the lock held, a stopped agent would also block list
        // fetches, cache reads and the test's own call to Requests().
        WaitWhileStopped();
        std::lock_guard<std::mutex> guard(mLock);
        mRequests.push_back({"add", 0, attribute->name(), {}, 0, -1});
        // A name already taken returns before TimedOut is reached, so a time-out that was asked
        // for stays set for the next add or rename.
        if (agentNames.count(attribute->name()))
        {
            *error = GCoreAgentError{CoreErrorCodes::kItemAlreadyExists, "exists", ""};
            return false;
        }
        // The count includes this request, so the first request of a test gives 901. Requests are
        // never removed, so no two adds get the same ID.
        attribute->setAttributeID(900 + static_cast<TUInt32>(mRequests.size()));
        agentNames.insert(attribute->name());
        // The agent's list now holds it, as its change report would say.
        for (auto& [type, list] : mLists)
            if (!list.empty() && list.front()->kind() == attribute->kind())
                list.push_back(attribute);
        // The ID, the name and the list entry are in place by now. On a time-out the caller is
        // told of a failure although the attribute exists.
        return !TimedOut(error);
    }
    bool renameAttribute(const std::shared_ptr<AttributeProxy>& attribute, TError* error) override
    {
        WaitWhileStopped();
        std::lock_guard<std::mutex> guard(mLock);
        // Recorded with the new name, which the attribute already carries. The loop then compares
        // kind and ID, since attributes of two kinds may share a number, and puts the new object
        // in place of the old. Lists handed out earlier keep the old object.
        mRequests.push_back({"rename", attribute->attributeID(), attribute->name(), {}, 0, -1});
        for (auto& [type, list] : mLists)
            for (auto& listed : list)
                if (listed->kind() == attribute->kind() && listed->attributeID() == attribute->attributeID())
                    listed = attribute;
        return !TimedOut(error);
    }
    bool deleteAttribute(const TAttributeList& attributes, TError*) override
    {
        std::lock_guard<std::mutex> guard(mLock);
        // Gives one request per attribute, even when several are deleted in one call. The lists
        // stay as they are, so a test that wants the attribute gone sets a new list.
        for (const auto& attribute : attributes)
            mRequests.push_back({"delete", attribute->attributeID(), attribute->name(), {}, 0, -1});
        return true;
    }

    // ---- Main window ----
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override { return workgroup; }
    EFontResponder mostRecentFontResponder() override { return responder; }
    TMainWindowItemList itemProxiesForSelection(EFontResponder) override
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mSelection;
    }
    // Gives the same items as the selection. It must not take mLock itself, because the method it
    // calls does and the mutex cannot be locked twice by one thread.
    TMainWindowItemList fontPaneItemsAtTopLevel() override { return itemProxiesForSelection(responder); }
    std::shared_ptr<const GDictionary> uiState() override { return std::make_shared<GDictionary>(); }
    bool userIsOnlineShowingErrors(const std::string&) override
    {
        // Counts the questions asked while offline, each of which stands for one alert shown to
        // the user.
        if (!online.load())
            ++offlineAlerts;
        return online.load();
    }
    void* window() override { return nullptr; }
    void setDeleteMainMenuItemTitleToDelete() override { ++menuTitleResets; }

    std::atomic<int> listFetches{0};
    std::atomic<int> fills{0};

private:
    void WaitWhileStopped()
    {
        // Counted before the wait, so a test can tell that an add or rename has gone out while the
        // agent is still stopped.
        ++calls;
        std::unique_lock<std::mutex> guard(mStopLock);
        // The wait gives up mStopLock while it sleeps, which lets Resume take it. If the agent is
        // not stopped, the condition holds at once and there is no wait.
        mResumed.wait_for(guard, std::chrono::minutes(1), [&] { return !mStopped; });
    }
    bool TimedOut(TError* error)
    {
        // Clears the flag as it reads it, so a single call times out.
        if (!timeOutNext.exchange(false))
            return false;
        *error = GCoreAgentError{GTimedWaitable::kWaitTimedOutErr, "timed out", ""};
        return true;
    }
    std::mutex mStopLock;
    std::condition_variable mResumed;
    bool mStopped = false;

    void Record(const char* kind, const std::shared_ptr<AttributeProxy>& attribute, const TFontProxyList& fonts,
                TUInt32 workgroupID)
    {
        SRequest request{kind, attribute->attributeID(), attribute->name(), {}, workgroupID, -1};
        for (const auto& font : fonts)
            request.fontIDs.push_back(font->coreAgentID());
        // Taken here, so callers must not hold mLock already. The request is built beforehand and
        // the lock covers just the append.
        std::lock_guard<std::mutex> guard(mLock);
        mRequests.push_back(request);
    }

    std::mutex mLock;
    std::map<TSInt32, TAttributeList> mLists;
    std::map<TUInt32, std::shared_ptr<FontProxy>> mCache;
    TMainWindowItemList mSelection;
    std::vector<SRequest> mRequests;
    std::atomic<size_t> mCacheReads{0};
};

// Remembers the last state the pane gave it, plus a few counters. The selection goes both ways: a
// test sets it as the user would, and selectRows overwrites it.
class FakeAttributesView : public IAttributesView
{
public:
    void reloadData() override { ++reloads; }
    void redraw() override {}
    std::vector<TSInt64> selectedRows() override { return selection; }
    void selectRows(const std::vector<TSInt64>& rows) override { selection = rows; }
    void scrollToTop() override { ++scrolls; }
    void editNameAtRow(TSInt64 row) override { editedRow = row; }
    TSInt32 popupSelectedIndex() override { return popup; }
    void selectPopupIndex(TSInt32 index) override { popup = index; }
    void setRevertEnabled(bool enabled) override { revertEnabled = enabled; }
    void setAddEnabled(bool enabled) override { addEnabled = enabled; }
    void setDeleteEnabled(bool enabled) override { deleteEnabled = enabled; }
    void setSpinnerRunning(bool running) override
    {
        spinning = running;
        // Counts starts apart from the current state, so a spinner that has already stopped again
        // can still be checked.
        if (running)
            ++spinnerStarts;
    }

    int reloads = 0;
    int scrolls = 0;
    int spinnerStarts = 0;
    bool spinning = false;
    std::vector<TSInt64> selection;
    std::optional<TSInt64> editedRow;
    TSInt32 popup = 0;
    bool revertEnabled = false;
    bool addEnabled = false;
    bool deleteEnabled = false;
};

// Answers the revert question from a script; a suppressed key is never shown.
class FakeSuppression : public IDialogSuppression
{
public:
    int RunSuppressionAlertModal(const SAlert& alert, const std::string& key) override
    {
        // A suppressed key gives the default answer and not the scripted one, and the alert is not
        // added to shown.
        if (suppressed.count(key))
            return kModalDefaultReturn;
        shown.push_back(alert);
        // Works like a ticked box: this alert is still shown and answered from the script, and
        // later ones with the same key are not.
        if (tickBox)
            suppressed.insert(key);
        return answer;
    }
    void RunSuppressionAlert(const SAlert&, void*, const std::string&, FDone done) override
    {
        // The sheet variant reports the first button before it returns and records nothing, so
        // shown holds the modal alerts alone.
        if (done)
            done(kSheetFirstButtonReturn);
    }
    int answer = kModalDefaultReturn;
    bool tickBox = false;
    std::set<std::string> suppressed;
    std::vector<SAlert> shown;
};

// A pane on the fake host and view, turned by the test's main thread.
class AttributePaneTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        mHost = std::make_shared<FakeAttributeHost>();
        mPane = AttributeInfoController::create(mHost);
        mPane->setView(&mView);
    }
    void TearDown() override
    {
        // The pane is released here and not with the fixture's members, so it is gone before the
        // base class takes the services down.
        mPane->prepareToBeDeallocated();
        mPane.reset();
        UiServicesTest::TearDown();
    }

    // Turns the main thread until the steps queued so far and the
    // background threads have run.
    void Drain()
    {
        // One round covers the steps queued when it begins. Those may start threads or queue
        // further steps, which the next rounds pick up.
        for (int round = 0; round < 3; ++round)
        {
            // Shared with the queued step, because a failed check below leaves this method early
            // and the step may still run afterwards.
            auto done = std::make_shared<std::atomic<bool>>(false);
            std::shared_ptr<GMainThread> main = mMainThread;
            // The post wakes the main thread's wait.
            mPane->runAfterQueuedSteps(
                [done, main]
                {
                    done->store(true);
                    main->Post([] {});
                });
            // Both parts are needed: the queued steps may be done while a background thread they
            // started is still running.
            const auto idle = [&] { return done->load() && mPane->runningBackgroundThreads() == 0; };
            // A background thread ends without waking the main thread: look again every 10 ms.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!mMainThread->RunUntil(idle, 10))
                ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "the queue did not drain";
            // Runs what the threads posted to the main thread just before they ended.
            mMainThread->RunPending();
        }
    }
    // Keyword list of three: K1 "Alpha", K2 "Beta", K3 "Gamma".
    void ShowKeywords()
    {
        mHost->SetList(kAttributeType_Keyword,
                       {MakeAttribute<KeywordProxy>(1, "Alpha"), MakeAttribute<KeywordProxy>(2, "Beta"),
                        MakeAttribute<KeywordProxy>(3, "Gamma")});
        // The pop-up index is the attribute type. It is set first, so that the menu being saved is
        // the keyword menu.
        mView.popup = kAttributeType_Keyword;
        mPane->saveCurrentAttributeMenu();
        ASSERT_TRUE(mPane->reloadAttributeArrayDataForType(kAttributeType_Keyword));
    }
    void SelectFonts(const TMainWindowItemList& fonts)
    {
        // The selection goes into the host before the notification is posted, so the pane finds
        // the new fonts when it asks. Drain then waits until the pane has worked them through.
        mHost->SetSelection(fonts);
        GNotification selected;
        selected.name = "Notification_FontSelected";
        GNotificationCenter::Default().Post(selected);
        Drain();
    }

    std::shared_ptr<FakeAttributeHost> mHost;
    std::shared_ptr<AttributeInfoController> mPane;
    FakeAttributesView mView;
};
