/*
 * Both converters collect their result in a local string and hand it over once the entire input
 * has passed, so a refusal leaves the caller's string as it was. The decoder appends to that
 * string, while the encoder replaces its content. They share no state and can be called in any
 * order.
 */
#include "CFLiteUnicode.h"

namespace CFLite {

bool DecodeUTF8(const unsigned char* bytes, size_t count, std::u16string& out)
{
    std::u16string decoded;
    decoded.reserve(count);
    size_t i = 0;
    while (i < count) {
        unsigned char lead = bytes[i];
        if (lead < 0x80) {
            decoded.push_back(lead);
            ++i;
            continue;
        }
        size_t extra;
        char32_t cp;
        char32_t minimum;
        if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            cp = lead & 0x1F;
            minimum = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            cp = lead & 0x0F;
            minimum = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            cp = lead & 0x07;
            minimum = 0x10000;
        } else {
            return false; // a continuation byte without lead, or 0xF8 and above
        }
        // Since i is below count, the subtraction cannot wrap. An E2 lead needs two more bytes, so
        // with two bytes left in total, 2 <= 2 refuses it before the loop reads past the end.
        if (count - i <= extra)
            return false;
        for (size_t k = 1; k <= extra; ++k) {
            unsigned char next = bytes[i + k];
            if ((next & 0xC0) != 0x80)
                return false;
            // For E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (next & 0x3F);
        }
        // The minimum catches overlong forms: C0 80 decodes to 0, below 0x80.
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper ten bits give 0xD83D and lower ten 0xDE00.
            cp -= 0x10000;
            decoded.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            decoded.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            decoded.push_back(static_cast<char16_t>(cp));
        }
        i += extra + 1;
    }
    out += decoded;
    return true;
}

bool EncodeUTF8(const std::u16string& units, std::string& out)
{
    std::string encoded;
    encoded.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        char32_t cp = units[i];
        if (cp >= 0xD800 && cp <= 0xDBFF) {
            // The bound is tested first, so a high surrogate at the end is refused without reading
            // beyond it.
            if (i + 1 >= units.size() || units[i + 1] < 0xDC00 || units[i + 1] > 0xDFFF)
                return false;
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (units[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xDC00 && cp <= 0xDFFF) {
            return false;
        }
        if (cp < 0x80) {
            encoded.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            encoded.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            encoded.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            encoded.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            encoded.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            encoded.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            encoded.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            encoded.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            encoded.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            encoded.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    out = std::move(encoded);
    return true;
}

} // namespace CFLite
