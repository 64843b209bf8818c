// Platform half of GStringUtils: collation through ICU, ASCII case mapping,
// tokenising, formatting and UTF-8 truncation through our own codec.

#include "GStringUtils.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GUnicodeCodec.h"

#include <unicode/ucol.h>

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace
{
bool IsAsciiLetter(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

unsigned char AsciiUpper(unsigned char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
}

unsigned char AsciiLower(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

bool IsAllAsciiLetters(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (!IsAsciiLetter(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

struct SCollatorCloser
{
    void operator()(UCollator* collator) const { ucol_close(collator); }
};

// Root-locale collator: primary and secondary levels decide (letters,
// diacritics, digit runs as numbers, punctuation significant); the tertiary
// level, lower case first, only orders texts that differ in case or width.
UCollator* OpenNameCollator(UColAttributeValue strength)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open("", &status);
    if (U_SUCCESS(status) && collator != nullptr)
    {
        ucol_setAttribute(collator, UCOL_STRENGTH, strength, &status);
        ucol_setAttribute(collator, UCOL_CASE_FIRST, UCOL_LOWER_FIRST, &status);
        ucol_setAttribute(collator, UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
        ucol_setAttribute(collator, UCOL_NUMERIC_COLLATION, UCOL_ON, &status);
        ucol_setAttribute(collator, UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
    }
    if (U_SUCCESS(status))
        return collator;
    if (collator != nullptr)
        ucol_close(collator);
    return nullptr;
}

UCollator* OSGetThreadCollator()
{
    thread_local std::unique_ptr<UCollator, SCollatorCloser> tCollator;
    thread_local bool tTried = false;
    if (!tTried)
    {
        tTried = true;
        tCollator.reset(OpenNameCollator(UCOL_TERTIARY));
    }
    return tCollator.get();
}

// The primary weight of each ASCII character as a rank, read from the
// collator once: 0 for an ignorable character, equal ranks for the two
// cases of a letter. Sorting a list of names compares mostly texts whose
// letters, digits or punctuation already differ; those are decided here,
// several times faster than the collator, and only texts equal at the
// primary level go to it.
struct SAsciiPrimaries
{
    bool usable = false;
    unsigned char rank[128] = {};
};

SAsciiPrimaries RankAsciiPrimaries()
{
    SAsciiPrimaries primaries;
    std::unique_ptr<UCollator, SCollatorCloser> collator(OpenNameCollator(UCOL_PRIMARY));
    if (!collator)
        return primaries;
    const auto compare = [&](unsigned char a, unsigned char b)
    {
        const char ta = static_cast<char>(a);
        const char tb = static_cast<char>(b);
        UErrorCode status = U_ZERO_ERROR;
        return ucol_strcollUTF8(collator.get(), &ta, a == 0 ? 0 : 1, &tb, b == 0 ? 0 : 1, &status);
    };
    std::vector<unsigned char> weighted;
    for (unsigned c = 1; c < 128; ++c)
        if (compare(static_cast<unsigned char>(c), 0) != UCOL_EQUAL)
            weighted.push_back(static_cast<unsigned char>(c));
    std::stable_sort(weighted.begin(), weighted.end(),
                     [&](unsigned char a, unsigned char b) { return compare(a, b) == UCOL_LESS; });
    unsigned rank = 0;
    for (size_t i = 0; i < weighted.size(); ++i)
    {
        if (i == 0 || compare(weighted[i - 1], weighted[i]) != UCOL_EQUAL)
            ++rank;
        if (rank > 255)
            return primaries;
        primaries.rank[weighted[i]] = static_cast<unsigned char>(rank);
    }
    // A digit run is one numeric weight in the digits' place: no other
    // character may sort among the digits.
    for (unsigned c = 1; c < 128; ++c)
    {
        const bool digit = c >= '0' && c <= '9';
        const unsigned char r = primaries.rank[c];
        if (!digit && r >= primaries.rank[static_cast<unsigned char>('0')] &&
            r <= primaries.rank[static_cast<unsigned char>('9')])
            return primaries;
    }
    primaries.usable = true;
    return primaries;
}

const SAsciiPrimaries& AsciiPrimaries()
{
    static const SAsciiPrimaries primaries = RankAsciiPrimaries();
    return primaries;
}

bool IsDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// The collator splits longer runs; those texts go to it.
constexpr size_t kMaxNumericDigits = 200;

// Compares two ASCII texts at the primary level: letters ignoring case,
// digit runs as numbers (leading zeros ignored), ignorable characters
// skipped. 0 when they are equal at that level or a digit run is too long.
int CompareAsciiPrimaries(const SAsciiPrimaries& primaries, const char* a, size_t aLength, const char* b,
                          size_t bLength)
{
    size_t i = 0;
    size_t j = 0;
    for (;;)
    {
        while (i < aLength && primaries.rank[static_cast<unsigned char>(a[i])] == 0)
            ++i;
        while (j < bLength && primaries.rank[static_cast<unsigned char>(b[j])] == 0)
            ++j;
        if (i == aLength || j == bLength)
            return i == aLength ? (j == bLength ? 0 : -1) : 1;
        const unsigned char ca = static_cast<unsigned char>(a[i]);
        const unsigned char cb = static_cast<unsigned char>(b[j]);
        if (IsDigit(ca) && IsDigit(cb))
        {
            size_t ai = i;
            size_t bj = j;
            while (i < aLength && IsDigit(static_cast<unsigned char>(a[i])))
                ++i;
            while (j < bLength && IsDigit(static_cast<unsigned char>(b[j])))
                ++j;
            if (i - ai > kMaxNumericDigits || j - bj > kMaxNumericDigits)
                return 0;
            while (ai + 1 < i && a[ai] == '0')
                ++ai;
            while (bj + 1 < j && b[bj] == '0')
                ++bj;
            if (i - ai != j - bj)
                return i - ai < j - bj ? -1 : 1;
            const int digits = std::memcmp(a + ai, b + bj, i - ai);
            if (digits != 0)
                return digits < 0 ? -1 : 1;
            continue;
        }
        const int ranks = static_cast<int>(primaries.rank[ca]) - static_cast<int>(primaries.rank[cb]);
        if (ranks != 0)
            return ranks < 0 ? -1 : 1;
        ++i;
        ++j;
    }
}

int CompareBytes(const char* a, size_t aLength, const char* b, size_t bLength)
{
    const size_t common = aLength < bLength ? aLength : bLength;
    const int result = common == 0 ? 0 : std::memcmp(a, b, common);
    if (result != 0)
        return result < 0 ? -1 : 1;
    if (aLength == bLength)
        return 0;
    return aLength < bLength ? -1 : 1;
}

// Letters-only texts are ordered here exactly as the collator would order
// them: the first letter that differs ignoring case decides, then length,
// then the first case difference with lower case first.
int CompareAsciiLetters(const char* a, size_t aLength, const char* b, size_t bLength)
{
    int tieBreak = 0;
    const size_t common = aLength < bLength ? aLength : bLength;
    for (size_t i = 0; i < common; ++i)
    {
        const unsigned char ca = static_cast<unsigned char>(a[i]);
        const unsigned char cb = static_cast<unsigned char>(b[i]);
        if (ca == cb)
            continue;
        const int upperDifference = static_cast<int>(AsciiUpper(ca)) - static_cast<int>(AsciiUpper(cb));
        if (upperDifference != 0)
            return upperDifference;
        if (tieBreak == 0)
            tieBreak = static_cast<int>(cb) - static_cast<int>(ca);
    }
    if (aLength != bLength)
        return aLength < bLength ? -1 : 1;
    return tieBreak;
}

bool IsAscii(const char* text, size_t length)
{
    for (size_t i = 0; i < length; ++i)
        if (static_cast<unsigned char>(text[i]) >= 0x80)
            return false;
    return true;
}

// Invalid UTF-8 collates as the empty text (the collator would read it as
// replacement characters instead).
size_t CollatedLength(const char* text, size_t length)
{
    return IsAscii(text, length) || GUnicodeCodec::IsValidUTF8(text, length) ? length : 0;
}

int CompareCollated(const char* a, size_t aLength, const char* b, size_t bLength)
{
    // The collator reads UTF-8 itself: sorting compares the same texts many
    // times, and converting both to UTF-16 at each comparison cost more than
    // the collation. The byte comparison below still keeps invalid texts apart.
    int result = 0;
    UCollator* collator = OSGetThreadCollator();
    const SAsciiPrimaries& primaries = AsciiPrimaries();
    if (collator != nullptr && primaries.usable && IsAscii(a, aLength) && IsAscii(b, bLength))
        result = CompareAsciiPrimaries(primaries, a, aLength, b, bLength);
    if (result != 0)
        return result;
    if (collator != nullptr)
    {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult collated =
            ucol_strcollUTF8(collator, a, static_cast<int32_t>(CollatedLength(a, aLength)), b,
                             static_cast<int32_t>(CollatedLength(b, bLength)), &status);
        result = U_FAILURE(status) ? 0 : (collated == UCOL_LESS ? -1 : (collated == UCOL_GREATER ? 1 : 0));
    }
    else
    {
        std::string la = GStringUtils::OSToLowerCase(std::string(a, aLength));
        std::string lb = GStringUtils::OSToLowerCase(std::string(b, bLength));
        result = CompareBytes(la.data(), la.size(), lb.data(), lb.size());
    }
    if (result != 0)
        return result;
    // Texts the collator finds equal (composed and decomposed forms, ignorable
    // controls) are still distinct: the order must be total to be a strict
    // weak order.
    return CompareBytes(a, aLength, b, bLength);
}
}  // namespace

int GStringUtils::OSCompareStringsNoCase(EStringEncoding encoding, const char* a, const char* b)
{
    return OSCompareStringsNoCase(encoding, a, a ? std::strlen(a) : 0, b, b ? std::strlen(b) : 0);
}

int GStringUtils::OSCompareStringsNoCase(EStringEncoding encoding, const char* a, size_t aLength,
                                         const char* b, size_t bLength)
{
    if (a == nullptr)
    {
        a = "";
        aLength = 0;
    }
    if (b == nullptr)
    {
        b = "";
        bLength = 0;
    }

    if (encoding == kStringEncoding_ASCII)
    {
        const size_t common = aLength < bLength ? aLength : bLength;
        const int result = strncasecmp(a, b, common);
        if (result != 0)
            return result;
        return aLength == bLength ? 0 : (aLength < bLength ? -1 : 1);
    }
    if (encoding != kStringEncoding_UTF8)
        return 0;

    if (aLength > 0 && bLength > 0 && IsAllAsciiLetters(a, aLength) && IsAllAsciiLetters(b, bLength))
        return CompareAsciiLetters(a, aLength, b, bLength);
    return CompareCollated(a, aLength, b, bLength);
}

std::string GStringUtils::OSToLowerCase(const std::string& text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(AsciiLower(static_cast<unsigned char>(c)));
    return result;
}

std::string GStringUtils::OSToUpperCase(const std::string& text)
{
    std::string result(text);
    for (char& c : result)
        c = static_cast<char>(AsciiUpper(static_cast<unsigned char>(c)));
    return result;
}

std::vector<std::string> GStringUtils::OSTokenizeString(const std::string& text, const std::string& delimiters)
{
    std::vector<std::string> tokens;
    const char* cursor = text.c_str();
    const char* delimiterSet = delimiters.c_str();
    for (;;)
    {
        cursor += std::strspn(cursor, delimiterSet);
        if (*cursor == '\0')
            break;
        const size_t length = std::strcspn(cursor, delimiterSet);
        tokens.emplace_back(cursor, length);
        cursor += length;
    }
    return tokens;
}

int GStringUtils::OSvsnprintf(char* buffer, size_t size, const char* format, va_list arguments)
{
    return std::vsnprintf(buffer, size, format, arguments);
}

TUInt32 GStringUtils::OSTruncateUTF8String(std::string& text, unsigned int maxBytes)
{
    // The text is read up to its first NUL, as a C string would be.
    const size_t prefixLength = std::strlen(text.c_str());
    std::vector<size_t> boundaries;
    boundaries.reserve(prefixLength + 1);
    bool valid = true;
    size_t pos = 0;
    char32_t c;
    while (pos < prefixLength)
    {
        boundaries.push_back(pos);
        if (!GUnicodeCodec::DecodeUTF8Char(text.data(), prefixLength, pos, c))
        {
            valid = false;
            break;
        }
    }
    const std::vector<size_t>* nativeString = valid ? &boundaries : nullptr;
    CHK_NULL(GLogger::kLoggingLevel_Error, "Miscellaneous", nativeString, CoreErrorCodes::kNullPointer);

    if (text.size() <= maxBytes)
        return CoreErrorCodes::kSuccess;
    // Drop whole characters from the end until the text fits.
    size_t count = boundaries.size();
    size_t length = prefixLength;
    do
    {
        if (count == 0)
        {
            length = 0;
            break;
        }
        --count;
        length = boundaries[count];
    } while (length > maxBytes);
    text.resize(length);
    return CoreErrorCodes::kSuccess;
}
