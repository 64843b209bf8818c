// Conversions between CF strings, UTF-8, Pascal strings and bytes of
// uncertain encoding; file dates and lengths.
#include "PlatformStringUtils.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "PluginTraceLog.h"

namespace
{
unsigned Address(const void* pointer)
{
    return static_cast<unsigned>(reinterpret_cast<uintptr_t>(pointer));
}

// The order in which document bytes are tried.
const CFStringEncoding kUncertainEncodings[] = {
    kCFStringEncodingUTF8,      kCFStringEncodingMacRoman, kCFStringEncodingWindowsLatin1,
    kCFStringEncodingISOLatin1, kCFStringEncodingASCII,    kCFStringEncodingNonLossyASCII,
};
}  // namespace

std::string GetStdString(CFStringRef text)
{
    std::string out;
    GetUTF8String(text, out);
    return out;
}

void GetUTF8String(CFStringRef text, std::string& out)
{
    out.clear();
    if (text == nullptr)
        return;
    const CFIndex size = CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), kCFStringEncodingUTF8);
    if (size == kCFNotFound)
        return;
    std::vector<char> buffer(static_cast<size_t>(size) + 1);
    if (CFStringGetCString(text, buffer.data(), static_cast<CFIndex>(buffer.size()), kCFStringEncodingUTF8))
        out = buffer.data();
}

std::string FillOneObjectArgument(const std::string& format, const std::string& argument)
{
    std::string text = format;
    for (const char* directive : {"%@", "%s"})
        if (const size_t at = text.find(directive); at != std::string::npos)
        {
            text.replace(at, 2, argument);
            break;
        }
    return text;
}

unsigned char GetPlatformStringLength(const unsigned char* pascal)
{
    return pascal != nullptr ? pascal[0] : 0;
}

CFStringRef QCFStringCreateWithPlatformString(const unsigned char* pascal)
{
    return pascal != nullptr ? CFStringCreateWithPascalString(kCFAllocatorDefault, pascal, kCFStringEncodingMacRoman)
                             : nullptr;
}

bool QCFStringGetPlatformString(CFStringRef text, unsigned char* buffer, int bufSize)
{
    OutputIndentedAndFormattedString(1, "Entering QCFStringGetPlatformString(inCFString=0x%08x, ...)", Address(text));
    bool written = false;
    if (buffer != nullptr && text != nullptr && bufSize > 0)
    {
        const CFStringEncoding system = CFStringGetSystemEncoding();
        written = CFStringGetPascalString(text, buffer, bufSize, system);
        if (!written)
        {
            OutputIndentedAndFormattedString(
                0, "CFStringGetSystemEncoding() (%d) didn't work.  Trying kCFStringEncodingMacRoman",
                static_cast<int>(system));
            written = CFStringGetPascalString(text, buffer, bufSize, kCFStringEncodingMacRoman);
            if (!written)
                OutputIndentedAndFormattedString(0, "Hmm.  kCFStringEncodingMacRoman (%d) didn't work either",
                                                 static_cast<int>(kCFStringEncodingMacRoman));
        }
        if (written && buffer[0] + 1 < bufSize)
            buffer[buffer[0] + 1] = '\0';
    }
    OutputIndentedAndFormattedString(
        -1, "QCFStringGetPlatformString(inCFString=0x%08x, outBuf='%s', bufSize=%d) returning %d", Address(text),
        written ? STLStringFromPascalString(buffer).c_str() : "", bufSize, written);
    return written;
}

std::string STLStringFromPlatformString(const unsigned char* pascal)
{
    return pascal != nullptr ? std::string(reinterpret_cast<const char*>(pascal + 1), pascal[0]) : std::string();
}

std::string STLStringFromPascalString(const unsigned char* pascal)
{
    return STLStringFromPlatformString(pascal);
}

bool CopyPascalStringToCString(char* dest, const unsigned char* pascal)
{
    if (dest == nullptr || pascal == nullptr)
        return false;
    std::memcpy(dest, pascal + 1, pascal[0]);
    dest[pascal[0]] = '\0';
    return true;
}

bool PlatformStringCopy(unsigned char* dest, const unsigned char* source)
{
    if (dest == nullptr || source == nullptr)
        return false;
    dest[0] = 0;
    return PlatformStringConcat(dest, source);
}

bool PlatformStringConcat(unsigned char* dest, const unsigned char* source)
{
    if (dest == nullptr || source == nullptr)
        return false;
    const size_t room = 255 - dest[0];
    const size_t count = std::min<size_t>(source[0], room);
    std::memmove(dest + 1 + dest[0], source + 1, count);
    dest[0] = static_cast<unsigned char>(dest[0] + count);
    return true;
}

