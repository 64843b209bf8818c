#pragma once

// Document font naming: how the adapter turns a font a Writer or Draw text
// portion uses (its family, and a style name or a weight and posture) into
// the PostScript names it hands to the plug-in core, and the test that says
// whether a reported name can stand as a PostScript name.
//
// The faces of a family are fontconfig's: LOFontFamily::FromFontconfig asks
// the process's current configuration, so a family activated since the last
// call is seen. A family fontconfig does not know has no faces; its names
// then fall back to the family name and the family name with "-Regular".
//
// Threads: any thread; nothing here keeps state. Arrays are the caller's
// and are changed by one thread at a time.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CoreFoundationLite.h"

class GlyphSealNameIndex;
class HostFontResolver;

struct _FcConfig;

// One face of a family as fontconfig lists it.
struct LOFontFace
{
    std::string family;                 // the first family name
    std::vector<std::string> families;  // every family name, family first
    // Every style name, the first is the main one; fontconfig pairs them
    // with the family names ("Inter Display" "Black Italic", "Inter Display
    // Black" "Italic").
    std::vector<std::string> styles;
    std::string postscriptName;
    std::string file;
    std::string format;  // fontconfig's: "CFF", "TrueType", "Type 1", ...
    int weight = 80;  // fontconfig's scale: 80 regular, 200 bold
    int slant = 0;    // 0 roman, 100 italic, 110 oblique
    int width = 100;  // 100 normal
};

class LOFontFamily
{
public:
    LOFontFamily(std::string familyName, std::vector<LOFontFace> faces);
    // The faces whose family (any of its names, ignoring case) is familyName,
    // in the order of their PostScript names; none for an unknown family.
    // config null: the process's current configuration.
    static LOFontFamily FromFontconfig(const std::string& familyName, _FcConfig* config = nullptr);

    const std::string& GetFamilyName() const { return mFamilyName; }
    int32_t GetNumFaces() const { return static_cast<int32_t>(mFaces.size()); }
    // The face's style under this family's name (a face of a secondary
    // family "Inter Display Medium" is its "Regular"); empty for an index
    // out of range.
    std::string GetFaceStyleName(int32_t index) const;
    // Whether the face's style is a regular one, an optical size before it
    // ("12 Regular") allowed; false for an index out of range.
    bool IsFaceRegular(int32_t index) const;
    std::string GetFacePostscriptName(int32_t index) const;
    // The PostScript name of the face of that style: a face whose style
    // under this family's name equals it (ignoring case), else one with any
    // style name equal to it, else, for a style of weight, slant and width
    // words as fontconfig reads them, the face of those, else the nearest
    // in fontconfig's order. With getOnlyRealPSName false and no such face,
    // the name a face of the family would have: the family name without
    // blanks. Empty when there is none.
    std::string GetFacePostscriptName(const std::string& style, bool getOnlyRealPSName) const;
    // Whether a face has that style's name, or exactly the weight, slant
    // and width its words name: fontconfig then needs no other face for it.
    bool HasFaceOfStyle(const std::string& style) const;

private:
    const LOFontFace* FaceOfStyle(const std::string& style, bool nearest) const;

    std::string mFamilyName;
    std::vector<LOFontFace> mFaces;
};

// The style a text portion asks for when it names none: the word of the
// weight soffice asks fontconfig for ("SemiBold", "Bold", "Light"; none for
// regular) and "Italic" or "Oblique" ("SemiBold Italic"). weight is
// LibreOffice's (100 normal, 110 semi-bold, 150 bold), posture its FontSlant
// (0 none, 1 oblique, 2 italic, ...).
std::string StyleFromWeightAndPosture(float weight, int32_t posture);

// True for an empty style, one of only white space, and the regular style
// words "R", "Roman", "Regular", "Book", "Plain", "Normal" (ignoring case).
bool StyleIsRegular(const std::string& style);

