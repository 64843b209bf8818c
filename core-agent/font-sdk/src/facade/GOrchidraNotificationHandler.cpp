/*
 * Turns the agent's named notifications into calls of the Handle... callbacks of a
 * GOrchidraNotificationHandler. Register makes one small internal handler per row of a
 * name-to-function table and files them with the agent link. When a notification arrives, its
 * internal handler runs the row's Deliver function, which finds the parent, reads the values out
 * of the message and calls the matching callback. A value that can't be read ends the delivery
 * before the callback. The callbacks here are defaults that mostly just log. Unregister withdraws
 * the handlers again and must succeed before the object can be registered anew.
 */
#include "GOrchidraNotificationHandler.h"

#include <algorithm>
#include <cstdarg>
#include <type_traits>

#include <boost/make_shared.hpp>
#include <boost/weak_ptr.hpp>

#include "CoreErrorCodes.h"
#include "GAgentConstants.h"
#include "GAgentIF.h"
#include "GAgentIFMessageHandlerThread.h"
#include "GCheck.h"
#include "GKVMessage.h"
#include "GOrchidraFacadeConstants.h"
#include "GScopedLock.h"
#include "GValue.h"

namespace
{
const char* const kLogId = "OrchidraFacade";
typedef GOrchidraFacadeConstants F;
typedef GOrchidraServerFacadeConstants S;
typedef GOrchidraNotificationHandler THandler;

// Names of the font-manager and data facades' vocabulary that reach this
// handler; those facades own them.
const char* const kFontActivationChange = "notification.activation-change";
const char* const kFontActivationArray = "changed-fonts";
// Font records carry their state under this key, while static sets and family groups use
// "activationState". The two are not interchangeable: a record read with the other key fails in
// ReadItem and the whole notification is dropped.
const char* const kFontActivationMode = "activationMode";
const char* const kStaticSetActivationChange = "notification.activation-change-static-set";
const char* const kStaticSetArray = "static-sets";
const char* const kFamilyGroupActivationChange = "notification.activation-change-family-group";
const char* const kFamilyGroupArray = "family-groups";
const char* const kItemId = "id";
const char* const kActivationState = "activationState";
const char* const kCorruptedFont = "notification.CorruptedFontNeedToRestartComputer";
const char* const kTressoryServerLogout = "tressoryserver-logout";
const char* const kLogoutReason = "reason";
const char* const kIgnoreDataChanges = "ignoreDataChangeNotifications";
const char* const kResumeDataChanges = "resumeDataChangeNotifications";
const char* const kDisableGoogleFontsStarted = "disableGoogleFontsStarted";
const char* const kDisableGoogleFontsFinished = "disableGoogleFontsFinished";
const char* const kEnableGoogleWebFonts = "enableGoogleWebFonts";
const char* const kEnabled = "enabled";
const char* const kReplicationLibraryStarted = "replicationLibraryStarted";
const char* const kReplicationLibraryID = "replicationLibraryID";

// Declared ahead because TDeliver names the class in its signature and the class in turn holds a
// TDeliver.
class GInternalNotificationHandler;

// Reads one notification and calls the parent's callback; every reason for
// making no call is logged where it is found.
typedef TUInt32 (*TDeliver)(GInternalNotificationHandler& self, const GKVMessage& notification);

// One notification name, one callback. Owned by its parent and, while
// filed, by the link; it never keeps the parent alive.
class GInternalNotificationHandler : public GAgentIFNotificationHandler
{
public:
    // Takes a shared pointer but keeps a weak one, so the caller must already own the parent
    // through a shared_ptr. That is why the handlers are made in Register and not in the parent's
    // constructor.
    GInternalNotificationHandler(const std::string& name, const boost::shared_ptr<THandler>& parent,
                                 TDeliver deliver)
        : GAgentIFNotificationHandler(name), mParent(parent), mDeliver(deliver)
    {
    }

