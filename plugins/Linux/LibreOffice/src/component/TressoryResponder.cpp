#include "TressoryResponder.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

#include <rtl/byteseq.h>
#include <uno/threadpool.h>

#include "AgentAnswerCheck.h"
#include "CPFInterface.h"
#include "DocumentElement.h"
#include "FontActivationTracker.h"
#include "FontManagerInterface.h"
#include "GlyphsealXMP.h"
#include "LODocumentModel.h"
#include "LODrawTextLayout.h"
#include "LOImportedScriptFonts.h"
#include "LOFontNaming.h"
#include "LOHostFontView.h"
#include "PluginTraceLog.h"
#include "TRLibreOfficePluginGlobals.h"
#include "TressoryGlobals.h"

using namespace css;

namespace
{
// The documents whose open-time pass is running: the pass entered again for
// one of them does nothing.
std::set<uint32_t> sOpeningDocuments;

uint32_t FileModificationDate(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 ? static_cast<uint32_t>(st.st_mtime) : 0;
}

DocumentElement* FindOrCreate(const SDocumentRef& ref)
{
    DocumentElement* element = TRLibreOfficePluginGlobals::GetDocumentFromDocumentList(ref);
    if (element == nullptr)
    {
        element = new DocumentElement();
        element->SetUIDRef(ref);
        TRLibreOfficePluginGlobals::AddDocumentToDocumentList(element);
    }
    return element;
}

void DuringNewDocument(const SDocumentRef& ref)
{
    TRLibreOfficePluginGlobals::SetUIDRef(ref);
    auto* element = new DocumentElement();
    element->SetUIDRef(ref);
    TRLibreOfficePluginGlobals::AddDocumentToDocumentList(element);
    TRLibreOfficePluginGlobals::executeMissingFontSignalFunction = true;
    TRLibreOfficePluginGlobals::ExecuteTimer = true;
}

void AfterOpenDocument(const SDocumentRef& ref)
{
    TRLibreOfficePluginGlobals::SetUIDRef(ref);
    TRLibreOfficePluginGlobals::executeMissingFontSignalFunction = true;
    // soffice reports no missing fonts: each used family fontconfig lacks is
    // reported once the opening is over, as the missing-font signal, unless
    // the opening left fonts unresolved.
    DocumentElement* element = TRLibreOfficePluginGlobals::GetDocumentFromDocumentList(ref);
    if (element == nullptr)
        return;
    FontActivationTracker* tracker = TressoryGlobals::GetSharedFontActivationTracker();
    if (tracker != nullptr && tracker->GetUnresolvedFonts(element->GetDocumentIdentifier()).empty())
        element->StartMissingFamilyCheck();
}

void DeactivateFontOnDocClose(const SDocumentRef& ref)
{
    OutputIndentedAndFormattedString(1, "Entering %s()", "DeactivateFontOnDocClose");
    DocumentElement* element = TRLibreOfficePluginGlobals::GetDocumentFromDocumentList(ref);
    CPFInterface* binding = TRLibreOfficePluginGlobals::GetValidBinding();
    FontActivationTracker* tracker = TressoryGlobals::GetSharedFontActivationTracker();
    if (element != nullptr && binding != nullptr && tracker != nullptr)
    {
        CFMutableArrayRef deactivated = TRLibreOfficePluginGlobals::GetPendingDeactivatedFonts();
        const CFIndex before = deactivated != nullptr ? CFArrayGetCount(deactivated) : 0;
        (void)tracker->CloseAllFontsForIdentifier(element->GetDocumentIdentifier(), binding->GetCloseFontsOnDocClose(),
                                                  true, deactivated);
        const bool deactivatedAny = deactivated != nullptr && CFArrayGetCount(deactivated) > before;
        (void)TRLibreOfficePluginGlobals::RemoveConflictingPendingActivatedFonts();
        // Rebuilding soffice's font lists drops every cached font instance,
        // which the next document's layout pays for: only a deactivation
        // changes what the lists hold.
        if (deactivatedAny)
            element->RebuildFontMenus();
        TRLibreOfficePluginGlobals::UpdateFontSystem();
        TRLibreOfficePluginGlobals::RefreshFontStuff = true;
        TRLibreOfficePluginGlobals::CheckHostFontAvailability = true;
    }
    OutputIndentedAndFormattedString(-1, "Exiting %s()", "DeactivateFontOnDocClose");
}

void BeforeCloseDocument(const SDocumentRef& ref)
{
    TRLibreOfficePluginGlobals::SetCurrentDocumentPath(LODocumentModel::GetPath(ref.GetModel()));
    TRLibreOfficePluginGlobals::SetUIDRef(ref);
    if (TRLibreOfficePluginGlobals::GetDocumentFromDocumentList(ref) != nullptr)
        DeactivateFontOnDocClose(ref);
}

void AfterCloseDocument(const SDocumentRef& ref)
{
    DocumentElement* element = TRLibreOfficePluginGlobals::GetDocumentFromDocumentList(ref);
    if (element != nullptr)
    {
        // The record goes into a closed file only where the file's type
        // admits an XMP packet; an ODF zip does not (a packet written inside
        // breaks a stored image's checksum).
        const std::string path = TRLibreOfficePluginGlobals::GetCurrentDocumentPath();
        if (TRLibreOfficePluginGlobals::GetValidBinding() != nullptr &&
            TRLibreOfficePluginGlobals::GetValidBinding()->GetEnabledGlyphSeal() &&
            IsXMPAllowedInThisFile(path.c_str(), false) && element->mSavedModificationDate != 0 &&
            FileModificationDate(path) == element->mSavedModificationDate)
            (void)WriteXMPGlyphSealSlugToFile(path.c_str(), element->GetGlyphSealInfo());
        TRLibreOfficePluginGlobals::DeleteDocumentFromDocumentList(ref);
    }
    if (TRLibreOfficePluginGlobals::GetNoOfDocumentsInDocumentList() == 0)
        TRLibreOfficePluginGlobals::ClearDocuments();
    TRLibreOfficePluginGlobals::SetUIDRef(SDocumentRef());
}

void BeforeSaveDocument(const SDocumentRef& ref)
{
    TRLibreOfficePluginGlobals::executeMissingFontSignalFunction = false;
    TRLibreOfficePluginGlobals::SetUIDRef(ref);
    FindOrCreate(ref)->CollectGlyphSealInfoForWrite();
}

void AfterSaveDocument(const SDocumentRef& ref)
{
    TRLibreOfficePluginGlobals::executeMissingFontSignalFunction = true;
    TRLibreOfficePluginGlobals::SetUIDRef(ref);
    DocumentElement* element = FindOrCreate(ref);
    const std::string path = LODocumentModel::GetPath(ref.GetModel());
    if (!path.empty())
    {
        TRLibreOfficePluginGlobals::SetCurrentDocumentPath(path);
        element->mSavedModificationDate = FileModificationDate(path);
    }
}

// A copy (PDF export included) changes nothing of the document: writing the
// record marks it modified, so the modified state it had is put back.
void BeforeSaveACopyDoc(const SDocumentRef& ref)
{
    const uno::Reference<frame::XModel> model = ref.GetModel();
    const bool modified = LODocumentModel::IsModified(model);
    BeforeSaveDocument(ref);
    if (DocumentElement* element = TRLibreOfficePluginGlobals::GetDocumentFromDocumentList(ref))
        element->mModifiedBeforeCopy = modified;
    LODocumentModel::SetModified(model, modified);
}

void AfterSaveACopyDoc(const SDocumentRef& ref)
{
    AfterSaveDocument(ref);
    if (DocumentElement* element = TRLibreOfficePluginGlobals::GetDocumentFromDocumentList(ref))
        LODocumentModel::SetModified(ref.GetModel(), element->mModifiedBeforeCopy);
}

// The gates every signal passes first; false when the plug-in may not act.
bool MayRespond()
{
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
    if (binding == nullptr || !binding->IsValid())
    {
        OutputIndentedAndFormattedString(0, "%s doing nothing because CPF can't be loaded.", "Respond");
        return false;
    }
    if (FontManagerInterface::ConnectIfDeferred())
        fontManager = FontManagerInterface::GetFontManager();
    if (!binding->GetEnabledAutoActivationPref() || !TressoryGlobals::ArePluginServicesEnabled())
    {
        OutputIndentedAndFormattedString(0, "%s doing nothing because the plugin is disabled.", "Respond");
        return false;
    }
    if (fontManager != nullptr && !AgentAnswerCheck::AgentAnswers())
    {
        OutputIndentedAndFormattedString(0, "%s doing nothing because the agent does not answer.", "Respond");
        return false;
    }
    if (fontManager == nullptr || !fontManager->IsLoggedIn())
    {
        OutputIndentedAndFormattedString(0, "%s doing nothing because the font manager is not logged in.", "Respond");
        return false;
    }
    return true;
}
}  // namespace