// Cleans the name of characters a PostScript name may not hold and appends a
// record of it unless the array holds one of that name already; true when
// appended. False for no array or an empty name. With nameIndex (made from
// the array, which changes only through it) the name is looked for there.
bool AddFontNameToArray(const std::string& name, CFMutableArrayRef usedFontsArray,
                        GlyphSealNameIndex* nameIndex = nullptr);

// Whether fontconfig has the family's face for the style (empty: a regular
// face); a face of the vault is not active yet, so it lacks those.
bool FontconfigHasFace(const LOFontFamily& family, const std::string& style);

// Appends the PostScript names of a used font (family, style or none) to the
// array: the face of the style fontconfig has; else the library face the
// resolver finds for the family and style (given one: a font of the vault
// is not active yet, so fontconfig does not know it); else the conventional
// names: the family without blanks with "-" and the style, or every regular
// face, or the family name and the family name with "-Regular". The number
// of names appended. nameIndex as for AddFontNameToArray. named, given,
// receives every name the font was given, appended now or already there
// (another use of the document named the same face).
int32_t AddToUsedFontsPSNames(const LOFontFamily* family, const std::string* style, CFMutableArrayRef usedFontsArray,
                              GlyphSealNameIndex* nameIndex = nullptr, HostFontResolver* resolver = nullptr,
                              std::vector<std::string>* named = nullptr);

class FontListElement
{
public:
    // 1 to 32 characters (UTF-16 units) and no blank.
    static bool IsValidFontName(const std::string& name);
};

// fontconfig's configuration as it is on disk now. The process's current
// configuration is read once and brought up to date at most every 30
// seconds, and only for files a second newer than its last scan; the agent
// activates fonts by changing those files, so a lookup right after an
// activation reads a configuration of its own (the one read last, while
// none of its files and folders changed).
class LOFontconfigSnapshot
{
public:
    LOFontconfigSnapshot();
    ~LOFontconfigSnapshot();
    LOFontconfigSnapshot(const LOFontconfigSnapshot&) = delete;
    LOFontconfigSnapshot& operator=(const LOFontconfigSnapshot&) = delete;

    // Whether a snapshot made now would read the configuration from disk
    // (milliseconds) rather than use the one read last. Any thread, as are
    // the constructor and destructor.
    static bool WouldRead();
    // Starts reading the configuration on a thread of its own when a
    // snapshot made now would read it: a document about to open then
    // overlaps the read with its other steps. The next
    // WithLibraryNamesPrepared within kReadAheadMilliseconds takes that
    // read; a later one drops it. Any thread.
    static void ReadAhead();
    static constexpr int64_t kReadAheadMilliseconds = 1000;
    // A snapshot for a document's used fonts (family, style), with the
    // resolver told the fonts it will be asked for (those the snapshot has
    // no face of), as PrepareFamiliesAndStyles. Where the snapshot has to be
    // read it is read on a thread of its own while the resolver is told
    // every font instead, whose answers are the same; the caller's thread.
    static std::unique_ptr<LOFontconfigSnapshot> WithLibraryNamesPrepared(
        const std::vector<std::pair<std::string, std::string>>& usedFonts, HostFontResolver& resolver);

    // The family as the snapshot's configuration lists it, listed once per
    // family while the shared cache keeps that configuration, else once for
    // the snapshot's life. The caller's thread.
    LOFontFamily Family(const std::string& familyName) const;
    // The face of that PostScript name (empty fields when none).
    LOFontFace FaceForPostScriptName(const std::string& postscriptName) const;

private:
    // Takes over a reference to config; null: none could be read.
    explicit LOFontconfigSnapshot(_FcConfig* config);

    _FcConfig* mConfig = nullptr;
    // A document names a family for each of its styles: those of a
    // configuration the shared cache does not keep.
    mutable std::map<std::string, LOFontFamily> mFamilies;
};

// The family of the face the process's fontconfig knows by that PostScript
// name, or empty.
std::string FamilyForPostScriptName(const std::string& postscriptName);
