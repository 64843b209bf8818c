/*
 * Keeps account of which library faces are open for which document, and asks the font manager to
 * activate or release them. m_mFonts holds one counted record per face and m_mDocuments lists the
 * face IDs of each document, with one ID entry for each reference counted. Opening registers the
 * faces first and then requests them in one batch; closing takes the references back and releases
 * a face only when none is left, the plug-in activated it and it was not active before. While the
 * agent is connected a release is one batch call, otherwise it goes face by face. Both directions
 * end in EndFontChangeSession, which hides the progress window and tells the font manager that the
 * change is over.
 */
#include "FontActivationTracker.h"

#include <unistd.h>
#include <uuid/uuid.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <thread>

#include "CPFInterface.h"
#include "FontManagerInterface.h"
#include "GlyphSealMatching.h"
#include "GlyphSealSupport.h"
#include "HostAppInterface.h"
#include "PlatformStringUtils.h"
#include "PluginTraceLog.h"
#include "TressoryGlobals.h"

// What the progress function of one tracker call needs.
struct FontActivationTracker::SProgressContext
{
    // The pointers are borrowed and the context lives on the stack of the tracker call that made
    // it, so ProgressCallback may use it only while that call runs. properties is null when no
    // window was shown.
    bool showProgress = false;
    CPFInterface* binding = nullptr;
    FontProgressProperties* properties = nullptr;
};

namespace
{
// The UUID text form is 36 characters; identifiers stay below this.
constexpr std::size_t kMaxIdentifierLength = 99;

// ---- a hold for tests ----
//
// A test stops or kills the agent just before an opening asks it to
// activate: FM_TEST_OPEN_HOLD names a file the test makes. The opening that
// reaches the hold removes it (the test sees it held) and waits until the
// test makes it again.
constexpr int kOpenHoldLimitMs = 60000;  // as long as a test waits for an opening
constexpr int kOpenHoldPollMs = 10;

// Returns at once unless the variable is set and the named file exists, so an ordinary run does
// not wait here.
void HoldOpeningForTest()
{
    // Read once per process; a later change of the environment has no effect.
    static const char* const file = std::getenv("FM_TEST_OPEN_HOLD");
    // Removing the file is both the test for its presence and the sign to the waiting test, so one
    // file holds exactly one opening.
    if (file == nullptr || ::unlink(file) != 0)
        return;
    // The limit counts the sleeps: 60000 / 10 gives at most 6000 polls, after which the opening
    // goes on without the file.
    for (int waited = 0; waited < kOpenHoldLimitMs && ::access(file, F_OK) != 0; waited += kOpenHoldPollMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(kOpenHoldPollMs));
    (void)::unlink(file);
}

// Hands out a reference to the pointer itself, so that the getter can fill the slot and the delete
// function can clear it.
FontActivationTracker*& SharedTrackerSlot()
{
    static FontActivationTracker* sTracker = nullptr;
    return sTracker;
}

// Null stands for no font manager as well as for one that is not connected, so callers need a
// single test.
FontManagerInterface* ConnectedLink()
{
    FontManagerInterface* link = FontManagerInterface::GetFontManager();
    return link != nullptr && link->IsFontManagerConnected() ? link : nullptr;
}

// Null for an empty entry or a value that is not a dictionary. The index must be inside the array,
// since it is not checked.
CFDictionaryRef DictionaryAt(CFArrayRef array, CFIndex i)
{
    CFTypeRef value = CFArrayGetValueAtIndex(array, i);
    return value != nullptr && CFGetTypeID(value) == CFDictionaryGetTypeID() ? static_cast<CFDictionaryRef>(value)
                                                                             : nullptr;
}

CFMutableArrayRef NewArray()
{
    return CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
}

std::string NameOf(CFStringRef name)
{
    return GetStdString(name);
}

// A progress window's properties, shown when asked and a binding exists.
std::unique_ptr<FontProgressProperties> ShowFontProgress(CPFInterface* binding, bool showProgress, int32_t count,
                                                         CFStringRef titleKey, CFStringRef headerKey)
{
    // A null result is a normal one: UpdateFontProgress and ProgressCallback both do nothing
    // without properties.
    if (!showProgress || binding == nullptr)
        return nullptr;
    // The localized strings are owned here and released as soon as the properties have been built
    // from them.
    CFStringRef title = binding->LocalizedString(titleKey);
    CFStringRef header = binding->LocalizedString(headerKey);
    auto properties = std::make_unique<FontProgressProperties>(count, title, header);
    if (title != nullptr)
        CFRelease(title);
    if (header != nullptr)
        CFRelease(header);
    binding->ShowProgress(properties->GetDictionaryRef());
    return properties;
}

void UpdateFontProgress(CPFInterface* binding, FontProgressProperties* properties, int32_t current, CFStringRef name)
{
    if (binding == nullptr || properties == nullptr)
        return;
    properties->SetCurrentPostscriptName(name);
    properties->SetCurrentProgress(current);
    binding->UpdateProgress(properties->GetDictionaryRef());
}

// Plug-in activated still: the state map says so, or knows nothing of it.
bool StillPluginActivated(const FontManagerInterface::TFontStates& states, uint32_t fontID)
{
    // With states {7: false, 9: true}, 7 is no longer ours, 9 still is, and so is 12, which is not
    // in the map. An unknown face is thus treated as one still to be released.
    auto it = states.find(fontID);
    return it == states.end() || it->second;
}
}  // namespace

