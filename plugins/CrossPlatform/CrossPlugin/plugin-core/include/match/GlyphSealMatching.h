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
// Statuses are the font-record statuses of GlyphSealSupport.h: 0, -50,
// kErrorTressoryNotRunning, or the agent link's. Stateless; the host's main
// thread.

#include <string>
#include <vector>

#include "CoreFoundationLite.h"
#include "FontManagerInterface.h"

// The library records of the record's "PostScriptName" (kind 0) or "Family"
// (kind 1), best first, into *outFonts (a new array the caller releases, or
// left as it was when none). *outExcluded (when given) is set when a remote
// face was left out.
SInt16 GetGlyphSealData(CFDictionaryRef documentFont, TypeOfFontName kind, bool* outExcluded, SInt32 workgroupID,
                        CFMutableArrayRef* outFonts);
// The same for a UTF-8 name, unsorted and without retries.
SInt16 GetGlyphSealDataForFontName(const char* name, TypeOfFontName kind, bool* outExcluded, SInt32 workgroupID,
                                   CFMutableArrayRef* outFonts);
