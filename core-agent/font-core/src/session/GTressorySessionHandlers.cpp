/*
 * Turns incoming session and sharing messages into calls on process-wide services and answers the
 * sender. Request keys are read first; a failed read skips the service call, but a reply is still
 * built from the output variables as they stand. Four session actions hand their work to
 * UnderSessionLock as a lambda that fills the handler's locals by reference, and the reply is made
 * from those locals while the guard is still in scope. Called logs a service's failure and passes
 * the code on unchanged.
 */
#include "GTressorySessionHandlers.h"

#include <vector>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontServerConstants.h"
#include "GFontServerProxy.h"
#include "GKVAgentReplies.h"
#include "GMutex.h"
#include "GOrchidraDataFacadeConstants.h"
#include "GOrchidraIDCheck.h"
#include "GOrchidraServerFacade.h"
#include "GOrchidraSetManager.h"
#include "GOrchidraSql.h"
#include "GScopedLock.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GTressoryServerFacade.h"
#include "GTressorySessionManager.h"

namespace
{
const char* const kLogId = "KVMessageHandler";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;
typedef GFontServerConstants S;

// The result of the operation a handler called, logged when it failed.
TUInt32 Called(TUInt32 result)
{
    // Logs and carries on, so the caller gets the very code that the operation returned, success
    // included.
    CHK_ERR_LOG(kError, kLogId, result);
    return result;
}

// One lock per session action: messages of the same action wait for each
// other, messages of different actions do not.
enum ESessionAction
{
    kSessionAction_Login,
    kSessionAction_Logout,
    kSessionAction_ForceLogout,
    kSessionAction_UserName
};

// Each enumerator instantiates its own function and with it its own static mutex, created on first
// use. Two handlers given the same enumerator would wait for each other.
template <ESessionAction>
GMutex& SessionLock()
{
    static GMutex lock;
    return lock;
}

// The session actions' shape: under the action's lock, the work's result,
// or kFailedToAcquireLock when the lock is not held.
template <typename TWork>
TUInt32 UnderSessionLock(GScopedLock& lock, TWork work)
{
    // Only reads the outcome of the caller's guard. The guard has to live in the handler, because
    // one created here would be released before the reply is sent. Without the lock, work does not
    // run and the variables it captures keep their initial values.
    if (!lock.IsLocked())
    {
        CHK_LOCK_LOG(kError, kLogId, lock);
        return GScopedLock::kFailedToAcquireLock;
    }
    return work();
}

GTressorySessionManager& Sessions()
{
    return GTressorySessionManager::GetSharedInstance();
}

GFontServerProxy& Server()
{
    return GFontServerProxy::GetSharedInstance();
}

// The account's name and password, or kMissingParam when either is absent.
TUInt32 ReadCredentials(const GKVMessage& msg, std::string& userName, std::string& password)
{
    const TUInt32 err = GKVRequestReader(msg)
                            .Read(S::GetOptionsKeyString_username(), userName)
                            .Read(S::GetOptionsKeyString_password(), password)
                            .Result();
    // The reader's own code is dropped, whichever key failed. Both callers return kMissingParam
    // without passing it through Called, so this code does not log it.
    return err == CoreErrorCodes::kSuccess ? err : CoreErrorCodes::kMissingParam;
}

// A library gone from the database cannot be shared, nor needs to be.
bool IsLibraryGone(TUInt32 workgroupID)
{
    boost::shared_ptr<GSqliteDatabase> db;
    // Without a connection the library's absence cannot be proved, so the answer is no and the
    // caller keeps its not-found error.
    if (GSqliteDatabaseConnMgr::GetSharedInstance().GetDatabaseConnection(db, true, false) != 0)
        return false;
    std::vector<TUInt32> missing;
    // True needs both a lookup that worked and an ID reported missing. For workgroup 7 with no
    // such row, missing is not empty and the result is true; a failed lookup gives false whatever
    // missing holds.
    return GOrchidraIDCheck::FindMissingIDs(db, kOrchidraID_Library, {workgroupID}, missing) == 0 && !missing.empty();
}
}  // namespace

