#include "GimpSvgFonts.h"

#include <fcntl.h>
#include <libxml/entities.h>
#include <libxml/uri.h>
#include <libxml/xmlreader.h>
#include <sys/stat.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "GimpCssText.h"
#include "GimpSvgSelectors.h"
#include "GimpSvgXmpPacket.h"
#include "GimpXmlAttribute.h"
#include "GimpXmlBounds.h"
#include "ParserRecords.h"

namespace
{
using GimpCssText::CssSkip;
using GimpCssText::kCssBlanks;
using GimpCssText::LowerCase;
using GimpCssText::Trim;
using GimpSvgFonts::SSvgFont;
using GimpSvgSelectors::CssListItems;
using GimpSvgSelectors::kMaxSelectorBytes;
using GimpSvgSelectors::ReadSelector;
using GimpSvgSelectors::SAttributeTest;
using GimpSvgSelectors::SCompound;
using GimpSvgSelectors::SPseudoClass;
using GimpSvgSelectors::SpecificityOf;
using GimpSvgSelectors::SSpecificity;

const char* const kSvgNamespace = "http://www.w3.org/2000/svg";
const xmlChar* const kXlinkNamespace = reinterpret_cast<const xmlChar*>("http://www.w3.org/1999/xlink");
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

// The length of a declaration's value before its "!important" (blanks may
// come between the two words' parts); npos without one.
std::size_t ImportantAt(const std::string& value)
{
    if (!EndsWithNoCase(value, "important"))
        return std::string::npos;
    const std::size_t bang = value.find_last_not_of(" \t\r\n\f", value.size() - std::strlen("important") - 1);
    return bang != std::string::npos && value[bang] == '!' ? bang : std::string::npos;
}

bool IsImportant(const std::string& text)
{
    return ImportantAt(Trim(text)) != std::string::npos;
}

// A declaration's value without its blanks and "!important".
std::string DeclaredValue(const std::string& text)
{
    std::string value = Trim(text);
    const std::size_t important = ImportantAt(value);
    return important == std::string::npos ? value : Trim(value.substr(0, important));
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

using Important = std::array<bool, kPropertyCount>;

// The font properties a style attribute or a rule declares, and which of
// them are declared "!important": the last declaration of a property
// counts, unless an earlier one is important and it is not, the font
// shorthand declaring all four; one CSS drops (no value, no font) counts
// for nothing, nor, as GIMP's renderer drops them, an important family or
// shorthand. CSS property names and keywords are ASCII case-insensitive.
Values StyleValues(const std::string& style, Important* important = nullptr)
{
    Values values;
    Important marked{};
    auto take = [&](std::size_t i, std::string value, bool isImportant)
    {
        if (isImportant || !marked[i])
        {
            values[i] = std::move(value);
            marked[i] = isImportant;
        }
    };
    for (const std::string& declaration : Declarations(style))
    {
        const std::size_t colon = declaration.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string name = Trim(declaration.substr(0, colon));
        const bool isImportant = IsImportant(declaration.substr(colon + 1));
        if (isImportant && (strcasecmp(name.c_str(), "font") == 0 || strcasecmp(name.c_str(), "font-family") == 0))
            continue;
        if (strcasecmp(name.c_str(), "font") == 0)
        {
            const std::string value = DeclaredValue(declaration.substr(colon + 1));
            Values shorthand;
            if (value.size() <= kMaxValueBytes && ReadFontShorthand(value, shorthand))
                for (std::size_t i = 0; i < kPropertyCount; ++i)
                    take(i, std::move(shorthand[i]), isImportant);
            continue;
        }
        for (std::size_t i = 0; i < kPropertyCount; ++i)
            if (strcasecmp(name.c_str(), kProperties[i].name) == 0)
            {
                std::string value = DeclaredValue(declaration.substr(colon + 1));
                if (value.size() <= kMaxValueBytes && !value.empty())
                    take(i, std::move(value), isImportant);
            }
    }
    if (important != nullptr)
        *important = marked;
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

// Each element is matched against the compounds that name its type, id or
// one of its classes (or any element), each check O(1) but for attribute
// tests, counted by their bytes, and the compounds of a :not(), each
// counted as one (see SSheetMatcher):
// a document's checks stay within this many (a few tenths of a second), and
// the matches its open elements hold within the second (8 bytes each); the
// text past either is passed over.
constexpr std::size_t kMaxMatchChecks = std::size_t{1} << 24;
constexpr std::size_t kMaxHeldMatches = std::size_t{1} << 20;
// An attribute test costs a check, and one more for each of these many
// bytes it compares (or puts in lower case), or searches, which take about
// as long at worst (a nanosecond a byte; glibc's substring search, linear,
// four or five).
constexpr std::size_t kBytesComparedPerCheck = 16;
constexpr std::size_t kBytesSearchedPerCheck = 4;

// A property's value a rule gives, and whether it is declared important.
struct SDeclared
{
    std::shared_ptr<const std::string> value;
    bool important = false;
};
using Declared = std::array<SDeclared, kPropertyCount>;

// The sheets @import rules name, as GIMP's renderer takes them: a file in
// the SVG's folder or one below it, named relative to the sheet that
// imports it, read as long as the sheets have room, however many; an
// import for some media only, of a path outside the folder, of another
// scheme or of anything but a regular file names nothing. A sheet met again
// (an import of itself) is not read twice.
class SSheetImports
{
public:
    // What looking an import up costs (its path resolved, the file opened),
    // counted as this many bytes of the sheets' room: however short the
    // files, the sheets' bytes bound the imports (4,096 at most).
    static constexpr std::size_t kBytesPerImport = 256;

    // folder: the SVG's; empty, no sheet is imported.
    explicit SSheetImports(const std::string& folder)
    {
        char* real = folder.empty() ? nullptr : ::realpath(folder.c_str(), nullptr);
        if (real != nullptr)
            mRoot = real;
        std::free(real);
    }

    // The text of the sheet an @import rule's prelude names, relative to
    // the folder of the sheet that holds it (empty: the SVG's), within
    // budget bytes; false for none. *folder becomes the imported sheet's.
    bool Read(const std::string& prelude, std::string& folder, std::size_t budget, std::string& text)
    {
        std::string name;
        if (mRoot.empty() || !ImportedName(prelude, name))
            return false;
        // A URL's path: no scheme, no absolute path, escapes undone.
        if (name.empty() || name.front() == '/' || name.find_first_of("?#") != std::string::npos || name.find("%00") != std::string::npos ||
            name.find(':') < name.find('/'))
            return false;
        char* unescaped = xmlURIUnescapeString(name.c_str(), static_cast<int>(name.size()), nullptr);
        const std::string path = unescaped != nullptr ? unescaped : "";
        xmlFree(unescaped);
        if (path.empty())
            return false;
        char* real = ::realpath(((folder.empty() ? mRoot : folder) + "/" + path).c_str(), nullptr);
        const std::string resolved = real != nullptr ? real : "";
        std::free(real);
        if (resolved.compare(0, mRoot.size() + 1, mRoot + "/") != 0 || !mImported.insert(resolved).second)
            return false;
        // A FIFO or a device is not waited on or read.
        const int fd = ::open(resolved.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return false;
        struct stat status{};
        const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
        text.clear();
        char buffer[1 << 14];
        for (ssize_t got = 0; regular && text.size() < budget &&
                              (got = ::read(fd, buffer, std::min(sizeof buffer, budget - text.size()))) > 0;)
            text.append(buffer, static_cast<std::size_t>(got));
        ::close(fd);
        folder = resolved.substr(0, resolved.rfind('/'));
        return regular;
    }

private:
    // The name "@import url(a.css)" or "@import 'a.css'" gives; false for
    // an import with media or supports conditions after it.
    static bool ImportedName(const std::string& prelude, std::string& name)
    {
        constexpr std::size_t kKeyword = std::strlen("@import");
        std::string rest = Trim(prelude.substr(kKeyword));
        if (rest.size() > 4 && strncasecmp(rest.c_str(), "url(", 4) == 0 && rest.back() == ')')
            rest = Trim(rest.substr(4, rest.size() - 5));
        if (rest.size() >= 2 && (rest.front() == '"' || rest.front() == '\'') && rest.back() == rest.front())
            rest = rest.substr(1, rest.size() - 2);
        else if (rest.find_first_of(" \t\r\n\f\"'()") != std::string::npos)
            return false;
        if (rest.find_first_of("\\\"'\n") != std::string::npos)
            return false;
        name = rest;
        return true;
    }

    std::string mRoot;
    std::set<std::string> mImported;
};

// The rules of an SVG's <style> sheets, as vector editors write them
// (".st0{font-family:'P052-Bold'}", "g.layer > text, #title.big{...}",
// "text[data-k]{...}"), and of the sheets they import, where they import
// them; rules of other selectors, and at-rules with the rules inside them,
// are passed over. Each selector is kept as its compounds, each compound
// listed under its key for SSheetMatcher.
class SStyleSheet
{
public:
    // folder: the SVG's, whose sheets @import may name; empty: none.
    explicit SStyleSheet(const std::string& folder = std::string()) : mImports(folder) {}

    // Reads the rules of a sheet's text, and of the sheets it imports where
    // it imports them, as long as the sheets have room. The sheets open
    // around the one read are kept on a stack of their own, not the call's:
    // imports chained thousands deep take no more than their bytes.
    void AddRules(const std::string& text)
    {
        struct SOpenSheet
        {
            std::string text;
            std::string folder;  // empty: the SVG's
            std::size_t at = 0;
        };
        std::vector<SOpenSheet> sheets{{text, std::string(), 0}};
        while (!sheets.empty() && mSelectors.size() < kMaxSheetRules)
        {
            SOpenSheet& sheet = sheets.back();
            const std::size_t open =
                sheet.at < sheet.text.size() ? CssFind(sheet.text, sheet.at, "{;}") : std::string::npos;
            if (open == std::string::npos)
            {
                sheets.pop_back();
                continue;
            }
            // The selectors hold no semicolon: one declaration's worth, its
            // comments made blanks.
            std::string prelude = Trim(Declarations(sheet.text.substr(sheet.at, open - sheet.at)).front());
            // The comment markers a sheet may hide in are no part of a selector.
            for (const char* marker : {"<!--", "-->"})
                while (prelude.compare(0, std::strlen(marker), marker) == 0)
                    prelude = Trim(prelude.substr(std::strlen(marker)));
            if (sheet.text[open] != '{')
            {
                // An at-rule without a block (@import, @charset), or a stray brace.
                sheet.at = open + 1;
                if (sheet.text[open] != ';' || strncasecmp(prelude.c_str(), "@import", std::strlen("@import")) != 0 ||
                    mImportedBytes + SSheetImports::kBytesPerImport >= kMaxSheetBytes)
                    continue;
                mImportedBytes += SSheetImports::kBytesPerImport;
                SOpenSheet imported{std::string(), sheet.folder, 0};
                if (mImports.Read(prelude, imported.folder, kMaxSheetBytes - mImportedBytes, imported.text))
                {
                    mImportedBytes += imported.text.size();
                    sheets.push_back(std::move(imported));
                }
                continue;
            }
            const std::size_t close = CssBlockEnd(sheet.text, open);
            if (close == std::string::npos)
            {
                sheets.pop_back();
                continue;
            }
            if (!prelude.empty() && prelude.front() != '@')
                AddRule(prelude, sheet.text.substr(open + 1, close - open - 1));
            sheet.at = close + 1;
        }
    }

    std::size_t RuleCount() const { return mSelectors.size(); }

    // A selector: its compounds' places, what it wins by (its specificity,
    // then its order) and its rule's declarations.
    struct SSelector
    {
        std::size_t first = 0;
        std::size_t count = 0;
        uint64_t rank = 0;
        std::shared_ptr<const Declared> declared;
    };

    std::size_t CompoundCount() const { return mCompounds.size(); }
    // Whether a compound tests attributes: elements' attributes are read then.
    bool HasAttributeTests() const { return mHasAttributeTests; }
    // Whether a compound asks what follows an element (its place from its
    // parent's end, or whether it is empty): the reader knows only once it
    // has read past it.
    bool AsksWhatFollows() const { return mAsksWhatFollows; }
    // Whether a compound is joined to the one before it as a sibling.
    bool JoinsSiblings() const { return mJoinsSiblings; }
    const SCompound& Compound(std::size_t at) const { return mCompounds[at]; }
    const SSelector& SelectorOf(std::size_t compound) const { return mSelectors[mSelectorOf[compound]]; }
    // The compounds listed under a key, or null.
    const std::vector<uint32_t>* Keyed(const std::string& key) const
    {
        const auto found = mByKey.find(key);
        return found == mByKey.end() ? nullptr : &found->second;
    }

private:
    void AddRule(const std::string& selectors, const std::string& block)
    {
        Important important{};
        Values values = StyleValues(block, &important);
        if (std::all_of(values.begin(), values.end(), [](const std::string& value) { return value.empty(); }))
            return;
        // One copy of the declarations, whatever the number of selectors sharing them.
        auto declared = std::make_shared<Declared>();
        for (std::size_t i = 0; i < kPropertyCount; ++i)
            if (!values[i].empty())
                (*declared)[i] = SDeclared{std::make_shared<const std::string>(std::move(values[i])), important[i]};
        std::vector<SCompound> compounds;
        // A comma in an attribute test's string or in a pseudo-class's
        // argument separates nothing.
        for (const std::string& selector : CssListItems(selectors))
        {
            if (mSelectors.size() >= kMaxSheetRules)
                break;
            if (!ReadSelector(selector, compounds))
                continue;
            // Specificity: ids, then classes, then types, each fewer than
            // kSpan (a selector's bytes); then the order of the selector.
            constexpr uint64_t kSpan = kMaxSelectorBytes + 1;
            SSpecificity specificity;
            for (const SCompound& compound : compounds)
                specificity.Add(SpecificityOf(compound));
            SSelector added;
            added.first = mCompounds.size();
            added.count = compounds.size();
            added.rank = ((specificity.ids * kSpan + specificity.classes) * kSpan + specificity.types) *
                             (kMaxSheetRules + 1) +
                         mSelectors.size();
            added.declared = declared;
            for (SCompound& compound : compounds)
            {
                Note(compound);
                mByKey[compound.Key()].push_back(static_cast<uint32_t>(mCompounds.size()));
                mSelectorOf.push_back(static_cast<uint32_t>(mSelectors.size()));
                mCompounds.push_back(std::move(compound));
            }
            mSelectors.push_back(std::move(added));
        }
    }

    // What the compound, and those of its :not()s (kMaxNegationDepth deep
    // at most), ask of the elements it is matched against.
    void Note(const SCompound& compound)
    {
        using EKind = SPseudoClass::EKind;
        mHasAttributeTests = mHasAttributeTests || !compound.attributes.empty();
        mJoinsSiblings = mJoinsSiblings || compound.JoinsASibling();
        for (const SPseudoClass& pseudo : compound.pseudoClasses)
        {
            for (const EKind asks : {EKind::kNthLastChild, EKind::kNthLastOfType, EKind::kOnlyChild,
                                     EKind::kOnlyOfType, EKind::kEmpty})
                mAsksWhatFollows = mAsksWhatFollows || pseudo.kind == asks;
            for (const SCompound& negated : pseudo.negated)
                Note(negated);
        }
    }

    SSheetImports mImports;
    std::size_t mImportedBytes = 0;
    std::vector<SSelector> mSelectors;
    bool mHasAttributeTests = false;
    bool mAsksWhatFollows = false;
    bool mJoinsSiblings = false;
    std::vector<SCompound> mCompounds;
    std::vector<uint32_t> mSelectorOf;
    std::unordered_map<std::string, std::vector<uint32_t>> mByKey;
};

// Where an element stands, for the pseudo-classes: its place among its
// parent's elements and among those of its name (from 1; 0: not counted),
// the same from the parent's end and whether it is empty (0, -1: not
// known), whether it is the root, and the language in force there (null:
// none).
struct SPlace
{
    std::uint64_t child = 0;
    std::uint64_t ofType = 0;
    std::uint64_t childFromEnd = 0;
    std::uint64_t ofTypeFromEnd = 0;
    int empty = -1;
    bool root = false;
    std::shared_ptr<const std::string> language;
};

// What a whole read found of an element: the elements it holds, whether it
// holds text, and, for the first element of its name its parent holds, how
// many of that name the parent holds.
struct SFound
{
    std::uint32_t children = 0;
    std::uint32_t ofName = 0;
    bool text = false;
};

// The places of the elements of one read, counted as the reader meets them
// (every element, so that two reads of a file count alike), and what
// follows each, which only a read to the end knows: a later read is given
// what the first one found.
class SSiblingPlaces
{
public:
    // Different names are counted among one parent's elements up to this
    // many, a few more than SVG has; elements of the names after them have
    // no place of their type.
    static constexpr std::size_t kMaxCountedNames = 256;
    // What follows is kept for this many elements (12 bytes each), far
    // more than a drawing holds; those after them have no place from the end.
    static constexpr std::size_t kMaxFoundElements = std::size_t{1} << 21;

    // earlier: what an earlier whole read found of each element, or null
    // (then this read finds it).
    explicit SSiblingPlaces(const std::vector<SFound>* earlier) : mEarlier(earlier) {}

    // The next element's place but for its language, at depth.
    SPlace Enter(const xmlNode* node, int depth)
    {
        SPlace place;
        if (depth < 0)
            return place;
        mParents.resize(static_cast<std::size_t>(depth) + 1);
        mOpen.resize(static_cast<std::size_t>(depth));
        const std::size_t index = mIndex++;
        mOpen.push_back(index);
        SChildren& children = mParents.back();
        const std::size_t parent = depth > 0 ? mOpen[static_cast<std::size_t>(depth) - 1] : kNone;
        place.child = ++children.count;
        place.root = depth == 0;
        SOfName* ofName = nullptr;
        // Names are the reader's dictionary's, one pointer for each name.
        if (node->doc != nullptr && node->doc->dict != nullptr && xmlDictOwns(node->doc->dict, node->name) == 1)
        {
            const auto counted = children.ofType.find(node->name);
            if (counted != children.ofType.end())
                ofName = &counted->second;
            else if (children.ofType.size() < kMaxCountedNames)
                ofName = &(children.ofType[node->name] = SOfName{0, index});
            if (ofName != nullptr)
                place.ofType = ++ofName->count;
        }
        if (mEarlier == nullptr)
        {
            if (index < kMaxFoundElements)
                mFound.emplace_back();
            if (parent < mFound.size())
                ++mFound[parent].children;
            if (ofName != nullptr && ofName->first < mFound.size())
                ++mFound[ofName->first].ofName;
            return place;
        }
        const std::vector<SFound>& found = *mEarlier;
        if (index < found.size())
            place.empty = found[index].children == 0 && !found[index].text ? 1 : 0;
        if (depth == 0)
            place.childFromEnd = 1;
        else if (parent < found.size() && found[parent].children >= place.child)
            place.childFromEnd = found[parent].children - place.child + 1;
        if (ofName != nullptr && ofName->first < found.size() && found[ofName->first].ofName >= place.ofType)
            place.ofTypeFromEnd = found[ofName->first].ofName - place.ofType + 1;
        return place;
    }

    // Text (or an entity reference) at depth: its element is not empty.
    void Text(int depth)
    {
        if (mEarlier == nullptr && depth > 0 && static_cast<std::size_t>(depth) <= mOpen.size() &&
            mOpen[static_cast<std::size_t>(depth) - 1] < mFound.size())
            mFound[mOpen[static_cast<std::size_t>(depth) - 1]].text = true;
    }

    // What this read found of each element, meaningful once the read went
    // to the document's end.
    std::vector<SFound> TakeFound() { return std::move(mFound); }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    struct SOfName
    {
        std::uint64_t count = 0;
        std::size_t first = 0;  // the index of the first of the name
    };
    // The elements met so far of one open element.
    struct SChildren
    {
        std::uint64_t count = 0;
        std::unordered_map<const xmlChar*, SOfName> ofType;
    };

    const std::vector<SFound>* mEarlier;
    std::vector<SFound> mFound;
    std::size_t mIndex = 0;
    // By depth: the open elements' indices, and their children (the root's at 0).
    std::vector<std::size_t> mOpen;
    std::vector<SChildren> mParents;
};

// The language an element's xml:lang gives it, else the one in force around
// it; an empty value says the language is not known. (GIMP's renderer reads
// no lang attribute of no namespace.)
std::shared_ptr<const std::string> LanguageOf(const xmlNode* node, std::shared_ptr<const std::string> around)
{
    for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next)
    {
        std::string value;
        if (attribute->ns == nullptr || attribute->ns->href == nullptr ||
            std::strcmp(reinterpret_cast<const char*>(attribute->name), "lang") != 0 ||
            std::strcmp(reinterpret_cast<const char*>(attribute->ns->href),
                        reinterpret_cast<const char*>(XML_XML_NAMESPACE)) != 0 ||
            !GimpXmlAttribute::Text(attribute, kMaxValueBytes, value))
            continue;
        value = LowerCase(Trim(value));
        return value.empty() ? nullptr : std::make_shared<const std::string>(std::move(value));
    }
    return around;
}

// An <a> element with a link (href, or xlink:href), as :link matches it.
bool IsLink(const xmlNode* node)
{
    if (std::strcmp(reinterpret_cast<const char*>(node->name), "a") != 0)
        return false;
    for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next)
        if (std::strcmp(reinterpret_cast<const char*>(attribute->name), "href") == 0 &&
            (attribute->ns == nullptr ||
             (attribute->ns->href != nullptr && xmlStrEqual(attribute->ns->href, kXlinkNamespace))))
            return true;
    return false;
}

// Whether an element matches a compound or a selector: a test this reader
// cannot decide may hold, and a match that rests on one may be none.
enum class EMatch
{
    kNo,
    kMaybe,
    kYes,
};

// A drawing reuses a few symbols, each a few times, and a sheet has few
// rules that may match an element: an element's variants past these many
// give nothing more.
constexpr std::size_t kMaxVariants = 32;

// A cascade the sheet gives an element: for each property the declaration
// that wins it (null: none) and its rank.
struct SCascade
{
    std::array<const SDeclared*, kPropertyCount> chosen{};
    std::array<uint64_t, kPropertyCount> rank{};

    // Takes a rule's declarations where they win: important first, then the rank.
    void Take(const Declared& declared, uint64_t selectorRank)
    {
        // Above every rank a selector has.
        constexpr uint64_t kImportant = uint64_t{1} << 62;
        for (std::size_t p = 0; p < kPropertyCount; ++p)
        {
            const uint64_t ranked = selectorRank + (declared[p].important ? kImportant : 0);
            if (declared[p].value && (chosen[p] == nullptr || ranked > rank[p]))
            {
                chosen[p] = &declared[p];
                rank[p] = ranked;
            }
        }
    }
};
// What the sheet gives an element: the cascade of the rules that surely
// match it first, then those with each rule that may match it over them,
// in turn (kMaxVariants at most, each different).
using Cascades = std::vector<SCascade>;

// The sheet's rules matched against the elements of one read of the
// document, met in document order. Matching needs no walk up the
// ancestors: for each compound the matcher keeps the depth of the deepest
// open element that matched it with everything to its left matched too
// (as a descendant or child, as the combinators ask), restored as elements
// close, and the place of the last of the current element's earlier
// siblings that did, restored as their parent closes. An element is checked
// only against the compounds listed under its keys (a compound of attribute
// tests alone is listed under its type, or under "*"), and a compound after
// the first matches when the one before it holds for an open ancestor (any
// depth), for the parent (the depth above), for an earlier sibling or the
// one just before: one look-up. Work is then linear in the document, times at most
// the compounds sharing a key, and kMaxMatchChecks caps it, attribute tests
// counted by the bytes they compare. Each compound's state is kept twice:
// for the elements that surely match it, and for those that may.
class SSheetMatcher
{
public:
    explicit SSheetMatcher(const SStyleSheet& sheet) : mSheet(sheet) {}

    bool Exhausted() const { return mChecks > kMaxMatchChecks || mHeld > kMaxHeldMatches; }

    // The rules the sheet gives the element at depth. Call for the
    // elements in document order; hasChildren: whether the element may hold
    // others; place: where it stands.
    Cascades Enter(const xmlNode* node, int depth, bool hasChildren, const SPlace& place)
    {
        Cascades ruled(1);
        Unwind(depth);
        if (mSheet.CompoundCount() == 0 || Exhausted())
            return ruled;
        mDeepest.resize(mSheet.CompoundCount(), SDeepest{});
        ReadKeys(node);
        std::vector<std::pair<uint32_t, EMatch>> matched;
        std::vector<std::pair<uint32_t, EMatch>> siblingMatched;
        std::vector<const SStyleSheet::SSelector*> undecided;
        for (const std::string& key : mKeys)
        {
            const std::vector<uint32_t>* compounds = mSheet.Keyed(key);
            for (std::size_t i = 0; compounds != nullptr && i < compounds->size(); ++i)
            {
                if (++mChecks > kMaxMatchChecks)
                    return ruled;
                const uint32_t at = (*compounds)[i];
                const SCompound& compound = mSheet.Compound(at);
                const SStyleSheet::SSelector& selector = mSheet.SelectorOf(at);
                EMatch match = Matches(compound, node, place);
                if (match == EMatch::kNo || mChecks > kMaxMatchChecks)
                    continue;
                if (at != selector.first)
                    match = std::min(match, JoinedToThePrevious(compound, at, depth, place));
                if (match == EMatch::kNo)
                    continue;
                if (at + 1 < selector.first + selector.count)
                {
                    // Before a descendant combinator, an ancestor's match
                    // is as good as the element's.
                    const SCompound& next = mSheet.Compound(at + 1);
                    if (next.JoinsASibling())
                        siblingMatched.emplace_back(at, match);
                    else if (next.combinator == SCompound::ECombinator::kChild || mDeepest[at].maybe < 0 ||
                             (match == EMatch::kYes && mDeepest[at].surely < 0))
                        matched.emplace_back(at, match);
                    continue;
                }
                if (match == EMatch::kYes)
                    ruled.front().Take(*selector.declared, selector.rank);
                else
                    undecided.push_back(&selector);
            }
        }
        // What the element matched holds for its descendants only, from the
        // time they are met: the element is no ancestor of itself.
        if (hasChildren && !matched.empty())
        {
            mOpen.resize(static_cast<std::size_t>(depth) + 1);
            mHeld += matched.size();
            for (const auto& [at, match] : matched)
            {
                mOpen[static_cast<std::size_t>(depth)].push_back({at, mDeepest[at]});
                mDeepest[at].maybe = depth;
                if (match == EMatch::kYes)
                    mDeepest[at].surely = depth;
            }
        }
        // What it matched as a sibling holds for its parent's later elements.
        if (!siblingMatched.empty() && depth >= 0)
        {
            mSiblings.resize(mSheet.CompoundCount());
            mSiblingScopes.resize(static_cast<std::size_t>(depth) + 1);
            mHeld += siblingMatched.size();
            for (const auto& [at, match] : siblingMatched)
            {
                mSiblingScopes[static_cast<std::size_t>(depth)].push_back({at, mSiblings[at]});
                mSiblings[at].maybe = SSibling{depth, place.child};
                if (match == EMatch::kYes)
                    mSiblings[at].surely = SSibling{depth, place.child};
            }
        }
        AddUndecided(undecided, ruled);
        return ruled;
    }

private:
    // The cascades with each rule that may match over those before it, in
    // the rules' order; each cascade tried costs a check, and one more for
    // each of kCascadesPerCheck it is compared with.
    void AddUndecided(const std::vector<const SStyleSheet::SSelector*>& undecided, Cascades& cascades)
    {
        constexpr std::size_t kCascadesPerCheck = 8;
        for (const SStyleSheet::SSelector* selector : undecided)
            for (std::size_t i = 0, count = cascades.size(); i < count && cascades.size() < kMaxVariants; ++i)
            {
                if ((mChecks += 1 + cascades.size() / kCascadesPerCheck) > kMaxMatchChecks)
                    return;
                SCascade with = cascades[i];
                with.Take(*selector->declared, selector->rank);
                if (std::none_of(cascades.begin(), cascades.end(),
                                 [&](const SCascade& kept) { return kept.chosen == with.chosen; }))
                    cascades.push_back(with);
            }
    }

    // The depth of the deepest open element that matched a compound with
    // everything to its left, surely and surely or maybe (-1: none).
    struct SDeepest
    {
        int surely = -1;
        int maybe = -1;
    };
    struct SUndo
    {
        uint32_t compound;
        SDeepest deepest;
    };
    // The last sibling that matched a compound: its depth (-1: none) and
    // place among its parent's elements.
    struct SSibling
    {
        int depth = -1;
        std::uint64_t child = 0;
    };
    struct SSiblings
    {
        SSibling surely;
        SSibling maybe;
    };
    struct SSiblingUndo
    {
        uint32_t compound;
        SSiblings sibling;
    };

    // Closes the elements at depth and below: what they matched no longer
    // holds, nor what the children of those below matched as siblings.
    void Unwind(int depth)
    {
        while (mOpen.size() > static_cast<std::size_t>(std::max(depth, 0)))
        {
            for (auto undo = mOpen.back().rbegin(); undo != mOpen.back().rend(); ++undo)
                mDeepest[undo->compound] = undo->deepest;
            mHeld -= mOpen.back().size();
            mOpen.pop_back();
        }
        while (mSiblingScopes.size() > static_cast<std::size_t>(std::max(depth, 0)) + 1)
        {
            for (auto undo = mSiblingScopes.back().rbegin(); undo != mSiblingScopes.back().rend(); ++undo)
                mSiblings[undo->compound] = undo->sibling;
            mHeld -= mSiblingScopes.back().size();
            mSiblingScopes.pop_back();
        }
    }

    // Whether the compound before the one at at, matched with everything to
    // its left, holds for what the combinator joins the element at depth to.
    EMatch JoinedToThePrevious(const SCompound& compound, uint32_t at, int depth, const SPlace& place) const
    {
        using ECombinator = SCompound::ECombinator;
        auto joined = [&](int deepest, const SSibling* sibling)
        {
            switch (compound.combinator)
            {
                case ECombinator::kDescendant:
                    return deepest >= 0;
                case ECombinator::kChild:
                    return deepest == depth - 1;
                case ECombinator::kNextSibling:
                    return sibling != nullptr && sibling->depth == depth && sibling->child + 1 == place.child;
                case ECombinator::kLaterSibling:
                    return sibling != nullptr && sibling->depth == depth;
            }
            return false;
        };
        const SSiblings* siblings = at - 1 < mSiblings.size() ? &mSiblings[at - 1] : nullptr;
        if (joined(mDeepest[at - 1].surely, siblings != nullptr ? &siblings->surely : nullptr))
            return EMatch::kYes;
        return joined(mDeepest[at - 1].maybe, siblings != nullptr ? &siblings->maybe : nullptr) ? EMatch::kMaybe
                                                                                                : EMatch::kNo;
    }

    // An attribute of the element, for the sheet's attribute tests: its
    // value unless it was not read (too long, or holding an entity
    // reference), and that value in lower case once a test asked for it.
    struct SAttribute
    {
        std::string name;
        bool read = false;
        std::string value;
        bool lowered = false;
        std::string lowerValue;
    };

    // The element's id, classes and type, and "*": each key once; and its
    // attributes of no namespace, when the sheet tests attributes.
    void ReadKeys(const xmlNode* node)
    {
        mKeys.clear();
        mId.clear();
        mClasses.clear();
        mAttributes.clear();
        mKeys.push_back(reinterpret_cast<const char*>(node->name));
        mKeys.push_back("*");
        std::string text;
        for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next)
        {
            const char* name = reinterpret_cast<const char*>(attribute->name);
            if (attribute->ns != nullptr)
                continue;
            const bool read = GimpXmlAttribute::Text(attribute, kMaxValueBytes, text);
            if (mSheet.HasAttributeTests())
            {
                SAttribute& kept = mAttributes.emplace_back();
                kept.name = name;
                kept.read = read;
                if (read)
                    kept.value = text;
            }
            if (!read)
                continue;
            if (std::strcmp(name, "id") == 0)
                mId = Trim(text);
            else if (std::strcmp(name, "class") == 0)
                for (std::size_t at = text.find_first_not_of(" \t\r\n"); at != std::string::npos;)
                {
                    const std::size_t end = std::min(text.find_first_of(" \t\r\n", at), text.size());
                    mClasses.push_back(text.substr(at, end - at));
                    at = text.find_first_not_of(" \t\r\n", end);
                }
        }
        std::sort(mAttributes.begin(), mAttributes.end(),
                  [](const SAttribute& a, const SAttribute& b) { return a.name < b.name; });
        std::sort(mClasses.begin(), mClasses.end());
        mClasses.erase(std::unique(mClasses.begin(), mClasses.end()), mClasses.end());
        if (!mId.empty())
            mKeys.push_back("#" + mId);
        for (const std::string& name : mClasses)
            mKeys.push_back("." + name);
    }

    // Whether the element matches the compound; its attribute tests are
    // counted in the checks by the bytes they compare.
    EMatch Matches(const SCompound& compound, const xmlNode* node, const SPlace& place)
    {
        if (!compound.type.empty() && compound.type != reinterpret_cast<const char*>(node->name))
            return EMatch::kNo;
        if (!compound.id.empty() && compound.id != mId)
            return EMatch::kNo;
        for (const std::string& name : compound.classes)
            if (!std::binary_search(mClasses.begin(), mClasses.end(), name))
                return EMatch::kNo;
        for (const SAttributeTest& test : compound.attributes)
            if (!Passes(test))
                return EMatch::kNo;
        EMatch match = EMatch::kYes;
        for (const SPseudoClass& pseudo : compound.pseudoClasses)
            if ((match = std::min(match, Holds(pseudo, node, place))) == EMatch::kNo)
                break;
        return match;
    }

    // Whether index is An+B for some n from 0.
    static bool IsNth(std::int64_t a, std::int64_t b, std::uint64_t index)
    {
        if (index == 0)
            return false;
        const std::int64_t offset = static_cast<std::int64_t>(index) - b;
        return a == 0 ? offset == 0 : offset % a == 0 && offset / a >= 0;
    }

    // A pseudo-class's test; each compound of a ":not()" costs a check.
    EMatch Holds(const SPseudoClass& pseudo, const xmlNode* node, const SPlace& place)
    {
        using EKind = SPseudoClass::EKind;
        if (pseudo.kind == EKind::kUndecided)
            return EMatch::kMaybe;
        if (pseudo.kind == EKind::kNot)
        {
            // Of an argument of compounds before its last, only the last is
            // tested here: the element that matches it may match the whole.
            EMatch holds = EMatch::kYes;
            for (std::size_t i = 0; i < pseudo.negated.size(); ++i)
            {
                if (++mChecks > kMaxMatchChecks)
                    return EMatch::kNo;
                EMatch negated = Matches(pseudo.negated[i], node, place);
                if (negated == EMatch::kYes && pseudo.negatedInContext[i])
                    negated = EMatch::kMaybe;
                if (negated == EMatch::kYes)
                    return EMatch::kNo;
                if (negated == EMatch::kMaybe)
                    holds = EMatch::kMaybe;
            }
            return holds;
        }
        return Decided(pseudo, node, place) ? EMatch::kYes : EMatch::kNo;
    }

    // The test of a pseudo-class this reader decides.
    static bool Decided(const SPseudoClass& pseudo, const xmlNode* node, const SPlace& place)
    {
        using EKind = SPseudoClass::EKind;
        switch (pseudo.kind)
        {
            case EKind::kNthChild:
                return IsNth(pseudo.a, pseudo.b, place.child);
            case EKind::kNthOfType:
                return IsNth(pseudo.a, pseudo.b, place.ofType);
            case EKind::kNthLastChild:
                return IsNth(pseudo.a, pseudo.b, place.childFromEnd);
            case EKind::kNthLastOfType:
                return IsNth(pseudo.a, pseudo.b, place.ofTypeFromEnd);
            case EKind::kOnlyChild:
                return place.child == 1 && place.childFromEnd == 1;
            case EKind::kOnlyOfType:
                return place.ofType == 1 && place.ofTypeFromEnd == 1;
            case EKind::kEmpty:
                return place.empty == 1;
            case EKind::kRoot:
                return place.root;
            case EKind::kLang:
                // A language range matches the language and its subtags ("de" matches "de-CH").
                return place.language != nullptr &&
                       std::any_of(pseudo.languages.begin(), pseudo.languages.end(),
                                   [&](const std::string& range)
                                   {
                                       const std::string& language = *place.language;
                                       return language.compare(0, range.size(), range) == 0 &&
                                              (language.size() == range.size() || language[range.size()] == '-');
                                   });
            case EKind::kLink:
                return IsLink(node);
            case EKind::kNot:
            case EKind::kUndecided:
                break;
        }
        return false;
    }

    bool Passes(const SAttributeTest& test)
    {
        using EOperator = SAttributeTest::EOperator;
        ++mChecks;
        const auto found = std::lower_bound(mAttributes.begin(), mAttributes.end(), test.name,
                                            [](const SAttribute& attribute, const std::string& name)
                                            { return attribute.name < name; });
        if (found == mAttributes.end() || found->name != test.name)
            return false;
        if (test.op == EOperator::kPresent)
            return true;
        if (!found->read)
            return false;
        if (test.ignoreCase && !found->lowered)
        {
            mChecks += found->value.size() / kBytesComparedPerCheck;
            found->lowerValue = LowerCase(found->value);
            found->lowered = true;
        }
        const std::string& value = test.ignoreCase ? found->lowerValue : found->value;
        const std::string& wanted = test.value;
        mChecks += (value.size() + wanted.size()) /
                   (test.op == EOperator::kSubstring ? kBytesSearchedPerCheck : kBytesComparedPerCheck);
        switch (test.op)
        {
            case EOperator::kEquals:
                return value == wanted;
            case EOperator::kIncludes:
                if (wanted.empty() || wanted.find_first_of(kCssBlanks) != std::string::npos)
                    return false;
                for (std::size_t at = value.find_first_not_of(kCssBlanks); at != std::string::npos;)
                {
                    const std::size_t end = std::min(value.find_first_of(kCssBlanks, at), value.size());
                    if (value.compare(at, end - at, wanted) == 0)
                        return true;
                    at = value.find_first_not_of(kCssBlanks, end);
                }
                return false;
            case EOperator::kDashMatch:
                return value.compare(0, wanted.size(), wanted) == 0 &&
                       (value.size() == wanted.size() || value[wanted.size()] == '-');
            case EOperator::kPrefix:
                return !wanted.empty() && value.compare(0, wanted.size(), wanted) == 0;
            case EOperator::kSuffix:
                return !wanted.empty() && value.size() >= wanted.size() &&
                       value.compare(value.size() - wanted.size(), wanted.size(), wanted) == 0;
            case EOperator::kSubstring:
                // glibc's memmem takes time linear in both (two-way matching).
                return !wanted.empty() && ::memmem(value.data(), value.size(), wanted.data(), wanted.size()) != nullptr;
            case EOperator::kPresent:
                break;
        }
        return true;
    }

    const SStyleSheet& mSheet;
    // Per compound, the depth of the deepest open element it holds for.
    std::vector<SDeepest> mDeepest;
    // Per open depth, what its element changed in mDeepest.
    std::vector<std::vector<SUndo>> mOpen;
    // Per compound, the last sibling of the open elements' children that
    // matched it; per depth, what the siblings there changed in it.
    std::vector<SSiblings> mSiblings;
    std::vector<std::vector<SSiblingUndo>> mSiblingScopes;
    std::size_t mChecks = 0;
    std::size_t mHeld = 0;  // entries of mOpen
    std::vector<std::string> mKeys;
    std::string mId;
    std::vector<std::string> mClasses;
    std::vector<SAttribute> mAttributes;  // by name
};

// The values in force at an element: first as the document nests it, then
// as each <use> that draws it, or an element around it, gives them, and
// as each rule that may match it or an element around it gives them.
using Variants = std::vector<Inherited>;

bool SameValues(const Inherited& a, const Inherited& b)
{
    for (std::size_t i = 0; i < kPropertyCount; ++i)
        if (a[i] != b[i] && (!a[i] || !b[i] || *a[i] != *b[i]))
            return false;
    return true;
}

// Adds the variants variants lacks, up to kMaxVariants.
void MergeVariants(Variants& variants, const Variants& more)
{
    for (const Inherited& values : more)
        if (variants.size() < kMaxVariants &&
            std::none_of(variants.begin(), variants.end(),
                         [&](const Inherited& kept) { return SameValues(kept, values); }))
            variants.push_back(values);
}

// The element's own declarations: its style attribute's, which of those
// are important, and its presentation attributes' (of no namespace, as
// SVG's are).
class SOwnDeclarations
{
public:
    explicit SOwnDeclarations(const xmlNode* node)
    {
        std::string text;
        for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next)
        {
            if (attribute->ns != nullptr)
                continue;
            const char* name = reinterpret_cast<const char*>(attribute->name);
            if (std::strcmp(name, "style") == 0)
            {
                if (GimpXmlAttribute::Text(attribute, kMaxStyleBytes, text))
                    mStyle = StyleValues(text, &mImportant);
                continue;
            }
            for (std::size_t i = 0; i < kPropertyCount; ++i)
                if (std::strcmp(name, kProperties[i].name) == 0 &&
                    GimpXmlAttribute::Text(attribute, kMaxValueBytes, text))
                    mAttributes[i] = Trim(text);
        }
    }