namespace
{
// What was opened for a file before its import, until the document's
// opening takes it over.
struct SEarlyFile
{
    // The file's real path.
    std::string path;
    // The UNO thread identifier of the load that asked (LoadThread).
    std::string thread;
    DocumentElement::SEarlyOpening opening;
};
// The files whose faces were opened before their import, in the order they
// were read. A load whose document never opens (an import that failed, a
// load cancelled) gives no event: its faces go at the error its loader hands
// the load's interaction handler (LOLoadFailureWatch), else at the next
// detection on the same thread, and past a few files the oldest goes, all
// at the quit.
constexpr size_t kMaxEarlyOpenings = 4;
std::vector<SEarlyFile> sEarlyOpenings;

std::string RealPath(const std::string& path)
{
    std::error_code error;
    const std::filesystem::path real = path.empty() ? std::filesystem::path() : std::filesystem::canonical(path, error);
    return error ? std::string() : real.string();
}

// The identifier of the calling thread as UNO knows it: one thread loads one
// file after another, so a file it detected before another never opened.
std::string LoadThread()
{
    sal_Sequence* id = nullptr;
    uno_getIdOfCurrentThread(&id);
    std::string thread;
    if (id != nullptr)
    {
        thread.assign(reinterpret_cast<const char*>(id->elements), static_cast<size_t>(id->nElements));
        rtl_byte_sequence_release(id);
    }
    uno_releaseIdFromCurrentThread();
    return thread;
}

void ReleaseEarlyOpening(const DocumentElement::SEarlyOpening& early)
{
    FontActivationTracker* tracker = TressoryGlobals::GetSharedFontActivationTracker();
    if (tracker == nullptr)
        return;
    (void)tracker->CloseAllFontsForIdentifier(early.identifier, true, false,
                                              TRLibreOfficePluginGlobals::GetPendingDeactivatedFonts());
    (void)TRLibreOfficePluginGlobals::RemoveConflictingPendingActivatedFonts();
}

// The document of ref takes over what was opened before its import, whether
// or not its own pass may run.
void TakeOverEarlyOpening(const SDocumentRef& ref)
{
    const std::string path = RealPath(LODocumentModel::GetPath(ref.GetModel()));
    const auto early = std::find_if(sEarlyOpenings.begin(), sEarlyOpenings.end(),
                                    [&](const SEarlyFile& each) { return !path.empty() && each.path == path; });
    if (early == sEarlyOpenings.end() || ref.number == 0)
        return;
    FindOrCreate(ref)->TakeOverEarlyOpening(early->opening);
    sEarlyOpenings.erase(early);
}

// Lets the faces of the files whose document never opened go, said in the
// log as of when.
template <typename Predicate>
void ReleaseNeverOpened(const char* when, const Predicate& neverOpened)
{
    if (std::none_of(sEarlyOpenings.begin(), sEarlyOpenings.end(), neverOpened) || !MayRespond())
        return;
    for (const SEarlyFile& each : sEarlyOpenings)
        if (neverOpened(each))
        {
            OutputIndentedAndFormattedString(0, "%s: %s did not open, its faces go", when, each.path.c_str());
            ReleaseEarlyOpening(each.opening);
        }
    sEarlyOpenings.erase(std::remove_if(sEarlyOpenings.begin(), sEarlyOpenings.end(), neverOpened),
                         sEarlyOpenings.end());
    TRLibreOfficePluginGlobals::UpdateFontSystem();
}
}  // namespace

