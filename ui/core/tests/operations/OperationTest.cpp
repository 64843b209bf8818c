// Operations, their task proxies and the operation queue, with the SDK's
// callbacks made from a thread of the test as the agent link makes them.
#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <boost/make_shared.hpp>

#include "AsyncBackgroundThread.h"
#include "FontProxies.h"
#include "GErrorInfo.h"
#include "GMacOrchidraTaskProxy.h"
#include "GProgressInfo.h"
#include "Operation.h"
#include "OperationQueue.h"
#include "UiTestSupport.h"

namespace
{
// Records its hooks, with the thread each ran on.
class RecordingOperation : public Operation
{
public:
    // The extra hook bits are added to those the base operation declares and the kind is reported
    // as given, so one class serves for the finish tests and for the queue tests.
    explicit RecordingOperation(unsigned extraHooks = 0, EOperationKind kind = kOperation_Base)
        : mExtraHooks(extraHooks), mKind(kind)
    {
    }
    EOperationKind operationKind() const override { return mKind; }
    unsigned declaredHooks() const override { return Operation::declaredHooks() | mExtraHooks; }
    void taskStarted() override { Record("started"); }
    void taskContinuesWithCurrentValues(const GDictionaryPtr& values) override
    {
        Record("progress");
        // The event is recorded first and then passed to the base, which takes the title and the
        // value from the dictionary. Without this call titleString and currentValue would stay
        // unset.
        Operation::taskContinuesWithCurrentValues(values);
    }
    void taskErrorHappened(const GDictionaryPtr& error) override
    {
        Record("error");
        Operation::taskErrorHappened(error);
    }
    void taskFinished(const GDictionaryPtr& error) override
    {
        Record("finished");
        // The base hook posts the done notification that most tests wait for.
        Operation::taskFinished(error);
    }
    // Unlike the other hooks, this one does not go through Record or call the base. It notes the
    // name of its thread instead of its id, because the test knows the background thread only by
    // name.
    void taskFinishedAsync(const GDictionaryPtr&) override
    {
        // Linux limits a thread name to 16 bytes with the closing zero. "AsyncBackground" has 15
        // characters and so just fits.
        char name[16] = {};
        ::pthread_getname_np(::pthread_self(), name, sizeof name);
        std::lock_guard<std::mutex> guard(mLock);
        asyncThreadName = name;
        mEvents.push_back("finishedAsync");
    }
    void stopOperation() override
    {
        Record("stop");
        Operation::stopOperation();
    }
    // Returns a copy taken under the lock, since a test may poll while the background hook is
    // still appending.
    std::vector<std::string> Events()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mEvents;
    }

    // One entry for each call of Record, in the same order. A background finish adds an event but
    // no entry here.
    std::vector<std::thread::id> threads;
    std::string asyncThreadName;

private:
    // Event and thread id are stored under one lock, so the two lists cannot drift apart between
    // hooks.
    void Record(const char* event)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mEvents.push_back(event);
        threads.push_back(std::this_thread::get_id());
    }

    const unsigned mExtraHooks;
    const EOperationKind mKind;
    std::mutex mLock;
    std::vector<std::string> mEvents;
};

// Keeps the ids of flushed fonts in call order. It has no font proxies to offer, so a lookup gives
// null.
class RecordingHost : public IOperationHost
{
public:
    void flushFontCache(TUInt32 fontID) override { flushed.push_back(fontID); }
    std::shared_ptr<FontProxy> getFontProxyFromFontID(TUInt32) override { return nullptr; }
    std::vector<TUInt32> flushed;
};

// The numeric code travels inside the error's data, under its own key. The string code stays the
// same even for a final code of 0, so success can be told only from the number.
GErrorInfo ErrorWithCode(TUInt32 code)
{
    GErrorInfo error;
    error.SetErrorCode("fault.error");
    GKVTree data;
    data.SetValueForKey(GValue(code), "TModuleErrorCode");
    error.SetErrorData(data);
    return error;
}

class OperationTest : public UiServicesTest
{
protected:
    void TearDown() override
    {
        // The queue is a shared instance that would carry its operations into the next test. It is
        // wound down while the base fixture is still set up.
        OperationQueue::prepareToBeDeallocated();
        UiServicesTest::TearDown();
    }

