#include "GimpSvgFonts.h"

#include <fcntl.h>
#include <libxml/entities.h>
#include <libxml/xmlreader.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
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

// A <style> sheet holds a rule for each text style a vector editor
// exports, a few kilobytes; sheets past this are not read, nor rules past
// the most a document may name fonts with.
constexpr std::size_t kMaxSheetBytes = 1 << 20;
constexpr std::size_t kMaxSheetRules = ParserRecords::kMaxDocumentFonts;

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

// Past the CSS string or comment that starts at at (quotes, a backslash
// escaping the character after it; "/*" to "*/"), the text's end when it
// is cut off; at itself when none starts there.
std::size_t CssSkip(const std::string& text, std::size_t at)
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

// The style attribute's declarations, split at the semicolons outside
// quotes ("font-family:'A;B';font-weight:bold" is two), each CSS comment
// outside quotes made a blank, as CSS separates tokens by them.
std::vector<std::string> Declarations(const std::string& style)
{
    std::vector<std::string> declarations(1);
    for (std::size_t at = 0; at < style.size();)
    {
        const std::size_t skipped = CssSkip(style, at);
        if (skipped != at)
        {
            if (style[at] == '/')
                declarations.back() += ' ';
            else
                declarations.back().append(style, at, skipped - at);
            at = skipped;
            continue;
        }
        if (style[at] == ';')
            declarations.emplace_back();
        else
            declarations.back() += style[at];
        ++at;
    }
    return declarations;
}

bool EndsWithNoCase(const std::string& text, const char* suffix)
{
    const std::size_t length = std::strlen(suffix);
    return text.size() >= length && strcasecmp(text.c_str() + text.size() - length, suffix) == 0;
}

// A declaration's value without its blanks and "!important".
std::string DeclaredValue(const std::string& text)
{
    std::string value = Trim(text);
    if (EndsWithNoCase(value, "!important"))
        value = Trim(value.substr(0, value.size() - std::strlen("!important")));
    return value;
}

bool IsOneOf(const std::string& word, std::initializer_list<const char*> words)
{
    for (const char* one : words)
        if (strcasecmp(word.c_str(), one) == 0)
            return true;
    return false;
}

// The properties the font shorthand sets ("italic 300 semi-condensed
// 12px/1.2 'Noto Serif', serif": style, variant, weight and width in any
// order, the size and line height, then the family list as written); what
// it leaves out is normal. False for a value that is no font: no size or no
// family, or a system font's keyword, which names no family.
bool ReadFontShorthand(const std::string& value, Values& values)
{
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; };
    std::size_t at = 0;
    // The next word, up to a blank or the slash before a line height.
    auto next = [&]
    {
        while (at < value.size() && isBlank(value[at]))
            ++at;
        const std::size_t start = at;
        while (at < value.size() && !isBlank(value[at]) && value[at] != '/')
            ++at;
        return value.substr(start, at - start);
    };
    SSvgFont font{"", "normal", "normal", "normal"};
    std::string word = next();
    // At most one word for each of style, variant, weight and width.
    for (int count = 0; count < 4 && !word.empty(); ++count, word = next())
    {
        const bool number = word.find_first_not_of("0123456789.") == std::string::npos &&
                            word.find_first_not_of("0.") != std::string::npos;
        if (IsOneOf(word, {"normal", "small-caps"}))
            continue;
        if (IsOneOf(word, {"italic", "oblique"}))
        {
            font.style = word;
            // An oblique's angle ("oblique 10deg").
            const std::size_t before = at;
            const std::string angle = next();
            if (IsOneOf(word, {"oblique"}) && !angle.empty() && std::strchr("+-.0123456789", angle.front()) &&
                (EndsWithNoCase(angle, "deg") || EndsWithNoCase(angle, "rad") || EndsWithNoCase(angle, "turn")))
                font.style += " " + angle;
            else
                at = before;
        }
        else if (number || IsOneOf(word, {"bold", "bolder", "lighter"}))
            font.weight = word;
        else if (IsOneOf(word, {"ultra-condensed", "extra-condensed", "condensed", "semi-condensed", "semi-expanded",
                                "expanded", "extra-expanded", "ultra-expanded"}))
            font.stretch = word;
        else
            break;
    }
    const bool size = !word.empty() && (std::strchr(".0123456789", word.front()) != nullptr ||
                                        IsOneOf(word, {"xx-small", "x-small", "small", "medium", "large", "x-large",
                                                       "xx-large", "xxx-large", "larger", "smaller"}));
    if (!size)
        return false;
    while (at < value.size() && isBlank(value[at]))
        ++at;
    if (at < value.size() && value[at] == '/')
    {
        ++at;
        (void)next();
    }
    font.families = Trim(value.substr(at));
    if (font.families.empty())
        return false;
    for (std::size_t i = 0; i < kPropertyCount; ++i)
        values[i] = font.*kProperties[i].field;
    return true;
}

