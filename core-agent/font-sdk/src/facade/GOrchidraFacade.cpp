/*
 * Creates and registers facade instances, owns each one's link to the agent, and sends requests
 * through it. CreateInstance puts a facade with its sub-facades into a process-wide list, whose
 * reference keeps it alive until it is deleted. Requests get the link from GetAgentIF, which makes
 * it on first use; SendAgentMessage turns the reply's code into its return value and keeps the
 * fault text per thread. Separate locks guard the instance list, the link and the notification
 * handlers.
 */
#include "GOrchidraFacade.h"

#include <algorithm>
#include <ctime>

#include <boost/make_shared.hpp>

#include "CoreErrorCodes.h"
#include "GAgentIF.h"
#include "GCheck.h"
#include "GCrashReportUploader.h"
#include "GFontManagerFacade.h"
#include "GKVMessage.h"
#include "GOrchidraDataFacade.h"
#include "GOrchidraFacadeConstants.h"
#include "GOrchidraFacadeRequest.h"
#include "GOrchidraNotificationHandler.h"
#include "GOrchidraPreferences.h"
#include "GOrchidraSchemaDef.h"
#include "GOrchidraSdk.h"
#include "GOrchidraServerFacade.h"
#include "GScopedLock.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSystem.h"
#include "GTressoryServerFacade.h"

namespace
{
const char* const kLogId = "OrchidraFacade";
// The key under which a reply carries its result code; a reply without it counts as a failed
// request.
const char* const kReplyCodeKey = "TModuleErrorCode";
// Per thread: each caller reads what its own request was told.
thread_local std::string tLastAgentFault;
// Kept beside the text so that a caller can ask for the fault of one particular code; 0 means
// there is none.
thread_local TUInt32 tLastAgentFaultCode = 0;
const TUInt32 kUniqueAttributeConflict = FM_REGISTERED_ERROR_CODE(GZephorErrorCodes, kUniqueAttributeConflict);
// Held in seconds but handed over in milliseconds: 60 * 1000 gives a limit of 60000 ms, with 1000
// ms as the polling interval.
const std::time_t kAgentQuitWaitSeconds = 60;
const unsigned int kAgentQuitPollMs = 1000;

// Allocated once and never deleted, so the mutex can still be locked while static objects are
// being destroyed at process exit.
GMutex& FacadeInstanceMutex()
{
    static GMutex* lock = new GMutex();
    return *lock;
}

// The owning list of facades. Callers hold FacadeInstanceMutex while they read or change it.
std::vector<boost::shared_ptr<GOrchidraFacade>>& FacadeInstances()
{
    static std::vector<boost::shared_ptr<GOrchidraFacade>> instances;
    return instances;
}
}  // namespace

GOrchidraFacade::GOrchidraFacade() {}

// A lock that cannot be taken is only logged, because a destructor has no way to report it; the
// link is dropped either way.
GOrchidraFacade::~GOrchidraFacade()
{
    GScopedLock lock(mAgentIFLock, true, nullptr);
    CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, lock.IsLocked(), GScopedLock::kFailedToAcquireLock);
    m_agentIF.reset();
}

// The sub-facades are built before the facade enters the list, so the list holds none that is half
// made. They receive the shared pointer, which is why they are created here and not in the
// constructor, where no shared pointer to the object exists yet.
TUInt32 GOrchidraFacade::CreateInstance(boost::shared_ptr<GOrchidraFacade>& facade)
{
    GScopedLock lock(FacadeInstanceMutex(), true, nullptr);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, lock.IsLocked(), GScopedLock::kFailedToAcquireLock);
    facade.reset(new GOrchidraFacade());
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, facade.get(), CoreErrorCodes::kNullPointer);
    facade->m_spDataFacade = boost::make_shared<GOrchidraDataFacade>(facade);
    facade->m_spFontManagerFacade = boost::make_shared<GFontManagerFacade>(facade);
    facade->m_spServerFacade = boost::make_shared<GOrchidraServerFacade>(facade);
    facade->m_spTressoryServerFacade = boost::make_shared<GTressoryServerFacade>(facade);
    FacadeInstances().push_back(facade);
    return CoreErrorCodes::kSuccess;
}

