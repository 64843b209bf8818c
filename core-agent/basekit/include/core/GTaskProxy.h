#pragma once

// GTaskProxy: the observer of one long-running task, and the base of every
// such observer. Proxies form a doubly linked chain that shares one task id:
// task events (started, progress, error, finished) enter at the front and
// travel towards the back; a stop request travels from the back to the
// front. A base-class proxy passes everything on unchanged; the back proxy
// overrides the notifications, the front proxy overrides StopTask.
//
// Each proxy holds its next proxy (shared) and its previous proxy weakly, so
// whoever holds the front holds the chain. Every forwarding call holds its
// own reference to the neighbour it calls, so that neighbour stays alive for
// the call even when another thread drops it meanwhile. The links themselves
// are not synchronised: build the chain before the task starts. Checks are
// logged under "TaskProxy".

#include <string>

#include <boost/noncopyable.hpp>
#include <boost/shared_ptr.hpp>
#include <boost/weak_ptr.hpp>

#include "GErrorInfo.h"
#include "GProgressInfo.h"
#include "GTypes.h"

class GTaskProxy : private boost::noncopyable
{
public:
    typedef boost::shared_ptr<GTaskProxy> TProxyPtr;

    // An unlinked proxy with a newly generated task id.
    GTaskProxy();
    virtual ~GTaskProxy();

    virtual void HandleTaskStarted();
    virtual void HandleTaskFinished(const GErrorInfo& errorInfo);
    virtual void HandleProgressNotification(const GProgressInfo& progressInfo);
    virtual void HandleError(const GErrorInfo& errorInfo);
    // Forwards to the previous proxy and returns its code;
    // CoreErrorCodes::kNullPointer at the front.
    virtual TUInt32 StopTask();

    // Links an unlinked proxy in front of beforeProxy (it takes its task id).
    // CoreErrorCodes::kInvalidParam, nothing changed, when proxy is empty or
    // linked, beforeProxy is empty, or both are the same.
    static TUInt32 InsertBeforeProxy(const TProxyPtr& proxy, const TProxyPtr& beforeProxy);
    // Links an unlinked proxy behind afterProxy (it takes its task id).
    static TUInt32 InsertAfterProxy(const TProxyPtr& proxy, const TProxyPtr& afterProxy);
    // Joins the neighbours directly and unlinks proxy, which then gets a new
    // task id if it had a neighbour.
    static TUInt32 RemoveProxy(const TProxyPtr& proxy);

    TProxyPtr GetNextProxy() const;
    // Empty when there is none or it no longer exists.
    TProxyPtr GetPreviousProxy() const;
    // Set this proxy's one link only; the other proxy is not touched.
    void SetNextProxy(const TProxyPtr& proxy);
    void SetPreviousProxy(const TProxyPtr& proxy);

    void GetTaskID(std::string& taskID) const;
    void SetTaskID(const std::string& taskID);

private:
    TProxyPtr mNextProxy;
    boost::weak_ptr<GTaskProxy> mPreviousProxy;
    std::string mTaskID;
};
