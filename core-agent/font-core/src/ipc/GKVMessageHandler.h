#pragma once

// GKVMessageHandler: the base of every message handler of the agent. The
// factory keeps one prototype per action and clones it for each message, so
// a handler keeps no state between messages: everything it needs lives in
// its HandleMessage call, which runs on a task thread, concurrently with
// other handlers on other threads.
//
// The contract: HandleMessage reads its keys from "msg.data" in a fixed
// order, stops at the first read that fails and sends exactly one reply on
// every path, through Reply, SendReply or the IPC manager's reply
// operations; nobody reads its result. A handler that never replies says so
// through SendsReply, so that a request stopped before it ran is not
// answered either. A reply that cannot be delivered because the client has
// gone is logged at Debug, other delivery failures at Error.
//
// Concrete handlers derive from GKVMessageHandlerImpl<Their class>, which
// supplies Clone; FM_MESSAGE_HANDLER declares one that only handles its
// message. They read their keys through GKVRequestReader and answer with
// Reply: the helpers every handler shares live here, not in each family.

#include <string>
#include <vector>

#include "GKVMessage.h"
#include "GKVReplyMessage.h"
#include "GTypes.h"
#include "GValue.h"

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

    // Sends the reply to its recipient; 0 or the send's code. A refusal put
    // in words (RefuseRequest) carries them as "msg.fault" unless the reply
    // has a fault text of its own, so every client can show what named
    // nothing.
    TUInt32 SendReply(GKVReplyMessage& reply);
    // Sends the request's reply made from result ("success.ok", or
    // "fault.error.<name>" with "TModuleErrorCode" and "ErrorCodeName"),
    // holding value under key when key is not empty. Returns result: what
    // the handler did stays its outcome whatever the sending does.
    TUInt32 Reply(const GKVMessage& request, TUInt32 result, const std::string& key = std::string(),
                  const GValue& value = GValue());

    // Answers a request the message task refused before HandleMessage ran
    // (GKVRequestIDCheck): with sentence as its fault text, the reply of the
    // code, unless the handler never replies. A handler whose clients expect
    // another form of fault gives that instead.
    virtual void RefuseRequest(const GKVMessage& msg, TUInt32 code, const std::string& sentence);

protected:
    // The refusal's reply as Reply makes it, with sentence as its fault text;
    // nothing for a handler that never replies. A handler that answers an
    // ill-typed key with readCode has its type errors answered so.
    void Refuse(const GKVMessage& msg, TUInt32 code, const std::string& sentence, const std::string& key = std::string(),
                const GValue& value = GValue(), TUInt32 readCode = 0);

private:
    // The text a refusal carries; per message, as the factory clones a
    // fresh handler for each one.
    std::string mFault;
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

// The same for a handler whose refusals answer in its own form (the keys
// its failures carry, the code of an ill-typed key).
#define FM_REFUSING_MESSAGE_HANDLER(Class)                                                            \
    class Class : public GKVMessageHandlerImpl<Class>                                                 \
    {                                                                                                 \
    public:                                                                                           \
        TUInt32 HandleMessage(const GKVMessage& msg) override;                                        \
        void RefuseRequest(const GKVMessage& msg, TUInt32 code, const std::string& sentence) override; \
    };

// Reads a request's keys in order, each with GKVMessage's typed readers:
// after the first read that fails it reads no more and keeps that code
// (kNullPointer for a missing data tree or key, the reader's code for a
// value of another type), logged at Error under "KVMessageHandler". It
// holds the request by reference and lives no longer than it.
class GKVRequestReader
{
public:
    explicit GKVRequestReader(const GKVMessage& request) : mRequest(request) {}

    template <typename T>
    GKVRequestReader& Read(const std::string& key, T& value)
    {
        if (mResult == 0)
            mResult = Logged(mRequest.GetMessageDataValue(key, value));
        return *this;
    }
    // 0, or the code of the first read that failed.
    TUInt32 Result() const { return mResult; }

private:
    static TUInt32 Logged(TUInt32 result);

    const GKVMessage& mRequest;
    TUInt32 mResult = 0;
};