void TressoryResponder::BeforeDetection(const std::string& path)
{
    const std::string real = RealPath(path);
    const std::string thread = LoadThread();
    // soffice may detect a file more than once before it imports it.
    ReleaseNeverOpened("before the detection",
                       [&](const SEarlyFile& each) { return each.thread == thread && each.path != real; });
}

void TressoryResponder::AfterFailedImport(const std::string& identifier)
{
    ReleaseNeverOpened("at the load's error",
                       [&](const SEarlyFile& each) { return each.opening.identifier == identifier; });
}

std::string TressoryResponder::BeforeImport(const std::string& path, const std::vector<std::string>& families,
                                            const std::set<std::string>& styles)
{
    const std::string real = RealPath(path);
    if (real.empty() || families.empty() || TRLibreOfficePluginGlobals::GetValidBinding() == nullptr)
        return std::string();
    // soffice may detect a file more than once before it imports it.
    const auto detected = std::find_if(sEarlyOpenings.begin(), sEarlyOpenings.end(),
                                       [&](const SEarlyFile& each) { return each.path == real; });
    if (detected != sEarlyOpenings.end())
        return detected->opening.identifier;
    if (!MayRespond())
        return std::string();
    if (sEarlyOpenings.size() >= kMaxEarlyOpenings)
    {
        ReleaseEarlyOpening(sEarlyOpenings.front().opening);
        sEarlyOpenings.erase(sEarlyOpenings.begin());
    }
    sEarlyOpenings.push_back({real, LoadThread(),
                              DocumentElement::ActivateBeforeImport(
                                  "early/" + FontActivationTracker::GenerateUniqueIdentifier(), families, styles)});
    DocumentElement::GiveEarlyOpening(sEarlyOpenings.back().opening);
    TRLibreOfficePluginGlobals::UpdateFontSystem();
    return sEarlyOpenings.back().opening.identifier;
}

