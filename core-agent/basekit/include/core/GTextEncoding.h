#pragma once

// GTextEncoding: text from one character encoding to another, by the
// platform's converter (iconv on Linux), with the names it knows
// ("UTF-8", "UTF-16LE", "IBM037" ...). Any thread.

#include <cstddef>
#include <string>
#include <string_view>

class GTextEncoding
{
public:
    // The text in the encoding to, of at most maxBytes, in out; false (out
    // empty) when either encoding is unknown or the text does not convert
    // whole within maxBytes.
    static bool OSConvert(const char* to, const char* from, std::string_view text, size_t maxBytes,
                          std::string& out);
};
