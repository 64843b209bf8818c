/*
 * Takes a document's font records through matching, optional resolving of problems, opening and
 * the export question, and returns the counts and status as one outcome. Matching splits the
 * records into matched and problem lists; what gets resolved joins the matched list before the
 * shared FontActivationTracker opens it. The steps depend on their order, because the merge
 * empties the problem list and the export answer needs the activation counts. When a document is
 * given, its unresolved fonts, refused fonts and export flag are set along the way.
 */
#include "DocumentFontSequence.h"

#include <algorithm>

#include "CPFInterface.h"
#include "DocumentFontActivation.h"
#include "FontActivationTracker.h"
#include "FontManagerInterface.h"
#include "GlyphSealSupport.h"
#include "OneTrackedDocument.h"
#include "PluginTraceLog.h"
#include "TressoryGlobals.h"

namespace
{
CFMutableArrayRef NewArray()
{
    return CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
}

// The records themselves are shared and not copied; only the list is new. A null source adds
// nothing.
void AppendAll(CFArrayRef from, CFMutableArrayRef to)
{
    for (CFIndex i = 0; from != nullptr && i < CFArrayGetCount(from); ++i)
        CFArrayAppendValue(to, CFArrayGetValueAtIndex(from, i));
}

// The can-export answer is about the library faces the document's fonts
// matched, not the document's own records.
bool CanExport(FontManagerInterface* link, CFArrayRef matched)
{
    // The array belongs to this function, which releases it after the question; it may be null,
    // hence the test.
    CFMutableArrayRef library = GlyphSealSupport::CreateFontArrayFromFontMatchArray(matched);
    const bool can = link->CanExportFromWorkgroup(library);
    if (library != nullptr)
        CFRelease(library);
    return can;
}

// The matched records opened for the document before this pass, and active.
CFIndex CountOpenedBefore(CFArrayRef matched, const std::vector<uint32_t>& openedBefore)
{
    // With openedBefore {7, 9} and matched faces 7 (active), 9 (inactive) and 12 (active), the
    // count is 1. An empty openedBefore skips the walk.
    CFIndex count = 0;
    for (CFIndex i = 0; !openedBefore.empty() && i < CFArrayGetCount(matched); ++i)
    {
        auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(matched, i));
        // The database ID and the active flag are read from the library face nested under
        // kGM_MatchedFontKey, not from the document's own record around it.
        CFTypeRef match = record != nullptr ? CFDictionaryGetValue(record, kGM_MatchedFontKey) : nullptr;
        if (match == nullptr || CFGetTypeID(match) != CFDictionaryGetTypeID())
            continue;
        auto font = static_cast<CFDictionaryRef>(match);
        const auto id = static_cast<uint32_t>(GlyphSealSupport::GetDecimalValue(font, kGM_DatabaseIDKey));
        if (GlyphSealSupport::GetStringValue(font, kGM_IsActiveKey) == "1" &&
            std::find(openedBefore.begin(), openedBefore.end(), id) != openedBefore.end())
            ++count;
    }
    return count;
}
}  // namespace

SDocumentFontOutcome OpenDocumentFonts(CFArrayRef fonts, const SDocumentFontSequence& how)
{
    SDocumentFontOutcome outcome;
    FontManagerInterface* link = FontManagerInterface::GetFontManager();
    if (link == nullptr || fonts == nullptr)
        return outcome;
    OutputIndentedAndFormattedString(1, "Entering %s(%d fonts, '%s')", "OpenDocumentFonts",
                                     static_cast<int>(CFArrayGetCount(fonts)), how.identifier.c_str());
    CFMutableArrayRef all = NewArray();
    CFMutableArrayRef matched = NewArray();
    CFMutableArrayRef problems = NewArray();
    // Works on a list of its own, so dropping host fonts below leaves the caller's array at its
    // full length.
    AppendAll(fonts, all);
    if (how.dropHostInternalFonts)
        CommonFunctionality::RemoveFontsThatHaveNoPossibleReplacement(all);
    (void)GlyphSealSupport::ProcessDocumentFontsForAutoActivation(all, &matched, &problems, how.useGlyphSeal,
                                                                  how.pickBestMatch,
                                                                  FontManagerInterface::GetCurrentWorkgroupID(),
                                                                  how.lookupProgress);
    // The count and the document's unresolved list are taken here because the merge further down
    // leaves problems null.
    outcome.missing = CFArrayGetCount(problems) > 0 ? GlyphSealSupport::CountMissingFonts(problems) : 0;
    if (how.document != nullptr)
        how.document->SetUnresolvedFonts(CFArrayGetCount(problems) > 0 ? problems : nullptr);
    if (how.resolveProblems && CFArrayGetCount(problems) > 0)
    {
        how.resolveProblems(problems);
        // The merge takes the problem array (and nulls it).
        GlyphSealSupport::MergeFontsIntoFontsArray(&problems, matched);
    }
    // Counted after the merge, so records that came through resolveProblems are included and get
    // opened with the rest.
    outcome.matched = CFArrayGetCount(matched);
    FontActivationTracker* tracker = TressoryGlobals::GetSharedFontActivationTracker();
    if (outcome.matched > 0 && tracker != nullptr)
    {
        // Taken before the tracker opens anything, which keeps faces that were active beforehand
        // apart from those counted in activated.
        outcome.alreadyActive = GlyphSealSupport::CountActiveFonts(matched);
        CFMutableArrayRef opened = NewArray();
        CFMutableArrayRef nonCompliant = NewArray();
        outcome.status = tracker->OpenFontsForIdentifier(matched, how.identifier, how.showActivationProgress, opened,
                                                         nonCompliant);
        // One refused face decides for the whole document: by now the tracker has closed the fonts
        // it holds, so activated is set only in the other branch.
        outcome.nonCompliant = CFArrayGetCount(nonCompliant) > 0;
        if (outcome.nonCompliant)
        {
            if (how.document != nullptr)
                how.document->SetNoncompliantFonts(nonCompliant);
            CPFInterface* binding = TressoryGlobals::GetSharedCPFInterface();
            if (how.showRestrictedFonts && binding != nullptr)
                binding->ShowRestrictedFonts(nonCompliant);
        }
        else
            outcome.activated = CFArrayGetCount(opened) + CountOpenedBefore(matched, how.openedBefore);
        // The caller's list gets whatever the tracker reported as opened, in the refused case too.
        if (how.activated != nullptr)
            AppendAll(opened, how.activated);
        CFRelease(opened);
        CFRelease(nonCompliant);
    }
    // A document none of whose faces the agent made active (it did not
    // answer, or refused them all) has nothing to export.
    outcome.canExport = outcome.matched > 0 && (tracker == nullptr || outcome.alreadyActive + outcome.activated > 0) &&
                        CanExport(link, matched);
    // With a tracker running, at least one matched face must be active or newly activated for this
    // to be true; without one, a match and the export permission are enough.
    if (how.document != nullptr)
        how.document->SetCanExportFontsForDocument(outcome.canExport);
    // May be null after the merge, unlike the other two lists, which keep their pointers.
    if (problems != nullptr)
        CFRelease(problems);
    CFRelease(matched);
    CFRelease(all);
    OutputIndentedAndFormattedString(-1, "%s: %d matched, %d activated, %d missing%s", "OpenDocumentFonts",
                                     static_cast<int>(outcome.matched), static_cast<int>(outcome.activated),
                                     static_cast<int>(outcome.missing), outcome.nonCompliant ? ", not compliant" : "");
    return outcome;
}