// The raw pointer outlives the local shared pointer because the list holds a reference. It stays
// usable until DeleteInstance or DeleteInstanceRaw removes the facade, and the caller must not
// delete it.
TUInt32 GOrchidraFacade::CreateInstanceRaw(GOrchidraFacade*& facade)
{
    boost::shared_ptr<GOrchidraFacade> created;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, CreateInstance(created));
    facade = created.get();
    return CoreErrorCodes::kSuccess;
}

// The caller's shared pointer is not reset, so the object itself lives on until the caller lets go
// of it too.
TUInt32 GOrchidraFacade::DeleteInstance(boost::shared_ptr<GOrchidraFacade>& facade)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, DeleteInstanceRaw(facade.get()));
    return CoreErrorCodes::kSuccess;
}

// Works in stages: remove the facade from the list under the lock, stop its workers, then take
// away its agent link. A null pointer gives kInvalidParam, and a facade that is not in the list,
// such as one already deleted, gives kNotFound.
TUInt32 GOrchidraFacade::DeleteInstanceRaw(GOrchidraFacade* facade)
{
    // Destroyed outside the lock when this was its last reference.
    boost::shared_ptr<GOrchidraFacade> removed;
    {
        GScopedLock lock(FacadeInstanceMutex(), true, nullptr);
        CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, facade, CoreErrorCodes::kInvalidParam);
        CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, lock.IsLocked(), GScopedLock::kFailedToAcquireLock);
        std::vector<boost::shared_ptr<GOrchidraFacade>>& instances = FacadeInstances();
        auto it = std::find_if(instances.begin(), instances.end(),
                               [facade](const boost::shared_ptr<GOrchidraFacade>& f) { return f.get() == facade; });
        CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, it != instances.end(), CoreErrorCodes::kNotFound);
        removed = *it;
        instances.erase(it);
    }
    // Its own threads (the font manager's workers, the agent link's) end
    // here, on the owner's thread. One still in a request or a callback holds
    // the facade: the last reference let go there would destroy the facade
    // on a thread that cannot wait for itself, left running past the
    // process's end.
    if (removed->m_spFontManagerFacade)
        removed->m_spFontManagerFacade->StopWorkerThreads();
    // Declared outside the inner block so that the link is released after mAgentIFLock is free,
    // and after removed, so that it goes before the facade does.
    boost::shared_ptr<GAgentIF> link;
    {
        GScopedLock lock(removed->mAgentIFLock, true, nullptr);
        CHK_TRUE_LOG(GLogger::kLoggingLevel_Error, kLogId, lock.IsLocked(), GScopedLock::kFailedToAcquireLock);
        // Exchanged atomically because GetAgentIF reads this pointer without the lock.
        link = boost::atomic_exchange(&removed->m_agentIF, boost::shared_ptr<GAgentIF>());
    }
    return CoreErrorCodes::kSuccess;
}

// Needs no setup; the counterpart DestroyThreadInstance does the cleaning up.
TUInt32 GOrchidraFacade::InitThreadInstance()
{
    return CoreErrorCodes::kSuccess;
}

// Both connections are given up even if the first removal fails: errors are only logged, and the
// result is success in either case.
TUInt32 GOrchidraFacade::DestroyThreadInstance()
{
    CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId, GSqliteDatabaseConnMgr::GetSharedInstance().RemoveConnection());
    CHK_ERR_LOG(GLogger::kLoggingLevel_Debug, kLogId,
                GOrchidraPreferences::GetSharedInstance().RemoveKeyValueDatabaseConnection());
    return CoreErrorCodes::kSuccess;
}