    // Ties both ends together: the proxy learns its operation and host, and the operation its
    // proxy. The proxy does not keep the operation alive, so the caller must hold on to it.
    boost::shared_ptr<GMacOrchidraTaskProxy> Bind(const std::shared_ptr<Operation>& operation)
    {
        auto proxy = boost::make_shared<GMacOrchidraTaskProxy>(operation, mHost);
        operation->setOrchidraTaskProxy(proxy);
        return proxy;
    }

    // The SDK's calls of one task, from a thread of their own.
    static void RunTask(const boost::shared_ptr<GMacOrchidraTaskProxy>& proxy, TUInt32 finalCode)
    {
        // The lambda refers to the caller's arguments, which is sound because the thread is joined
        // before the method returns. The hooks may still be waiting for the main thread by then,
        // so callers must turn it before they look at the results.
        std::thread link(
            [&]
            {
                proxy->HandleTaskStarted();
                GProgressInfo progress;
                progress.SetTitle("Copying");
                progress.SetValue(1);
                proxy->HandleProgressNotification(progress);
                // Every run reports this one error whatever its final code is. Tests that count
                // errors must allow for it.
                proxy->HandleError(ErrorWithCode(0x09000000));
                proxy->HandleTaskFinished(ErrorWithCode(finalCode));
                // A late report after the finish reaches nobody.
                proxy->HandleProgressNotification(progress);
            });
        link.join();
    }

    std::shared_ptr<RecordingHost> mHost = std::make_shared<RecordingHost>();
};
}  // namespace

TEST_F(OperationTest, HooksArriveInOrderOnTheMainThreadAndLateReportsReachNobody)
{
    const auto operation = std::make_shared<RecordingOperation>();
    const auto errors = Observe(Operation::kNotification_OperationTaskErrorHappened);
    const auto done = Observe(Operation::kNotification_OperationDone);
    RunTask(Bind(operation), 0);
    EXPECT_TRUE(TurnUntil([&] { return !done->empty(); }));
    // Runs whatever is still queued after the done notification. Had the late progress report been
    // queued as well, it would show up here as a fifth event.
    mMainThread->RunPending();
    EXPECT_EQ((std::vector<std::string>{"started", "progress", "error", "finished"}), operation->Events());
    for (const std::thread::id& id : operation->threads)
        EXPECT_EQ(std::this_thread::get_id(), id);
    EXPECT_EQ("Copying", operation->titleString().value_or(""));
    EXPECT_EQ(1u, operation->currentValue().value_or(0));
    // The task error was reported once; a finish with code 0 reports nothing.
    ASSERT_EQ(1u, errors->size());
    // The notification carries the error object itself, so its code can be compared with the one
    // sent from the other thread.
    EXPECT_EQ(0x09000000u,
              (*errors)[0].userInfo->Get("Notification_ErrorDictKey")->GetObjectAs<GCoreAgentError>()->code);
    // After the finish the proxy has let go of its operation, which is why the late report finds
    // no receiver.
    EXPECT_FALSE(operation->orchidraTaskProxy()->getDelegate());
}

TEST_F(OperationTest, WithBothFinishHooksOnlyTheBackgroundOneRuns)
{
    const auto operation = std::make_shared<RecordingOperation>(ITaskProxyDelegate::kHook_TaskFinishedAsync);
    RunTask(Bind(operation), 0);
    // The recording background hook posts no done notification, so the test waits for the number
    // of events instead: started, progress, error and one finish make four.
    EXPECT_TRUE(TurnUntil([&] { return operation->Events().size() == 4; }));
    mMainThread->RunPending();
    // The background finish is not ordered against the main thread's hooks.
    std::vector<std::string> events = operation->Events();
    // Sorting gives one expected list for any order of arrival. A main thread finish would appear
    // as "finished" and make a fifth entry.
    std::sort(events.begin(), events.end());
    EXPECT_EQ((std::vector<std::string>{"error", "finishedAsync", "progress", "started"}), events);
    EXPECT_EQ("AsyncBackground", operation->asyncThreadName);
}

