#pragma once

// Document font activation: from a document file to activated fonts, with no
// dialog. The fonts a document names are read (its identification records
// and the host's font list in its XMP, and names found in its bytes outside
// XMP), the fonts hosts carry themselves are dropped, the rest matched
// against the library with the best-match order, the matches activated under
// the tracked document's identifier, and what stayed unresolved or failed
// the compliance check recorded on the tracked document.
//
// Statuses are unsigned 32-bit: 0; a reader's result (-1 as 0xFFFFFFFF); the
// tracker's; kFontsNotCompliant when fonts failed the compliance check;
// CoreErrorCodes::kOutOfMemory when a working array cannot be made or the
// caller's array is missing.
//
// Threads: the host's main thread.

#include <cstdint>
#include <string>

#include "CoreFoundationLite.h"

class OneTrackedDocument;

namespace CommonFunctionality
{
// The error registry's kAlreadyInitialized, which this road uses to say that
// fonts failed the compliance check.
constexpr uint32_t kFontsNotCompliant = 0x12000000;

// Activates the document's fonts silently. With registerDocument the tracked
// document gets a new identifier and is tracked under filePath (a path
// tracked already keeps its entry); without it, filePath must be tracked.
// *numFontsActivated (when given) is the number activated. Does nothing and
// answers 0 when the agent link is missing or not ready for automatic
// activation.
uint32_t ActivateFontsForDocumentSilently(bool registerDocument, bool useGlyphSeal, bool pickBestMatch,
                                          int32_t* numFontsActivated, const std::string& filePath,
                                          OneTrackedDocument* trackedDocument);
// The document's own identification records only, into *fontArray (made
// when null); the XMP reader's 0 or -1.
int32_t GetAllGlyphSealDataFromDocument(const std::string& filePath, CFMutableArrayRef* fontArray);
// Every font the document names, merged by PostScript name into fontArray:
// 0 when names were found outside XMP, else the XMP reader's result.
int32_t GetAllFontDataFromDocFile(const std::string& filePath, CFMutableArrayRef fontArray);
// The identification data to write into a document that is no longer open:
// its fonts, each with the library's data, inactive fonts and keys that do
// not go into documents left out. *allFontsFound is false when a font was
// dropped.
uint32_t CreateGlyphSealDataForClosedDocument(const std::string& filePath, CFMutableArrayRef fontArray,
                                              int32_t workgroupID, bool* allFontsFound);
// Removes the fonts hosts carry themselves ("PhotoshopKinsokuHard",
// "AdobeInvisFont", the default font, "MyriadPro-" and "Myriad-" names)
// among those without possible replacements.
void RemoveFontsThatHaveNoPossibleReplacement(CFMutableArrayRef fonts);
}  // namespace CommonFunctionality

// The hosts' default font, the name documents carry: "Helvetica".
const char* OSDefaultFont();
