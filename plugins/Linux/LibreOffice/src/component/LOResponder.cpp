/*
 * Follows soffice's documents through their events and activates, records and releases the fonts
 * they use. RespondToEvent turns an event name into signals, Respond lets them through once
 * MayRespond agrees, and a function per signal works on the document's DocumentElement. Opening
 * merges the fonts in use with the stored record and with those of linked graphics and has them
 * activated; saving writes the record back; closing gives the fonts up. Work that can wait is left
 * in the static flags of TRLibreOfficePluginGlobals, which the idle pass,
 * TressoryIdleTask::RunTask, picks up.
 */
#include "LOResponder.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <set>

#include "AgentAnswerCheck.h"
#include "AgentLibraryFaces.h"
#include "CPFInterface.h"
#include "DocumentFontSequence.h"
#include "FontActivationTracker.h"
#include "FontManagerInterface.h"
#include "FontParser.h"
#include "GlyphSealSupport.h"
#include "GlyphsealXMP.h"
#include "HostFontResolver.h"
#include "NonXMPFontScan.h"
#include "LOAdapter.h"
#include "LODocumentModel.h"
#include "LOFontNaming.h"
#include "LOHostFontView.h"
#include "LOMenus.h"
#include "LOPanel.h"
#include "PlatformStringUtils.h"
#include "PluginTraceLog.h"
#include "TressoryGlobals.h"

using namespace css;

namespace
{
// Steady rather than wall-clock time: the value only serves to measure how long no missing font
// was reported, which a change of the system clock must not disturb.
uint64_t NowMilliseconds()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

// Folds "no binding" and "binding not valid" into null, so callers need a single test. It asks
// afresh on each call.
CPFInterface* ValidBinding()
{
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    return binding != nullptr && binding->IsValid() ? binding : nullptr;
}

// 0 stands for an unknown date, from an empty path or a failed stat. AfterCloseDocument relies on
// this and writes nothing for a document whose saved date is 0.
uint32_t FileModificationDate(const std::string& path)
{
    struct stat st;
    return !path.empty() && stat(path.c_str(), &st) == 0 ? static_cast<uint32_t>(st.st_mtime) : 0;
}

// The array retains what is appended, so a caller can release its own reference to an element
// right after adding it. The array itself belongs to the caller.
CFMutableArrayRef NewArray()
{
    return CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
}

// The copy is shallow: a new array that shares the records. It lets a merge add to or drop from a
// list without changing the member it was taken from. Null in gives null out.
CFMutableArrayRef MutableCopy(CFArrayRef array)
{
    if (array == nullptr)
        return nullptr;
    CFMutableArrayRef copy = NewArray();
    for (CFIndex i = 0; copy != nullptr && i < CFArrayGetCount(array); ++i)
        CFArrayAppendValue(copy, CFArrayGetValueAtIndex(array, i));
    return copy;
}

// CFRelease must not be given null; this wrapper accepts it, which keeps the cleanup at the ends
// of the methods free of conditions.
void Release(CFTypeRef object)
{
    if (object != nullptr)
        CFRelease(object);
}

// Per model, what its earlier events did; pruned of closed models.
struct SModelEvents
{
    SDocumentRef ref;
    SDocumentEventState state;
};
std::vector<SModelEvents> sModelEvents;
// Raised before use, so the first document is number 1 and 0 stays free to mean "no document".
// Numbers are not reused after a document closes.
uint32_t sLastDocumentNumber = 0;
// The numbers of documents that are inside DuringOpenDocument at the moment; a second call for one
// of them returns at once instead of starting the opening again.
std::set<uint32_t> sOpeningDocuments;
// The idle pass's one-time steps, once per soffice run.
bool sMenusPreparedForFontManager = false;
// The three startup flags are separate because the checks become possible at different times: the
// login check waits for the auto-activation preference, and the workgroup check for a login.
bool sStartupSchemaVersionsChecked = false;
bool sStartupLoginChecked = false;
bool sStartupWorkgroupsChecked = false;
bool sFontRefreshPending = false;
}  // namespace

// ---------------------------------------------------------------- globals

std::list<std::unique_ptr<DocumentElement>> TRLibreOfficePluginGlobals::sDocumentList;
// The document last handled by a signal. It stands in for the front document where soffice has no
// active frame.
SDocumentRef TRLibreOfficePluginGlobals::sDocUID;
// Kept from before a close until after it, when the model can no longer be asked for its path.
std::string TRLibreOfficePluginGlobals::sCurrentDocumentPath;
bool TRLibreOfficePluginGlobals::executeMissingFontSignalFunction = false;
// Lets the idle pass handle queued missing fonts. It is off while a document is being opened, so
// that the pass does not start another opening in the middle of one.
bool TRLibreOfficePluginGlobals::ExecuteTimer = false;
// Raised when an opening matched fonts or a close gave some up, for the idle pass to bring the
// host's font list up to date.
bool TRLibreOfficePluginGlobals::RefreshFontStuff = false;
// A one-time request to the idle pass to compare the pending activations with what the host now
// offers.
bool TRLibreOfficePluginGlobals::CheckHostFontAvailability = false;

