// The 8-bit encodings of the strings: Mac Roman, Windows Latin 1 and ISO
// Latin 1 by table, and non-lossy ASCII (ASCII with "\uXXXX" escapes).
#include "CFLiteEightBit.h"

#include <cstdio>

namespace CFLite
{

namespace
{

// Bytes 0x80 to 0xFF; 0 marks a byte the encoding leaves undefined.
const char16_t kMacRomanHigh[128] = {
    0x00C4, 0x00C5, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00DC, 0x00E1, 0x00E0, 0x00E2, 0x00E4, 0x00E3, 0x00E5,
    0x00E7, 0x00E9, 0x00E8, 0x00EA, 0x00EB, 0x00ED, 0x00EC, 0x00EE, 0x00EF, 0x00F1, 0x00F3, 0x00F2, 0x00F4,
    0x00F6, 0x00F5, 0x00FA, 0x00F9, 0x00FB, 0x00FC, 0x2020, 0x00B0, 0x00A2, 0x00A3, 0x00A7, 0x2022, 0x00B6,
    0x00DF, 0x00AE, 0x00A9, 0x2122, 0x00B4, 0x00A8, 0x2260, 0x00C6, 0x00D8, 0x221E, 0x00B1, 0x2264, 0x2265,
    0x00A5, 0x00B5, 0x2202, 0x2211, 0x220F, 0x03C0, 0x222B, 0x00AA, 0x00BA, 0x03A9, 0x00E6, 0x00F8, 0x00BF,
    0x00A1, 0x00AC, 0x221A, 0x0192, 0x2248, 0x2206, 0x00AB, 0x00BB, 0x2026, 0x00A0, 0x00C0, 0x00C3, 0x00D5,
    0x0152, 0x0153, 0x2013, 0x2014, 0x201C, 0x201D, 0x2018, 0x2019, 0x00F7, 0x25CA, 0x00FF, 0x0178, 0x2044,
    0x20AC, 0x2039, 0x203A, 0xFB01, 0xFB02, 0x2021, 0x00B7, 0x201A, 0x201E, 0x2030, 0x00C2, 0x00CA, 0x00C1,
    0x00CB, 0x00C8, 0x00CD, 0x00CE, 0x00CF, 0x00CC, 0x00D3, 0x00D4, 0xF8FF, 0x00D2, 0x00DA, 0x00DB, 0x00D9,
    0x0131, 0x02C6, 0x02DC, 0x00AF, 0x02D8, 0x02D9, 0x02DA, 0x00B8, 0x02DD, 0x02DB, 0x02C7,
};
const char16_t kWindowsLatin1High[128] = {
    0x20AC, 0x0000, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152,
    0x0000, 0x017D, 0x0000, 0x0000, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122,
    0x0161, 0x203A, 0x0153, 0x0000, 0x017E, 0x0178, 0x00A0, 0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6,
    0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3,
    0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0,
    0x00C1, 0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC, 0x00CD,
    0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7, 0x00D8, 0x00D9, 0x00DA,
    0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2, 0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7,
    0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED, 0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4,
    0x00F5, 0x00F6, 0x00F7, 0x00F8, 0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
};

const char16_t* HighTable(CFStringEncoding encoding)
{
    switch (encoding)
    {
        case kCFStringEncodingMacRoman:
            return kMacRomanHigh;
        case kCFStringEncodingWindowsLatin1:
            return kWindowsLatin1High;
        default:
            return nullptr;
    }
}

int HexValue(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

bool IsEightBitEncoding(CFStringEncoding encoding)
{
    return encoding == kCFStringEncodingMacRoman || encoding == kCFStringEncodingWindowsLatin1 ||
           encoding == kCFStringEncodingISOLatin1 || encoding == kCFStringEncodingNonLossyASCII;
}

bool DecodeEightBit(const unsigned char* bytes, size_t count, CFStringEncoding encoding, std::u16string& out)
{
    std::u16string decoded;
    decoded.reserve(count);
    const char16_t* high = HighTable(encoding);
    for (size_t i = 0; i < count; ++i)
    {
        const unsigned char b = bytes[i];
        if (encoding == kCFStringEncodingNonLossyASCII)
        {
            if (b >= 0x80)
                return false;
            if (b == '\\' && count - i >= 6 && bytes[i + 1] == 'u')
            {
                int value = 0;
                bool hex = true;
                for (size_t k = 2; k < 6 && hex; ++k)
                {
                    const int digit = HexValue(bytes[i + k]);
                    hex = digit >= 0;
                    value = value * 16 + digit;
                }
                if (hex)
                {
                    decoded += static_cast<char16_t>(value);
                    i += 5;
                    continue;
                }
            }
            decoded += static_cast<char16_t>(b);
        }
        else if (b < 0x80 || encoding == kCFStringEncodingISOLatin1)
        {
            decoded += static_cast<char16_t>(b);
        }
        else
        {
            const char16_t unit = high[b - 0x80];
            if (unit == 0)
                return false;
            decoded += unit;
        }
    }
    out += decoded;
    return true;
}

bool EncodeEightBit(const std::u16string& units, CFStringEncoding encoding, std::string& out)
{
    std::string encoded;
    encoded.reserve(units.size());
    const char16_t* high = HighTable(encoding);
    for (const char16_t u : units)
    {
        if (u < 0x80)
        {
            encoded += static_cast<char>(u);
            continue;
        }
        if (encoding == kCFStringEncodingISOLatin1)
        {
            if (u > 0xFF)
                return false;
            encoded += static_cast<char>(u);
        }
        else if (encoding == kCFStringEncodingNonLossyASCII)
        {
            char escape[8];
            std::snprintf(escape, sizeof(escape), "\\u%04x", static_cast<unsigned>(u));
            encoded += escape;
        }
        else
        {
            int found = -1;
            for (int i = 0; i < 128 && found < 0; ++i)
                if (high[i] == u)
                    found = i;
            if (found < 0)
                return false;
            encoded += static_cast<char>(0x80 + found);
        }
    }
    out += encoded;
    return true;
}

}  // namespace CFLite
