#pragma once

// GAgentIPCManager: the agent's one point of contact with the loopback IPC.
// It owns the agent's named receiver, "corvanta.agent" (the base name the
// application gives), a dot and the user's session identifier, together
// with the message intake that the receiver hands every payload to; runs
// the receive loop on the thread the application gives it; and sends every
// outgoing message (replies, notifications) to a client's named receiver,
// keeping one open connection per recipient in a sender cache that closes
// connections idle for more than 10 seconds.
//
// A message goes out as the XML text of its tree (tab-indented lines), with
// "msg.sender" set to the agent's receiver name; nothing is ever sent to
// that receiver itself (kInvalidParam), and one that cannot be written whole
// (text XML cannot carry) is not sent: the send fails with
// GLibXMLSerializable::kInvalidTextContent. A failed send is not
// retried: the recipient's cached connection is dropped so that the next
// send connects again. A client that has gone (kReceiverNotAvailable,
// kSendDataFailed, kReceiverDisconnected) is logged at Debug only.
//
// Every message goes out through the outbox (GAgentOutbox): queued in order
// in the lane of its recipient and written by the delivery loop
// (GIPCDeliveryLoop), which waits for every recipient's connection at once
// without a thread each, so that a client that does not take its messages
// holds neither the task thread that answers it nor anyone else's
// messages, however many such clients there are; the lanes of one process's
// receivers take only a share of the outbox (GAgentOutbox's owners, the
// process each route counts under). A lane is what one client
// connection is owed at one receiver name: a reply goes in the lane of the
// connection its request came in on, a notification in that of the
// connection the subscription came in on, a ping's answer in that of the
// pinging connection, and a message that answers no connection in the
// recipient's own. A request's "msg.sender" is only a name: a request or
// ping is served only when its connection comes from the process that holds
// the receiver of that name, and every message goes to the port learned for
// the name when it was first seen, never to one read again from the name
// server (GAgentClientRoutes). Replies and
// notifications are queued and the caller goes on (what it is told is
// whether the message was queued); SendMessageToRecipient alone waits for
// the delivery's outcome. Each recipient's delivery gives up within
// kClientWaitLimitMs without progress, its own and no one else's. The
// answer to a ping goes the same way (QueuePingAnswer), so that a pinger
// that does not read holds no reader of the agent's receiver. A recipient
// name is at most GIPCReceiver::kMaxReceiverNameBytes long.
//
// Threads: WaitForMessages runs once, on the IPC receiver thread; payloads
// are handled on the receiver's connection threads; any thread may send,
// but a completion given to the outbox may not wait for a delivery. The
// manager holds no lock of its own: the outbox and the cache guard their
// own state, each sender serialises its own sends. One instance per
// process. Log lines go to "AgentKernelIPC".

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include <boost/noncopyable.hpp>

#include "GAgentClientRoutes.h"
#include "GAgentOutbox.h"
#include "GCondition.h"
#include "GIPCDeliveryLoop.h"
#include "GIPCReceiver.h"
#include "GIPCSender.h"
#include "GKVMessage.h"
#include "GKVMessageDataHandler.h"
#include "GKVReplyMessage.h"
#include "GTypes.h"

// The cache of open connections to recipients.
class GAgentIPCSenderManagerImpl : private boost::noncopyable
{
public:
    virtual ~GAgentIPCSenderManagerImpl() = default;
    // The recipient's cached sender, connected first when there is none.
    virtual TUInt32 GetRecipientIPCSender(const std::string& recipient, std::shared_ptr<GIPCSender>& sender) = 0;
    virtual TUInt32 ReleaseRecipientIPCSender(const std::string& recipient) = 0;
};

class GAgentIPCManager : private boost::noncopyable
{
public:
    // The largest frame the agent's receiver takes, well below the
    // transport's: the document is parsed whole before its lists are
    // counted, at some 15 times its size. The largest requests, font id
    // lists at the intake's list budget, take about 7 MB.
    static constexpr TUInt32 kMaxRequestFrameBytes = 16u * 1024 * 1024;
    // The agent's configuration key that replaces kMaxRequestFrameBytes.
    static constexpr const char* kConfigKey_MaxRequestFrameBytes = "agent.max-request-frame-bytes";

    static GAgentIPCManager& GetSharedInstance();

    GAgentIPCManager();
    ~GAgentIPCManager();

    // base name, "." and the user's session identifier.
    static std::string MakeReceiverName(const std::string& baseName);

    // Opens the receiver, with the request budget of the agent's
    // configuration, and runs its loop until StopWaitingForMessages,
    // then waits for SignalExitWaitForMessages and stops the outbox (later
    // messages are refused with kStopped); 0 or the failing step's code.
    TUInt32 WaitForMessages(const std::string& baseName);
    // Makes the receiver stop taking connections, also when it has not
    // started yet.
    TUInt32 StopWaitingForMessages();
    // Lets WaitForMessages return, also when given before it waits.
    TUInt32 SignalExitWaitForMessages();