FontActivationTracker* TressoryGlobals::GetSharedFontActivationTracker()
{
    // Bound by reference, so the new tracker is stored in the slot. It is made on first use, and
    // again after a delete, then with no fonts or documents.
    FontActivationTracker*& tracker = SharedTrackerSlot();
    if (tracker == nullptr)
        tracker = new FontActivationTracker(GetSharedCPFInterface());
    return tracker;
}

// Nulling the slot keeps the next getter call from returning the deleted object.
void TressoryGlobals::DeleteSharedFontActivationTracker()
{
    FontActivationTracker*& tracker = SharedTrackerSlot();
    delete tracker;
    tracker = nullptr;
}

FontActivationTracker::FontActivationTracker(CPFInterface* binding) : mBinding(binding) {}

// Only gives back the references held by the records. It deactivates nothing, so fonts meant to be
// released have to be closed beforehand.
FontActivationTracker::~FontActivationTracker()
{
    for (auto& entry : m_mFonts)
    {
        if (entry.second.fontRecord != nullptr)
            CFRelease(entry.second.fontRecord);
        if (entry.second.postScriptName != nullptr)
            CFRelease(entry.second.postScriptName);
    }
}

std::string FontActivationTracker::GenerateUniqueIdentifier()
{
    uuid_t uuid;
    uuid_generate(uuid);
    // Zero-filled, so that an empty first character shows a failed conversion. The 36 characters
    // and the terminator fit well into the 100 bytes.
    char text[kMaxIdentifierLength + 1] = {};
    uuid_unparse(uuid, text);
    if (text[0] != '\0')
        return std::string(text);
    // Only when no UUID can be made at all.
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // rand() % 26 lies between 0 and 25, which gives one letter from A to Z: 27 leaves 1 and
    // yields "B".
    return std::string(1, static_cast<char>('A' + std::rand() % 26));
}

// Invalidates the iterator and each reference to its record, so callers finish with the record
// first. The ID may remain in a document's list; walks over those lists skip IDs without a record.
void FontActivationTracker::ForgetFont(std::map<uint32_t, SFontRecord>::iterator it)
{
    it->second.isOpen = false;
    if (it->second.fontRecord != nullptr)
        CFRelease(it->second.fontRecord);
    if (it->second.postScriptName != nullptr)
        CFRelease(it->second.postScriptName);
    m_mFonts.erase(it);
}

// The first registration fixes the record, including wasAlreadyActive and firstDocument; later
// ones add only a reference. If documents A and B both use face 7, its record has count 2 and
// firstDocument A, and each document lists 7.
void FontActivationTracker::RegisterFontWithDocument(CFDictionaryRef fontRecord, CFStringRef postScriptName,
                                                     uint32_t fontID, bool wasAlreadyActive,
                                                     const std::string& documentIdentifier, void* activationReference)
{
    auto it = m_mFonts.find(fontID);
    if (it == m_mFonts.end())
    {
        SFontRecord record;
        // Retained because the arrays the dictionary came from are released soon after; ForgetFont
        // or the destructor gives the reference back.
        record.fontRecord = fontRecord != nullptr ? static_cast<CFDictionaryRef>(CFRetain(fontRecord)) : nullptr;
        record.fontID = fontID;
        record.wasAlreadyActive = wasAlreadyActive;
        record.postScriptName =
            postScriptName != nullptr ? static_cast<CFStringRef>(CFRetain(postScriptName)) : nullptr;
        record.firstDocument = documentIdentifier;
        record.activationReference = activationReference;
        // The map's copy takes over the two retained references, so the local record must not
        // release them.
        it = m_mFonts.emplace(fontID, record).first;
    }
    it->second.isOpen = true;
    // Each increment is matched by one ID pushed below. Closing a document subtracts one for each
    // ID listed, so the two have to be changed together.
    ++it->second.referenceCount;
    SDocumentRecord& document = m_mDocuments[documentIdentifier];
    document.documentIdentifier = documentIdentifier;
    document.fontIDs.push_back(fontID);
}