// ---- Sessions ----

TUInt32 GKVMessageHandler_loginTressory::HandleMessage(const GKVMessage& msg)
{
    GScopedLock lock(SessionLock<kSessionAction_Login>(), true, nullptr);
    std::string storedUUID, serverUUID;
    const TUInt32 result = UnderSessionLock(lock, [&] {
        // Declared inside the lambda, so the name and password are gone before the reply is built.
        std::string userName, password;
        const TUInt32 err = ReadCredentials(msg, userName, password);
        if (err != CoreErrorCodes::kSuccess)
            return err;
        return Called(Sessions().Login(userName, password, storedUUID, serverUUID));
    });
    // Built by hand because this answer carries two values. Both are set after a failure too; when
    // the credentials or the lock were missing they are the empty strings declared above.
    GKVReplyMessage reply(msg, result);
    reply.SetMessageDataValue(S::GetOptionsKeyString_storedUUID(), GValue(storedUUID));
    reply.SetMessageDataValue(S::GetOptionsKeyString_serverUUID(), GValue(serverUUID));
    (void)SendReply(reply);
    return result;
}

TUInt32 GKVMessageHandler_LogoutTressory::HandleMessage(const GKVMessage& msg)
{
    GScopedLock lock(SessionLock<kSessionAction_Logout>(), true, nullptr);
    const TUInt32 result =
        UnderSessionLock(lock, [&] { return Called(Sessions().Logout()); });
    return Reply(msg, result);
}

TUInt32 GKVMessageHandler_ForceLogoutTressory::HandleMessage(const GKVMessage& msg)
{
    GScopedLock lock(SessionLock<kSessionAction_ForceLogout>(), true, nullptr);
    const TUInt32 result = UnderSessionLock(lock, [&] {
        // The account comes from the message, whereas the plain logout above passes the session
        // manager nothing. A failed read ends the lambda before the session manager is reached.
        std::string userName, password;
        const TUInt32 err = ReadCredentials(msg, userName, password);
        if (err != CoreErrorCodes::kSuccess)
            return err;
        return Called(Sessions().ForceLogout(userName, password));
    });
    return Reply(msg, result);
}

TUInt32 GKVMessageHandler_GetLoggedInUsernameTressory::HandleMessage(const GKVMessage& msg)
{
    GScopedLock lock(SessionLock<kSessionAction_UserName>(), true, nullptr);
    std::string userName;
    const TUInt32 result = UnderSessionLock(lock, [&] {
        // Bypasses Called, which would log each failure as an error. Only the log level depends on
        // the code: the client still receives kNotLoggedIn as the result.
        const TUInt32 err = Sessions().GetLoggedInUserName(userName);
        // Nobody logged in is an answer, not a fault of the agent.
        CHK_ERR_LOG(err == GOrchidraServerFacade::kNotLoggedIn ? GLogger::kLoggingLevel_Debug : kError, kLogId,
                    err);
        return err;
    });
    return Reply(msg, result, S::GetOptionsKeyString_username(), GValue(userName));
}

TUInt32 GKVMessageHandler_GetLoginStateTressory::HandleMessage(const GKVMessage& msg)
{
    // Starts as the answer to give if the query fails before setting it. This handler takes none
    // of the session locks above, so a login message in progress does not hold it up through them.
    bool bLoggedIn = false;
    // A state that cannot be read is no login: the answer is the state.
    (void)Called(Sessions().GetIsLoggedIn(bLoggedIn));
    const int state =
        bLoggedIn ? GTressoryServerFacade::kLoginState_loggedIn : GTressoryServerFacade::kLoginState_notLoggedIn;
    return Reply(msg, CoreErrorCodes::kSuccess, S::GetOptionsKeyString_loginState(), GValue(state));
}

// ---- Sharing and permissions ----

