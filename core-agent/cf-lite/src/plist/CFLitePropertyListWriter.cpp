// Writing XML property lists: one element a line, tabs for depth, keys
// sorted, so that one list always gives the same bytes.
#include "CFLiteBase64.h"
#include "CoreFoundationLite.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace {

// Base64 characters on one line of a <data> element.
constexpr size_t kBase64LineLength = 76;

class Writer {
public:
    bool WriteValue(CFTypeRef value, int depth);
    std::string out;

private:
    void Indent(int depth) { out.append(static_cast<size_t>(depth), '\t'); }
    bool WriteText(CFStringRef text);
    bool WriteDictionary(CFDictionaryRef dict, int depth);
    bool WriteArray(CFArrayRef array, int depth);
    void WriteData(CFDataRef data, int depth);
    void WriteNumber(CFNumberRef number);
};

// A real as the shortest decimal text that reads back as the same double.
std::string RealText(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "+infinity" : "-infinity";
    char buffer[40];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*g", precision, value);
        if (std::strtod(buffer, nullptr) == value)
            break;
    }
    return buffer;
}

bool Writer::WriteText(CFStringRef text)
{
    // A NUL is no character of XML, and would cut the stored UTF-8 short.
    const CFIndex length = CFStringGetLength(text);
    for (CFIndex i = 0; i < length; ++i)
        if (CFStringGetCharacterAtIndex(text, i) == 0)
            return false;
    const char* utf8 = CFStringGetCStringPtr(text, kCFStringEncodingUTF8);
    if (utf8 == nullptr)
        return false; // an unpaired surrogate: no UTF-8 form
    const std::string source(utf8);
    for (size_t i = 0; i < source.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(source[i]);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '\r':
            out += "&#13;"; // a raw one would read back as a line feed
            break;
        case '\t':
        case '\n':
            out += static_cast<char>(c);
            break;
        default:
            if (c < 0x20)
                return false; // not a character of XML 1.0
            // U+FFFE and U+FFFF are not characters of XML either.
            if (c == 0xEF && i + 2 < source.size() && static_cast<unsigned char>(source[i + 1]) == 0xBF &&
                (static_cast<unsigned char>(source[i + 2]) & 0xFE) == 0xBE)
                return false;
            out += static_cast<char>(c);
        }
    }
    return true;
}

void Writer::WriteNumber(CFNumberRef number)
{
    if (CFNumberIsFloatType(number)) {
        double value = 0;
        CFNumberGetValue(number, kCFNumberFloat64Type, &value);
        out += "<real>" + RealText(value) + "</real>\n";
    } else {
        long long value = 0;
        CFNumberGetValue(number, kCFNumberLongLongType, &value);
        out += "<integer>" + std::to_string(value) + "</integer>\n";
    }
}

void Writer::WriteData(CFDataRef data, int depth)
{
    std::string text = CFLite::EncodeBase64(CFDataGetBytePtr(data), static_cast<size_t>(CFDataGetLength(data)));
    if (text.empty()) {
        out += "<data></data>\n";
        return;
    }
    out += "<data>\n";
    for (size_t at = 0; at < text.size(); at += kBase64LineLength) {
        Indent(depth);
        out.append(text, at, kBase64LineLength);
        out += '\n';
    }
    Indent(depth);
    out += "</data>\n";
}

bool Writer::WriteArray(CFArrayRef array, int depth)
{
    CFIndex count = CFArrayGetCount(array);
    if (count == 0) {
        out += "<array/>\n";
        return true;
    }
    out += "<array>\n";
    for (CFIndex i = 0; i < count; ++i) {
        Indent(depth + 1);
        if (!WriteValue(CFArrayGetValueAtIndex(array, i), depth + 1))
            return false;
    }
    Indent(depth);
    out += "</array>\n";
    return true;
}

bool Writer::WriteDictionary(CFDictionaryRef dict, int depth)
{
    const size_t count = static_cast<size_t>(CFDictionaryGetCount(dict));
    if (count == 0) {
        out += "<dict/>\n";
        return true;
    }
    std::vector<const void*> keys(count), values(count);
    CFDictionaryGetKeysAndValues(dict, keys.data(), values.data());
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) {
        if (keys[i] == nullptr || CFGetTypeID(keys[i]) != CFStringGetTypeID())
            return false;
        order[i] = i;
    }
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        return CFStringCompare(static_cast<CFStringRef>(keys[a]), static_cast<CFStringRef>(keys[b]), 0) ==
               kCFCompareLessThan;
    });
    out += "<dict>\n";
    for (size_t i : order) {
        Indent(depth + 1);
        out += "<key>";
        if (!WriteText(static_cast<CFStringRef>(keys[i])))
            return false;
        out += "</key>\n";
        Indent(depth + 1);
        if (!WriteValue(values[i], depth + 1))
            return false;
    }
    Indent(depth);
    out += "</dict>\n";
    return true;
}

bool Writer::WriteValue(CFTypeRef value, int depth)
{
    if (value == nullptr || depth >= kCFLitePropertyListMaxDepth)
        return false;
    CFTypeID type = CFGetTypeID(value);
    if (type == CFStringGetTypeID()) {
        out += "<string>";
        if (!WriteText(static_cast<CFStringRef>(value)))
            return false;
        out += "</string>\n";
    } else if (type == CFNumberGetTypeID()) {
        WriteNumber(static_cast<CFNumberRef>(value));
    } else if (type == CFBooleanGetTypeID()) {
        out += CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? "<true/>\n" : "<false/>\n";
    } else if (type == CFDataGetTypeID()) {
        WriteData(static_cast<CFDataRef>(value), depth);
    } else if (type == CFArrayGetTypeID()) {
        return WriteArray(static_cast<CFArrayRef>(value), depth);
    } else if (type == CFDictionaryGetTypeID()) {
        return WriteDictionary(static_cast<CFDictionaryRef>(value), depth);
    } else {
        return false;
    }
    return true;
}

} // namespace

extern "C" CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef, CFPropertyListRef propertyList)
{
    try {
        Writer writer;
        writer.out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n";
        if (!writer.WriteValue(propertyList, 0))
            return nullptr;
        writer.out += "</plist>\n";
        return CFDataCreate(nullptr, reinterpret_cast<const UInt8*>(writer.out.data()),
                            static_cast<CFIndex>(writer.out.size()));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