// Finds the model's reference or makes one, so asking about an unknown model registers it. A null
// model gives a reference with number 0, which the lookups below treat as not found.
SDocumentRef TRLibreOfficePluginGlobals::RefForModel(const uno::Reference<frame::XModel>& model)
{
    if (!model.is())
        return SDocumentRef();
    // Closed models are dropped first; their weak references yield null and could no longer match
    // anything.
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

// Takes ownership of the raw pointer; from here on the list deletes the element.
void TRLibreOfficePluginGlobals::AddDocumentToDocumentList(DocumentElement* element)
{
    sDocumentList.emplace_back(element);
}

// Compares numbers rather than models, so a document is still found after its model has died. The
// close path depends on this, as AfterCloseDocument may run when only the number is left.
DocumentElement* TRLibreOfficePluginGlobals::GetDocumentFromDocumentList(const SDocumentRef& ref)
{
    if (ref.number == 0)
        return nullptr;
    for (const auto& element : sDocumentList)
        if (element->GetUIDRef().number == ref.number)
            return element.get();
    return nullptr;
}

// Needs a living model, and unlike RefForModel it registers nothing when the model is unknown.
DocumentElement* TRLibreOfficePluginGlobals::GetDocumentFromDocumentList(const uno::Reference<frame::XModel>& model)
{
    if (!model.is())
        return nullptr;
    for (const auto& element : sDocumentList)
        if (element->GetUIDRef().GetModel() == model)
            return element.get();
    return nullptr;
}

// Erasing destroys the element, so a pointer obtained from GetDocumentFromDocumentList must not be
// used afterwards.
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

// The tracker's own list, handed through: code here reads it and passes it on to be added to, but
// does not release it.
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

// The tracker is given a way to ask whether the host has a font. Without a bound view or a font
// manager the function stays empty, so there is no answer rather than a wrong "not available".
bool TRLibreOfficePluginGlobals::CheckPendingActivationChanges()
{
    PendingActivationTracker::HostFontQuery query;
    if (LOHostFontView::Get().IsBound() && FontManagerInterface::GetFontManager() != nullptr)
        query = [](const std::string& postscriptName)
        {
            // The tracker knows PostScript names while soffice's list goes by family, so the name
            // is translated first. A name without a known family counts as not available.
            const std::string family = FamilyForPostScriptName(postscriptName);
            return !family.empty() && LOHostFontView::Get().IsFamilyAvailable(family);
        };
    return LOAdapter::Get().GetPendingActivationTracker().CheckPendingActivationChanges(query);
}

// Brings newly activated fonts into soffice's own list, one file per pending record. It has
// nothing to do when nothing is pending or the view is not bound, so callers may call it freely.
void TRLibreOfficePluginGlobals::UpdateFontSystem()
{
    OutputIndentedAndFormattedString(1, "Entering %s()", "UpdateFontSystem");
    LOHostFontView& view = LOHostFontView::Get();
    CFMutableArrayRef pending = GetPendingActivatedFonts();
    if (view.IsBound() && pending != nullptr && CFArrayGetCount(pending) > 0)
    {
        // The agent changed fontconfig's files: a configuration read afresh sees the new faces.
        LOFontconfigSnapshot snapshot;
        bool added = false;
        for (CFIndex i = 0; i < CFArrayGetCount(pending); ++i)
        {
            auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(pending, i));
            const std::string name = GlyphSealSupport::GetStringValue(record, kGM_PostScriptNameKey);
            // A face fontconfig does not know comes back with an empty file and is passed over;
            // its record stays in the pending list.
            const LOFontFace face = snapshot.FaceForPostScriptName(name);
            if (!face.file.empty() && view.AddFontFile(face.file, face.family))
                added = true;
        }
        // One refresh after the loop covers all added files, and none is made when nothing was
        // added, because rebuilding the lists is costly.
        if (added)
            view.Refresh();
    }
    OutputIndentedAndFormattedString(-1, "Exiting %s()", "UpdateFontSystem");
}

// ---------------------------------------------------------------- the tracked document

DocumentElement::DocumentElement() : mActivationIdentifier(FontActivationTracker::GenerateUniqueIdentifier())
{
    OutputIndentedAndFormattedString(0, "DocumentElement::DocumentElement(). mActivationIdentifier='%s'",
                                     mActivationIdentifier.c_str());
}

DocumentElement::~DocumentElement()
{
    Release(mEmbeddedDocGlyphSealInfo);
}

// Built on first use and then kept, even if the document's name changes later: the tracker files
// the document's fonts under this text and must be asked with the same one at the close. A
// document "Report" gets "Report/" followed by its activation identifier, which also tells two
// documents of one name apart.
std::string DocumentElement::GetDocumentIdentifier()
{
    if (mDocumentIdentifier.empty())
        mDocumentIdentifier = mDocumentName + "/" + mActivationIdentifier;
    return mDocumentIdentifier;
}

void DocumentElement::ReleaseMemoryAcquiredByDocument()
{
    OutputIndentedAndFormattedString(0, "ReleaseMemoryAcquiredByDocument");
    DeleteFontList();
}

// Builds a new array of font records that the caller must release; it is empty when the model is
// gone. On the way it renews mDocumentName and mUsedFamilies, which the document identifier and
// GetFamiliesMissingFromFontconfig later read, so it has to run before them.
CFMutableArrayRef DocumentElement::GetFontsInDocument(bool includeGraphicFonts)
{
    CFMutableArrayRef fonts = NewArray();
    if (fonts == nullptr)
        return nullptr;
    OutputIndentedAndFormattedString(1, "Entering DocumentElement::GetFontsInDocument");
    const uno::Reference<frame::XModel> model = mUIDRef.GetModel();
    if (model.is())
    {
        mDocumentName = LODocumentModel::GetName(model);
        mUsedFamilies.clear();
        int32_t total = 0;
        LOFontconfigSnapshot snapshot;
        // Each name is looked for among those already added: an index
        // instead of a walk over the array.
        GlyphSealNameIndex names(fonts);
        // Fonts of the vault are not active yet: the library names them.
        const FontLookupPass pass;
        // Looks up faces in the current workgroup's library; the resolver built on it serves the
        // whole loop.
        AgentLibraryFaces libraryFaces(FontManagerInterface::GetCurrentWorkgroupID());
        HostFontResolver resolver(libraryFaces);
        for (const LODocumentModel::SUsedFont& font : LODocumentModel::GetUsedFonts(model))
        {
            // The same family turns up once for each style in use; it is noted only once here,
            // while each style still goes through the lookup below.
            if (std::find(mUsedFamilies.begin(), mUsedFamilies.end(), font.family) == mUsedFamilies.end())
                mUsedFamilies.push_back(font.family);
            const LOFontFamily family = snapshot.Family(font.family);
            const int32_t added = AddToUsedFontsPSNames(&family, &font.style, fonts, &names, &resolver);
            if (added == 0)
                OutputIndentedAndFormattedString(0, "      *** Nothing added for family \"%s\", style \"%s\"",
                                                 font.family.c_str(), font.style.c_str());
            total += added;
        }
        OutputIndentedAndFormattedString(0, "...[ %d fonts were added. ]", static_cast<int>(total));
        if (includeGraphicFonts)
        {
            // The fonts of linked graphics, by the names their files give.
            int32_t graphic = 0;
            for (const std::string& path : LODocumentModel::GetLinkedGraphicPaths(model))
            {
                // Each graphic gets an array of its own, so a file that cannot be parsed adds
                // nothing to the document's fonts.
                CFMutableArrayRef found = NewArray();
                CFStringRef cfPath =
                    CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(), kCFStringEncodingUTF8);
                if (FontParser* parser = cfPath != nullptr ? FontParser::CreateParserWithFile(
                                                                 cfPath, true, FontParser::GetDefaultSystemPathStyle())
                                                           : nullptr)
                {
                    parser->Parse();
                    // Names are taken only from a file parsed without error.
                    if (parser->GetError() == 0)
                        parser->GetObsoleteGlyphsealData(false, found);
                    delete parser;
                }
                Release(cfPath);
                for (CFIndex i = 0; found != nullptr && i < CFArrayGetCount(found); ++i)
                {
                    const std::string name = GlyphSealSupport::GetStringValue(
                        static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(found, i)), kGM_PostScriptNameKey);
                    // Counts a name only if it is usable and was not there yet, so a font that
                    // both the text and a graphic use appears once.
                    if (FontListElement::IsValidFontName(name) && AddFontNameToArray(name, fonts, &names))
                        ++graphic;
                }
                Release(found);
            }
            OutputIndentedAndFormattedString(0, "...%d graphic fonts added", static_cast<int>(graphic));
        }
    }
    OutputIndentedAndFormattedString(-1, "Exiting DocumentElement::GetFontsInDocument");
    return fonts;
}

