// Base64 for the <data> elements of property lists.
#ifndef CF_LITE_BASE64_H
#define CF_LITE_BASE64_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace CFLite {

// The standard alphabet with padding, in one line.
std::string EncodeBase64(const uint8_t* bytes, size_t count);

// Decodes text, skipping blanks and line ends; '=' may only pad the end and
// may be left out. False (out unchanged) for any other character or a
// length no encoding has.
bool DecodeBase64(const char* text, size_t length, std::vector<uint8_t>& out);

} // namespace CFLite

#endif // CF_LITE_BASE64_H