// Returns the stored link, or creates it on first use. The ping timeout counts only for the call
// that creates it. When creation fails the caller's pointer is cleared and nothing is stored, so
// the next call tries again.
TUInt32 GOrchidraFacade::GetAgentIF(boost::shared_ptr<GAgentIF>& agentIF, TUInt32 nPingTimeout)
{
    // The common case avoids the lock, so a caller with an existing link does not wait behind
    // another thread. This load relies on the pointer being replaced atomically wherever it is
    // shared.
    boost::shared_ptr<GAgentIF> current = boost::atomic_load(&m_agentIF);
    if (current)
    {
        agentIF = current;
        return CoreErrorCodes::kSuccess;
    }
    GScopedLock lock(mAgentIFLock, true, nullptr);
    if (!lock.IsLocked())
    {
        agentIF.reset();
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GScopedLock::kFailedToAcquireLock);
    }
    // Looked at again under the lock: two threads may both have found no link above, and the
    // second must use the one the first has made.
    if (!m_agentIF)
    {
        boost::shared_ptr<GAgentIF> created;
        const TUInt32 err = GOrchidraSdk::CreateAgentIF(created, nPingTimeout);
        if (err != CoreErrorCodes::kSuccess)
        {
            agentIF.reset();
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
        }
        boost::atomic_store(&m_agentIF, created);
    }
    agentIF = m_agentIF;
    return CoreErrorCodes::kSuccess;
}

// GetAgentIF hands out a stored link without asking whether it is shut down, so a dead one has to
// be removed here before a new one can be made. A live link is kept.
TUInt32 GOrchidraFacade::DropShutDownAgentIF()
{
    GScopedLock lock(mAgentIFLock, true, nullptr);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, lock.IsLocked(), GScopedLock::kFailedToAcquireLock);
    if (m_agentIF && m_agentIF->IsShutdown())
        boost::atomic_store(&m_agentIF, boost::shared_ptr<GAgentIF>());
    return CoreErrorCodes::kSuccess;
}

// Does not create a link just to unregister from it, and leaves the list of handlers as it is.
TUInt32 GOrchidraFacade::UnregisterAllNotificationsWithAgent()
{
    GScopedLock lock(mAgentIFLock, true, nullptr);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, lock.IsLocked(), GScopedLock::kFailedToAcquireLock);
    if (m_agentIF)
        m_agentIF->UnregisterAllNotificationsWithAgent();
    return CoreErrorCodes::kSuccess;
}

// Sends a request and waits for its reply. Two kinds of failure share the return value: those of
// the sending, and the code the agent put into the reply. Only the latter leaves a fault for
// GetLastAgentFault.
TUInt32 GOrchidraFacade::SendAgentMessage(GKVMessage& kvMsg, GKVMessage& kvReply)
{
    // Cleared before anything can fail, so that a request which gets no reply does not show the
    // fault of an earlier one.
    tLastAgentFault.clear();
    tLastAgentFaultCode = 0;
    boost::shared_ptr<GAgentIF> agentIF;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetAgentIF(agentIF, kPingTimeoutMS));
    CHK_NULL(GLogger::kLoggingLevel_Debug, kLogId, agentIF.get(), CoreErrorCodes::kNullPointer);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            agentIF->SendMessage(kvMsg, kvReply, GAgentIF::kDefaultReplyTimeoutMS));
    // Starts as an error, so that the value would not read as success if it were left unset.
    unsigned int replyCode = CoreErrorCodes::kError;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, kvReply.GetMessageDataValue(kReplyCodeKey, replyCode));
    tLastAgentFault = replyCode != 0 ? kvReply.GetMessageFault() : std::string();
    tLastAgentFaultCode = replyCode;
    // A taken unique attribute, and a session without an account, are
    // answers for the caller to weigh, not faults of the request.
    if (replyCode == kUniqueAttributeConflict || replyCode == GOrchidraServerFacade::kNotLoggedIn)
    {
        CHK_ERR(GLogger::kLoggingLevel_Info, kLogId, replyCode);
    }
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, replyCode);
    return CoreErrorCodes::kSuccess;
}

std::string GOrchidraFacade::GetLastAgentFault()
{
    return tLastAgentFault;
}

// Gives the text only if it belongs to the code in hand. After a reply with code 7, asking for 7
// returns its text, while 5 or 0 returns the empty text.
std::string GOrchidraFacade::GetLastAgentFault(TUInt32 code)
{
    return code != 0 && code == tLastAgentFaultCode ? tLastAgentFault : std::string();
}

void GOrchidraFacade::ClearLastAgentFault()
{
    tLastAgentFault.clear();
    tLastAgentFaultCode = 0;
}

