// The socket transport of the font panel.

#include "FlashPanel.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GMIMEEncoding.h"
#include "GSystem.h"
#include "MIPCConnectionFactory.h"
#include "TressoryGlobals.h"

namespace
{
// Moves NUL-separated text between one local panel process and the plug-in, with no thread of its
// own. OpenSocket binds a port, then each SelectSocket call accepts, reads and flushes as far as
// it can without waiting. Received bytes gather in mPartialMessage until a NUL completes a message
// for CallMethodForMessage, and output waits in mOutgoing until FlushOutgoing gets it onto the
// socket. Reading, sending and accepting can all end in CloseConnection, so code that calls them
// compares mSocket with a saved descriptor before it goes on.
const char* const kLogID = "Miscellaneous";

// Sent bytes are dropped from the front of the queue once this many have
// gone, so a long-lived queue does not keep its whole history.
constexpr size_t kCompactAfterBytes = 1u << 20;

// Resets the caller's variable to -1, so a repeated call does nothing and cannot close a number
// the system has since given to another file.
void CloseDescriptor(int& descriptor)
{
    if (descriptor >= 0)
        ::close(descriptor);
    descriptor = -1;
}
}  // namespace

uint32_t FlashPanel::SetNonBlocking(int descriptor)
{
    if (descriptor >= 0)
    {
        const int flags = ::fcntl(descriptor, F_GETFL, 0);
        // The old flags are kept by OR-ing into them. A failed read gives -1, which would set
        // every flag bit, so it is skipped.
        if (flags >= 0)
            (void)::fcntl(descriptor, F_SETFL, flags | O_NONBLOCK);
    }
    return 0;
}

uint32_t FlashPanel::OpenSocket()
{
    // A panel already listening or connected keeps what it has: a second
    // start would otherwise orphan the port the panel was told.
    if (mListeningSocket >= 0 || mSocket >= 0)
        return 0;
    GSystem::InitializeSockets();
    mListeningSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (mListeningSocket < 0)
    {
        mPort = 0;
        return 0;
    }
    const int reuse = 1;
    (void)::setsockopt(mListeningSocket, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname then writes the chosen one back into
    // address.
    address.sin_port = 0;
    socklen_t length = sizeof(address);
    if (::bind(mListeningSocket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
        ::getsockname(mListeningSocket, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    {
        CloseDescriptor(mListeningSocket);
        mPort = 0;
        return 0;
    }
    // The port arrives in network byte order. Port 50000 is 0xC350, which a little-endian machine
    // would read as 0x50C3, or 20675, without the conversion.
    mPort = ntohs(address.sin_port);
    // A client can vanish between poll and accept; on a blocking socket that accept would then
    // hang the calling thread.
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, SetNonBlocking(mListeningSocket));
    if (::listen(mListeningSocket, kBacklog) != 0)
    {
        CloseDescriptor(mListeningSocket);
        mPort = 0;
    }
    return 0;
}

int32_t FlashPanel::GetSocketPort()
{
    return TressoryGlobals::ConnectedToCore() ? static_cast<int32_t>(mPort) : kNotConnectedPort;
}

uint32_t FlashPanel::SelectSocket(bool closeListeningSocket)
{
    pollfd descriptors[2];
    nfds_t count = 0;
    // Slots are filled in order, so a connection sits at index 1 beside a listener but at index 0
    // once the listener is closed. An index of -1 means the socket was not polled.
    int listeningIndex = -1;
    int socketIndex = -1;
    if (mListeningSocket >= 0)
    {
        listeningIndex = static_cast<int>(count);
        descriptors[count++] = pollfd{mListeningSocket, POLLIN, 0};
    }
    const int polledSocket = mSocket;
    if (polledSocket >= 0)
    {
        socketIndex = static_cast<int>(count);
        // An idle socket is nearly always writable, so POLLOUT is requested only while bytes are
        // waiting.
        const short events = static_cast<short>(POLLIN | (GetQueuedBytes() > 0 ? POLLOUT : 0));
        descriptors[count++] = pollfd{polledSocket, events, 0};
    }
    if (count == 0 || ::poll(descriptors, count, 0) <= 0)
        return 0;

    if (listeningIndex >= 0 && (descriptors[listeningIndex].revents & POLLIN) != 0)
        (void)SocketAcceptCallback(closeListeningSocket);
    // Only the connection that was polled: one accepted just now is read at
    // the next poll.
    if (socketIndex >= 0 && mSocket == polledSocket)
    {
        // Hang-ups and errors also go to the reader, where recv reports the end or failure and the
        // connection is closed.
        const short revents = descriptors[socketIndex].revents;
        if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0)
            (void)SocketDataCallback();
        if (mSocket == polledSocket && GetQueuedBytes() > 0)
            (void)FlushOutgoing();
    }
    return 0;
}

uint32_t FlashPanel::SocketAcceptCallback(bool closeListeningSocket)
{
    const int connection = ::accept4(mListeningSocket, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0)
        return 0;
    // Another user's process could otherwise query and activate fonts for
    // this user: it is closed before a byte is read.
    if (!MIPCConnectionFactory::OSIsPeerOfCurrentUser(connection))
    {
        ::close(connection);
        return 0;
    }
    // The old connection goes only after the new peer has passed the check, so a refused peer
    // cannot displace it. Both descriptors are open at this moment and therefore differ, which the
    // comparison in SelectSocket relies on.
    CloseConnection();
    mSocket = connection;
    // With the listener gone, OpenSocket does nothing while this connection lives. After it
    // closes, another OpenSocket call binds a fresh port.
    if (closeListeningSocket)
        CloseDescriptor(mListeningSocket);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, SetNonBlocking(mSocket));
    const int sendBuffer = kSendBufferBytes;
    (void)::setsockopt(mSocket, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof(sendBuffer));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, StartPanelInfo());
    return 0;
}