    // The element's own values with the sheet's, in CSS's cascade: an
    // important declaration of the style attribute, then of the sheet,
    // then the style attribute's others, the sheet's others, and the
    // presentation attribute.
    Values With(const std::array<const SDeclared*, kPropertyCount>& ruled) const
    {
        Values values = mStyle;
        for (std::size_t i = 0; i < kPropertyCount; ++i)
        {
            const bool sheetFirst = ruled[i] != nullptr && (ruled[i]->important ? !mImportant[i] : values[i].empty());
            if (sheetFirst)
                values[i] = *ruled[i]->value;
            else if (values[i].empty())
                values[i] = mAttributes[i];
        }
        return values;
    }

private:
    Values mAttributes;
    Values mStyle;
    Important mImportant{};
};

// The element's own values over each variant of those around it, in each
// cascade the sheet may give it; "inherit" and nothing keep the value
// around the element.
void Apply(const xmlNode* node, const Cascades& cascades, Variants& variants)
{
    const SOwnDeclarations own(node);
    auto over = [&](Values values, Variants& drawn)
    {
        for (std::size_t i = 0; i < kPropertyCount; ++i)
            if (!values[i].empty() && strcasecmp(values[i].c_str(), "inherit") != 0)
            {
                const auto value = std::make_shared<const std::string>(std::move(values[i]));
                for (Inherited& inherited : drawn)
                    inherited[i] = value;
            }
    };
    if (cascades.size() == 1)
    {
        over(own.With(cascades.front().chosen), variants);
        return;
    }
    // The variants of all cascades are kMaxVariants at most: past as many
    // cascades as give that many, the rest give nothing more.
    Variants all = variants;
    over(own.With(cascades.front().chosen), all);
    const std::size_t most = std::max<std::size_t>(1, kMaxVariants / std::max<std::size_t>(1, variants.size()));
    for (std::size_t i = 1; i < cascades.size() && i < most && all.size() < kMaxVariants; ++i)
    {
        Variants drawn = variants;
        over(own.With(cascades[i].chosen), drawn);
        MergeVariants(all, drawn);
    }
    variants = std::move(all);
}