// Turns matched records into the list of faces to request, and registers each face for its
// document on the way. This happens before the agent is asked, so a face whose activation fails
// still has a record and a reference that closing takes back.
void FontActivationTracker::BuildFontsToActivate(CFArrayRef matchedFonts, const std::string& documentIdentifier,
                                                 CFMutableArrayRef fontsToActivate)
{
    FontManagerInterface* link = FontManagerInterface::GetFontManager();
    // With this preference on, one matched face brings in the other faces of its family as well.
    const bool entireFamily = mBinding != nullptr && mBinding->GetActivateEntireFamily();
    const CFIndex count = CFArrayGetCount(matchedFonts);
    OutputIndentedAndFormattedString(0, "Preparing %d fonts for batch-activation...", static_cast<int>(count));
    for (CFIndex i = 0; i < count; ++i)
    {
        CFTypeRef entry = CFArrayGetValueAtIndex(matchedFonts, i);
        if (entry == nullptr)
        {
            OutputIndentedAndFormattedString(0, "WARNING:  font %d for document '%s' is NULL", static_cast<int>(i),
                                             documentIdentifier.c_str());
            continue;
        }
        if (CFGetTypeID(entry) != CFDictionaryGetTypeID())
        {
            OutputIndentedAndFormattedString(0, "   ...Error:  Array element at i = %d is NOT A DICTIONARY!!",
                                             static_cast<int>(i));
            continue;
        }
        auto documentFont = static_cast<CFDictionaryRef>(entry);
        CFTypeRef matched = CFDictionaryGetValue(documentFont, kGM_MatchedFontKey);
        // Without a library face there is nothing to activate, so the record is traced and passed
        // over.
        if (matched == nullptr || CFGetTypeID(matched) != CFDictionaryGetTypeID())
        {
            CFStringRef name = GlyphSealSupport::GetString(documentFont, kGM_PostScriptNameKey);
            OutputIndentedAndFormattedString(0, "...Skipping font with no matched font in dictionary:  PS name \"%s\"",
                                             name != nullptr ? NameOf(name).c_str() : "<NULL>");
            continue;
        }
        auto matchedFont = static_cast<CFDictionaryRef>(matched);
        // Holds the faces that one matched record stands for: the face alone or its family. It is
        // released at the end of each round.
        CFMutableArrayRef libraryFonts = NewArray();
        if (entireFamily && link != nullptr)
        {
            (void)link->FindFontsInSameFamilyForActivation(matchedFont, matchedFonts,
                                                           FontManagerInterface::GetCurrentWorkgroupID(), libraryFonts);
            // Family faces that are already active are dropped and so do not get registered. The
            // matched face is put back if this removed it, because the document refers to it
            // whether or not it was active.
            RemoveActivatedFonts(libraryFonts, 0, false);
            if (!GlyphSealSupport::DoesArrayContainFontWithPostScriptName(
                    libraryFonts, GlyphSealSupport::GetString(matchedFont, kGM_PostScriptNameKey), nullptr))
                CFArrayAppendValue(libraryFonts, matchedFont);
        }
        else
            CFArrayAppendValue(libraryFonts, matchedFont);

        for (CFIndex f = 0; f < CFArrayGetCount(libraryFonts); ++f)
        {
            CFDictionaryRef font = DictionaryAt(libraryFonts, f);
            if (font == nullptr)
            {
                OutputIndentedAndFormattedString(0, "*** ERROR: NULL entry in fonts in family array, iFont = %d",
                                                 static_cast<int>(f));
                continue;
            }
            CFStringRef name = GlyphSealSupport::GetString(font, kGM_PostScriptNameKey);
            const long fontID = GlyphSealSupport::GetDecimalValue(font, kGM_DatabaseIDKey);
            // Both the name and the ID are needed to register a face, and an ID of 0 is taken as
            // missing.
            if (name == nullptr || fontID == 0)
            {
                OutputIndentedAndFormattedString(
                    0, "   ...Error:  PostscriptName and/or DatabaseID not found in matched font dict for i = %d",
                    static_cast<int>(i));
                continue;
            }
            // Skips the registration as well as the request, so a face reached from two matched
            // records, or through a family, adds one reference in this pass.
            if (GlyphSealSupport::DoesArrayContainFontWithDatabaseID(fontsToActivate, fontID, nullptr))
            {
                OutputIndentedAndFormattedString(0,
                                                 "--- Skipping family font with fontID %d (\"%s\"), which is already "
                                                 "in the array to activate",
                                                 static_cast<int>(fontID), NameOf(name).c_str());
                continue;
            }
            // An active face is left out of the request but still registered, with a flag that
            // keeps closing from deactivating it.
            const bool wasAlreadyActive = GlyphSealSupport::GetStringValue(font, kGM_IsActiveKey) == "1";
            if (wasAlreadyActive)
                OutputIndentedAndFormattedString(0, "Skipping '%s' because it is already active.",
                                                 NameOf(name).c_str());
            else
                CFArrayAppendValue(fontsToActivate, font);
            const auto id = static_cast<uint32_t>(fontID);
            // With one identifier the face gets one reference. With an empty one it gets a
            // reference for each sub-document in the record: three identifiers give a count of 3,
            // and each of them can be closed on its own.
            if (!documentIdentifier.empty())
                RegisterFontWithDocument(font, name, id, wasAlreadyActive, documentIdentifier, nullptr);
            else
            {
                CFTypeRef documents = CFDictionaryGetValue(documentFont, kGM_SubDocumentsWithFontKey);
                if (documents == nullptr || CFGetTypeID(documents) != CFArrayGetTypeID())
                {
                    OutputIndentedAndFormattedString(
                        0, "WARNING:  font %d for document '%s' has no kGM_SubDocumentsWithFontKey",
                        static_cast<int>(i), documentIdentifier.c_str());
                    continue;
                }
                auto list = static_cast<CFArrayRef>(documents);
                for (CFIndex d = 0; d < CFArrayGetCount(list); ++d)
                {
                    CFTypeRef identifier = CFArrayGetValueAtIndex(list, d);
                    if (identifier != nullptr && CFGetTypeID(identifier) == CFStringGetTypeID())
                        RegisterFontWithDocument(font, name, id, wasAlreadyActive,
                                                 GetStdString(static_cast<CFStringRef>(identifier)), nullptr);
                }
            }
        }
        CFRelease(libraryFonts);
    }
}

