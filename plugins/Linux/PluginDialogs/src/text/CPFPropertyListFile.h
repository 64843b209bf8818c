#pragma once

// Reading and writing a whole XML property-list file through cf-lite.

#include <string>

#include "CoreFoundationLite.h"

namespace CPF
{
// The list in the file, with mutable containers; null when the file cannot be
// read or holds no list. The caller releases it.
CFPropertyListRef CopyPropertyListFile(const std::string& path);

// The file's text; false when it cannot be read.
bool ReadFileText(const std::string& path, std::string& text);

// A new string for UTF-8 text (never null: bytes that are not UTF-8 give an
// empty string); the caller releases it.
CFStringRef CreateString(const std::string& text);

// A new, empty mutable dictionary of CF values; the caller releases it.
CFMutableDictionaryRef CreateDictionary();

// Values under keys given as UTF-8 text: the value (null when absent or
// dictionary is null), and setting a value, a text or a 32-bit number.
CFTypeRef ValueForKey(CFDictionaryRef dictionary, const char* key);
void SetValueForKey(CFMutableDictionaryRef dictionary, const char* key, CFTypeRef value);
void SetTextForKey(CFMutableDictionaryRef dictionary, const char* key, const std::string& text);
void SetNumberForKey(CFMutableDictionaryRef dictionary, const char* key, int value);

// Sets every key of source into target, replacing older values.
void MergeInto(CFMutableDictionaryRef target, CFDictionaryRef source);

// The UTF-8 text of a string; empty for null or a value of another type.
std::string StdString(CFTypeRef value);
}  // namespace CPF
