// The exported preference functions: the family's domain, or its defaults
// while there is none. A key missing from an existing domain reads as false,
// 0 or null; it does not fall back to the default.

#include <map>
#include <string>

#include "CPFDialogRequests.h"
#include "CPFDialogRunner.h"
#include "CPFExportSupport.h"
#include "CPFLibraryState.h"
#include "CPFPreferencesStore.h"
#include "CPFPropertyListFile.h"
#include "CPFSystemLog.h"
#include "CorvantaPlugins.h"

namespace
{
using CPF::CPFLibraryState;
using CPF::Guarded;
using CPF::Kept;

// The store object holds just the domain's name, so building one per call costs little and follows
// whatever domain the library state names at that moment.
CPF::CPFPreferencesStore Store()
{
    return CPF::CPFPreferencesStore(CPFLibraryState::Shared().PreferencesDomain());
}

// The value of key in the domain, or in the defaults when there is no domain
// (retained: the caller releases it); null when absent.
CFTypeRef CopyValue(CFStringRef key)
{
    if (key == nullptr)
        return nullptr;
    bool exists = false;
    CFDictionaryRef domain = Store().CopyCurrentDomain(exists);
    // A file that exists but holds no dictionary gives exists true with a null domain: consulted
    // is then null and the key reads as absent, without a look at the defaults.
    CFDictionaryRef consulted = exists ? domain : kDefaultPreferences;
    CFTypeRef value = consulted != nullptr ? CFDictionaryGetValue(consulted, key) : nullptr;
    // CFDictionaryGetValue lends its result. The value needs its own reference before the domain
    // is released, as that release may free the dictionary holding it.
    if (value != nullptr)
        CFRetain(value);
    if (domain != nullptr)
        CFRelease(domain);
    return value;
}

// Booleans give 1 or 0 and numbers their value as a 64-bit integer. Null and other types give 0,
// so a stored string "1" reads as 0. The reference is borrowed, not released here.
SInt64 NumberOf(CFTypeRef value)
{
    if (value == nullptr)
        return 0;
    if (CFGetTypeID(value) == CFBooleanGetTypeID())
        return CFBooleanGetValue(static_cast<CFBooleanRef>(value)) ? 1 : 0;
    SInt64 number = 0;
    if (CFGetTypeID(value) == CFNumberGetTypeID())
        (void)CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &number);
    return number;
}

void SetValue(CFStringRef key, CFTypeRef value)
{
    if (key == nullptr || value == nullptr)
        return;
    // When no domain exists yet, Change starts from the defaults, so setting one key writes the
    // whole set. Otherwise the new file would hold that key alone and the others would stop
    // reading as their defaults. A failed write is just logged, since the exported setters return
    // nothing.
    if (!Store().Change(kDefaultPreferences,
                        [&](CFMutableDictionaryRef domain) { CFDictionarySetValue(domain, key, value); }))
        CPF::SystemLog("cannot write the preferences domain %s", CPFLibraryState::Shared().PreferencesDomain().c_str());
}

// The dialog's request: the working copy, and what the program needs to
// translate and fill its form itself.
CFMutableDictionaryRef CreatePreferencesRequest()
{
    CFMutableDictionaryRef request = CPFLibraryState::Shared().CreateDialogRequest(CPF::kDialogPreferences);
    CPF::CPFPreferencesStore store = Store();
    CFMutableDictionaryRef workingCopy = store.Exists() ? store.CopyDomain() : nullptr;
    // Null covers both a missing file and one that holds no dictionary. In either case the dialog
    // starts from the defaults, whereas CopyValue uses them just for a missing file.
    if (workingCopy == nullptr)
    {
        workingCopy = CPF::CreateDictionary();
        if (kDefaultPreferences != nullptr)
            CPF::MergeInto(workingCopy, kDefaultPreferences);
    }
    CPF::SetValueForKey(request, CPF::kPreferencesWorkingCopyKey, workingCopy);
    CFRelease(workingCopy);
    return request;
}

