// The 8-bit encodings: Mac Roman, Windows Latin 1, ISO Latin 1 and
// non-lossy ASCII, to and from UTF-16.
#ifndef CF_LITE_EIGHT_BIT_H
#define CF_LITE_EIGHT_BIT_H

#include <cstddef>
#include <string>

#include "CoreFoundationLiteValues.h"

namespace CFLite
{

bool IsEightBitEncoding(CFStringEncoding encoding);
// Appends the units of count bytes; false (out unchanged) for a byte the
// encoding leaves undefined (Windows Latin 1's five, any above 0x7F in
// non-lossy ASCII).
bool DecodeEightBit(const unsigned char* bytes, size_t count, CFStringEncoding encoding, std::u16string& out);
// Appends the bytes of units; false (out unchanged) for a unit the encoding
// cannot hold (never for non-lossy ASCII, which escapes it).
bool EncodeEightBit(const std::u16string& units, CFStringEncoding encoding, std::string& out);

}  // namespace CFLite

#endif  // CF_LITE_EIGHT_BIT_H