    // Sets "msg.sender" and sends the message to the recipient, waiting
    // until it was delivered or failed; kInvalidParam for an empty recipient
    // or the agent's own receiver. Not from an outbox completion. Its lane
    // goes before the others (the agent's stop waits for it), behind the
    // messages queued to the same lane before it.
    TUInt32 SendMessageToRecipient(GKVMessage& msg, const std::string& recipient);
    // The same, queued: 0 once the message waits in the recipient's queue
    // (the checks' and serialisation's codes, or GAgentOutbox::kQueueFull,
    // otherwise); done, when given, is called with the delivery's code.
    // With bWaitForAck the delivery waits for the recipient's
    // acknowledgement, else it is posted (GIPCSender::PostData): for
    // notifications, which nobody answers and which come in bursts. The
    // recipient gets its messages in the order they were queued.
    TUInt32 QueueMessageToRecipient(GKVMessage& msg, const std::string& recipient, bool bWaitForAck,
                                    GAgentOutbox::TDone done = GAgentOutbox::TDone(), bool bFirst = false);
    // QueueMessageToRecipient, posted.
    TUInt32 PostMessageToRecipient(GKVMessage& msg, const std::string& recipient,
                                   GAgentOutbox::TDone done = GAgentOutbox::TDone());
    // Waits until every queued message was delivered or failed, at most
    // milliseconds: for the agent's last messages before it ends.
    TUInt32 WaitUntilMessagesDelivered(TUInt32 milliseconds);
    // Appends the message's wire text; GLibXMLSerializable::
    // kInvalidTextContent, appending nothing, when the message holds text
    // XML cannot carry.
    TUInt32 SerializeMessage(const GKVMessage& msg, std::vector<char>& bytes);
    // Queued to the reply's recipient, its request's sender. A reply that
    // cannot be written whole goes as the error reply for
    // GLibXMLSerializable::kInvalidTextContent, which is returned.
    TUInt32 SendReplyMessage(GKVReplyMessage& reply);
    // "success.ok"; a failure is logged at Debug.
    TUInt32 SendOKReply(const GKVMessage& request);
    // "fault.invalid.message" with the text.
    TUInt32 SendInvalidMsgReply(const GKVMessage& request, const std::string& text);

    // The receiver's name; empty until WaitForMessages has opened it.
    std::string GetReceiverName() const;
    GAgentMessageDataHandler& GetMessageDataHandler() { return m_handler; }

    // Whether a failed send means the client has gone.
    static bool IsClientGone(TUInt32 sendError);

    // Queues the answer to a ping whose answer goes to the receiver named;
    // 0, or the queue's or the name's refusal.
    TUInt32 QueuePingAnswer(const std::string& replyName);
    // 0 when the recipient's route is known or can be learned now (or its
    // connection is open), GIPCSender::kReceiverNotAvailable otherwise.
    TUInt32 CheckRegistered(const std::string& recipient);
    // 0 when the connection the calling reader serves comes from the
    // process holding the named client's receiver (GAgentClientRoutes):
    // only then is a request naming that client served, and answered there.
    TUInt32 VerifySender(const std::string& name) { return mRoutes.VerifySender(name); }
    // The process the named client's route counts under, 0 when none is
    // known: what a client keeps is bounded per process too.
    TUInt32 GetClientProcess(const std::string& name) { return mRoutes.GetHolder(name); }
    // How long a delivery waits for a client to take its connection, its
    // bytes or its acknowledgement. A client's receiver acknowledges as it
    // reads, before it handles anything; one silent for this long has
    // stopped reading, and the messages queued behind it would wait as long.
    static constexpr TUInt32 kClientWaitLimitMs = 5000;

private:
    // The checks, "msg.sender" and the wire text.
    TUInt32 PrepareMessage(GKVMessage& msg, const std::string& recipient, std::vector<char>& bytes);
    // Starts one message to its recipient, from a delivery thread.
    void DeliverBytes(const std::string& recipient, GAgentOutbox::TBytes bytes, bool bWaitForAck,
                      GAgentOutbox::TFinished finished);
    // The outbox lane of a message to the recipient answering the
    // connection (0: none).
    static std::string LaneOf(TUInt64 connectionID, const std::string& recipient);

    GAgentMessageDataHandler m_handler;
    // Where each client is answered; the delivery loop connects there.
    GAgentClientRoutes mRoutes;
    GIPCReceiver m_receiver;
    GCondition m_condStopWaiting;
    // Set before the receiver is told to stop, so that a stop that comes
    // before the receiver is open is not lost.
    std::atomic<bool> mStopRequested;
    // Its threads end before the loop they write through goes.
    std::unique_ptr<GAgentOutbox> mOutbox;
    // Last: stopped first, it completes what it still delivers while the
    // outbox is there to take the codes.
    std::unique_ptr<GIPCDeliveryLoop> mDeliveryLoop;
};
