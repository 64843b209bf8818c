#pragma once

// Pieces shared by the writers of the key/value tree XML form.

#include <ostream>
#include <string>
#include <string_view>

#include "GStringUtils.h"
#include "GUnicodeCodec.h"

namespace GXMLTextWriting
{
// Only whole UTF-8 characters that XML 1.0 carries (GStringUtils::
// IsXMLCharacter): the reader refuses the whole document otherwise, and the
// tree would be lost.
inline bool IsXMLText(std::string_view text)
{
    bool bAscii = true;
    for (const char c : text)
    {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x80 && !GStringUtils::IsXMLCharacter(u))
            return false;
        bAscii = bAscii && u < 0x80;
    }
    if (bAscii)
        return true;
    size_t pos = 0;
    while (pos < text.size())
    {
        char32_t c = 0;
        if (!GUnicodeCodec::DecodeUTF8Char(text.data(), text.size(), pos, c) || !GStringUtils::IsXMLCharacter(c))
            return false;
    }
    return true;
}

// Text with the five required entities escaped; text without any of them is
// written as it is, which gives the same bytes without the copies.
inline void WriteEscaped(std::ostream& stream, std::string_view text)
{
    if (text.find_first_of("&<>'\"") == std::string_view::npos)
        stream.write(text.data(), static_cast<std::streamsize>(text.size()));
    else
        stream << GStringUtils::EscapeRequiredXMLEntities(std::string(text));
}

inline void WriteLineFeed(std::ostream& stream, bool indent)
{
    if (indent)
    {
        stream.put('\n');
        stream.flush();
    }
}
} // namespace GXMLTextWriting