void TressoryResponder::ReleaseEarlyOpenings()
{
    for (const SEarlyFile& each : sEarlyOpenings)
        ReleaseEarlyOpening(each.opening);
    sEarlyOpenings.clear();
}

void TressoryResponder::DuringOpenDocument(const uno::Reference<frame::XModel>& model, int32_t& /*seed*/)
{
    const SDocumentRef ref = TRLibreOfficePluginGlobals::RefForModel(model);
    CPFInterface* binding = TRLibreOfficePluginGlobals::GetValidBinding();
    if (binding == nullptr || ref.number == 0 || sOpeningDocuments.count(ref.number) != 0)
        return;
    sOpeningDocuments.insert(ref.number);
    TRLibreOfficePluginGlobals::ExecuteTimer = false;
    TRLibreOfficePluginGlobals::SetUIDRef(ref);
    const std::string path = LODocumentModel::GetPath(model);
    OutputIndentedAndFormattedString(1, "Entering %s('%s')", "DuringOpenDocument", path.c_str());
    DocumentElement* element = FindOrCreate(ref);
    // The embedded objects' step and the activation's collection each need the linked graphics.
    const DocumentElement::LinkedGraphicsPass linkedGraphics(*element);
    if (binding->GetEnabledGlyphSeal())
    {
        element->LoadGlyphSealInfo();
        if (element->GetGlyphSealInfo() == nullptr && IsXMPAllowedInThisFile(path.c_str(), false))
        {
            CFMutableArrayRef fonts = nullptr;
            if (ReadXMPGlyphSealSlugFromFile(path.c_str(), &fonts) == 0 && fonts != nullptr)
            {
                element->SetGlyphSealInfo(fonts);
                CFRelease(fonts);
            }
        }
    }
    if (binding->GetSupportEmbeddedObjects())
        element->LoadEmbeddedFontMatchingInfo(binding->GetEnabledGlyphSeal());
    const size_t given = LOHostFontView::Get().GetGivenCount();
    // The importer the document was read with decides what is read of its
    // file and laid out again: its filter is read once for all of them.
    const std::string filter = LODocumentModel::GetFilterName(model);
    // Read in the faces the import laid the text out in.
    const LODrawTextLayout::STableRows rows = LODrawTextLayout::RememberTableRows(model, filter);
    element->ActivateFontList();
    TRLibreOfficePluginGlobals::UpdateFontSystem();
    // The shapes' text was laid out at the import, in the faces soffice had then.
    if (LOHostFontView::Get().GetGivenCount() > given)
        (void)LODrawTextLayout::LayOutAgain(model, filter, LOHostFontView::Get().GetFamiliesGivenSince(given), rows);
    // The faces are soffice's now: what an Excel import could not give their scripts.
    (void)LOImportedScriptFonts::Reapply(model, filter);
    TRLibreOfficePluginGlobals::ExecuteTimer = true;
    sOpeningDocuments.erase(ref.number);
    OutputIndentedAndFormattedString(-1, "Exiting %s()", "DuringOpenDocument");
}

