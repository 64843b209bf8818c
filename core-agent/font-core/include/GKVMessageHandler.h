#pragma once

// GKVMessageHandler: the base of every message handler of the agent. The
// factory keeps one prototype per action and clones it for each message, so
// a handler keeps no state between messages: everything it needs lives in
// its HandleMessage call, which runs on a task thread, concurrently with
// other handlers on other threads.
//
// The contract: HandleMessage reads its keys from "msg.data" in a fixed
// order, stops at the first read that fails and sends exactly one reply on
// every path, through SendReply or the IPC manager's reply operations;
// nobody reads its result. A handler that never replies says so through
// SendsReply, so that a request stopped before it ran is not answered
// either. A reply that cannot be delivered because the client has gone is
// logged at Debug, other delivery failures at Error.
//
// Concrete handlers derive from GKVMessageHandlerImpl<Their class>, which
// supplies Clone; FM_MESSAGE_HANDLER declares one that only handles its
// message.

#include "GKVMessage.h"
#include "GKVReplyMessage.h"
#include "GTypes.h"

class GKVMessageHandler
{
public:
    virtual ~GKVMessageHandler() = default;

    // A fresh instance of the concrete class; the caller owns it.
    virtual GKVMessageHandler* Clone() const = 0;
    virtual TUInt32 HandleMessage(const GKVMessage& msg) = 0;
    // Whether HandleMessage answers its request; true unless a handler's
    // clients expect no reply.
    virtual bool SendsReply() const { return true; }

    // Sends the reply to its recipient; 0 or the send's code.
    TUInt32 SendReply(GKVReplyMessage& reply);
};

template <class THandler>
class GKVMessageHandlerImpl : public GKVMessageHandler
{
public:
    GKVMessageHandler* Clone() const override { return new THandler(); }
};

// Declares the handler class Class, whose one operation is HandleMessage.
#define FM_MESSAGE_HANDLER(Class)                              \
    class Class : public GKVMessageHandlerImpl<Class>          \
    {                                                          \
    public:                                                    \
        TUInt32 HandleMessage(const GKVMessage& msg) override; \
    };
