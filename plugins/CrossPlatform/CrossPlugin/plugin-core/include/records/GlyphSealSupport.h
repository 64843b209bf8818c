#pragma once

// Font records: the one shape in which the plug-in core passes a font.
//
// A font record is a mutable CF dictionary keyed by the kGM_ constants below
// (GlyphSealKeys.def). One shape serves a font a document uses, a face of the
// font library as the agent link returns it, and the result of matching the
// two (a document record gains "MatchedFont" or "PossibleReplacements").
// Arrays of records are the unit of work of every font operation.
//
// Values. Every plain value is a CF string: numbers are decimal text written
// with "%ld", flags "1" or "0", checksums the decimal text of an unsigned
// 32-bit value. "SubDocumentsWithFont" holds an array of strings,
// "PossibleReplacements" an array of library records and "MatchedFont" one
// library record. The helpers here read a value of the wrong type as absent,
// never as a crash.
//
// Statuses of the record operations are signed 16-bit: 0, -50 (a required
// argument is missing) or kErrorTressoryNotRunning (the agent link is missing
// or not connected); other values come from the agent link cut to 16 bits.
//
// Threads: the functions keep no state; a record may be read from several
// threads at once but changed by one only, as for any CF container.

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "CoreFoundationLite.h"

#define GM_KEY(constant, text) extern const CFStringRef constant;
#include "GlyphSealKeys.def"
#undef GM_KEY

// Kinds, for preference and comparison: "OpenType" matches as a
// case-insensitive part of the kind (both OpenType kinds), the other two as
// whole values ignoring case.
extern const CFStringRef kGM_Kind_OpenType;
extern const CFStringRef kGM_Kind_Postscript;
extern const CFStringRef kGM_Kind_TrueType;

// The agent link is missing or not connected.
constexpr SInt16 kErrorTressoryNotRunning = 1000;
// The agent did not answer an activation in time: the host stopped waiting,
// and the activation may still land once the agent resumes.
constexpr SInt16 kErrorTressoryNotResponding = 1001;
// A required argument is missing.
constexpr SInt16 kGM_ParamError = -50;

class CPFInterface;

// The first place of each PostScript name in an array of records, for arrays
// built or merged name by name (a document's hundred fonts): it holds only
// while every append and replacement of the array goes through it or keeps
// the name at its place.
class GlyphSealNameIndex
{
public:
    explicit GlyphSealNameIndex(CFArrayRef fonts);
    // Where name stands first, or -1.
    CFIndex Find(CFArrayRef fonts, CFStringRef name) const;
    // The record at is the array's newest.
    void Appended(CFArrayRef fonts, CFIndex at);

private:
    std::unordered_map<CFHashCode, std::vector<CFIndex>> mPlaces;
};

class GlyphSealSupport
{
public:
    GlyphSealSupport() = delete;

    // A new record (the caller releases it) holding "PostScriptName", or an
    // empty one for a null name; null only when no dictionary can be made.
    static CFMutableDictionaryRef CreateGlyphSealDictionary(CFStringRef postScriptName);
    // The same with "Family".
    static CFMutableDictionaryRef CreateGlyphSealDictionaryWithFamilyName(CFStringRef familyName);

    // The string under key has the length of text and equals it ignoring
    // case; false for a null argument or a missing or non-string value.
    static bool KeyValueIs(CFDictionaryRef record, CFStringRef key, CFStringRef text);
    // The string under key contains text, ignoring case (so it is at least as
    // long); false for a null argument or a missing or non-string value.
    static bool KeyValueContains(CFDictionaryRef record, CFStringRef key, CFStringRef text);
    // The record holds exactly one key, "PostScriptName".
    static bool IsPostScriptNameOnly(CFDictionaryRef record);
    // The record holds identification data beyond the PostScript name: any of
    // "FontKind", "Family", "Foundry", "Version", "PrinterFont",
    // "GlyphSeal_1.2_Checksum", "Checksum", "KerningChecksum",
    // "OutlineFileSize". False for null.
    static bool FontRefContainsGlyphsealData(CFDictionaryRef record);
    // The record holds any of the host's XMP family, type or version keys.
    static bool FontRefContainsXMPData(CFDictionaryRef record);

    // Decimal values. GetDecimalValue: the number at the start of the string
    // under key (after blanks, with an optional sign), or missing when the key
    // is absent, holds no string or no number. SetDecimalValue writes "%ld";
    // false when the text cannot be made (record unchanged).
    static long GetDecimalValue(CFDictionaryRef record, CFStringRef key, long missing = 0);
    static bool SetDecimalValue(CFMutableDictionaryRef record, CFStringRef key, long value);
    // The UTF-8 text of the string under key; empty when absent or no string.
    static std::string GetStringValue(CFDictionaryRef record, CFStringRef key);
    // The string under key, not retained, or null when absent or no string.
    static CFStringRef GetString(CFDictionaryRef record, CFStringRef key);

