// File URLs: an absolute POSIX path and whether it names a folder.
#include "CFLiteBundleObjects.h"

#include <unistd.h>

#include <climits>
#include <cstring>
#include <new>

using namespace CFLite;

namespace
{

std::string PercentEncoded(const std::string& path)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : path)
    {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain)
        {
            out += static_cast<char>(c);
        }
        else
        {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

}  // namespace

__CFURL::~__CFURL()
{
    if (text != nullptr)
        CFRelease(text);
}

bool __CFURL::Equals(const CFLiteObject& other) const
{
    const auto& o = static_cast<const __CFURL&>(other);
    return path == o.path && isDirectory == o.isDirectory;
}

CFHashCode __CFURL::Hash() const
{
    return HashBytes(path.data(), path.size());
}

namespace CFLite
{

CFURLRef NewFileURL(std::string path, bool isDirectory)
{
    if (path.empty() || path.find('\0') != std::string::npos)
        return nullptr;
    if (path[0] != '/')
    {
        char cwd[PATH_MAX];
        if (getcwd(cwd, sizeof(cwd)) == nullptr)
            return nullptr;
        path = std::string(cwd) + "/" + path;
    }
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    std::string text = "file://" + PercentEncoded(path);
    if (isDirectory && path != "/")
        text += '/';
    CFStringRef string = CFStringCreateWithCString(nullptr, text.c_str(), kCFStringEncodingASCII);
    if (string == nullptr)
        return nullptr;
    auto* url = new __CFURL();
    url->path = std::move(path);
    url->isDirectory = isDirectory;
    url->text = string;
    return url;
}

const std::string& PathOf(CFURLRef url, const char* function)
{
    return Checked<const __CFURL>(url, function)->path;
}

}  // namespace CFLite

extern "C"
{
    CFTypeID CFURLGetTypeID(void)
    {
        return kTypeID_URL;
    }

    CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef, CFStringRef filePath, CFURLPathStyle pathStyle,
                                           Boolean isDirectory)
    {
        if (filePath == nullptr || pathStyle != kCFURLPOSIXPathStyle)
            return nullptr;
        const char* utf8 = CFStringGetCStringPtr(filePath, kCFStringEncodingUTF8);
        if (utf8 == nullptr)
            return nullptr;
        try
        {
            return NewFileURL(utf8, isDirectory);
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
    }

    CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef, const UInt8* buffer, CFIndex bufLen,
                                                     Boolean isDirectory)
    {
        if (buffer == nullptr || bufLen <= 0)
            return nullptr;
        try
        {
            std::string path(reinterpret_cast<const char*>(buffer), static_cast<size_t>(bufLen));
            if (const size_t nul = path.find('\0'); nul != std::string::npos)
                path.resize(nul);
            return NewFileURL(std::move(path), isDirectory);
        }
        catch (const std::bad_alloc&)
        {
            return nullptr;
        }
    }

    CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle)
    {
        const std::string& path = PathOf(anURL, "CFURLCopyFileSystemPath");
        if (pathStyle != kCFURLPOSIXPathStyle)
            return nullptr;
        return CFStringCreateWithBytes(nullptr, reinterpret_cast<const UInt8*>(path.data()),
                                       static_cast<CFIndex>(path.size()), kCFStringEncodingUTF8, false);
    }

    Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean, UInt8* buffer, CFIndex maxBufLen)
    {
        const std::string& path = PathOf(url, "CFURLGetFileSystemRepresentation");
        if (buffer == nullptr || maxBufLen <= 0 || path.size() >= static_cast<size_t>(maxBufLen))
            return false;
        std::memcpy(buffer, path.c_str(), path.size() + 1);
        return true;
    }

    CFStringRef CFURLGetString(CFURLRef anURL)
    {
        return Checked<const __CFURL>(anURL, "CFURLGetString")->text;
    }

    Boolean CFURLHasDirectoryPath(CFURLRef anURL)
    {
        return Checked<const __CFURL>(anURL, "CFURLHasDirectoryPath")->isDirectory;
    }
}
