#pragma once

// The adapter's process-wide document state inside soffice: the tracked
// documents (one DocumentElement each), the number of each model, the
// document last handled and the flags the responder sets for the idle pass;
// the pending activations are the adapter's tracker's.
//
// A model's number stays the same for the whole run; the event state of each
// numbered model (what its earlier events did) goes when the model is gone.
//
// Threads: every call runs under the adapter lock (LOAdapter).

#include <com/sun/star/frame/XModel.hpp>

#include <cstdint>
#include <list>
#include <memory>
#include <string>

#include "CoreFoundationLite.h"
#include "DocumentElement.h"
#include "LOEventTable.h"
#include "SDocumentRef.h"

class CPFInterface;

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
    // The event state of a model RefForModel numbered; null for a reference
    // it never gave or has dropped since (it drops those of closed models).
    static SDocumentEventState* GetEventState(const SDocumentRef& ref);
    // The dialog library's binding when it is loaded and valid, else null.
    static CPFInterface* GetValidBinding();

    // Makes the faces activated since the last call usable in soffice at
    // once, under every family name fontconfig lists for each and every
    // name a document used for it.
    static void UpdateFontSystem();
    // A document names the face of that PostScript name by that family.
    static void NoteDocumentFamilyName(const std::string& postscriptName, const std::string& family);

    static bool executeMissingFontSignalFunction;
    static bool ExecuteTimer;
    static bool RefreshFontStuff;
    static bool CheckHostFontAvailability;

private:
    static std::list<std::unique_ptr<DocumentElement>> sDocumentList;
    static SDocumentRef sDocUID;
    static std::string sCurrentDocumentPath;
};