    // Turns the weak pointer into an owning one for the length of a delivery. When the parent has
    // been destroyed the lock gives null, which is logged as a warning and returned as
    // kNullPointer.
    TUInt32 GetParentNotificationHandler(boost::shared_ptr<THandler>& parent)
    {
        parent = mParent.lock();
        CHK_NULL(GLogger::kLoggingLevel_Warning, kLogId, parent.get(), CoreErrorCodes::kNullPointer);
        return CoreErrorCodes::kSuccess;
    }

    // Never stops the other handlers of the name (nor the link's own).
    bool HandleNotification(const GKVMessage& notification) override
    {
        (void)mDeliver(*this, notification);
        // The code returned by the delivery is dropped on purpose: its cause has been logged
        // already, and the link gets the same answer whether the callback ran or not.
        return false;
    }

private:
    // Weak because the parent's mHandlers owns this object. A shared pointer here would close a
    // cycle, and neither side would be freed while the handler stayed in that list.
    boost::weak_ptr<THandler> mParent;
    TDeliver mDeliver;
};

// Declares a local shared_ptr under the given name and leaves the calling function when the parent
// is gone, so it belongs at statement level in a function returning TUInt32. The local keeps the
// parent alive until the delivery returns, even if its last outside owner lets go during the
// callback.
#define FM_GET_PARENT(self, parent)                          \
    boost::shared_ptr<THandler> parent;                      \
    CHK_ERR(GLogger::kLoggingLevel_Warning, kLogId, (self).GetParentNotificationHandler(parent))
#define FM_READ(notification, key, value) \
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, (notification).GetMessageDataValue((key), (value)))

// The list of record trees under key: all of them, or a logged failure.
TUInt32 ReadTrees(const GKVMessage& notification, const std::string& key, std::vector<GValue::TreePtr>& trees)
{
    // The type is tested before the elements are touched, and an empty list is refused with
    // kInvalidParam. The callbacks that take a list of changes are thus not called from here with
    // zero entries. On a failure midway, trees keeps the records read so far, so callers must not
    // use it after an error.
    GValue value;
    FM_READ(notification, key, value);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, value.GetValueType() == GValue::kValueType_kvtree,
             CoreErrorCodes::kInvalidParam);
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, value.GetCount() > 0, CoreErrorCodes::kInvalidParam);
    for (unsigned int i = 0; i < value.GetCount(); ++i)
    {
        GValue::TreePtr tree;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, value.GetKVTreeValuePtr(tree, i));
        CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, tree.get(), CoreErrorCodes::kNullPointer);
        trees.push_back(tree);
    }
    return CoreErrorCodes::kSuccess;
}

// Reads one number of a record; a missing key is reported as kNullPointer. TSInt32 fields go
// through the signed getter and other types through the unsigned one. An enum field would not
// compile here, since an integer does not convert to an enum without a cast.
template <class TValue>
TUInt32 ReadItem(const GKVTree& tree, const char* key, TValue& value)
{
    const GValue* item = tree.GetValuePtrForKey(key);
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, item, CoreErrorCodes::kNullPointer);
    if constexpr (std::is_same<TValue, TSInt32>::value)
    {
        // The getter fills a plain int and the result is assigned afterwards, so the code does not
        // depend on TSInt32 being the same type as int, which binding it straight to the reference
        // would need.
        int read = 0;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, item->GetLongValue(read, 0));
        value = read;
    }
    else
    {
        unsigned int read = 0;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, item->GetULongValue(read, 0));
        value = read;
    }
    return CoreErrorCodes::kSuccess;
}

// Shared by static sets and family groups, whose records differ only in the name of the array. It
// is all or nothing for the caller: with three records of which the second lacks
// "activationState", the first is already in changes, but the error makes the caller return
// without a callback for any of them.
TUInt32 ReadContainers(const GKVMessage& notification, const char* arrayKey,
                       std::vector<SOrchidraContainerActivationInfo>& changes)
{
    std::vector<GValue::TreePtr> trees;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadTrees(notification, arrayKey, trees));
    for (const GValue::TreePtr& tree : trees)
    {
        SOrchidraContainerActivationInfo info;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadItem(*tree, kItemId, info.containerID));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadItem(*tree, kActivationState, info.activationState));
        changes.push_back(info);
    }
    return CoreErrorCodes::kSuccess;
}

