#pragma once

// Static operations on UTF-8 std::string text.
//
// Unless an operation says otherwise it works on bytes: case mapping touches
// ASCII letters only and every byte from 0x80 up passes through unchanged,
// whatever the process locale. No operation fails loudly: bad input gives a
// neutral result (0, false, an empty text or vector, or the text unchanged).
// Only OSTruncateUTF8String returns an error code.
//
// Every operation is reentrant and may be called from any thread. The
// collation-aware comparison keeps one ICU collator per calling thread.

#include "GTypes.h"

#include <cstdarg>
#include <cstddef>
#include <string>
#include <vector>

class GStringUtils
{
public:
    enum EStringEncoding : TSInt32
    {
        kStringEncoding_ASCII = 1,
        kStringEncoding_UTF8 = 2
    };

    // ---- comparison and search ----

    // Both texts lower-cased (ASCII only) and compared with strcmp: negative,
    // 0 or positive. Comparison stops at the first NUL byte.
    static int CompareStringsNoCase(const std::string& a, const std::string& b);
    static int CompareStringsNoCase(const char* a, const char* b);
    static int CompareStringsNoCase(const char* a, const std::string& b);
    static int CompareStringsNoCase(const std::string& a, const char* b);

    // The ordering predicate for sorted containers of names: a strict weak
    // order (safe for std::sort, std::set and std::map).
    static bool ISUTF8StringLessThanNoCase(const std::string& a, const std::string& b);

    // Byte position of the first case-insensitive (ASCII) occurrence of the
    // needle, or std::string::npos.
    static size_t StringFindNoCase(const std::string& haystack, const std::string& needle);

    static bool BeginsWith(const std::string& text, const std::string& prefix);
    static bool Contains(const std::string& text, const std::string& part);
    static bool EndsWith(const std::string& text, const std::string& suffix);
    static void EnsureEndsWith(std::string& text, const std::string& suffix);

    // Collation-aware comparison; only the sign of the result is meaningful.
    // Null pointers count as empty texts. With kStringEncoding_UTF8 the order
    // is case-insensitive, insensitive to composed/decomposed forms and width,
    // sensitive to diacritics, punctuation significant, digit runs compared as
    // numbers (a2 before a10); texts equal under those rules are ordered with
    // lower case first, then byte-wise, so the order is total. Invalid UTF-8
    // compares as the empty text. Any other encoding value gives 0.
    static int OSCompareStringsNoCase(EStringEncoding encoding, const char* a, const char* b);
    static int OSCompareStringsNoCase(EStringEncoding encoding, const char* a, size_t aLength,
                                      const char* b, size_t bLength);

    // POSIX extended regular expression searched anywhere in the text; a
    // pattern that does not compile gives false.
    static bool IsRegExMatch(const std::string& text, const std::string& pattern);

    // ---- case mapping (ASCII letters only) ----
    static std::string OSToLowerCase(const std::string& text);
    static std::string OSToUpperCase(const std::string& text);

    // ---- numbers and truth values ----

    // True when the text is a decimal integer as a whole (a leading blank or
    // sign allowed): 12 and -5 are, 12a and 1.5 are not; 0abc is.
    static bool IsNumber(const std::string& text);

    // Leading blanks, an optional sign and decimal digits; 0 when there are no
    // digits or the value does not fit an int.
    static int NumberFromString(const std::string& text);

    // true for "true" or "yes" (any case, blanks trimmed), or for a leading
    // integer equal to 1 (1, 01, +1, 1abc).
    static bool UTF8StringToBool(const std::string& text);

    // Trimmed text read as a decimal integer from its start; the rest is
    // ignored. 0 when there is no digit, a "-" for an unsigned type, or the
    // value is out of range. UTF8StringToSInt16 reads a 32-bit value and
    // keeps its low 16 bits (70000 gives 4464).
    static TSInt16 UTF8StringToSInt16(const std::string& text);
    static TUInt16 UTF8StringToUInt16(const std::string& text);
    static TSInt32 UTF8StringToSInt32(const std::string& text);
    static TUInt32 UTF8StringToUInt32(const std::string& text);
    static TSInt64 UTF8StringToSInt64(const std::string& text);
    static TUInt64 UTF8StringToUInt64(const std::string& text);

