#pragma once

// Pieces shared by the writers of the key/value tree XML form.

#include <ostream>
#include <string>

#include "GStringUtils.h"

namespace GXMLTextWriting
{
// XML 1.0 carries no control character but tab, line feed and carriage
// return, not even as a character reference.
inline bool IsXMLText(const std::string& text)
{
    for (const char c : text)
    {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 && u != '\t' && u != '\n' && u != '\r')
            return false;
    }
    return true;
}

// Text with the five required entities escaped; text without any of them is
// written as it is, which gives the same bytes without the copies.
inline void WriteEscaped(std::ostream& stream, const std::string& text)
{
    if (text.find_first_of("&<>'\"") == std::string::npos)
        stream << text;
    else
        stream << GStringUtils::EscapeRequiredXMLEntities(text);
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