bool CopyCStringToPascalString(unsigned char* dest, const char* text)
{
    if (dest == nullptr || text == nullptr)
        return false;
    const size_t length = std::min<size_t>(std::strlen(text), 255);
    dest[0] = static_cast<unsigned char>(length);
    std::memcpy(dest + 1, text, length);
    dest[length + 1] = '\0';
    return true;
}

bool CopyUTF8CStringToMacRomanPascalString(unsigned char* dest, size_t size, const char* utf8)
{
    if (dest == nullptr || size == 0 || utf8 == nullptr)
        return false;
    CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, utf8, kCFStringEncodingUTF8);
    if (text == nullptr)
        return false;
    std::memset(dest, 0, size);
    // At most size - 1 characters, each one byte in Mac Roman.
    const bool written = CFStringGetPascalString(text, dest, static_cast<CFIndex>(std::min<size_t>(size, 256)),
                                                 kCFStringEncodingMacRoman);
    CFRelease(text);
    if (!written)
        std::memset(dest, 0, size);
    return written;
}

CFStringRef CFStringCreateWithUncertainEncoding(const char* bytes)
{
    if (bytes == nullptr)
        return nullptr;
    for (const CFStringEncoding encoding : kUncertainEncodings)
    {
        if (CFStringRef text = CFStringCreateWithCString(kCFAllocatorDefault, bytes, encoding))
            return text;
        OutputIndentedAndFormattedString(0, "CFStringCreateWithCString('%s', 0x%08x) failed.", bytes,
                                         static_cast<unsigned>(encoding));
    }
    OutputIndentedAndFormattedString(0, "CFStringCreateWithCString failed on '%s' for all encoding types. Giving up.",
                                     bytes);
    return nullptr;
}

std::string CreateUTF8StringFromUncertainEncoding(const char* bytes)
{
    CFStringRef text = CFStringCreateWithUncertainEncoding(bytes);
    const std::string utf8 = GetStdString(text);
    if (text != nullptr)
        CFRelease(text);
    return utf8;
}

int GetFileLengthAndRewind(FILE* stream, uint64_t& length)
{
    length = 0;
    if (stream == nullptr)
        return -1;
    if (fseeko(stream, 0, SEEK_END) != 0)
        return errno;
    const off_t end = ftello(stream);
    if (end >= 0)
        length = static_cast<uint64_t>(end);
    if (fseeko(stream, 0, SEEK_SET) != 0)
        return errno;
    return 0;
}

namespace CorvantaFileUtils
{
uint64_t GetFileModificationDate(const char* utf8Path)
{
    OutputIndentedAndFormattedString(1, "Entering GetFileModificationDate('%s')", utf8Path != nullptr ? utf8Path : "");
    uint64_t seconds = 0;
    struct stat st;
    if (utf8Path != nullptr && stat(utf8Path, &st) == 0 && st.st_mtim.tv_sec > 0)
        seconds = static_cast<uint64_t>(st.st_mtim.tv_sec);
    OutputIndentedAndFormattedString(-1, "GetFileModificationDate('%s') returning %d",
                                     utf8Path != nullptr ? utf8Path : "", static_cast<int>(seconds));
    return seconds;
}

uint64_t GetFileModificationDate(CFStringRef path)
{
    return path != nullptr ? GetFileModificationDate(GetStdString(path).c_str()) : 0;
}

int16_t SetFileModificationDate(const char* utf8Path, uint64_t seconds)
{
    OutputIndentedAndFormattedString(1, "Entering SetFileModificationDate('%s', 0x%08x)",
                                     utf8Path != nullptr ? utf8Path : "", static_cast<unsigned>(seconds));
    int16_t result = -1;
    if (utf8Path != nullptr && utf8Path[0] != '\0')
    {
        // The access time is left as it is.
        struct timespec times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(seconds), 0}};
        if (utimensat(AT_FDCWD, utf8Path, times, 0) == 0)
            result = 0;
    }
    OutputIndentedAndFormattedString(-1, "SetFileModificationDate returning %d", result);
    return result;
}

int16_t SetFileModificationDate(CFStringRef path, uint64_t seconds)
{
    const std::string utf8 = GetStdString(path);
    return SetFileModificationDate(utf8.empty() ? nullptr : utf8.c_str(), seconds);
}
}  // namespace CorvantaFileUtils
