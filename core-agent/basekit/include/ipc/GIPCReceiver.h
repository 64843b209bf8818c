#pragma once

// GIPCReceiver: the serving end of the local IPC. Creating a receiver opens
// a listening TCP socket on 127.0.0.1 and registers its name with the
// socket's port in the name server (through MIPCConnectionFactory). One
// thread of the owner then runs the wait loop (OSWaitForData): it accepts
// connections and runs one reader thread per connection, which takes the
// frames described in GIPCSender.h off the connection and acknowledges each
// complete message with kOSAckByte: a handler that only queues it may take
// it just before (TakeBeforeAcknowledging), every other payload is handed to
// the data handler just after; a liveness ping, after its acknowledgement,
// is offered to the handler (TakePing) and otherwise answered by the
// receiver itself (HandlePing).
//
// What a reader guarantees on bad input: a connection whose peer socket does
// not belong to this user is closed unread; a frame whose announced length
// is above the receiver's frame limit (SIPCSettings::maxFrameBytes, or a
// lower one set for this receiver) drops the connection before anything is
// allocated for it; a frame of length 0 is skipped without an
// acknowledgement; bytes past the announced length are never read into the
// message, they begin the next frame; a message cut off by the peer is
// dropped without acknowledgement. At most SIPCSettings::maxReaderThreads
// readers run at once; a connection accepted while all run takes the place
// of the one that has waited longest for a message (it is closed); while as
// many readers again are still handing their messages on or ending, the
// next connection waits in the listen queue until one ends, and is never
// closed unread. A
// connection that brings no first message within
// SIPCSettings::firstMessageMs of its accept, no further message for
// idleConnectionMs, or whose frame is not whole frameArrivalMs after its
// first byte, is closed, so that stalled peers cannot keep the readers from
// others. A connection the process has no descriptor left for is closed
// unread, the refusal logged in words, and the loop goes on.
//
// Calling order: construct; Create; OSWaitForData on a thread of its own
// (returns when stopped); OSStopWaitingForData from any thread; Destroy
// (the destructor calls it too) after OSWaitForData has returned. A stop
// takes the name off the name server and closes the listener before it
// ends the readers: a client that comes meanwhile finds no receiver, and
// one whose connection the stop ends finds the receiver gone rather than
// one that turned it away. The data
// handler is called on reader threads, concurrently for several
// connections, and must outlive the wait loop. Log lines go to "IPC".

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "GCondition.h"
#include "GErrorCodeTable.h"
#include "GMutex.h"
#include "GTypes.h"

// What a receiver hands each complete payload to.
class GIPCDataHandler
{
public:
    virtual ~GIPCDataHandler() {}
    // The bytes are valid only during the call.
    virtual void HandleData(const void* pData, unsigned long nLength) = 0;
    // Offered each message (but a ping) before the reader acknowledges it;
    // true when taken, and HandleData is then not called. Only a hand-over
    // that never blocks may take it: the sender waits for the
    // acknowledgement meanwhile. Taken first, the message reaches an owner
    // waiting for it without waiting for the acknowledgement's write.
    virtual bool TakeBeforeAcknowledging(const void* pData, unsigned long nLength)
    {
        (void)pData;
        (void)nLength;
        return false;
    }
    // Sees every frame, pings included, on the reader's thread before it is
    // acknowledged (and before TakeBeforeAcknowledging is offered it); takes
    // nothing. For an owner that asks about the connection's peer while the
    // peer surely holds it: a peer may close as soon as it has the
    // acknowledgement.
    virtual void BeforeAcknowledging(const void* pData, unsigned long nLength)
    {
        (void)pData;
        (void)nLength;
    }
    // Offered each ping, after its acknowledgement, with the name of the
    // receiver that wants the answer (at most kMaxReceiverNameBytes); true
    // when the handler sends the answer itself, off the reader's thread (a
    // pinger that does not read then holds no reader). Otherwise the
    // receiver answers on the reader (GIPCReceiver::HandlePing).
    virtual bool TakePing(const std::string& replyName)
    {
        (void)replyName;
        return false;
    }
};

class GIPCReceiver
{
public:
    static constexpr TUInt32 kInvalidName = FM_REGISTERED_ERROR_CODE(GIPCReceiver, kInvalidName);
    static constexpr TUInt32 kCreateFailed = FM_REGISTERED_ERROR_CODE(GIPCReceiver, kCreateFailed);
    static constexpr TUInt32 kMessageTooLarge = FM_REGISTERED_ERROR_CODE(GIPCReceiver, kMessageTooLarge);
    static constexpr TUInt32 kNotWaiting = FM_REGISTERED_ERROR_CODE(GIPCReceiver, kNotWaiting);
    static constexpr TUInt32 kNameServerFileHeld = FM_REGISTERED_ERROR_CODE(GIPCReceiver, kNameServerFileHeld);

    static constexpr unsigned char kOSAckByte = 0xFF;
    // The OS data of a receiver without a socket.
    static void* const kInvalidOSData;

    // The ping tags, the same in every process: a ping request is
    // kPingIdentifier, one separator character and the name of the receiver
    // that wants the answer; the answer is kPingReturn, ":" and that name,
    // so that a receiver that took over the port of one that ended can tell
    // an answer meant for the other (older services send kPingReturn alone).
    static const char* const kPingIdentifier;
    static const char* const kPingReturn;
    // The longest receiver name: names are a base, a session or process
    // number and a UUID. A longer one is no receiver's, and a peer that
    // sends one is refused where it is read.
    static constexpr size_t kMaxReceiverNameBytes = 256;
    // The name of the receiver a ping asks the answer for, or false (logged)
    // when the payload holds none or one past kMaxReceiverNameBytes.
    static bool ReadPingReplyName(const void* pData, unsigned long nLength, std::string& replyName);
    // Whether the payload is a ping request (starts with kPingIdentifier).
    static bool IsPingRequest(const void* pData, unsigned long nLength);