// Works from the families the last GetFontsInDocument noted and a fresh snapshot of fontconfig.
// Asked after the activation, it therefore names just the families that are still without a face.
std::vector<std::string> DocumentElement::GetFamiliesMissingFromFontconfig() const
{
    std::vector<std::string> missing;
    LOFontconfigSnapshot snapshot;
    for (const std::string& family : mUsedFamilies)
        if (snapshot.Family(family).GetNumFaces() == 0)
            missing.push_back(family);
    return missing;
}

void DocumentElement::LoadGlyphSealInfo()
{
    OutputIndentedAndFormattedString(1, "Entering DocumentElement::LoadGlyphSealInfo()");
    // Cleared before reading, so that a document without the property ends up with no record
    // instead of keeping one from an earlier opening.
    mGlyphSealInfo.SetGlyphSealData(nullptr, false);
    const std::optional<std::string> text =
        LODocumentModel::GetUserProperty(mUIDRef.GetModel(), kLOGlyphSealPropertyName);
    if (text)
        mGlyphSealInfo.ReadFromText(*text);
    OutputIndentedAndFormattedString(-1, "Exiting DocumentElement::LoadGlyphSealInfo()");
}

void DocumentElement::LoadEmbeddedFontMatchingInfo(bool includeGlyphSeal)
{
    OutputIndentedAndFormattedString(1, "Entering DocumentElement::LoadEmbeddedFontMatchingInfo(includeGlyphSeal=%d)",
                                     includeGlyphSeal);
    // The list is rebuilt from nothing each time; without this, graphics removed from the document
    // would still contribute their fonts, and the old array would leak.
    Release(mEmbeddedDocGlyphSealInfo);
    mEmbeddedDocGlyphSealInfo = nullptr;
    // The walk relinks missing files whether or not their data is wanted.
    const std::vector<std::string> paths = LODocumentModel::GetLinkedGraphicPaths(mUIDRef.GetModel());
    // Only EPS and PDF graphics are opened for font data; other formats are skipped by their
    // extension.
    if (includeGlyphSeal)
        for (const std::string& path : paths)
            if (NonXMPFontScan::FileExtensionIs(path, "eps") || NonXMPFontScan::FileExtensionIs(path, "pdf"))
                (void)LoadGlyphSealInfoForDocument(path);
    // An empty list is turned into null, so later code has to tell only "some" from "none".
    if (mEmbeddedDocGlyphSealInfo != nullptr && CFArrayGetCount(mEmbeddedDocGlyphSealInfo) == 0)
    {
        CFRelease(mEmbeddedDocGlyphSealInfo);
        mEmbeddedDocGlyphSealInfo = nullptr;
    }
    OutputIndentedAndFormattedString(-1, "Exiting DocumentElement::LoadEmbeddedFontMatchingInfo()");
}

// Adds one graphic's fonts to mEmbeddedDocGlyphSealInfo and tells whether there were any. The
// record in the file's XMP packet comes first; the fonts the file itself names are used where that
// record is missing or empty.
bool DocumentElement::LoadGlyphSealInfoForDocument(const std::string& path)
{
    OutputIndentedAndFormattedString(0, "%s('%s')", "LoadGlyphSealInfoForDocument", path.c_str());
    CPFInterface* binding = ValidBinding();
    if (binding == nullptr || path.empty())
        return false;
    CFMutableArrayRef fonts = nullptr;
    const int32_t read = ReadXMPGlyphSealSlugFromFile(path.c_str(), &fonts);
    if (read != 0 || fonts == nullptr || CFArrayGetCount(fonts) == 0)
    {
        // A failed read may have left an array behind; it is dropped before the parser gets a new
        // one to fill.
        Release(fonts);
        fonts = NewArray();
        CFStringRef cfPath = CFStringCreateWithCString(kCFAllocatorDefault, path.c_str(), kCFStringEncodingUTF8);
        if (FontParser* parser = cfPath != nullptr ? FontParser::CreateParserWithFile(
                                                         cfPath, true, FontParser::GetDefaultSystemPathStyle())
                                                   : nullptr)
        {
            parser->Parse();
            parser->GetObsoleteGlyphsealData(binding->GetEnabledGlyphSeal(), fonts);
            delete parser;
        }
        Release(cfPath);
    }
    bool added = false;
    if (fonts != nullptr && CFArrayGetCount(fonts) > 0)
    {
        // The first graphic with fonts supplies the list and later ones are merged into it, so a
        // font shared by several graphics is dealt with by the merge and not simply appended.
        if (mEmbeddedDocGlyphSealInfo == nullptr)
        {
            mEmbeddedDocGlyphSealInfo = MutableCopy(fonts);
            Release(fonts);
        }
        else
        {
            GlyphSealSupport::MergeFontsIntoFontsArray(&fonts, mEmbeddedDocGlyphSealInfo);
        }
        // The copying branch has already released the array. Clearing the pointer keeps the
        // Release further down from doing it a second time.
        fonts = nullptr;
        added = true;
    }
    Release(fonts);
    OutputIndentedAndFormattedString(0, "%s() returning %d", "LoadGlyphSealInfoForDocument", added);
    return added;
}

