#pragma once

// FlashPanel: the panel transport over a local TCP socket. It listens on
// 127.0.0.1 at a port the system picks, accepts one panel at a time (a newer
// connection replaces and closes the older one), reads NUL-terminated
// messages and writes each outgoing message followed by one NUL.
//
// Only a peer of our own uid is served: any other connection is closed
// before a byte is read. A message whose NUL has not come after
// kMaxMessageBytes closes the connection, so a peer cannot grow the buffer
// without bound. Outgoing messages go through a queue per connection, sent
// in order and never cut, flushed at every poll (the socket is
// non-blocking); a peer that lets the queue pass kMaxQueuedBytes is closed.
// A connection the panel closed is closed here too.
//
// -1 stands for "no socket" (0 is a valid descriptor). A listening socket
// that cannot be made, bound or read back leaves none and port 0. Nothing
// blocks: the host's timer drives SelectSocket on its main thread; no lock.

#include <string>

#include "TressoryPanel.h"

class FlashPanel : public TressoryPanel
{
public:
    // A message longer than this without its NUL is not a panel's.
    static constexpr size_t kMaxMessageBytes = 16u * 1024 * 1024;
    // Output a peer has not read: past this it is not reading at all.
    static constexpr size_t kMaxQueuedBytes = 64u * 1024 * 1024;
    // Bytes taken per receive.
    static constexpr size_t kReceiveBytes = 65535;
    static constexpr int kSendBufferBytes = 128000;
    static constexpr int kBacklog = 2;
    // The port answered while the plug-in is not connected to the agent.
    static constexpr int32_t kNotConnectedPort = 2147483647;

    FlashPanel() = default;
    ~FlashPanel() override = default;

    // Listens, unless this panel listens already; 0 (failures leave port 0).
    uint32_t OpenSocket() override;
    // One poll without waiting; always 0.
    uint32_t SelectSocket(bool closeListeningSocket) override;
    int32_t GetSocketPort() override;
    // Queues the text and its NUL and sends what the socket takes now; 0.
    uint32_t SendMessage(const std::string& message) override;
    // One message 32 per font with its PNG as Base64; 0.
    uint32_t SendFontImages(CFDictionaryRef fontPNGs) override;

    uint32_t SocketAcceptCallback(bool closeListeningSocket);
    uint32_t SocketDataCallback();
    static uint32_t SetNonBlocking(int descriptor);

    // For tests: the bound port whatever the connection state, and the
    // descriptors.
    uint32_t GetBoundPort() const { return mPort; }
    bool IsListening() const { return mListeningSocket >= 0; }
    bool IsConnected() const { return mSocket >= 0; }
    size_t GetQueuedBytes() const { return mOutgoing.size() - mOutgoingSent; }

private:
    void CloseConnection();
    // Sends queued bytes until the socket would block; false when the
    // connection failed and was closed.
    bool FlushOutgoing();

    std::string mPartialMessage;
    uint32_t mPort = 0;
    int mListeningSocket = -1;
    int mSocket = -1;
    // Bytes to send; mOutgoingSent of them have gone.
    std::string mOutgoing;
    size_t mOutgoingSent = 0;
};
