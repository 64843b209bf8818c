#pragma once

// GNotificationSubscriptions: carries out a client's "registerForNotifications"
// and "unregisterForNotifications" requests on the notification manager and
// makes the reply each gets; the caller sends it.
//
// The agent's intake runs them as they arrive, on the reader of the
// connection they came on and before the next message of that connection
// is read: a client that subscribes and then sends a task request finds its
// subscription in place when the task posts its first item, without waiting
// for the subscription's answer. The work is a map update under the
// manager's lock, never a wait.

#include <string>

#include "GKVMessage.h"
#include "GKVReplyMessage.h"
#include "GTypes.h"

class GNotificationSubscriptions
{
public:
    // Whether the action is one of the two.
    static bool IsSubscriptionAction(const std::string& action);
    // Subscribes or unsubscribes the request's sender for the names it
    // lists; returns the reply: "success.ok", "fault.invalidData" for a
    // request without a list of names, "fault.notificationsNotFound" with the
    // names the sender did not hold, "fault.internalError" for a failed
    // subscription. outResult is 0, or the code of the fault.
    static GKVReplyMessage Apply(const GKVMessage& request, TUInt32& outResult);
};
