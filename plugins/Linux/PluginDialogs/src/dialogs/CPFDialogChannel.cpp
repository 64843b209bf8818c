#include "CPFDialogChannel.h"

#include <cstdlib>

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
        if (buffer.size() <= 20)
            return false;
        buffer.clear();  // no count is that long
        return true;
    }
    const std::string count = buffer.substr(0, newline);
    char* end = nullptr;
    const unsigned long long length = std::strtoull(count.c_str(), &end, 10);
    if (count.empty() || *end != '\0' || length > kMaxFrameBytes)
    {
        buffer.clear();
        return true;
    }
    if (buffer.size() - newline - 1 < length)
        return false;
    CFDataRef data = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(buffer.data() + newline + 1),
                                  static_cast<CFIndex>(length));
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
}  // namespace CPF