TUInt32 GKVMessageHandler_shareLibrary::HandleMessage(const GKVMessage& msg)
{
    TUInt32 workgroupID = 0;
    TUInt32 result = GKVRequestReader(msg).Read(S::GetOptionsKeyString_workgroupID(), workgroupID).Result();
    if (result == CoreErrorCodes::kSuccess)
    {
        // Called logs the not-found code before it is examined, so a share that ends as a success
        // can still leave an error line. If library 12 was deleted locally, ShareLibrary gives
        // kNotFound, IsLibraryGone(12) is true and the client is told success.
        result = Called(Server().ShareLibrary(workgroupID));
        // Only a library that is no longer there makes not-found a success;
        // any other failure to read its type keeps the fault.
        if (result == CoreErrorCodes::kNotFound && IsLibraryGone(workgroupID))
            result = CoreErrorCodes::kSuccess;
    }
    // A stopped task has a reply type of its own, while the caller still gets kStopped as the
    // result.
    if (result == CoreErrorCodes::kStopped)
    {
        GKVReplyMessage_TaskStopped reply(msg);
        (void)SendReply(reply);
        return result;
    }
    return Reply(msg, result);
}

TUInt32 GKVMessageHandler_unshareLibrary::HandleMessage(const GKVMessage& msg)
{
    TUInt32 workgroupID = 0;
    TUInt32 result = GKVRequestReader(msg).Read(S::GetOptionsKeyString_workgroupID(), workgroupID).Result();
    // Unlike sharing, a not-found code stays an error here, and a stop is answered like any other
    // result.
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Server().UnshareLibrary(workgroupID));
    return Reply(msg, result);
}

namespace
{
// The permissions' reply; every answer holds both flags.
void ReplyPermissions(GKVMessageHandler& handler, const GKVMessage& msg, TUInt32 result,
                      const SWorkgroupPermissions& permissions, const std::string& fault = std::string())
{
    // Serves both the normal answer and RefuseRequest, which keeps their reply keys identical. The
    // fault text is set only when one was given, so an ordinary failure keeps the reply as built
    // from its code.
    GKVReplyMessage reply(msg, result);
    if (!fault.empty())
        reply.SetMessageFault(fault);
    reply.SetMessageDataValue(S::GetOptionsKeyString_libraryPermissions_isReadOnly(), GValue(permissions.isReadOnly));
    reply.SetMessageDataValue(S::GetOptionsKeyString_libraryPermissions_canCollect(), GValue(permissions.canCollect));
    (void)handler.SendReply(reply);
}
}  // namespace

TUInt32 GKVMessageHandler_GetLibraryPermissions::HandleMessage(const GKVMessage& msg)
{
    TUInt32 workgroupID = 0;
    // These default values go out when the ID cannot be read, since the server is not asked then.
    SWorkgroupPermissions permissions;
    TUInt32 result = GKVRequestReader(msg).Read(S::GetOptionsKeyString_workgroupID(), workgroupID).Result();
    if (result == CoreErrorCodes::kSuccess)
        result = Called(Server().GetLibraryPermissions(workgroupID, permissions));
    ReplyPermissions(*this, msg, result, permissions);
    return result;
}

void GKVMessageHandler_GetLibraryPermissions::RefuseRequest(const GKVMessage& msg, TUInt32 code,
                                                           const std::string& sentence)
{
    // Sends the flags of a default-constructed SWorkgroupPermissions, the same starting point
    // HandleMessage uses, without asking the server.
    ReplyPermissions(*this, msg, code, SWorkgroupPermissions(), sentence);
}

TUInt32 GKVMessageHandler_SetIsServerPermActiveSet::HandleMessage(const GKVMessage& msg)
{
    typedef GOrchidraDataFacadeConstants K;
    std::vector<unsigned int> setIDs;
    bool isServerPermActive = false;
    TUInt32 result = GKVRequestReader(msg)
                         .Read(K::GetOptionsKeyString_setIDs(), setIDs)
                         .Read(K::GetOptionsKeyString_setIsServerPermActive(), isServerPermActive)
                         .Result();
    // An empty list that was read successfully is passed on as well; the set manager then accepts
    // no set and writes nothing.
    if (result == CoreErrorCodes::kSuccess)
        result = Called(GOrchidraSetManager::GetSharedInstance().SetIsServerPermActiveSet(setIDs, isServerPermActive));
    return Reply(msg, result);
}
