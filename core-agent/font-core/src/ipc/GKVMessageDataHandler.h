#pragma once

// Message intake: every payload the agent's receiver takes off a client
// connection (already acknowledged) arrives here on that connection's
// thread. GKVMessageDataHandler parses it as a GKVMessage and schedules it
// as one message task, whose task id is the message's "msg.id", to run now;
// a task thread later runs the handler of its action. Intake is serialised
// by one mutex, so parsing and scheduling of payloads never overlap.
//
// Nothing is answered for a payload that does not parse or a message
// without "msg.id" (there is no one to answer, or nothing to answer to); a
// message whose id is that of a task still scheduled or running gets
// "fault.invalidData", since progress and "stopTask" find a task by its id.
// Unreadable payloads are logged by length and a short prefix with secrets
// cut off, never whole.
//
// GAgentMessageDataHandler adds the agent's shutdown mode: once a shutdown
// has begun (a usable "shutdown" request, or any other trigger through
// EnterShutdownMode) every later message gets "fault.shutdown" at once and
// nothing more is scheduled. The mode is never left. Log lines go to
// "KVMessageDataHandler".

#include <atomic>
#include <memory>

#include "GIPCReceiver.h"
#include "GKVMessage.h"
#include "GMutex.h"
#include "GTypes.h"

class GKVMessageDataHandler : public GIPCDataHandler
{
public:
    // An empty payload.
    static constexpr TUInt32 kInvalidMessage = 0x01004015;
    // How much of an unreadable payload the log shows.
    static constexpr size_t kLoggedPrefixBytes = 64;

    GKVMessageDataHandler();
    ~GKVMessageDataHandler() override;

    void HandleData(const void* pBytes, unsigned long nBytes) override;
    // Takes ownership and schedules the message.
    virtual void HandleMessage(std::unique_ptr<GKVMessage> msg);
    // Logs the payload; always 0.
    virtual TUInt32 HandleInvalidMessage(const void* pBytes, unsigned long nBytes);
    // 0, kInvalidMessage for no bytes, or the XML reader's code.
    virtual TUInt32 DeserializeMessage(const void* pBytes, unsigned long nBytes, GKVMessage& msg);

    // The log text of an unreadable payload: its length and at most
    // kLoggedPrefixBytes of it, printable, cut before a secret's name.
    static std::string DescribeUnreadablePayload(const void* pBytes, unsigned long nBytes);

private:
    GMutex mIntakeLock;
};

class GAgentMessageDataHandler : public GKVMessageDataHandler
{
public:
    GAgentMessageDataHandler();
    ~GAgentMessageDataHandler() override;

    void HandleMessage(std::unique_ptr<GKVMessage> msg) override;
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