// Returns the document's fonts with their library data, in an array the caller must release, or
// null when there is no valid binding or the agent is not running. allFontsFound tells whether the
// list kept its length while the data was added.
CFMutableArrayRef DocumentElement::CollectGlyphSealInfoForDocument(int32_t workgroupID, bool getAllFontInfo,
                                                                   bool& allFontsFound)
{
    OutputIndentedAndFormattedString(1, "Entering DocumentElement::CollectGlyphSealInfoForDocument");
    allFontsFound = false;
    CPFInterface* binding = ValidBinding();
    if (binding == nullptr)
    {
        OutputIndentedAndFormattedString(-1, "Exiting DocumentElement::CollectGlyphSealInfoForDocument");
        return nullptr;
    }
    const bool embedded = binding->GetSupportEmbeddedObjects();
    CFMutableArrayRef documentFonts = GetFontsInDocument(embedded);
    CFMutableArrayRef result = nullptr;
    if (embedded)
    {
        LoadEmbeddedFontMatchingInfo(binding->GetEnabledGlyphSeal());
        if (mEmbeddedDocGlyphSealInfo != nullptr)
        {
            // A copy, because the document's own fonts are merged into it and the member must go
            // on holding those of the graphics alone.
            result = MutableCopy(mEmbeddedDocGlyphSealInfo);
            if (documentFonts != nullptr)
            {
                CFMutableArrayRef merged = MutableCopy(documentFonts);
                GlyphSealSupport::MergeFontsIntoFontsArray(&merged, result);
            }
        }
    }
    // Without data from graphics the document's array itself is the result. The extra retain
    // balances the Release below, which drops the reference GetFontsInDocument gave.
    if (result == nullptr && documentFonts != nullptr)
    {
        result = documentFonts;
        CFRetain(result);
    }
    Release(documentFonts);
    if (result != nullptr)
    {
        // The count is taken before the library data is added and compared afterwards: 5 records
        // that are still 5 mean that all were found, 5 that became 4 mean that they were not.
        const CFIndex before = CFArrayGetCount(result);
        if (GlyphSealSupport::AppendGlyphSealDataToFonts(result, workgroupID, true, getAllFontInfo, false) ==
            kErrorTressoryNotRunning)
        {
            // With the agent not running the records are incomplete, so null is returned in place
            // of a partial list. CollectGlyphSealInfoForWrite relies on it to leave the stored
            // record alone.
            CFRelease(result);
            result = nullptr;
        }
        allFontsFound = (result != nullptr ? CFArrayGetCount(result) : 0) == before;
    }
    else
    {
        allFontsFound = true;
    }
    if (FontManagerInterface* fontManager = FontManagerInterface::GetFontManager())
    {
        // Asked even when the result is null, so the flag follows the latest collection and does
        // not keep the answer of an earlier one.
        mCanExportFonts = fontManager->CanExportFromWorkgroup(result);
        OutputIndentedAndFormattedString(0, "Setting 'can export' flag to %s", mCanExportFonts ? "true" : "false");
    }
    OutputIndentedAndFormattedString(-1, "Exiting DocumentElement::CollectGlyphSealInfoForDocument");
    return result;
}

// Runs before soffice writes the file, so that the record is already among the document's
// properties when they are stored.
void DocumentElement::CollectGlyphSealInfoForWrite()
{
    OutputIndentedAndFormattedString(1, "Entering DocumentElement::CollectGlyphSealInfoForWrite");
    CPFInterface* binding = ValidBinding();
    if (binding != nullptr)
    {
        // With the feature off, an emptied record is written, so that an outdated one does not
        // travel on in the saved document.
        if (!binding->GetEnabledGlyphSeal())
        {
            mGlyphSealInfo.SetGlyphSealData(nullptr, true);
            WriteGlyphSealInfoToDocument();
        }
        else
        {
            bool allFound = false;
            CFMutableArrayRef fonts = CollectGlyphSealInfoForDocument(kAllWorkgroupID, false, allFound);
            // With the agent away there is nothing to write; the record the
            // document brought along is kept rather than lost.
            if (fonts != nullptr)
            {
                mGlyphSealInfo.SetGlyphSealData(fonts, true);
                CFRelease(fonts);
                WriteGlyphSealInfoToDocument();
            }
            else
            {
                OutputIndentedAndFormattedString(0, "...no fonts collected (agent away); the stored record stays");
            }
        }
    }
    OutputIndentedAndFormattedString(-1, "Exiting DocumentElement::CollectGlyphSealInfoForWrite");
}

void DocumentElement::WriteGlyphSealInfoToDocument()
{
    LODocumentModel::SetUserProperty(mUIDRef.GetModel(), kLOGlyphSealPropertyName, mGlyphSealInfo.WriteToText());
}