// Does one receive per call and leaves the rest for the next poll. If "ab", NUL, "cd" arrives,
// "ab" is handled and "cd" is kept; a later "e" and NUL then completes "cde".
uint32_t FlashPanel::SocketDataCallback()
{
    char buffer[kReceiveBytes];
    const ssize_t received = ::recv(mSocket, buffer, sizeof(buffer), 0);
    if (received == 0 || (received < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
    {
        // The panel closed the connection, or it failed: nothing more comes.
        CloseConnection();
        return 0;
    }
    if (received < 0)
        return 0;

    const int connection = mSocket;
    const char* next = buffer;
    const char* const end = buffer + received;
    while (next < end)
    {
        const char* terminator = static_cast<const char*>(std::memchr(next, '\0', static_cast<size_t>(end - next)));
        if (terminator == nullptr)
        {
            mPartialMessage.append(next, static_cast<size_t>(end - next));
            break;
        }
        mPartialMessage.append(next, static_cast<size_t>(terminator - next));
        next = terminator + 1;
        // The swap empties mPartialMessage before the handler runs, so the next message starts
        // clean. Two NULs in a row pass on an empty message.
        std::string message;
        message.swap(mPartialMessage);
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, CallMethodForMessage(message));
        // A handler's answer may have closed the connection.
        if (mSocket != connection)
            return 0;
    }
    // Only the unfinished tail is measured, after the complete messages have been taken out. A
    // tail of exactly 16777216 bytes is still kept.
    if (mPartialMessage.size() > kMaxMessageBytes)
    {
        CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogID, mPartialMessage.size() > kMaxMessageBytes,
                     CoreErrorCodes::kIndexOutOfRange);
        CloseConnection();
    }
    return 0;
}

uint32_t FlashPanel::SendMessage(const std::string& message)
{
    if (mSocket < 0)
        return 0;
    // The extra 1 is the closing NUL: with an empty queue, a text of 67108863 bytes just fits.
    // Testing before the append keeps a message from being queued in part.
    if (GetQueuedBytes() + message.size() + 1 > kMaxQueuedBytes)
    {
        // A peer this far behind does not read; its connection ends here.
        CHK_COND_LOG(GLogger::kLoggingLevel_Error, kLogID, GetQueuedBytes() + message.size() + 1 > kMaxQueuedBytes,
                     CoreErrorCodes::kOutOfMemory);
        CloseConnection();
        return 0;
    }
    mOutgoing.append(message);
    mOutgoing.push_back('\0');
    (void)FlushOutgoing();
    return 0;
}

