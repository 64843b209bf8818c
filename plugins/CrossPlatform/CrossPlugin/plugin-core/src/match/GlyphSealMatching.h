#pragma once

// Matching document fonts against the font library through the agent link.
//
// The lookup (GetGlyphSealData) gives the library records of a document
// font's name, best match first: several candidates are sorted with
// PickBestMatchCallBack, the document record as context; a name that finds
// nothing is retried with appended text stripped, then by family name.
// Categorisation then sorts each document font into the matched fonts
// ("MatchedFont" set to the library record to activate) or the problem fonts
// ("PossibleReplacements" set to the candidates the user chooses from, or
// absent: the font is missing). The document record itself is appended and
// changed, never copied; records placed into it are retained by it.
//
// GlyphSealSupport's members that reach the agent link (processing a
// document's fonts, finding ids, adding the library's data, post-processing
// for the slug) are defined here too.
//
// Statuses are the font-record statuses of GlyphSealSupport.h: 0, -50,
// kErrorTressoryNotRunning, or the agent link's. Stateless; the host's main
// thread.

#include <string>
#include <vector>

#include "CoreFoundationLite.h"
#include "FontManagerInterface.h"

// The library records of the record's "PostScriptName" (kind 0) or "Family"
// (kind 1), best first, into *outFonts (a new array the caller releases;
// untouched when none was found). *outExcluded (when given) is set when a
// remote face was left out.
SInt16 GetGlyphSealData(CFDictionaryRef documentFont, TypeOfFontName kind, bool* outExcluded, SInt32 workgroupID,
                        CFMutableArrayRef* outFonts);
// The same for a UTF-8 name, unsorted and without retries; within a
// FontLookupPass each name is read from the agent once.
SInt16 GetGlyphSealDataForFontName(const char* name, TypeOfFontName kind, bool* outExcluded, SInt32 workgroupID,
                                   CFMutableArrayRef* outFonts);

// The best-match order: -1 when fontRef1 goes first, 1 when fontRef2 does, 0
// when no step decides. context is the document font record, or null.
CFComparisonResult PickBestMatchCallBack(const void* fontRef1, const void* fontRef2, void* context);

// Sorts one document font into *matchedFonts or *problemFonts (or neither:
// a lookup failure, or a font active on the system that the library lacks).
SInt16 CategorizeOneFont(CFMutableDictionaryRef documentFont, bool useGlyphSeal, bool pickBestMatch, SInt32 workgroupID,
                         CFMutableArrayRef* matchedFonts, CFMutableArrayRef* problemFonts);

// One font-info record per id: "PostScriptName" (the key given, or for a
// family the id's PostScript name), "DatabaseID", "WorkgroupID" and
// "MatchedFont" holding the same keys. A new array.
CFMutableArrayRef CreateFontInfoArrayFromVectorOfIDs(CFStringRef key, CFStringRef value, SInt32 workgroupID,
                                                     const FontManagerInterface::TFontIDs& ids);

// A mutable copy of the best library match of the document font into
// *outRecord (the caller releases it; null when none). -50 without a
// record or an agent link object.
SInt16 GetGlyphSealDataForBestMatch(CFDictionaryRef documentFont, SInt32 workgroupID,
                                    CFMutableDictionaryRef* outRecord);