    GIPCReceiver();
    // Stores both; opens nothing.
    GIPCReceiver(const std::string& name, GIPCDataHandler* pHandler);
    // Destroy; a failure is logged at Warning.
    virtual ~GIPCReceiver();

    // For a receiver built without name and handler: kInvalidParam for an
    // empty name, one past kMaxReceiverNameBytes or a null handler, kAlreadyInitialized when either is held.
    TUInt32 Create(const std::string& name, GIPCDataHandler* pHandler);
    // Opens and registers the socket; kNotInitialized without name or
    // handler, kNameServerFileHeld when another process's write holds the
    // name-server file past the registration's wait (GNameServer::
    // SetPortKeyPair), kCreateFailed when the socket cannot be opened or
    // registered otherwise.
    TUInt32 Create();

    // The wait loop; runs on the calling thread until stopped. 0 when
    // stopped, kNotInitialized without a socket, kError when poll or accept
    // fails. Every reader has ended when it returns.
    TUInt32 OSWaitForData();
    // Asks the loop to end (within about 100 ms) and its readers to stop at
    // once. kWaitTimedOutErr when no loop was running; the flag is cleared
    // in any case, so a loop started later returns at once.
    TUInt32 OSStopWaitingForData();
    // 0 as soon as the wait loop runs, GTimedWaitable::kWaitTimedOutErr after
    // the time-out otherwise.
    TUInt32 BlockUntilWaitingForData(unsigned int milliseconds);
    // 0 once no reader holds a message it has read whole and not yet handed
    // to the data handler (counted from before its acknowledgement), within
    // the time; GTimedWaitable::kWaitTimedOutErr otherwise. For an owner
    // that learnt that a peer has gone: whatever that peer had acknowledged
    // before it went is with the handler then. From any thread.
    TUInt32 WaitUntilHandedOn(unsigned int milliseconds);

    // The readers' count behind WaitUntilHandedOn; only they change it.
    struct SHandOnCount
    {
        std::mutex lock;
        std::condition_variable handedOn;
        TUInt32 count = 0;
    };

    // Stops waiting (blocking until the loop has ended), closes the socket
    // and removes this receiver's row from the name server.
    TUInt32 Destroy();
    TUInt32 OSCreate();
    TUInt32 OSDestroy();

    // Answers the ping to the receiver named in its payload, waiting at most
    // kPingAnswerWaitMs for each step of the answer; one connect attempt, so
    // a name registered nowhere fails at once.
    TUInt32 HandlePing(const void* pData, unsigned long nLength);
    // A pinger's receiver takes its answer as it reads; one silent this long
    // has stopped reading.
    static constexpr TUInt32 kPingAnswerWaitMs = 5000;

    std::string GetName() const;
    // A frame limit of this receiver's own, below the transport's; 0 (the
    // default) leaves SIPCSettings::maxFrameBytes alone. Applies to
    // connections accepted afterwards.
    void SetMaxFrameBytes(TUInt64 maxBytes) { mMaxFrameBytes.store(maxBytes); }
    // The lower of the two limits.
    TUInt64 GetMaxFrameBytes() const;
    // The listening socket's handle (the descriptor plus one), or null.
    void* GetOSData() const;
    GIPCDataHandler* GetDataHandlerPtr() const;

    // The connection whose message the calling thread hands on (a reader
    // in HandleData or TakeBeforeAcknowledging): a number of its own for
    // each connection this process accepted, never reused; 0 on any other
    // thread. Lets an owner keep what it owes one connection's peer apart
    // from the others'.
    static TUInt64 GetCurrentConnectionID();
    // The socket of that connection, on the same threads (-1 on any
    // other): to ask of the kernel who holds its other end. The reader owns
    // it; the caller neither reads, writes nor closes it.
    static int GetCurrentConnectionSocket();

    // Removes the name-server rows that this process registered (other
    // processes' rows stay). The agent calls it once at shutdown, after its
    // receiver has been destroyed.
    static void OSCleanupResources();

private:
    GIPCReceiver(const GIPCReceiver&) = delete;
    GIPCReceiver& operator=(const GIPCReceiver&) = delete;

    TUInt32 RunWaitLoop(int listenFd, int wakeFd);
    // Takes the name off the name server and closes the listener, once.
    void Unpublish();
    // accept failed for want of descriptors: the connection is taken off
    // the queue and closed when the reserve allows, the refusal logged (at
    // most every few seconds), and the loop goes on.
    void RefuseForWantOfDescriptors(int listenFd, int wakeFd, int error, int& reserveFd,
                                    std::chrono::steady_clock::time_point& lastLog);

    std::string m_strName;
    GIPCDataHandler* m_pHandler;
    std::atomic<int> mListenSocket;
    GCondition m_condWaiting;
    GMutex mStateLock;
    GMutex mStopLock;
    std::atomic<bool> mKeepWaiting;
    std::atomic<TUInt64> mMaxFrameBytes{0};
    SHandOnCount mHandOn;
    // Wakes the wait loop at once when waiting stops (an eventfd on this
    // system), instead of at the end of its poll interval.
    std::atomic<int> mWakeFd{-1};
};