void TressoryResponder::RespondToEvent(const std::string& eventName, const uno::Reference<frame::XModel>& model)
{
    const SDocumentRef ref = TRLibreOfficePluginGlobals::RefForModel(model);
    std::vector<EResponderSignal> signals;
    if (SDocumentEventState* state = TRLibreOfficePluginGlobals::GetEventState(ref))
        signals = SignalsForDocumentEvent(eventName, *state);
    for (EResponderSignal signal : signals)
        Respond(signal, ref);
}

void TressoryResponder::Respond(EResponderSignal signal, const SDocumentRef& ref)
{
    OutputIndentedAndFormattedString(1, "Entering TressoryResponder::Respond(); signal %s, document %u",
                                     ResponderSignalName(signal), ref.number);
    // A document about to open needs fontconfig's set-up read again after
    // an activation or deactivation: the read overlaps the gates' question
    // to the agent and the document's own steps.
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    if (signal == EResponderSignal::kBeforeOpenDoc && binding != nullptr && binding->IsValid() &&
        binding->GetEnabledAutoActivationPref() && TressoryGlobals::ArePluginServicesEnabled())
        LOFontconfigSnapshot::ReadAhead();
    if (signal == EResponderSignal::kDuringOpenDoc && TRLibreOfficePluginGlobals::GetValidBinding() != nullptr)
        TakeOverEarlyOpening(ref);
    if (MayRespond())
    {
        switch (signal)
        {
            case EResponderSignal::kDuringNewDoc:
                DuringNewDocument(ref);
                break;
            case EResponderSignal::kBeforeOpenDoc:
                TRLibreOfficePluginGlobals::SetUIDRef(ref);
                TRLibreOfficePluginGlobals::executeMissingFontSignalFunction = false;
                break;
            case EResponderSignal::kDuringOpenDoc:
            {
                int32_t seed = 0;
                DuringOpenDocument(ref.GetModel(), seed);
                break;
            }
            case EResponderSignal::kAfterOpenDoc:
                AfterOpenDocument(ref);
                break;
            case EResponderSignal::kBeforeSaveDoc:
            case EResponderSignal::kBeforeSaveAsDoc:
                BeforeSaveDocument(ref);
                break;
            case EResponderSignal::kAfterSaveDoc:
            case EResponderSignal::kAfterSaveAsDoc:
                AfterSaveDocument(ref);
                break;
            case EResponderSignal::kBeforeSaveACopyDoc:
                BeforeSaveACopyDoc(ref);
                break;
            case EResponderSignal::kAfterSaveACopyDoc:
                AfterSaveACopyDoc(ref);
                break;
            case EResponderSignal::kBeforeCloseDoc:
                BeforeCloseDocument(ref);
                break;
            case EResponderSignal::kAfterCloseDoc:
                AfterCloseDocument(ref);
                break;
            case EResponderSignal::kNone:
                break;
        }
        (void)TRLibreOfficePluginGlobals::CheckPendingActivationChanges();
    }
    OutputIndentedAndFormattedString(-1, "Exiting TressoryResponder::Respond()");
}
