#include "TRLibreOfficePluginGlobals.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CPFInterface.h"
#include "FontManagerInterface.h"
#include "GlyphSealSupport.h"
#include "LOAdapter.h"
#include "LOFontNaming.h"
#include "LOHostFontView.h"
#include "PluginTraceLog.h"
#include "TressoryGlobals.h"

using namespace css;

std::list<std::unique_ptr<DocumentElement>> TRLibreOfficePluginGlobals::sDocumentList;
SDocumentRef TRLibreOfficePluginGlobals::sDocUID;
std::string TRLibreOfficePluginGlobals::sCurrentDocumentPath;
bool TRLibreOfficePluginGlobals::executeMissingFontSignalFunction = false;
bool TRLibreOfficePluginGlobals::ExecuteTimer = false;
bool TRLibreOfficePluginGlobals::RefreshFontStuff = false;
bool TRLibreOfficePluginGlobals::CheckHostFontAvailability = false;

namespace
{
// Per model, what its earlier events did; pruned of closed models.
struct SModelEvents
{
    SDocumentRef ref;
    SDocumentEventState state;
};
std::vector<SModelEvents> sModelEvents;
uint32_t sLastDocumentNumber = 0;

// A face soffice was given: its file, and the family fontconfig lists first
// for it, which soffice's list then holds.
struct SGivenFace
{
    std::string file;
    std::string family;
};
// By PostScript name. A face soffice was given keeps its file there for the
// session.
std::map<std::string, SGivenFace> sGivenFaces;
// By PostScript name, the family names documents asked for the face by.
std::map<std::string, std::set<std::string>> sDocumentFamilyNames;
}  // namespace

SDocumentRef TRLibreOfficePluginGlobals::RefForModel(const uno::Reference<frame::XModel>& model)
{
    if (!model.is())
        return SDocumentRef();
    std::erase_if(sModelEvents, [](const SModelEvents& e) { return !e.ref.GetModel().is(); });
    for (const SModelEvents& e : sModelEvents)
        if (e.ref.GetModel() == model)
            return e.ref;
    SModelEvents e;
    e.ref.model = model;
    e.ref.number = ++sLastDocumentNumber;
    sModelEvents.push_back(e);
    return e.ref;
}

SDocumentEventState* TRLibreOfficePluginGlobals::GetEventState(const SDocumentRef& ref)
{
    for (SModelEvents& e : sModelEvents)
        if (e.ref.number == ref.number)
            return &e.state;
    return nullptr;
}

CPFInterface* TRLibreOfficePluginGlobals::GetValidBinding()
{
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    return binding != nullptr && binding->IsValid() ? binding : nullptr;
}

void TRLibreOfficePluginGlobals::AddDocumentToDocumentList(DocumentElement* element)
{
    sDocumentList.emplace_back(element);
}

DocumentElement* TRLibreOfficePluginGlobals::GetDocumentFromDocumentList(const SDocumentRef& ref)
{
    if (ref.number == 0)
        return nullptr;
    for (const auto& element : sDocumentList)
        if (element->GetUIDRef().number == ref.number)
            return element.get();
    return nullptr;
}

DocumentElement* TRLibreOfficePluginGlobals::GetDocumentFromDocumentList(const uno::Reference<frame::XModel>& model)
{
    if (!model.is())
        return nullptr;
    for (const auto& element : sDocumentList)
        if (element->GetUIDRef().GetModel() == model)
            return element.get();
    return nullptr;
}

void TRLibreOfficePluginGlobals::DeleteDocumentFromDocumentList(const SDocumentRef& ref)
{
    OutputIndentedAndFormattedString(0, "DeleteDocumentFromDocumentList");
    auto found = std::find_if(sDocumentList.begin(), sDocumentList.end(),
                              [&](const auto& e) { return ref.number != 0 && e->GetUIDRef().number == ref.number; });
    if (found == sDocumentList.end())
        return;
    (*found)->ReleaseMemoryAcquiredByDocument();
    sDocumentList.erase(found);
}

void TRLibreOfficePluginGlobals::ClearDocuments()
{
    for (const auto& element : sDocumentList)
        element->ReleaseMemoryAcquiredByDocument();
    sDocumentList.clear();
}

int32_t TRLibreOfficePluginGlobals::GetNoOfDocumentsInDocumentList()
{
    return static_cast<int32_t>(sDocumentList.size());
}