// Merges the fonts in use with the stored and the linked records and has the library activate
// them. The checks of MayRespond are repeated here because CheckProcessMissingFonts gets here from
// the idle pass, without going through Respond.
void DocumentElement::ActivateFontList()
{
    OutputIndentedAndFormattedString(1, "Entering DocumentElement::ActivateFontList");
    CPFInterface* binding = ValidBinding();
    if (binding == nullptr)
    {
        OutputIndentedAndFormattedString(-1, "Exiting DocumentElement::ActivateFontList - no CPF interface");
        return;
    }
    (void)FontManagerInterface::ConnectIfDeferred();
    if (!binding->GetEnabledAutoActivationPref() || !TressoryGlobals::ArePluginServicesEnabled())
    {
        OutputIndentedAndFormattedString(-1, "Exiting DocumentElement::ActivateFontList - plugin not enabled");
        return;
    }
    FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
    if (fontManager != nullptr && !AgentAnswerCheck::AgentAnswers())
    {
        OutputIndentedAndFormattedString(-1, "Exiting DocumentElement::ActivateFontList - the agent does not answer");
        return;
    }
    if (fontManager == nullptr || !fontManager->IsLoggedIn())
    {
        OutputIndentedAndFormattedString(-1, "Exiting DocumentElement::ActivateFontList - user not logged in");
        return;
    }
    const bool glyphSeal = binding->GetEnabledGlyphSeal();
    const bool pickBestMatch = binding->GetPickBestMatch();
    const bool embedded = binding->GetSupportEmbeddedObjects();
    CFMutableArrayRef fonts = GetFontsInDocument(embedded);
    // Copies, since the merging below changes the arrays while the element's own records must stay
    // as they were read.
    CFMutableArrayRef stored = glyphSeal ? MutableCopy(GetGlyphSealInfo()) : nullptr;
    CFMutableArrayRef linked = glyphSeal && embedded ? MutableCopy(mEmbeddedDocGlyphSealInfo) : nullptr;
    if (fonts != nullptr)
    {
        // Two steps of merging: the graphics' records go into the stored ones, and the result goes
        // into the document's fonts. If there is no stored record, the graphics' records take its
        // place.
        if (linked != nullptr)
        {
            if (stored != nullptr)
                GlyphSealSupport::MergeFontsIntoFontsArray(&linked, stored);
            else
                stored = linked;
            // By now the array has either been merged or become stored; clearing the pointer keeps
            // the releases at the end from freeing one array twice.
            linked = nullptr;
        }
        if (stored != nullptr)
            GlyphSealSupport::MergeFontsIntoFontsArray(&stored, fonts);
        SDocumentFontSequence how;
        how.identifier = GetDocumentIdentifier();
        how.useGlyphSeal = glyphSeal;
        how.pickBestMatch = pickBestMatch;
        how.dropHostInternalFonts = false;
        how.lookupProgress = binding;
        how.showActivationProgress = true;
        // The callback holds a bare this, so it is valid only as long as the element stays in the
        // document list.
        how.resolveProblems = [this](CFMutableArrayRef problems) { (void)ProcessProblemFonts(problems); };
        how.showRestrictedFonts = true;
        // What gets activated is collected in the pending list, which UpdateFontSystem reads at
        // the end of this method.
        how.activated = TRLibreOfficePluginGlobals::GetPendingActivatedFonts();
        const SDocumentFontOutcome outcome = OpenDocumentFonts(fonts, how);
        // Without a match nothing was activated, and the idle pass is spared the refresh and the
        // check.
        if (outcome.matched > 0)
        {
            // The pending deactivations the opening undid go; the host's
            // font list follows at the next tick.
            (void)TRLibreOfficePluginGlobals::RemoveConflictingPendingDeactivatedFonts();
            TRLibreOfficePluginGlobals::RefreshFontStuff = true;
            TRLibreOfficePluginGlobals::CheckHostFontAvailability = true;
        }
        mCanExportFonts = outcome.canExport;
        OutputIndentedAndFormattedString(0, "Setting 'can export' flag to %s", mCanExportFonts ? "true" : "false");
    }
    Release(fonts);
    Release(stored);
    Release(linked);
    // Runs whether or not anything matched, since the pending list may still hold fonts of an
    // earlier opening.
    TRLibreOfficePluginGlobals::UpdateFontSystem();
    OutputIndentedAndFormattedString(-1, "Exiting DocumentElement::ActivateFontList");
}

// Lets the user choose fonts for those the library could not settle, then notes the ones left
// without a choice. Returns -1 without a valid binding and 0 otherwise, also when there was
// nothing to show.
int16_t DocumentElement::ProcessProblemFonts(CFMutableArrayRef problemFonts)
{
    CPFInterface* binding = ValidBinding();
    if (binding == nullptr)
        return -1;
    // Comes first, so that the dialog lists no font soffice can already draw, and does not open at
    // all if none remains.
    FilterOutHostOnlyFonts(problemFonts);
    if (problemFonts == nullptr || CFArrayGetCount(problemFonts) == 0)
    {
        OutputIndentedAndFormattedString(0, "DocumentElement::ProcessProblemFonts -- no fonts to process");
        return 0;
    }
    if (binding->GetPickBestMatch())
    {
        OutputIndentedAndFormattedString(
            0, "DocumentElement::ProcessProblemFonts -- not processing fonts, because Pick Best Match is turned on.");
        return 0;
    }
    OutputIndentedAndFormattedString(0, "   ...Processing %d problem fonts",
                                     static_cast<int>(CFArrayGetCount(problemFonts)));
    // The dialog works on the records themselves, so the loop below can tell a settled font by its
    // matched-font entry.
    binding->ShowResolveFonts(problemFonts);
    if (FontActivationTracker* tracker = TressoryGlobals::GetSharedFontActivationTracker())
    {
        const std::string identifier = GetDocumentIdentifier();
        for (CFIndex i = 0; i < CFArrayGetCount(problemFonts); ++i)
        {
            auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(problemFonts, i));
            const std::string name = GlyphSealSupport::GetStringValue(record, kGM_PostScriptNameKey);
            if (CFDictionaryGetValue(record, kGM_MatchedFontKey) == nullptr && !name.empty())
            {
                // Fonts left without a match are remembered under the document's identifier.
                // AfterOpenDocument looks for them and reports no missing families for a document
                // that has some, so the user is not asked twice.
                tracker->AddUnresolvedFont(identifier, name);
                OutputIndentedAndFormattedString(0, "This font was skipped:  '%s'", name.c_str());
            }
        }
    }
    return 0;
}

// Goes from the last record to the first: removing one shifts only the records already looked at,
// so none is skipped. A null array makes the start index -1 and the loop does not run.
void DocumentElement::FilterOutHostOnlyFonts(CFMutableArrayRef problemFonts)
{
    // A problem font soffice's own list already holds needs no library font.
    for (CFIndex i = problemFonts != nullptr ? CFArrayGetCount(problemFonts) - 1 : -1; i >= 0; --i)
    {
        auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(problemFonts, i));
        auto replacements = static_cast<CFArrayRef>(CFDictionaryGetValue(record, kGM_PossibleReplacementsKey));
        // A record that offers replacements stays, even if soffice has the family, because there
        // is still a choice to make.
        if (replacements != nullptr && CFGetTypeID(replacements) == CFArrayGetTypeID() &&
            CFArrayGetCount(replacements) > 0)
            continue;
        const std::string name = GlyphSealSupport::GetStringValue(record, kGM_PostScriptNameKey);
        if (name.empty())
            continue;
        const std::string family = FamilyForPostScriptName(name);
        if (!family.empty() && LOHostFontView::Get().IsFamilyAvailable(family))
        {
            OutputIndentedAndFormattedString(
                0, "   >>> Removing font \"%s\" from problem fonts, since it's available in LibreOffice", name.c_str());
            CFArrayRemoveValueAtIndex(problemFonts, i);
        }
    }
}

// Only queues the family together with the time. The activation is left to
// CheckProcessMissingFonts, so a burst of reports leads to one run instead of one for each family.
void DocumentElement::HandleMissingFont(const std::string& familyName)
{
    OutputIndentedAndFormattedString(0, "HandleMissingFont:  adding font \"%s\" to array", familyName.c_str());
    mMissingFamilies.Add(familyName, NowMilliseconds());
}

