/*
 * Converts text between UTF-8, UTF-16 and UTF-32 one code point at a time. UTF-8 input goes
 * through DecodeUTF8Char, which moves a shared position forward, and output goes through
 * AppendUTF8 and AppendUTF16, which do not check the code point themselves. A converter that
 * returns false may leave its output partly filled.
 */
#include "GUnicodeCodec.h"

// pos and out change only on success. For the bytes E2 82 AC the lead gives 2, the next byte 0x82
// and the last 0x20AC, and pos moves by 3.
bool GUnicodeCodec::DecodeUTF8Char(const char* data, size_t length, size_t& pos, char32_t& out)
{
    if (pos >= length)
        return false;
    const unsigned char lead = static_cast<unsigned char>(data[pos]);
    if (lead < 0x80)
    {
        out = lead;
        ++pos;
        return true;
    }
    size_t extra;
    char32_t c;
    char32_t minimum;
    // C0 and C1 could only start overlong forms of ASCII, leads above F4 would pass U+10FFFF, and
    // 80 to BF are continuation bytes; all of them end in the final branch.
    if (lead >= 0xC2 && lead <= 0xDF)
    {
        extra = 1;
        c = lead & 0x1F;
        minimum = 0x80;
    }
    else if (lead >= 0xE0 && lead <= 0xEF)
    {
        extra = 2;
        c = lead & 0x0F;
        minimum = 0x800;
    }
    else if (lead >= 0xF0 && lead <= 0xF4)
    {
        extra = 3;
        c = lead & 0x07;
        minimum = 0x10000;
    }
    else
    {
        return false;
    }
    // pos is below length here, so the subtraction cannot wrap.
    if (length - pos - 1 < extra)
        return false;
    for (size_t i = 1; i <= extra; ++i)
    {
        const unsigned char next = static_cast<unsigned char>(data[pos + i]);
        if ((next & 0xC0) != 0x80)
            return false;
        c = (c << 6) | (next & 0x3F);
    }
    // The minimum refuses overlong forms: E0 80 80 decodes to 0, below 0x800. ED A0 80 decodes to
    // the surrogate 0xD800 and fails the second test.
    if (c < minimum || !IsScalarValue(c))
        return false;
    out = c;
    pos += extra + 1;
    return true;
}

bool GUnicodeCodec::UTF8ToUTF32(const char* data, size_t length, std::u32string& out)
{
    out.clear();
    // A UTF-8 byte yields at most one code point, so this reserve is enough.
    out.reserve(length);
    size_t pos = 0;
    char32_t c;
    while (pos < length)
    {
        if (!DecodeUTF8Char(data, length, pos, c))
            return false;
        out.push_back(c);
    }
    return true;
}

bool GUnicodeCodec::UTF8ToUTF16(const char* data, size_t length, std::u16string& out)
{
    out.clear();
    out.reserve(length);
    size_t pos = 0;
    char32_t c;
    while (pos < length)
    {
        if (!DecodeUTF8Char(data, length, pos, c))
            return false;
        AppendUTF16(c, out);
    }
    return true;
}

bool GUnicodeCodec::IsValidUTF8(const char* data, size_t length)
{
    size_t pos = 0;
    char32_t c;
    while (pos < length)
    {
        if (!DecodeUTF8Char(data, length, pos, c))
            return false;
    }
    return true;
}

void GUnicodeCodec::AppendUTF8(char32_t c, std::string& out)
{
    if (c < 0x80)
    {
        out.push_back(static_cast<char>(c));
    }
    else if (c < 0x800)
    {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else if (c < 0x10000)
    {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    else
    {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void GUnicodeCodec::AppendUTF16(char32_t c, std::u16string& out)
{
    if (c < 0x10000)
    {
        out.push_back(static_cast<char16_t>(c));
    }
    else
    {
        // U+1F600 becomes 0xF600 here; its upper ten bits are 0x3D and its lower ten 0x200, giving
        // the pair D83D DE00.
        c -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 | (c >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 | (c & 0x3FF)));
    }
}

bool GUnicodeCodec::UTF32ToUTF8(const char32_t* data, size_t length, std::string& out)
{
    out.clear();
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
    {
        if (!IsScalarValue(data[i]))
            return false;
        AppendUTF8(data[i], out);
    }
    return true;
}

bool GUnicodeCodec::UTF32ToUTF16(const char32_t* data, size_t length, std::u16string& out)
{
    out.clear();
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
    {
        if (!IsScalarValue(data[i]))
            return false;
        AppendUTF16(data[i], out);
    }
    return true;
}

bool GUnicodeCodec::UTF16ToUTF32(const char16_t* data, size_t length, std::u32string& out)
{
    out.clear();
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
    {
        const char16_t unit = data[i];
        if (unit < 0xD800 || unit > 0xDFFF)
        {
            out.push_back(unit);
            continue;
        }
        // Refuses a low surrogate without a high one before it, and a high surrogate at the end of
        // the text.
        if (unit > 0xDBFF || i + 1 >= length)
            return false;
        const char16_t low = data[i + 1];
        if (low < 0xDC00 || low > 0xDFFF)
            return false;
        out.push_back(0x10000 + ((static_cast<char32_t>(unit - 0xD800) << 10) | (low - 0xDC00)));
        // Steps over the low surrogate, which has been consumed with its partner.
        ++i;
    }
    return true;
}

bool GUnicodeCodec::UTF16ToUTF8(const char16_t* data, size_t length, std::string& out)
{
    std::u32string codePoints;
    if (!UTF16ToUTF32(data, length, codePoints))
        return false;
    return UTF32ToUTF8(codePoints.data(), codePoints.size(), out);
}
