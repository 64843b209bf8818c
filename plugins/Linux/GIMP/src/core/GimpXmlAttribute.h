#pragma once

// An untrusted document's attribute values as the file writes them, for
// the readers that walk the tree libxml2 streams (GimpSvgFonts.h,
// GimpSvgXmpPacket.h). Any thread; no state.

#include <cstddef>
#include <cstring>
#include <string>

#include <libxml/tree.h>

namespace GimpXmlAttribute
{
// The attribute's value as the file writes it: entity references are not
// followed (one entity referenced thousands of times would stand for
// gigabytes), and a value holding one, or longer than maxBytes, is taken as
// absent (false).
inline bool Text(const xmlAttr* attribute, std::size_t maxBytes, std::string& text)
{
    text.clear();
    for (const xmlNode* part = attribute->children; part != nullptr; part = part->next)
    {
        if (part->type != XML_TEXT_NODE || part->content == nullptr)
            return false;
        const std::size_t length = std::strlen(reinterpret_cast<const char*>(part->content));
        if (length > maxBytes - text.size())
            return false;
        text.append(reinterpret_cast<const char*>(part->content), length);
    }
    return true;
}
}  // namespace GimpXmlAttribute