bool FlashPanel::FlushOutgoing()
{
    while (mSocket >= 0 && mOutgoingSent < mOutgoing.size())
    {
        // MSG_NOSIGNAL turns a write to a closed peer into an error instead of a SIGPIPE that
        // could end the host process. MSG_DONTWAIT keeps the call from blocking even if
        // SetNonBlocking failed.
        const ssize_t sent = ::send(mSocket, mOutgoing.data() + mOutgoingSent, mOutgoing.size() - mOutgoingSent,
                                    MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0)
        {
            mOutgoingSent += static_cast<size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        CloseConnection();
        return false;
    }
    // A fully sent queue is reset cheaply. Otherwise only the offset advances until 1 MiB has
    // gone, because erasing the front moves all the remaining bytes.
    if (mOutgoingSent == mOutgoing.size())
    {
        mOutgoing.clear();
        mOutgoingSent = 0;
    }
    else if (mOutgoingSent >= kCompactAfterBytes)
    {
        mOutgoing.erase(0, mOutgoingSent);
        mOutgoingSent = 0;
    }
    return true;
}

// Clears both buffers with the socket, or the next peer's first bytes would be joined to the old
// tail and it would receive the old output. The listener and mPort stay as they are.
void FlashPanel::CloseConnection()
{
    CloseDescriptor(mSocket);
    mPartialMessage.clear();
    mOutgoing.clear();
    mOutgoingSent = 0;
}

namespace
{
void FlashPanelSendFontImage(const void* key, const void* value, void* context)
{
    if (context == nullptr || key == nullptr || value == nullptr || CFGetTypeID(key) != CFNumberGetTypeID() ||
        CFGetTypeID(value) != CFDictionaryGetTypeID())
        return;
    SInt32 fontID = 0;
    (void)CFNumberGetValue(static_cast<CFNumberRef>(key), kCFNumberSInt32Type, &fontID);
    CFStringRef pngKey = CFSTR("pngBytes");
    CFTypeRef png = CFDictionaryGetValue(static_cast<CFDictionaryRef>(value), pngKey);
    // A preview without its image has nothing to show.
    if (png == nullptr || CFGetTypeID(png) != CFDataGetTypeID())
        return;
    CFDataRef data = static_cast<CFDataRef>(png);
    std::string bytes(reinterpret_cast<const char*>(CFDataGetBytePtr(data)),
                      static_cast<size_t>(CFDataGetLength(data)));
    std::string base64;
    if (GMIMEEncoding::Base64Encode(bytes, base64) != 0)
        return;
    // One line: the message itself is one JSON text.
    base64.erase(std::remove(base64.begin(), base64.end(), '\n'), base64.end());
    // Base64 has no quotes or backslashes, so the text needs no escaping. Font 7 with image AAAA
    // gives ({"messageID":32,"fontID":7,"image":"AAAA"}).
    std::string message = "({\"messageID\":32,\"fontID\":";
    message += std::to_string(static_cast<uint32_t>(fontID));
    message += ",\"image\":\"";
    message += base64;
    message += "\"})";
    (void)static_cast<FlashPanel*>(context)->SendMessage(message);
}
}  // namespace

uint32_t FlashPanel::SendFontImages(CFDictionaryRef fontPNGs)
{
    if (!TressoryGlobals::ConnectedToCore() || fontPNGs == nullptr)
        return 0;
    const CFIndex count = CFDictionaryGetCount(fontPNGs);
    std::vector<const void*> keys(static_cast<size_t>(count));
    std::vector<const void*> values(static_cast<size_t>(count));
    CFDictionaryGetKeysAndValues(fontPNGs, keys.data(), values.data());
    // Each image is a separate message; if one overfills the queue and closes the connection,
    // SendMessage drops the rest.
    for (CFIndex i = 0; i < count; ++i)
        FlashPanelSendFontImage(keys[static_cast<size_t>(i)], values[static_cast<size_t>(i)], this);
    return 0;
}