TUInt32 DeliverShutdown(GInternalNotificationHandler& self, const GKVMessage& n)
{
    FM_GET_PARENT(self, parent);
    bool changingVault = false;
    FM_READ(n, GAgentConstants::kStrNotificationDataKey_ChangingVault, changingVault);
    parent->HandleAgentShutdown(changingVault);
    return CoreErrorCodes::kSuccess;
}

// Same scheme as ReadContainers, but with the font's own keys and info type. The list is complete
// before the callback is made, so one unreadable record suppresses the whole change and not just
// its own entry.
TUInt32 DeliverFontActivation(GInternalNotificationHandler& self, const GKVMessage& n)
{
    FM_GET_PARENT(self, parent);
    std::vector<GValue::TreePtr> trees;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadTrees(n, kFontActivationArray, trees));
    std::vector<GOrchidraFontActivationInfo> changes;
    for (const GValue::TreePtr& tree : trees)
    {
        GOrchidraFontActivationInfo info;
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadItem(*tree, kItemId, info.fontID));
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadItem(*tree, kFontActivationMode, info.activationMode));
        changes.push_back(info);
    }
    parent->HandleFontActivationChanged(changes);
    return CoreErrorCodes::kSuccess;
}

TUInt32 DeliverStaticSetActivation(GInternalNotificationHandler& self, const GKVMessage& n)
{
    FM_GET_PARENT(self, parent);
    std::vector<SOrchidraContainerActivationInfo> changes;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadContainers(n, kStaticSetArray, changes));
    parent->HandleStaticSetActivationChanged(changes);
    return CoreErrorCodes::kSuccess;
}

TUInt32 DeliverFamilyGroupActivation(GInternalNotificationHandler& self, const GKVMessage& n)
{
    FM_GET_PARENT(self, parent);
    std::vector<SOrchidraContainerActivationInfo> changes;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadContainers(n, kFamilyGroupArray, changes));
    parent->HandleFamilyGroupActivationChanged(changes);
    return CoreErrorCodes::kSuccess;
}

// The login state handlers read the server type before they look for the parent.
TUInt32 DeliverLoginState(GInternalNotificationHandler& self, const GKVMessage& n, bool isLoggedIn)
{
    // A message without a server type is therefore logged as an error even when the parent is
    // already gone, where the other deliveries would stop at the parent warning without looking at
    // the message.
    unsigned int serverType = 0;
    FM_READ(n, S::GetNotificationDataKey_serverType(), serverType);
    FM_GET_PARENT(self, parent);
    parent->HandleLoginStateChanged(isLoggedIn, static_cast<EServerType>(serverType));
    return CoreErrorCodes::kSuccess;
}

TUInt32 DeliverLogin(GInternalNotificationHandler& self, const GKVMessage& n)
{
    return DeliverLoginState(self, n, true);
}

TUInt32 DeliverLogout(GInternalNotificationHandler& self, const GKVMessage& n)
{
    return DeliverLoginState(self, n, false);
}

// Each record is wrapped whole in a GOrchidraDataChangeInfo and its keys are not read here. Unlike
// the activation deliveries, this one does not turn a notification away because a record lacks a
// certain key.
TUInt32 DeliverDataChanged(GInternalNotificationHandler& self, const GKVMessage& n)
{
    FM_GET_PARENT(self, parent);
    std::vector<GValue::TreePtr> trees;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, ReadTrees(n, F::GetDataChangeArrayKey(), trees));
    std::vector<GOrchidraDataChangeInfo> changes;
    for (const GValue::TreePtr& tree : trees)
        changes.push_back(GOrchidraDataChangeInfo(tree));
    parent->HandleDataChanged(changes);
    return CoreErrorCodes::kSuccess;
}