    // Trimmed text read as a decimal floating-point number from its start
    // (no hexadecimal forms, no infinity or NaN words); 0.0 when there is no
    // number or it is too large for a double.
    static TFloat64 UTF8StringToTFloat64(const std::string& text);

    static std::string AsciiStringFromNumber(int number);
    static std::string AsciiStringFromUnsignedNumber(unsigned int number);
    static bool IsValidHexChar(char c);
    // Each byte as two upper-case hexadecimal digits, no separators.
    static std::string HexadecimalString(const char* bytes, unsigned int count);

    // ---- splitting, joining and replacing ----

    // Tokens between separators, empty ones included (a,,b gives a, "", b;
    // a trailing separator adds a final empty token). An empty text or
    // separator gives the text itself as the one element.
    static std::vector<std::string> Split(const std::string& text, const std::string& separator);
    static std::vector<std::string> TokenizeString(const std::string& text, const std::string& delimiters);
    // Maximal runs of bytes not in delimiters, never empty; the text is taken
    // up to its first NUL byte.
    static std::vector<std::string> OSTokenizeString(const std::string& text, const std::string& delimiters);
    static std::string EnstringTokens(const std::vector<std::string>& tokens, const std::string& separator);
    // Non-overlapping, left to right; replaced text is not scanned again. An
    // empty find text leaves the text unchanged.
    static std::string StringReplace(const std::string& text, const std::string& find,
                                     const std::string& replace);
    static std::vector<char> StringToByteVector(const std::string& text);
    static std::vector<unsigned char> StringToUByteVector(const std::string& text);

    // ---- trimming (whitespace: bytes 0x00..0x20 and 0x7F) ----
    static std::string StripPrecedingWhitespace(const std::string& text);
    static std::string StripTrailingWhitespace(const std::string& text);
    static std::string StripWhitespace(const std::string& text);
    static std::string StripPrecedingString(const std::string& text, const std::string& prefix);
    static std::string StripTrailingString(const std::string& text, const std::string& suffix);

    // ---- escaping ----

    // A character XML 1.0 can carry (its Char production): tab, line feed,
    // carriage return, and the scalar values from U+0020 up but U+FFFE and
    // U+FFFF. No other one can be written, not even as a reference.
    static bool IsXMLCharacter(char32_t c)
    {
        return c >= 0x20 ? (c <= 0xD7FF || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF))
                         : (c == 0x09 || c == 0x0A || c == 0x0D);
    }
    // The text without the characters XML 1.0 cannot carry, and without the
    // bytes that are no part of a valid UTF-8 character; text with none of
    // them comes back unchanged.
    static std::string RemoveNonXMLCharacters(const std::string& text);
    static std::string EscapeRequiredXMLEntities(const std::string& text);
    static std::string UnescapeRequiredXMLEntities(const std::string& text);
    // Letters, digits, "-", ".", and (unless escapeSeparators) "/" and ":"
    // are kept; every other byte becomes %XX.
    static std::string EscapeURL(const std::string& text, bool escapeSeparators);
    static std::string EscapeURLComponent(const std::string& text);
    static std::string EscapeJSON(const std::string& text);

    // ---- other ----
    static int OSvsnprintf(char* buffer, size_t size, const char* format, va_list arguments)
        __attribute__((format(printf, 3, 0)));

    // Shortens the text, between characters, until it is at most maxBytes
    // long. Returns CoreErrorCodes::kNullPointer, leaving the text unchanged,
    // when it is not valid UTF-8.
    static TUInt32 OSTruncateUTF8String(std::string& text, unsigned int maxBytes);
};

// The ordered (character, entity) pairs used by the XML escaping; one
// process-wide instance, built on first use and only read afterwards.
class GCharactersAndXmlEquivalents
{
public:
    struct SPair
    {
        std::string character;
        std::string entity;
    };

    GCharactersAndXmlEquivalents();
    static GCharactersAndXmlEquivalents& GetSharedInstance();
    const std::vector<SPair>& GetPairs() const { return mPairs; }

private:
    std::vector<SPair> mPairs;
};
