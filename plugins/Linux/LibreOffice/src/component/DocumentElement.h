#pragma once

// One document soffice has open, as the adapter follows it: its fonts are
// activated while it opens (OnLoadFinished: the fonts of its text portions,
// of its linked graphics and of the record it carries), the record is written
// into it before each save, and its fonts are released when it closes
// (TressoryResponder drives each step). The tracked documents are kept by
// TRLibreOfficePluginGlobals.
//
// Threads: every call runs under the adapter lock (LOAdapter), on the thread
// of the document call or on soffice's main thread.

#include <cstdint>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CoreFoundationLite.h"
#include "DocumentFontSequence.h"
#include "LODocumentModel.h"
#include "LOGlyphSealRecord.h"
#include "MissingFamilyBatch.h"
#include "SDocumentRef.h"

class NamedFileFonts;

class DocumentElement
{
public:
    DocumentElement();
    virtual ~DocumentElement();
    DocumentElement(const DocumentElement&) = delete;
    DocumentElement& operator=(const DocumentElement&) = delete;

    void SetUIDRef(const SDocumentRef& ref) { mUIDRef = ref; }
    const SDocumentRef& GetUIDRef() const { return mUIDRef; }
    std::string GetDocumentName() const { return mDocumentName; }
    std::string GetActivationIdentifier() const { return mActivationIdentifier; }
    // The document's name, "/" and the activation identifier, fixed at first use.
    std::string GetDocumentIdentifier();
    CFArrayRef GetGlyphSealInfo() const { return mGlyphSealInfo.GetGlyphSealData(); }
    void SetGlyphSealInfo(CFArrayRef fonts) { mGlyphSealInfo.SetGlyphSealData(fonts, false); }
    CFMutableArrayRef GetEmbeddedDocGlyphSealInfo() const { return mEmbeddedDocGlyphSealInfo; }
    void SetCanExportFontsForDocument(bool canExport) { mCanExportFonts = canExport; }
    bool CanExportFontsForDocument() const { return mCanExportFonts; }
    void ReleaseMemoryAcquiredByDocument();
    void DeleteFontList() { mUsedFamilies.clear(); }

    // The files of the document's linked graphics (LODocumentModel::
    // GetLinkedGraphicPaths). An opening's steps and a save's each ask for
    // them, and a walk reads the document's own XML: while a pass of the
    // element lasts, the document is walked once and its answer serves the
    // pass's other steps (nothing in between changes the document's links).
    std::vector<std::string> LinkedGraphicPaths();
    class LinkedGraphicsPass
    {
    public:
        explicit LinkedGraphicsPass(DocumentElement& element) : mElement(element) { ++mElement.mLinkedGraphicsPasses; }
        ~LinkedGraphicsPass();
        LinkedGraphicsPass(const LinkedGraphicsPass&) = delete;
        LinkedGraphicsPass& operator=(const LinkedGraphicsPass&) = delete;

    private:
        DocumentElement& mElement;
    };

    // Font collection: a new array (the caller releases it) of the fonts of
    // the document's text, and with includeGraphicFonts those its linked
    // graphics name.
    CFMutableArrayRef GetFontsInDocument(bool includeGraphicFonts);
    // Starts looking, on a thread of its own, for the families the last
    // collection met that fontconfig has no face of. Reading fontconfig's
    // set-up again after the open's activation costs milliseconds, which the
    // document's layout would wait for; CheckProcessMissingFonts reports them
    // (as HandleMissingFont, timed from now) once the look-up has ended.
    void StartMissingFamilyCheck();

    // Identification data.
    void LoadGlyphSealInfo();
    void LoadEmbeddedFontMatchingInfo(bool includeGlyphSeal);
    bool LoadGlyphSealInfoForDocument(const std::string& path, NamedFileFonts& linked);
    CFMutableArrayRef CollectGlyphSealInfoForDocument(int32_t workgroupID, bool getAllFontInfo, bool& allFontsFound);
    void CollectGlyphSealInfoForWrite();
    // Puts the held record into the document's property (or removes it).
    void WriteGlyphSealInfoToDocument();

    // Activation.
    void ActivateFontList();
    int16_t ProcessProblemFonts(CFMutableArrayRef problemFonts);
    void FilterOutHostOnlyFonts(CFMutableArrayRef problemFonts);
    // reportedAt: monotonic milliseconds; 0 for now.
    void HandleMissingFont(const std::string& familyName, uint64_t reportedAt = 0);
    void CheckProcessMissingFonts();
    static void ActivateMissingFonts(CFArrayRef fonts, std::string documentIdentifier);
    // What was opened for a document's file before its import.
    struct SEarlyOpening
    {
        std::string identifier;
        // The library ids activated.
        std::vector<uint32_t> opened;
        // Their library records.
        std::shared_ptr<__CFArray> records;
        SDocumentFontOutcome outcome;
    };
    // Opens the library's faces of the families under the identifier, before
    // a document's import: the regular one and those of the styles the file
    // names, of each family.
    static SEarlyOpening ActivateBeforeImport(const std::string& identifier, const std::vector<std::string>& families,
                                              const std::set<std::string>& styles);
    // Hands the faces opened before an import to soffice's font list at the
    // next update of the font system.
    static void GiveEarlyOpening(const SEarlyOpening& early);
    // The document's opening makes what was opened before its import its
    // own: the fonts, the count its pass reports and the export decision.
    void TakeOverEarlyOpening(const SEarlyOpening& early);
    void RebuildFontMenus();

    // Modification date of the file after the last save; 0 before.
    uint32_t mSavedModificationDate = 0;
    // The modified state before a save-a-copy wrote the record.
    bool mModifiedBeforeCopy = false;

private:
    SDocumentRef mUIDRef;
    std::string mDocumentName;
    DocGlyphSealInfo mGlyphSealInfo;
    CFMutableArrayRef mEmbeddedDocGlyphSealInfo = nullptr;
    MissingFamilyBatch mMissingFamilies;
    std::future<std::vector<std::string>> mMissingFamilyCheck;
    uint64_t mMissingFamilyCheckStarted = 0;
    std::string mActivationIdentifier;
    std::string mDocumentIdentifier;
    bool mCanExportFonts = false;
    // The last activation pass matched faces and allowed no export (the
    // agent made none active, or refused them): until a pass allows it, a
    // save that finds them active later (the agent's late answer) does not.
    bool mPassAllowsNoExport = false;
    // The library ids opened for the document before its import.
    std::vector<uint32_t> mOpenedBefore;
    std::vector<std::string> mUsedFamilies;
    // The document's graphics relinked to files found beside it.
    LODocumentModel::SRelinkedFiles mRelinkedFiles;
    // The passes open on the element, and the walk's answer while one is.
    int mLinkedGraphicsPasses = 0;
    std::optional<std::vector<std::string>> mLinkedGraphicPaths;
};