// Appends the activated and the refused faces to the output arrays, either of which may be null,
// and returns the status of the batch request. Callers should expect faces to be registered even
// when that status is an error.
int32_t FontActivationTracker::OpenFontsForIdentifier(CFArrayRef matchedFonts, const std::string& documentIdentifier,
                                                      bool showProgress, CFMutableArrayRef activatedFontsOut,
                                                      CFMutableArrayRef nonCompliantFontsOut)
{
    // Nothing has been begun at this point, so the early return leaves no opening to finish.
    FontManagerInterface* link = ConnectedLink();
    if (link == nullptr)
    {
        OutputIndentedAndFormattedString(0, "OpenFontsForIdentifier returning kErrorTressoryNotRunning (EARLY RETURN)");
        return kErrorTressoryNotRunning;
    }
    // Paired with FinishOpeningFontsForDocument below, which each path from here on reaches.
    link->BeginOpeningFontsForDocument(documentIdentifier);
    int32_t status = 0;
    std::unique_ptr<FontProgressProperties> progress;
    if (matchedFonts != nullptr)
    {
        // Tells the font manager how much work is coming; the value goes back to 1 before the
        // return.
        link->SetCountForLongOperations(static_cast<SInt32>(CFArrayGetCount(matchedFonts)));
        progress = ShowFontProgress(mBinding, showProgress, static_cast<int32_t>(CFArrayGetCount(matchedFonts)),
                                    CFSTR("FontActivationWindowTitle"), CFSTR("FontActivationHeaderFormat"));
        HoldOpeningForTest();
        if (link->ConnectedToCoreAgent())
        {
            CFMutableArrayRef fontsToActivate = NewArray();
            BuildFontsToActivate(matchedFonts, documentIdentifier, fontsToActivate);
            const CFIndex toActivate = CFArrayGetCount(fontsToActivate);
            OutputIndentedAndFormattedString(0, "Ready to batch-activate %d fonts", static_cast<int>(toActivate));
            if (progress != nullptr)
                progress->SetCurrentProgress(0);
            // One face that is not local is enough to ask about going online. The loop stops
            // there, so the message appears at most once per opening.
            if (!link->IsOnline())
                for (CFIndex i = 0; i < toActivate; ++i)
                    if (GlyphSealSupport::GetDecimalValue(DictionaryAt(fontsToActivate, i), kGM_IsLocalKey) != 1)
                    {
                        if (mBinding != nullptr && mBinding->ShowSomeFontsOfflineMessageBox())
                            (void)link->GoOnline();
                        break;
                    }
            // A local array stands in for an output the caller did not ask for; the pointer
            // comparison further down decides whether it has to be released here.
            CFMutableArrayRef activated = activatedFontsOut != nullptr ? activatedFontsOut : NewArray();
            // The caller's array may already hold entries. With 4 before and 7 after the call, 3
            // faces were activated now.
            const CFIndex activatedBefore = CFArrayGetCount(activated);
            CFMutableArrayRef nonCompliant = nonCompliantFontsOut != nullptr ? nonCompliantFontsOut : NewArray();
            SProgressContext context{showProgress, mBinding, progress.get()};
            void* reference = nullptr;
            status = link->ActivateFontsByID(fontsToActivate, documentIdentifier.c_str(), &reference, activated,
                                             nonCompliant, ProgressCallback, &context);
            const CFIndex activatedNow = CFArrayGetCount(activated) - activatedBefore;
            // What the agent did not answer for may land later; what it
            // activated is reported as any other activation.
            const bool mayLand = status == kErrorTressoryNotResponding;
            // If the agent did not respond, each face asked for is marked, since its activation
            // may come later. Otherwise only the entries added by this call are visited, and their
            // mark is cleared.
            CFArrayRef asked = mayLand ? fontsToActivate : activated;
            for (CFIndex i = mayLand ? 0 : activatedBefore; i < CFArrayGetCount(asked); ++i)
            {
                const auto found = m_mFonts.find(static_cast<uint32_t>(
                    GlyphSealSupport::GetDecimalValue(DictionaryAt(asked, i), kGM_DatabaseIDKey)));
                // A face can be in the request without a record, for example when its matched
                // record lists no sub-documents.
                if (found != m_mFonts.end())
                    found->second.activationMayLand = mayLand;
            }
            // A single refused face closes all fonts in m_mFonts, those of other documents
            // included. This is decided from the caller's array, so it needs nonCompliantFontsOut.
            if (nonCompliantFontsOut != nullptr && CFArrayGetCount(nonCompliantFontsOut) > 0)
                (void)CloseAllFonts(true, false);
            else if (activatedNow < toActivate)
            {
                OutputIndentedAndFormattedString(0,
                                                 "Calling SetMissingFontsDialogNeeded() because %d of %d fonts were "
                                                 "activated.",
                                                 static_cast<int>(activatedNow), static_cast<int>(toActivate));
                if (HostAppInterface* host = HostAppInterface::GetHostAppInterface())
                    host->SetMissingFontsDialogNeeded();
            }
            if (activated != activatedFontsOut)
                CFRelease(activated);
            if (nonCompliant != nonCompliantFontsOut)
                CFRelease(nonCompliant);
            CFRelease(fontsToActivate);
        }
    }
    // Runs without matched fonts too, so that the begin call above is completed in any case; the
    // window is hidden only if this call showed one.
    EndFontChangeSession(progress != nullptr);
    link->FinishOpeningFontsForDocument(documentIdentifier);
    link->SetCountForLongOperations(1);
    return status;
}

