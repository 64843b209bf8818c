/*
 * Finds the fonts a document uses, has them opened, and keeps a record of them in a user property
 * of the document. ActivateFontList merges the fonts found with the stored and embedded records
 * and passes them to OpenDocumentFonts; CollectGlyphSealInfoForWrite gathers them again and writes
 * the record. Fonts may also be opened before the import under another identifier, which
 * TakeOverEarlyOpening then moves to the document's own. Missing families go through a queue that
 * CheckProcessMissingFonts empties. CF objects are released by hand, and the arrays that
 * GetFontsInDocument and CollectGlyphSealInfoForDocument return belong to the caller.
 */
#include "DocumentElement.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <system_error>
#include <utility>

#include "AgentAnswerCheck.h"
#include "AgentLibraryFaces.h"
#include "CPFInterface.h"
#include "DocumentFontSequence.h"
#include "FontActivationTracker.h"
#include "FontManagerInterface.h"
#include "GlyphSealSupport.h"
#include "HostFontResolver.h"
#include "LOAdapter.h"
#include "LODocumentModel.h"
#include "LOFontNaming.h"
#include "LOHostFontView.h"
#include "NamedFileFonts.h"
#include "NonXMPFontScan.h"
#include "PluginTraceLog.h"
#include "TRLibreOfficePluginGlobals.h"
#include "TressoryGlobals.h"
#include "TressoryResponder.h"

using namespace css;

namespace
{
// The steady clock is not moved by changes to the system time, so the differences between two
// readings hold. A single reading says nothing about the time of day.
uint64_t NowMilliseconds()
{
    return static_cast<uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count());
}

CFMutableArrayRef NewArray()
{
    return CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
}

// Copies the array but not its records: both arrays retain the same dictionaries, so a change
// inside a record shows in both, while adding or removing entries does not. Null gives null, and
// the caller releases the copy.
CFMutableArrayRef MutableCopy(CFArrayRef array)
{
    if (array == nullptr)
        return nullptr;
    CFMutableArrayRef copy = NewArray();
    for (CFIndex i = 0; copy != nullptr && i < CFArrayGetCount(array); ++i)
        CFArrayAppendValue(copy, CFArrayGetValueAtIndex(array, i));
    return copy;
}

// CFRelease must not be given null; this lets the callers release on each path without testing
// first.
void Release(CFTypeRef object)
{
    if (object != nullptr)
        CFRelease(object);
}

// Appends the PostScript names of the library's and fontconfig's faces of
// each used font to fonts; the families in the order first met, and the count
// of names added. The vault's faces are not active yet: the library names
// them.
int32_t AddUsedFonts(const std::vector<LODocumentModel::SUsedFont>& usedFonts, CFMutableArrayRef fonts,
                     std::vector<std::string>& families)
{
    int32_t total = 0;
    // Each name is looked for among those already added: an index
    // instead of a walk over the array.
    GlyphSealNameIndex names(fonts);
    AgentLibraryFaces libraryFaces(FontManagerInterface::GetCurrentWorkgroupID());
    HostFontResolver resolver(libraryFaces);
    std::vector<std::pair<std::string, std::string>> familiesAndStyles;
    for (const LODocumentModel::SUsedFont& font : usedFonts)
        familiesAndStyles.emplace_back(font.family, font.style);
    // The snapshot gets all the family and style pairs at once, before the loop below asks it for
    // the first family.
    const std::unique_ptr<LOFontconfigSnapshot> snapshot =
        LOFontconfigSnapshot::WithLibraryNamesPrepared(familiesAndStyles, resolver);
    for (const LODocumentModel::SUsedFont& font : usedFonts)
    {
        // A family used in regular and bold is listed once. It is listed even if no face is found
        // for it, which StartMissingFamilyCheck relies on: it looks for the missing families in
        // this very list.
        if (std::find(families.begin(), families.end(), font.family) == families.end())
            families.push_back(font.family);
        const LOFontFamily family = snapshot->Family(font.family);
        std::vector<std::string> named;
        const int32_t added = AddToUsedFontsPSNames(&family, &font.style, fonts, &names, &resolver, &named);
        // soffice is to find each face by the name the document uses too,
        // also a face another use already added under another family
        // ("TeX Gyre Pagella Bold" beside "TeX Gyre Pagella" bold).
        for (const std::string& name : named)
            TRLibreOfficePluginGlobals::NoteDocumentFamilyName(name, font.family);
        if (added == 0)
            OutputIndentedAndFormattedString(0, "      *** Nothing added for family \"%s\", style \"%s\"",
                                             font.family.c_str(), font.style.c_str());
        total += added;
    }
    return total;
}
}  // namespace

