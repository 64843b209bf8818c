#pragma once

// GMacOrchidraTaskProxy: the GUI's member of a task's proxy chain. The SDK
// calls it on its agent-link handler thread; it converts each record into a
// dictionary there and queues the delegate's hook for the main thread (or,
// for taskFinishedAsync, the AsyncBackgroundThread), never waiting. Main
// thread deliveries keep the order the SDK made them.
//
// The delegate and the controller are held weakly: a delegate released
// before a delivery runs gets nothing, and a delivery holds its delegate
// alive while the hook runs, so a hook may drop the last other reference
// (the queue removing its operation) safely. After the finish the proxy
// forgets its delegate. Not copyable: callers share the pointer.

#include <memory>
#include <mutex>

#include "GTaskProxy.h"
#include "IOperationHost.h"
#include "ITaskProxyDelegate.h"

class GMacOrchidraTaskProxy : public GTaskProxy
{
public:
    GMacOrchidraTaskProxy(const std::weak_ptr<ITaskProxyDelegate>& delegate,
                          const std::weak_ptr<IOperationHost>& coreAgentController);
    ~GMacOrchidraTaskProxy() override;

    void HandleTaskStarted() override;
    void HandleTaskFinished(const GErrorInfo& errorInfo) override;
    void HandleProgressNotification(const GProgressInfo& progressInfo) override;
    void HandleError(const GErrorInfo& errorInfo) override;

    std::shared_ptr<ITaskProxyDelegate> getDelegate() const;
    std::shared_ptr<IOperationHost> getCoreAgentController() const;
    void clearDelegate();

private:
    // The delegate when it declares the hook.
    std::shared_ptr<ITaskProxyDelegate> DelegateWith(unsigned hook) const;
    static void PostToMainThread(const std::weak_ptr<ITaskProxyDelegate>& delegate,
                                 void (*hook)(ITaskProxyDelegate&, const GDictionaryPtr&),
                                 const GDictionaryPtr& dictionary);

    mutable std::mutex mLock;
    std::weak_ptr<ITaskProxyDelegate> mDelegate;
    std::weak_ptr<IOperationHost> mCoreAgentController;
};
