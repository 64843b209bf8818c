#pragma once

// StringUtils: the GUI's message formats and small text helpers.
//
// Localised texts write their arguments as positional placeholders "{0}" to
// "{9}", so that a translation may reorder them; placeholder n stands for
// argument n + 1 in its text form (as "%@" shows it). The positional format
// rewrites each "{n}" to "%<n+1>$@" and then formats the result with the
// project's own printf-like formatter (stringWithFormat), never with the C
// library's: every argument carries its type (GFormatArg), so a directive
// made by a stray "%" ("50% of {0}" holds "% o") can never read an argument
// as another type, and positional and sequential directives may be mixed.
//
// The formatter knows %@, %d, %i, %u, %s and %f, with flags, width and
// precision, the length modifiers l, ll, h, hh, q, z, j, t and L (which
// change nothing, the arguments being typed, except the width in which %u
// shows a negative number), positional "%n$" and "%%".
// Each directive reads its own argument: a sequential one the next of the
// sequential count, a positional one argument n. A directive without a
// matching argument (none there, a type it cannot show, a conversion it does
// not know, a lone "%" at the end) prints nothing and is logged; it never
// prints a "%". Only "%%" prints "%". "{10}" and higher stay literal.
//
// Stateless; any thread may call.

#include <string>
#include <vector>

#include "GLocalizedStrings.h"
#include "GTypes.h"

// One argument of a format, with its type.
class GFormatArg
{
public:
    enum EKind
    {
        kKind_Text,
        kKind_Signed,
        kKind_Unsigned,
        kKind_Double
    };

    GFormatArg(const std::string& value) : mKind(kKind_Text), mText(value) {}
    GFormatArg(const char* value) : mKind(kKind_Text), mText(value != nullptr ? value : "") {}
    GFormatArg(int value) : mKind(kKind_Signed), mSigned(value) {}
    GFormatArg(long value) : mKind(kKind_Signed), mSigned(value) {}
    GFormatArg(long long value) : mKind(kKind_Signed), mSigned(value) {}
    GFormatArg(unsigned value) : mKind(kKind_Unsigned), mUnsigned(value) {}
    GFormatArg(unsigned long value) : mKind(kKind_Unsigned), mUnsigned(value) {}
    GFormatArg(unsigned long long value) : mKind(kKind_Unsigned), mUnsigned(value) {}
    GFormatArg(double value) : mKind(kKind_Double), mDouble(value) {}

    EKind GetKind() const { return mKind; }
    const std::string& GetText() const { return mText; }
    long long GetSigned() const { return mSigned; }
    unsigned long long GetUnsigned() const { return mUnsigned; }
    double GetDouble() const { return mDouble; }
    // The argument as "%@" shows it: texts as they are, numbers in decimal
    // (doubles in their shortest exact form: 0.5, 1, 1e+20).
    std::string GetDescription() const;

private:
    EKind mKind;
    std::string mText;
    long long mSigned = 0;
    unsigned long long mUnsigned = 0;
    double mDouble = 0;
};

typedef std::vector<GFormatArg> TFormatArgs;

class StringUtils
{
public:
    // The positional format: "{0}" to "{9}" become "%1$@" to "%10$@" (only
    // when the format holds a "{"), then stringWithFormat.
    static std::string stringWithFormat_positional(const std::string& format, const TFormatArgs& args);
    template <typename... TArgs>
    static std::string stringWithFormatPositional(const std::string& format, const TArgs&... args)
    {
        return stringWithFormat_positional(format, TFormatArgs{GFormatArg(args)...});
    }

    // The formatter the positional format ends in (see above).
    static std::string stringWithFormat(const std::string& format, const TFormatArgs& args);

    // The table's text for the key, formatted positionally.
    static std::string localizedFormattedStringForKey(const std::string& key, const TFormatArgs& args,
                                                      const std::string& table = GLocalizedStrings::kDefaultTable);

    // 32 upper-case hexadecimal digits of the text's MD5; "" when the digest
    // cannot be computed (logged).
    static std::string MD5(const std::string& text);

    // The text without any white space or line break, wherever they stand
    // (Unicode's White_Space characters, read from UTF-8).
    static std::string stringByStrippingWhitespaceCharacters(const std::string& text);

    // What goes before the next URL parameter: "&" when the URL holds a "?",
    // else "?" without useSlash or after a trailing "/", else "/?".
    static std::string separator(const std::string& url, bool useSlash);
    // url + separator + name + "=" + value, nothing escaped; the url
    // unchanged when the name or the value is missing (null).
    static std::string stringURLByAppendingParameterName(const std::string& url, const char* name, const char* value,
                                                         bool useSlash);
};
