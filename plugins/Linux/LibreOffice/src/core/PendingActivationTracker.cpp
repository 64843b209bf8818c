/*
 * Keeps font records in two arrays, one per direction, and settles them against what the host
 * reports. The getters hand out the arrays themselves, so a record added through them is what the
 * conflict removal and the check later see. Both conflict methods run one helper with the arrays
 * swapped, and that helper leaves the matching to RemoveIdenticalFontFromArray. The check reads
 * the members directly, so a direction nobody asked for stays null and is passed over.
 */
#include "PendingActivationTracker.h"

#include "GlyphSealSupport.h"
#include "PluginTraceLog.h"

namespace
{
// Takes the member by reference so that the array made here is stored in it and later calls return
// the same one. The CFType callbacks make the array retain its records and release them on
// removal.
CFMutableArrayRef& Created(CFMutableArrayRef& array)
{
    if (array == nullptr)
        array = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    return array;
}

// Each record of against takes out at most one element of from: with A twice in from and once in
// against, the result is 1 and one A stays.
int32_t RemoveConflicts(CFMutableArrayRef from, CFMutableArrayRef against)
{
    if (from == nullptr || CFArrayGetCount(from) == 0 || against == nullptr)
        return 0;
    int32_t removed = 0;
    const CFIndex count = CFArrayGetCount(against);
    // Only from shrinks, so count stays valid; the second condition stops once nothing is left to
    // remove.
    for (CFIndex i = 0; i < count && CFArrayGetCount(from) > 0; ++i)
    {
        auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(against, i));
        if (RemoveIdenticalFontFromArray(record, from))
            ++removed;
    }
    return removed;
}
}  // namespace

bool RemoveIdenticalFontFromArray(CFDictionaryRef record, CFMutableArrayRef array)
{
    if (record == nullptr || array == nullptr)
        return false;
    CFStringRef name = GlyphSealSupport::GetString(record, kGM_PostScriptNameKey);
    if (name == nullptr)
        return false;
    // The id test is one-sided: a record with id 0 matches by name alone, while a record with id 7
    // does not match an element of that name with id 0.
    const long databaseID = GlyphSealSupport::GetDecimalValue(record, kGM_DatabaseIDKey);
    for (CFIndex i = 0; i < CFArrayGetCount(array); ++i)
    {
        auto element = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(array, i));
        CFStringRef elementName = GlyphSealSupport::GetString(element, kGM_PostScriptNameKey);
        if (elementName == nullptr || CFStringCompare(elementName, name, 0) != kCFCompareEqualTo)
            continue;
        if (databaseID != 0 && GlyphSealSupport::GetDecimalValue(element, kGM_DatabaseIDKey) != databaseID)
            continue;
        // The removal shifts the later elements, so the loop must not go on with i; returning here
        // ensures that.
        CFArrayRemoveValueAtIndex(array, i);
        return true;
    }
    return false;
}

PendingActivationTracker::~PendingActivationTracker()
{
    // CFRelease must not be given null, and an array never requested is still null.
    if (mPendingActivatedFonts != nullptr)
        CFRelease(mPendingActivatedFonts);
    if (mPendingDeactivatedFonts != nullptr)
        CFRelease(mPendingDeactivatedFonts);
}

CFMutableArrayRef PendingActivationTracker::GetPendingActivatedFonts()
{
    return Created(mPendingActivatedFonts);
}

CFMutableArrayRef PendingActivationTracker::GetPendingDeactivatedFonts()
{
    return Created(mPendingDeactivatedFonts);
}

int32_t PendingActivationTracker::RemoveConflictingPendingDeactivatedFonts()
{
    return RemoveConflicts(mPendingDeactivatedFonts, mPendingActivatedFonts);
}

int32_t PendingActivationTracker::RemoveConflictingPendingActivatedFonts()
{
    return RemoveConflicts(mPendingActivatedFonts, mPendingDeactivatedFonts);
}

bool PendingActivationTracker::CheckPendingActivationChanges(const HostFontQuery& hostQuery)
{
    return CheckPendingActivationChanges(true, hostQuery) && CheckPendingActivationChanges(false, hostQuery);
}

bool PendingActivationTracker::CheckPendingActivationChanges(bool activation, const HostFontQuery& hostQuery)
{
    OutputIndentedAndFormattedString(
        1, "Entering PendingActivationTracker::CheckPendingActivationChanges(activation=%d)", activation ? 1 : 0);
    // Stays true whatever the host answers; a font that is not up to date shows only in the log.
    const bool result = true;
    CFMutableArrayRef array = activation ? mPendingActivatedFonts : mPendingDeactivatedFonts;
    // Calling an empty std::function would throw. The records stay pending for a later check.
    if (!hostQuery)
    {
        OutputIndentedAndFormattedString(
            0, "   *** ERROR in PendingActivationTracker::CheckPendingActivations():  no host font view.");
    }
    else if (array != nullptr)
    {
        const CFIndex count = CFArrayGetCount(array);
        bool allUpToDate = true;
        OutputIndentedAndFormattedString(0, "   >>> PendingActivationTracker:  processing %d pending %s fonts",
                                         static_cast<int>(count), activation ? "activated" : "deactivated");
        // Runs backwards because the removal below shifts only the elements after i, which were
        // already visited.
        for (CFIndex i = count - 1; i >= 0; --i)
        {
            auto record = static_cast<CFDictionaryRef>(CFArrayGetValueAtIndex(array, i));
            const std::string name = GlyphSealSupport::GetStringValue(record, kGM_PostScriptNameKey);
            // Such a record is skipped before the removal, so it stays in the array.
            if (name.empty() || GlyphSealSupport::GetDecimalValue(record, kGM_DatabaseIDKey) == 0)
                continue;
            const bool available = hostQuery(name);
            // A pending deactivation is up to date when the font is not available: false == false.
            const bool upToDate = available == activation;
            allUpToDate = allUpToDate && upToDate;
            OutputIndentedAndFormattedString(
                0, "   >>> PendingActivationTracker:  LibreOffice says font \"%s\" %s available (it's %sup-to-date)",
                name.c_str(), available ? "IS" : "IS NOT", upToDate ? "" : "NOT ");
            CFArrayRemoveValueAtIndex(array, i);
        }
        OutputIndentedAndFormattedString(0, "   >>> Finished (%s) handling pending font %s",
                                         allUpToDate ? "successfully" : "unsuccessfully",
                                         activation ? "activations" : "deactivations");
    }
    OutputIndentedAndFormattedString(-1, "PendingActivationTracker::CheckPendingActivationChanges() returning %d",
                                     result ? 1 : 0);
    return result;
}