// The font properties a style attribute or a rule declares; the first
// declaration of a property counts, the font shorthand declaring all four.
// CSS property names and keywords are ASCII case-insensitive.
Values StyleValues(const std::string& style)
{
    Values values;
    for (const std::string& declaration : Declarations(style))
    {
        const std::size_t colon = declaration.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = Trim(declaration.substr(0, colon));
        if (strcasecmp(name.c_str(), "font") == 0)
        {
            const std::string value = DeclaredValue(declaration.substr(colon + 1));
            Values shorthand;
            if (value.size() <= kMaxValueBytes && ReadFontShorthand(value, shorthand))
                for (std::size_t i = 0; i < kPropertyCount; ++i)
                    if (values[i].empty())
                        values[i] = std::move(shorthand[i]);
            continue;
        }
        for (std::size_t i = 0; i < kPropertyCount; ++i)
            if (values[i].empty() && strcasecmp(name.c_str(), kProperties[i].name) == 0)
            {
                std::string value = DeclaredValue(declaration.substr(colon + 1));
                if (value.size() <= kMaxValueBytes)
                    values[i] = value;
            }
    }
    return values;
}

// The first of the stop characters at or after at outside CSS strings and
// comments, or npos.
std::size_t CssFind(const std::string& text, std::size_t at, const char* stops)
{
    while (at < text.size())
    {
        const std::size_t skipped = CssSkip(text, at);
        if (skipped != at)
            at = skipped;
        else if (std::strchr(stops, text[at]) != nullptr)
            return at;
        else
            ++at;
    }
    return std::string::npos;
}

// The end of the block opened at open (its closing brace), blocks nested
// in it skipped; npos for a block the text cuts off.
std::size_t CssBlockEnd(const std::string& text, std::size_t open)
{
    std::size_t depth = 0;
    for (std::size_t at = open; at != std::string::npos; at = CssFind(text, at + 1, "{}"))
        if (text[at] == '{')
            ++depth;
        else if (--depth == 0)
            return at;
    return std::string::npos;
}

// A selector of one type, class or id ("text", ".st0", "#title"), with its
// specificity (1, 2, 3); 0 for any other.
int SimpleSelectorSpecificity(const std::string& selector)
{
    const int specificity = selector.empty() ? 0 : selector.front() == '#' ? 3 : selector.front() == '.' ? 2 : 1;
    const std::string name = specificity > 1 ? selector.substr(1) : selector;
    auto isNameByte = [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c >= 0x80; };
    if (name.empty() || std::isdigit(static_cast<unsigned char>(name.front())) ||
        !std::all_of(name.begin(), name.end(), isNameByte))
        return 0;
    return specificity;
}

// The rules of an SVG's <style> sheets whose selectors are one type, class
// or id, as vector editors write them (".st0{font-family:'P052-Bold'}");
// rules of other selectors, and at-rules with the rules inside them, are
// passed over. An element takes each property from its matching rule of
// highest specificity, then the last one.
class SStyleSheet
{
public:
    // Reads the rules of a sheet's text, as long as the sheet has room.
    void AddRules(const std::string& text)
    {
        for (std::size_t at = 0; at < text.size() && mRules < kMaxSheetRules;)
        {
            const std::size_t open = CssFind(text, at, "{;}");
            if (open == std::string::npos)
                return;
            // The selectors hold no semicolon: one declaration's worth, its
            // comments made blanks.
            std::string prelude = Trim(Declarations(text.substr(at, open - at)).front());
            if (text[open] != '{')
            {
                // An at-rule without a block (@import, @charset), or a stray brace.
                at = open + 1;
                continue;
            }
            const std::size_t close = CssBlockEnd(text, open);
            if (close == std::string::npos)
                return;
            // The comment markers a sheet may hide in are no part of a selector.
            for (const char* marker : {"<!--", "-->"})
                while (prelude.compare(0, std::strlen(marker), marker) == 0)
                    prelude = Trim(prelude.substr(std::strlen(marker)));
            if (!prelude.empty() && prelude.front() != '@')
                AddRule(prelude, StyleValues(text.substr(open + 1, close - open - 1)));
            at = close + 1;
        }
    }

