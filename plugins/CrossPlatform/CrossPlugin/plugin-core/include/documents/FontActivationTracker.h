#pragma once

// The font activation tracker: which library fonts the plug-in activated for
// which open document, so that a document's close releases only the fonts it
// activated itself and no other open document still uses.
//
// Per library font (by "DatabaseID") it keeps the registered library record,
// whether the font was active before the plug-in first registered it (such a
// font is never deactivated by the tracker), the document that registered it
// first, and a reference count of registrations not yet closed. Per document
// it keeps the ids registered for it, in order (an id may occur more than
// once), and the PostScript names left unresolved.
//
// Opening batches a document's matched fonts into one activation through the
// agent link; closing a document counts its fonts down and, when asked,
// deactivates those whose count reaches 0 in one call. When the agent reports
// non-compliant fonts, every font the tracker opened, for every document, is
// closed. Statuses are those of the agent link; kErrorTressoryNotRunning
// (1000) without a connected agent link, in which case nothing changes.
//
// Document identifiers are UUID texts (GenerateUniqueIdentifier), opaque
// here; an empty identifier registers each font for every identifier its
// document record lists in "SubDocumentsWithFont".
//
// One process-wide instance: TressoryGlobals::GetSharedFontActivationTracker
// makes it with the dialog binding, start-up's shutdown deletes it. No lock:
// the host's main thread only.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "CoreFoundationLite.h"

class CPFInterface;

class FontActivationTracker
{
public:
    // One registered library font; copyable, the record and name retained by
    // the tracker that holds it.
    struct SFontRecord
    {
        CFDictionaryRef fontRecord = nullptr;
        uint32_t fontID = 0;
        bool wasAlreadyActive = false;
        CFStringRef postScriptName = nullptr;
        std::string firstDocument;
        bool isOpen = false;
        int32_t referenceCount = 0;
        // Handed back to the agent link's single-font deactivation.
        void* activationReference = nullptr;
        // Asked to activate when the agent did not answer: until the agent
        // reports it activated, it may still land.
        bool activationMayLand = false;
    };
    struct SDocumentRecord
    {
        std::string documentIdentifier;
        std::vector<uint32_t> fontIDs;
    };

    // binding may be null: then no progress, no offline question, and the
    // entire-family preference reads as off.
    explicit FontActivationTracker(CPFInterface* binding);
    virtual ~FontActivationTracker();
    FontActivationTracker(const FontActivationTracker&) = delete;
    FontActivationTracker& operator=(const FontActivationTracker&) = delete;

    // A new UUID in its standard text form (at most 99 bytes); a single
    // pseudo-random character when no UUID can be made.
    static std::string GenerateUniqueIdentifier();

    // Registers and activates the matched fonts (records with "MatchedFont")
    // for the document. The activated library records are appended to
    // activatedFontsOut and the non-compliant ones to nonCompliantFontsOut,
    // when given.
    int32_t OpenFontsForIdentifier(CFArrayRef matchedFonts, const std::string& documentIdentifier, bool showProgress,
                                   CFMutableArrayRef activatedFontsOut, CFMutableArrayRef nonCompliantFontsOut);
    void RegisterFontWithDocument(CFDictionaryRef fontRecord, CFStringRef postScriptName, uint32_t fontID,
                                  bool wasAlreadyActive, const std::string& documentIdentifier,
                                  void* activationReference);
    // Counts the document's fonts down; with deactivateClosedFonts, those
    // whose count reaches 0 are deactivated (unless active before, or no
    // longer activated by a plug-in; an activation the agent did not answer
    // in time is released all the same) and forgotten. The deactivated
    // records go to fontsDeactivatedOut.
    int32_t CloseAllFontsForIdentifier(const std::string& documentIdentifier, bool deactivateClosedFonts,
                                       bool showProgress, CFMutableArrayRef fontsDeactivatedOut);
    // Hands every font opened under from to the document to, as if opened
    // under it (a read of a file ahead of its import opens its fonts before
    // the document exists); from is forgotten. Nothing for an unknown from.
    void MoveFontsToIdentifier(const std::string& from, const std::string& to);
    // Closes every font (host quit, non-compliant fonts); the document records
    // and unresolved names stay.
    int32_t CloseAllFonts(bool deactivateClosedFonts, bool showProgress);
    void EndFontChangeSession(bool hideProgress);

    int32_t CountFontsRegisteredForIdentifier(const std::string& documentIdentifier) const;
    // The document's fonts that are open, were not active before, and that
    // this document registered first.
    int32_t CountFontsOpenedForIdentifier(const std::string& documentIdentifier) const;

    void AddUnresolvedFont(const std::string& documentIdentifier, const std::string& postScriptName);
    // The document's list; an empty one is made for a document without one.
    std::vector<std::string>& GetUnresolvedFonts(const std::string& documentIdentifier);

    // Removes from fonts those already active on the system; with
    // removeOnlyManuallyActivated only those the library reports as neither
    // activated automatically nor system fonts.
    static void RemoveActivatedFonts(CFMutableArrayRef fonts, int32_t workgroupID, bool removeOnlyManuallyActivated);

    // For tests: the registered record of a font, or null.
    const SFontRecord* GetFontRecord(uint32_t fontID) const;

    // What the progress function of one call is handed.
    struct SProgressContext;

private:
    void BuildFontsToActivate(CFArrayRef matchedFonts, const std::string& documentIdentifier,
                              CFMutableArrayRef fontsToActivate);
    void ForgetFont(std::map<uint32_t, SFontRecord>::iterator it);

    std::map<uint32_t, SFontRecord> m_mFonts;
    std::map<std::string, SDocumentRecord> m_mDocuments;
    std::map<std::string, std::vector<std::string>> m_mUnresolvedFonts;
    CPFInterface* mBinding = nullptr;
};

// The progress function handed to the agent link (FontProgressFunction);
// context is the tracker's progress context of one call, or null.
void ProgressCallback(void* context, int32_t current, int32_t maximum);
