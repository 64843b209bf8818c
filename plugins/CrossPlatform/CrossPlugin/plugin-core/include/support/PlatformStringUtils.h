#pragma once

// Text between CF string objects, UTF-8, classic length-prefixed (Pascal)
// strings in Mac Roman, and document bytes of uncertain encoding; and a
// file's modification date and length.
//
// A Pascal string is a length byte (0 to 255) and that many bytes, no
// terminating zero required. Every operation reports failure through its
// result (false, null, 0, an empty string or an error number), logs only
// where its comment says, and keeps no state: any thread may call.

#include <stdio.h>

#include <cstdint>
#include <string>

#include "CoreFoundationLite.h"

// UTF-8 of text; empty for null, for an empty string and when it has no
// UTF-8 form.
std::string GetStdString(CFStringRef text);
void GetUTF8String(CFStringRef text, std::string& out);
// A localised format with its one object argument: the first "%@" (else the
// first "%s") replaced by argument; format unchanged without either. Never a
// printf format, so a stray directive in a translation reads nothing.
std::string FillOneObjectArgument(const std::string& format, const std::string& argument);

// The length byte, 0 for null.
unsigned char GetPlatformStringLength(const unsigned char* pascal);
// A new string from the Mac Roman bytes (the caller releases it); null for null.
CFStringRef QCFStringCreateWithPlatformString(const unsigned char* pascal);
// Writes text as a Pascal string (the system encoding, else Mac Roman) into
// buffer of bufSize bytes, with a zero after it when there is room; false
// when it cannot be written (traced).
bool QCFStringGetPlatformString(CFStringRef text, unsigned char* buffer, int bufSize);
// The bytes, unconverted.
std::string STLStringFromPlatformString(const unsigned char* pascal);
std::string STLStringFromPascalString(const unsigned char* pascal);
// dest holds the length + 1 bytes.
bool CopyPascalStringToCString(char* dest, const unsigned char* pascal);
bool PlatformStringCopy(unsigned char* dest, const unsigned char* source);
// Appends as much of source as keeps dest at 255 bytes at most.
bool PlatformStringConcat(unsigned char* dest, const unsigned char* source);
// Cuts text to 255 bytes; dest holds the length byte, the text and a zero.
bool CopyCStringToPascalString(unsigned char* dest, const char* text);
// The whole of dest (size bytes) is zeroed first; false (dest empty) when
// the text is not UTF-8 or holds a character Mac Roman lacks.
bool CopyUTF8CStringToMacRomanPascalString(unsigned char* dest, size_t size, const char* utf8);

// The first of UTF-8, Mac Roman, Windows Latin 1, ISO Latin 1, ASCII and
// non-lossy ASCII that reads the zero-terminated bytes; each failure is
// traced. The caller releases the string; null when none reads them.
CFStringRef CFStringCreateWithUncertainEncoding(const char* bytes);
std::string CreateUTF8StringFromUncertainEncoding(const char* bytes);

// 0, the system error number of a failed seek, or -1 for a null stream; the
// stream is at its start afterwards whenever the seek back worked.
int GetFileLengthAndRewind(FILE* stream, uint64_t& length);

namespace CorvantaFileUtils
{
// Whole seconds since 1970 (UTC) of the content modification date; 0 when
// the file cannot be read (traced).
uint64_t GetFileModificationDate(const char* utf8Path);
uint64_t GetFileModificationDate(CFStringRef path);
// 0 set, -1 not set (traced).
int16_t SetFileModificationDate(const char* utf8Path, uint64_t seconds);
int16_t SetFileModificationDate(CFStringRef path, uint64_t seconds);
}  // namespace CorvantaFileUtils