// Hands the references of one identifier to another without touching the counts. If A lists 7 and
// 9 and B lists 7, moving A to B leaves B with 7, 7 and 9, and closing B then takes both
// references to 7.
void FontActivationTracker::MoveFontsToIdentifier(const std::string& from, const std::string& to)
{
    const auto moved = m_mDocuments.find(from);
    if (moved == m_mDocuments.end() || from == to)
        return;
    SDocumentRecord& document = m_mDocuments[to];
    document.documentIdentifier = to;
    for (uint32_t id : moved->second.fontIDs)
    {
        document.fontIDs.push_back(id);
        // CountFontsOpenedForIdentifier compares firstDocument with the identifier, so the moved
        // faces would drop out of its count if this kept the old name.
        if (const auto font = m_mFonts.find(id); font != m_mFonts.end() && font->second.firstDocument == from)
            font->second.firstDocument = to;
    }
    m_mDocuments.erase(from);
}

// Takes back one reference for each face the document lists and, if asked to, releases the faces
// nobody else uses. Released faces go to fontsDeactivatedOut when it is given.
int32_t FontActivationTracker::CloseAllFontsForIdentifier(const std::string& documentIdentifier,
                                                          bool deactivateClosedFonts, bool showProgress,
                                                          CFMutableArrayRef fontsDeactivatedOut)
{
    FontManagerInterface* link = ConnectedLink();
    if (link == nullptr)
        return kErrorTressoryNotRunning;
    int32_t result = 0;
    // Stays true only if deactivation was requested and no face visited still has references; the
    // font manager is told the result at the end.
    bool allReleased = deactivateClosedFonts;
    auto document = m_mDocuments.find(documentIdentifier);
    if (document == m_mDocuments.end())
        OutputIndentedAndFormattedString(0, "No entry in FontActivationTracker::m_mDocuments for '%s'",
                                         documentIdentifier.c_str());
    else
    {
        const std::vector<uint32_t>& ids = document->second.fontIDs;
        if (ids.empty())
            OutputIndentedAndFormattedString(0, "No fonts registered for '%s'", documentIdentifier.c_str());
        else
        {
            link->SetCountForLongOperations(static_cast<SInt32>(ids.size()));
            std::unique_ptr<FontProgressProperties> progress =
                ShowFontProgress(mBinding, showProgress, static_cast<int32_t>(ids.size()),
                                 CFSTR("FontDeactivationWindowTitle"), CFSTR("FontDeactivationHeaderForDoc"));
            // One query covers all the document's faces, so the loop works from a single picture
            // of what the plug-in still has active.
            const FontManagerInterface::TFontStates states =
                link->GetClientFontActivationStates(FontManagerInterface::TFontIDs(ids.begin(), ids.end()));
            // Asked once, so that the whole walk keeps to one way of releasing: collecting for the
            // batch or calling face by face.
            const bool connected = link->ConnectedToCoreAgent();
            CFMutableArrayRef fontsToDeactivate = NewArray();
            int32_t position = 0;
            for (uint32_t id : ids)
            {
                auto it = m_mFonts.find(id);
                // CloseAllFonts empties m_mFonts but leaves the document lists, so an ID without a
                // record can turn up here.
                if (it == m_mFonts.end())
                {
                    OutputIndentedAndFormattedString(0,
                                                     "No entry found for nDatabaseID(%d) in "
                                                     "FontManagerInterface::m_mFonts",
                                                     static_cast<int>(id));
                    continue;
                }
                OutputIndentedAndFormattedString(0, "Considering whether to deactivate databaseID %d",
                                                 static_cast<int>(id));
                SFontRecord& record = it->second;
                // If A and B both use face 7, closing A lowers the count from 2 to 1 and the face
                // stays active; closing B brings it to 0 and makes it a candidate for release.
                if (--record.referenceCount > 0)
                    allReleased = false;
                // The reference is gone but the record stays, even at count 0, so a later
                // CloseAllFonts can still release the face.
                if (!deactivateClosedFonts)
                    continue;
                const std::string name = NameOf(record.postScriptName);
                if (record.referenceCount > 0)
                {
                    OutputIndentedAndFormattedString(0, "Not deactivating '%s' because its ref count is %d",
                                                     name.c_str(), static_cast<int>(record.referenceCount));
                    continue;
                }
                if (connected)
                {
                    // An activation that may still land is not reported yet;
                    // the release runs after it.
                    if (!StillPluginActivated(states, id) && !record.activationMayLand)
                        OutputIndentedAndFormattedString(
                            0, "Not deactivating '%s' because it is no longer plugin activated", name.c_str());
                    else if (record.wasAlreadyActive)
                        OutputIndentedAndFormattedString(0, "Not deactivating '%s' because it was already active",
                                                         name.c_str());
                    else
                    {
                        // Reached only by a face that was inactive before the plug-in opened it,
                        // and that is still plug-in activated or may yet become so.
                        OutputIndentedAndFormattedString(0, "Adding '%s' to fontsToDeactivate.", name.c_str());
                        CFArrayAppendValue(fontsToDeactivate, record.fontRecord);
                    }
                    // The array has retained the dictionary, so it outlives the record. Neither
                    // record nor it may be used after this call.
                    ForgetFont(it);
                    continue;
                }
                // Only kErrorTressoryNotRunning ends the walk, since further calls would meet the
                // same state. Another error is remembered in result and the remaining faces are
                // still tried.
                bool stop = false;
                if (!record.wasAlreadyActive)
                {
                    UpdateFontProgress(mBinding, progress.get(), position++, record.postScriptName);
                    const SInt32 single = link->DeactivateFont(record.fontRecord, record.activationReference);
                    if (single != 0)
                    {
                        OutputIndentedAndFormattedString(0, "XTDeactivateFont returned %d", static_cast<int>(single));
                        result = single;
                        stop = single == kErrorTressoryNotRunning;
                    }
                    else if (fontsDeactivatedOut != nullptr)
                        CFArrayAppendValue(fontsDeactivatedOut, record.fontRecord);
                }
                // The record goes even when the deactivation failed, as its last reference has
                // been taken back.
                ForgetFont(it);
                if (stop)
                    break;
            }
            // The batch call comes after the walk, once the last face has been judged. Its status
            // becomes the result.
            if (connected)
            {
                SProgressContext context{showProgress, mBinding, progress.get()};
                result =
                    link->DeactivateFonts(fontsToDeactivate, nullptr, fontsDeactivatedOut, ProgressCallback, &context);
            }
            CFRelease(fontsToDeactivate);
            EndFontChangeSession(true);
        }
        // Erased only now, because ids refers to the vector inside this entry.
        m_mDocuments.erase(document);
    }
    // Also reached when the document had no entry, so the font manager hears of the close in
    // either case.
    link->FinishClosingFontsForDocument(documentIdentifier, allReleased);
    link->SetCountForLongOperations(1);
    return result;
}

