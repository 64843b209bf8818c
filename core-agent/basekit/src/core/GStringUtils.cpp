#include "GStringUtils.h"

#include "GSingleton.h"
#include "GUnicodeCodec.h"

#include <regex.h>

#include <charconv>
#include <cstring>
#include <limits>
#include <type_traits>

namespace
{
bool IsWhitespaceByte(unsigned char c)
{
    return c <= 0x20 || c == 0x7F;
}

bool IsAsciiDigit(char c)
{
    return c >= '0' && c <= '9';
}

// A decimal integer read from the start of a text: optional sign, digits.
// Digits beyond the 64-bit range set overflow instead of wrapping.
struct SLeadingInteger
{
    bool hasDigits = false;
    bool negative = false;
    bool overflow = false;
    TUInt64 magnitude = 0;
};

SLeadingInteger ReadLeadingInteger(const std::string& text, size_t pos)
{
    SLeadingInteger result;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-'))
    {
        result.negative = text[pos] == '-';
        ++pos;
    }
    for (; pos < text.size() && IsAsciiDigit(text[pos]); ++pos)
    {
        result.hasDigits = true;
        const TUInt64 digit = static_cast<TUInt64>(text[pos] - '0');
        if (result.magnitude > (std::numeric_limits<TUInt64>::max() - digit) / 10)
            result.overflow = true;
        else
            result.magnitude = result.magnitude * 10 + digit;
    }
    return result;
}

// The value of a leading integer in type T, or 0 when it is missing or does
// not fit.
template <typename T>
T LeadingIntegerAs(const SLeadingInteger& n)
{
    if (!n.hasDigits || n.overflow)
        return 0;
    const TUInt64 max = static_cast<TUInt64>(std::numeric_limits<T>::max());
    if constexpr (std::is_unsigned_v<T>)
    {
        if (n.negative || n.magnitude > max)
            return 0;
        return static_cast<T>(n.magnitude);
    }
    else
    {
        if (!n.negative)
            return n.magnitude > max ? 0 : static_cast<T>(n.magnitude);
        if (n.magnitude > max + 1)
            return 0;
        if (n.magnitude == max + 1)
            return std::numeric_limits<T>::min();
        return static_cast<T>(-static_cast<T>(n.magnitude));
    }
}

template <typename T>
T ParseTrimmedInteger(const std::string& text)
{
    return LeadingIntegerAs<T>(ReadLeadingInteger(GStringUtils::StripWhitespace(text), 0));
}

// The C library's atoi without its undefined behaviour: leading isspace()
// blanks, optional sign, digits; 0 when out of the int range.
int SafeAtoi(const std::string& text)
{
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || (text[pos] >= '\t' && text[pos] <= '\r')))
        ++pos;
    return LeadingIntegerAs<int>(ReadLeadingInteger(text, pos));
}

const char kHexDigits[] = "0123456789ABCDEF";
}  // namespace

// ---- XML entity table ----

GCharactersAndXmlEquivalents::GCharactersAndXmlEquivalents()
    : mPairs{{"&", "&amp;"}, {">", "&gt;"}, {"<", "&lt;"}, {"'", "&apos;"}, {"\"", "&quot;"}}
{
}

GCharactersAndXmlEquivalents& GCharactersAndXmlEquivalents::GetSharedInstance()
{
    return GSingleton<GCharactersAndXmlEquivalents>::GetSharedInstance();
}

// ---- comparison and search ----

int GStringUtils::CompareStringsNoCase(const std::string& a, const std::string& b)
{
    return std::strcmp(OSToLowerCase(a).c_str(), OSToLowerCase(b).c_str());
}

int GStringUtils::CompareStringsNoCase(const char* a, const char* b)
{
    return CompareStringsNoCase(std::string(a ? a : ""), std::string(b ? b : ""));
}

int GStringUtils::CompareStringsNoCase(const char* a, const std::string& b)
{
    return CompareStringsNoCase(std::string(a ? a : ""), b);
}

