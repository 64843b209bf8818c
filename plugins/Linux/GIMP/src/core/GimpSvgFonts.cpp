#include "GimpSvgFonts.h"

#include <fcntl.h>
#include <libxml/entities.h>
#include <libxml/xmlreader.h>
#include <strings.h>
#include <unistd.h>

#include <array>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "GimpXmlBounds.h"
#include "ParserRecords.h"

namespace
{
using GimpSvgFonts::SSvgFont;

const char* const kSvgNamespace = "http://www.w3.org/2000/svg";
const char* const kTextElements[] = {"text", "tspan", "textPath", "flowRoot", "flowPara", "flowSpan", "flowDiv"};

// The properties read, each with the field of SSvgFont that keeps it.
struct SProperty
{
    const char* name;
    std::string SSvgFont::*field;
};
constexpr SProperty kProperties[] = {{"font-family", &SSvgFont::families},
                                     {"font-weight", &SSvgFont::weight},
                                     {"font-style", &SSvgFont::style},
                                     {"font-stretch", &SSvgFont::stretch}};
constexpr std::size_t kPropertyCount = std::size(kProperties);

// A family list is a few hundred bytes, a weight or style one word: a longer
// value is no font, and is taken as absent.
constexpr std::size_t kMaxValueBytes = 1024;
// Inkscape writes a text element's whole style in one attribute, a
// kilobyte or two; a longer one is taken as absent.
constexpr std::size_t kMaxStyleBytes = 16 * 1024;
// Text nesting deeper than this is not followed: no drawing needs it, and
// the stack of inherited values stays bounded. (libxml2 itself refuses
// documents nested deeper.)
constexpr int kMaxDepth = 256;

using Values = std::array<std::string, kPropertyCount>;
// The values in force at an element, each shared with the element that set
// it: an element that sets nothing costs no copy, whatever it inherits.
using Inherited = std::array<std::shared_ptr<const std::string>, kPropertyCount>;

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// The attribute's value as the file writes it: entity references are not
// followed (one entity referenced thousands of times would stand for
// gigabytes), and a value holding one, or longer than maxBytes, is taken as
// absent.
bool AttributeText(const xmlAttr* attribute, std::size_t maxBytes, std::string& text)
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

// The style attribute's declarations, split at the semicolons outside
// quotes ("font-family:'A;B';font-weight:bold" is two), each CSS comment
// outside quotes made a blank, as CSS separates tokens by them.
std::vector<std::string> Declarations(const std::string& style)
{
    std::vector<std::string> declarations(1);
    char quote = 0;
    for (std::size_t at = 0; at < style.size(); ++at)
    {
        const char c = style[at];
        std::string& current = declarations.back();
        if (quote != 0)
        {
            current += c;
            if (c == '\\' && at + 1 < style.size())
                current += style[++at];
            else if (c == quote)
                quote = 0;
        }
        else if (c == ';')
            declarations.emplace_back();
        else if (c == '/' && at + 1 < style.size() && style[at + 1] == '*')
        {
            const std::size_t end = style.find("*/", at + 2);
            at = end == std::string::npos ? style.size() : end + 1;
            current += ' ';
        }
        else
        {
            if (c == '"' || c == '\'')
                quote = c;
            current += c;
        }
    }
    return declarations;
}

bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    const std::size_t length = std::strlen(suffix);
    return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, suffix) == 0;
}

// The font properties a style attribute declares; the first declaration of
// a property counts. CSS property names and keywords are ASCII
// case-insensitive.
Values StyleValues(const std::string& style)
{
    Values values;
    for (const std::string& declaration : Declarations(style))
    {
        const std::size_t colon = declaration.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = Trim(declaration.substr(0, colon));
        for (std::size_t i = 0; i < kPropertyCount; ++i)
            if (values[i].empty() && strcasecmp(name.c_str(), kProperties[i].name) == 0)
            {
                std::string value = Trim(declaration.substr(colon + 1));
                if (EndsWithNoCase(value, "!important"))
                    value = Trim(value.substr(0, value.size() - std::strlen("!important")));
                if (value.size() <= kMaxValueBytes)
                    values[i] = value;
            }
    }
    return values;
}

// The element's own values: the style attribute wins over the presentation
// attribute (one of no namespace, as SVG's are).
Values OwnValues(const xmlNode* node)
{
    Values attributes;
    Values style;
    std::string text;
    for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next)
    {
        if (attribute->ns != nullptr)
            continue;
        const char* name = reinterpret_cast<const char*>(attribute->name);
        if (std::strcmp(name, "style") == 0)
        {
            if (AttributeText(attribute, kMaxStyleBytes, text))
                style = StyleValues(text);
            continue;
        }
        for (std::size_t i = 0; i < kPropertyCount; ++i)
            if (std::strcmp(name, kProperties[i].name) == 0 && AttributeText(attribute, kMaxValueBytes, text))
                attributes[i] = Trim(text);
    }
    for (std::size_t i = 0; i < kPropertyCount; ++i)
        if (style[i].empty())
            style[i] = std::move(attributes[i]);
    return style;
}

