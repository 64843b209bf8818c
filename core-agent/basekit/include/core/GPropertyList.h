#pragma once

// GPropertyList: reading XML property lists (the resource lists of the GUI's
// installer, a bundle's Info.plist) into a plain value tree.
//
// Reads <plist> documents of dict, array, string, integer, real, true,
// false, date and data elements. Dictionaries keep their keys in document
// order (the installer walks them in that order); a repeated key keeps its
// first value. Dates and data stay the text the document holds.
//
// Untrusted input: parsing goes through GLibXML (no network, no DTD, size
// capped) and nesting deeper than kMaxDepth is refused. A bad document gives
// an error code and leaves the out value untouched, never a partial tree.
//
// Threads: values are plain data; any thread may read a file.

#include <string>
#include <utility>
#include <vector>

#include "GTypes.h"

class GFileSystemSpec;

class GPlistValue
{
public:
    enum EKind
    {
        kKind_None,
        kKind_String,
        kKind_Integer,
        kKind_Real,
        kKind_Bool,
        kKind_Date,
        kKind_Data,
        kKind_Array,
        kKind_Dictionary
    };

    EKind kind = kKind_None;
    std::string text;  // string, date and data content
    TSInt64 integer = 0;
    double real = 0;
    bool boolean = false;
    std::vector<GPlistValue> array;
    std::vector<std::pair<std::string, GPlistValue>> dictionary;

    bool IsString() const { return kind == kKind_String; }
    bool IsArray() const { return kind == kKind_Array; }
    bool IsDictionary() const { return kind == kKind_Dictionary; }

    // The value under key in a dictionary; null for a missing key or when
    // this is no dictionary. Valid while this value is unchanged.
    const GPlistValue* Find(const std::string& key) const;
    // The string under key, or null when missing or of another kind.
    const std::string* FindString(const std::string& key) const;

    // Deep equality (kind and content, dictionaries in any key order).
    bool operator==(const GPlistValue& other) const;
    bool operator!=(const GPlistValue& other) const { return !(*this == other); }
};

class GPropertyList
{
public:
    // Deeper nesting than any resource list needs, shallow enough that a
    // hostile file cannot exhaust the stack.
    static constexpr int kMaxDepth = 64;

    // Parses the file's plist into outValue (its root object). Returns the
    // parser's or reader's code (GLibXMLSerializable codes for a document
    // that is no property list); outValue is left as it was on failure.
    static TUInt32 ReadFile(const std::string& path, GPlistValue& outValue);
    static TUInt32 ReadString(const std::string& text, GPlistValue& outValue);

    // The <string> under key of the root dictionary of a plist file; false
    // when the file cannot be read or holds no such string.
    static bool ReadRootString(const std::string& path, const std::string& key, std::string& outValue);
};
