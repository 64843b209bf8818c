#pragma once

// One document's fonts, from the records its host read (the document's
// used fonts by PostScript name, its identification record) to activated
// library faces: the fonts hosts carry themselves dropped, the rest matched
// against the library, the problem fonts offered to the host's resolve step,
// the can-export flag taken from the library faces matched, the matches
// opened under the document's identifier through the shared activation
// tracker, and the fonts that failed the compliance check shown. Every host
// adapter and the silent file road run this one sequence; an adapter keeps
// only reading its host and showing the result.
//
// Threads: the host's main thread.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "CoreFoundationLite.h"

class CPFInterface;
class OneTrackedDocument;

struct SDocumentFontSequence
{
    // The identifier the fonts open under.
    std::string identifier;
    // Given: receives the unresolved and non-compliant fonts and the
    // can-export flag.
    OneTrackedDocument* document = nullptr;
    bool useGlyphSeal = true;
    bool pickBestMatch = true;
    // The fonts hosts carry themselves ("Helvetica", "MyriadPro-...") are
    // left out of the matching.
    bool dropHostInternalFonts = true;
    // Given: shows the look-up's progress.
    CPFInterface* lookupProgress = nullptr;
    // Whether the tracker shows the activation's progress.
    bool showActivationProgress = false;
    // Given: the host's resolve step over the problem fonts; those it gives
    // a "MatchedFont" are opened too.
    std::function<void(CFMutableArrayRef)> resolveProblems;
    // Whether fonts that failed the compliance check are shown to the user.
    bool showRestrictedFonts = false;
    // Given: the library records opened are appended.
    CFMutableArrayRef activated = nullptr;
    // The library ids opened for this document before this pass (its file
    // read ahead of its import): those matched again count as activated by
    // this pass, not as active before it.
    std::vector<uint32_t> openedBefore;
};

struct SDocumentFontOutcome
{
    // The tracker's status; 0 when nothing was to be opened.
    int32_t status = 0;
    CFIndex matched = 0;
    // Of the matched, those active before.
    CFIndex alreadyActive = 0;
    CFIndex activated = 0;
    // Problem fonts the library has no face for.
    CFIndex missing = 0;
    bool canExport = false;
    // Fonts failed the compliance check: nothing counts as activated.
    bool nonCompliant = false;
};

// Runs the sequence over fonts (records with "PostScriptName"; left
// unchanged). Nothing happens without the agent link.
SDocumentFontOutcome OpenDocumentFonts(CFArrayRef fonts, const SDocumentFontSequence& how);