CFMutableArrayRef TRLibreOfficePluginGlobals::GetPendingActivatedFonts()
{
    return LOAdapter::Get().GetPendingActivationTracker().GetPendingActivatedFonts();
}

CFMutableArrayRef TRLibreOfficePluginGlobals::GetPendingDeactivatedFonts()
{
    return LOAdapter::Get().GetPendingActivationTracker().GetPendingDeactivatedFonts();
}

int32_t TRLibreOfficePluginGlobals::RemoveConflictingPendingDeactivatedFonts()
{
    OutputIndentedAndFormattedString(1,
                                     "Entering TRLibreOfficePluginGlobals::RemoveConflictingPendingDeactivatedFonts()");
    const int32_t count = LOAdapter::Get().GetPendingActivationTracker().RemoveConflictingPendingDeactivatedFonts();
    OutputIndentedAndFormattedString(
        -1, "TRLibreOfficePluginGlobals::RemoveConflictingPendingDeactivatedFonts() returning %d", count);
    return count;
}

int32_t TRLibreOfficePluginGlobals::RemoveConflictingPendingActivatedFonts()
{
    return LOAdapter::Get().GetPendingActivationTracker().RemoveConflictingPendingActivatedFonts();
}

bool TRLibreOfficePluginGlobals::CheckPendingActivationChanges()
{
    PendingActivationTracker::HostFontQuery query;
    if (LOHostFontView::Get().IsBound() && FontManagerInterface::GetFontManager() != nullptr)
        query = [](const std::string& postscriptName)
        {
            // The process's fontconfig may not list a face activated moments
            // ago; soffice's list has it under the family it was given.
            const auto given = sGivenFaces.find(postscriptName);
            const std::string family =
                given != sGivenFaces.end() ? given->second.family : FamilyForPostScriptName(postscriptName);
            return !family.empty() && LOHostFontView::Get().IsFamilyAvailable(family);
        };
    return LOAdapter::Get().GetPendingActivationTracker().CheckPendingActivationChanges(query);
}

void TRLibreOfficePluginGlobals::NoteDocumentFamilyName(const std::string& postscriptName, const std::string& family)
{
    if (!postscriptName.empty() && !family.empty())
        sDocumentFamilyNames[postscriptName].insert(family);
}

void TRLibreOfficePluginGlobals::UpdateFontSystem()
{
    OutputIndentedAndFormattedString(1, "Entering %s()", "UpdateFontSystem");
    LOHostFontView& view = LOHostFontView::Get();
    CFMutableArrayRef pending = GetPendingActivatedFonts();
    if (view.IsBound() && pending != nullptr && CFArrayGetCount(pending) > 0)
    {
        // A face soffice was given needs no fresh fontconfig read, and no
        // refresh, which would drop every cached font instance for the next
        // layout to rebuild, unless a document names it by a family it was
        // not given under.
        // The agent changed fontconfig's files: a configuration read afresh sees the new faces.
        std::optional<LOFontconfigSnapshot> snapshot;
        bool added = false;
        for (CFIndex i = 0; i < CFArrayGetCount(pending); ++i)
        {
            auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(pending, i));
            const std::string name = GlyphSealSupport::GetStringValue(record, kGM_PostScriptNameKey);
            const auto given = sGivenFaces.find(name);
            std::string file = given != sGivenFaces.end() ? given->second.file : std::string();
            std::vector<std::string> families;
            if (file.empty())
            {
                if (!snapshot)
                    snapshot.emplace();
                const LOFontFace face = snapshot->FaceForPostScriptName(name);
                file = face.file;
                families = face.families;
                if (!face.format.empty())
                    FontManagerInterface::TellOnceOfUndrawnType1Face("LibreOffice", name, face.format);
            }
            if (file.empty())
                continue;
            if (const auto named = sDocumentFamilyNames.find(name); named != sDocumentFamilyNames.end())
                families.insert(families.end(), named->second.begin(), named->second.end());
            bool all = !families.empty();
            for (const std::string& family : families)
            {
                const bool known = view.HasFontFile(file, family);
                if (view.AddFontFile(file, family))
                    added = added || !known;
                else
                    all = false;
            }
            if (all)
                sGivenFaces.emplace(name, SGivenFace{file, families.front()});
        }
        if (added)
            view.Refresh();
    }
    OutputIndentedAndFormattedString(-1, "Exiting %s()", "UpdateFontSystem");
}
