/*
 * Checks the text of number fields and length-limited fields, and turns stored values back into
 * text. The integer formatter builds on the digits-only one: its partial check runs the base check
 * first and tests the range afterwards. A refusal asks for a beep and may carry a replacement
 * text; a default SPartialCheck means accepted.
 */
#include "TextFormatters.h"

#include <climits>

// Counts UTF-16 units in UTF-8 text. A stray, broken or cut-off sequence counts byte by byte, so
// the scan still moves on: the bytes E2 82 41 give 3 units, a complete two-byte character gives 1.
size_t Utf16Length(const std::string& text)
{
    size_t units = 0;
    for (size_t i = 0; i < text.size();)
    {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 1;
        // Setting the length to 1 also ends this loop.
        for (size_t k = 1; k < length; ++k)
            if (i + k >= text.size() || (static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                length = 1;
        // Four bytes are a code point above the basic plane: a surrogate pair.
        units += length == 4 ? 2 : 1;
        i += length;
    }
    return units;
}

namespace
{
SPartialCheck Refused(std::optional<std::string> replacement = std::nullopt)
{
    SPartialCheck check;
    check.accepted = false;
    check.beep = true;
    check.replacement = std::move(replacement);
    return check;
}
}  // namespace

bool PMNumbersOnlyFormatter::isValidString(const std::string& text) const
{
    // An empty text passes, as it holds no other character; signs and spaces do not.
    return text.find_first_not_of("0123456789") == std::string::npos;
}

bool PMNumbersOnlyFormatter::getObjectValue(std::string& outValue, const std::string& text) const
{
    // On failure outValue is left untouched.
    if (!isValidString(text))
        return false;
    outValue = text;
    return true;
}

std::optional<std::string> PMNumbersOnlyFormatter::stringForObjectValue(const GDictValue& value) const
{
    if (const std::string* text = value.GetString())
        return *text;
    return std::nullopt;
}

SPartialCheck PMNumbersOnlyFormatter::isPartialStringValid(const std::string& partial) const
{
    // A maximum of 0 means no length limit.
    if (mMaxLen != 0 && Utf16Length(partial) > mMaxLen)
        return Refused();
    if (isValidString(partial))
        return SPartialCheck();
    return Refused();
}

bool PMLimitIntFormatter::isValidString(const std::string& text) const
{
    return !text.empty() && PMNumbersOnlyFormatter::isValidString(text);
}

std::optional<std::string> PMLimitIntFormatter::stringForObjectValue(const GDictValue& value) const
{
    // Unsigned 64-bit values have their own branch, so that those above the signed maximum print
    // as they are.
    if (value.IsNumber())
        return value.GetKind() == GDictValue::kKind_UInt64 ? std::to_string(value.GetUInt64())
                                                           : std::to_string(value.GetInt64());
    return PMNumbersOnlyFormatter::stringForObjectValue(value);
}

// Skips leading blanks, takes one sign and reads digits up to the first other character: " -12x"
// gives -12, a text without digits 0. Values out of range are clamped.
TSInt32 PMLimitIntFormatter::IntValue(const std::string& text)
{
    size_t i = text.find_first_not_of(" \t\n");
    if (i == std::string::npos)
        return 0;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
    {
        value = value * 10 + (text[i] - '0');
        // The bound is one above INT_MAX because INT_MIN has that magnitude. Stopping here keeps a
        // long run of digits from overflowing value; the clamp below does the rest.
        if (value > static_cast<long long>(INT_MAX) + 1)
            break;
    }
    value = negative ? -value : value;
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<TSInt32>(value);
}

SPartialCheck PMLimitIntFormatter::isPartialStringValid(const std::string& partial) const
{
    const SPartialCheck base = PMNumbersOnlyFormatter::isPartialStringValid(partial);
    if (!base.accepted)
        return base;
    const TSInt32 value = IntValue(partial);
    // The nearest bound is offered as replacement: with a maximum of 100, "250" is refused with
    // "100".
    if (value > mMaximum)
        return Refused(std::to_string(mMaximum));
    if (value < mMinimum)
        return Refused(std::to_string(mMinimum));
    return SPartialCheck();
}

bool VDCLimitTextFormatter::getObjectValue(std::string& outValue, const std::string& text) const
{
    if (!isValidString(text))
        return false;
    outValue = text;
    return true;
}

std::optional<std::string> VDCLimitTextFormatter::stringForObjectValue(const GDictValue& value) const
{
    if (const std::string* text = value.GetString())
        return *text;
    return std::nullopt;
}

SPartialCheck VDCLimitTextFormatter::isPartialLengthValid(size_t utf16Length) const
{
    return isValidLength(utf16Length) ? SPartialCheck() : Refused();
}