// Called from the idle pass. TakeIfQuiet gives nothing while reports are still coming in, and the
// families then wait for a later pass.
void DocumentElement::CheckProcessMissingFonts()
{
    const std::vector<std::string> families = mMissingFamilies.TakeIfQuiet(NowMilliseconds());
    if (families.empty())
        return;
    CFMutableArrayRef fonts = NewArray();
    for (const std::string& family : families)
    {
        CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, family.c_str(), kCFStringEncodingUTF8);
        if (name == nullptr)
            continue;
        // The array retains the record, so both the record and the name made for it are released
        // within the loop.
        CFMutableDictionaryRef record = GlyphSealSupport::CreateGlyphSealDictionaryWithFamilyName(name);
        CFArrayAppendValue(fonts, record);
        CFRelease(record);
        CFRelease(name);
    }
    OutputIndentedAndFormattedString(0, "...CheckProcessMissingFonts:  Processing %d missing fonts",
                                     static_cast<int>(CFArrayGetCount(fonts)));
    ActivateMissingFonts(fonts, GetDocumentIdentifier());
    CFRelease(fonts);
}

// Goes through the whole opening of the document again, which collects its fonts anew, instead of
// activating single names. It does nothing without a font manager or when neither a front document
// nor the last handled one is alive.
void DocumentElement::ActivateMissingFonts(CFArrayRef fonts, std::string /*documentIdentifier*/)
{
    OutputIndentedAndFormattedString(1, "Entering %s()", "ActivateMissingFonts");
    if (FontManagerInterface::GetFontManager() != nullptr && fonts != nullptr)
    {
        const uno::Reference<frame::XModel> front = LODocumentModel::GetFrontDocument(LOAdapter::Get().GetContext());
        uno::Reference<frame::XModel> model = front;
        // Headless, no frame is active: the document last handled stands in.
        if (!model.is())
            model = TRLibreOfficePluginGlobals::GetUIDRef().GetModel();
        if (model.is())
        {
            int32_t seed = 0;
            TressoryResponder::DuringOpenDocument(model, seed);
        }
    }
    OutputIndentedAndFormattedString(-1, "Exiting %s()", "ActivateMissingFonts");
}

void DocumentElement::RebuildFontMenus()
{
    LOHostFontView::Get().Refresh();
}

// ---------------------------------------------------------------- the responder

namespace
{
// Save signals come through here because an element may not exist yet: signals that arrived while
// MayRespond refused, for instance before the login, created none.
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

// A new document has no stored record and no fonts to activate yet. It gets its element here, and
// the idle pass is allowed to deal with families reported missing later.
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
    // reported here, once the opening is over, as the missing-font signal.
    DocumentElement* element = TRLibreOfficePluginGlobals::GetDocumentFromDocumentList(ref);
    if (element == nullptr)
        return;
    FontActivationTracker* tracker = TressoryGlobals::GetSharedFontActivationTracker();
    // Families are queued only if the tracker holds no unresolved font for this document;
    // otherwise the user has just left some without a match, and the queue would bring the same
    // question back.
    for (const std::string& family : element->GetFamiliesMissingFromFontconfig())
        if (tracker != nullptr && tracker->GetUnresolvedFonts(element->GetDocumentIdentifier()).empty())
            element->HandleMissingFont(family);
}

// Gives up the fonts the tracker holds for this document and, through the binding's preference,
// tells it whether to close them. This has to happen while the element is still in the list, as
// its identifier is the key.
void DeactivateFontOnDocClose(const SDocumentRef& ref)
{
    OutputIndentedAndFormattedString(1, "Entering %s()", "DeactivateFontOnDocClose");
    DocumentElement* element = TRLibreOfficePluginGlobals::GetDocumentFromDocumentList(ref);
    CPFInterface* binding = ValidBinding();
    FontActivationTracker* tracker = TressoryGlobals::GetSharedFontActivationTracker();
    if (element != nullptr && binding != nullptr && tracker != nullptr)
    {
        CFMutableArrayRef deactivated = TRLibreOfficePluginGlobals::GetPendingDeactivatedFonts();
        // The pending list may still hold fonts from earlier closes, so growth is what counts and
        // not whether it is empty: with 3 before and 5 after, this close deactivated two.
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
    // Noted while the model can still name its file; AfterCloseDocument needs the path once the
    // model is gone.
    TRLibreOfficePluginGlobals::SetCurrentDocumentPath(LODocumentModel::GetPath(ref.GetModel()));
    TRLibreOfficePluginGlobals::SetUIDRef(ref);
    if (TRLibreOfficePluginGlobals::GetDocumentFromDocumentList(ref) != nullptr)
        DeactivateFontOnDocClose(ref);
}

// Finishes the close from what BeforeCloseDocument and the last save left behind: the path, the
// file's date and the element, which is found by its number.
void AfterCloseDocument(const SDocumentRef& ref)
{
    DocumentElement* element = TRLibreOfficePluginGlobals::GetDocumentFromDocumentList(ref);
    if (element != nullptr)
    {
        // The record goes into a closed file only where the file's type
        // admits an XMP packet; an ODF zip does not (a packet written inside
        // breaks a stored image's checksum).
        const std::string path = TRLibreOfficePluginGlobals::GetCurrentDocumentPath();
        // The file is touched only if this run saved it and its date is still the one noted after
        // that save. A file changed since then, or one that was merely opened and closed, is left
        // as it is.
        if (ValidBinding() != nullptr && ValidBinding()->GetEnabledGlyphSeal() &&
            IsXMPAllowedInThisFile(path.c_str(), false) && element->mSavedModificationDate != 0 &&
            FileModificationDate(path) == element->mSavedModificationDate)
            (void)WriteXMPGlyphSealSlugToFile(path.c_str(), element->GetGlyphSealInfo());
        // Must come after the packet is written, because the record belongs to the element that is
        // destroyed here.
        TRLibreOfficePluginGlobals::DeleteDocumentFromDocumentList(ref);
    }
    if (TRLibreOfficePluginGlobals::GetNoOfDocumentsInDocumentList() == 0)
        TRLibreOfficePluginGlobals::ClearDocuments();
    // Reset so that the idle pass does not take the closed document for the one last handled.
    TRLibreOfficePluginGlobals::SetUIDRef(SDocumentRef());
}

void BeforeSaveDocument(const SDocumentRef& ref)
{
    TRLibreOfficePluginGlobals::executeMissingFontSignalFunction = false;
    TRLibreOfficePluginGlobals::SetUIDRef(ref);
    // Collecting and writing go together here, ahead of soffice's own writing of the file.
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
        // Read after the file was written, so the date is that of soffice's own save and
        // AfterCloseDocument can recognise a later change. A document without a path keeps the
        // date it had.
        element->mSavedModificationDate = FileModificationDate(path);
    }
}

