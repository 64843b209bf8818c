#include "StringUtils.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

#include "GChecksum.h"
#include "GCheck.h"

namespace
{
const char* const kLogId = "StringUtils";
// "{0}" to "{9}": ten placeholders, one digit each.
const int kPlaceholderCount = 10;
// Widths and precisions beyond any message's need are cut here, so a
// format from a translation cannot ask for a huge text.
const int kMaxFieldWidth = 4096;

// One directive of a format, as read after its "%".
struct SDirective
{
    int position = 0;  // 1-based; 0 for a sequential directive
    std::string flags;
    int width = -1;
    int precision = -1;
    char conversion = 0;  // 0 when the format ended inside the directive
    bool wide = false;    // a 64-bit length modifier (l, ll, q, z, j, t)
};

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads digits at i; -1 when there are none. Large numbers saturate at
// kMaxFieldWidth.
int ReadNumber(const std::string& text, size_t& i)
{
    if (i >= text.size() || !IsDigit(text[i]))
        return -1;
    int value = 0;
    while (i < text.size() && IsDigit(text[i]))
    {
        value = std::min(kMaxFieldWidth, value * 10 + (text[i] - '0'));
        ++i;
    }
    return value;
}

// Parses the directive whose "%" stands before i; i ends after it.
SDirective ReadDirective(const std::string& format, size_t& i)
{
    SDirective directive;
    // "%n$": a number followed by "$" is a position, otherwise a width.
    size_t probe = i;
    const int number = ReadNumber(format, probe);
    if (number > 0 && probe < format.size() && format[probe] == '$')
    {
        directive.position = number;
        i = probe + 1;
    }
    while (i < format.size() && (format[i] == '-' || format[i] == '+' || format[i] == ' ' || format[i] == '0' ||
                                 format[i] == '#' || format[i] == '\''))
    {
        if (format[i] != '\'')
            directive.flags += format[i];
        ++i;
    }
    directive.width = ReadNumber(format, i);
    if (i < format.size() && format[i] == '.')
    {
        ++i;
        directive.precision = ReadNumber(format, i);
        if (directive.precision < 0)
            directive.precision = 0;
    }
    // Length modifiers only say the C type, which the typed arguments carry.
    while (i < format.size() && (format[i] == 'l' || format[i] == 'h' || format[i] == 'q' || format[i] == 'L' ||
                                 format[i] == 'z' || format[i] == 'j' || format[i] == 't'))
    {
        if (format[i] != 'h' && format[i] != 'L')
            directive.wide = true;
        ++i;
    }
    if (i < format.size())
        directive.conversion = format[i++];
    return directive;
}

// printf's own spec for one number, built from parsed parts only.
std::string CSpec(const SDirective& directive, const char* length, char conversion)
{
    std::string spec = "%" + directive.flags;
    if (directive.width >= 0)
        spec += std::to_string(directive.width);
    if (directive.precision >= 0)
        spec += "." + std::to_string(directive.precision);
    return spec + length + conversion;
}

template <typename T>
std::string PrintOne(const std::string& spec, T value)
{
    char buffer[128];
    const int written = std::snprintf(buffer, sizeof buffer, spec.c_str(), value);
    if (written < 0)
        return std::string();
    if (static_cast<size_t>(written) < sizeof buffer)
        return std::string(buffer, static_cast<size_t>(written));
    std::string large(static_cast<size_t>(written) + 1, '\0');
    (void)std::snprintf(large.data(), large.size(), spec.c_str(), value);
    large.resize(static_cast<size_t>(written));
    return large;
}

std::string Pad(const SDirective& directive, std::string text)
{
    if (directive.width > 0 && text.size() < static_cast<size_t>(directive.width))
    {
        const std::string fill(static_cast<size_t>(directive.width) - text.size(), ' ');
        text = directive.flags.find('-') != std::string::npos ? text + fill : fill + text;
    }
    return text;
}

// The directive's text, or false when it has no matching argument.
bool FormatOne(const SDirective& directive, const GFormatArg& arg, std::string& out)
{
    switch (directive.conversion)
    {
        case '@':
            out = Pad(directive, arg.GetDescription());
            return true;
        case 's':
            if (arg.GetKind() != GFormatArg::kKind_Text)
                return false;
            out = arg.GetText();
            if (directive.precision >= 0 && out.size() > static_cast<size_t>(directive.precision))
                out.resize(static_cast<size_t>(directive.precision));
            out = Pad(directive, out);
            return true;
        case 'd':
        case 'i':
            if (arg.GetKind() == GFormatArg::kKind_Signed)
                out = PrintOne(CSpec(directive, "ll", 'd'), arg.GetSigned());
            else if (arg.GetKind() == GFormatArg::kKind_Unsigned)
                out = PrintOne(CSpec(directive, "ll", 'u'), arg.GetUnsigned());
            else
                return false;
            return true;
        case 'u':
            if (arg.GetKind() == GFormatArg::kKind_Unsigned)
                out = PrintOne(CSpec(directive, "ll", 'u'), arg.GetUnsigned());
            else if (arg.GetKind() == GFormatArg::kKind_Signed)
                // As printf reads a negative number for %u: its two's
                // complement in the width the length modifier names.
                out =
                    PrintOne(CSpec(directive, "ll", 'u'),
                             directive.wide ? static_cast<unsigned long long>(arg.GetSigned())
                                            : static_cast<unsigned long long>(static_cast<unsigned>(arg.GetSigned())));
            else
                return false;
            return true;
        case 'f':
            if (arg.GetKind() != GFormatArg::kKind_Double)
                return false;
            out = PrintOne(CSpec(directive, "", 'f'), arg.GetDouble());
            return true;
        default:
            return false;
    }
}
}  // namespace