    // ---- identification data ----
    // How much of the older product's vocabulary a mapping brings over.
    enum ExtentOfMapping
    {
        kMapEverything = 0,
        kMapPSPairOnly = 1
    };

    // The ten keys written into documents; exact key equality.
    static bool IsSluggableKey(CFStringRef key);
    // Removes every other key; true when one was removed.
    static bool RemoveUnsluggableKeysFromDictionary(CFMutableDictionaryRef record);
    // The same for each record of an array of mutable records; true when
    // any changed.
    static bool RemoveUnsluggableGlyphSealKeys(CFArrayRef records);
    // The slug text (an XML property list of the array) into *outText, the
    // caller's to release; -50 when either argument is missing.
    static SInt16 CreateXMLGlyphSealSlug(CFArrayRef records, CFStringRef* outText);

    // "Checksum" takes a non-zero 1.2 checksum when it is empty or "0"; a
    // "KerningChecksum" above 0xFFFFF becomes "0". True when changed.
    static bool FixGlyphSealChecksumsIfNeeded(CFMutableDictionaryRef record);
    static void MapBrenmoravelNamesToTressoryNames(CFArrayRef records, ExtentOfMapping extent);
    // The mapped kind (a constant) or kind itself; not retained.
    static CFStringRef MapBrenmoravelFontTypeToTressoryFontType(CFStringRef kind, ExtentOfMapping extent);
    static bool MapBrenmoravelFontTypeToTressoryFontType(CFMutableDictionaryRef record, ExtentOfMapping extent);
    static CFStringRef MapTressoryFontTypeToBrenmoravelFontType(CFStringRef kind, ExtentOfMapping extent);
    // New texts (the caller releases them); null for null.
    static CFStringRef MapBrenmoravelFoundryNameToTressoryFoundryName(CFStringRef foundry);
    static bool MapBrenmoravelFoundryNameToTressoryFoundryName(CFMutableDictionaryRef record);
    static CFStringRef MapTressoryFoundryNameToBrenmoravelFoundryName(CFStringRef foundry);

    // Writes into buffer (which may hold name itself) a shorter candidate:
    // the name after a subset tag's "+" or a leading space, else the name
    // before its last "-", "_" or space. False when there is none.
    static bool PSNameMightHaveCruftAppended(const char* name, std::size_t bufferSize, char* buffer);
    // The base name of a Multiple Master instance name (new text), or null.
    static CFStringRef ResolveMMFontName(CFStringRef name);
    static void ResolveMMFontString(std::string& name);
    static void ResolveDictionaryMMFontName(CFMutableDictionaryRef record);

    // Appends a record holding only the stripped name (unless duplicates are
    // allowed and the name is there already); true when appended.
    static bool AddFontToArray(CFStringRef postScriptName, CFMutableArrayRef fonts, bool allowDuplicates);
    // The same, the name looked for through index (made from fonts, and
    // told of the append).
    static bool AddFontToArray(CFStringRef postScriptName, CFMutableArrayRef fonts, GlyphSealNameIndex& index);
    static CFMutableArrayRef CreateFontArrayFromVectorOfPostscriptNames(const std::vector<std::string>& names);
    // The "MatchedFont" records of the array's records; null for a null or
    // empty array.
    static CFMutableArrayRef CreateFontArrayFromFontMatchArray(CFArrayRef fonts);
    static bool DoesArrayContainFontWithPostScriptName(CFArrayRef fonts, CFStringRef name, CFIndex* outIndex);
    static bool DoesArrayContainFontWithDatabaseID(CFArrayRef fonts, long fontID, CFIndex* outIndex);
    // The record of that exact name, or of a Multiple Master kind whose name
    // is a proper prefix of name followed by "_"; not retained; null when
    // none.
    static CFDictionaryRef GetGlyphSealDictionaryFromArrayWithPostscriptName(CFArrayRef fonts, CFStringRef name,
                                                                             CFIndex* outIndex);
    // A new array: per named record of fonts, its slug record when there is
    // one, else itself. Null when either is null.
    static CFMutableArrayRef CombineGlyphSealSlugsWithFontArray(CFArrayRef slug, CFArrayRef fonts);
    // Removes the named records whose name other lacks; the number removed.
    static CFIndex RemoveUniqueFontsFromFontArray(CFMutableArrayRef fonts, CFArrayRef other);
    // Merges *source into destination by name, the more complete record
    // winning, then releases *source and sets it to null.
    static void MergeFontsIntoFontsArray(CFMutableArrayRef* source, CFMutableArrayRef destination);
    // Puts *record into *array (replacing a record of its name with fewer
    // keys, else appending); releases the caller's reference and sets
    // *record to null. The index it went to, or the record of its name kept.
    static CFIndex MergeGlyphsealDictionaryIntoArray(CFMutableArrayRef* array, CFMutableDictionaryRef* record);

