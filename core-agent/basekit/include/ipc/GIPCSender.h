#pragma once

// GIPCSender: delivers messages to one named IPC receiver (GIPCReceiver)
// over a loopback TCP connection found through the name server.
//
// Wire format of one message: the payload length as an unsigned 32-bit
// big-endian integer, then the payload (at least 1 byte); nothing else. The
// receiver answers every message with the single byte 0xFF
// (GIPCReceiver::kOSAckByte) once it has read it whole. A send returns 0 only
// when that byte came back; a wrong byte, an end of stream, or no answer
// within SIPCSettings::ackTimeoutMs (or the sender's own lower limit,
// SetWaitLimitMs) fails the send and drops the connection
// (a late or stray byte would otherwise be taken for the next message's
// acknowledgement). The next send connects again.
//
// The connection is made on demand (OSConnect) and kept between messages.
// Receivers close connections left idle (SIPCSettings::idleConnectionMs): a
// kept connection that the receiver ended before acknowledging a message
// (it never read it then) is made again, with one connect attempt, and the
// message sent once more on it. Sends are serialised on the sender's own
// lock, so threads may share one sender. Writes use MSG_NOSIGNAL: a receiver
// that has gone makes the send fail, never ends the process. Log lines go to
// "IPC".
//
// A posted message (PostData) is written without waiting for its
// acknowledgement, so that a burst of messages (a task's progress items)
// goes out back to back instead of one round trip each: its acknowledgement
// is read by a later post or send on the same connection, which keeps the
// order of the messages. Every send first reads the acknowledgements still
// owed. A post is written on a kept connection only while the receiver is
// known to be reading it (a frame written lately was acknowledged, or one is
// owed); otherwise it is a send. A receiver that ends while acknowledgements
// are owed fails the post that notices it, and the messages it did not
// acknowledge are not sent again; a send that notices it is logged and goes
// on a new connection, as any send on a connection gone.

#include <atomic>
#include <chrono>
#include <string>
#include <vector>

#include "GErrorCodeTable.h"
#include "GMutex.h"
#include "GTypes.h"

class GIPCSender
{
public:
    static constexpr TUInt32 kInvalidName = FM_REGISTERED_ERROR_CODE(GIPCSender, kInvalidName);
    static constexpr TUInt32 kConnectFailed = FM_REGISTERED_ERROR_CODE(GIPCSender, kConnectFailed);
    static constexpr TUInt32 kReceiverNotAvailable =
        FM_REGISTERED_ERROR_CODE(GIPCSender, kReceiverNotAvailable);
    static constexpr TUInt32 kSendDataFailed = FM_REGISTERED_ERROR_CODE(GIPCSender, kSendDataFailed);
    static constexpr TUInt32 kReceiverDisconnected =
        FM_REGISTERED_ERROR_CODE(GIPCSender, kReceiverDisconnected);

    // The OS data of an unconnected sender.
    static void* const kOSInvalidSendPort;

    // Whether a failed send means the receiver has gone (its process ended
    // or is ending): kReceiverNotAvailable, kSendDataFailed,
    // kReceiverDisconnected.
    static bool IsReceiverGone(TUInt32 sendError);

    // Binds the sender to the receiver's name; connects nothing.
    explicit GIPCSender(const std::string& receiverName);
    // Closes the connection if there is one.
    virtual ~GIPCSender();

    std::string GetReceiverName() const;
    // The connection's handle (the descriptor plus one), null when unconnected.
    void* GetOSData() const;

    // Both forms send the bytes as one message (see OSSendData).
    TUInt32 SendData(const std::string& strData);
    TUInt32 SendData(const std::vector<char>& vData);
    // Writes the bytes as one message without waiting for its
    // acknowledgement (see above; OSPostData).
    TUInt32 PostData(const std::vector<char>& vData);

    // Up to SIPCSettings::connectAttempts attempts (or the sender's own,
    // SetConnectAttempts), connectRetryIntervalMs apart. kReceiverNotAvailable when none connected;
    // GIPCClient::kMissingHost stops at once. An attempt that fails while
    // a socket of this user still listens on the receiver's port (a
    // receiver stopped or too busy to take connections: its process is
    // there) does not count: the attempts go on, kListenerRetryIntervalMs
    // apart at least, up to AckWaitMs from the first, and then
    // GTimedWaitable::kWaitTimedOutErr, as for an acknowledgement that did
    // not come. Call only while unconnected, from the thread that drives
    // the sender.
    TUInt32 OSConnect();
    // Closes the connection if there is one; always 0.
    TUInt32 OSDisconnect();
    // Sends one message and waits for its acknowledgement; connects first
    // when unconnected. 0, or: kInvalidParam (null data, length 0 or above
    // 2^32 - 1; nothing is written), the connect's code, kSendDataFailed
    // (write failed or the receiver took no bytes within the ack timeout),
    // kReceiverDisconnected (end of stream or read error while waiting),
    // GTimedWaitable::kWaitTimedOutErr (no acknowledgement in time),
    // CoreErrorCodes::kUnknownError (a byte other than 0xFF came back).
    // Every failure after the frame was started leaves the sender
    // unconnected. On a kept connection the receiver ended unread (see
    // above) the code is the second send's, or the first's when no new
    // connection could be made.
    TUInt32 OSSendData(const void* pData, unsigned long nLength);
    // Writes one message and returns once it is out; the acknowledgements
    // owed are read first as far as they have come, and waited for when
    // kMaxOwedAcks are owed. Codes as OSSendData's; a failure to read an
    // owed acknowledgement fails the post and leaves the sender
    // unconnected. Sent as OSSendData does when nothing is owed and no
    // frame written within kPostAfterAckMs was acknowledged (a fresh or an
    // idle connection, which the receiver may have ended).
    TUInt32 OSPostData(const void* pData, unsigned long nLength);
    // Acknowledgements owed on the connection; 0 when unconnected.
    TUInt32 GetOwedAcks() const { return mOwedAcks.load(); }
    bool OSIsConnected() const;

