/*
 * Carries a task's events over to its delegate on another thread. Each handler looks up the
 * delegate, checks that it declares the matching hook, converts the event to a dictionary where it
 * has data, and posts a call that holds the delegate weakly. Start, progress and errors go to the
 * main thread; the finish goes there too unless the delegate asks for the background thread. After
 * a delivered finish the delegate is cleared, so later events find none. One mutex guards both
 * weak pointers.
 */
#include "GMacOrchidraTaskProxy.h"

#include "AsyncBackgroundThread.h"
#include "CoreAgentUtils.h"
#include "GMainThread.h"

GMacOrchidraTaskProxy::GMacOrchidraTaskProxy(const std::weak_ptr<ITaskProxyDelegate>& delegate,
                                             const std::weak_ptr<IOperationHost>& coreAgentController)
    : mDelegate(delegate), mCoreAgentController(coreAgentController)
{
    // A later taskFinishedAsync has its thread.
    (void)AsyncBackgroundThread::sharedAsyncBackgroundThread();
}

GMacOrchidraTaskProxy::~GMacOrchidraTaskProxy()
{
    std::lock_guard<std::mutex> guard(mLock);
    mDelegate.reset();
    mCoreAgentController.reset();
}

std::shared_ptr<ITaskProxyDelegate> GMacOrchidraTaskProxy::getDelegate() const
{
    std::lock_guard<std::mutex> guard(mLock);
    // The strong reference is taken under the lock but used after it is released, so delegate code
    // never runs with mLock held. The mutex is not recursive, and a delegate that called back into
    // this proxy would otherwise deadlock.
    return mDelegate.lock();
}

std::shared_ptr<IOperationHost> GMacOrchidraTaskProxy::getCoreAgentController() const
{
    std::lock_guard<std::mutex> guard(mLock);
    return mCoreAgentController.lock();
}

void GMacOrchidraTaskProxy::clearDelegate()
{
    std::lock_guard<std::mutex> guard(mLock);
    mDelegate.reset();
}

// Gives null both when the delegate is gone and when it does not declare the hook, so callers skip
// the event, and the cost of building its dictionary, with a single test.
std::shared_ptr<ITaskProxyDelegate> GMacOrchidraTaskProxy::DelegateWith(unsigned hook) const
{
    std::shared_ptr<ITaskProxyDelegate> delegate = getDelegate();
    return delegate && (delegate->declaredHooks() & hook) != 0 ? delegate : nullptr;
}

// The hook is a plain function pointer, so the lambdas passed in can't capture anything; their
// data has to come through the dictionary. A delegate that dies before the call runs is skipped,
// and without a main thread object the event is dropped.
void GMacOrchidraTaskProxy::PostToMainThread(const std::weak_ptr<ITaskProxyDelegate>& delegate,
                                             void (*hook)(ITaskProxyDelegate&, const GDictionaryPtr&),
                                             const GDictionaryPtr& dictionary)
{
    const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared();
    if (!mainThread)
        return;
    (void)mainThread->Post(
        [delegate, hook, dictionary]
        {
            if (const std::shared_ptr<ITaskProxyDelegate> alive = delegate.lock())
                hook(*alive, dictionary);
        });
}

void GMacOrchidraTaskProxy::HandleTaskStarted()
{
    if (const std::shared_ptr<ITaskProxyDelegate> delegate = DelegateWith(ITaskProxyDelegate::kHook_TaskStarted))
        PostToMainThread(
            delegate, [](ITaskProxyDelegate& d, const GDictionaryPtr&) { d.taskStarted(); }, nullptr);
}

void GMacOrchidraTaskProxy::HandleProgressNotification(const GProgressInfo& progressInfo)
{
    if (const std::shared_ptr<ITaskProxyDelegate> delegate = DelegateWith(ITaskProxyDelegate::kHook_TaskContinues))
        PostToMainThread(
            delegate,
            [](ITaskProxyDelegate& d, const GDictionaryPtr& values) { d.taskContinuesWithCurrentValues(values); },
            CoreAgentUtils::dictionaryWithGProgressInfo(progressInfo));
}

void GMacOrchidraTaskProxy::HandleError(const GErrorInfo& errorInfo)
{
    if (const std::shared_ptr<ITaskProxyDelegate> delegate = DelegateWith(ITaskProxyDelegate::kHook_TaskErrorHappened))
        PostToMainThread(
            delegate, [](ITaskProxyDelegate& d, const GDictionaryPtr& error) { d.taskErrorHappened(error); },
            CoreAgentUtils::dictionaryWithGErrorInfo(errorInfo));
}

void GMacOrchidraTaskProxy::HandleTaskFinished(const GErrorInfo& errorInfo)
{
    const std::shared_ptr<ITaskProxyDelegate> delegate = getDelegate();
    if (!delegate)
        return;
    // The hooks are read once, so the test and the choice below rest on the same value. A delegate
    // that declares both finish hooks gets only the asynchronous one.
    const unsigned hooks = delegate->declaredHooks();
    if ((hooks & (ITaskProxyDelegate::kHook_TaskFinished | ITaskProxyDelegate::kHook_TaskFinishedAsync)) == 0)
        return;
    const GDictionaryPtr result = CoreAgentUtils::dictionaryWithGErrorInfo(errorInfo);
    // Queued calls carry this weak reference of their own, so clearing the member at the end
    // cancels neither the finish nor progress that is still waiting.
    const std::weak_ptr<ITaskProxyDelegate> weak = delegate;
    if ((hooks & ITaskProxyDelegate::kHook_TaskFinishedAsync) != 0)
    {
        if (const std::shared_ptr<GSerialWorkQueue> thread = AsyncBackgroundThread::sharedAsyncBackgroundThread())
            (void)thread->Post(
                [weak, result]
                {
                    if (const std::shared_ptr<ITaskProxyDelegate> alive = weak.lock())
                        alive->taskFinishedAsync(result);
                });
    }
    else
    {
        PostToMainThread(
            weak, [](ITaskProxyDelegate& d, const GDictionaryPtr& error) { d.taskFinished(error); }, result);
    }
    // Nothing reaches the delegate after the finish.
    clearDelegate();
}
