#include "GimpSvgFonts.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <cstring>
#include <set>
#include <tuple>

namespace
{
using GimpSvgFonts::SSvgFont;

const char* const kTextElements[] = {"text", "tspan", "textPath", "flowRoot", "flowPara", "flowSpan", "flowDiv"};

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string Attribute(xmlNode* node, const char* name)
{
    xmlChar* value = xmlGetProp(node, reinterpret_cast<const xmlChar*>(name));
    if (value == nullptr)
        return std::string();
    std::string text = reinterpret_cast<const char*>(value);
    xmlFree(value);
    return Trim(text);
}

// The value of a property in a style attribute ("font-family:'EB
// Garamond';font-weight:bold"); empty when absent.
std::string StyleProperty(const std::string& style, const std::string& property)
{
    std::size_t start = 0;
    while (start < style.size())
    {
        std::size_t end = style.find(';', start);
        if (end == std::string::npos)
            end = style.size();
        const std::string declaration = style.substr(start, end - start);
        const std::size_t colon = declaration.find(':');
        if (colon != std::string::npos && Trim(declaration.substr(0, colon)) == property)
        {
            std::string value = Trim(declaration.substr(colon + 1));
            const std::size_t important = value.find("!important");
            if (important != std::string::npos)
                value = Trim(value.substr(0, important));
            return value;
        }
        start = end + 1;
    }
    return std::string();
}

// The style attribute wins over the presentation attribute; "inherit" and
// nothing keep the value around the element.
void Apply(xmlNode* node, const std::string& style, const char* property, std::string& value)
{
    std::string own = StyleProperty(style, property);
    if (own.empty())
        own = Attribute(node, property);
    if (!own.empty() && own != "inherit")
        value = own;
}

bool IsTextElement(xmlNode* node)
{
    for (const char* name : kTextElements)
        if (std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0)
            return true;
    return false;
}

// Text nesting deeper than this is not followed: no drawing needs it, and
// the walk's stack stays bounded.
constexpr int kMaxDepth = 256;

void Walk(xmlNode* node, SSvgFont inherited, int depth, std::set<SSvgFont>& seen, std::vector<SSvgFont>& fonts)
{
    if (depth > kMaxDepth)
        return;
    for (xmlNode* child = node; child != nullptr; child = child->next)
    {
        if (child->type != XML_ELEMENT_NODE)
            continue;
        SSvgFont font = inherited;
        const std::string style = Attribute(child, "style");
        Apply(child, style, "font-family", font.families);
        Apply(child, style, "font-weight", font.weight);
        Apply(child, style, "font-style", font.style);
        Apply(child, style, "font-stretch", font.stretch);
        if (IsTextElement(child) && !font.families.empty() && seen.insert(font).second)
            fonts.push_back(font);
        Walk(child->children, font, depth + 1, seen, fonts);
    }
}
}  // namespace

namespace GimpSvgFonts
{
bool SSvgFont::operator<(const SSvgFont& other) const
{
    return std::tie(families, weight, style, stretch) <
           std::tie(other.families, other.weight, other.style, other.stretch);
}

std::vector<SSvgFont> ReadTextFonts(const std::string& path)
{
    std::vector<SSvgFont> fonts;
    xmlDoc* document =
        xmlReadFile(path.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (document == nullptr)
        return fonts;
    std::set<SSvgFont> seen;
    Walk(xmlDocGetRootElement(document), SSvgFont(), 0, seen, fonts);
    xmlFreeDoc(document);
    return fonts;
}
}  // namespace GimpSvgFonts
