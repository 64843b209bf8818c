#include "HostFontResolver.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <tuple>

namespace
{
const char* const kBlanks = " \t\r\n\f\v";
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

// The words of a style as fontconfig's names spell them: lower case, split
// at blanks, hyphens, underscores and commas, between letters and digits,
// and where a capital follows a small letter ("DemiOblique").
std::vector<std::string> StyleTokens(const std::string& style)
{
    std::vector<std::string> tokens;
    std::string token;
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    char previous = ' ';
    for (char c : style + " ")
    {
        const bool separator = c == ' ' || c == '\t' || c == '-' || c == '_' || c == ',';
        const bool newWord = (previous >= 'a' && previous <= 'z' && c >= 'A' && c <= 'Z') ||
                             (!token.empty() && isDigit(previous) != isDigit(c));
        if ((separator || newWord) && !token.empty())
        {
            tokens.push_back(token);
            token.clear();
        }
        if (!separator)
            token += Lower(c);
        previous = c;
    }
    return tokens;
}

// Whether the word, in lower case, is one of the table's.
template <std::size_t N>
bool IsOneOf(const std::string& word, const char* const (&table)[N])
{
    return std::find_if(std::begin(table), std::end(table), [&](const char* entry) { return word == entry; }) !=
           std::end(table);
}

bool IsRegularStyle(const std::string& style)
{
    static const char* const kRegularWords[] = {"r", "roman", "regular", "book", "plain", "normal", "upright"};
    for (const std::string& word : StyleTokens(style))
    {
        if (word.find_first_not_of("0123456789") == std::string::npos)
            continue;
        if (!IsOneOf(word, kRegularWords))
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

// The weights fontconfig reads in faces' style names whose words its name
// table (FcNameGetConstant) lacks.
struct SStyleWord
{
    const char* word;
    int value;
};
const SStyleWord kWeightsOutsideFontconfigsNames[] = {
    {"demi", FC_WEIGHT_DEMIBOLD},
    {"extrablack", FC_WEIGHT_EXTRABLACK},
    {"ultrablack", FC_WEIGHT_ULTRABLACK},
};

// Sets the trait a style word names, on fontconfig's scales, unless an
// earlier word set it; false when the word is none of fontconfig's.
bool ReadStyleWord(const std::string& word, HostFontResolver::STraits& traits, bool set[3])
{
    auto take = [&](int axis, int value)
    {
        int* const fields[3] = {&traits.weight, &traits.slant, &traits.width};
        if (!set[axis])
            *fields[axis] = value;
        set[axis] = true;
        return true;
    };
    if (const FcConstant* known = FcNameGetConstant(reinterpret_cast<const FcChar8*>(word.c_str())))
    {
        const std::string object = known->object;
        if (object == FC_WEIGHT)
            return take(0, known->value);
        if (object == FC_SLANT)
            return take(1, known->value);
        if (object == FC_WIDTH)
            return take(2, known->value);
        return false;
    }
    for (const SStyleWord& extra : kWeightsOutsideFontconfigsNames)
        if (word == extra.word)
            return take(0, extra.value);
    return false;
}

// Reads a style's words into traits ("Semi Bold" is "semibold"); false
// when a word is neither a style word nor a number (a size).
bool ReadStyleWords(const std::string& style, HostFontResolver::STraits& traits)
{
    const std::vector<std::string> tokens = StyleTokens(style);
    bool set[3] = {false, false, false};
    bool allStyle = !tokens.empty();
    for (std::size_t i = 0; i < tokens.size(); ++i)
    {
        if (tokens[i].find_first_not_of("0123456789") == std::string::npos)
            continue;
        if (i + 1 < tokens.size() && ReadStyleWord(tokens[i] + tokens[i + 1], traits, set))
            ++i;
        else if (!ReadStyleWord(tokens[i], traits, set))
            allStyle = false;
    }
    return allStyle;
}

// Pango's variant and gravity words: style words of a description that
// say nothing of the face.
const char* const kPangoWordsOfNoFace[] = {
    "small-caps", "all-small-caps", "petite-caps", "all-petite-caps", "unicase", "title-caps",    "not-rotated",
    "south",      "upside-down",    "north",       "rotated-left",    "east",    "rotated-right", "west"};

bool IsPangoWordOfNoFace(const std::string& word)
{
    return IsOneOf(KeyOf(word), kPangoWordsOfNoFace);
}

// A Pango size ("12", "10.5", "14px").
bool IsPangoSize(const std::string& word)
{
    const std::size_t end =
        word.size() >= 2 && word.compare(word.size() - 2, 2, "px") == 0 ? word.size() - 2 : word.size();
    return end > 0 && word.find_first_not_of("0123456789.") >= end && word.find_first_of("0123456789") < end;
}

// A description written with Pango's comma, read as Pango reads it: from
// the end, features ("#tnum=1") and variations ("@wght=300,wdth=75"), a
// size, then style words up to a comma or a word that is none; what is
// left is the family list, its one ending comma dropped ("Nimbus Roman,",
// "Latin Modern Mono Light, Bold Oblique"). family is the list's first,
// style the words that name the face. False for a description without a
// comma, or with more style words than a description has: it is read as
// a family that may end in style words.
bool ReadPangoDescription(const std::string& description, std::string& family, std::string& style)
{
    auto isBlank = [](char c) { return std::strchr(kBlanks, c) != nullptr; };
    std::size_t end = description.size();
    // The start of the word that ends at end, words ending at blanks (and,
    // unless within features or variations, at commas).
    auto wordStart = [&](bool atCommas)
    {
        while (end > 0 && isBlank(description[end - 1]))
            --end;
        std::size_t start = end;
        while (start > 0 && !isBlank(description[start - 1]) && !(atCommas && description[start - 1] == ','))
            --start;
        return start;
    };
    for (std::size_t start = wordStart(false); start < end && (description[start] == '#' || description[start] == '@');
         start = wordStart(false))
        end = start;
    if (description.find(',') >= end)
        return false;
    std::size_t start = wordStart(true);
    if (start < end && IsPangoSize(description.substr(start, end - start)))
    {
        end = start;
        start = wordStart(true);
    }
    std::vector<std::string> words;
    for (int count = 0; start < end; ++count, end = start, start = wordStart(true))
    {
        const std::string word = description.substr(start, end - start);
        HostFontResolver::STraits ignored;
        const bool noFace = IsPangoWordOfNoFace(word);
        if (!noFace && (word.find_first_not_of("0123456789") == std::string::npos || !ReadStyleWords(word, ignored)))
            break;
        if (count == kMaxStyleWords)
            return false;
        if (!noFace)
            words.insert(words.begin(), word);
    }
    std::string list = Trim(description.substr(0, end));
    if (!list.empty() && list.back() == ',')
        list.pop_back();
    family = Trim(list.substr(0, list.find(',')));
    style.clear();
    for (const std::string& word : words)
        style += (style.empty() ? "" : " ") + word;
    return true;
}

bool IsGenericFamily(const std::string& family)
{
    static const char* const kGeneric[] = {"serif",   "sans-serif", "monospace", "cursive",  "fantasy",
                                           "system-ui", "math",     "emoji",     "fangsong", "ui-serif",
                                           "ui-sans-serif", "ui-monospace", "ui-rounded"};
    return IsOneOf(KeyOf(family), kGeneric);
}

// CSS font-weight (a number from 1 to 1000 or a keyword) on fontconfig's
// scale.
int CssWeight(const std::string& value)
{
    const std::string key = KeyOf(value);
    if (key.empty() || key == "normal")
        return FC_WEIGHT_REGULAR;
    if (key == "bold" || key == "bolder")
        return FC_WEIGHT_BOLD;
    if (key == "lighter")
        return FC_WEIGHT_LIGHT;
    const long css = std::strtol(key.c_str(), nullptr, 10);
    if (css <= 0)
        return FC_WEIGHT_REGULAR;
    return FcWeightFromOpenType(static_cast<int>(std::min(css, 1000L)));
}

int CssWidth(const std::string& value)
{
    std::string key;
    for (char c : KeyOf(value))
        if (c != '-')
            key += c;
    if (!key.empty() && key.back() == '%')
    {
        const long percent = std::strtol(key.c_str(), nullptr, 10);
        return percent > 0 ? static_cast<int>(std::min(percent, 1000L)) : FC_WIDTH_NORMAL;
    }
    const FcConstant* known = key.empty() ? nullptr : FcNameGetConstant(reinterpret_cast<const FcChar8*>(key.c_str()));
    return known != nullptr && std::string(known->object) == FC_WIDTH ? known->value : FC_WIDTH_NORMAL;
}

// The width word faces' style names begin with ("SemiCondensed Bold"),
// for fontconfig's named width nearest to the one asked; none for normal.
std::string WidthNameOf(int width)
{
    static const SStyleWord kWidthNames[] = {
        {"UltraCondensed", FC_WIDTH_ULTRACONDENSED},
        {"ExtraCondensed", FC_WIDTH_EXTRACONDENSED},
        {"Condensed", FC_WIDTH_CONDENSED},
        {"SemiCondensed", FC_WIDTH_SEMICONDENSED},
        {"", FC_WIDTH_NORMAL},
        {"SemiExpanded", FC_WIDTH_SEMIEXPANDED},
        {"Expanded", FC_WIDTH_EXPANDED},
        {"ExtraExpanded", FC_WIDTH_EXTRAEXPANDED},
        {"UltraExpanded", FC_WIDTH_ULTRAEXPANDED},
    };
    const SStyleWord* nearest = &kWidthNames[0];
    for (const SStyleWord& name : kWidthNames)
        if (std::abs(name.value - width) < std::abs(nearest->value - width))
            nearest = &name;
    return nearest->word;
}

// A style name for CSS properties, for the conventional and exact names:
// the words faces' names spell their widths and weights with.
std::string StyleNameOf(const HostFontResolver::STraits& traits)
{
    static const SStyleWord kWeightNames[] = {
        {"Thin", FC_WEIGHT_THIN},     {"ExtraLight", FC_WEIGHT_EXTRALIGHT},
        {"Light", FC_WEIGHT_LIGHT},   {"SemiLight", FC_WEIGHT_DEMILIGHT},
        {"Medium", FC_WEIGHT_MEDIUM}, {"SemiBold", FC_WEIGHT_SEMIBOLD},
        {"Bold", FC_WEIGHT_BOLD},     {"ExtraBold", FC_WEIGHT_EXTRABOLD},
        {"Black", FC_WEIGHT_BLACK},   {"ExtraBlack", FC_WEIGHT_EXTRABLACK},
    };
    std::string style = WidthNameOf(traits.width);
    for (const SStyleWord& word : kWeightNames)
        if (word.value == traits.weight)
            style += std::string(style.empty() ? "" : " ") + word.word;
    if (traits.slant > 0)
        style += std::string(style.empty() ? "" : " ") + (traits.slant >= FC_SLANT_OBLIQUE ? "Oblique" : "Italic");
    return style;
}

// The style with its slant word turned into the other one fontconfig treats
// as near ("Bold Italic" -> "Bold Oblique"); empty without either word.
std::string OtherSlantWord(const std::string& style)
{
    static const std::pair<const char*, const char*> kSwaps[] = {{"italic", "Oblique"}, {"oblique", "Italic"}};
    std::string lower;
    for (char c : style)
        lower += Lower(c);
    for (const auto& [word, other] : kSwaps)
    {
        const std::size_t at = lower.find(word);
        if (at != std::string::npos)
            return style.substr(0, at) + other + style.substr(at + std::string(word).size());
    }
    return std::string();
}
}  // namespace

HostFontResolver::HostFontResolver(LibraryFaceSource& source) : mSource(source) {}

HostFontResolver::STraits HostFontResolver::TraitsOfStyle(const std::string& style)
{
    STraits traits;
    (void)ReadStyleWords(style, traits);
    return traits;
}

bool HostFontResolver::ReadStyle(const std::string& style, STraits& traits)
{
    traits = STraits();
    return ReadStyleWords(style, traits);
}

std::string HostFontResolver::ResolveFamilyAndStyle(const std::string& family, const std::string& style)
{
    return Resolve(Trim(family), Trim(style));
}

std::string HostFontResolver::ResolveDescription(const std::string& description)
{
    std::string family;
    std::string style;
    if (!ReadPangoDescription(Trim(description), family, style))
        return Resolve(Trim(description), std::string());
    return family.empty() ? std::string() : ResolveSplit(family, style, TraitsOfStyle(style));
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

std::string HostFontResolver::Resolve(const std::string& family, const std::string& style)
{
    if (family.empty())
        return std::string();
    // A family the library lacks may hold style words at its end: they are
    // moved into the style one by one. Words that are not style words make
    // another family's name, which is never tried.
    std::string head = family;
    std::string moved;
    for (int count = 0;; ++count)
    {
        STraits ignored;
        if (moved.empty() || ReadStyleWords(moved, ignored))
        {
            const std::string tail = Trim(moved + " " + style);
            const std::string found = ResolveSplit(head, tail, TraitsOfStyle(tail));
            if (!found.empty())
                return found;
        }
        const std::size_t blank = head.find_last_of(kBlanks);
        if (blank == std::string::npos || count == kMaxStyleWords)
            return std::string();
        moved = Trim(head.substr(blank + 1) + " " + moved);
        head = Trim(head.substr(0, blank));
        if (head.empty())
            return std::string();
    }
}

std::string HostFontResolver::ResolveSplit(const std::string& family, const std::string& style,
                                           const STraits& wanted)
{
    if (!MayTry(family, style))
        return std::string();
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
    // font's; then the first by PostScript name: fontconfig takes the first
    // of equal faces in the order of its files' names, which follow the
    // faces' ("lmsans10-regular.otf" before "lmsans12-regular.otf").
    const std::vector<long> sizes = NumbersIn(style);
    const SLibraryFace* best = nullptr;
    std::tuple<int, int, int, int, bool, std::string> bestScore;
    for (const SLibraryFace& face : faces)
    {
        const STraits traits = TraitsOfStyle(StyleOfFace(face));
        const std::vector<long> own = NumbersIn(face.postScriptName + " " + face.fullName);
        int missingSizes = 0;
        for (long size : sizes)
            if (std::find(own.begin(), own.end(), size) == own.end())
                ++missingSizes;
        std::tuple<int, int, int, int, bool, std::string> score(
            std::abs(traits.slant - wanted.slant), std::abs(traits.weight - wanted.weight),
            std::abs(traits.width - wanted.width), missingSizes, face.isSystem, KeyOf(face.postScriptName));
        if (best == nullptr || score < bestScore)
        {
            best = &face;
            bestScore = std::move(score);
        }
    }
    return best != nullptr ? best->postScriptName : std::string();
}

std::vector<std::string> HostFontResolver::ConventionalNames(const std::string& family, const std::string& style)
{
    const std::string base = WithoutBlanks(family);
    std::vector<std::string> conventional;
    if (!style.empty())
    {
        conventional.push_back(base + "-" + WithoutBlanks(style));
        // fontconfig gives an italic request a family's oblique faces and
        // the other way round: "LMRomanDemi10-Oblique" is its "Italic".
        const std::string other = WithoutBlanks(OtherSlantWord(style));
        if (!other.empty())
            conventional.push_back(base + "-" + other);
    }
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
            MayTry(Trim(family), Trim(style)) && ConventionalFace(Trim(family), Trim(style)).empty())
            families.push_back(Trim(family));
    mSource.WillAsk(families, true);
}

void HostFontResolver::PrepareDescriptions(const std::vector<std::string>& descriptions)
{
    // Read as ResolveDescription reads them: a description with Pango's
    // comma as its family and style words, any other as a family of its own.
    std::vector<std::pair<std::string, std::string>> fonts;
    fonts.reserve(descriptions.size());
    for (const std::string& description : descriptions)
    {
        std::string family;
        std::string style;
        if (!ReadPangoDescription(Trim(description), family, style))
            fonts.emplace_back(description, std::string());
        else if (!family.empty())
            fonts.emplace_back(family, style);
    }
    PrepareFamiliesAndStyles(fonts);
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

bool HostFontResolver::MayTry(const std::string& family, const std::string& style)
{
    std::string key = KeyOf(family) + '\n' + style;
    if (mTried.count(key) != 0)
        return true;
    if (mTried.size() >= kMaxFamiliesTried)
        return false;
    mTried.insert(std::move(key));
    return true;
}