// Closes each face whatever its reference count, and forgets the records whether or not
// deactivation was asked for or succeeded. The document lists keep their IDs. Returns 0 at once
// when no font is held.
int32_t FontActivationTracker::CloseAllFonts(bool deactivateClosedFonts, bool showProgress)
{
    FontManagerInterface* link = ConnectedLink();
    if (link == nullptr)
        return kErrorTressoryNotRunning;
    if (m_mFonts.empty())
        return 0;
    link->SetCountForLongOperations(static_cast<SInt32>(m_mFonts.size()));
    std::unique_ptr<FontProgressProperties> progress =
        ShowFontProgress(mBinding, showProgress, static_cast<int32_t>(m_mFonts.size()),
                         CFSTR("FontDeactivationWindowTitle"), CFSTR("FontDeactivationHeaderForQuit"));
    FontManagerInterface::TFontIDs ids;
    // The IDs are copied out first, so that the state of all faces is asked for in one call.
    for (const auto& entry : m_mFonts)
        ids.push_back(entry.first);
    const FontManagerInterface::TFontStates states = link->GetClientFontActivationStates(ids);
    int32_t result = 0;
    if (link->ConnectedToCoreAgent())
    {
        CFMutableArrayRef fontsToDeactivate = NewArray();
        for (const auto& entry : m_mFonts)
        {
            // The reference count is not consulted here: a face three documents share is released
            // as well, as long as the plug-in activated it.
            const SFontRecord& record = entry.second;
            // An activation given up on may still land: the release runs
            // after it, as at a document's close.
            if (deactivateClosedFonts && record.isOpen && !record.wasAlreadyActive &&
                (StillPluginActivated(states, entry.first) || record.activationMayLand) &&
                record.fontRecord != nullptr)
                CFArrayAppendValue(fontsToDeactivate, record.fontRecord);
        }
        SProgressContext context{showProgress, mBinding, progress.get()};
        result = link->DeactivateFonts(fontsToDeactivate, nullptr, nullptr, ProgressCallback, &context);
        CFRelease(fontsToDeactivate);
        // Starts over from begin() each time, because ForgetFont erases the entry and with it the
        // iterator.
        while (!m_mFonts.empty())
            ForgetFont(m_mFonts.begin());
    }
    else
    {
        int32_t position = 0;
        while (!m_mFonts.empty())
        {
            auto it = m_mFonts.begin();
            // Refers into the map, so the release and the progress update have to be done before
            // ForgetFont below.
            const SFontRecord& record = it->second;
            bool stop = false;
            if (record.isOpen && !record.wasAlreadyActive && deactivateClosedFonts)
            {
                const SInt32 single = link->DeactivateFont(record.fontRecord, record.activationReference);
                if (single != 0)
                {
                    OutputIndentedAndFormattedString(0, "XTDeactivateFont returned %d", static_cast<int>(single));
                    result = single;
                    // Ends the walk after this record; the loop after EndFontChangeSession then
                    // forgets those not reached.
                    stop = single == kErrorTressoryNotRunning;
                }
            }
            // Must come before ForgetFont, which releases the name shown here. Faces that needed
            // no deactivation advance the bar too.
            UpdateFontProgress(mBinding, progress.get(), position++, record.postScriptName);
            ForgetFont(it);
            if (stop)
                break;
        }
    }
    EndFontChangeSession(true);
    // Records a stopped walk left are forgotten all the same.
    while (!m_mFonts.empty())
        ForgetFont(m_mFonts.begin());
    return result;
}