    // At most this many posted messages wait for their acknowledgements;
    // a post beyond them waits for the oldest. Far below what a loopback
    // socket buffers of small messages, and a bound on what a receiver that
    // has stopped reading leaves in flight.
    static constexpr TUInt32 kMaxOwedAcks = 256;
    // A post goes without waiting only within this time of the write of the
    // last frame acknowledged (or a quarter of the idle limit, when that is
    // shorter): the receiver read that frame after it was written, so it
    // cannot have closed the connection as idle since.
    static constexpr TUInt32 kPostAfterAckMs = 1000;
    // The least pause between two connect attempts to a receiver that
    // listens but takes no connection: it will not take one sooner, and the
    // kernel holds each handshake left half-made for a minute.
    static constexpr TUInt32 kListenerRetryIntervalMs = 100;
    // The port of the receiver this sender last connected to, kept after the
    // connection ends; 0 before the first one. A receiver that has taken the
    // name since (another process) listens on another port.
    TUInt16 GetConnectedPort() const { return mConnectedPort.load(); }
    // 0 when the receiver's name is registered (MIPCConnectionFactory::
    // findService's code otherwise); connects nothing.
    TUInt32 OSFindReceiver();
    // For a sender to a process that may end once it has its answer (the
    // agent's to its clients): a kept connection that the receiver ended
    // sooner than it closes idle ones means the receiver has gone, and the
    // message is dropped (kReceiverDisconnected) rather than sent again to
    // whoever holds the name now. Set before the first message.
    void SetDropWhenReceiverHasGone(bool drop) { mDropWhenReceiverHasGone = drop; }
    // A wait limit of this sender's own, below SIPCSettings::ackTimeoutMs:
    // for a sender whose receiver may stop reading while others wait their
    // turn behind it (the agent's to its clients). 0 (the default) leaves
    // the setting alone. Applies from the next message.
    void SetWaitLimitMs(TUInt32 milliseconds) { mOwnWaitLimitMs.store(milliseconds); }
    // The lower of the two limits.
    TUInt32 AckWaitMs() const;
    // Connect attempts of this sender's own in place of
    // SIPCSettings::connectAttempts; 0 (the default) leaves the setting.
    // For a sender to a receiver registered before anyone sends to it (the
    // agent's to its clients, who register before they ask): a name
    // registered nowhere then fails at once, without the retry pauses.
    void SetConnectAttempts(TUInt32 attempts) { mOwnConnectAttempts.store(attempts); }
    // Whether the receiver has ended the connection or it broke, seen
    // without reading or waiting; false when unconnected. Only while no
    // send runs on the sender (a cache that holds it idle asks).
    bool OSHasPeerEnded() const;

private:
    GIPCSender(const GIPCSender&) = delete;
    GIPCSender& operator=(const GIPCSender&) = delete;

    TUInt32 Connect(TUInt32 nAttempts);
    // One message under the send lock, as OSSendData or as OSPostData.
    TUInt32 Deliver(const void* pData, unsigned long nLength, bool bWaitForAck);
    TUInt32 OSSendDataLocked(const void* pData, unsigned long nLength, TUInt32 nMsgID);
    TUInt32 PostDataLocked(const void* pData, unsigned long nLength, TUInt32 nMsgID);
    // One frame on the current connection and its acknowledgement; codes as
    // OSSendData's. bEndedUnread tells that the receiver ended the
    // connection before acknowledging (a reset, or the end of the stream).
    TUInt32 SendFrame(const void* pData, unsigned long nLength, TUInt32 nMsgID, bool bDebug, bool& bEndedUnread);
    void DisconnectAfterFailure(TUInt32 nMsgID);
    TUInt32 CheckPayload(const void* pData, unsigned long nLength) const;
    // Writes the frame whole; on failure the sender is unconnected.
    TUInt32 WriteFrame(int fd, const void* pData, unsigned long nLength, TUInt32 nMsgID, bool bDebug,
                       bool& bEndedUnread);
    // Reads up to nCount owed acknowledgements: all of them, waiting up to
    // the ack timeout, with bWait; those that have come without it. On
    // failure the sender is unconnected.
    TUInt32 ReadOwedAcks(TUInt32 nCount, bool bWait, TUInt32 nMsgID, bool bDebug);
    bool MayPostWithoutWaiting() const;

    const std::string mReceiverName;
    // The connected descriptor, -1 when unconnected; read by other threads
    // through OSIsConnected.
    std::atomic<int> mSocket;
    // The wait limit set on the connection (the acknowledgement timeout it
    // was set from); set again when the setting changes.
    std::atomic<TUInt32> mAppliedWaitMs;
    std::atomic<TUInt16> mConnectedPort;
    // Posted messages not yet acknowledged on the current connection.
    std::atomic<TUInt32> mOwedAcks{0};
    // When the last frame was written, and when the last frame that has
    // been acknowledged was; under mSendLock.
    std::chrono::steady_clock::time_point mLastWriteAt;
    std::chrono::steady_clock::time_point mLastAckedWriteAt;
    bool mDropWhenReceiverHasGone = false;
    std::atomic<TUInt32> mOwnWaitLimitMs{0};
    std::atomic<TUInt32> mOwnConnectAttempts{0};
    GMutex mSendLock;
};