DocumentElement::DocumentElement() : mActivationIdentifier(FontActivationTracker::GenerateUniqueIdentifier())
{
    OutputIndentedAndFormattedString(0, "DocumentElement::DocumentElement(). mActivationIdentifier='%s'",
                                     mActivationIdentifier.c_str());
}

DocumentElement::~DocumentElement()
{
    // The array is a copy this object owns; LoadEmbeddedFontMatchingInfo replaces it, and the last
    // one is released here.
    Release(mEmbeddedDocGlyphSealInfo);
}

// Built at the first call and then kept, even if mDocumentName changes later. The name "a.odt"
// with the activation identifier "7" gives "a.odt/7"; a first call before the name is known would
// fix it as "/7". Code that needs the name in it must therefore set mDocumentName beforehand. The
// tracker files the document's fonts under this string.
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

// Returns an array the caller must release, or null if none could be created. Without a model the
// array is empty, and the name and the used families keep their old values. With a model both are
// refreshed as a side effect, and later steps such as the missing family check read them.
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
        // CollectGlyphSealInfoForDocument calls this method without a look-up pass of its own, so
        // one is opened here for the reading.
        const FontLookupPass pass;
        const int32_t total = AddUsedFonts(LODocumentModel::GetUsedFonts(model), fonts, mUsedFamilies);
        OutputIndentedAndFormattedString(0, "...[ %d fonts were added. ]", static_cast<int>(total));
        if (includeGraphicFonts)
        {
            // The fonts of linked graphics, by the names their files give:
            // an XMP font list where the file has one, as GIMP reads them.
            int32_t graphic = 0;
            // Made after the text's fonts were added, so that it starts from their names: a face
            // used in the text and in a graphic stays in the array once.
            GlyphSealNameIndex names(fonts);
            NamedFileFonts::SOptions options;
            options.xmp = NamedFileFonts::EXmp::kPagedFonts;
            NamedFileFonts linked(options);
            for (const std::string& path : LinkedGraphicPaths())
            {
                CFMutableArrayRef found = NewArray();
                if (found != nullptr)
                    (void)linked.Read(path, found);
                // The result of the read is ignored; whatever records it put into the array are
                // used, and an array that could not be created skips the file.
                for (CFIndex i = 0; found != nullptr && i < CFArrayGetCount(found); ++i)
                {
                    const std::string name = GlyphSealSupport::GetStringValue(
                        static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(found, i)), kGM_PostScriptNameKey);
                    // Counts the names that were new to the array, so a graphic whose fonts the
                    // text already uses adds nothing to the number logged.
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

// Gives the kept list if there is one, and otherwise walks the document, which may relink files on
// the way.
std::vector<std::string> DocumentElement::LinkedGraphicPaths()
{
    if (mLinkedGraphicPaths)
        return *mLinkedGraphicPaths;
    // A file relinked once is taken again by later walks, not relinked.
    std::vector<std::string> paths = LODocumentModel::GetLinkedGraphicPaths(mUIDRef.GetModel(), mRelinkedFiles);
    OutputIndentedAndFormattedString(0, "The document's linked graphics walked: %d files",
                                     static_cast<int>(paths.size()));
    // The list is kept just while a LinkedGraphicsPass is alive; outside one, each call walks the
    // document again and so sees links changed since. In CollectGlyphSealInfoForDocument the count
    // is above zero, so GetFontsInDocument stores the list and LoadEmbeddedFontMatchingInfo reuses
    // it. An empty list is kept too, because the optional tells "walked, none found" from "not
    // walked".
    if (mLinkedGraphicsPasses > 0)
        mLinkedGraphicPaths = paths;
    return paths;
}

DocumentElement::LinkedGraphicsPass::~LinkedGraphicsPass()
{
    // Passes may nest: going from 2 to 1 keeps the list for the outer pass, and going from 1 to 0
    // drops it.
    if (--mElement.mLinkedGraphicsPasses == 0)
        mElement.mLinkedGraphicPaths.reset();
}

void DocumentElement::StartMissingFamilyCheck()
{
    // The task works on its own copy of the names, so it does not touch this object from the other
    // thread.
    std::vector<std::string> families = mUsedFamilies;
    // Kept because CheckProcessMissingFonts reports the families found with the time the check
    // began, not the time its result was picked up.
    mMissingFamilyCheckStarted = NowMilliseconds();
    auto check = [families = std::move(families)] {
        std::vector<std::string> missing;
        // Created inside the task, so the cost of taking the snapshot falls on the thread that
        // runs it.
        const LOFontconfigSnapshot snapshot;
        for (const std::string& family : families)
            if (snapshot.Family(family).GetNumFaces() == 0)
                missing.push_back(family);
        return missing;
    };
    try
    {
        // The async policy asks for a thread at once. A deferred task would never count as ready
        // in the poll of CheckProcessMissingFonts. If a future from an earlier std::async call is
        // still running, replacing it here waits for that task to end.
        mMissingFamilyCheck = std::async(std::launch::async, std::move(check));
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the look-up runs here.
        std::promise<std::vector<std::string>> done;
        done.set_value(check());
        mMissingFamilyCheck = done.get_future();
    }
}

void DocumentElement::LoadGlyphSealInfo()
{
    OutputIndentedAndFormattedString(1, "Entering DocumentElement::LoadGlyphSealInfo()");
    // Emptied before reading, so a document without the property does not go on with the record
    // loaded earlier.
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
    // Dropping the old array first keeps repeated loads from piling up records. The null pointer
    // is also the sign by which LoadGlyphSealInfoForDocument knows that it has the first file with
    // records.
    Release(mEmbeddedDocGlyphSealInfo);
    mEmbeddedDocGlyphSealInfo = nullptr;
    // The walk relinks missing files whether or not their data is wanted.
    const std::vector<std::string> paths = LinkedGraphicPaths();
    NamedFileFonts::SOptions options;
    options.xmp = NamedFileFonts::EXmp::kSlug;
    options.wantGlyphSeal = includeGlyphSeal;
    options.onlyCompleteParses = false;
    NamedFileFonts linked(options);
    // Records are read from linked EPS and PDF files here, whereas GetFontsInDocument reads font
    // names from each linked path whatever its extension.
    if (includeGlyphSeal)
        for (const std::string& path : paths)
            if (NonXMPFontScan::FileExtensionIs(path, "eps") || NonXMPFontScan::FileExtensionIs(path, "pdf"))
                (void)LoadGlyphSealInfoForDocument(path, linked);
    // An empty array is turned into null, because CollectGlyphSealInfoForDocument tests just the
    // pointer to decide whether there are embedded records to start from.
    if (mEmbeddedDocGlyphSealInfo != nullptr && CFArrayGetCount(mEmbeddedDocGlyphSealInfo) == 0)
    {
        CFRelease(mEmbeddedDocGlyphSealInfo);
        mEmbeddedDocGlyphSealInfo = nullptr;
    }
    OutputIndentedAndFormattedString(-1, "Exiting DocumentElement::LoadEmbeddedFontMatchingInfo()");
}

// Adds one linked file's records to mEmbeddedDocGlyphSealInfo and returns true if the file had
// some. The first such file supplies the array, and later ones are merged into it. No valid
// binding, an empty path or a file without records returns false and leaves the array as it was.
bool DocumentElement::LoadGlyphSealInfoForDocument(const std::string& path, NamedFileFonts& linked)
{
    OutputIndentedAndFormattedString(0, "%s('%s')", "LoadGlyphSealInfoForDocument", path.c_str());
    CPFInterface* binding = TRLibreOfficePluginGlobals::GetValidBinding();
    if (binding == nullptr || path.empty())
        return false;
    CFMutableArrayRef fonts = NewArray();
    if (fonts != nullptr)
        (void)linked.Read(path, fonts);
    bool added = false;
    if (fonts != nullptr && CFArrayGetCount(fonts) > 0)
    {
        if (mEmbeddedDocGlyphSealInfo == nullptr)
        {
            mEmbeddedDocGlyphSealInfo = MutableCopy(fonts);
            Release(fonts);
        }
        else
        {
            GlyphSealSupport::MergeFontsIntoFontsArray(&fonts, mEmbeddedDocGlyphSealInfo);
        }
        // Both branches have dealt with the array, so the pointer is cleared to keep the Release
        // below from acting on it a second time.
        fonts = nullptr;
        added = true;
    }
    Release(fonts);
    OutputIndentedAndFormattedString(0, "%s() returning %d", "LoadGlyphSealInfoForDocument", added);
    return added;
}

// Gathers the document's fonts, puts the embedded records in front where there are some, and has
// the record data added for the given workgroup. The caller releases the result. Null comes back
// without a valid binding, without a font array, or when the agent is not running. The export flag
// is set again on the way, if there is a font manager.
CFMutableArrayRef DocumentElement::CollectGlyphSealInfoForDocument(int32_t workgroupID, bool getAllFontInfo,
                                                                   bool& allFontsFound)
{
    OutputIndentedAndFormattedString(1, "Entering DocumentElement::CollectGlyphSealInfoForDocument");
    allFontsFound = false;
    CPFInterface* binding = TRLibreOfficePluginGlobals::GetValidBinding();
    if (binding == nullptr)
    {
        OutputIndentedAndFormattedString(-1, "Exiting DocumentElement::CollectGlyphSealInfoForDocument");
        return nullptr;
    }
    const bool embedded = binding->GetSupportEmbeddedObjects();
    // The collection and the embedded objects' step each need the linked graphics.
    const LinkedGraphicsPass linkedGraphics(*this);
    CFMutableArrayRef documentFonts = GetFontsInDocument(embedded);
    CFMutableArrayRef result = nullptr;
    if (embedded)
    {
        LoadEmbeddedFontMatchingInfo(binding->GetEnabledGlyphSeal());
        if (mEmbeddedDocGlyphSealInfo != nullptr)
        {
            // Entries are added to and possibly dropped from the result below, so it starts as a
            // copy and the member array keeps its own list.
            result = MutableCopy(mEmbeddedDocGlyphSealInfo);
            if (documentFonts != nullptr)
            {
                // The merge is given the address of a copy, because documentFonts itself is
                // released further down.
                CFMutableArrayRef merged = MutableCopy(documentFonts);
                GlyphSealSupport::MergeFontsIntoFontsArray(&merged, result);
            }
        }
    }
    if (result == nullptr && documentFonts != nullptr)
    {
        result = documentFonts;
        // The result and documentFonts are the same array here; the extra reference is the one
        // left for the caller after the Release below.
        CFRetain(result);
    }
    Release(documentFonts);
    if (result != nullptr)
    {
        const CFIndex before = CFArrayGetCount(result);
        if (GlyphSealSupport::AppendGlyphSealDataToFonts(result, workgroupID, true, getAllFontInfo, false) ==
            kErrorTressoryNotRunning)
        {
            CFRelease(result);
            result = nullptr;
        }
        // All fonts count as found if the number of entries did not change: 5 before and 5 after
        // is true, 5 and 3 is false. With the agent away the result is null and counts as 0, so 5
        // before gives false.
        allFontsFound = (result != nullptr ? CFArrayGetCount(result) : 0) == before;
    }
    else
    {
        allFontsFound = true;
    }
    if (FontManagerInterface* fontManager = FontManagerInterface::GetFontManager())
    {
        // As at the opening: with nothing recorded (the agent away, or none
        // of the faces active), or nothing the last activation pass made
        // active, there is nothing to export.
        mCanExportFonts = !mPassAllowsNoExport && result != nullptr && CFArrayGetCount(result) > 0 &&
                          fontManager->CanExportFromWorkgroup(result);
        OutputIndentedAndFormattedString(0, "Setting 'can export' flag to %s", mCanExportFonts ? "true" : "false");
    }
    OutputIndentedAndFormattedString(-1, "Exiting DocumentElement::CollectGlyphSealInfoForDocument");
    return result;
}

// Brings the record in the document up to date, in one of three ways. With the feature switched
// off, a record without data overwrites the stored one. With it on, the fonts just collected
// replace it. If nothing could be collected, or there is no valid binding, the property is not
// written.
void DocumentElement::CollectGlyphSealInfoForWrite()
{
    OutputIndentedAndFormattedString(1, "Entering DocumentElement::CollectGlyphSealInfoForWrite");
    CPFInterface* binding = TRLibreOfficePluginGlobals::GetValidBinding();
    if (binding != nullptr)
    {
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
                // The reference from the collection ends here; the text written next comes from
                // mGlyphSealInfo and not from this array.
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

// Opens the fonts the document needs. The checks at the start (binding, preference and services,
// an answering agent, login) each leave before the export flags are touched, so a decision taken
// over from an early opening stays in force. After them, the document's fonts and the stored and
// embedded records become one list, and OpenDocumentFonts matches and activates it.
void DocumentElement::ActivateFontList()
{
    OutputIndentedAndFormattedString(1, "Entering DocumentElement::ActivateFontList");
    CPFInterface* binding = TRLibreOfficePluginGlobals::GetValidBinding();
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
    // Asked before IsLoggedIn, so an agent that does not answer ends the pass here under its own
    // message and is not logged as a missing login.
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
    // Reading the document's fonts and matching them look up the same names
    // and records: one pass answers each once. Nothing is activated before
    // the matching ends.
    const FontLookupPass pass;
    CFMutableArrayRef fonts = GetFontsInDocument(embedded);
    // Copies are merged, not the members themselves, so the stored and embedded records keep their
    // entries for a later pass.
    CFMutableArrayRef stored = glyphSeal ? MutableCopy(GetGlyphSealInfo()) : nullptr;
    CFMutableArrayRef linked = glyphSeal && embedded ? MutableCopy(mEmbeddedDocGlyphSealInfo) : nullptr;
    if (fonts != nullptr)
    {
        // The merging runs in a chain: the linked records go into the stored ones, and those go
        // into the document's fonts. Without stored records the linked ones take their place, so
        // the second step is the same in both cases.
        if (linked != nullptr)
        {
            if (stored != nullptr)
                GlyphSealSupport::MergeFontsIntoFontsArray(&linked, stored);
            else
                stored = linked;
            // The array was either merged or is now held by stored; without this the Release at
            // the end could free it twice.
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
        // The callback uses this object, which is fine as long as it runs within the
        // OpenDocumentFonts call below.
        how.resolveProblems = [this](CFMutableArrayRef problems) { (void)ProcessProblemFonts(problems); };
        how.showRestrictedFonts = true;
        how.activated = TRLibreOfficePluginGlobals::GetPendingActivatedFonts();
        // The faces TakeOverEarlyOpening noted as opened before the import; empty if there was no
        // such opening.
        how.openedBefore = mOpenedBefore;
        const SDocumentFontOutcome outcome = OpenDocumentFonts(fonts, how);
        if (outcome.matched > 0)
        {
            // The pending deactivations the opening undid go; the host's
            // font list follows at the next tick.
            (void)TRLibreOfficePluginGlobals::RemoveConflictingPendingDeactivatedFonts();
            TRLibreOfficePluginGlobals::RefreshFontStuff = true;
            TRLibreOfficePluginGlobals::CheckHostFontAvailability = true;
        }
        mCanExportFonts = outcome.canExport;
        // Tells "matched, but nothing to export" from "nothing matched". With 3 matched and no
        // export this is true, and CollectGlyphSealInfoForDocument then keeps the export flag off.
        // With 0 matched it is false, and that method decides from the fonts it collects.
        mPassAllowsNoExport = outcome.matched > 0 && !outcome.canExport;
        OutputIndentedAndFormattedString(0, "Setting 'can export' flag to %s", mCanExportFonts ? "true" : "false");
    }
    Release(fonts);
    Release(stored);
    Release(linked);
    // Runs even if no font array could be created, so pending changes from elsewhere are not held
    // up by this document.
    TRLibreOfficePluginGlobals::UpdateFontSystem();
    OutputIndentedAndFormattedString(-1, "Exiting DocumentElement::ActivateFontList");
}

// Opens fonts from family and style names alone, while there is no model to read yet. It uses no
// members; what happened is returned, for TakeOverEarlyOpening or GiveEarlyOpening to apply.
// Without a valid binding or without families the result carries just the identifier.
DocumentElement::SEarlyOpening DocumentElement::ActivateBeforeImport(const std::string& identifier,
                                                                    const std::vector<std::string>& families,
                                                                    const std::set<std::string>& styles)
{
    SEarlyOpening early;
    early.identifier = identifier;
    CPFInterface* binding = TRLibreOfficePluginGlobals::GetValidBinding();
    if (binding == nullptr || families.empty())
        return early;
    const FontLookupPass pass;
    CFMutableArrayRef fonts = NewArray();
    if (fonts == nullptr)
        return early;
    // The file names its families apart from their weights and slants: each
    // family's regular face and its faces of the styles the file names (the
    // document's own pass opens what else its text turns out to use).
    std::vector<LODocumentModel::SUsedFont> used;
    // The families "A" and "B" with the style "Bold" give four uses: A, A Bold, B and B Bold. With
    // no styles each family still gets its regular face.
    for (const std::string& family : families)
    {
        used.push_back({family, std::string()});
        for (const std::string& style : styles)
            used.push_back({family, style});
    }
    std::vector<std::string> named;
    (void)AddUsedFonts(used, fonts, named);
    if (CFArrayGetCount(fonts) > 0)
    {
        CFMutableArrayRef opened = NewArray();
        SDocumentFontSequence how;
        how.identifier = identifier;
        how.useGlyphSeal = false;
        how.pickBestMatch = binding->GetPickBestMatch();
        how.dropHostInternalFonts = false;
        how.activated = opened;
        early.outcome = OpenDocumentFonts(fonts, how);
        // The database IDs are kept as plain numbers beside the records: TakeOverEarlyOpening
        // stores the IDs in mOpenedBefore, while the records go to the pending list.
        for (CFIndex i = 0; opened != nullptr && i < CFArrayGetCount(opened); ++i)
            early.opened.push_back(static_cast<uint32_t>(GlyphSealSupport::GetDecimalValue(
                static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(opened, i)), kGM_DatabaseIDKey)));
        // From here the shared pointer owns the array and its deleter releases it with the last
        // copy of the result, so it must not be released in this method as well.
        if (opened != nullptr)
            early.records.reset(opened, [](CFMutableArrayRef array) { CFRelease(array); });
        if (early.outcome.matched > 0)
            (void)TRLibreOfficePluginGlobals::RemoveConflictingPendingDeactivatedFonts();
    }
    OutputIndentedAndFormattedString(0, "before the import: %d faces named, %d matched, %d activated",
                                     static_cast<int>(CFArrayGetCount(fonts)), static_cast<int>(early.outcome.matched),
                                     static_cast<int>(early.outcome.activated));
    Release(fonts);
    return early;
}

void DocumentElement::GiveEarlyOpening(const SEarlyOpening& early)
{
    // soffice's font list takes them at the next update of the font system
    // (a face given already is not given again).
    CFMutableArrayRef pending = TRLibreOfficePluginGlobals::GetPendingActivatedFonts();
    // The records are null if their array could not be created, and the loop then does not run.
    for (CFIndex i = 0; pending != nullptr && early.records && i < CFArrayGetCount(early.records.get()); ++i)
        CFArrayAppendValue(pending, CFArrayGetValueAtIndex(early.records.get(), i));
}

// Makes an early opening part of this document, and is meant to come before ActivateFontList,
// which reads mOpenedBefore. Without a tracker nothing is taken over, neither the records nor the
// export flags.
void DocumentElement::TakeOverEarlyOpening(const SEarlyOpening& early)
{
    FontActivationTracker* tracker = TressoryGlobals::GetSharedFontActivationTracker();
    if (tracker == nullptr)
        return;
    // The name has to be there before GetDocumentIdentifier is called below, since that call may
    // fix the identifier for good.
    if (mDocumentName.empty())
        mDocumentName = LODocumentModel::GetName(mUIDRef.GetModel());
    // Until this move the fonts are tracked under the early identifier, while the rest of this
    // class uses the document's own.
    tracker->MoveFontsToIdentifier(early.identifier, GetDocumentIdentifier());
    mOpenedBefore = early.opened;
    GiveEarlyOpening(early);
    // The opening's decision stands until the document's own pass, which
    // may not run (the agent stopped answering during the early one).
    mCanExportFonts = early.outcome.canExport;
    mPassAllowsNoExport = early.outcome.matched > 0 && !early.outcome.canExport;
    OutputIndentedAndFormattedString(0, "The document takes over %d faces opened before its import",
                                     static_cast<int>(early.opened.size()));
    OutputIndentedAndFormattedString(0, "Setting 'can export' flag to %s", mCanExportFonts ? "true" : "false");
}

// Shows the user the fonts that could not be matched and notes those left unresolved. Returns -1
// without a valid binding and 0 otherwise, also when there was nothing to show.
int16_t DocumentElement::ProcessProblemFonts(CFMutableArrayRef problemFonts)
{
    CPFInterface* binding = TRLibreOfficePluginGlobals::GetValidBinding();
    if (binding == nullptr)
        return -1;
    // Runs before the Pick Best Match test, so the caller's array loses the fonts soffice already
    // has even if no dialog follows.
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
    binding->ShowResolveFonts(problemFonts);
    if (FontActivationTracker* tracker = TressoryGlobals::GetSharedFontActivationTracker())
    {
        const std::string identifier = GetDocumentIdentifier();
        for (CFIndex i = 0; i < CFArrayGetCount(problemFonts); ++i)
        {
            auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(problemFonts, i));
            const std::string name = GlyphSealSupport::GetStringValue(record, kGM_PostScriptNameKey);
            // Looked at after the dialog was shown: a record that still has no matched font counts
            // as skipped, and its name is noted with the tracker under this document. Records
            // without a PostScript name cannot be noted and are passed over.
            if (CFDictionaryGetValue(record, kGM_MatchedFontKey) == nullptr && !name.empty())
            {
                tracker->AddUnresolvedFont(identifier, name);
                OutputIndentedAndFormattedString(0, "This font was skipped:  '%s'", name.c_str());
            }
        }
    }
    return 0;
}

// Removes entries from the caller's own array. It walks from the end, so a removal moves just
// entries already seen: taking out index 2 of 4 leaves 0 and 1 in place. A null array starts the
// walk at -1, and the loop does not run.
void DocumentElement::FilterOutHostOnlyFonts(CFMutableArrayRef problemFonts)
{
    // A problem font soffice's own list already holds needs no library font.
    for (CFIndex i = problemFonts != nullptr ? CFArrayGetCount(problemFonts) - 1 : -1; i >= 0; --i)
    {
        auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(problemFonts, i));
        auto replacements = static_cast<CFArrayRef>(CFDictionaryGetValue(record, kGM_PossibleReplacementsKey));
        // A record with possible replacements stays in the list, whether or not soffice has the
        // family. The type is checked first because a dictionary value carries no type of its own,
        // and CFArrayGetCount must be given an array.
        if (replacements != nullptr && CFGetTypeID(replacements) == CFArrayGetTypeID() &&
            CFArrayGetCount(replacements) > 0)
            continue;
        const std::string name = GlyphSealSupport::GetStringValue(record, kGM_PostScriptNameKey);
        if (name.empty())
            continue;
        const std::string family = FamilyForPostScriptName(name);
        // Availability is judged by family: the PostScript name is first turned into a family
        // name, and a record for which none is found stays a problem font.
        if (!family.empty() && LOHostFontView::Get().IsFamilyAvailable(family))
        {
            OutputIndentedAndFormattedString(
                0, "   >>> Removing font \"%s\" from problem fonts, since it's available in LibreOffice", name.c_str());
            CFArrayRemoveValueAtIndex(problemFonts, i);
        }
    }
}

// A time of 0 stands for now. The background check passes its start time instead, so the time it
// spent looking counts as time already waited.
void DocumentElement::HandleMissingFont(const std::string& familyName, uint64_t reportedAt)
{
    OutputIndentedAndFormattedString(0, "HandleMissingFont:  adding font \"%s\" to array", familyName.c_str());
    mMissingFamilies.Add(familyName, reportedAt != 0 ? reportedAt : NowMilliseconds());
}

// Meant to be called again and again: it collects a finished background check without waiting for
// one that still runs, then handles the queued families together.
void DocumentElement::CheckProcessMissingFonts()
{
    // valid() has to come first, because a future without a task must not be waited on. The wait
    // of zero seconds just polls, and get() leaves the future invalid, so each result is queued
    // once.
    if (mMissingFamilyCheck.valid() &&
        mMissingFamilyCheck.wait_for(std::chrono::seconds(0)) == std::future_status::ready)
        for (const std::string& family : mMissingFamilyCheck.get())
            HandleMissingFont(family, mMissingFamilyCheckStarted);
    const std::vector<std::string> families = mMissingFamilies.TakeIfQuiet(NowMilliseconds());
    if (families.empty())
        return;
    CFMutableArrayRef fonts = NewArray();
    for (const std::string& family : families)
    {
        CFStringRef name = CFStringCreateWithCString(kCFAllocatorDefault, family.c_str(), kCFStringEncodingUTF8);
        // A name that cannot be turned into a CF string, such as one that is not valid UTF-8, is
        // left out and the others go on.
        if (name == nullptr)
            continue;
        CFMutableDictionaryRef record = GlyphSealSupport::CreateGlyphSealDictionaryWithFamilyName(name);
        CFArrayAppendValue(fonts, record);
        // The array has retained the record, so the reference from its creation is given back
        // here; the name is released for the same reason of ownership.
        CFRelease(record);
        CFRelease(name);
    }
    OutputIndentedAndFormattedString(0, "...CheckProcessMissingFonts:  Processing %d missing fonts",
                                     static_cast<int>(CFArrayGetCount(fonts)));
    ActivateMissingFonts(fonts, GetDocumentIdentifier());
    CFRelease(fonts);
}

// The array decides just whether something is done; its entries are not read. The work is to run
// the opening steps of TressoryResponder for the document in front, which need not be the one this
// object stands for.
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

// FilterOutHostOnlyFonts asks this same view which families soffice has, so the refresh bears on
// its answers as well.
void DocumentElement::RebuildFontMenus()
{
    LOHostFontView::Get().Refresh();
}