    std::size_t RuleCount() const { return mRules; }

    // The values the sheet gives the element, by its name, id and classes.
    Values ValuesFor(const xmlNode* node) const
    {
        Values values;
        if (mBySelector.empty())
            return values;
        std::array<const SRuled*, kPropertyCount> chosen{};
        std::string key;
        auto take = [&](char kind, const char* name, std::size_t length)
        {
            key.assign(kind == 0 ? 0 : 1, kind);
            key.append(name, length);
            const auto found = mBySelector.find(key);
            if (found != mBySelector.end())
                for (std::size_t i = 0; i < kPropertyCount; ++i)
                    if (found->second[i].value && (chosen[i] == nullptr || found->second[i].rank > chosen[i]->rank))
                        chosen[i] = &found->second[i];
        };
        take(0, reinterpret_cast<const char*>(node->name), std::strlen(reinterpret_cast<const char*>(node->name)));
        std::string text;
        for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next)
        {
            const char* name = reinterpret_cast<const char*>(attribute->name);
            if (attribute->ns != nullptr || !AttributeText(attribute, kMaxValueBytes, text))
                continue;
            if (std::strcmp(name, "id") == 0)
            {
                const std::string id = Trim(text);
                take('#', id.data(), id.size());
            }
            else if (std::strcmp(name, "class") == 0)
                for (std::size_t at = text.find_first_not_of(" \t\r\n"); at != std::string::npos;)
                {
                    const std::size_t end = std::min(text.find_first_of(" \t\r\n", at), text.size());
                    take('.', text.data() + at, end - at);
                    at = text.find_first_not_of(" \t\r\n", end);
                }
        }
        for (std::size_t i = 0; i < kPropertyCount; ++i)
            if (chosen[i] != nullptr)
                values[i] = *chosen[i]->value;
        return values;
    }

private:
    // A property's value a selector's rules give, and the rank it wins by:
    // its specificity, then the order of its rule.
    struct SRuled
    {
        std::shared_ptr<const std::string> value;
        std::size_t rank = 0;
    };

    void AddRule(const std::string& selectors, const Values& declared)
    {
        if (std::all_of(declared.begin(), declared.end(), [](const std::string& value) { return value.empty(); }))
            return;
        // One copy of each value, whatever the number of selectors sharing it.
        std::array<std::shared_ptr<const std::string>, kPropertyCount> shared;
        for (std::size_t i = 0; i < kPropertyCount; ++i)
            if (!declared[i].empty())
                shared[i] = std::make_shared<const std::string>(declared[i]);
        for (std::size_t start = 0; start <= selectors.size() && mRules < kMaxSheetRules;)
        {
            const std::size_t end = std::min(selectors.find(',', start), selectors.size());
            const std::string selector = Trim(selectors.substr(start, end - start));
            start = end + 1;
            const int specificity = SimpleSelectorSpecificity(selector);
            if (specificity == 0)
                continue;
            const std::size_t rank = static_cast<std::size_t>(specificity) * (kMaxSheetRules + 1) + mRules++;
            std::array<SRuled, kPropertyCount>& ruled = mBySelector[selector];
            for (std::size_t i = 0; i < kPropertyCount; ++i)
                if (shared[i])
                    ruled[i] = SRuled{shared[i], rank};
        }
    }

    std::unordered_map<std::string, std::array<SRuled, kPropertyCount>> mBySelector;
    std::size_t mRules = 0;
};

// The element's own values: the style attribute wins over the presentation
// attribute (one of no namespace, as SVG's are).
Values OwnValues(const xmlNode* node, const SStyleSheet& sheet)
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
    // A sheet's rule comes between the two.
    Values ruled = sheet.ValuesFor(node);
    for (std::size_t i = 0; i < kPropertyCount; ++i)
        if (style[i].empty())
            style[i] = !ruled[i].empty() ? std::move(ruled[i]) : std::move(attributes[i]);
    return style;
}

