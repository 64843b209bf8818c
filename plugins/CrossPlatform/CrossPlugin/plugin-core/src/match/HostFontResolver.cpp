#include "HostFontResolver.h"

#include <algorithm>
#include <cstdlib>
#include <tuple>

namespace
{
const char* const kBlanks = " \t\r\n\f\v";
// The point size optical sizes are drawn for when the host names none:
// body text's.
constexpr long kTextSize = 12;
// Style words a description puts after its family ("10 Bold Condensed
// Italic"); more are not tried, each try costing a family look-up.
constexpr int kMaxStyleWords = 5;

std::string Trim(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Names compare as fontconfig compares them: blanks dropped, ASCII letters
// folded.
std::string KeyOf(const std::string& name)
{
    std::string key;
    for (char c : name)
        if (c != ' ')
            key += Lower(c);
    return key;
}

std::string WithoutBlanks(const std::string& text)
{
    std::string out;
    for (char c : text)
        if (c != ' ' && c != '\t')
            out += c;
    return out;
}

std::vector<std::string> Words(const std::string& text)
{
    std::vector<std::string> words;
    std::string word;
    for (char c : text + " ")
    {
        if (c == ' ' || c == '\t' || c == '-' || c == '_' || c == ',')
        {
            if (!word.empty())
                words.push_back(word);
            word.clear();
        }
        else
            word += Lower(c);
    }
    return words;
}

// The runs of digits in the text, as numbers ("08" is 8).
std::vector<long> NumbersIn(const std::string& text)
{
    std::vector<long> numbers;
    for (std::size_t i = 0; i < text.size();)
    {
        if (text[i] >= '0' && text[i] <= '9')
        {
            std::size_t end = i;
            while (end < text.size() && text[end] >= '0' && text[end] <= '9')
                ++end;
            numbers.push_back(std::strtol(text.substr(i, end - i).c_str(), nullptr, 10));
            i = end;
        }
        else
            ++i;
    }
    return numbers;
}

bool IsRegularStyle(const std::string& style)
{
    static const char* const kRegularWords[] = {"r", "roman", "regular", "book", "plain", "normal", "upright"};
    for (const std::string& word : Words(style))
    {
        if (NumbersIn(word).size() == 1 && word.find_first_not_of("0123456789") == std::string::npos)
            continue;
        if (std::find_if(std::begin(kRegularWords), std::end(kRegularWords),
                         [&](const char* regular) { return word == regular; }) == std::end(kRegularWords))
            return false;
    }
    return true;
}

// What a face's full name says after its family ("EB Garamond 12 Regular"
// -> "12 Regular"); else what its PostScript name says after the hyphen
// ("LMRoman10-Bold" -> "Bold"); else nothing (a regular face).
std::string StyleOfFace(const SLibraryFace& face)
{
    const std::string family = KeyOf(face.family);
    const std::string full = KeyOf(face.fullName);
    if (!family.empty() && full.size() >= family.size() && full.compare(0, family.size(), family) == 0)
    {
        std::size_t seen = 0;
        std::size_t at = 0;
        for (; at < face.fullName.size() && seen < family.size(); ++at)
            if (face.fullName[at] != ' ')
                ++seen;
        return Trim(face.fullName.substr(at));
    }
    const std::size_t hyphen = face.postScriptName.rfind('-');
    return hyphen != std::string::npos ? face.postScriptName.substr(hyphen + 1) : std::string();
}

// Words of a style and the value they stand for, longest first so that
// "semibold" is not read as "bold".
struct SStyleWord
{
    const char* word;
    int value;
};
const SStyleWord kWeightWords[] = {
    {"extrablack", 215}, {"ultrablack", 215}, {"extrabold", 205}, {"ultrabold", 205}, {"semibold", 180},
    {"demibold", 180},   {"extralight", 40},  {"ultralight", 40}, {"semilight", 55},  {"demilight", 55},
    {"hairline", 0},     {"thin", 0},         {"black", 210},     {"heavy", 210},     {"bold", 200},
    {"medium", 100},     {"light", 50},       {"book", 75},
};
const SStyleWord kWidthWords[] = {
    {"ultracondensed", 50}, {"extracondensed", 63}, {"semicondensed", 87}, {"condensed", 75},
    {"compressed", 75},     {"narrow", 75},         {"ultraexpanded", 200}, {"extraexpanded", 150},
    {"semiexpanded", 113},  {"expanded", 125},      {"extended", 125},
};

int ValueOf(const std::string& flat, const SStyleWord* words, std::size_t count, int missing)
{
    for (std::size_t i = 0; i < count; ++i)
        if (flat.find(words[i].word) != std::string::npos)
            return words[i].value;
    return missing;
}

bool IsGenericFamily(const std::string& family)
{
    static const char* const kGeneric[] = {"serif",   "sans-serif", "monospace", "cursive",  "fantasy",
                                           "system-ui", "math",     "emoji",     "fangsong", "ui-serif",
                                           "ui-sans-serif", "ui-monospace", "ui-rounded"};
    const std::string key = KeyOf(family);
    return std::find_if(std::begin(kGeneric), std::end(kGeneric), [&](const char* g) { return key == g; }) !=
           std::end(kGeneric);
}

// CSS font-weight (a number from 1 to 1000 or a keyword) on fontconfig's
// scale, as FcWeightFromOpenType maps it.
int CssWeight(const std::string& value)
{
    const std::string key = KeyOf(value);
    if (key.empty() || key == "normal")
        return 80;
    if (key == "bold" || key == "bolder")
        return 200;
    if (key == "lighter")
        return 50;
    const long css = std::strtol(key.c_str(), nullptr, 10);
    static const int kSteps[][2] = {{100, 0},   {200, 40},  {300, 50},  {350, 55},  {380, 75},
                                    {400, 80},  {500, 100}, {600, 180}, {700, 200}, {800, 205},
                                    {900, 210}, {1000, 215}};
    if (css <= 0)
        return 80;
    if (css <= kSteps[0][0])
        return kSteps[0][1];
    for (std::size_t i = 1; i < sizeof kSteps / sizeof kSteps[0]; ++i)
        if (css <= kSteps[i][0])
        {
            const int fromCss = kSteps[i - 1][0];
            const int toCss = kSteps[i][0];
            const int from = kSteps[i - 1][1];
            const int to = kSteps[i][1];
            return from + static_cast<int>((css - fromCss) * (to - from) / (toCss - fromCss));
        }
    return 215;
}

int CssWidth(const std::string& value)
{
    static const SStyleWord kStretch[] = {
        {"ultra-condensed", 50}, {"extra-condensed", 63}, {"semi-condensed", 87}, {"condensed", 75},
        {"ultra-expanded", 200}, {"extra-expanded", 150}, {"semi-expanded", 113}, {"expanded", 125},
    };
    const std::string key = KeyOf(value);
    if (key.empty())
        return 100;
    if (key.back() == '%')
    {
        const long percent = std::strtol(key.c_str(), nullptr, 10);
        return percent > 0 ? static_cast<int>(percent) : 100;
    }
    for (const SStyleWord& word : kStretch)
        if (key == word.word)
            return word.value;
    return 100;
}

// A style name for CSS properties, for the conventional and exact names.
std::string StyleNameOf(const HostFontResolver::STraits& traits)
{
    std::string style;
    for (const SStyleWord& word : kWeightWords)
        if (word.value == traits.weight && traits.weight != 75)
        {
            style = word.word;
            style[0] = static_cast<char>(style[0] - 'a' + 'A');
            break;
        }
    if (traits.slant > 0)
        style += std::string(style.empty() ? "" : " ") + (traits.slant >= 110 ? "Oblique" : "Italic");
    return style;
}
}  // namespace

HostFontResolver::HostFontResolver(LibraryFaceSource& source) : mSource(source) {}

HostFontResolver::STraits HostFontResolver::TraitsOfStyle(const std::string& style)
{
    std::string flat;
    for (const std::string& word : Words(style))
        flat += word;
    STraits traits;
    traits.weight = ValueOf(flat, kWeightWords, sizeof kWeightWords / sizeof kWeightWords[0], 80);
    traits.width = ValueOf(flat, kWidthWords, sizeof kWidthWords / sizeof kWidthWords[0], 100);
    const std::vector<std::string> words = Words(style);
    if (std::find(words.begin(), words.end(), "cn") != words.end() ||
        std::find(words.begin(), words.end(), "cond") != words.end())
        traits.width = 75;
    if (flat.find("italic") != std::string::npos)
        traits.slant = 100;
    else if (flat.find("oblique") != std::string::npos || flat.find("slanted") != std::string::npos ||
             flat.find("inclined") != std::string::npos)
        traits.slant = 110;
    return traits;
}

std::string HostFontResolver::ResolveFamilyAndStyle(const std::string& family, const std::string& style)
{
    return Resolve(Trim(family), Trim(style), TraitsOfStyle(style));
}

std::string HostFontResolver::ResolveDescription(const std::string& description)
{
    return Resolve(Trim(description), std::string(), STraits());
}

std::string HostFontResolver::ResolveCss(const std::string& familyList, const std::string& weight,
                                         const std::string& style, const std::string& stretch)
{
    STraits wanted;
    wanted.weight = CssWeight(weight);
    wanted.width = CssWidth(stretch);
    const std::string slant = KeyOf(style);
    wanted.slant = slant == "italic" ? 100 : slant.compare(0, 7, "oblique") == 0 ? 110 : 0;
    const std::string styleName = StyleNameOf(wanted);
    std::size_t start = 0;
    while (start <= familyList.size())
    {
        std::size_t end = familyList.find(',', start);
        if (end == std::string::npos)
            end = familyList.size();
        std::string family = Trim(familyList.substr(start, end - start));
        if (family.size() >= 2 && (family.front() == '"' || family.front() == '\'') && family.back() == family.front())
            family = Trim(family.substr(1, family.size() - 2));
        if (!family.empty() && !IsGenericFamily(family))
        {
            const std::string found = ResolveSplit(family, styleName, wanted);
            if (!found.empty())
                return found;
        }
        start = end + 1;
    }
    return std::string();
}

std::string HostFontResolver::Resolve(const std::string& family, const std::string& style, const STraits& given)
{
    if (family.empty())
        return std::string();
    // A family the library lacks may hold style words at its end: they are
    // moved into the style one by one.
    std::string head = family;
    std::string tail = style;
    const bool fromStyle = !style.empty();
    for (int moved = 0;; ++moved)
    {
        const STraits wanted = fromStyle && tail == style ? given : TraitsOfStyle(tail);
        const std::string found = ResolveSplit(head, tail, wanted);
        if (!found.empty())
            return found;
        const std::size_t blank = head.find_last_of(kBlanks);
        if (blank == std::string::npos || moved == kMaxStyleWords)
            return std::string();
        tail = Trim(head.substr(blank + 1) + " " + tail);
        head = Trim(head.substr(0, blank));
        if (head.empty())
            return std::string();
    }
}

std::string HostFontResolver::ResolveSplit(const std::string& family, const std::string& style,
                                           const STraits& wanted)
{
    // The conventional names, where a face has exactly that name.
    const std::string conventional = ConventionalFace(family, style);
    if (!conventional.empty())
        return conventional;

    const std::vector<SLibraryFace>& faces = Faces(family);
    if (faces.empty())
        return std::string();
    // The face named as the host names it.
    std::vector<std::string> hostKeys = {KeyOf(family + style)};
    if (IsRegularStyle(style))
        hostKeys.push_back(KeyOf(family + "Regular"));
    for (const SLibraryFace& face : faces)
    {
        const std::string full = KeyOf(face.fullName);
        const std::string named = KeyOf(face.family + StyleOfFace(face));
        for (const std::string& key : hostKeys)
            if (key == full || key == named)
                return face.postScriptName;
    }
    // The nearest face: slant, then weight, then width; then the face of the
    // optical size the style names; then a library's face before a system
    // font's; then, no size named, the size nearest to text's; then the
    // first in the source's order.
    const std::vector<long> sizes = NumbersIn(style);
    const SLibraryFace* best = nullptr;
    std::tuple<int, int, int, int, bool, long> bestScore;
    for (const SLibraryFace& face : faces)
    {
        const STraits traits = TraitsOfStyle(StyleOfFace(face));
        const std::vector<long> own = NumbersIn(face.postScriptName + " " + face.fullName);
        int missingSizes = 0;
        for (long size : sizes)
            if (std::find(own.begin(), own.end(), size) == own.end())
                ++missingSizes;
        const long ownSize = own.empty() ? kTextSize : own.front();
        const std::tuple<int, int, int, int, bool, long> score(
            std::abs(traits.slant - wanted.slant), std::abs(traits.weight - wanted.weight),
            std::abs(traits.width - wanted.width), missingSizes, face.isSystem,
            sizes.empty() ? std::abs(ownSize - kTextSize) : 0);
        if (best == nullptr || score < bestScore)
        {
            best = &face;
            bestScore = score;
        }
    }
    return best != nullptr ? best->postScriptName : std::string();
}

std::vector<std::string> HostFontResolver::ConventionalNames(const std::string& family, const std::string& style)
{
    const std::string base = WithoutBlanks(family);
    std::vector<std::string> conventional;
    if (!style.empty())
        conventional.push_back(base + "-" + WithoutBlanks(style));
    if (IsRegularStyle(style))
    {
        conventional.push_back(base);
        conventional.push_back(base + "-Regular");
    }
    return conventional;
}

std::string HostFontResolver::ConventionalFace(const std::string& family, const std::string& style)
{
    for (const std::string& name : ConventionalNames(family, style))
    {
        const std::string found = PostScriptNameOf(name);
        if (!found.empty())
            return found;
    }
    return std::string();
}

std::string HostFontResolver::PostScriptNameOf(const std::string& name)
{
    if (const auto known = mPostScriptNames.find(name); known != mPostScriptNames.end())
        return known->second;
    const std::optional<std::string> found = mSource.PostScriptNameOf(name);
    if (!found)
        return std::string();
    mPostScriptNames.emplace(name, *found);
    return *found;
}

void HostFontResolver::PrepareFamiliesAndStyles(const std::vector<std::pair<std::string, std::string>>& fonts)
{
    // What Resolve asks first: the conventional names, then the family of a
    // font none of them names. Families known already are not asked again.
    std::vector<std::string> names;
    for (const auto& [family, style] : fonts)
        if (!Trim(family).empty())
            for (const std::string& name : ConventionalNames(Trim(family), Trim(style)))
                names.push_back(name);
    mSource.WillAsk(names, false);
    std::vector<std::string> families;
    for (const auto& [family, style] : fonts)
        if (!Trim(family).empty() && mFamilies.count(KeyOf(Trim(family))) == 0 &&
            ConventionalFace(Trim(family), Trim(style)).empty())
            families.push_back(Trim(family));
    mSource.WillAsk(families, true);
}

const std::vector<SLibraryFace>& HostFontResolver::Faces(const std::string& family)
{
    const std::string key = KeyOf(family);
    auto known = mFamilies.find(key);
    if (known == mFamilies.end())
    {
        // A family the source could not be asked about is asked again next
        // time: the link may be back by then.
        std::optional<std::vector<SLibraryFace>> faces = mSource.FacesOfFamily(family);
        if (!faces)
        {
            static const std::vector<SLibraryFace> kNone;
            return kNone;
        }
        known = mFamilies.emplace(key, std::move(*faces)).first;
    }
    return known->second;
}
