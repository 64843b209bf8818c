#pragma once

// The tunable limits of the local IPC (GIPCSender, GIPCReceiver,
// MIPCConnectionFactory, GIPCClient). One process-wide record; a process
// sets it once at start-up, tests set shorter waits so that an absent
// service fails fast. Get and Set may be called from any thread; a change
// applies to the next operation that reads it.

#include "GTypes.h"

struct SIPCSettings
{
    // Connect attempts of a sender and the pause after each failed one.
    TUInt32 connectAttempts = 10;
    TUInt32 connectRetryIntervalMs = 300;
    // How long a sender waits for the receiver to take the next bytes of a
    // frame, and for the acknowledgement once the frame is out; a receiver
    // that stays silent longer fails the send and loses the connection.
    TUInt32 ackTimeoutMs = 30000;
    // Largest payload a receiver accepts; a larger announced length drops
    // the connection before anything is allocated for it.
    TUInt64 maxFrameBytes = 256ull * 1024 * 1024;
    // Reader threads one receiver runs at once; further connections are
    // closed as soon as they are accepted.
    TUInt32 maxReaderThreads = 64;
};

class GIPCSettings
{
public:
    GIPCSettings() = delete;

    static SIPCSettings Get();
    static void Set(const SIPCSettings& settings);
};
