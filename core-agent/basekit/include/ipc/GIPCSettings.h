#pragma once

// The tunable limits of the local IPC (GIPCSender, GIPCReceiver,
// MIPCConnectionFactory, GIPCClient). One process-wide record; a process
// sets it once at start-up, tests set shorter waits so that an absent
// service fails fast. Get and Set may be called from any thread; a change
// applies to the next operation that reads it.

#include "GTypes.h"

// How long a receiver keeps a connection that carries no frame: from its
// accept, or from the end of its last message (empty frames do not count).
// Every peer of the system sends a message as soon as it connects; between
// messages the senders keep their connections open for the next one (the
// agent's cache for 10 s of disuse, a client for its lifetime), and a
// sender whose kept connection the receiver has closed makes a new one for
// its next message (GIPCSender). One minute is six times what the agent's
// cache keeps an unused connection, so a connection in use is not cut
// between bursts, and it frees the reader of a forgotten or stalled one.
constexpr TUInt32 kIPCIdleConnectionMs = 60000;
// How long a new connection may wait for its first message. Every peer of
// the system sends as soon as it connects, so a connection still without
// one after this is a peer that says nothing (or one that connected ahead
// of its first message: its sender connects again for it).
constexpr TUInt32 kIPCFirstMessageMs = 5000;
// How long a frame may take to arrive whole, from its first byte. A sender
// writes a frame in one go and even the largest allowed frame (256 MiB)
// crosses loopback in about a second; 30 s is also what a sender waits for
// the receiver to take its bytes. A frame still incomplete after it comes
// from a peer that dribbles bytes or has stopped.
constexpr TUInt32 kIPCFrameArrivalMs = 30000;

struct SIPCSettings
{
    // Connect attempts of a sender and the pause between two of them.
    TUInt32 connectAttempts = 10;
    TUInt32 connectRetryIntervalMs = 300;
    // How long a sender waits for the receiver to take the next bytes of a
    // frame, and for the acknowledgement once the frame is out; a receiver
    // that stays silent longer fails the send and loses the connection.
    TUInt32 ackTimeoutMs = 30000;
    // Largest payload a receiver accepts; a larger announced length drops
    // the connection before anything is allocated for it.
    TUInt64 maxFrameBytes = 256ull * 1024 * 1024;
    // Reader threads one receiver runs at once. A connection accepted while
    // all run takes the place of the one that has waited longest for a
    // message (its sender connects again for its next one); while as many
    // again are still ending, the next one waits in the listen queue.
    TUInt32 maxReaderThreads = 64;
    // A receiver closes a connection that stays without a message, or inside
    // one frame, longer than these (read when it accepts the connection), so
    // that stalled peers cannot hold the readers.
    TUInt32 idleConnectionMs = kIPCIdleConnectionMs;
    TUInt32 frameArrivalMs = kIPCFrameArrivalMs;
    TUInt32 firstMessageMs = kIPCFirstMessageMs;
};

class GIPCSettings
{
public:
    GIPCSettings() = delete;

    static SIPCSettings Get();
    static void Set(const SIPCSettings& settings);
};