// One notification name serves both progress and end, and the stopped flag picks the callback.
// Mode, flag and replication ID are needed in both cases. The error is read only when stopped, and
// the message, step and library values only while running, so a stop message need not carry them.
TUInt32 DeliverReplication(GInternalNotificationHandler& self, const GKVMessage& n)
{
    FM_GET_PARENT(self, parent);
    unsigned int mode = 0;
    bool stopped = false;
    unsigned int replicationID = 0;
    FM_READ(n, S::GetNotificationDataKey_replicationMode(), mode);
    FM_READ(n, S::GetNotificationDataKey_replicationStopped(), stopped);
    FM_READ(n, S::GetNotificationDataKey_replicationID(), replicationID);
    const THandler::EReplicationMode replicationMode = static_cast<THandler::EReplicationMode>(mode);
    if (stopped)
    {
        unsigned int error = 0;
        FM_READ(n, S::GetNotificationDataKey_replicationError(), error);
        // Marked before the callback, so that code run from HandleReplicationStopped already gets
        // true from IsReplicationFinished for this ID. The error has been read by now: a stop
        // message without it neither marks the replication nor reports it.
        parent->SetReplicationFinished(replicationID);
        parent->HandleReplicationStopped(replicationMode, replicationID, error);
        return CoreErrorCodes::kSuccess;
    }
    std::string message;
    unsigned int step = 0;
    unsigned int numSteps = 0;
    unsigned int libraryID = 0;
    bool libraryStarting = false;
    FM_READ(n, S::GetNotificationDataKey_replicationMessage(), message);
    FM_READ(n, S::GetNotificationDataKey_replicationStep(), step);
    FM_READ(n, S::GetNotificationDataKey_replicationNumSteps(), numSteps);
    // The two library values are required like the rest: a progress message lacking either of them
    // produces no progress callback.
    FM_READ(n, kReplicationLibraryID, libraryID);
    FM_READ(n, kReplicationLibraryStarted, libraryStarting);
    parent->HandleReplicationProgress(replicationMode, replicationID, message, step, numSteps, libraryID,
                                      libraryStarting);
    return CoreErrorCodes::kSuccess;
}

TUInt32 DeliverKinseekerIndexing(GInternalNotificationHandler& self, const GKVMessage& n)
{
    FM_GET_PARENT(self, parent);
    unsigned int currentIndex = 0;
    unsigned int numFonts = 0;
    FM_READ(n, F::GetNotificationKey_KinseekerCurrentIndex(), currentIndex);
    FM_READ(n, F::GetNotificationKey_KinseekerNumFonts(), numFonts);
    parent->HandleKinseekerIndexingProgress(currentIndex, numFonts);
    return CoreErrorCodes::kSuccess;
}

TUInt32 DeliverOfflineDownloadProgress(GInternalNotificationHandler& self, const GKVMessage& n)
{
    FM_GET_PARENT(self, parent);
    unsigned int currentIndex = 0;
    unsigned int numFonts = 0;
    std::string postscriptName;
    FM_READ(n, F::GetNotificationKey_OfflineDownloadCurrentIndex(), currentIndex);
    FM_READ(n, F::GetNotificationKey_OfflineDownloadNumFonts(), numFonts);
    FM_READ(n, F::GetNotificationKey_OfflineDownloadPostscriptName(), postscriptName);
    parent->HandleOfflineDownloadProgress(currentIndex, numFonts, postscriptName);
    return CoreErrorCodes::kSuccess;
}

TUInt32 DeliverOfflineDownloadFinished(GInternalNotificationHandler& self, const GKVMessage& n)
{
    FM_GET_PARENT(self, parent);
    unsigned int errCode = 0;
    std::vector<unsigned int> fontIDs;
    FM_READ(n, F::GetNotificationKey_OfflineDownloadErr(), errCode);
    FM_READ(n, F::GetNotificationKey_OfflineDownloadNonCompliantFontIDs(), fontIDs);
    // The message yields a vector of unsigned int, while the callback wants one of TUInt32.
    // Vectors of different element types do not convert, so the IDs are copied through iterators,
    // which works whether or not the two types are the same. An empty list is passed on as it is.
    parent->HandleOfflineDownloadFinished(errCode, std::vector<TUInt32>(fontIDs.begin(), fontIDs.end()));
    return CoreErrorCodes::kSuccess;
}

