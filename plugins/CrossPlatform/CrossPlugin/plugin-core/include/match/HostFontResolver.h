#pragma once

// From the font a host names to the library face it means. Hosts name fonts
// by family and style (LibreOffice), by a font description that runs the
// two together ("EB Garamond Italic", "Latin Modern Roman 10 Bold": GIMP's
// text layers) or by CSS properties (an SVG's font-family list, font-weight,
// font-style, font-stretch); the library knows its faces by PostScript name,
// and most real faces' PostScript names are not their family without blanks
// ("EBGaramond12-Regular", "LMRoman10-Bold", "TeXGyreHerosCondensed-Bold").
//
// Resolution tries, in order, and stops at the first that finds a face:
//  1. the conventional names: the family without blanks, with "-" and the
//     style words (an italic style also with "Oblique" in its place, and
//     the other way round, as fontconfig gives one for the other), or with
//     "-Regular", when a library face has exactly that PostScript name
//     (what the plug-ins always tried; cheap, and right for many families);
//  2. the face whose full name, or family and style, equals the host's
//     family and style, ignoring case and blanks as fontconfig compares
//     names;
//  3. the face of the family (the library's family column holds the
//     typographic family, else the legacy one) with the nearest slant, then
//     weight, then width, in fontconfig's matching order. Style words are
//     read with fontconfig's own table of weight, slant and width names
//     ("Demi" is demibold, "Book" a little lighter than "Regular");
//     "12 Regular", "Book", "Roman" and an
//     optical size number ask for the regular face, and the size number
//     then prefers the face of that size; then a library's face over a
//     system font's; then the first by PostScript name, as fontconfig takes
//     the first of equal faces in its files' order ("Latin Modern Sans" is
//     LMSans10, not LMSans12).
// A family name the library lacks is retried with its last words (up to
// five) taken as style words (a description "EB Garamond Italic" is the
// family "EB Garamond", style "Italic"), only while those words are style
// words or a size: "Nimbus Sans Narrow" or "Noto Serif Display%" never
// becomes "Nimbus Sans" or "Noto Serif". Nothing found gives an empty
// name: the caller keeps its own name for the font.
//
// The faces come from a LibraryFaceSource (AgentLibraryFaces.h: the agent's
// database, so the faces need not be active); the resolver keeps each
// family's faces, and the face of each name it tried, for its life, which
// is meant to be one document's look-ups; what the source could not answer
// is not kept. It tries at most kMaxFamiliesTried families (each in a
// style) in its life, each asking the source a few names, each name it was
// answered once; past that, a family not tried yet finds no face, so that
// a document of endless family lists costs a bounded number of look-ups.
// One thread at a time; the host's main thread.

#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

// One library face, as the database names it.
struct SLibraryFace
{
    std::string postScriptName;
    std::string family;
    std::string fullName;
    // A face of the system's fonts rather than of a library.
    bool isSystem = false;
};

class LibraryFaceSource
{
public:
    virtual ~LibraryFaceSource() = default;
    // The PostScript name of the library face named exactly that (ignoring
    // case), as the library spells it; empty when there is none, no value
    // when the library could not be asked or did not answer.
    virtual std::optional<std::string> PostScriptNameOf(const std::string& name) = 0;
    // The faces whose family is that name (ignoring case), those the resolver
    // is to prefer first; none when unknown, no value when the library could
    // not be asked or did not answer.
    virtual std::optional<std::vector<SLibraryFace>> FacesOfFamily(const std::string& family) = 0;
    // Told the PostScript names, or the families, the calls above are about
    // to be asked for, so that it may look them up together; what they then
    // answer is the same. Default: nothing.
    virtual void WillAsk(const std::vector<std::string>& /*names*/, bool /*families*/) {}
};

class HostFontResolver
{
public:
    // A document's 4,096 fonts, the most it may name, each found by its
    // first family.
    static constexpr std::size_t kMaxFamiliesTried = 4096;

    // source outlives the resolver.
    explicit HostFontResolver(LibraryFaceSource& source);

    // The PostScript name of the face for a family and a style name (empty:
    // regular); empty when the library has none.
    std::string ResolveFamilyAndStyle(const std::string& family, const std::string& style);
    // Tells the source what ResolveFamilyAndStyle will first ask it for each
    // of those families and styles (a document's fonts), so that it looks
    // the names up together; the answers stay the same.
    void PrepareFamiliesAndStyles(const std::vector<std::pair<std::string, std::string>>& fonts);
    // The same for a font description: a family followed by style words,
    // and perhaps a trailing point size ("EB Garamond Italic 12"). One with
    // a comma is read as Pango reads it: a family list, its first family the
    // one asked for, ended by the comma where its last word would read as a
    // style word ("Nimbus Roman,", "Latin Modern Mono Light, Bold Oblique").
    std::string ResolveDescription(const std::string& description);
    // Tells the source what ResolveDescription will first ask it for each of
    // those descriptions, as PrepareFamiliesAndStyles does.
    void PrepareDescriptions(const std::vector<std::string>& descriptions);
    // The same for CSS: a comma-separated family list (quotes allowed; the
    // first family the library has wins, generic families are skipped) and
    // the font-weight, font-style and font-stretch values (empty: normal);
    // the width counts as the weight does, also where the family has a
    // normal-width face of that weight.
    std::string ResolveCss(const std::string& familyList, const std::string& weight, const std::string& style,
                           const std::string& stretch);

    // The slant, weight and width a style asks for, on fontconfig's scales
    // (slant 0 roman, 100 italic, 110 oblique; weight 80 regular, 200 bold;
    // width 100 normal, 75 condensed).
    struct STraits
    {
        int slant = 0;
        int weight = 80;
        int width = 100;
    };
    static STraits TraitsOfStyle(const std::string& style);
    // The same, and whether every word of the style is one of fontconfig's
    // style words or a size ("SemiBold Italic", "10 Oblique"); false for
    // none or another word ("Poster").
    static bool ReadStyle(const std::string& style, STraits& traits);

private:
    // Tries the family and style, then the family's last words moved into
    // the style, one at a time, while they are style words.
    std::string Resolve(const std::string& family, const std::string& style);
    std::string ResolveSplit(const std::string& family, const std::string& style, const STraits& wanted);
    // The names a face may have by convention, in the order they are tried.
    static std::vector<std::string> ConventionalNames(const std::string& family, const std::string& style);
    // The first conventional name the library has, as it spells it.
    std::string ConventionalFace(const std::string& family, const std::string& style);
    // The source's PostScriptNameOf, asked once per name it answered: a
    // document's fonts are prepared and then resolved with the same names.
    // A name it failed to answer is asked again (empty meanwhile).
    std::string PostScriptNameOf(const std::string& name);
    const std::vector<SLibraryFace>& Faces(const std::string& family);
    // Whether the family may be tried in the style: one tried before may, a
    // new one while fewer than kMaxFamiliesTried were.
    bool MayTry(const std::string& family, const std::string& style);

    LibraryFaceSource& mSource;
    std::set<std::string> mTried;
    std::map<std::string, std::vector<SLibraryFace>> mFamilies;
    std::map<std::string, std::string> mPostScriptNames;
};