TEST_F(OperationTest, AnOperationReleasedMidTaskGetsNothingMore)
{
    auto operation = std::make_shared<RecordingOperation>();
    // A weak reference shows when the operation is gone without keeping it alive.
    const std::weak_ptr<RecordingOperation> watched = operation;
    const auto proxy = Bind(operation);
    proxy->HandleTaskStarted();
    mMainThread->RunPending();
    EXPECT_EQ((std::vector<std::string>{"started"}), operation->Events());
    // Queued for the main thread, then released before it runs.
    GProgressInfo progress;
    progress.SetTitle("late");
    proxy->HandleProgressNotification(progress);
    // This was the last strong reference. That it expires at once shows that neither the proxy nor
    // the queued report owns the operation.
    operation.reset();
    EXPECT_TRUE(watched.expired());
    EXPECT_FALSE(proxy->getDelegate());
    // Error and finish now meet a proxy without a delegate and must be dropped quietly.
    proxy->HandleError(ErrorWithCode(0x09000000));
    proxy->HandleTaskFinished(ErrorWithCode(0));
    // The observer is added before the queue is run, so a done notification from the queued calls
    // would still be caught.
    const auto done = Observe(Operation::kNotification_OperationDone);
    mMainThread->RunPending();
    EXPECT_TRUE(done->empty());
}

TEST_F(OperationTest, ProgressWithoutATitleClearsTheTitle)
{
    const auto operation = std::make_shared<RecordingOperation>();
    GDictionaryPtr first = GDictionary::Make();
    first->Set("progressTitleKey", GDictValue::String("Title"));
    first->Set("progressValueKey", GDictValue::UInt32(3));
    operation->taskContinuesUpdateValuesFromDictionary(first);
    EXPECT_EQ("Title", operation->titleString().value_or(""));
    // An empty dictionary replaces both values rather than leaving the old ones: "Title" and 3 are
    // gone afterwards.
    operation->taskContinuesUpdateValuesFromDictionary(GDictionary::Make());
    EXPECT_FALSE(operation->titleString());
    EXPECT_FALSE(operation->currentValue());
}

TEST_F(OperationTest, StoppedAndSessionEndingsPostDoneWithoutAnError)
{
    const auto errors = Observe(Operation::kNotification_OperationTaskErrorHappened);
    // Each of these final codes ends the task without an error report of its own, the three that
    // are not zero included.
    for (TUInt32 code : {0x14000000u, 0x07004019u, 0x08004019u, 0u})
    {
        const auto operation = std::make_shared<RecordingOperation>();
        // Observed anew for each code, so that the done of an earlier run cannot end the wait.
        const auto done = Observe(Operation::kNotification_OperationDone);
        RunTask(Bind(operation), code);
        EXPECT_TRUE(TurnUntil([&] { return !done->empty(); })) << code;
    }
    // Only the task errors of the four runs were reported.
    EXPECT_EQ(4u, errors->size());
    const auto operation = std::make_shared<RecordingOperation>();
    const auto done = Observe(Operation::kNotification_OperationDone);
    // Called directly on the main thread with no result, the hook posts done before it returns, so
    // no turning is needed.
    operation->taskFinished(nullptr);
    EXPECT_EQ(1u, done->size());
    EXPECT_EQ(4u, errors->size());
    // Without a proxy there is nothing to stop.
    operation->stopOperation();
}

TEST_F(OperationTest, TwoMissingFontsQueueOneNoticeAndSystemFontsNone)
{
    const auto operation = std::make_shared<RecordingOperation>();
    (void)Bind(operation);
    const auto notices = Observe(Operation::kNotification_MissingFontsDetected);
    auto first = std::make_shared<FontProxy>();
    first->setCoreAgentID(11);
    first->setLocation("/fonts/a.otf");
    auto second = std::make_shared<FontProxy>();
    second->setCoreAgentID(12);
    auto system = std::make_shared<FontProxy>();
    system->setCoreAgentID(13);
    // A kind other than the default marks this font as a system font.
    system->setSystemFontKind(1);

    const auto other = std::make_shared<RecordingOperation>();
    (void)Bind(other);
    // The system font goes through an operation of its own. It is still marked missing and its
    // cache flushed, but it must not add a notice to the single one expected below.
    other->handleMissingFont(system);
    EXPECT_EQ(FontProxy::kActivationMode_missing, system->activationMode());
    operation->handleMissingFont(first);
    operation->handleMissingFont(second);
    operation->handleMissingFont(nullptr);
    // The notice is queued rather than posted within the call. This leaves time for the second
    // font to be handled before anyone is told.
    EXPECT_TRUE(notices->empty());
    mMainThread->RunPending();
    ASSERT_EQ(1u, notices->size());
    // The one notice names the first font handled, 11, and not the later 12.
    EXPECT_EQ(11u, (*notices)[0].userInfo->GetUInt32("fontFaceID"));
    EXPECT_EQ("/fonts/a.otf", (*notices)[0].userInfo->GetString("path"));
    // Flushing is not merged as the notices are: each font is flushed once, in call order, and the
    // null font adds nothing.
    EXPECT_EQ((std::vector<TUInt32>{13, 11, 12}), mHost->flushed);
}