TUInt32 DeliverGoogleWebFontsEnabled(GInternalNotificationHandler& self, const GKVMessage& n)
{
    FM_GET_PARENT(self, parent);
    bool enabled = false;
    FM_READ(n, kEnabled, enabled);
    parent->HandleGoogleWebFontsEnabled(enabled);
    return CoreErrorCodes::kSuccess;
}

TUInt32 DeliverTressoryLogout(GInternalNotificationHandler& self, const GKVMessage& n)
{
    FM_GET_PARENT(self, parent);
    unsigned int reason = 0;
    FM_READ(n, kLogoutReason, reason);
    parent->HandleTressoryLogout(reason);
    return CoreErrorCodes::kSuccess;
}

// The notifications without a value.
#define FM_DELIVER_PLAIN(Name, call)                                                 \
    TUInt32 Name(GInternalNotificationHandler& self, const GKVMessage&)              \
    {                                                                                \
        FM_GET_PARENT(self, parent);                                                 \
        parent->call;                                                                \
        return CoreErrorCodes::kSuccess;                                             \
    }
// Each use expands to a whole function, with the second argument pasted after "parent->", hence no
// semicolon. The online and offline notifications share one callback and differ only in the flag
// written into the call.
FM_DELIVER_PLAIN(DeliverOnline, HandleOnlineStateChanged(true))
FM_DELIVER_PLAIN(DeliverOffline, HandleOnlineStateChanged(false))
FM_DELIVER_PLAIN(DeliverCorruptedFont, HandleCorruptedFontDetected())
FM_DELIVER_PLAIN(DeliverIgnoreDataChanges, HandleIgnoreDataChangeNotifications())
FM_DELIVER_PLAIN(DeliverResumeDataChanges, HandleResumeDataChangeNotifications())
FM_DELIVER_PLAIN(DeliverDisableGoogleFontsStarted, HandleDisableGoogleFontsStarted())
FM_DELIVER_PLAIN(DeliverDisableGoogleFontsFinished, HandleDisableGoogleFontsFinished())
#undef FM_DELIVER_PLAIN

struct SNotificationRow
{
    // Held as a string of its own, so the row does not depend on how long the value returned by a
    // name getter lives.
    std::string name;
    TDeliver deliver;
};

// The notifications in registration order.
const std::vector<SNotificationRow>& NotificationRows()
{
    // Built on the first call and not at program load, so the constants copied from other source
    // files need not be initialized before this one. The order matters at the end: Unregister
    // swaps the last two handlers, so the two disableGoogleFonts rows must stay last, and a new
    // row goes above them with kHandlerCount kept in step.
    static const std::vector<SNotificationRow> rows = {
        {GAgentConstants::kStrNotification_shutdown, &DeliverShutdown},
        {kFontActivationChange, &DeliverFontActivation},
        {kStaticSetActivationChange, &DeliverStaticSetActivation},
        {kFamilyGroupActivationChange, &DeliverFamilyGroupActivation},
        {S::GetNotificationAction_online(), &DeliverOnline},
        {S::GetNotificationAction_offline(), &DeliverOffline},
        {S::GetNotificationAction_loggedIn(), &DeliverLogin},
        {S::GetNotificationAction_loggedOut(), &DeliverLogout},
        {F::GetDataChangeNotificationName(), &DeliverDataChanged},
        {kCorruptedFont, &DeliverCorruptedFont},
        {S::GetNotificationAction_replicationEvent(), &DeliverReplication},
        {F::GetNotificationName_KinseekerIndexing(), &DeliverKinseekerIndexing},
        {F::GetNotificationName_OfflineDownloadProgress(), &DeliverOfflineDownloadProgress},
        {F::GetNotificationName_OfflineDownloadFinished(), &DeliverOfflineDownloadFinished},
        {kEnableGoogleWebFonts, &DeliverGoogleWebFontsEnabled},
        {kTressoryServerLogout, &DeliverTressoryLogout},
        {kIgnoreDataChanges, &DeliverIgnoreDataChanges},
        {kResumeDataChanges, &DeliverResumeDataChanges},
        {kDisableGoogleFontsStarted, &DeliverDisableGoogleFontsStarted},
        {kDisableGoogleFontsFinished, &DeliverDisableGoogleFontsFinished},
    };
    return rows;
}

