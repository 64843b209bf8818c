#include "GimpTextFonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pango.h>
#include <strings.h>

#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>

#include "HostFontResolver.h"
#include "ParserRecords.h"

namespace GimpTextFonts
{
namespace
{
// A font description is a family and a few style words: a longer one names
// no font, and is passed over.
constexpr std::size_t kMaxDescriptionBytes = 1024;

std::string DecodeEntities(const std::string& text)
{
    static const std::pair<const char*, char> kEntities[] = {
        {"&amp;", '&'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&quot;", '"'}, {"&apos;", '\''}};
    std::string out;
    for (std::size_t at = 0; at < text.size();)
    {
        bool replaced = false;
        if (text[at] == '&')
            for (const auto& entity : kEntities)
                if (text.compare(at, std::strlen(entity.first), entity.first) == 0)
                {
                    out += entity.second;
                    at += std::strlen(entity.first);
                    replaced = true;
                    break;
                }
        if (!replaced)
            out += text[at++];
    }
    return out;
}

// The style words of a description beyond its family: what Pango's own
// text of the description adds after the family, without the size.
std::string StyleWords(PangoFontDescription* description)
{
    PangoFontDescription* style = pango_font_description_copy(description);
    pango_font_description_unset_fields(style,
                                        static_cast<PangoFontMask>(PANGO_FONT_MASK_FAMILY | PANGO_FONT_MASK_SIZE));
    char* text = pango_font_description_to_string(style);
    std::string words = text != nullptr ? text : "";
    g_free(text);
    pango_font_description_free(style);
    return words == "Normal" ? std::string() : words;
}

std::string ConventionalName(const std::string& family, const std::string& style)
{
    auto squeeze = [](const std::string& text)
    {
        std::string out;
        for (char c : text)
            if (!std::isspace(static_cast<unsigned char>(c)))
                out += c;
        return out;
    };
    const std::string name = squeeze(family);
    return style.empty() ? name : name + "-" + squeeze(style);
}

int FcSlantOf(PangoStyle style)
{
    switch (style)
    {
        case PANGO_STYLE_ITALIC:
            return FC_SLANT_ITALIC;
        case PANGO_STYLE_OBLIQUE:
            return FC_SLANT_OBLIQUE;
        default:
            return FC_SLANT_ROMAN;
    }
}

int FcWidthOf(PangoStretch stretch)
{
    static const int kWidths[] = {FC_WIDTH_ULTRACONDENSED, FC_WIDTH_EXTRACONDENSED, FC_WIDTH_CONDENSED,
                                  FC_WIDTH_SEMICONDENSED,  FC_WIDTH_NORMAL,         FC_WIDTH_SEMIEXPANDED,
                                  FC_WIDTH_EXPANDED,       FC_WIDTH_EXTRAEXPANDED,  FC_WIDTH_ULTRAEXPANDED};
    const int index = static_cast<int>(stretch);
    return index >= 0 && index < 9 ? kWidths[index] : FC_WIDTH_NORMAL;
}

bool HasFamily(FcPattern* pattern, const char* family)
{
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(pattern, FC_FAMILY, i, &value) == FcResultMatch; ++i)
        if (strcasecmp(reinterpret_cast<const char*>(value), family) == 0)
            return true;
    return false;
}

// A family name's key in the view: its letters in lower case, as HasFamily
// compares names (strcasecmp).
std::string CaseKey(const char* name)
{
    std::string key = name;
    for (char& c : key)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

// The face fontconfig picks for the family and style, when it is a face of
// that family and not a substitute; *exact tells whether its slant and
// weight are the ones asked for (a family only partly active gives its
// nearest active face).
std::string MatchedPostScriptName(const char* family, PangoFontDescription* description,
                                  const SFontconfigFamilies& families, bool* exact)
{
    *exact = false;
    if (!families.Has(family))
        return std::string();
    const int weight = FcWeightFromOpenType(static_cast<int>(pango_font_description_get_weight(description)));
    const int slant = FcSlantOf(pango_font_description_get_style(description));
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern, FC_WEIGHT, weight);
    FcPatternAddInteger(pattern, FC_SLANT, slant);
    FcPatternAddInteger(pattern, FC_WIDTH, FcWidthOf(pango_font_description_get_stretch(description)));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string name;
    FcChar8* value = nullptr;
    if (match != nullptr && HasFamily(match, family) &&
        FcPatternGetString(match, FC_POSTSCRIPT_NAME, 0, &value) == FcResultMatch)
    {
        name = reinterpret_cast<const char*>(value);
        int matchedWeight = -1;
        int matchedSlant = -1;
        *exact = FcPatternGetInteger(match, FC_WEIGHT, 0, &matchedWeight) == FcResultMatch &&
                 FcPatternGetInteger(match, FC_SLANT, 0, &matchedSlant) == FcResultMatch &&
                 matchedWeight == weight && matchedSlant == slant;
    }
    if (match != nullptr)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return name;
}
}  // namespace

