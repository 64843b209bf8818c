#include "GimpTextFonts.h"

#include <fontconfig/fontconfig.h>
#include <pango/pango.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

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

// The face a run of markup text is drawn with: the fields Pango's tags
// change, the family shared with the elements that inherit it, so that
// nesting costs no copy of it.
struct SFace
{
    std::shared_ptr<const std::string> family;
    PangoStyle style = PANGO_STYLE_NORMAL;
    PangoWeight weight = PANGO_WEIGHT_NORMAL;
    PangoStretch stretch = PANGO_STRETCH_NORMAL;
    PangoVariant variant = PANGO_VARIANT_NORMAL;
};

// What one element sets of the face, and which of its fields.
struct SOwnFields
{
    PangoFontMask mask = static_cast<PangoFontMask>(0);
    SFace face;
    bool read = false;  // false: Pango refuses the element
};

// A family list with the blanks around its families taken off, as Pango
// takes them off a description's: a markup's " A , B " and a description's
// "A,B" are the same face.
std::string TrimmedFamilies(const char* list)
{
    gchar** families = g_strsplit(list, ",", -1);
    for (gchar** family = families; *family != nullptr; ++family)
        g_strstrip(*family);
    gchar* joined = g_strjoinv(",", families);
    std::string out = joined;
    g_free(joined);
    g_strfreev(families);
    return out;
}

void TakeFields(const PangoFontDescription* from, PangoFontMask mask, SFace& face)
{
    if ((mask & PANGO_FONT_MASK_FAMILY) != 0)
    {
        const char* family = pango_font_description_get_family(from);
        face.family = family != nullptr ? std::make_shared<const std::string>(TrimmedFamilies(family)) : nullptr;
    }
    if ((mask & PANGO_FONT_MASK_STYLE) != 0)
        face.style = pango_font_description_get_style(from);
    if ((mask & PANGO_FONT_MASK_WEIGHT) != 0)
        face.weight = pango_font_description_get_weight(from);
    if ((mask & PANGO_FONT_MASK_STRETCH) != 0)
        face.stretch = pango_font_description_get_stretch(from);
    if ((mask & PANGO_FONT_MASK_VARIANT) != 0)
        face.variant = pango_font_description_get_variant(from);
}

// The face fields one element sets, as Pango reads the element alone: its
// tag and attributes in a markup of their own, so that every tag, alias and
// value Pango knows is read as Pango reads it, at the cost of that one tag.
SOwnFields OwnFields(const char* element, const char** names, const char** values)
{
    std::string tag = std::string("<") + element;
    for (std::size_t i = 0; names[i] != nullptr; ++i)
    {
        gchar* escaped = g_markup_escape_text(values[i], -1);
        tag = tag + " " + names[i] + "=\"" + escaped + "\"";
        g_free(escaped);
    }
    tag = tag + ">x</" + element + ">";
    SOwnFields own;
    PangoAttrList* attributes = nullptr;
    if (!pango_parse_markup(tag.c_str(), -1, 0, &attributes, nullptr, nullptr, nullptr))
        return own;
    own.read = true;
    PangoAttrIterator* run = pango_attr_list_get_iterator(attributes);
    PangoFontDescription* fields = pango_font_description_new();
    pango_attr_iterator_get_font(run, fields, nullptr, nullptr);
    own.mask = pango_font_description_get_set_fields(fields);
    TakeFields(fields, own.mask, own.face);
    pango_font_description_free(fields);
    pango_attr_iterator_destroy(run);
    pango_attr_list_unref(attributes);
    return own;
}

// A description's text as Pango writes it, without its size: what two
// descriptions of the same face have alike.
std::string FaceText(const SFace& face)
{
    if (!face.family || face.family->empty())
        return std::string();
    PangoFontDescription* description = pango_font_description_new();
    pango_font_description_set_family_static(description, face.family->c_str());
    pango_font_description_set_style(description, face.style);
    pango_font_description_set_weight(description, face.weight);
    pango_font_description_set_stretch(description, face.stretch);
    pango_font_description_set_variant(description, face.variant);
    char* text = pango_font_description_to_string(description);
    std::string out = text != nullptr ? text : "";
    g_free(text);
    pango_font_description_free(description);
    return out;
}

SFace FaceOfDescription(const std::string& text)
{
    SFace face;
    PangoFontDescription* description = pango_font_description_from_string(text.c_str());
    if (description != nullptr)
    {
        TakeFields(description, pango_font_description_get_set_fields(description), face);
        pango_font_description_free(description);
    }
    return face;
}

