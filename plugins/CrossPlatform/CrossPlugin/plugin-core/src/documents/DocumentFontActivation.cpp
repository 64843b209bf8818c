/*
 * Collects the fonts a document file uses, from its XMP and from the bytes outside it, and uses
 * the list either to activate library faces or to build seal data for a closed document.
 * Activation runs in a fixed order: check that the font manager is ready, register the document so
 * that it has an identifier, read the fonts, then match and open them through OpenDocumentFonts.
 * The identifier stored on the tracked document ties the activated faces to it, so registration
 * has to come before matching. Font lists are Core Foundation arrays of dictionaries, edited in
 * place, and each function releases the arrays it makes unless a merge takes them.
 */
#include "DocumentFontActivation.h"

#include <cstring>

#include "CoreErrorCodes.h"
#include "DocumentFontSequence.h"
#include "FontActivationTracker.h"
#include "FontManagerInterface.h"
#include "GlyphSealSupport.h"
#include "GlyphsealXMP.h"
#include "NonXMPFontScan.h"
#include "OneTrackedDocument.h"
#include "PlatformStringUtils.h"
#include "PluginTraceLog.h"
#include "TressoryGlobals.h"

namespace
{
// The caller owns the result. The array retains each value added and releases it on removal, so
// records can be shared between several lists.
CFMutableArrayRef NewArray()
{
    return CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
}

// CFRelease must not be given null, and the arrays passed here may be null because they were never
// made or because a merge took them.
void Release(CFTypeRef value)
{
    if (value != nullptr)
        CFRelease(value);
}

// Fonts hosts carry themselves, never reported or matched.
bool IsHostInternalFont(const std::string& name)
{
    // rfind with position 0 matches only at the start: "MyriadPro-Bold" and "Myriad-Roman" are
    // host fonts, while "MyMyriad-Roman" is not.
    return name == "PhotoshopKinsokuHard" || name == "AdobeInvisFont" || name == OSDefaultFont() ||
           name.rfind("MyriadPro-", 0) == 0 || name.rfind("Myriad-", 0) == 0;
}

// A missing value, a value that is not an array and an empty array all count as no replacements.
// The type is tested before the cast because CFArrayGetCount accepts nothing but an array.
bool HasPossibleReplacements(CFDictionaryRef record)
{
    CFTypeRef replacements = CFDictionaryGetValue(record, kGM_PossibleReplacementsKey);
    return replacements != nullptr && CFGetTypeID(replacements) == CFArrayGetTypeID() &&
           CFArrayGetCount(static_cast<CFArrayRef>(replacements)) > 0;
}

// Merges the names found in the document's bytes outside XMP; whether any
// were found.
bool MergeNamesOutsideXMP(const std::string& filePath, CFMutableArrayRef fontArray)
{
    // The array is owned here. If it is empty the merge is skipped and Release frees it; after a
    // merge the pointer is null and Release does nothing.
    CFMutableArrayRef names = NonXMPFontScan::CreateFontArrayFromNonXMPSectionOfAdobeDocument(filePath);
    // Worked out before the merge, because the merge takes the array and nulls the pointer.
    const bool any = names != nullptr && CFArrayGetCount(names) > 0;
    if (any)
        GlyphSealSupport::MergeFontsIntoFontsArray(&names, fontArray);
    Release(names);
    return any;
}

// Once the document's fonts are read: matches them to library faces and
// activates them for the tracked document (OpenDocumentFonts), the count in
// numFontsActivated. Answers the outcome's status, kFontsNotCompliant when a
// matched face may not be used, or status unchanged when nothing matched or
// no activation tracker runs.
uint32_t MatchAndActivate(CFMutableArrayRef allFonts, bool useGlyphSeal, bool pickBestMatch,
                          const std::string& filePath, OneTrackedDocument* trackedDocument,
                          int32_t* numFontsActivated, uint32_t status)
{
    // The identifier comes from the document tracked under this path, while trackedDocument
    // receives the results. If the path is not tracked the identifier is empty, and the tracker
    // then registers each face under the sub-documents listed in its record.
    OneTrackedDocument* tracked = AllTrackedDocuments::FindTrackedDocumentByPath(filePath);
    SDocumentFontSequence how;
    how.identifier = tracked != nullptr ? tracked->GetIdentifier() : std::string();
    how.document = trackedDocument;
    how.useGlyphSeal = useGlyphSeal;
    how.pickBestMatch = pickBestMatch;
    const SDocumentFontOutcome outcome = OpenDocumentFonts(allFonts, how);
    // The status handed back here is the one from reading the file, so a failed read still shows
    // when nothing could be matched.
    if (outcome.matched == 0 || TressoryGlobals::GetSharedFontActivationTracker() == nullptr)
        return status;
    if (outcome.nonCompliant)
    {
        if (numFontsActivated != nullptr)
            *numFontsActivated = 0;
        return CommonFunctionality::kFontsNotCompliant;
    }
    if (numFontsActivated != nullptr)
        *numFontsActivated = static_cast<int32_t>(outcome.activated);
    // With 10 matched, 3 already active and 5 activated, 2 have failed. A difference from
    // outcome.missing is only traced and does not change the status returned.
    const CFIndex failed = outcome.matched - outcome.alreadyActive - outcome.activated;
    if (failed != outcome.missing)
        OutputIndentedAndFormattedString(0, "ERROR: numberOfFailedActivations (%d) != numberOfMissingFonts (%d)",
                                         static_cast<int>(failed), static_cast<int>(outcome.missing));
    return static_cast<uint32_t>(outcome.status);
}
}  // namespace

