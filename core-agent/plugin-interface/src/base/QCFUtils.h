#pragma once

// QCFUtils: stateless helpers over CoreFoundation values (cf-lite): property
// lists and data read from and written to files, typed lookups in
// dictionaries, typed insertion into dictionaries and arrays, and string
// conversions.
//
// Ownership follows CoreFoundation: QCFCreate... and CFStringCreate... hand
// out a new object the caller releases; Get... return an object the
// dictionary owns; Put...IntoDict and Append...OntoArray leave the container
// the only owner of the value they make (Put replaces a value under the
// key). GetStringFromCFValue's buffer is freed with free, the one of
// CFStringGetAsNewUtf16Buffer with delete[]. Failures are results only
// (null, false, 0, a negative count); the file helpers also print their
// messages to standard output. The preconditions listed with each function
// are always checked and stop the process when broken: they are programming
// errors. Any thread may call, within CoreFoundation's own rules.

#include <cstdio>
#include <string>

#include "GPluginCF.h"

namespace QCFUtils
{
// ---- Files and property lists ----
CFPropertyListRef QCFCreateCFPropertyListFromPath(const std::string& path, CFOptionFlags mutability);
CFDataRef QCFCreateCFDataRefFromPath(const std::string& path);
bool QCFWriteCFPropertyListToXMLFile(CFPropertyListRef propertyList, const std::string& path);
bool QCFWriteCFDataRefToXMLFile(CFDataRef data, const std::string& path);
void CFShowX(CFTypeRef value);

// ---- Typed lookups ----
bool GetCFTypeFromDict(CFDictionaryRef dict, CFStringRef key, CFTypeID typeID, CFTypeRef& value);
CFStringRef GetCFStringFromDict(CFDictionaryRef dict, CFStringRef key);
CFBooleanRef GetCFBooleanFromDict(CFDictionaryRef dict, CFStringRef key);
CFNumberRef GetCFNumberFromDict(CFDictionaryRef dict, CFStringRef key);
CFArrayRef GetCFArrayFromDict(CFDictionaryRef dict, CFStringRef key);
// Requires a dictionary and a non-empty string key.
CFStringRef QCFGetCFStringFromDictionary(CFDictionaryRef dict, CFStringRef key);
// The decimal value of the string under key; 0 when absent or not a string.
long GetLongFromDictString(CFDictionaryRef dict, CFStringRef key, CFStringEncoding encoding);
// The string's length when it fits (copied without a terminator), its
// negative length when it does not (nothing written), 0 when absent.
// Requires a dictionary, a non-empty string key, a buffer and capacity > 0.
SInt32 QCFGetUniStringFromDictionary(CFDictionaryRef dict, CFStringRef key, UniChar* buffer, CFIndex capacity);
// The same, then a terminator when there is room.
SInt32 QCFGetUniStringNullTermFromDictionary(CFDictionaryRef dict, CFStringRef key, UniChar* buffer,
                                             CFIndex capacity);
// Requires dict, key and text.
bool CFDictionaryDoesStringValueContain(CFDictionaryRef dict, CFTypeRef key, CFStringRef text,
                                        CFStringCompareFlags options);

// ---- Scalars: dictionary form and value form ----
// Requires a non-null out pointer; a lossy conversion gives false and still
// writes the converted value.
bool GetNumberFromCFValue(CFTypeRef value, CFNumberType type, void* out);
bool GetBoolFromDict(CFDictionaryRef dict, CFStringRef key, bool& out);
bool GetBoolFromCFValue(CFTypeRef value, bool& out);
bool GetCharFromDict(CFDictionaryRef dict, CFStringRef key, char& out);
bool GetCharFromCFValue(CFTypeRef value, char& out);
bool GetShortFromDict(CFDictionaryRef dict, CFStringRef key, short& out);
bool GetShortFromCFValue(CFTypeRef value, short& out);
bool GetLongFromDict(CFDictionaryRef dict, CFStringRef key, long& out);
bool GetLongFromCFValue(CFTypeRef value, long& out);
bool GetLongLongFromDict(CFDictionaryRef dict, CFStringRef key, unsigned long long& out);
bool GetLongLongFromCFValue(CFTypeRef value, unsigned long long& out);
bool GetFloatFromDict(CFDictionaryRef dict, CFStringRef key, float& out);
bool GetFloatFromCFValue(CFTypeRef value, float& out);
bool GetDoubleFromDict(CFDictionaryRef dict, CFStringRef key, double& out);
bool GetDoubleFromCFValue(CFTypeRef value, double& out);
// A new NUL-terminated UTF-16 copy (freed with free) of a string value.
bool GetStringFromCFValue(CFTypeRef value, UniChar*& out);

// ---- Putting and appending ----
bool PutBoolIntoDict(CFMutableDictionaryRef dict, CFStringRef key, bool value);
bool AppendBoolOntoArray(CFMutableArrayRef array, bool value);
bool PutCharIntoDict(CFMutableDictionaryRef dict, CFStringRef key, char value);
bool PutShortIntoDict(CFMutableDictionaryRef dict, CFStringRef key, short value);
bool AppendShortOntoArray(CFMutableArrayRef array, short value);
bool PutLongIntoDict(CFMutableDictionaryRef dict, CFStringRef key, long value);
bool AppendLongOntoArray(CFMutableArrayRef array, long value);
bool PutULongIntoDict(CFMutableDictionaryRef dict, CFStringRef key, unsigned long value);
bool AppendULongOntoArray(CFMutableArrayRef array, unsigned long value);
bool PutLongIntoDictAsString(CFMutableDictionaryRef dict, CFStringRef key, long value);
bool PutULongIntoDictAsString(CFMutableDictionaryRef dict, CFStringRef key, unsigned long value);
// Require a non-null text.
bool PutUTF8NullTermCharPtrIntoDict(CFMutableDictionaryRef dict, CFStringRef key, const char* text);
bool AppendUTF8NullTermCharPtrOntoArray(CFMutableArrayRef array, const char* text);
bool PutNullTermCharPtrIntoDict(CFMutableDictionaryRef dict, CFStringRef key, const char* text,
                                CFStringEncoding encoding);

// ---- Strings ----
// A null string gives an array holding only the terminator.
UniChar* CFStringGetAsNewUtf16Buffer(CFStringRef string);
CFStringRef CFStringCreateFromUtf16CString(CFAllocatorRef allocator, const UniChar* text);
// Empty for a null or empty string and when the conversion fails.
std::string CFStringGetUTF8StdString(CFStringRef string);
}  // namespace QCFUtils