// What the <use> elements of a read give the elements they draw (named by
// "#id" in href or xlink:href): the values in force at each use, each
// variant of them. GIMP's renderer draws the element with those around it
// instead of its own parent's, wherever in the file the two stand.
class SUseContexts
{
public:
    // A drawing reuses a few symbols, each a few times: the uses past these
    // (and past kMaxVariants of one element) give nothing more.
    static constexpr std::size_t kMaxContexts = 1024;

    bool Empty() const { return mById.empty(); }

    void Add(const std::string& id, const Variants& variants)
    {
        for (const Inherited& values : variants)
        {
            if (mCount >= kMaxContexts)
                return;
            Variants& kept = mById[id];
            const std::size_t before = kept.size();
            MergeVariants(kept, {values});
            mCount += kept.size() - before;
        }
    }

    // The contexts the uses give the element of that id, or null.
    const Variants* Of(const std::string& id) const
    {
        const auto found = mById.find(id);
        return found == mById.end() ? nullptr : &found->second;
    }

    // The same uses, each element they draw given every context any of them
    // gives (kMaxVariants at most): for uses of uses chained deeper than
    // the reads follow, whose contexts reach the elements at the chain's
    // end only through those before them. A face too many is harmless.
    SUseContexts Pooled() const
    {
        // In the order of the ids, so that a file gives its fonts in one order.
        std::vector<const std::string*> ids;
        for (const auto& entry : mById)
            ids.push_back(&entry.first);
        std::sort(ids.begin(), ids.end(), [](const std::string* a, const std::string* b) { return *a < *b; });
        Variants pool;
        for (const std::string* id : ids)
            MergeVariants(pool, mById.at(*id));
        SUseContexts pooled;
        for (const auto& [id, variants] : mById)
        {
            Variants& kept = pooled.mById[id] = variants;
            MergeVariants(kept, pool);
            pooled.mCount += kept.size();
        }
        return pooled;
    }