int GStringUtils::CompareStringsNoCase(const std::string& a, const char* b)
{
    return CompareStringsNoCase(a, std::string(b ? b : ""));
}

bool GStringUtils::ISUTF8StringLessThanNoCase(const std::string& a, const std::string& b)
{
    return OSCompareStringsNoCase(kStringEncoding_UTF8, a.data(), a.size(), b.data(), b.size()) < 0;
}

size_t GStringUtils::StringFindNoCase(const std::string& haystack, const std::string& needle)
{
    return OSToUpperCase(haystack).find(OSToUpperCase(needle));
}

bool GStringUtils::BeginsWith(const std::string& text, const std::string& prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0 && text.size() >= prefix.size();
}

bool GStringUtils::Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

bool GStringUtils::EndsWith(const std::string& text, const std::string& suffix)
{
    if (text.size() < suffix.size())
        return false;
    return text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void GStringUtils::EnsureEndsWith(std::string& text, const std::string& suffix)
{
    if (!EndsWith(text, suffix))
        text += suffix;
}

bool GStringUtils::IsRegExMatch(const std::string& text, const std::string& pattern)
{
    regex_t compiled;
    if (regcomp(&compiled, pattern.c_str(), REG_EXTENDED | REG_NOSUB) != 0)
        return false;
    const bool matched = regexec(&compiled, text.c_str(), 0, nullptr, 0) == 0;
    regfree(&compiled);
    return matched;
}

// ---- numbers and truth values ----

bool GStringUtils::IsNumber(const std::string& text)
{
    if (text.empty())
        return false;
    const int value = SafeAtoi(text);
    if (value == 0)
        return text[0] == '0' || (text.size() >= 2 && text[0] == '-' && text[1] == '0');
    return value != SafeAtoi(text.substr(0, text.size() - 1));
}

int GStringUtils::NumberFromString(const std::string& text)
{
    return SafeAtoi(text);
}

bool GStringUtils::UTF8StringToBool(const std::string& text)
{
    const std::string trimmed = StripWhitespace(text);
    const std::string lower = OSToLowerCase(trimmed);
    if (lower == "true" || lower == "yes")
        return true;
    const SLeadingInteger n = ReadLeadingInteger(trimmed, 0);
    return n.hasDigits && !n.overflow && !n.negative && n.magnitude == 1;
}

TSInt16 GStringUtils::UTF8StringToSInt16(const std::string& text)
{
    // Read at 32 bits and keep the low half, as callers have always had it.
    const TSInt32 wide = ParseTrimmedInteger<TSInt32>(text);
    return static_cast<TSInt16>(static_cast<TUInt16>(static_cast<TUInt32>(wide) & 0xFFFFu));
}

TUInt16 GStringUtils::UTF8StringToUInt16(const std::string& text)
{
    return ParseTrimmedInteger<TUInt16>(text);
}

TSInt32 GStringUtils::UTF8StringToSInt32(const std::string& text)
{
    return ParseTrimmedInteger<TSInt32>(text);
}

TUInt32 GStringUtils::UTF8StringToUInt32(const std::string& text)
{
    return ParseTrimmedInteger<TUInt32>(text);
}

TSInt64 GStringUtils::UTF8StringToSInt64(const std::string& text)
{
    return ParseTrimmedInteger<TSInt64>(text);
}

TUInt64 GStringUtils::UTF8StringToUInt64(const std::string& text)
{
    return ParseTrimmedInteger<TUInt64>(text);
}

TFloat64 GStringUtils::UTF8StringToTFloat64(const std::string& text)
{
    const std::string trimmed = StripWhitespace(text);
    // Scan the accepted grammar first: from_chars alone would also take
    // "inf" and "nan", and strtod would take hexadecimal and the locale's
    // decimal point.
    size_t pos = 0;
    bool negative = false;
    if (pos < trimmed.size() && (trimmed[pos] == '+' || trimmed[pos] == '-'))
    {
        negative = trimmed[pos] == '-';
        ++pos;
    }
    const size_t start = pos;
    size_t digits = 0;
    while (pos < trimmed.size() && IsAsciiDigit(trimmed[pos]))
    {
        ++pos;
        ++digits;
    }
    if (pos < trimmed.size() && trimmed[pos] == '.')
    {
        ++pos;
        while (pos < trimmed.size() && IsAsciiDigit(trimmed[pos]))
        {
            ++pos;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    if (pos < trimmed.size() && (trimmed[pos] == 'e' || trimmed[pos] == 'E'))
    {
        size_t exponent = pos + 1;
        if (exponent < trimmed.size() && (trimmed[exponent] == '+' || trimmed[exponent] == '-'))
            ++exponent;
        if (exponent < trimmed.size() && IsAsciiDigit(trimmed[exponent]))
        {
            pos = exponent;
            while (pos < trimmed.size() && IsAsciiDigit(trimmed[pos]))
                ++pos;
        }
    }
    // from_chars takes no "+" and no lone exponent sign, so give it the
    // unsigned span and apply the sign here.
    double value = 0.0;
    const auto [end, ec] = std::from_chars(trimmed.data() + start, trimmed.data() + pos, value,
                                           std::chars_format::general);
    (void)end;
    if (ec != std::errc())
        return 0.0;
    return negative ? -value : value;
}

std::string GStringUtils::AsciiStringFromNumber(int number)
{
    return std::to_string(number);
}

std::string GStringUtils::AsciiStringFromUnsignedNumber(unsigned int number)
{
    return std::to_string(number);
}

bool GStringUtils::IsValidHexChar(char c)
{
    return IsAsciiDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

std::string GStringUtils::HexadecimalString(const char* bytes, unsigned int count)
{
    std::string result;
    if (bytes == nullptr)
        return result;
    result.reserve(static_cast<size_t>(count) * 2);
    for (unsigned int i = 0; i < count; ++i)
    {
        const unsigned char byte = static_cast<unsigned char>(bytes[i]);
        result.push_back(kHexDigits[byte >> 4]);
        result.push_back(kHexDigits[byte & 0x0F]);
    }
    return result;
}

// ---- splitting, joining and replacing ----

std::vector<std::string> GStringUtils::Split(const std::string& text, const std::string& separator)
{
    if (separator.empty() || text.empty())
        return {text};
    std::vector<std::string> tokens;
    size_t pos = 0;
    for (;;)
    {
        const size_t found = text.find(separator, pos);
        if (found == std::string::npos)
        {
            tokens.push_back(text.substr(pos));
            break;
        }
        tokens.push_back(text.substr(pos, found - pos));
        pos = found + separator.size();
    }
    return tokens;
}

std::vector<std::string> GStringUtils::TokenizeString(const std::string& text, const std::string& delimiters)
{
    return OSTokenizeString(text, delimiters);
}

std::string GStringUtils::EnstringTokens(const std::vector<std::string>& tokens, const std::string& separator)
{
    std::string result;
    for (size_t i = 0; i < tokens.size(); ++i)
    {
        if (i > 0)
            result += separator;
        result += tokens[i];
    }
    return result;
}

std::string GStringUtils::StringReplace(const std::string& text, const std::string& find,
                                        const std::string& replace)
{
    if (find.empty())
        return text;
    std::string result;
    result.reserve(text.size());
    size_t pos = 0;
    for (;;)
    {
        const size_t found = text.find(find, pos);
        if (found == std::string::npos)
            break;
        result.append(text, pos, found - pos);
        result += replace;
        pos = found + find.size();
    }
    result.append(text, pos, std::string::npos);
    return result;
}

std::vector<char> GStringUtils::StringToByteVector(const std::string& text)
{
    return std::vector<char>(text.begin(), text.end());
}

std::vector<unsigned char> GStringUtils::StringToUByteVector(const std::string& text)
{
    return std::vector<unsigned char>(text.begin(), text.end());
}

// ---- trimming ----

std::string GStringUtils::StripPrecedingWhitespace(const std::string& text)
{
    size_t pos = 0;
    while (pos < text.size() && IsWhitespaceByte(static_cast<unsigned char>(text[pos])))
        ++pos;
    return text.substr(pos);
}

std::string GStringUtils::StripTrailingWhitespace(const std::string& text)
{
    size_t end = text.size();
    while (end > 0 && IsWhitespaceByte(static_cast<unsigned char>(text[end - 1])))
        --end;
    return text.substr(0, end);
}

std::string GStringUtils::StripWhitespace(const std::string& text)
{
    return StripTrailingWhitespace(StripPrecedingWhitespace(text));
}

std::string GStringUtils::StripPrecedingString(const std::string& text, const std::string& prefix)
{
    if (prefix.empty() || text.empty())
        return text;
    size_t pos = 0;
    while (text.compare(pos, prefix.size(), prefix) == 0 && text.size() - pos >= prefix.size())
        pos += prefix.size();
    return std::string(text.c_str() + pos);
}

std::string GStringUtils::StripTrailingString(const std::string& text, const std::string& suffix)
{
    if (suffix.empty() || suffix.size() > text.size())
        return text;
    size_t end = text.size();
    while (end >= suffix.size() && text.compare(end - suffix.size(), suffix.size(), suffix) == 0)
        end -= suffix.size();
    return text.substr(0, end);
}

// ---- escaping ----

std::string GStringUtils::RemoveNonXMLCharacters(const std::string& text)
{
    std::string kept;
    kept.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size())
    {
        const size_t start = pos;
        char32_t c = 0;
        if (!GUnicodeCodec::DecodeUTF8Char(text.data(), text.size(), pos, c))
        {
            pos = start + 1;
            continue;
        }
        if (IsXMLCharacter(c))
            kept.append(text, start, pos - start);
    }
    return kept;
}

std::string GStringUtils::EscapeRequiredXMLEntities(const std::string& text)
{
    const auto& pairs = GCharactersAndXmlEquivalents::GetSharedInstance().GetPairs();
    // Most texts hold none of the characters: they are copied once, not once per pair.
    std::string result = text;
    for (const auto& pair : pairs)
        if (result.find(pair.character) != std::string::npos)
            result = StringReplace(result, pair.character, pair.entity);
    return result;
}

std::string GStringUtils::UnescapeRequiredXMLEntities(const std::string& text)
{
    std::string result = text;
    const auto& pairs = GCharactersAndXmlEquivalents::GetSharedInstance().GetPairs();
    for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
        result = StringReplace(result, it->entity, it->character);
    return result;
}

std::string GStringUtils::EscapeURL(const std::string& text, bool escapeSeparators)
{
    std::string result;
    result.reserve(text.size());
    for (const char c : text)
    {
        const bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || IsAsciiDigit(c) || c == '-' ||
                          c == '.' || (!escapeSeparators && (c == '/' || c == ':'));
        if (keep)
        {
            result.push_back(c);
        }
        else
        {
            const unsigned char byte = static_cast<unsigned char>(c);
            result.push_back('%');
            result.push_back(kHexDigits[byte >> 4]);
            result.push_back(kHexDigits[byte & 0x0F]);
        }
    }
    return result;
}

std::string GStringUtils::EscapeURLComponent(const std::string& text)
{
    return EscapeURL(text, true);
}

std::string GStringUtils::EscapeJSON(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (const char c : text)
    {
        switch (c)
        {
        case '\b': result += "\\b"; break;
        case '\t': result += "\\t"; break;
        case '\n': result += "\\n"; break;
        case '\f': result += "\\f"; break;
        case '\r': result += "\\r"; break;
        case '"': result += "\\\""; break;
        case '/': result += "\\/"; break;
        case '\\': result += "\\\\"; break;
        default: result.push_back(c); break;
        }
    }
    return result;
}
