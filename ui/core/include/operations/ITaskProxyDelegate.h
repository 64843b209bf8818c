#pragma once

// ITaskProxyDelegate: the receiver of a task's reports (an Operation, a
// progress dialog, a preview activation). A delegate declares which hooks it
// has (declaredHooks); the task proxy calls only those. taskFinishedAsync
// runs on the AsyncBackgroundThread, every other hook on the main thread;
// a delegate that declares taskFinishedAsync gets no taskFinished.
// Dictionaries come from CoreAgentUtils.

#include <boost/shared_ptr.hpp>

#include "GDictionary.h"

class GMacOrchidraTaskProxy;

class ITaskProxyDelegate
{
public:
    enum EHook : unsigned
    {
        kHook_TaskStarted = 1u << 0,
        kHook_TaskContinues = 1u << 1,
        kHook_TaskErrorHappened = 1u << 2,
        kHook_TaskFinished = 1u << 3,
        kHook_TaskFinishedAsync = 1u << 4
    };

    virtual ~ITaskProxyDelegate() = default;

    virtual unsigned declaredHooks() const = 0;
    virtual void taskStarted() {}
    virtual void taskContinuesWithCurrentValues(const GDictionaryPtr&) {}
    virtual void taskErrorHappened(const GDictionaryPtr&) {}
    // The error dictionary of the finished task; null when no task report
    // ended it (the queue's stop of every operation).
    virtual void taskFinished(const GDictionaryPtr&) {}
    virtual void taskFinishedAsync(const GDictionaryPtr&) {}
    // The proxy that reports this delegate's task, kept by the delegate.
    virtual void setOrchidraTaskProxy(const boost::shared_ptr<GMacOrchidraTaskProxy>&) {}
};
