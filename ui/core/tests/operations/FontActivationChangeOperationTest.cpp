// The activation change operation driven through its task proxy from a
// thread of the test, as the agent link drives it: titles, the font named,
// conflicts gathered into one window, missing fonts and final results that
// give no alert.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include <boost/make_shared.hpp>

#include "FontActivationChangeOperation.h"
#include "FontProxies.h"
#include "GErrorInfo.h"
#include "GMacOrchidraTaskProxy.h"
#include "GProgressInfo.h"
#include "GUserDefaults.h"
#include "IMainWindowContext.h"
#include "OperationQueue.h"
#include "UiTestSupport.h"

namespace
{
// The codes are sent as raw numbers, as the agent's records hold them. The first two mark fonts
// left inactive by a conflict, while kActivatedOverConflict marks one activated in spite of it.
// Four of the five differ in their top byte alone, so the whole number has to be compared.
const TUInt32 kNonSystemConflict = 0x05004001;
const TUInt32 kSystemConflict = 0x07004001;
const TUInt32 kActivatedOverConflict = 0x0F004001;
const TUInt32 kCantChangeRequired = 0x0E004001;
const TUInt32 kFontMissing = 0x0300400C;

class FontsHost : public IOperationHost
{
public:
    void flushFontCache(TUInt32) override {}
    std::shared_ptr<FontProxy> getFontProxyFromFontID(TUInt32 fontID) override
    {
        // Indexing the map adds an empty entry for an unknown id, which is filled at once. An id
        // therefore keeps one proxy for the life of the host, and a test can look in the map for
        // what the operation changed on it.
        auto& font = fonts[fontID];
        if (!font)
        {
            font = std::make_shared<FontProxy>();
            font->setCoreAgentID(fontID);
            font->setMenuAKADisplayName("Face " + std::to_string(fontID));
        }
        return font;
    }
    std::string bestDisplayStringForFontID(TUInt32 fontID) override
    {
        // Goes through the same lookup, so asking for a name also creates the proxy. Font 7 is
        // named Face 7.
        return getFontProxyFromFontID(fontID)->getBestDisplayName();
    }
    std::map<TUInt32, std::shared_ptr<FontProxy>> fonts;
};

// Stands in for the main window and records conflict windows. The remaining methods answer null,
// false or an empty dictionary, as if nothing were selected or permitted.
class ConflictWindow : public IMainWindowContext
{
public:
    void* GetWindow() override { return nullptr; }
    GDictionaryPtr uiStateDictionary() override { return GDictionary::Make(); }
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override { return nullptr; }
    std::shared_ptr<WorkgroupProxy> getWorkgroupWithID(TUInt32) override { return nullptr; }
    bool userGlobalPermissionForKey(const std::string&) override { return false; }
    void showCantActivateWindowWithConflicts(const std::vector<TUInt32>& notActivated,
                                             const std::vector<TUInt32>& activatedOverConflict) override
    {
        // One entry per window, so the size of the list is the number of windows opened. The first
        // half holds the fonts not activated, the second those activated over a conflict.
        shown.push_back({notActivated, activatedOverConflict});
    }
    std::vector<std::pair<std::vector<TUInt32>, std::vector<TUInt32>>> shown;
};

// An error record for one font. The code and the font id both travel in the data, while the error
// code string is the same for each font and tells nothing apart.
GErrorInfo ErrorItem(TUInt32 code, TUInt32 fontID)
{
    GErrorInfo error;
    error.SetErrorCode("fault.error");
    GKVTree data;
    data.SetValueForKey(GValue(code), "TModuleErrorCode");
    data.SetValueForKey(GValue(fontID), "id");
    error.SetErrorData(data);
    return error;
}

// The record that ends a task. Zero gives the success string and any other code the fault string,
// so string and number always agree. It names no font.
GErrorInfo Result(TUInt32 code)
{
    GErrorInfo result;
    result.SetErrorCode(code == 0 ? "success.ok" : "fault.error");
    GKVTree data;
    data.SetValueForKey(GValue(code), "TModuleErrorCode");
    result.SetErrorData(data);
    return result;
}

// An option not given leaves its key out of the data. This matters for the mode, where 0 means
// deactivation and is not the same as no mode.
GProgressInfo Progress(std::optional<TUInt32> mode, std::optional<TUInt32> fontID)
{
    GProgressInfo progress;
    progress.SetTitle("ProgressTitle_ActivatingFonts");
    progress.SetMessage("ProgressMsg_ActivatingFonts");
    progress.SetValue(1);
    progress.SetMaximum(3);
    GKVTree data;
    if (mode)
        data.SetValueForKey(GValue(*mode), "activationMode");
    if (fontID)
        data.SetValueForKey(GValue(*fontID), "id");
    progress.SetData(data);
    return progress;
}

class FontActivationChangeOperationTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        mWindow = std::make_shared<ConflictWindow>();
        GMainWindowContext::Install(mWindow);
        // The observers are added once per test, while SetUpFresh may run again for each case.
        // They count through the fixture, so a new operation needs no new observer.
        GNotificationCenter::Default().AddObserver(
            this, FontActivationChangeOperation::kNotification_FontActivationChangeOperationDone, nullptr,
            [this](const GNotification&) { ++mDone; });
        GNotificationCenter::Default().AddObserver(this, Operation::kNotification_OperationTaskErrorHappened, nullptr,
                                                   [this](const GNotification&) { ++mErrors; });
        SetUpFresh();
    }
    // A new queued operation bound to its proxy, nothing recorded.
    void SetUpFresh()
    {
        // Clears the windows and mDone but not mErrors. A test that calls this in a loop has to
        // compare mErrors with its value before the case.
        mWindow->shown.clear();
        mDone = 0;
        mOperation = std::make_shared<FontActivationChangeOperation>();
        // The order matters: the proxy needs the operation and the host to be made, and the
        // operation needs the proxy before it is queued and driven.
        mProxy = boost::make_shared<GMacOrchidraTaskProxy>(mOperation, mHost);
        mOperation->setOrchidraTaskProxy(mProxy);
        OperationQueue::sharedInstance()->addOperation(mOperation);
    }
    void TearDown() override
    {
        (void)GUserDefaults::Standard().Remove(FontActivationChangeOperation::kNotifyFontConflictKey);
        // The stored preference, removed above, and this window are global and would reach later
        // tests. The window is uninstalled before the queue is released, and the base class goes
        // last because the earlier steps may still use its services.
        GMainWindowContext::Install(nullptr);
        OperationQueue::prepareToBeDeallocated();
        UiServicesTest::TearDown();
    }

    // The SDK's calls, from a thread of their own; then the main thread
    // runs what they queued.
    void Link(const std::function<void(GMacOrchidraTaskProxy&)>& calls)
    {
        // The calls are made off the main thread, as the agent link makes them. Capturing by
        // reference is possible because the thread is joined before this method returns.
        std::thread link([&] { calls(*mProxy); });
        link.join();
        // Work that runs may queue more work, so the loop goes on until a pass finds nothing to
        // run. Since the join comes first, none of it runs before the last call has been made.
        while (mMainThread->RunPending() > 0)
        {
        }
    }

    std::shared_ptr<FontsHost> mHost = std::make_shared<FontsHost>();
    std::shared_ptr<ConflictWindow> mWindow;
    std::shared_ptr<FontActivationChangeOperation> mOperation;
    boost::shared_ptr<GMacOrchidraTaskProxy> mProxy;
    int mDone = 0;
    // The errors handed to the main window to show.
    size_t mErrors = 0;
};
}  // namespace