// Declared apart from its definition because GCC does not accept the attribute in this position on
// a definition. It makes the compiler check the arguments from the second on against the format
// string, as it does for printf.
void LogInfo(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogInfo(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    GLogger::GetSharedInstance().Logv(kLogId, GLogger::kLoggingLevel_Info, format, arguments);
    va_end(arguments);
}
}  // namespace

GOrchidraNotificationHandler::GOrchidraNotificationHandler() {}

// Does not withdraw anything from the agent link; that is what Unregister is for. An internal
// handler the link still holds afterwards finds its weak pointer expired, logs a warning and makes
// no call.
GOrchidraNotificationHandler::~GOrchidraNotificationHandler() {}

// The one default callback that does not log.
void GOrchidraNotificationHandler::HandleAgentShutdown(bool) {}

void GOrchidraNotificationHandler::HandleFontActivationChanged(const std::vector<GOrchidraFontActivationInfo>& changes)
{
    // The count is cast because a variadic call converts nothing to fit the format: a size_t
    // passed for %d would be undefined behaviour where it is wider than int.
    LogInfo("HandleFontActivationChanged called - count = %d", static_cast<int>(changes.size()));
}

void GOrchidraNotificationHandler::HandleDesignActivationFailedComplianceCheck(const TUInt32& fontID)
{
    LogInfo("HandleDesignActivationFailedComplianceCheck called - fontID = %d", static_cast<int>(fontID));
}

void GOrchidraNotificationHandler::HandleStaticSetActivationChanged(
    const std::vector<SOrchidraContainerActivationInfo>& changes)
{
    LogInfo("HandleStaticSetActivationChanged called - count = %d", static_cast<int>(changes.size()));
}

void GOrchidraNotificationHandler::HandleFamilyGroupActivationChanged(
    const std::vector<SOrchidraContainerActivationInfo>& changes)
{
    LogInfo("HandleFamilyGroupActivationChanged called - count = %d", static_cast<int>(changes.size()));
}

void GOrchidraNotificationHandler::HandleOnlineStateChanged(bool isOnline)
{
    LogInfo("HandleOnlineStateChanged called - isOnline = %d", isOnline ? 1 : 0);
}

void GOrchidraNotificationHandler::HandleLoginStateChanged(bool isLoggedIn, EServerType serverType)
{
    LogInfo("HandleLoginStateChanged called - isLoggedIn = %d, serverType = %d", isLoggedIn ? 1 : 0,
            static_cast<int>(serverType));
}

void GOrchidraNotificationHandler::HandleTressoryLogout(TUInt32 logoutError)
{
    LogInfo("HandleTressoryLogout called - logoutError = %d", static_cast<int>(logoutError));
}

void GOrchidraNotificationHandler::HandleIgnoreDataChangeNotifications()
{
    LogInfo("HandleIgnoreDataChangeNotifications called");
}

void GOrchidraNotificationHandler::HandleResumeDataChangeNotifications()
{
    LogInfo("HandleResumeDataChangeNotifications called");
}

void GOrchidraNotificationHandler::HandleDataChanged(const std::vector<GOrchidraDataChangeInfo>& changes)
{
    LogInfo("HandleDataChanged() called - change count = %d", static_cast<int>(changes.size()));
}

void GOrchidraNotificationHandler::HandleCorruptedFontDetected()
{
    LogInfo("HandleCorruptedFontDetected() called");
}