    bool operator==(const SUseContexts& other) const
    {
        if (mCount != other.mCount || mById.size() != other.mById.size())
            return false;
        for (const auto& [id, variants] : mById)
        {
            const Variants* theirs = other.Of(id);
            if (theirs == nullptr || theirs->size() != variants.size())
                return false;
            for (const Inherited& values : variants)
                if (std::none_of(theirs->begin(), theirs->end(),
                                 [&](const Inherited& their) { return SameValues(values, their); }))
                    return false;
        }
        return true;
    }

private:
    std::unordered_map<std::string, Variants> mById;
    std::size_t mCount = 0;
};

// The value of the element's attribute of that name and namespace (none:
// null), or empty.
std::string AttributeValue(const xmlNode* node, const char* name, const xmlChar* ns = nullptr)
{
    std::string value;
    for (const xmlAttr* attribute = node->properties; attribute != nullptr; attribute = attribute->next)
        if (std::strcmp(reinterpret_cast<const char*>(attribute->name), name) == 0 &&
            (ns == nullptr ? attribute->ns == nullptr
                           : attribute->ns != nullptr && attribute->ns->href != nullptr &&
                                 xmlStrEqual(attribute->ns->href, ns)) &&
            GimpXmlAttribute::Text(attribute, kMaxValueBytes, value))
            return Trim(value);
    return std::string();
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

// The ids of the elements in this file a <use> element draws, as href and
// xlink:href name them ("#id").
std::vector<std::string> UsedIds(const xmlNode* node)
{
    std::vector<std::string> ids;
    if (std::strcmp(reinterpret_cast<const char*>(node->name), "use") != 0 || !IsSvgElement(node))
        return ids;
    for (const xmlChar* ns : {static_cast<const xmlChar*>(nullptr), kXlinkNamespace})
    {
        const std::string href = AttributeValue(node, "href", ns);
        if (href.size() > 1 && href.front() == '#')
            ids.push_back(href.substr(1));
    }
    return ids;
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
            return GimpXmlAttribute::Text(attribute, kMaxValueBytes, type) &&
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

// The values around an element: its parent's (none: the root's), and the
// contexts the uses that draw it give.
Variants AroundValues(const xmlNode* node, const Variants* parent, const SUseContexts& uses)
{
    Variants values = parent != nullptr ? *parent : Variants{Inherited()};
    if (!uses.Empty())
        if (const Variants* drawn = uses.Of(AttributeValue(node, "id")))
            MergeVariants(values, *drawn);
    return values;
}

// The elements open around the reader's node, outermost first, entered
// again once a sheet added rules: what the rules give them, and what they
// match for the rules' later compounds, holds for the text after the sheet.
void EnterAncestorsAgain(xmlTextReader* reader, SSheetMatcher& matcher, std::vector<Variants>& open,
                         const std::vector<SPlace>& places, const SUseContexts& uses)
{
    const int depth = xmlTextReaderDepth(reader);
    const xmlNode* at = xmlTextReaderCurrentNode(reader);
    if (at == nullptr || depth <= 0 || depth > kMaxDepth || open.size() < static_cast<std::size_t>(depth) ||
        places.size() < open.size())
        return;
    std::vector<const xmlNode*> ancestors(static_cast<std::size_t>(depth));
    for (int d = depth - 1; d >= 0; --d)
    {
        at = at->parent;
        if (at == nullptr || at->type != XML_ELEMENT_NODE)
            return;
        ancestors[static_cast<std::size_t>(d)] = at;
    }
    for (std::size_t d = 0; d < ancestors.size(); ++d)
    {
        Variants values = AroundValues(ancestors[d], d > 0 ? &open[d - 1] : nullptr, uses);
        Apply(ancestors[d], matcher.Enter(ancestors[d], static_cast<int>(d), true, places[d]), values);
        open[d] = std::move(values);
    }
}

// The XMP packet's root in an SVG's <metadata>, where SVG keeps it.
bool IsMetadataPacket(const xmlNode* node)
{
    const xmlNode* parent = node->parent;
    return GimpSvgXmpPacket::IsPacketElement(node) && parent != nullptr && parent->type == XML_ELEMENT_NODE &&
           std::strcmp(reinterpret_cast<const char*>(parent->name), "metadata") == 0 && IsSvgElement(parent);
}

// Reads the document as a stream, keeping only the values in force on the
// path to the current element, and, when gathering, adding the rules of
// its style sheets to sheet; *lateSheet tells whether rules were added
// after elements that they may style, *whole whether the read went to the
// end. The elements drawn by uses get the contexts uses holds (an earlier
// read's), and usesFound those of this read's uses. The first XMP packet of
// the metadata is copied to packet when given (and passed over in the same
// way when not, so that every read meets the same elements). False when it
// does not parse.
bool ReadFonts(int fd, SStyleSheet& sheet, bool gathering, SFontList& fonts, bool* lateSheet,
               SSiblingPlaces& siblings, std::string* packet, bool* whole, const SUseContexts& uses,
               SUseContexts& usesFound)
{
    std::unique_ptr<xmlTextReader, SReaderDeleter> reader(
        xmlReaderForFd(fd, nullptr, nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!reader)
        return false;
    // open[d], places[d]: the values in force inside the open element at
    // depth d, and where it stands.
    std::vector<Variants> open;
    std::vector<SPlace> places;
    SSheetText sheetText;
    SSheetMatcher matcher(sheet);
    bool textMet = false;
    bool packetMet = false;
    int result = 0;
    while (!fonts.IsFull() && !matcher.Exhausted() && (result = xmlTextReaderRead(reader.get())) == 1)
    {
        const int type = xmlTextReaderNodeType(reader.get());
        const int depth = xmlTextReaderDepth(reader.get());
        const xmlNode* node = xmlTextReaderCurrentNode(reader.get());
        SPlace place;
        if (type == XML_READER_TYPE_ELEMENT && node != nullptr)
            place = siblings.Enter(node, depth);
        else if (type == XML_READER_TYPE_TEXT || type == XML_READER_TYPE_CDATA ||
                 type == XML_READER_TYPE_WHITESPACE || type == XML_READER_TYPE_SIGNIFICANT_WHITESPACE ||
                 type == XML_READER_TYPE_ENTITY_REFERENCE)
            siblings.Text(depth);
        const std::size_t rules = sheet.RuleCount();
        const bool taken = sheetText.Takes(reader.get(), sheet);
        if (sheet.RuleCount() != rules)
        {
            // Siblings already closed are not entered again.
            *lateSheet = *lateSheet || textMet || sheet.JoinsSiblings();
            EnterAncestorsAgain(reader.get(), matcher, open, places, uses);
        }
        if (taken || type != XML_READER_TYPE_ELEMENT)
            continue;
        if (depth < 0 || depth > kMaxDepth || open.size() < static_cast<std::size_t>(depth) || node == nullptr)
            continue;
        open.resize(static_cast<std::size_t>(depth));
        places.resize(static_cast<std::size_t>(depth));
        place.language = LanguageOf(node, depth > 0 ? places.back().language : nullptr);
        if (!packetMet && IsMetadataPacket(node))
        {
            packetMet = true;
            std::string passed;
            if (!GimpSvgXmpPacket::Copy(reader.get(), packet != nullptr ? *packet : passed))
                return false;
            continue;
        }
        if (IsStyleSheet(node))
        {
            if (gathering && !xmlTextReaderIsEmptyElement(reader.get()))
                sheetText.Begin(depth);
            continue;
        }
        const bool hasChildren = !xmlTextReaderIsEmptyElement(reader.get());
        Variants values = AroundValues(node, depth > 0 ? &open.back() : nullptr, uses);
        Apply(node, matcher.Enter(node, depth, hasChildren, place), values);
        for (const std::string& id : UsedIds(node))
            usesFound.Add(id, values);
        if (IsTextElement(node))
        {
            textMet = true;
            for (const Inherited& variant : values)
                if (variant[0] && !fonts.IsFull())
                    fonts.Add(variant);
        }
        if (hasChildren)
        {
            open.push_back(std::move(values));
            places.push_back(std::move(place));
        }
    }
    *whole = result == 0;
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
    std::vector<SSvgFont> fonts = ReadTextFontsWithinBounds(fd, nullptr, FolderOf(path));
    ::close(fd);
    return fonts;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::vector<SSvgFont> ReadTextFontsWithinBounds(int fd, std::string* xmpPacket, const std::string& folder)
{
    // A sheet styles the text before it too, whether an element is its
    // parent's last is known once the parent has ended, and a use may draw
    // an element met before it: the file is read again with the whole
    // sheet, what the first read found and the uses the read before met,
    // until those give nothing new (uses of uses), a few reads at most.
    constexpr int kMaxReads = 4;
    SStyleSheet sheet(folder);
    auto fonts = std::make_unique<SFontList>();
    bool lateSheet = false;
    std::string packet;
    SSiblingPlaces firstPlaces(nullptr);
    SUseContexts uses;
    SUseContexts usesFound;
    bool whole = false;
    bool read = ReadFonts(fd, sheet, true, *fonts, &lateSheet, firstPlaces, xmpPacket != nullptr ? &packet : nullptr,
                          &whole, uses, usesFound);
    const std::vector<SFound> found = whole ? firstPlaces.TakeFound() : std::vector<SFound>();
    bool again = lateSheet || sheet.AsksWhatFollows() || !usesFound.Empty();
    for (int reads = 1; read && again && reads < kMaxReads; ++reads)
    {
        // The last read draws what the uses draw in every context they give.
        uses = reads + 1 == kMaxReads ? usesFound.Pooled() : std::move(usesFound);
        usesFound = SUseContexts();
        SSiblingPlaces places(&found);
        fonts = std::make_unique<SFontList>();
        read = ::lseek(fd, 0, SEEK_SET) == 0 &&
               ReadFonts(fd, sheet, false, *fonts, &lateSheet, places, nullptr, &whole, uses, usesFound);
        again = !(usesFound == uses);
    }
    if (!read)
        return std::vector<SSvgFont>();
    if (xmpPacket != nullptr)
        *xmpPacket = std::move(packet);
    return fonts->Take();
}
}  // namespace GimpSvgFonts
