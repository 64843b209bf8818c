#pragma once

// GAgentConstants: the vocabulary of the agent link that the SDK and the
// agent share: the control actions and their data keys, the types of task
// progress items, the reply outcomes and the stem of the agent's IPC
// receiver name. The texts are a wire format; change none of them.

#include <string>

#include "GTypes.h"

class GAgentConstants
{
public:
    GAgentConstants() = delete;

    // Control actions ("handshake", "shutdown", ... "top"), rows of
    // GAgentMessageActions.def.
#define FM_AGENT_LINK_ACTION(constant, text, handler, handlerClass) static constexpr const char* constant = text;
#include "GAgentMessageActions.def"

    // Data keys of the control messages and of replies.
    static constexpr const char* kStrMsgData_notificationNamesKey = "notification.names";
    static constexpr const char* kStrMsgData_postNotificationNameKey = "notification.name";
    static constexpr const char* kStrMsgData_notificationDataKey = "notification.data";
    static constexpr const char* kStrMsgData_TModuleErrorCode = "TModuleErrorCode";
    static constexpr const char* kStrMsgData_ErrorCodeName = "ErrorCodeName";
    static constexpr const char* kStrMsgData_taskIdNameKey = "task.id";
    static constexpr const char* kStrMsgData_logLevelKey = "logging-level";
    static constexpr const char* kStrMsgData_logIdentifierKey = "logging-id";
    static constexpr const char* kStrMsgData_handshakeAppNameKey = "app-name";
    static constexpr const char* kStrMsgData_handshakeAppVersionKey = "app-version";

    // The agent's shutdown notification and its one data key ("bool"), which
    // the shutdown request carries too.
    static constexpr const char* kStrNotification_shutdown = "notification.shutdown";
    static constexpr const char* kStrNotificationDataKey_ChangingVault = "changingVault";

    // A task progress item: its type and, for "progress" and "error", its data.
    static constexpr const char* kStrTaskProgress_typeKey = "type";
    static constexpr const char* kStrTaskProgress_dataKey = "data";
    static constexpr const char* kStrTaskProgressType_started = "started";
    static constexpr const char* kStrTaskProgressType_progress = "progress";
    static constexpr const char* kStrTaskProgressType_error = "error";

    // Reply outcomes (the reply's "msg.action").
    static constexpr const char* kStrFault_successOK = "success.ok";
    static constexpr const char* kStrFault_error = "fault.error";
    static constexpr const char* kStrFault_invalidData = "fault.invalidData";
    static constexpr const char* kStrFault_notificationsNotFound = "fault.notificationsNotFound";
    static constexpr const char* kStrFault_shuttingDown = "fault.shutdown";
    static constexpr const char* kStrFault_taskStopped = "fault.taskStopped";
    static constexpr const char* kStrFault_internalError = "fault.internalError";
    static constexpr const char* kStrFault_notFound = "fault.notFound";

    // Level words; the logger accepts them in any case.
    static constexpr const char* kStrLogLevel_error = "error";
    static constexpr const char* kStrLogLevel_warn = "warn";
    static constexpr const char* kStrLogLevel_info = "info";
    static constexpr const char* kStrLogLevel_debug = "debug";
    static constexpr const char* kStrLogLevel_none = "none";
    static constexpr const char* kStrLogIdentifier_default = "default";

    // "corvanta.agent": the base of the agent's receiver name.
    static std::string GetAgentIPCReceiverNameStem();
    // "fault.error", a dot and the code's registered name, also for 0.
    static std::string GetFaultStringForErrorCode(TUInt32 code);
};