void WriteEditedPreferences(CFDictionaryRef answer)
{
    SInt32 button = 0;
    CFStringRef buttonKey = CPF::CreateString(CPF::kAnswerButtonKey);
    CFStringRef copyKey = CPF::CreateString(CPF::kPreferencesWorkingCopyKey);
    // Both values are borrowed from answer and stay valid while the caller holds it, so the two
    // key strings can be released before the values are examined.
    const void* pressed = CFDictionaryGetValue(answer, buttonKey);
    const void* edited = CFDictionaryGetValue(answer, copyKey);
    CFRelease(copyKey);
    CFRelease(buttonKey);
    // A button that is missing, is not a number or differs from kPreferencesOK ends here, with the
    // domain file untouched.
    if (pressed == nullptr || CFGetTypeID(pressed) != CFNumberGetTypeID() ||
        !CFNumberGetValue(static_cast<CFNumberRef>(pressed), kCFNumberSInt32Type, &button) ||
        button != CPF::kPreferencesOK)
        return;
    if (edited == nullptr || CFGetTypeID(edited) != CFDictionaryGetTypeID())
    {
        CPF::SystemLog("the preferences dialog answered OK without its preferences");
        return;
    }
    // Into the domain as it now is: a key another host of the family set
    // while the dialog was open, and the copy does not hold, stays.
    if (!Store().Change(kDefaultPreferences, [&](CFMutableDictionaryRef domain)
                        { CPF::MergeInto(domain, static_cast<CFDictionaryRef>(edited)); }))
        CPF::SystemLog("cannot write the preferences domain %s", CPFLibraryState::Shared().PreferencesDomain().c_str());
}
}  // namespace

extern "C"
{
    bool CPFGetPreferenceForKey(CFStringRef key)
    {
        return Guarded(false,
                       [&]
                       {
                           CFTypeRef value = CopyValue(key);
                           // A non-zero number counts as true, so an integer preference of 2 reads
                           // as true here.
                           const bool result = NumberOf(value) != 0;
                           if (value != nullptr)
                               CFRelease(value);
                           return result;
                       });
    }

    // Values outside the 32-bit range wrap instead of being clamped: a stored 4294967297 reads as
    // 1, and 4294967295 as -1. Booleans read as 1 or 0.
    int32_t CPFGetLongPreferenceForKey(CFStringRef key)
    {
        return Guarded<int32_t>(0,
                                [&]
                                {
                                    CFTypeRef value = CopyValue(key);
                                    // The low 32 bits of what is stored.
                                    const int32_t result = static_cast<int32_t>(static_cast<uint32_t>(NumberOf(value)));
                                    if (value != nullptr)
                                        CFRelease(value);
                                    return result;
                                });
    }

    // Gives a string just for a stored string; numbers and booleans are not converted and yield
    // null. The result is made from a std::string copy, so it does not depend on the value
    // released below.
    CFStringRef CPFGetStringPreferenceForKey(CFStringRef key)
    {
        return Guarded<CFStringRef>(nullptr,
                                    [&]() -> CFStringRef
                                    {
                                        CFTypeRef value = CopyValue(key);
                                        CFStringRef result = nullptr;
                                        if (value != nullptr && CFGetTypeID(value) == CFStringGetTypeID())
                                            result = Kept(CPF::StdString(value));
                                        if (value != nullptr)
                                            CFRelease(value);
                                        return result;
                                    });
    }

    void CPFSetPreferenceForKey(CFStringRef key, bool value)
    {
        Guarded(0,
                [&]
                {
                    SetValue(key, value ? kCFBooleanTrue : kCFBooleanFalse);
                    return 0;
                });
    }

    // The number is stored whatever type the key held before; no check is made against the kind
    // listed for its default.
    void CPFSetLongPreferenceForKey(CFStringRef key, int32_t value)
    {
        Guarded(0,
                [&]
                {
                    const SInt32 stored = value;
                    CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &stored);
                    SetValue(key, number);
                    CFRelease(number);
                    return 0;
                });
    }

    // A null value is ignored by SetValue, so passing null leaves the earlier string in place and
    // does not clear it.
    void CPFSetStringPreferenceForKey(CFStringRef key, CFStringRef value)
    {
        Guarded(0,
                [&]
                {
                    SetValue(key, value);
                    return 0;
                });
    }

    // Looks for the file without reading it, so a regular file that holds no dictionary still
    // counts as existing.
    bool CPFDoPreferencesExist(void)
    {
        return Guarded(false, [] { return Store().Exists(); });
    }

    void CPFShowPreferences(void)
    {
        Guarded(0,
                []
                {
                    CFMutableDictionaryRef request = CreatePreferencesRequest();
                    // The calling thread waits here until the dialog is done. Without an answer
                    // nothing is written; with one, WriteEditedPreferences decides by the button
                    // pressed, and the answer is released afterwards.
                    CFDictionaryRef answer = CPF::CPFDialogRunner::Shared().Run(request);
                    CFRelease(request);
                    if (answer != nullptr)
                    {
                        WriteEditedPreferences(answer);
                        CFRelease(answer);
                    }
                    return 0;
                });
    }
}
