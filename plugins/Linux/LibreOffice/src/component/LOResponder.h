#pragma once

// How the adapter follows soffice's documents: the tracked documents and the
// adapter's flags (TRLibreOfficePluginGlobals), one DocumentElement per
// document, the responder that turns document events into the new, open,
// save, save-a-copy and close handling, and the idle pass.
//
// A document is known by its model, held weakly, and a number given to each
// model once per run (SDocumentRef). Its fonts are activated while it opens
// (OnLoadFinished: the fonts of its text portions, of its linked graphics and
// of the record it carries), the record is written into it before each
// save, and its fonts are released when it closes.
//
// Threads: every entry runs under the adapter lock (LOAdapter), on the
// thread of the document call or on soffice's main thread.

#include <com/sun/star/frame/XModel.hpp>
#include <cppuhelper/weakref.hxx>

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "CoreFoundationLite.h"
#include "LOEventTable.h"
#include "LOGlyphSealRecord.h"
#include "MissingFamilyBatch.h"

struct SDocumentRef
{
    css::uno::WeakReference<css::frame::XModel> model;
    uint32_t number = 0;  // 0: no document
    css::uno::Reference<css::frame::XModel> GetModel() const { return model; }
};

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

    // Font collection: a new array (the caller releases it) of the fonts of
    // the document's text, and with includeGraphicFonts those its linked
    // graphics name.
    CFMutableArrayRef GetFontsInDocument(bool includeGraphicFonts);
    // The families the last collection met that fontconfig has no face of.
    std::vector<std::string> GetFamiliesMissingFromFontconfig() const;

    // Identification data.
    void LoadGlyphSealInfo();
    void LoadEmbeddedFontMatchingInfo(bool includeGlyphSeal);
    bool LoadGlyphSealInfoForDocument(const std::string& path);
    CFMutableArrayRef CollectGlyphSealInfoForDocument(int32_t workgroupID, bool getAllFontInfo, bool& allFontsFound);
    void CollectGlyphSealInfoForWrite();
    // Puts the held record into the document's property (or removes it).
    void WriteGlyphSealInfoToDocument();

    // Activation.
    void ActivateFontList();
    int16_t ProcessProblemFonts(CFMutableArrayRef problemFonts);
    void FilterOutHostOnlyFonts(CFMutableArrayRef problemFonts);
    void HandleMissingFont(const std::string& familyName);
    void CheckProcessMissingFonts();
    static void ActivateMissingFonts(CFArrayRef fonts, std::string documentIdentifier);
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
    std::string mActivationIdentifier;
    std::string mDocumentIdentifier;
    bool mCanExportFonts = false;
    std::vector<std::string> mUsedFamilies;
};

class TRLibreOfficePluginGlobals
{
public:
    static void AddDocumentToDocumentList(DocumentElement* element);
    static DocumentElement* GetDocumentFromDocumentList(const SDocumentRef& ref);
    static DocumentElement* GetDocumentFromDocumentList(const css::uno::Reference<css::frame::XModel>& model);
    static void DeleteDocumentFromDocumentList(const SDocumentRef& ref);
    static void ClearDocuments();
    static int32_t GetNoOfDocumentsInDocumentList();

    // The reference of a model: the same number for the same model all run.
    static SDocumentRef RefForModel(const css::uno::Reference<css::frame::XModel>& model);
    static void SetUIDRef(const SDocumentRef& ref) { sDocUID = ref; }
    static const SDocumentRef& GetUIDRef() { return sDocUID; }
    static void SetCurrentDocumentPath(const std::string& path) { sCurrentDocumentPath = path; }
    static std::string GetCurrentDocumentPath() { return sCurrentDocumentPath; }

    static CFMutableArrayRef GetPendingActivatedFonts();
    static CFMutableArrayRef GetPendingDeactivatedFonts();
    static int32_t RemoveConflictingPendingDeactivatedFonts();
    static int32_t RemoveConflictingPendingActivatedFonts();
    static bool CheckPendingActivationChanges();

    // Makes the faces activated since the last call usable in soffice at once.
    static void UpdateFontSystem();

    static bool executeMissingFontSignalFunction;
    static bool ExecuteTimer;
    static bool RefreshFontStuff;
    static bool CheckHostFontAvailability;

private:
    static std::list<std::unique_ptr<DocumentElement>> sDocumentList;
    static SDocumentRef sDocUID;
    static std::string sCurrentDocumentPath;
};

namespace TressoryResponder
{
// One document event of soffice: the signals of the event table, in turn.
void RespondToEvent(const std::string& eventName, const css::uno::Reference<css::frame::XModel>& model);
void Respond(EResponderSignal signal, const SDocumentRef& ref);
// The open-time activation pass; also the check-document's-fonts command.
void DuringOpenDocument(const css::uno::Reference<css::frame::XModel>& model, int32_t& seed);
}  // namespace TressoryResponder

namespace TressoryIdleTask
{
// The once-a-second pass on soffice's main thread; the delay it would ask for.
uint32_t RunTask();
}  // namespace TressoryIdleTask