// Fetches the font manager without asking whether it is connected, so the end of the change is
// also reported if the connection was lost during the work.
void FontActivationTracker::EndFontChangeSession(bool hideProgress)
{
    if (hideProgress && mBinding != nullptr)
        mBinding->HideProgress();
    if (FontManagerInterface* link = FontManagerInterface::GetFontManager())
        (void)link->EndActivationChange();
}

// Counts list entries, so already active faces are included and a face registered twice for the
// document counts twice. CountFontsOpenedForIdentifier is the stricter count.
int32_t FontActivationTracker::CountFontsRegisteredForIdentifier(const std::string& documentIdentifier) const
{
    auto document = m_mDocuments.find(documentIdentifier);
    if (document == m_mDocuments.end())
    {
        OutputIndentedAndFormattedString(0, "No entry in FontActivationTracker::m_mDocuments for '%s'",
                                         documentIdentifier.c_str());
        return 0;
    }
    return static_cast<int32_t>(document->second.fontIDs.size());
}

// Counts the faces the plug-in opened for this document first. If A opened face 7 and B used it
// later, A counts it and B does not; a face that was active beforehand counts for neither.
int32_t FontActivationTracker::CountFontsOpenedForIdentifier(const std::string& documentIdentifier) const
{
    auto document = m_mDocuments.find(documentIdentifier);
    if (document == m_mDocuments.end())
        return 0;
    int32_t count = 0;
    for (uint32_t id : document->second.fontIDs)
    {
        auto it = m_mFonts.find(id);
        if (it == m_mFonts.end())
            continue;
        const SFontRecord& record = it->second;
        if (record.isOpen && !record.wasAlreadyActive && record.firstDocument == documentIdentifier)
        {
            OutputIndentedAndFormattedString(0, "Font '%s' (#%d) has been referenced %d times.",
                                             NameOf(record.postScriptName).c_str(), static_cast<int>(id),
                                             static_cast<int>(record.referenceCount));
            ++count;
        }
    }
    return count;
}