SFontconfigFamilies::SFontconfigFamilies()
{
    FcPattern* pattern = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* fonts = FcFontList(nullptr, pattern, objects);
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i)
    {
        FcChar8* value = nullptr;
        for (int at = 0; FcPatternGetString(fonts->fonts[i], FC_FAMILY, at, &value) == FcResultMatch; ++at)
            mKeys.insert(CaseKey(reinterpret_cast<const char*>(value)));
    }
    if (fonts != nullptr)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
}

bool SFontconfigFamilies::Has(const std::string& family) const
{
    return mKeys.count(CaseKey(family.c_str())) > 0;
}

std::vector<std::string> FontDescriptionsFromMarkup(const std::string& markup)
{
    static const char* const kAttributes[] = {"font", "font_desc", "face"};
    std::vector<std::string> descriptions;
    const std::string_view text(markup);
    // Each span's tag is looked at once and the scan goes on after it: the
    // markup is read once whatever its spans.
    for (std::size_t tag = text.find("<span"); tag != std::string_view::npos; tag = text.find("<span", tag))
    {
        const std::size_t close = text.find('>', tag);
        if (close == std::string_view::npos)
            break;
        const std::string_view element = text.substr(tag, close - tag);
        tag = close + 1;
        for (const char* attribute : kAttributes)
        {
            const std::string key = std::string(" ") + attribute + "=";
            const std::size_t at = element.find(key);
            if (at == std::string_view::npos || at + key.size() >= element.size())
                continue;
            const char quote = element[at + key.size()];
            if (quote != '"' && quote != '\'')
                continue;
            const std::size_t end = element.find(quote, at + key.size() + 1);
            if (end == std::string_view::npos || end - at - key.size() - 1 > kMaxDescriptionBytes)
                continue;
            descriptions.push_back(
                DecodeEntities(std::string(element.substr(at + key.size() + 1, end - at - key.size() - 1))));
            if (descriptions.size() == ParserRecords::kMaxDocumentFonts)
                return descriptions;
        }
    }
    return descriptions;
}

std::string PostScriptNameForFontDescription(const std::string& text, HostFontResolver* resolver,
                                             const SFontconfigFamilies* view)
{
    if (text.empty())
        return std::string();
    PangoFontDescription* description = pango_font_description_from_string(text.c_str());
    if (description == nullptr)
        return std::string();
    const char* families = pango_font_description_get_family(description);
    std::string name;
    if (families != nullptr && *families != '\0')
    {
        // The first family of a list is the one the layer asks for.
        std::string family = families;
        family = family.substr(0, family.find(','));
        bool exact = false;
        std::optional<SFontconfigFamilies> own;
        name = MatchedPostScriptName(family.c_str(), description, view != nullptr ? *view : own.emplace(), &exact);
        // Not the face asked for: the library's face of that style, when it has one.
        const std::string library = !exact && resolver != nullptr ? resolver->ResolveDescription(text) : std::string();
        if (!library.empty())
            name = library;
        if (name.empty())
            name = ConventionalName(family, StyleWords(description));
    }
    pango_font_description_free(description);
    return name;
}
}  // namespace GimpTextFonts