    // The records without "PossibleReplacements" or with an empty one (null
    // entries not counted): the fonts that are missing.
    static CFIndex CountMissingFonts(CFArrayRef fonts);
    // The records whose "MatchedFont" has "IsActive" "1".
    static CFIndex CountActiveFonts(CFArrayRef fonts);
    // True when every record has "MatchedFont"; those that have it go to
    // resolvedOut.
    static bool AllFontsResolved(CFArrayRef problemFonts, CFMutableArrayRef resolvedOut);

    // ---- matching ----
    // The library record matches the document record on every
    // identification key the document defines, at least 3 of them (an equal
    // non-zero checksum settles it).
    static bool IsPerfectMatch(CFDictionaryRef documentFont, CFDictionaryRef libraryFont);
    // The host's XMP font fields of the document record (name, family, type,
    // version) all match the library record's.
    static bool IsXMPMatch(CFDictionaryRef documentFont, CFDictionaryRef libraryFont);
    // True with *outMatch when exactly one candidate is an XMP match.
    static bool XMPFontFieldsInFontRefMatchATressoryFontFields(CFDictionaryRef documentFont, CFArrayRef candidates,
                                                               CFDictionaryRef* outMatch);

    // ---- through the agent link ----
    // These reach the agent link and are defined in the match layer with the
    // lookup; only that layer and those above call them.
    //
    // Sorts each named document font into *matchedFonts or *problemFonts;
    // the last categorisation's status (processing stops at 1000).
    static SInt16 ProcessDocumentFontsForAutoActivation(CFArrayRef allDocumentFonts, CFMutableArrayRef* matchedFonts,
                                                        CFMutableArrayRef* problemFonts, bool useGlyphSeal,
                                                        bool pickBestMatch, SInt32 workgroupID, CPFInterface* binding);
    // Font-info records of the library ids of each document font's name (or
    // family) into *outFontInfo (a new array, empty when nothing found).
    static SInt16 FindIDsForBestMatches(CFArrayRef documentFonts, CFMutableArrayRef* outFontInfo, SInt32 workgroupID);
    // Gives each record the library's identification data (its best match
    // replaces it); see the match layer for the options.
    static SInt16 AppendGlyphSealDataToFonts(CFMutableArrayRef fonts, SInt32 workgroupID, bool excludeInactiveFonts,
                                             bool bGetAllFontInfo, bool familyFallback);
    // With an agent link object: the older kinds and foundries mapped, the
    // checksums repaired. True when the record changed.
    static bool PostProcessSingleFontForSlug(CFMutableDictionaryRef record);
    static void PostProcessGlyphSealSlug(CFArrayRef records);
};

// A new name without space, "(", ")", "/", "[", "]", "{", "}"; null when
// nothing is left or name is null.
CFStringRef CreateStringStrippingIllegalCharsInPostScriptName(CFStringRef name);
// 1 when record1 is more complete (more keys, or present against missing),
// -1 when record2 is, 0 when neither.
int CompareGlyphSealInfo(CFDictionaryRef record1, CFDictionaryRef record2);

// The comparisons of the perfect match.
// Equal unless both define the key with different values; *defined says
// whether the document record has it.
bool KeysHaveSameValueIfDefined(CFDictionaryRef documentFont, CFDictionaryRef libraryFont, CFStringRef key,
                                bool numeric, bool* defined);
bool KeyHasNonZeroValue(CFDictionaryRef record, CFStringRef key, bool numeric);
// The number of perfect matches among candidates; the first in *outFirst.
CFIndex CountPerfectMatches(CFDictionaryRef documentFont, CFArrayRef candidates, CFDictionaryRef* outFirst);
// The first candidate whose "IsActive" contains "1", or null.
CFDictionaryRef GetFirstActiveMatchedFont(CFArrayRef candidates);
// -1 when only fontRef1's value under key equals the document font's, 1
// when only fontRef2's does, else 0.
int KeyValueStringMatch(CFDictionaryRef documentFont, CFDictionaryRef fontRef1, CFDictionaryRef fontRef2,
                        CFStringRef key);
