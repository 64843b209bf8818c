#pragma once

// Strict UTF-8 / UTF-16 / UTF-32 conversion used by the string classes in
// place of a platform string object. Every decoder refuses malformed input as
// a whole (overlong forms, surrogates in UTF-8 or UTF-32, unpaired surrogates
// in UTF-16, values above U+10FFFF, truncated sequences); none substitutes
// replacement characters.

#include <cstddef>
#include <cstdint>
#include <string>

class GUnicodeCodec
{
public:
    static bool IsScalarValue(char32_t c) { return c < 0xD800 || (c > 0xDFFF && c <= 0x10FFFF); }

    // Decodes one UTF-8 sequence at data[pos]; on success stores the code
    // point, advances pos and returns true.
    static bool DecodeUTF8Char(const char* data, size_t length, size_t& pos, char32_t& out);

    static bool UTF8ToUTF32(const char* data, size_t length, std::u32string& out);
    static bool UTF8ToUTF16(const char* data, size_t length, std::u16string& out);
    static bool IsValidUTF8(const char* data, size_t length);

    // false (and out unspecified) when a unit is not a Unicode scalar value.
    static bool UTF32ToUTF8(const char32_t* data, size_t length, std::string& out);
    static bool UTF32ToUTF16(const char32_t* data, size_t length, std::u16string& out);

    // false when a surrogate is unpaired.
    static bool UTF16ToUTF32(const char16_t* data, size_t length, std::u32string& out);
    static bool UTF16ToUTF8(const char16_t* data, size_t length, std::string& out);

    static void AppendUTF8(char32_t c, std::string& out);
    static void AppendUTF16(char32_t c, std::u16string& out);
};