std::string GFormatArg::GetDescription() const
{
    switch (mKind)
    {
        case kKind_Text:
            return mText;
        case kKind_Signed:
            return std::to_string(mSigned);
        case kKind_Unsigned:
            return std::to_string(mUnsigned);
        case kKind_Double:
        {
            char buffer[64];
            const auto result = std::to_chars(buffer, buffer + sizeof buffer, mDouble);
            return std::string(buffer, result.ptr);
        }
    }
    return std::string();
}

std::string StringUtils::stringWithFormat(const std::string& format, const TFormatArgs& args)
{
    std::string result;
    result.reserve(format.size());
    size_t sequential = 0;
    size_t i = 0;
    while (i < format.size())
    {
        const size_t percent = format.find('%', i);
        if (percent == std::string::npos)
        {
            result.append(format, i, std::string::npos);
            break;
        }
        result.append(format, i, percent - i);
        i = percent + 1;
        if (i < format.size() && format[i] == '%')
        {
            result += '%';
            ++i;
            continue;
        }
        const size_t start = percent;
        const SDirective directive = ReadDirective(format, i);
        // A known conversion takes its argument; an unknown one takes none.
        const bool known =
            directive.conversion != 0 && std::string("@sdiuf").find(directive.conversion) != std::string::npos;
        size_t index = args.size();
        if (known)
            index = directive.position > 0 ? static_cast<size_t>(directive.position - 1) : sequential++;
        std::string text;
        if (!known || index >= args.size() || !FormatOne(directive, args[index], text))
        {
            GLogger::GetSharedInstance().LogWarning(kLogId, "Directive '%s' of a format has no matching argument",
                                                    format.substr(start, i - start).c_str());
            continue;
        }
        result += text;
    }
    return result;
}

std::string StringUtils::stringWithFormat_positional(const std::string& format, const TFormatArgs& args)
{
    std::string copy = format;
    if (copy.find('{') != std::string::npos)
        for (int n = 0; n < kPlaceholderCount; ++n)
        {
            const std::string placeholder = "{" + std::to_string(n) + "}";
            const std::string specifier = "%" + std::to_string(n + 1) + "$@";
            for (size_t at = copy.find(placeholder); at != std::string::npos;
                 at = copy.find(placeholder, at + specifier.size()))
                copy.replace(at, placeholder.size(), specifier);
        }
    return stringWithFormat(copy, args);
}

std::string StringUtils::localizedFormattedStringForKey(const std::string& key, const TFormatArgs& args,
                                                        const std::string& table)
{
    return stringWithFormat_positional(GLocalizedStrings::Get(key, table), args);
}

std::string StringUtils::MD5(const std::string& text)
{
    // The text as a C string: it ends at its first zero byte.
    const std::string cString(text.c_str());
    std::vector<TByte> hash;
    CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId,
                GChecksumUtils::GetMD5(std::vector<TByte>(cString.begin(), cString.end()), hash));
    static const char kDigits[] = "0123456789ABCDEF";
    std::string digits;
    for (const TByte byte : hash)
    {
        digits += kDigits[byte >> 4];
        digits += kDigits[byte & 0x0F];
    }
    return digits;
}

namespace
{
// The code point at i and its length in bytes; a broken sequence is one byte
// standing for itself.
char32_t DecodeUtf8(const std::string& text, size_t i, size_t& length)
{
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    size_t count = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
    if (count <= 1 || i + count > text.size())
    {
        length = 1;
        return lead;
    }
    char32_t point = lead & (0x7F >> count);
    for (size_t k = 1; k < count; ++k)
    {
        const unsigned char next = static_cast<unsigned char>(text[i + k]);
        if ((next & 0xC0) != 0x80)
        {
            length = 1;
            return lead;
        }
        point = (point << 6) | (next & 0x3F);
    }
    length = count;
    return point;
}

bool IsWhitespaceOrNewline(char32_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}
}  // namespace

std::string StringUtils::stringByStrippingWhitespaceCharacters(const std::string& text)
{
    std::string result;
    result.reserve(text.size());
    for (size_t i = 0; i < text.size();)
    {
        size_t length = 1;
        const char32_t point = DecodeUtf8(text, i, length);
        if (!IsWhitespaceOrNewline(point))
            result.append(text, i, length);
        i += length;
    }
    return result;
}

std::string StringUtils::separator(const std::string& url, bool useSlash)
{
    if (url.find('?') != std::string::npos)
        return "&";
    if (!useSlash || (!url.empty() && url.back() == '/'))
        return "?";
    return "/?";
}

std::string StringUtils::stringURLByAppendingParameterName(const std::string& url, const char* name, const char* value,
                                                           bool useSlash)
{
    if (name == nullptr || value == nullptr)
        return url;
    return url + separator(url, useSlash) + name + "=" + value;
}