// "inherit" and nothing keep the value around the element.
void Apply(const xmlNode* node, const SStyleSheet& sheet, Inherited& values)
{
    Values own = OwnValues(node, sheet);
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

// A <style> element of CSS, the only sheet language SVG renderers read.
bool IsStyleSheet(const xmlNode* node)
{
    if (std::strcmp(reinterpret_cast<const char*>(node->name), "style") != 0 || !IsSvgElement(node))
        return false;
    std::string type;
    for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next)
        if (attribute->ns == nullptr && std::strcmp(reinterpret_cast<const char*>(attribute->name), "type") == 0)
            return AttributeText(attribute, kMaxValueBytes, type) &&
                   (Trim(type).empty() || strcasecmp(Trim(type).c_str(), "text/css") == 0);
    return true;
}

// The text of the <style> element the reader is in, gathered as the reader
// passes it (entity references not followed), its rules added to the sheet
// at the element's end; the sheets' text past kMaxSheetBytes is not read.
class SSheetText
{
public:
    // Gathers the text of the style element at that depth.
    void Begin(int depth)
    {
        mDepth = depth;
        mText.clear();
    }

    // True when the reader's node lies inside the style element being
    // gathered, or ends it.
    bool Takes(xmlTextReader* reader, SStyleSheet& sheet)
    {
        if (mDepth < 0)
            return false;
        const int depth = xmlTextReaderDepth(reader);
        const int type = xmlTextReaderNodeType(reader);
        if (depth > mDepth)
        {
            const char* text = reinterpret_cast<const char*>(xmlTextReaderConstValue(reader));
            if (depth == mDepth + 1 && (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA) &&
                text != nullptr)
            {
                const std::size_t length = std::min(std::strlen(text), kMaxSheetBytes - mBytes);
                mText.append(text, length);
                mBytes += length;
            }
            return true;
        }
        sheet.AddRules(mText);
        mText.clear();
        mDepth = -1;
        return type == XML_READER_TYPE_END_ELEMENT;
    }

private:
    int mDepth = -1;
    std::string mText;
    std::size_t mBytes = 0;
};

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
// path to the current element, and, when gathering, adding the rules of
// its style sheets to sheet; *lateSheet tells whether rules were added
// after text that they may style. False when it does not parse.
bool ReadFonts(int fd, SStyleSheet& sheet, bool gathering, SFontList& fonts, bool* lateSheet)
{
    std::unique_ptr<xmlTextReader, SReaderDeleter> reader(
        xmlReaderForFd(fd, nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!reader)
        return false;
    // open[d]: the values in force inside the open element at depth d.
    std::vector<Inherited> open;
    SSheetText sheetText;
    bool textMet = false;
    int result = 0;
    while (!fonts.IsFull() && (result = xmlTextReaderRead(reader.get())) == 1)
    {
        const std::size_t rules = sheet.RuleCount();
        if (sheetText.Takes(reader.get(), sheet))
        {
            *lateSheet = *lateSheet || (textMet && sheet.RuleCount() != rules);
            continue;
        }
        if (xmlTextReaderNodeType(reader.get()) != XML_READER_TYPE_ELEMENT)
            continue;
        const int depth = xmlTextReaderDepth(reader.get());
        const xmlNode* node = xmlTextReaderCurrentNode(reader.get());
        if (depth < 0 || depth > kMaxDepth || open.size() < static_cast<std::size_t>(depth) || node == nullptr)
            continue;
        open.resize(static_cast<std::size_t>(depth));
        if (IsStyleSheet(node))
        {
            if (gathering && !xmlTextReaderIsEmptyElement(reader.get()))
                sheetText.Begin(depth);
            continue;
        }
        Inherited values = depth > 0 ? open.back() : Inherited();
        Apply(node, sheet, values);
        if (IsTextElement(node))
        {
            textMet = true;
            if (values[0])
                fonts.Add(values);
        }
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
    std::vector<SSvgFont> fonts = ReadTextFontsWithinBounds(fd);
    ::close(fd);
    return fonts;
}

std::vector<SSvgFont> ReadTextFontsWithinBounds(int fd)
{
    SStyleSheet sheet;
    SFontList fonts;
    bool lateSheet = false;
    bool read = ReadFonts(fd, sheet, true, fonts, &lateSheet);
    // A sheet styles the text before it too: the file is read again with
    // the whole sheet.
    SFontList again;
    if (read && lateSheet)
        read = ::lseek(fd, 0, SEEK_SET) == 0 && ReadFonts(fd, sheet, false, again, &lateSheet);
    if (!read)
        return std::vector<SSvgFont>();
    return lateSheet ? again.Take() : fonts.Take();
}
}  // namespace GimpSvgFonts
