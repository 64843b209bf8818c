/*
 * Converts property-list dictionaries to length-prefixed frames and back, and pulls whole requests
 * out of a descriptor. DecodeFrame works on bytes already gathered and removes what it consumes,
 * so a caller keeps one buffer and passes it again after each read; ReadRequestFrame is such a
 * caller. Both hand out dictionaries that the caller must release.
 */
#include "CPFDialogChannel.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "CPFDialogRequests.h"

namespace CPF
{
std::string EncodeFrame(CFDictionaryRef message)
{
    CFDataRef data = CFPropertyListCreateXMLData(kCFAllocatorDefault, message);
    if (data == nullptr)
        return std::string();
    std::string frame = std::to_string(CFDataGetLength(data)) + "\n";
    frame.append(reinterpret_cast<const char*>(CFDataGetBytePtr(data)), static_cast<size_t>(CFDataGetLength(data)));
    CFRelease(data);
    return frame;
}

bool DecodeFrame(std::string& buffer, CFDictionaryRef& message)
{
    message = nullptr;
    const std::string::size_type newline = buffer.find('\n');
    if (newline == std::string::npos)
    {
        // The largest 64-bit count has 20 digits, so up to 20 bytes may still be waiting for their
        // newline.
        if (buffer.size() <= 20)
            return false;
        buffer.clear();  // no count is that long
        return true;
    }
    const std::string count = buffer.substr(0, newline);
    char* end = nullptr;
    const unsigned long long length = std::strtoull(count.c_str(), &end, 10);
    // A count of "12x" leaves end at the x; "-1" and an overflowing count both come back from
    // strtoull as huge values, which the length limit rejects.
    if (count.empty() || *end != '\0' || length > kMaxFrameBytes)
    {
        buffer.clear();
        return true;
    }
    // With "5\nabc" buffered, 5 - 1 - 1 = 3 bytes follow the newline; 3 is less than 5, so the
    // buffer stays untouched until more arrives.
    if (buffer.size() - newline - 1 < length)
        return false;
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(buffer.data() + newline + 1),
                                  static_cast<CFIndex>(length));
    // The data object holds its own copy, so the frame can go before it is parsed; an unparsable
    // one is consumed too.
    buffer.erase(0, newline + 1 + length);
    CFPropertyListRef list =
        CFPropertyListCreateFromXMLData(kCFAllocatorDefault, data, kCFPropertyListMutableContainers, nullptr);
    CFRelease(data);
    if (list != nullptr && CFGetTypeID(list) != CFDictionaryGetTypeID())
    {
        CFRelease(list);
        list = nullptr;
    }
    message = static_cast<CFDictionaryRef>(list);
    return true;
}

bool IsDialogMessage(CFDictionaryRef frame)
{
    static const char* const kMessageKinds[] = {kMessageSetIsOnline, kMessageBringToFront, kMessageUpdateProgress,
                                                kMessageHideProgress};
    CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, kRequestDialogKey, kCFStringEncodingUTF8);
    const CFTypeRef value = CFDictionaryGetValue(frame, key);
    CFRelease(key);
    char kind[64];
    if (value == nullptr || CFGetTypeID(value) != CFStringGetTypeID() ||
        !CFStringGetCString(static_cast<CFStringRef>(value), kind, sizeof(kind), kCFStringEncodingUTF8))
        return false;
    for (const char* message : kMessageKinds)
        if (std::strcmp(kind, message) == 0)
            return true;
    return false;
}

bool ReadRequestFrame(int fd, std::string& buffer, CFDictionaryRef& request)
{
    request = nullptr;
    for (;;)
    {
        CFDictionaryRef frame = nullptr;
        if (DecodeFrame(buffer, frame))
        {
            if (frame == nullptr)
                return false;
            if (!IsDialogMessage(frame))
            {
                request = frame;
                return true;
            }
            CFRelease(frame);
            // Decodes again before reading: the request may already lie in the buffer behind the
            // dropped message, and a read could then block.
            continue;
        }
        char bytes[65536];
        const ssize_t got = read(fd, bytes, sizeof(bytes));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        buffer.append(bytes, static_cast<size_t>(got));
    }
}
}  // namespace CPF
