/*
 * Checks the order, removal and timed waits of the task queue, and the one-handler rule of a task
 * thread. Three of the tests never start the manager and call the queue or thread from the test's
 * own thread, so each result follows directly from the calls before it. The busy-thread test does
 * start it, because that case needs a take made from inside a running handler; its results come
 * back through references and an atomic flag.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>

#include "CoreErrorCodes.h"
#include "FcTestSupport.h"
#include "GTaskManager.h"
#include "GTaskQueue.h"
#include "GTaskThread.h"

namespace
{
TTaskHandlerPtr NewTask(const std::string& id)
{
    return std::make_shared<FcTestTask>(id);
}
}  // namespace

TEST(GTaskQueueTest, HandlersLeaveInOrderOutsideTaskThreadsWithoutAttaching)
{
    GTaskManager manager;
    GTaskQueue& queue = manager.GetTaskQueue();
    TTaskHandlerPtr first = NewTask("first");
    TTaskHandlerPtr second = NewTask("second");
    queue.QueueTask(first);
    queue.QueueTask(second);
    EXPECT_EQ(first, queue.DequeueTask(0));
    // A handler is already queued, so the unlimited wait returns at once; were it missing, this
    // call would block instead of failing.
    EXPECT_EQ(second, queue.DequeueTask(GTaskQueue::kWaitForever));
    EXPECT_EQ(0u, queue.GetQueuedTaskCount());

    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(nullptr, queue.DequeueTask(250));
    // The empty queue has to hold the caller for about the whole 250 ms before it gives null; the
    // 10 ms of slack allows for timer rounding.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(240));
}

TEST(GTaskQueueTest, RemoveFindsAQueuedHandlerInAnyLetterCase)
{
    GTaskManager manager;
    GTaskQueue& queue = manager.GetTaskQueue();
    TTaskHandlerPtr task = NewTask("MixedCase");
    TTaskHandlerPtr other = NewTask("other");
    queue.QueueTask(task);
    queue.QueueTask(other);
    EXPECT_EQ(CoreErrorCodes::kNotFound, queue.RemoveTaskWithID("absent"));
    TTaskHandlerPtr removed;
    EXPECT_EQ(0u, queue.RemoveTaskWithID("MIXEDCASE", removed));
    EXPECT_EQ(task, removed);
    EXPECT_EQ(1u, queue.GetQueuedTaskCount());
    // The next take is the other one.
    EXPECT_EQ(other, queue.DequeueTask(0));
    EXPECT_EQ(nullptr, queue.DequeueTask(0));
}

TEST(GTaskQueueTest, HandlerStaysQueuedWhenTheTakingThreadIsStillBusy)
{
    GTaskManager manager;
    GTaskQueue& queue = manager.GetTaskQueue();
    TTaskHandlerPtr queued = NewTask("queued");

    // A task thread that still holds a handler takes the front one only on
    // paper: it stays queued for a later take.
    class GProbeTask : public FcTestTask
    {
    public:
        GProbeTask(GTaskQueue& queue, TTaskHandlerPtr queued, TTaskHandlerPtr& taken, size_t& left)
            : FcTestTask("probe"), mQueue(queue), mQueued(queued), mTaken(taken), mLeft(left)
        {
        }
        TUInt32 HandleTask() override
        {
            mQueue.QueueTask(mQueued);
            mTaken = mQueue.DequeueTask(0);
            mLeft = mQueue.GetQueuedTaskCount();
            // Set last: the test thread polls this atomic and reads the plain taken and left only
            // after seeing true, so both writes above are visible to it by then.
            mDone = true;
            return 0;
        }

    private:
        GTaskQueue& mQueue;
        TTaskHandlerPtr mQueued;
        TTaskHandlerPtr& mTaken;
        size_t& mLeft;

    public:
        std::atomic<bool> mDone{false};
    };
    TTaskHandlerPtr taken;
    size_t left = 0;
    auto probe = std::make_shared<GProbeTask>(queue, queued, taken, left);
    ASSERT_EQ(0u, manager.Start());
    ASSERT_EQ(0u, manager.ScheduleTask(probe, GTaskManager::kExecutionTime_Now));
    ASSERT_TRUE(EventuallyTrue([&] { return probe->mDone.load(); }));
    EXPECT_EQ(queued, taken);
    EXPECT_EQ(1u, left);
    // Once the thread is free it takes the handler for real.
    EXPECT_TRUE(EventuallyTrue([&] { return static_cast<FcTestTask&>(*queued).mRuns.load() == 1; }));
}

TEST(GTaskThreadTest, HoldsOneHandlerAndStopsOnlyTheMatchingTask)
{
    GTaskManager manager;
    GTaskThread thread(manager);
    EXPECT_EQ(0u, thread.GetName().rfind("taskthr", 0));
    EXPECT_EQ(thread.GetName(), thread.GetTaskThreadBaseName());
    GTaskThread next(manager);
    // The first 7 characters are the "taskthr" prefix checked above and the rest is a number, so
    // "taskthr4" must be followed by "taskthr5". No other thread object may be created between the
    // two.
    EXPECT_EQ(std::stoul(thread.GetTaskThreadBaseName().substr(7)) + 1,
              std::stoul(next.GetTaskThreadBaseName().substr(7)));

    EXPECT_FALSE(thread.IsBusy());
    thread.StopTask();
    EXPECT_FALSE(thread.IsTaskStopping());
    EXPECT_EQ(CoreErrorCodes::kNotFound, thread.StopTaskIfMatchesID("job"));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, thread.SetTaskHandler(TTaskHandlerPtr()));

    ASSERT_EQ(0u, thread.SetTaskHandler(NewTask("Job")));
    EXPECT_EQ(GTaskThread::kTaskAlreadyBusy, thread.SetTaskHandler(NewTask("other")));
    // The refused second handler has not replaced the first, and the id given as "Job" reads back
    // in lower case.
    EXPECT_EQ("job", thread.GetTaskID());
    EXPECT_EQ(CoreErrorCodes::kNotFound, thread.StopTaskIfMatchesID("other"));
    EXPECT_FALSE(thread.IsTaskStopping());
    EXPECT_EQ(0u, thread.StopTaskIfMatchesID("JOB"));
    EXPECT_TRUE(thread.IsTaskStopping());
    // Clearing also resets the stop request, so it does not carry over to the next handler.
    EXPECT_EQ(0u, thread.ClearTaskHandler());
    EXPECT_FALSE(thread.IsBusy());
    EXPECT_FALSE(thread.IsTaskStopping());
    EXPECT_EQ("", thread.GetTaskID());
}
