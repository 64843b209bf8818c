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

#include <string>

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
// A required argument is missing.
constexpr SInt16 kGM_ParamError = -50;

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

    // The records without "PossibleReplacements" or with an empty one (null
    // entries not counted): the fonts that are missing.
    static CFIndex CountMissingFonts(CFArrayRef fonts);
};