void GOrchidraNotificationHandler::HandleReplicationProgress(EReplicationMode mode, TUInt32 replicationID,
                                                             const std::string& message, TUInt32 stepIndex,
                                                             TUInt32 numSteps, TUInt32 libraryID,
                                                             bool libraryStarting)
{
    // The string returned by ReplicationModeToString is a temporary that lives until the end of
    // this statement, so its c_str() stays valid for the length of the call. A mode number outside
    // the known ones is logged as "ILLEGAL".
    LogInfo("HandleReplicationProgress() called - mode = %s, replicationID = %u message = '%s', stepIndex = %u, "
            "numSteps = %u, libraryID = %u, libraryStarting = %u",
            ReplicationModeToString(mode).c_str(), replicationID, message.c_str(), stepIndex, numSteps, libraryID,
            libraryStarting ? 1u : 0u);
}

void GOrchidraNotificationHandler::HandleReplicationStopped(EReplicationMode mode, TUInt32 replicationID,
                                                            TUInt32 error)
{
    LogInfo("HandleReplicationStopped() called - mode = %s, replicationID = %u, error = %u",
            ReplicationModeToString(mode).c_str(), replicationID, error);
}

void GOrchidraNotificationHandler::HandleKinseekerIndexingProgress(TUInt32 currentIndex, TUInt32 numFonts)
{
    LogInfo("HandleKinseekerIndexingProgress() called - currentIndex = %u, numFonts = %u", currentIndex, numFonts);
}

void GOrchidraNotificationHandler::HandleOfflineDownloadProgress(TUInt32 currentIndex, TUInt32 numFonts,
                                                                 const std::string& postscriptName)
{
    LogInfo("HandleOfflineDownloadProgress() called - currentIndex = %u, numFonts = %u, postscriptName = %s",
            currentIndex, numFonts, postscriptName.c_str());
}

void GOrchidraNotificationHandler::HandleOfflineDownloadFinished(TUInt32 errCode,
                                                                 const std::vector<TUInt32>& nonCompliantFontIDs)
{
    LogInfo("HandleOfflineDownloadFinished() called - errCode = %u, nonCompliantFontIDs count = %u", errCode,
            static_cast<unsigned int>(nonCompliantFontIDs.size()));
}

void GOrchidraNotificationHandler::HandleDisableGoogleFontsStarted()
{
    LogInfo("HandleDisableGoogleFontsStarted() called");
}

void GOrchidraNotificationHandler::HandleDisableGoogleFontsFinished()
{
    LogInfo("HandleDisableGoogleFontsFinished() called");
}

void GOrchidraNotificationHandler::HandleGoogleWebFontsEnabled(bool enabled)
{
    LogInfo("HandleGoogleWebFontsEnabled() called - enabled = %s", enabled ? "yes" : "no");
}

void GOrchidraNotificationHandler::SetReplicationFinished(TUInt32 replicationID)
{
    // Zero is not recorded as a finished replication, so a stop message with ID 0 still reaches
    // HandleReplicationStopped but leaves no mark for IsReplicationFinished to find.
    if (replicationID == 0)
        return;
    GScopedLock lock(mFinishedReplicationIDsLock, true, nullptr);
    mFinishedReplicationIDs.insert(replicationID);
}

bool GOrchidraNotificationHandler::IsReplicationFinished(TUInt32 replicationID)
{
    // The same lock as in SetReplicationFinished, so that a thread asking while a delivery on
    // another thread inserts an ID does not read the set in the middle of a change.
    GScopedLock lock(mFinishedReplicationIDsLock, true, nullptr);
    return mFinishedReplicationIDs.count(replicationID) > 0;
}