// A layer's markup repeats the same few tags run after run: Pango reads
// each different one once. Tags longer than a description are not kept,
// nor more than this many: a markup of distinct tags is read tag by tag.
constexpr std::size_t kMaxKeptTags = 256;
constexpr std::size_t kMaxKeptTagBytes = 2 * kMaxDescriptionBytes;

// Walks markup as GLib's parser reads it for Pango, keeping the face in
// force at each open element, and lists the face of each run of text once.
class SMarkupFaces
{
public:
    SMarkupFaces(const std::string& layerFont, std::unordered_set<std::string>& listed, std::size_t room)
        : mListed(listed), mRoom(room)
    {
        mOpen.push_back(FaceOfDescription(layerFont));
    }

    // The faces of the runs, empty when Pango would not read the markup
    // (it then draws none of it).
    std::vector<std::string> Read(const std::string& markup)
    {
        static const GMarkupParser kParser = {&SMarkupFaces::Start, &SMarkupFaces::End, &SMarkupFaces::Text, nullptr,
                                              nullptr};
        GMarkupParseContext* context =
            g_markup_parse_context_new(&kParser, static_cast<GMarkupParseFlags>(0), this, nullptr);
        // Pango puts markup that does not begin with its root inside one.
        const std::size_t first = markup.find_first_not_of(" \t\r\n");
        const bool rooted = first != std::string::npos && markup.compare(first, 8, "<markup>") == 0;
        bool read = (rooted || g_markup_parse_context_parse(context, "<markup>", -1, nullptr)) &&
                    g_markup_parse_context_parse(context, markup.data(), static_cast<gssize>(markup.size()), nullptr) &&
                    (rooted || g_markup_parse_context_parse(context, "</markup>", -1, nullptr)) &&
                    g_markup_parse_context_end_parse(context, nullptr);
        g_markup_parse_context_free(context);
        if (!read || mRefused)
            return {};
        return std::move(mFaces);
    }

private:
    static void Start(GMarkupParseContext*, const gchar* element, const gchar** names, const gchar** values,
                      gpointer data, GError** error)
    {
        auto* self = static_cast<SMarkupFaces*>(data);
        std::string key = element;
        for (std::size_t i = 0; names[i] != nullptr; ++i)
            key.append(1, '\0').append(names[i]).append(1, '\0').append(values[i]);
        const auto kept = self->mKept.find(key);
        SOwnFields own = kept != self->mKept.end() ? kept->second : OwnFields(element, names, values);
        if (kept == self->mKept.end() && key.size() <= kMaxKeptTagBytes && self->mKept.size() < kMaxKeptTags)
            self->mKept.emplace(std::move(key), own);
        if (!own.read)
        {
            self->mRefused = true;
            g_set_error_literal(error, G_MARKUP_ERROR, G_MARKUP_ERROR_UNKNOWN_ELEMENT, "refused");
            return;
        }
        SFace face = self->mOpen.back();
        TakeFaceFields(own, face);
        self->mOpen.push_back(std::move(face));
        self->mRunListed.push_back(false);
    }

    static void End(GMarkupParseContext*, const gchar*, gpointer data, GError**)
    {
        auto* self = static_cast<SMarkupFaces*>(data);
        if (self->mOpen.size() > 1)
        {
            self->mOpen.pop_back();
            self->mRunListed.pop_back();
        }
    }

    static void Text(GMarkupParseContext*, const gchar*, gsize length, gpointer data, GError**)
    {
        auto* self = static_cast<SMarkupFaces*>(data);
        // An element's runs share its face: it is written out once.
        if (length == 0 || self->mRunListed.empty() || self->mRunListed.back() || self->mFaces.size() >= self->mRoom)
            return;
        self->mRunListed.back() = true;
        std::string text = FaceText(self->mOpen.back());
        if (!text.empty() && text.size() <= kMaxDescriptionBytes && self->mListed.insert(text).second)
            self->mFaces.push_back(std::move(text));
    }

    static void TakeFaceFields(const SOwnFields& own, SFace& face)
    {
        if ((own.mask & PANGO_FONT_MASK_FAMILY) != 0)
            face.family = own.face.family;
        if ((own.mask & PANGO_FONT_MASK_STYLE) != 0)
            face.style = own.face.style;
        if ((own.mask & PANGO_FONT_MASK_WEIGHT) != 0)
            face.weight = own.face.weight;
        if ((own.mask & PANGO_FONT_MASK_STRETCH) != 0)
            face.stretch = own.face.stretch;
        if ((own.mask & PANGO_FONT_MASK_VARIANT) != 0)
            face.variant = own.face.variant;
    }

    std::unordered_set<std::string>& mListed;
    const std::size_t mRoom;
    std::vector<SFace> mOpen;
    std::vector<bool> mRunListed;
    std::vector<std::string> mFaces;
    std::unordered_map<std::string, SOwnFields> mKept;
    bool mRefused = false;
};