namespace CommonFunctionality
{
uint32_t ActivateFontsForDocumentSilently(bool registerDocument, bool useGlyphSeal, bool pickBestMatch,
                                          int32_t* numFontsActivated, const std::string& filePath,
                                          OneTrackedDocument* trackedDocument)
{
    OutputIndentedAndFormattedString(1, "%s(... filePath='%s')", "ActivateFontsForDocumentSilently", filePath.c_str());
    uint32_t status = 0;
    // Set before the first return, so the caller reads 0 on each path that activates nothing.
    if (numFontsActivated != nullptr)
        *numFontsActivated = 0;
    if (FontManagerInterface::GetFontManager() == nullptr || !FontManagerInterface::AutoActivationIsReady())
    {
        OutputIndentedAndFormattedString(-1, "%s() returning 0 before doing anything",
                                         "ActivateFontsForDocumentSilently");
        return 0;
    }
    if (registerDocument)
    {
        // A document passed in takes the new identifier at once. One that AddDocument supplies
        // takes it only if it has none, since fonts may already be registered under the identifier
        // it carries.
        const std::string identifier = FontActivationTracker::GenerateUniqueIdentifier();
        if (trackedDocument != nullptr)
            trackedDocument->SetIdentifier(identifier);
        OneTrackedDocument* added = AllTrackedDocuments::AddDocument(trackedDocument, filePath);
        if (trackedDocument == nullptr && added->GetIdentifier().empty())
            added->SetIdentifier(identifier);
    }
    // Without registration the document may still be tracked from earlier; if it is not, the
    // pointer stays null and OpenDocumentFonts skips its updates.
    if (trackedDocument == nullptr)
        trackedDocument = AllTrackedDocuments::FindTrackedDocumentByPath(filePath);
    CFMutableArrayRef allFonts = NewArray();
    if (allFonts == nullptr)
        status = CoreErrorCodes::kOutOfMemory;
    else
    {
        // The read status is kept if no fonts come back; otherwise it is passed on to
        // MatchAndActivate, which may replace it.
        status = static_cast<uint32_t>(GetAllFontDataFromDocFile(filePath, allFonts));
        if (CFArrayGetCount(allFonts) > 0)
            status = MatchAndActivate(allFonts, useGlyphSeal, pickBestMatch, filePath, trackedDocument,
                                      numFontsActivated, status);
    }
    Release(allFonts);
    OutputIndentedAndFormattedString(-1,
                                     "%s(bOpeningNewDocument=%d, numFontsActivated=%d, filePath='%s') returning 0x%08x",
                                     "ActivateFontsForDocumentSilently", registerDocument,
                                     numFontsActivated != nullptr ? *numFontsActivated : 0, filePath.c_str(), status);
    return status;
}

int32_t GetAllGlyphSealDataFromDocument(const std::string& filePath, CFMutableArrayRef* fontArray)
{
    return ReadXMPGlyphSealSlugFromFile(filePath, fontArray);
}

// Appends to the caller's array and returns -1 if there is none. A failed XMP read does not end
// the work: one name found outside XMP is enough to turn the status into 0.
int32_t GetAllFontDataFromDocFile(const std::string& filePath, CFMutableArrayRef fontArray)
{
    if (fontArray == nullptr)
        return -1;
    int32_t status = ReadAllXMPFontDataFromFile(filePath, fontArray);
    if (MergeNamesOutsideXMP(filePath, fontArray))
        status = 0;
    return status;
}

uint32_t CreateGlyphSealDataForClosedDocument(const std::string& filePath, CFMutableArrayRef fontArray,
                                              int32_t workgroupID, bool* allFontsFound)
{
    OutputIndentedAndFormattedString(1, "Entering %s(filePath='%s')", "CreateGlyphSealDataForClosedDocument",
                                     filePath.c_str());
    if (allFontsFound != nullptr)
        *allFontsFound = false;
    if (fontArray == nullptr)
    {
        OutputIndentedAndFormattedString(-1, "Exiting %s(filePath='%s') with result 0x%08x",
                                         "CreateGlyphSealDataForClosedDocument", filePath.c_str(),
                                         CoreErrorCodes::kOutOfMemory);
        return CoreErrorCodes::kOutOfMemory;
    }
    // The merge below takes this array and nulls the pointer, which is why no release follows.
    CFMutableArrayRef paged = NewArray();
    uint32_t status = static_cast<uint32_t>(ReadAdobeXMPFontDataFromFile(filePath, paged));
    GlyphSealSupport::MergeFontsIntoFontsArray(&paged, fontArray);
    (void)MergeNamesOutsideXMP(filePath, fontArray);
    if (CFArrayGetCount(fontArray) == 0)
    {
        // A document that names no fonts counts as having them all, and the status of the XMP read
        // is what the caller gets.
        if (allFontsFound != nullptr)
            *allFontsFound = true;
    }
    else
    {
        RemoveFontsThatHaveNoPossibleReplacement(fontArray);
        // Counted after the host fonts are dropped, so their removal is not taken for a missing
        // font. If 5 records go into the append and 4 remain, allFontsFound becomes false.
        const CFIndex before = CFArrayGetCount(fontArray);
        (void)GlyphSealSupport::AppendGlyphSealDataToFonts(fontArray, workgroupID, true, false, true);
        if (allFontsFound != nullptr)
            *allFontsFound = CFArrayGetCount(fontArray) >= before;
        status = 0;
    }
    OutputIndentedAndFormattedString(-1, "Exiting %s(filePath='%s') with result 0x%08x",
                                     "CreateGlyphSealDataForClosedDocument", filePath.c_str(), status);
    return status;
}

// Removes only records whose name IsHostInternalFont accepts; an ordinary font without
// replacements stays in the list. Records that are not dictionaries or have no name stay too.
void RemoveFontsThatHaveNoPossibleReplacement(CFMutableArrayRef fonts)
{
    // Runs from the end, because a removal shifts only the entries behind it, which have been
    // visited. A null array starts at -1 and skips the loop.
    for (CFIndex i = fonts != nullptr ? CFArrayGetCount(fonts) - 1 : -1; i >= 0; --i)
    {
        auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(fonts, i));
        if (record == nullptr || CFGetTypeID(record) != CFDictionaryGetTypeID())
            continue;
        CFStringRef name = GlyphSealSupport::GetString(record, kGM_PostScriptNameKey);
        if (name == nullptr)
            continue;
        const std::string text = GetStdString(name);
        // Replacements save a record unless it is the default font: "MyriadPro-Regular" with a
        // replacement stays, "Helvetica" goes with or without one.
        if (HasPossibleReplacements(record) && text != OSDefaultFont())
            continue;
        if (!IsHostInternalFont(text))
            continue;
        OutputIndentedAndFormattedString(0, "%s() removing '%s' from problemFonts",
                                         "RemoveFontsThatHaveNoPossibleReplacement", text.c_str());
        CFArrayRemoveValueAtIndex(fonts, i);
    }
}
}  // namespace CommonFunctionality

const char* OSDefaultFont()
{
    return "Helvetica";
}