// Files the handlers with the link, all or none. It needs a live link and a shared pointer to this
// very object, and refuses a second call until Unregister has emptied the state. No lock guards
// mHandlers or mAgentIFPtr, so calls to Register and Unregister must not overlap.
TUInt32 GOrchidraNotificationHandler::Register(const boost::shared_ptr<GAgentIF>& agentIFPtr,
                                               const boost::shared_ptr<GOrchidraNotificationHandler>& thisPtr)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, mAgentIFPtr || !mHandlers.empty(),
             CoreErrorCodes::kAlreadyInitialized);
    CHK_NULL(GLogger::kLoggingLevel_Error, kLogId, agentIFPtr.get(), CoreErrorCodes::kInvalidParam);
    // The handlers deliver to whatever thisPtr points at. A pointer to another object would send
    // the notifications there while this one kept the list.
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, thisPtr.get() == this, CoreErrorCodes::kInvalidParam);

    for (const SNotificationRow& row : NotificationRows())
        mHandlers.push_back(boost::make_shared<GInternalNotificationHandler>(row.name, thisPtr, row.deliver));
    TUInt32 err = CoreErrorCodes::kSuccess;
    for (const boost::shared_ptr<GAgentIFNotificationHandler>& handler : mHandlers)
    {
        // Stops at the first refusal and keeps its code. If the fifth handler is refused, four are
        // on file at that point and the remaining ones are not offered to the link.
        err = agentIFPtr->RegisterNotificationHandler(handler);
        if (err != CoreErrorCodes::kSuccess)
            break;
    }
    if (err != CoreErrorCodes::kSuccess)
    {
        // Withdraw what was filed; the rest were never accepted.
        for (const boost::shared_ptr<GAgentIFNotificationHandler>& handler : mHandlers)
        {
            // Goes through the whole list, so it also asks for handlers that were not filed. An
            // error here is only logged, at info level, and the loop carries on; the caller gets
            // the registration error and not one from this clean-up.
            CHK_ERR_LOG(GLogger::kLoggingLevel_Info, kLogId, agentIFPtr->UnregisterNotificationHandler(handler));
        }
        // With the list empty and mAgentIFPtr not yet set, the object is back in its starting
        // state and Register may be tried again.
        mHandlers.clear();
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, err);
    }
    // Set last, so a stored link means that the registration went through in full.
    mAgentIFPtr = agentIFPtr;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GOrchidraNotificationHandler::Unregister()
{
    // Calling this before Register, or again after it has succeeded, gives kNotInitialized.
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, mAgentIFPtr && !mHandlers.empty(), CoreErrorCodes::kNotInitialized);
    // The disabling of web fonts: its end before its start.
    std::vector<boost::shared_ptr<GAgentIFNotificationHandler>> order(mHandlers);
    // The swap touches just the last two entries, so withdrawal otherwise follows the order of
    // registration. The size test also keeps both indexes inside the list.
    if (order.size() == kHandlerCount)
        std::swap(order[kHandlerCount - 1], order[kHandlerCount - 2]);
    // Walks the copy because the loop erases from mHandlers, which would invalidate iterators over
    // that vector. The copy also keeps the handler alive while its entry is being removed.
    for (const boost::shared_ptr<GAgentIFNotificationHandler>& handler : order)
    {
        // Withdrawn handlers leave the list, so a retry after a refusal
        // goes on with the rest.
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, mAgentIFPtr->UnregisterNotificationHandler(handler));
        // The search compares pointers and finds its entry, since order holds the same handlers as
        // mHandlers and each is removed once.
        mHandlers.erase(std::find(mHandlers.begin(), mHandlers.end(), handler));
    }
    // Reached only when the last handler is withdrawn. After a refusal the link stays set, which
    // lets a retry use it and makes Register answer kAlreadyInitialized until then.
    mAgentIFPtr.reset();
    return CoreErrorCodes::kSuccess;
}

std::string GOrchidraNotificationHandler::ReplicationModeToString(EReplicationMode mode)
{
    // Without a default label the compiler can warn when a mode is added to the enum and not
    // handled here. The return after the switch is still needed, because the mode is cast from a
    // number in the message and may match no case.
    switch (mode)
    {
    case GOrchidraServerFacade::kReplicationMode_Best:
        return "best";
    case GOrchidraServerFacade::kReplicationMode_Bulk:
        return "bulk";
    case GOrchidraServerFacade::kReplicationMode_Incremental:
        return "incremental";
    }
    return "ILLEGAL";
}