// A copy (PDF export included) changes nothing of the document: writing the
// record marks it modified, so the modified state it had is put back.
void BeforeSaveACopyDoc(const SDocumentRef& ref)
{
    const uno::Reference<frame::XModel> model = ref.GetModel();
    // Read before BeforeSaveDocument, which writes the property and would make the answer true in
    // any case.
    const bool modified = LODocumentModel::IsModified(model);
    BeforeSaveDocument(ref);
    if (DocumentElement* element = TRLibreOfficePluginGlobals::GetDocumentFromDocumentList(ref))
        element->mModifiedBeforeCopy = modified;
    // Put back before the copy is made, and once more in AfterSaveACopyDoc with the value kept in
    // the element, in case the export changed it in between.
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
    // The pointer fetched above may date from before the connection, so it is fetched again once a
    // deferred connection has been made.
    if (FontManagerInterface::ConnectIfDeferred())
        fontManager = FontManagerInterface::GetFontManager();
    if (!binding->GetEnabledAutoActivationPref() || !TressoryGlobals::ArePluginServicesEnabled())
    {
        OutputIndentedAndFormattedString(0, "%s doing nothing because the plugin is disabled.", "Respond");
        return false;
    }
    // Asked before the login state, so that an agent that does not answer is recognised here and
    // IsLoggedIn is not called at all.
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

// Reads the records the document and its graphics bring along and then activates its fonts. The
// order is fixed: ActivateFontList merges what the two loading steps left in the element. It
// serves the opening signal as well as the later run for missing fonts.
void TressoryResponder::DuringOpenDocument(const uno::Reference<frame::XModel>& model, int32_t& /*seed*/)
{
    const SDocumentRef ref = TRLibreOfficePluginGlobals::RefForModel(model);
    CPFInterface* binding = ValidBinding();
    // Activation can show dialogs, and events that arrive meanwhile could lead back here for the
    // same document; such a nested call ends at this line. Other documents are not held up.
    if (binding == nullptr || ref.number == 0 || sOpeningDocuments.count(ref.number) != 0)
        return;
    sOpeningDocuments.insert(ref.number);
    // Off until the opening is done, so that the idle pass does not process missing fonts of a
    // half-opened document.
    TRLibreOfficePluginGlobals::ExecuteTimer = false;
    TRLibreOfficePluginGlobals::SetUIDRef(ref);
    const std::string path = LODocumentModel::GetPath(model);
    OutputIndentedAndFormattedString(1, "Entering %s('%s')", "DuringOpenDocument", path.c_str());
    DocumentElement* element = FindOrCreate(ref);
    if (binding->GetEnabledGlyphSeal())
    {
        element->LoadGlyphSealInfo();
        // The document's own property has precedence; the XMP packet in the file is read only if
        // the property gave no record and the file's type admits a packet.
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
    // Has to precede ActivateFontList, which copies the list of the graphics' fonts that is built
    // here.
    if (binding->GetSupportEmbeddedObjects())
        element->LoadEmbeddedFontMatchingInfo(binding->GetEnabledGlyphSeal());
    element->ActivateFontList();
    TRLibreOfficePluginGlobals::UpdateFontSystem();
    TRLibreOfficePluginGlobals::ExecuteTimer = true;
    // Without this the document would count as being opened for good, and the later run for its
    // missing fonts would do nothing.
    sOpeningDocuments.erase(ref.number);
    OutputIndentedAndFormattedString(-1, "Exiting %s()", "DuringOpenDocument");
}

// One soffice event can stand for several signals or for none, depending on what the same document
// went through before; that history is the state kept for each model. A null model has number 0,
// matches no entry and causes no signal.
void TressoryResponder::RespondToEvent(const std::string& eventName, const uno::Reference<frame::XModel>& model)
{
    const SDocumentRef ref = TRLibreOfficePluginGlobals::RefForModel(model);
    std::vector<EResponderSignal> signals;
    for (SModelEvents& e : sModelEvents)
        if (e.ref.number == ref.number)
            signals = SignalsForDocumentEvent(eventName, e.state);
    // The signals are gathered first and sent only now: Respond can lead to RefForModel, which
    // removes and adds entries in sModelEvents and would invalidate a reference into it.
    for (EResponderSignal signal : signals)
        Respond(signal, ref);
}

// Sends one signal to its function, provided MayRespond allows it, and afterwards checks the
// pending activations, whatever the signal was. A refused signal is dropped and not kept for
// later.
void TressoryResponder::Respond(EResponderSignal signal, const SDocumentRef& ref)
{
    OutputIndentedAndFormattedString(1, "Entering TressoryResponder::Respond(); signal %s, document %u",
                                     ResponderSignalName(signal), ref.number);
    if (MayRespond())
    {
        switch (signal)
        {
            case EResponderSignal::kDuringNewDoc:
                DuringNewDocument(ref);
                break;
            case EResponderSignal::kBeforeOpenDoc:
                // Nothing is activated yet; only the current document is noted, as the work is
                // done by the signal for the opening itself.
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
            // Save and Save As are handled alike, before and after; AfterSaveDocument asks the
            // model for its path, so a new name is picked up there.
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

// ---------------------------------------------------------------- menu commands on documents

void TressoryActionComponent::DoCollectFonts(const uno::Reference<frame::XModel>& frontDocument)
{
    OutputIndentedAndFormattedString(1, "Entering TressoryActionComponent::DoCollectFonts");
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
    DocumentElement* element = TRLibreOfficePluginGlobals::GetDocumentFromDocumentList(frontDocument);
    if (binding != nullptr && fontManager != nullptr && fontManager->ConnectedToCoreAgent() && element != nullptr)
    {
        std::string name = element->GetDocumentName();
        if (name.empty())
            name = AutoActivationMenus::LocalizedText("Untitled");
        bool allFound = false;
        CFMutableArrayRef fonts =
            element->CollectGlyphSealInfoForDocument(FontManagerInterface::GetCurrentWorkgroupID(), true, allFound);
        // If fonts are missing, the user is asked whether to go on; if all were found the question
        // is not shown, because the left side already decides.
        if (allFound || binding->ShowFontsMissingForExportMessageBox(!fontManager->IsOnline()))
        {
            // Asked only after the collection above, which sets the export flag anew for the
            // current workgroup.
            if (element->CanExportFontsForDocument())
                (void)fontManager->CollectFontsUsedByCurrentDocument(name.c_str(),
                                                                     element->GetDocumentIdentifier().c_str(), fonts);
            else
                (void)binding->ShowCannotExportMessageBox();
        }
        Release(fonts);
    }
    OutputIndentedAndFormattedString(-1, "Exiting TressoryActionComponent::DoCollectFonts");
}

// Like DoCollectFonts it needs a connected agent and a tracked document, but it asks nothing about
// missing fonts: the set is made from whatever the collection returned.
void TressoryActionComponent::DoMakeDocumentSet(const uno::Reference<frame::XModel>& frontDocument)
{
    OutputIndentedAndFormattedString(1, "Entering TressoryActionComponent::DoMakeDocumentSet");
    FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
    DocumentElement* element = TRLibreOfficePluginGlobals::GetDocumentFromDocumentList(frontDocument);
    if (fontManager != nullptr && fontManager->ConnectedToCoreAgent() && element != nullptr)
    {
        CFStringRef name =
            CFStringCreateWithCString(kCFAllocatorDefault, element->GetDocumentName().c_str(), kCFStringEncodingUTF8);
        bool allFound = false;
        CFMutableArrayRef fonts =
            element->CollectGlyphSealInfoForDocument(FontManagerInterface::GetCurrentWorkgroupID(), true, allFound);
        (void)fontManager->MakeSetForDocumentFonts(name, fonts);
        Release(fonts);
        Release(name);
    }
    OutputIndentedAndFormattedString(-1, "Exiting TressoryActionComponent::DoMakeDocumentSet");
}

// ---------------------------------------------------------------- the idle pass

namespace
{
// Three checks that build on one another: matching schema versions, a login, and at least one
// workgroup. The first failure turns the plug-in's services off, and the checks after it are then
// skipped.
void VerifyStartup(FontManagerInterface* fontManager, CPFInterface* binding)
{
    if (!sStartupSchemaVersionsChecked)
    {
        // Set before the message box, so that a pass running while the box is up, or the next one,
        // does not show it again.
        sStartupSchemaVersionsChecked = true;
        if (TressoryGlobals::ArePluginServicesEnabled() && !fontManager->AreSchemaVersionsInSync())
        {
            (void)binding->ShowCoreAgentOutOfSyncMessageBox();
            TressoryGlobals::SetPluginServicesEnabled(false);
        }
    }
    // The flag is set only once the check is really made. While the auto-activation preference is
    // off, the login is neither checked nor reported as missing.
    if (TressoryGlobals::ArePluginServicesEnabled() && binding->GetEnabledAutoActivationPref() && !sStartupLoginChecked)
    {
        sStartupLoginChecked = true;
        if (!fontManager->IsLoggedIn())
        {
            OutputIndentedAndFormattedString(0, "Idle task login check at startup:  NOT logged in...");
            TressoryGlobals::SetPluginServicesEnabled(false);
            (void)binding->ShowNotLoggedInMessageBox(false);
        }
    }
    // Waits for a login, which may come well after the start, and does not apply to a font manager
    // running standalone.
    if (TressoryGlobals::ArePluginServicesEnabled() && binding->GetEnabledAutoActivationPref() &&
        fontManager->IsLoggedIn() && !sStartupWorkgroupsChecked && !fontManager->RunningStandalone())
    {
        sStartupWorkgroupsChecked = true;
        if (!fontManager->CheckForWorkgroups())
        {
            TressoryGlobals::SetPluginServicesEnabled(false);
            (void)binding->ShowNoWorkgroupsMessageBox();
        }
    }
}
}  // namespace

// One idle pass: the one-time preparation, the startup checks, then the work that signals left in
// the flags. Apart from the usual 1000 it has two distinct results, one for services turned off
// and one for auto-activation turned off, and in both cases the queued work stays queued.
uint32_t TressoryIdleTask::RunTask()
{
    CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
    // Done before any of the early returns, so the menus and the panel exist even when no font
    // manager can be reached.
    if (!sMenusPreparedForFontManager)
    {
        sMenusPreparedForFontManager = true;
        (void)AutoActivationMenus::GetAutoActivationMenus().InitializeMenus();
        LOPanel::Initialize();
    }
    FontManagerInterface* fontManager = FontManagerInterface::GetFontManager();
    if (binding == nullptr || !binding->IsValid() || fontManager == nullptr)
    {
        OutputIndentedAndFormattedString(
            0, "*** ERROR:  NULL or invalid CPFInterface!!!  Exiting TressoryIdleTask::RunTask");
        return 1000;
    }
    // The pass runs on the thread an opening waits for, and asks the agent.
    if (TressoryGlobals::ArePluginServicesEnabled() && !AgentAnswerCheck::AgentAnswers())
        return 1000;
    // The checks may turn the services off, which is why the services are tested again right after
    // them.
    VerifyStartup(fontManager, binding);
    (void)FontManagerInterface::CheckSelectWorkgroup();
    if (!TressoryGlobals::ArePluginServicesEnabled())
        return 0xFFFFFFFF;
    if (!binding->GetEnabledAutoActivationPref())
        return 0xFFFFFFFE;
    if (TRLibreOfficePluginGlobals::RefreshFontStuff && !sFontRefreshPending)
    {
        TRLibreOfficePluginGlobals::UpdateFontSystem();
        TRLibreOfficePluginGlobals::RefreshFontStuff = false;
        sFontRefreshPending = true;
    }
    if (TRLibreOfficePluginGlobals::CheckHostFontAvailability)
    {
        // Cleared before the check runs, so that a request raised during it is kept for the next
        // pass and not wiped out.
        TRLibreOfficePluginGlobals::CheckHostFontAvailability = false;
        (void)TRLibreOfficePluginGlobals::CheckPendingActivationChanges();
    }
    if (TRLibreOfficePluginGlobals::ExecuteTimer)
    {
        // Headless there is no active frame: the document last handled stands in.
        const uno::Reference<frame::XModel> front = LODocumentModel::GetFrontDocument(LOAdapter::Get().GetContext());
        // A front document that is not tracked has no element and is passed over; missing fonts
        // queued for other documents wait until one of those is in front.
        if (DocumentElement* element = TRLibreOfficePluginGlobals::GetDocumentFromDocumentList(
                front.is() ? TRLibreOfficePluginGlobals::RefForModel(front) : TRLibreOfficePluginGlobals::GetUIDRef()))
            element->CheckProcessMissingFonts();
    }
    return 1000;
}