// The list for the identifier is created by the first name added, and names are kept in order with
// duplicates.
void FontActivationTracker::AddUnresolvedFont(const std::string& documentIdentifier, const std::string& postScriptName)
{
    m_mUnresolvedFonts[documentIdentifier].push_back(postScriptName);
}

// Asking for an unknown identifier creates an empty list for it. The reference goes to the stored
// list, so changes by the caller remain.
std::vector<std::string>& FontActivationTracker::GetUnresolvedFonts(const std::string& documentIdentifier)
{
    return m_mUnresolvedFonts[documentIdentifier];
}

// Drops active fonts from the array in place. With removeOnlyManuallyActivated, an active font
// goes only if its library record shows neither automatic activation nor a system font;
// workgroupID matters only for that lookup.
void FontActivationTracker::RemoveActivatedFonts(CFMutableArrayRef fonts, int32_t workgroupID,
                                                 bool removeOnlyManuallyActivated)
{
    // Backwards, so that a removal does not move an entry still to be visited; a null array skips
    // the loop.
    for (CFIndex i = fonts != nullptr ? CFArrayGetCount(fonts) - 1 : -1; i >= 0; --i)
    {
        CFDictionaryRef record = DictionaryAt(fonts, i);
        if (record == nullptr)
        {
            OutputIndentedAndFormattedString(0, "ERROR:  fontArray[%d] is NULL", static_cast<int>(i));
            continue;
        }
        const std::string name = GlyphSealSupport::GetStringValue(record, kGM_PostScriptNameKey);
        // A Pascal string is a length byte and up to 255 characters, which is what the 256 bytes
        // hold.
        unsigned char pascal[256] = {};
        // A name Mac Roman cannot hold counts as not active.
        if (name.empty() || !CopyUTF8CStringToMacRomanPascalString(pascal, sizeof pascal, name.c_str()) ||
            !FontManagerInterface::IsFontActive(pascal))
            continue;
        if (!removeOnlyManuallyActivated)
        {
            CFArrayRemoveValueAtIndex(fonts, i);
            continue;
        }
        // The record in hand may not carry the two flags, so the library is asked by PostScript
        // name and the first candidate decides. Without a candidate the font stays in the array.
        CFMutableArrayRef candidates = nullptr;
        (void)GetGlyphSealData(record, kTypeOfFontName_PostScriptName, nullptr, workgroupID, &candidates);
        CFDictionaryRef first =
            candidates != nullptr && CFArrayGetCount(candidates) > 0 ? DictionaryAt(candidates, 0) : nullptr;
        if (first != nullptr)
        {
            const long automatic = GlyphSealSupport::GetDecimalValue(first, kGM_IsAutoActivatedKey);
            const long system = GlyphSealSupport::GetDecimalValue(first, kGM_IsSystemKey);
            OutputIndentedAndFormattedString(0, "Font:  '%s':  kGM_IsAutoActivatedKey=%d, kGM_IsSystemKey=%d",
                                             name.c_str(), static_cast<int>(automatic), static_cast<int>(system));
            // Flags 0 and 0 mean the user activated the font, and it is removed; with 1 and 0 or 0
            // and 1 it stays.
            if (automatic == 0 && system == 0)
                CFArrayRemoveValueAtIndex(fonts, i);
        }
        if (candidates != nullptr)
            CFRelease(candidates);
    }
}

// The pointer leads into m_mFonts and is valid until that face is forgotten; an unknown ID gives
// null.
const FontActivationTracker::SFontRecord* FontActivationTracker::GetFontRecord(uint32_t fontID) const
{
    auto it = m_mFonts.find(fontID);
    return it != m_mFonts.end() ? &it->second : nullptr;
}

// Called by the font manager during a batch, with the SProgressContext passed along with the
// request. It does nothing unless a window was asked for and actually shown.
void ProgressCallback(void* context, int32_t current, int32_t maximum)
{
    auto* progress = static_cast<FontActivationTracker::SProgressContext*>(context);
    if (progress == nullptr || !progress->showProgress || progress->binding == nullptr ||
        progress->properties == nullptr)
        return;
    // The dictionary belongs to the properties object, so it is changed in place and not released
    // here.
    CFMutableDictionaryRef properties = progress->properties->GetDictionaryRef();
    const SInt32 max = maximum;
    // The maximum is set anew on each call because the batch can be smaller than the list the
    // window was opened for: 12 matched faces with 7 already active leave 5 to activate.
    if (CFNumberRef number = CFNumberCreate(nullptr, kCFNumberSInt32Type, &max))
    {
        CFDictionarySetValue(properties, CFSTR("MaxProgress"), number);
        // The dictionary keeps its own reference to the number, so the one from CFNumberCreate is
        // given back.
        CFRelease(number);
    }
    progress->properties->SetCurrentProgress(current);
    progress->binding->UpdateProgress(properties);
}
