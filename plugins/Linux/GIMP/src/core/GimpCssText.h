#pragma once

// The pieces of CSS text the SVG reader's parsers share (GimpSvgFonts.h,
// GimpSvgSelectors.h): blanks, strings and comments, names, ASCII case.
// Any thread; no state.

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <string>

namespace GimpCssText
{
inline std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Past the CSS string or comment that starts at at (quotes, a backslash
// escaping the character after it; "/*" to "*/"), the text's end when it
// is cut off; at itself when none starts there.
inline std::size_t CssSkip(const std::string& text, std::size_t at)
{
    const char c = text[at];
    if (c == '"' || c == '\'')
    {
        for (++at; at < text.size() && text[at] != c; ++at)
            if (text[at] == '\\')
                ++at;
        return std::min(at + 1, text.size());
    }
    if (c == '/' && at + 1 < text.size() && text[at + 1] == '*')
    {
        const std::size_t end = text.find("*/", at + 2);
        return end == std::string::npos ? text.size() : end + 2;
    }
    return at;
}

// What CSS separates words by.
inline constexpr const char* kCssBlanks = " \t\r\n\f";

inline bool IsNameByte(unsigned char c)
{
    return std::isalnum(c) || c == '-' || c == '_' || c >= 0x80;
}

inline std::string LowerCase(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}
}  // namespace GimpCssText