TEST_F(FontActivationChangeOperationTest, TitlesAndTheFontInProcess)
{
    mStrings->Set("ProgressStrings", "ProgressTitle_Preparing", "Preparing");
    mStrings->Set("ProgressStrings", "ProgressTitle_DeactivatingFonts", "Deactivating fonts");
    // The title is set by the start alone, before any progress has brought one from the agent.
    Link([](GMacOrchidraTaskProxy& proxy) { proxy.HandleTaskStarted(); });
    EXPECT_EQ("Preparing", mOperation->titleString().value_or(""));

    struct SCase
    {
        const char* name;
        std::optional<TUInt32> mode;
        std::optional<TUInt32> fontID;
        const char* title;
        const char* message;
    };
    // The cases run on one operation, one after the other. The third therefore also shows that
    // nothing lingers: after Deactivating fonts and Face 8, title and message are the agent's
    // again. Those appear as bare keys because no translation was set for them.
    const SCase cases[] = {
        {"an activation keeps the agent's title and names the font", 4, 7, "ProgressTitle_ActivatingFonts", "Face 7"},
        {"mode 0 titles the deactivation", 0, 8, "Deactivating fonts", "Face 8"},
        {"without an id the message stays the agent's", 4, std::nullopt, "ProgressTitle_ActivatingFonts",
         "ProgressMsg_ActivatingFonts"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A missing mode or font id stays missing on the way through the proxy, so the operation
        // itself has to decide what to show.
        Link([&](GMacOrchidraTaskProxy& proxy) { proxy.HandleProgressNotification(Progress(c.mode, c.fontID)); });
        EXPECT_EQ(c.title, mOperation->titleString().value_or(""));
        EXPECT_EQ(c.message, mOperation->messageString().value_or(""));
    }
}

// The link's thread takes the progress and the task's end in a row while
// the main thread is busy: the progress, run after the end arrived, still
// names its font.
TEST_F(FontActivationChangeOperationTest, AProgressTheMainThreadRunsAfterTheEndArrivedNamesItsFont)
{
    // Notes the message at each update, because looking at the operation afterwards would show
    // only the last one.
    std::vector<std::string> messages;
    GNotificationCenter::Default().AddObserver(this, Operation::kNotification_OperationValuesUpdated, nullptr,
                                               [&](const GNotification&)
                                               { messages.push_back(mOperation->messageString().value_or("")); });
    // All four calls are queued before the main thread runs the first, so the end has already
    // arrived when the progress for fonts 21 and 22 is handled.
    Link(
        [](GMacOrchidraTaskProxy& proxy)
        {
            proxy.HandleTaskStarted();
            proxy.HandleProgressNotification(Progress(4, 21));
            proxy.HandleProgressNotification(Progress(4, 22));
            proxy.HandleTaskFinished(Result(0));
        });
    // The two names are searched for and the list is not compared as a whole, since other updates,
    // such as the one for the start, may add entries.
    EXPECT_NE(messages.end(), std::find(messages.begin(), messages.end(), "Face 21"));
    EXPECT_NE(messages.end(), std::find(messages.begin(), messages.end(), "Face 22"));
    EXPECT_EQ(1, mDone);
}

TEST_F(FontActivationChangeOperationTest, ConflictsAreGatheredIntoOneWindowAfterTheEnd)
{
    // Conflicts are gathered only while this preference is on. SetBool answers 0 when the value
    // was stored, and without it the rest of the test would mean nothing.
    ASSERT_EQ(0u, GUserDefaults::Standard().SetBool(FontActivationChangeOperation::kNotifyFontConflictKey, true));
    Link(
        [](GMacOrchidraTaskProxy& proxy)
        {
            proxy.HandleTaskStarted();
            proxy.HandleError(ErrorItem(kNonSystemConflict, 11));
            proxy.HandleError(ErrorItem(kActivatedOverConflict, 12));
            proxy.HandleError(ErrorItem(kSystemConflict, 13));
            // Once conflicts are gathered, the final result is not checked.
            proxy.HandleTaskFinished(Result(kNonSystemConflict));
        });
    // Three errors must give a single window, and the size is checked before its entry is read.
    ASSERT_EQ(1u, mWindow->shown.size());
    // Fonts 11 and 13 share a list although their codes differ, in the order they were reported.
    // Font 12, activated over its conflict, came between them and goes to the other list.
    EXPECT_EQ((std::vector<TUInt32>{11, 13}), mWindow->shown[0].first);
    EXPECT_EQ((std::vector<TUInt32>{12}), mWindow->shown[0].second);
    // The final result carried a conflict code too, yet nothing goes to the main window: the
    // conflict window has already told the user.
    EXPECT_EQ(0u, mErrors);
    EXPECT_EQ(1, mDone);
}

TEST_F(FontActivationChangeOperationTest, FinalResultsThatAreNeverAFailure)
{
    struct SCase
    {
        const char* name;
        bool notify;
        std::vector<TUInt32> errors;
        TUInt32 result;
        size_t windows;
        size_t reported;  // errors handed to the main window
    };
    // No row expects a conflict window, because the preference is off in each of them. The last
    // row is the contrast: its code is none of the known ones, so it must be reported once, which
    // shows that the zeros above it are not due to results being ignored.
    const SCase cases[] = {
        {"conflicts are dropped while nobody asked for them",
         false,
         {kNonSystemConflict, kActivatedOverConflict},
         0,
         0,
         0},
        {"a missing font ends without an alert", false, {kFontMissing}, kFontMissing, 0, 0},
        {"a required font's activation ends without an alert", false, {}, kCantChangeRequired, 0, 0},
        {"any other final code is checked", false, {}, 0x09000000, 0, 1},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A finished operation cannot be used again for the next case, so each gets its own
        // operation, proxy and place in the queue.
        SetUpFresh();
        ASSERT_EQ(0u,
                  GUserDefaults::Standard().SetBool(FontActivationChangeOperation::kNotifyFontConflictKey, c.notify));
        // mErrors runs on through the cases, so the number before this one is kept and subtracted
        // below.
        const size_t errorsBefore = mErrors;
        Link(
            [&](GMacOrchidraTaskProxy& proxy)
            {
                proxy.HandleTaskStarted();
                for (TUInt32 code : c.errors)
                    proxy.HandleError(ErrorItem(code, 21));
                proxy.HandleTaskFinished(Result(c.result));
            });
        EXPECT_EQ(c.windows, mWindow->shown.size());
        EXPECT_EQ(c.reported, mErrors - errorsBefore);
        // Silence about the errors must not mean silence about the end: the operation still
        // announces that it is done, exactly once.
        EXPECT_EQ(1, mDone);
    }
}

TEST_F(FontActivationChangeOperationTest, AMissingFontIsMarkedMissing)
{
    Link(
        [](GMacOrchidraTaskProxy& proxy)
        {
            proxy.HandleTaskStarted();
            proxy.HandleError(ErrorItem(kFontMissing, 31));
        });
    // at() throws for an id the host was never asked for, so this also shows that the operation
    // looked font 31 up. The task has not finished here: the font is marked as soon as the error
    // arrives.
    EXPECT_EQ(FontProxy::kActivationMode_missing, mHost->fonts.at(31)->activationMode());
    EXPECT_EQ(0u, mErrors);
}

// Needs no fixture, as it reads two static settings. Both are removed first, because a stored
// value would hide the built-in answer.
TEST(FontActivationDefaultsTest, UnregisteredDefaultsReadAsNoAndYes)
{
    (void)GUserDefaults::Standard().Remove(FontActivationChangeOperation::kNotifyFontConflictKey);
    (void)GUserDefaults::Standard().Remove(FontActivationChangeOperation::kFontActivationConflictOverrideKey);
    // With nothing stored the two settings differ: the user is not told about conflicts, but
    // activating over a conflict is allowed. Reading a missing value as false for both would
    // change the second.
    EXPECT_FALSE(FontActivationChangeOperation::notifyFontConflict());
    EXPECT_TRUE(FontActivationChangeOperation::fontActivationConflictOverride());
}
