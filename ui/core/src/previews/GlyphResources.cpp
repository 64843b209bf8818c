/*
 * Locates the preview resource files and answers lookups from them: a code point's name, its
 * keystroke and its UTF-8 text. The resource folder is shared by the whole process behind a lock,
 * and the default constructors build their file paths from it, so SetFolder affects only objects
 * made afterwards. CodepointToName maps its table into memory and searches the text at each
 * lookup, while Keystroke parses its property list once into a map. Resources that can't be read
 * raise no error; the lookups then give empty strings, or just the built-in range names.
 */
#include "GlyphResources.h"

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "CoreFoundationLite.h"

namespace
{
// Guards gFolder. The mutex isn't recursive, so code that holds it must not call Folder() or
// SetFolder().
std::mutex gFolderLock;
std::string gFolder;

// Both ends are inclusive: 0x4DB5 lies in the first range, 0x4DB6 in none.
struct SRangeName
{
    TUInt32 first;
    TUInt32 last;
    const char* name;
};

// The first/last pairs of UnicodeData.txt (version 5.1), tested in order.
const SRangeName kRangeNames[] = {
    {0x3400, 0x4DB5, "CJK UNIFIED IDEOGRAPH"},
    {0x4E00, 0x9FC3, "CJK UNIFIED IDEOGRAPH"},
    {0xAC00, 0xD7A3, "HANGUL SYLLABLE"},
    {0xD800, 0xDB7F, "Non Private Use High Surrogate"},
    {0xDB80, 0xDBFF, "Private Use High Surrogate"},
    {0xDC00, 0xDFFF, "Low Surrogate"},
    {0xE000, 0xF8FF, "Private Use"},
    {0x20000, 0x2A6D6, "CJK UNIFIED IDEOGRAPH"},
    {0xF0000, 0xFFFFD, "Plane 15 Private Use"},
    {0x100000, 0x10FFFD, "Plane 16 Private Use"},
};

// Prefers a resources folder next to the program. For /opt/app/bin/tool that is
// /opt/app/bin/resources; failing that, the path goes under /opt/app/share and is returned without
// a check that it exists.
std::string DefaultFolder()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return "";
    const std::filesystem::path beside = program.parent_path() / "resources";
    if (std::filesystem::is_directory(beside, error))
        return beside.string();
    return (program.parent_path().parent_path() / "share" / "corvanta" / "resources").string();
}

// Copies a CFString into UTF-8. Null or an object of another type gives an empty string, so
// callers may pass untested property list values.
std::string ReadCFString(CFStringRef text)
{
    if (text == nullptr || CFGetTypeID(text) != CFStringGetTypeID())
        return "";
    // This shortcut may return null for a perfectly good string, in which case the text is
    // converted into a buffer below.
    if (const char* direct = CFStringGetCStringPtr(text, kCFStringEncodingUTF8))
        return direct;
    // The maximum size leaves out the terminating zero, hence the extra byte.
    const CFIndex capacity = CFStringGetMaximumSizeForEncoding(CFStringGetLength(text), kCFStringEncodingUTF8) + 1;
    std::string buffer(static_cast<size_t>(capacity), '\0');
    if (!CFStringGetCString(text, buffer.data(), capacity, kCFStringEncodingUTF8))
        return "";
    // The buffer was sized for the worst case, so it is cut back to the text actually written.
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}
}  // namespace

std::string PreviewResources::Folder()
{
    std::lock_guard<std::mutex> guard(gFolderLock);
    // An empty folder means not yet chosen. SetFolder with an empty string thus brings the default
    // back at the next call, and a failed default is tried again.
    if (gFolder.empty())
        gFolder = DefaultFolder();
    return gFolder;
}

void PreviewResources::SetFolder(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(gFolderLock);
    gFolder = folder;
}

std::string PreviewResources::PathForResource(const std::string& name, const std::string& extension)
{
    return Folder() + "/" + name + (extension.empty() ? "" : "." + extension);
}

