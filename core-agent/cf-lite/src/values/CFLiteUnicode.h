// Conversions between UTF-8 and UTF-16 for the strings: strict, so that a
// string exists only for text that is valid in its encoding.
#ifndef CF_LITE_UNICODE_H
#define CF_LITE_UNICODE_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace CFLite {

// Appends the UTF-16 form of count bytes of UTF-8; false (out unchanged) for
// an overlong, truncated or out-of-range sequence, an encoded surrogate or a
// stray continuation byte.
bool DecodeUTF8(const unsigned char* bytes, size_t count, std::u16string& out);

// The UTF-8 form of units; false when they hold an unpaired surrogate.
bool EncodeUTF8(const std::u16string& units, std::string& out);

} // namespace CFLite

#endif // CF_LITE_UNICODE_H
