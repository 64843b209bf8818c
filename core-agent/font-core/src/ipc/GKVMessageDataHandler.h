#pragma once

// Message intake: every payload the agent's receiver takes off a client
// connection (already acknowledged) arrives here on that connection's
// thread. GKVMessageDataHandler parses it as a GKVMessage and schedules it
// as one message task, whose task id is the message's "msg.id", to run now;
// a task thread later runs the handler of its action. Connections parse
// side by side; scheduling is serialised by one mutex.
//
// A payload is read under the XML form's limits (kMarkupLimits):
// markup beyond them is refused by a linear scan before libxml2 builds any
// of it. A payload that cannot be read but names its "msg.id" and sender
// (read from those items alone when the whole does not parse) gets
// "fault.invalid.message" with the reason, when its sender can be answered
// (IsSenderAnswerable); one without them gets nothing (there is no one to
// answer, or nothing to answer to). A request whose
// "msg.data" is not a tree is unreadable too, in one place for every
// action, rather than failing in its handler without words. A message whose id
// is that of a task still scheduled or running gets "fault.invalidData",
// since progress and "stopTask" find a task by its id.
// Unreadable payloads are logged by length and a short prefix with secrets
// cut off, never whole.
//
// What a sender cannot make the intake do: hold more room among the
// requests waiting than its share (GKVRequestBudget: a request past it is
// refused with "fault.invalidData" and its reason); a header item past
// kMaxHeaderItemBytes is refused before anything else looks at it; a
// message whose "msg.sender"
// names the agent's own receiver is dropped (one log line each), since
// every answer to it would come back here; a reply or fault ("success.*",
// "fault.*") is never answered, nor scheduled. A request with a list
// longer than the list budget (kMaxRequestListItems, or the agent's
// configured value) gets "fault.invalidData" once its header items are read,
// before any of its tree is built; the receiver's frame limit bounds the
// document that is parsed for that check (GAgentIPCManager).
//
// Answers given by the intake itself (the duplicate-id and shutdown faults,
// the budget and unreadable-request refusals) go to the agent's outbox like
// every reply (GAgentIPCManager::SendReplyMessage), which only queues: the
// reader never waits on a recipient, and stays free to read the acks of its
// own connection.
//
// GAgentMessageDataHandler drops a request whose sender is registered in
// no name server row (no one could take its answer) or whose connection
// does not come from the process holding that sender's receiver (it is not
// that client's to make: it is neither carried out nor answered, and
// counts against none of that client's lanes), and adds the agent's
// shutdown mode: once a shutdown
// has begun (a usable "shutdown" request, or any other trigger through
// EnterShutdownMode) every later message gets "fault.shutdown" at once and
// nothing more is scheduled. The mode is never left. Log lines go to
// "KVMessageDataHandler".

#include <atomic>
#include <memory>
#include <string_view>

#include "CoreErrorCodes.h"
#include "GIPCReceiver.h"
#include "GKVMessage.h"
#include "GKVReplyMessage.h"
#include "GMutex.h"
#include "GTypes.h"
#include "GKVRequestBudget.h"
#include "GXMLMarkupScan.h"

class GKVMessageDataHandler : public GIPCDataHandler
{
public:
    // An empty payload.
    static constexpr TUInt32 kInvalidMessage = 0x01004015;
    // A request whose "msg.data" is there but no tree: no handler could read
    // any of its data.
    static constexpr TUInt32 kDataNotATree = FM_REGISTERED_ERROR_CODE(GValue, kValueTypeError);
    // A request with a list longer than the list budget.
    static constexpr TUInt32 kRequestOverBudget = CoreErrorCodes::kIndexOutOfRange;
    // How much of an unreadable payload the log shows.
    static constexpr size_t kLoggedPrefixBytes = 64;
    // Items one list of a request may hold. The longest lists clients send
    // are font ids (activation and deactivation of a selection, by fontctl
    // or the SDK, in one request): a quarter million covers the largest
    // libraries with room to spare, at about 7 MB of request. A tree costs
    // some 75 times its text, so a longer list is refused before it is built.
    static constexpr TUInt32 kMaxRequestListItems = 250000;
    // What the XML form of a message can hold: an element has at most two
    // attributes (a kv its key, a value its type and size), nothing nests
    // deeper than libxml2 itself reads, and only the form's own names and no
    // processing instruction appear. A scan refuses more before the parse.
    // Markup beyond them fails as the parser's failure does (kParseFailed).
    // The names are the key/value tree's and its values' (GKVTree, GValue).
    static constexpr std::string_view kMessageElementNames[] = {"kvtree", "kv", "value", "str", "integer"};
    static constexpr std::string_view kMessageAttributeNames[] = {"key", "type", "size"};
    // A message's attributes are keys, types and sizes: a key of 64 KB is
    // far past any.
    static constexpr GXMLMarkupScan::SLimits kMarkupLimits{
        8, 256, kMessageElementNames, kMessageAttributeNames, false, false, false, 65536};
    // The longest header item (id, action, sender, recipient and the rest
    // but the data) a request may hold: names are receiver names, ids are
    // UUIDs. A request with a longer one is refused once its header is read,
    // and nothing of it is kept; the refusal is answered when its id and
    // sender fit, and logged (without the item) otherwise.
    static constexpr size_t kMaxHeaderItemBytes = GIPCReceiver::kMaxReceiverNameBytes;
    // The agent's configuration key that replaces kMaxRequestListItems.
    static constexpr const char* kConfigKey_MaxRequestListItems = "agent.max-request-list-items";