// "inherit" and nothing keep the value around the element.
void Apply(const xmlNode* node, Inherited& values)
{
    Values own = OwnValues(node);
    for (std::size_t i = 0; i < kPropertyCount; ++i)
        if (!own[i].empty() && strcasecmp(own[i].c_str(), "inherit") != 0)
            values[i] = std::make_shared<const std::string>(std::move(own[i]));
}

// An element of the SVG namespace, or of none (a file that never declares
// it): an element of another namespace named "text" draws nothing. A
// namespace written as an entity reference (as Illustrator declares its
// namespaces) is looked up, not expanded.
bool IsSvgElement(const xmlNode* node)
{
    if (node->ns == nullptr || node->ns->href == nullptr)
        return true;
    const std::string href = reinterpret_cast<const char*>(node->ns->href);
    if (href == kSvgNamespace)
        return true;
    if (href.size() < 3 || href.front() != '&' || href.back() != ';')
        return false;
    const std::string name = href.substr(1, href.size() - 2);
    const xmlEntity* entity = xmlGetDocEntity(node->doc, reinterpret_cast<const xmlChar*>(name.c_str()));
    return entity != nullptr && entity->etype == XML_INTERNAL_GENERAL_ENTITY && entity->content != nullptr &&
           std::strcmp(reinterpret_cast<const char*>(entity->content), kSvgNamespace) == 0;
}

bool IsTextElement(const xmlNode* node)
{
    for (const char* name : kTextElements)
        if (std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0)
            return IsSvgElement(node);
    return false;
}

// The fonts met, each kept once, in the order first met.
class SFontList
{
public:
    SFontList() = default;
    SFontList(const SFontList&) = delete;
    SFontList& operator=(const SFontList&) = delete;
    bool IsFull() const { return mFonts.size() >= ParserRecords::kMaxDocumentFonts; }
    void Add(const Inherited& values)
    {
        SSvgFont font;
        for (std::size_t i = 0; i < kPropertyCount; ++i)
            if (values[i])
                font.*kProperties[i].field = *values[i];
        mFonts.push_back(std::move(font));
        if (!mSeen.insert(mFonts.size() - 1).second)
            mFonts.pop_back();
    }
    std::vector<SSvgFont> Take() { return std::move(mFonts); }

private:
    struct SByFont
    {
        const std::vector<SSvgFont>* fonts;
        bool operator()(std::size_t a, std::size_t b) const { return (*fonts)[a] < (*fonts)[b]; }
    };
    std::vector<SSvgFont> mFonts;
    std::set<std::size_t, SByFont> mSeen{SByFont{&mFonts}};
};

struct SReaderDeleter
{
    void operator()(xmlTextReader* reader) const { xmlFreeTextReader(reader); }
};

// Reads the document as a stream, keeping only the values in force on the
// path to the current element; false when it does not parse.
bool ReadFonts(int fd, SFontList& fonts)
{
    std::unique_ptr<xmlTextReader, SReaderDeleter> reader(
        xmlReaderForFd(fd, nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!reader)
        return false;
    // open[d]: the values in force inside the open element at depth d.
    std::vector<Inherited> open;
    int result = 0;
    while (!fonts.IsFull() && (result = xmlTextReaderRead(reader.get())) == 1)
    {
        if (xmlTextReaderNodeType(reader.get()) != XML_READER_TYPE_ELEMENT)
            continue;
        const int depth = xmlTextReaderDepth(reader.get());
        const xmlNode* node = xmlTextReaderCurrentNode(reader.get());
        if (depth < 0 || depth > kMaxDepth || open.size() < static_cast<std::size_t>(depth) || node == nullptr)
            continue;
        open.resize(static_cast<std::size_t>(depth));
        Inherited values = depth > 0 ? open.back() : Inherited();
        Apply(node, values);
        if (IsTextElement(node) && values[0])
            fonts.Add(values);
        if (!xmlTextReaderIsEmptyElement(reader.get()))
            open.push_back(std::move(values));
    }
    return result != -1;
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
    // The file's own bytes: libxml2 would otherwise undo a compression, and
    // a small file could stand for gigabytes of XML.
    const int fd = GimpXmlBounds::OpenWithinBounds(path);
    if (fd < 0)
        return {};
    SFontList fonts;
    const bool read = ReadFonts(fd, fonts);
    ::close(fd);
    return read ? fonts.Take() : std::vector<SSvgFont>();
}
}  // namespace GimpSvgFonts