// Leaves the thread's stored fault alone, so GetLastAgentFault still speaks of the last
// SendAgentMessage.
TUInt32 GOrchidraFacade::SendAgentTaskMessage(GKVMessage& kvMsg, const GTaskProxy::TProxyPtr& taskProxy)
{
    boost::shared_ptr<GAgentIF> agentIF;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetAgentIF(agentIF, kPingTimeoutMS));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, agentIF->SendTaskMessage(kvMsg, taskProxy));
    return CoreErrorCodes::kSuccess;
}

// Without deathWatch the method returns once the shutdown request has succeeded, and the process
// may still be running. With it, success means the process has ended within the time limit;
// running out of time gives kError.
TUInt32 GOrchidraFacade::ShutdownAgent(bool changingVault, bool deathWatch)
{
    boost::shared_ptr<GAgentIF> agentIF;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetAgentIF(agentIF, kPingTimeoutMS));
    GKVMessage reply;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            agentIF->ShutdownAgent(changingVault, reply, GAgentIF::kDefaultReplyTimeoutMS));
    if (!deathWatch)
        return CoreErrorCodes::kSuccess;

    // The agent of this mode and this user: another user's agent, or another
    // mode's, may well keep running.
    GOrchidraConfig::EProductMode mode = GOrchidraConfig::eUnknown;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetProductMode(mode));
    std::string processName;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraConfig::GetProcessNameForProductMode(mode, processName));
    // Known by its pid file: a process of the same name in another session
    // (or a sandbox) is not this agent.
    if (!GOrchidraConfig::OSWaitForAgentProcessEnd(processName, kAgentQuitWaitSeconds * 1000, kAgentQuitPollMs))
    {
        GLogger::GetSharedInstance().LogWarning(kLogId, "Timed out waiting for the agent to quit");
        CHK_ERR(GLogger::kLoggingLevel_Warning, kLogId, CoreErrorCodes::kError);
    }
    return CoreErrorCodes::kSuccess;
}

// The handler lock is held throughout, including while the link is fetched, so the order is
// handler lock first, link lock second. Code that needs both must keep that order, or two threads
// could block each other.
TUInt32 GOrchidraFacade::RegisterForNotifications(const boost::shared_ptr<GOrchidraNotificationHandler>& handler)
{
    GScopedLock lock(mNotificationHandlersLock, true, nullptr);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, lock.IsLocked(), GScopedLock::kFailedToAcquireLock);
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, handler.get(), CoreErrorCodes::kInvalidParam);
    boost::shared_ptr<GAgentIF> agentIF;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetAgentIF(agentIF, kPingTimeoutMS));
    // Handlers are compared by pointer: the same object is refused a second time, while another
    // object of the same type is accepted.
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId,
             std::find(m_notificationHandlers.begin(), m_notificationHandlers.end(), handler) !=
                 m_notificationHandlers.end(),
             CoreErrorCodes::kItemAlreadyExists);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, handler->Register(agentIF, handler));
    // Added only after the registration succeeded, so the list holds no handler that the agent
    // link refused.
    m_notificationHandlers.push_back(handler);
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraFacade::UnregisterForNotifications(const boost::shared_ptr<GOrchidraNotificationHandler>& handler)
{
    GScopedLock lock(mNotificationHandlersLock, true, nullptr);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, lock.IsLocked(), GScopedLock::kFailedToAcquireLock);
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, handler.get(), CoreErrorCodes::kInvalidParam);
    auto it = std::find(m_notificationHandlers.begin(), m_notificationHandlers.end(), handler);
    CHK_TRUE(GLogger::kLoggingLevel_Debug, kLogId, it != m_notificationHandlers.end(), CoreErrorCodes::kNotFound);
    const TUInt32 err = handler->Unregister();
    // A link that is shut down has no registration left to undo, so this code still lets the
    // handler leave the list. After another error it stays listed, and the caller can try again.
    if (err != GAgentIF::kShutdown)
    {
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    }
    m_notificationHandlers.erase(it);
    return CoreErrorCodes::kSuccess;
}

// Calls the handlers on the calling thread with the lock held, so other threads cannot add or
// remove one during the loop; a slow handler holds them up.
TUInt32 GOrchidraFacade::NotifyDesignActivationFailedComplianceCheck(TUInt32 fontID)
{
    GScopedLock lock(mNotificationHandlersLock, true, nullptr);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, lock.IsLocked(), GScopedLock::kFailedToAcquireLock);
    for (const boost::shared_ptr<GOrchidraNotificationHandler>& handler : m_notificationHandlers)
        handler->HandleDesignActivationFailedComplianceCheck(fontID);
    return CoreErrorCodes::kSuccess;
}

