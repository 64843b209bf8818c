// The font-problem dialogs: the resolve-fonts dialog, whose choices land in
// the caller's records, and the restricted and missing lists. The records go
// to the dialog program as they are; a dialog that cannot be shown leaves
// them as they were. In a host with nobody to answer they come up without
// being waited for, and the records stay as they were.

#include "CPFDialogRequests.h"
#include "CPFDialogRunner.h"
#include "CPFExportSupport.h"
#include "CPFLibraryState.h"
#include "CPFSystemLog.h"
#include "CorvantaPlugins.h"

namespace
{
using CPF::CPFLibraryState;

// Shows a dialog whose request carries value under key; its answer, or null.
CFDictionaryRef RunWith(const char* dialog, const char* key, CFTypeRef value)
{
    CFMutableDictionaryRef request = CPFLibraryState::Shared().CreateDialogRequest(dialog);
    if (value != nullptr)
        CPF::SetValueForKey(request, key, value);
    CFDictionaryRef answer = nullptr;
    if (CPFLibraryState::Shared().HostIsHeadless())
        (void)CPF::CPFDialogRunner::Shared().Start(request);
    else
        answer = CPF::CPFDialogRunner::Shared().Run(request);
    CFRelease(request);
    return answer;
}

// Writes the dialog's choice into each record: its chosen candidate as
// "MatchedFont", or none.
void StoreMatches(CFArrayRef problemFonts, CFArrayRef matches)
{
    const CFIndex count = CFArrayGetCount(problemFonts);
    if (CFArrayGetCount(matches) != count)
    {
        CPF::SystemLog("the resolve-fonts dialog answered for %ld fonts, not %ld; the fonts are left as they were",
                       static_cast<long>(CFArrayGetCount(matches)), static_cast<long>(count));
        return;
    }
    for (CFIndex i = 0; i < count; ++i)
    {
        CFTypeRef record = CFArrayGetValueAtIndex(problemFonts, i);
        if (record == nullptr || CFGetTypeID(record) != CFDictionaryGetTypeID())
            continue;
        CFMutableDictionaryRef font = static_cast<CFMutableDictionaryRef>(const_cast<void*>(record));
        SInt32 match = CPF::kResolveNoMatch;
        CFTypeRef number = CFArrayGetValueAtIndex(matches, i);
        if (number != nullptr && CFGetTypeID(number) == CFNumberGetTypeID())
            (void)CFNumberGetValue(static_cast<CFNumberRef>(number), kCFNumberSInt32Type, &match);
        CFTypeRef candidates = CPF::ValueForKey(font, kGM_PossibleReplacementsKey);
        CFStringRef matchedKey = CPF::CreateString(kGM_MatchedFontKey);
        if (match >= 0 && candidates != nullptr && CFGetTypeID(candidates) == CFArrayGetTypeID() &&
            match < CFArrayGetCount(static_cast<CFArrayRef>(candidates)))
            CFDictionarySetValue(font, matchedKey, CFArrayGetValueAtIndex(static_cast<CFArrayRef>(candidates), match));
        else
            CFDictionaryRemoveValue(font, matchedKey);
        CFRelease(matchedKey);
    }
}
}  // namespace

extern "C"
{
    void CPFShowResolveFonts(CFArrayRef problemFonts)
    {
        CPF::Guarded(
            0,
            [&]
            {
                if (problemFonts == nullptr)
                    return 0;
                CFDictionaryRef answer = RunWith(CPF::kDialogResolveFonts, CPF::kResolveProblemFontsKey, problemFonts);
                if (answer == nullptr)
                    return 0;
                CFTypeRef matches = CPF::ValueForKey(answer, CPF::kResolveMatchesKey);
                if (matches != nullptr && CFGetTypeID(matches) == CFArrayGetTypeID())
                    StoreMatches(problemFonts, static_cast<CFArrayRef>(matches));
                else
                    CPF::SystemLog("the resolve-fonts dialog gave no choices; the fonts are left as they were");
                CFRelease(answer);
                return 0;
            });
    }

    void CPFShowRestrictedFonts(CFArrayRef fonts)
    {
        CPF::Guarded(
            0,
            [&]
            {
                if (CFDictionaryRef answer = RunWith(CPF::kDialogRestrictedFonts, CPF::kRestrictedFontsKey, fonts))
                    CFRelease(answer);
                return 0;
            });
    }

    void CPFShowMissingFonts(CFDictionaryRef details)
    {
        CPF::Guarded(
            0,
            [&]
            {
                CFTypeRef names = details != nullptr ? CPF::ValueForKey(details, CPF::kMissingFontNamesKey) : nullptr;
                if (CFDictionaryRef answer = RunWith(CPF::kDialogMissingFonts, CPF::kMissingFontNamesKey, names))
                    CFRelease(answer);
                return 0;
            });
    }
}