TEST_F(OperationTest, AddingFromAWorkerReturnsAfterTheAnnouncement)
{
    const auto queue = OperationQueue::sharedInstance();
    std::atomic<bool> announced{false};
    std::atomic<bool> announcedBeforeReturn{false};
    GNotificationCenter::Default().AddObserver(this, OperationQueue::kNotification_OperationAddedToQueue, nullptr,
                                               [&](const GNotification&) { announced = true; });
    std::atomic<bool> returned{false};
    std::thread worker(
        [&]
        {
            queue->addOperation(std::make_shared<RecordingOperation>());
            // Sampled in the worker right after the return. Looking only after the join could not
            // tell an announcement that came before the return from one that came just after it.
            announcedBeforeReturn = announced.load();
            returned = true;
        });
    // The main thread must turn before it joins. If the worker is waiting for it to make the
    // announcement, joining first would block both for good.
    EXPECT_TRUE(TurnUntil([&] { return announced.load(); }));
    worker.join();
    EXPECT_TRUE(returned);
    EXPECT_TRUE(announcedBeforeReturn);
    EXPECT_EQ(1u, queue->operationArray().size());
}

TEST_F(OperationTest, QueueTellsAddingFontsByTheExactKindAndStopsAllLastFirst)
{
    const auto queue = OperationQueue::sharedInstance();
    const auto removed = Observe(OperationQueue::kNotification_OperationRemovedFromQueue);
    // Stopping an empty queue is allowed and announces no removal.
    queue->stopAllOperationsInQueue();
    EXPECT_TRUE(removed->empty());

    std::vector<std::shared_ptr<RecordingOperation>> operations = {
        std::make_shared<RecordingOperation>(0, Operation::kOperation_ExportFont),
        std::make_shared<RecordingOperation>(0, Operation::kOperation_AddFontsToSets),
        std::make_shared<RecordingOperation>()};
    for (const auto& operation : operations)
        queue->addOperation(operation);
    // AddFontsToSets is queued but does not count as adding fonts; further down AddFont does.
    EXPECT_FALSE(queue->areWeAddingFonts());
    EXPECT_TRUE(queue->areOperationsProcessing());

    queue->stopAllOperationsInQueue();
    EXPECT_TRUE(queue->operationArray().empty());
    ASSERT_EQ(3u, removed->size());
    for (size_t i = 0; i < 3; ++i)
    {
        // The notification carries a shared pointer to the removed operation, so a recorded one
        // keeps that operation alive.
        const TOperationPtr* gone =
            (*removed)[i].userInfo->Get("Notification_TheOperationKey")->GetObjectAs<TOperationPtr>();
        // Removal runs from the back: the first notification belongs to operations[2], the last to
        // operations[0].
        EXPECT_EQ(operations[2 - i].get(), gone->get());
        // These operations have no proxy, so the finish hook is reached without any task reporting
        // an end.
        EXPECT_EQ((std::vector<std::string>{"stop", "finished"}), operations[i]->Events());
    }

    auto adding = std::make_shared<RecordingOperation>(0, Operation::kOperation_AddFont);
    queue->addOperation(adding);
    EXPECT_TRUE(queue->areWeAddingFonts());
    // Removal inside the finish hook is safe: the hook holds its operation,
    // of which the queue holds the only other reference.
    GNotificationCenter::Default().RemoveObserver(this);
    // With the observers gone, the coming removal is not recorded in removed, whose user info
    // would hold the operation and keep the weak reference from expiring.
    operations.clear();
    const auto proxy = Bind(adding);
    const std::weak_ptr<RecordingOperation> watched = adding;
    proxy->HandleTaskFinished(ErrorWithCode(0));
    // Released before the main thread is turned, so that only the queue owns the operation when
    // its finish hook runs.
    adding.reset();
    EXPECT_TRUE(TurnUntil([&] { return queue->operationArray().empty(); }));
    EXPECT_TRUE(watched.expired());
    EXPECT_FALSE(queue->areWeAddingFonts());
}