    GKVMessageDataHandler();
    ~GKVMessageDataHandler() override;

    void HandleData(const void* pBytes, unsigned long nBytes) override;
    // The agent answers a ping from its outbox (GAgentIPCManager::QueuePingAnswer).
    bool TakePing(const std::string& replyName) override;
    // Takes ownership and schedules the message.
    virtual void HandleMessage(std::unique_ptr<GKVMessage> msg);
    // Logs the payload; always 0.
    virtual TUInt32 HandleInvalidMessage(const void* pBytes, unsigned long nBytes);
    // 0, kInvalidMessage for no bytes, the XML reader's code,
    // kRequestOverBudget or kDataNotATree; after any failure but kInvalidMessage msg holds
    // the header items that could be read, if any.
    virtual TUInt32 DeserializeMessage(const void* pBytes, unsigned long nBytes, GKVMessage& msg);
    // The fault text of a request that names itself but cannot be read,
    // for the code DeserializeMessage gave.
    static std::string UnreadableRequestFault(TUInt32 err, const void* pBytes, unsigned long nBytes);

    // The list budget; 0 is taken as 1. Any thread.
    void SetMaxRequestListItems(TUInt32 maxItems) { mMaxRequestListItems.store(maxItems); }
    TUInt32 GetMaxRequestListItems() const { return mMaxRequestListItems.load(); }

    // Queues an answer in the agent's outbox.
    virtual void QueueReply(const GKVReplyMessage& reply);
    // Whether the message's sender can take an answer; asked on the
    // connection's thread before the intake's lock, so that a slow answer
    // holds that connection alone. The intake itself answers anyone.
    virtual bool IsSenderAnswerable(const GKVMessage& msg)
    {
        (void)msg;
        return true;
    }

    // The log text of an unreadable payload: its length and at most
    // kLoggedPrefixBytes of it, printable, cut before a secret's name.
    static std::string DescribeUnreadablePayload(const void* pBytes, unsigned long nBytes);

private:
    // True (logged) for a message the intake neither schedules nor answers.
    static bool IsRefusedSender(const GKVMessage& msg);
    // The key of the first header item longer than kMaxHeaderItemBytes, or null.
    static const char* OverLongHeaderItem(const GKVMessage& msg);
    // Refuses a message with an over-long header item; false when it has none.
    bool RefuseOverLongHeader(const GKVMessage& msg, unsigned long nBytes);

    GMutex mIntakeLock;
    std::atomic<TUInt32> mMaxRequestListItems;
    // The room of the request HandleData hands on, for its task; under
    // mIntakeLock.
    GKVRequestBudget::THold mAdmittedRoom;
};

class GAgentMessageDataHandler : public GKVMessageDataHandler
{
public:
    GAgentMessageDataHandler();
    ~GAgentMessageDataHandler() override;

    void HandleMessage(std::unique_ptr<GKVMessage> msg) override;
    // Clients register their receiver before they ask: false (logged) for a
    // sender registered nowhere, whom no answer could reach, and for a
    // connection that is not that sender's process's. The name server and
    // the kernel are asked on first sight of a name and connection, so the
    // readers of a burst of connections ask side by side, not one at a
    // time under the intake's lock, where they would pile up past what the
    // receiver reads at once and its later connections would be refused
    // unread.
    bool IsSenderAnswerable(const GKVMessage& msg) override;
    // Before a connection's first request or ping is acknowledged, asks
    // whether the connection comes from the process of the client it names
    // (GAgentIPCManager::VerifySender): a client may close its connection
    // as soon as it has the acknowledgement, and then nothing shows which
    // process it was.
    void BeforeAcknowledging(const void* pData, unsigned long nLength) override;
    // Queues "fault.shutdown" for the request.
    void SendShutdownReply(const GKVMessage& request);
    // Enters shutdown mode (from any thread).
    void HandleShutdownMessage();
    bool IsInShutdownMode() const { return mShutdownMode.load(); }

private:
    std::atomic<bool> mShutdownMode;
};

// The "changingVault" flag of a "shutdown" request: 0 and the flag, or the
// code of the read (the request is then not a usable shutdown request).
TUInt32 GetShutdownRequestChangingVault(const GKVMessage& request, bool& changingVault);