// Appends one to four bytes depending on the size of the code point. U+20AC takes the three-byte
// branch: 0xE0 | 2, 0x80 | 0x02 and 0x80 | 0x2C give E2 82 AC.
void appendCodepointUTF8(std::string& text, TUInt32 cp)
{
    // An invalid value still appends a character, the replacement character U+FFFD;
    // stringWithCodepoint returns nullopt instead.
    if (!isValidCodepoint(cp))
        cp = 0xFFFD;
    if (cp < 0x80)
        text.push_back(static_cast<char>(cp));
    else if (cp < 0x800)
    {
        text.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        text.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    else if (cp < 0x10000)
    {
        text.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        text.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
    else
    {
        text.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        text.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        text.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::optional<std::string> stringWithCodepoint(TUInt32 cp)
{
    if (!isValidCodepoint(cp))
        return std::nullopt;
    std::string text;
    appendCodepointUTF8(text, cp);
    return text;
}

CodepointToName::CodepointToName() : CodepointToName(PreviewResources::PathForResource("codepointnametable", "txt")) {}

CodepointToName::CodepointToName(const std::string& tablePath)
{
    const int fd = ::open(tablePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat info = {};
    // An empty file is left out because mmap rejects a length of zero.
    if (::fstat(fd, &info) == 0 && info.st_size > 0)
    {
        // The mapping outlives the descriptor, which can be closed straight away; the destructor
        // unmaps it with the same size.
        void* mapped = ::mmap(nullptr, static_cast<size_t>(info.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (mapped != MAP_FAILED)
        {
            mData = static_cast<const char*>(mapped);
            mSize = static_cast<size_t>(info.st_size);
        }
    }
    ::close(fd);
}

CodepointToName::~CodepointToName()
{
    if (mData != nullptr)
        ::munmap(const_cast<char*>(mData), mSize);
}

std::string CodepointToName::nameForCodePointInRange(TUInt32 codePoint) const
{
    for (const SRangeName& range : kRangeNames)
        if (codePoint >= range.first && codePoint <= range.last)
            return range.name;
    return "";
}

std::string CodepointToName::nameGivenCodePoint(TUInt32 codePoint) const
{
    // Range names win over the table, so a code point inside a range gets the bare range name
    // without a search.
    std::string name = nameForCodePointInRange(codePoint);
    if (!name.empty() || mData == nullptr)
        return name;
    char key[16];
    // At least four upper-case digits, so 0x41 is sought as "0041;" after a line break. Even eight
    // digits fit the buffer.
    std::snprintf(key, sizeof key, "\n%04X;", codePoint);
    const std::string_view table(mData, mSize);
    // Only at a line's start: "0378;" is the end of "10378;", and the
    // derived names of the ideograph planes end in every four digits.
    const std::string_view lineKey(key);
    // The table's first line has no line break before it, so it is compared separately without the
    // key's leading one.
    const size_t at = table.substr(0, lineKey.size() - 1) == lineKey.substr(1) ? 0 : table.find(lineKey);
    if (at == std::string_view::npos)
        return "";
    const size_t mark = table.find(" # ", at);
    if (mark == std::string_view::npos)
        return "";
    // Skips the three characters of the mark; the name runs to the end of the line, or of the
    // table if no line break follows.
    const size_t start = mark + 3;
    const size_t end = table.find('\n', start);
    return std::string(table.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
}

Keystroke::Keystroke() : Keystroke(PreviewResources::PathForResource("keystrokedictionary", "plist")) {}

Keystroke::Keystroke(const std::string& dictionaryPath)
{
    std::ifstream in(dictionaryPath, std::ios::binary);
    if (!in)
        return;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    CFDataRef data =
        CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(bytes.data()), static_cast<CFIndex>(bytes.size()));
    if (data == nullptr)
        return;
    CFPropertyListRef list = CFPropertyListCreateFromXMLData(nullptr, data, kCFPropertyListImmutable, nullptr);
    CFRelease(data);
    if (list == nullptr)
        return;
    if (CFGetTypeID(list) == CFDictionaryGetTypeID())
    {
        CFDictionaryRef dictionary = static_cast<CFDictionaryRef>(list);
        const CFIndex count = CFDictionaryGetCount(dictionary);
        std::vector<const void*> keys(static_cast<size_t>(count)), values(static_cast<size_t>(count));
        // The arrays receive borrowed references that live only as long as the list, so the
        // strings are copied before it is released.
        CFDictionaryGetKeysAndValues(dictionary, keys.data(), values.data());
        for (CFIndex i = 0; i < count; ++i)
            mKeystrokes[ReadCFString(static_cast<CFStringRef>(keys[static_cast<size_t>(i)]))] =
                ReadCFString(static_cast<CFStringRef>(values[static_cast<size_t>(i)]));
        // Set only when the file parsed and its root is a dictionary, even an empty one.
        mLoaded = true;
    }
    CFRelease(list);
}

std::string Keystroke::codepointToKeystroke(TSInt64 codePoint) const
{
    char key[24];
    // Keys must have the same form in the dictionary: upper-case hex padded to four digits, so
    // 0xE9 is looked up as "00E9".
    std::snprintf(key, sizeof key, "%04llX", static_cast<unsigned long long>(codePoint));
    const auto found = mKeystrokes.find(key);
    return found != mKeystrokes.end() ? found->second : "";
}