// A list names a few families for Pango to fall back on: families past
// this many are not looked for, which bounds the look-ups of a description
// to a few times its length.
constexpr std::size_t kMaxListedFamilies = 16;

// One family of a description's list, and the description the library is
// asked for it with: that family and the style Pango read from the
// description, without its size, as Pango writes it ("A, B Light Italic
// 30px": "A Light Italic", then "B Light Italic").
struct SFamilyChoice
{
    std::string family;
    std::string description;
};

std::string DescriptionOfFamily(const PangoFontDescription* description, const std::string& family)
{
    PangoFontDescription* one = pango_font_description_copy(description);
    pango_font_description_set_family(one, family.c_str());
    // Neither the size nor the variations and gravity name a face.
    pango_font_description_unset_fields(
        one, static_cast<PangoFontMask>(PANGO_FONT_MASK_SIZE | PANGO_FONT_MASK_VARIATIONS | PANGO_FONT_MASK_GRAVITY));
    char* text = pango_font_description_to_string(one);
    std::string out = text != nullptr ? text : "";
    g_free(text);
    pango_font_description_free(one);
    return out;
}

// The families of a description's list as Pango read it (without blanks
// around them) in the order Pango tries them, each once, the empty ones
// passed over.
std::vector<SFamilyChoice> FamilyChoices(const PangoFontDescription* description)
{
    std::vector<SFamilyChoice> choices;
    const char* list = pango_font_description_get_family(description);
    if (list == nullptr)
        return choices;
    const std::string_view families(list);
    std::unordered_set<std::string> tried;
    for (std::size_t start = 0; start <= families.size() && choices.size() < kMaxListedFamilies;)
    {
        const std::size_t end = std::min(families.find(',', start), families.size());
        std::string family(families.substr(start, end - start));
        start = end + 1;
        family = TrimmedFamilies(family.c_str());
        if (!family.empty() && tried.insert(CaseKey(family.c_str())).second)
        {
            std::string text = DescriptionOfFamily(description, family);
            choices.push_back({std::move(family), std::move(text)});
        }
    }
    return choices;
}

// The choices of a description, none for one Pango does not read or that
// names no family.
std::vector<SFamilyChoice> FamilyChoices(const std::string& text)
{
    PangoFontDescription* description = pango_font_description_from_string(text.c_str());
    if (description == nullptr)
        return {};
    std::vector<SFamilyChoice> choices = FamilyChoices(description);
    pango_font_description_free(description);
    return choices;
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

std::vector<std::string> FontDescriptionsFromMarkup(const std::string& markup, const std::string& layerFont)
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
    // The runs' faces, each once, and none the spans or the layer name already.
    std::unordered_set<std::string> listed;
    listed.insert(FaceText(FaceOfDescription(layerFont)));
    for (const std::string& description : descriptions)
        listed.insert(FaceText(FaceOfDescription(description)));
    for (std::string& face :
         SMarkupFaces(layerFont, listed, ParserRecords::kMaxDocumentFonts - descriptions.size()).Read(markup))
        descriptions.push_back(std::move(face));
    return descriptions;
}

void PrepareResolver(HostFontResolver& resolver, const std::vector<std::string>& descriptions)
{
    // First families first: those after them are looked for less often,
    // and take the resolver's room for families only once the first have theirs.
    std::vector<std::string> first;
    std::vector<std::string> later;
    for (const std::string& description : descriptions)
    {
        const std::vector<SFamilyChoice> choices = FamilyChoices(description);
        for (std::size_t i = 0; i < choices.size(); ++i)
            (i == 0 ? first : later).push_back(choices[i].description);
    }
    resolver.PrepareDescriptions(first);
    resolver.PrepareDescriptions(later);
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
        std::optional<SFontconfigFamilies> own;
        const SFontconfigFamilies& active = view != nullptr ? *view : own.emplace();
        const std::vector<SFamilyChoice> choices = FamilyChoices(description);
        for (const SFamilyChoice& choice : choices)
        {
            bool exact = false;
            name = MatchedPostScriptName(choice.family.c_str(), description, active, &exact);
            // Not the face asked for: the library's face of that style, when it has one.
            const std::string library =
                !exact && resolver != nullptr ? resolver->ResolveDescription(choice.description) : std::string();
            if (!library.empty())
                name = library;
            if (!name.empty())
                break;
        }
        // No family found: the first one's name, for the face to be reported missing.
        if (name.empty() && !choices.empty())
            name = ConventionalName(choices.front().family, StyleWords(description));
    }
    pango_font_description_free(description);
    return name;
}
}  // namespace GimpTextFonts