// Defines a getter that shares ownership of a sub-facade with the caller. If the member is null,
// the getter reports kNullPointer and leaves the caller's pointer unchanged.
#define FM_FACADE_SUB_GETTER(Getter, Type, member)                                                  \
    TUInt32 GOrchidraFacade::Getter(boost::shared_ptr<Type>& facade)                                \
    {                                                                                               \
        CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, member.get(), CoreErrorCodes::kNullPointer); \
        facade = member;                                                                            \
        return CoreErrorCodes::kSuccess;                                                            \
    }
FM_FACADE_SUB_GETTER(GetDataFacade, GOrchidraDataFacade, m_spDataFacade)
FM_FACADE_SUB_GETTER(GetFontManagerFacade, GFontManagerFacade, m_spFontManagerFacade)
FM_FACADE_SUB_GETTER(GetServerFacade, GOrchidraServerFacade, m_spServerFacade)
FM_FACADE_SUB_GETTER(GetTressoryServerFacade, GTressoryServerFacade, m_spTressoryServerFacade)
#undef FM_FACADE_SUB_GETTER

TUInt32 GOrchidraFacade::GetDatabaseSchemaVersion(TUInt32& version)
{
    // This is the version read from the database itself; GetSDKDatabaseSchemaVersion gives the one
    // this library defines, and GetAgentDatabaseSchemaVersion the one the agent answers with.
    boost::shared_ptr<GSqliteDatabase> db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, false, false));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->GetSchemaVersion(version));
    return CoreErrorCodes::kSuccess;
}

// Taken from a temporary schema definition, so it needs neither an open database nor an agent and
// cannot fail.
void GOrchidraFacade::GetSDKDatabaseSchemaVersion(TUInt32& version)
{
    version = GOrchidraSchemaDef().GetSchemaVersion();
}

TUInt32 GOrchidraFacade::GetAgentDatabaseSchemaVersion(TUInt32& version)
{
    // Read into a local first, so the caller's version changes only once the agent's answer has
    // been read.
    unsigned int value = 0;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            AskAgentForValue(*this, GOrchidraFacadeConstants::GetMessageActionString_getDatabaseSchemaVersion(),
                             GOrchidraFacadeConstants::GetOptionsKeyString_databaseSchemaVersion(), value, kLogId));
    version = value;
    return CoreErrorCodes::kSuccess;
}

// This and the forwarding methods down to SendCrashReport hand back the callee's result as it is,
// without logging it here.
TUInt32 GOrchidraFacade::LaunchCoreAgentProcess(const std::vector<std::string>& args)
{
    return GOrchidraConfig::LaunchCoreAgentProcess(args);
}

TUInt32 GOrchidraFacade::GetIsCoreAgentProcessRunning(bool& isRunning)
{
    return GOrchidraConfig::GetIsCoreAgentProcessRunning(isRunning);
}

TUInt32 GOrchidraFacade::WriteCoreAgentAutoLaunchConfigFile(GOrchidraConfig::EProductMode mode,
                                                            const GFileSystemSpec& agentPath)
{
    // The arguments change places: the path goes first here, the mode second.
    return GOrchidraConfig::WriteAgentLaunchConfigFile(agentPath, mode);
}

TUInt32 GOrchidraFacade::GetProductMode(GOrchidraConfig::EProductMode& mode)
{
    return GOrchidraConfig::GetProductMode(mode);
}

std::string GOrchidraFacade::GetLustrelleBaseURL()
{
    return GOrchidraConfig::GetLustrelleBaseURL();
}

TUInt32 GOrchidraFacade::SendCrashReport(const std::string& crashReportPath, const std::string& appName,
                                         const std::string& appToken)
{
    return GCrashReportUploader::SendCrashReport(crashReportPath, appName, appToken);
}

// Releases the database through GOrchidraSdk and leaves this facade's agent link and sub-facades
// in place.
TUInt32 GOrchidraFacade::CloseFontVault()
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GOrchidraSdk::ReleaseDatabase());
    return CoreErrorCodes::kSuccess;
}
