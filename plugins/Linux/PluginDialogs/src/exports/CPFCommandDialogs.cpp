// The command box, the one-string question, the library choice and the about
// box. The command box's content
// goes to the dialog program as it is; the online state changes while it is
// open are written to the open dialog.

#include <utility>

#include "CPFDialogRequests.h"
#include "CPFDialogRunner.h"
#include "CPFExportSupport.h"
#include "CPFLibraryState.h"
#include "CPFSystemLog.h"
#include "CorvantaPlugins.h"

namespace
{
using CPF::CPFLibraryState;

// False when the key is missing, holds another type or does not convert to 32 bits. The type is
// checked before the cast because the dictionary comes from another process.
bool NumberForKey(CFDictionaryRef dictionary, const char* key, SInt32& number)
{
    CFStringRef name = CPF::CreateString(key);
    CFTypeRef value = CFDictionaryGetValue(dictionary, name);
    CFRelease(name);
    return value != nullptr && CFGetTypeID(value) == CFNumberGetTypeID() &&
           CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt32Type, &number);
}
}  // namespace

extern "C"
{
    // Blocks in Run until the box closes and returns the command's tag, so kCommandBoxClosed (-1)
    // reaches the caller as it is. 0 stands for no answer as well as for an answer without a
    // number under "Button".
    int CPFShowCommandBox(CFDictionaryRef content, int32_t* workgroupID)
    {
        return CPF::Guarded(0,
                            [&]
                            {
                                CFMutableDictionaryRef request =
                                    CPFLibraryState::Shared().CreateDialogRequest(CPF::kDialogCommandBox);
                                // Null content leaves the key out of the request; the box is still
                                // requested.
                                if (content != nullptr)
                                    CPF::SetValueForKey(request, CPF::kCommandBoxContentKey, content);
                                CFDictionaryRef answer = CPF::CPFDialogRunner::Shared().Run(request);
                                CFRelease(request);
                                if (answer == nullptr)
                                    return 0;
                                SInt32 command = 0;
                                SInt32 id = 0;
                                if (!NumberForKey(answer, CPF::kAnswerButtonKey, command))
                                    CPF::SystemLog("the command box gave no command");
                                // Written only when the answer carries a number; otherwise the
                                // caller's variable keeps its earlier value, so it should be
                                // initialised before the call.
                                if (workgroupID != nullptr && NumberForKey(answer, CPF::kCommandBoxWorkgroupIDKey, id))
                                    *workgroupID = id;
                                CFRelease(answer);
                                return static_cast<int>(command);
                            });
    }

    // The thread that opened the command box is waiting in Run, so this call arrives from the
    // event pump or from another thread. Send writes to each open dialog, not to the command box
    // alone. The kind stored under "Dialog" is one that IsDialogMessage knows, which lets the
    // program drop the message if it arrives after the box has closed.
    void CPFSetIsOnline(bool isOnline)
    {
        CPF::Guarded(0,
                     [&]
                     {
                         CFMutableDictionaryRef message = CPF::CreateDictionary();
                         CFStringRef kind = CPF::CreateString(CPF::kMessageSetIsOnline);
                         CPF::SetValueForKey(message, CPF::kRequestDialogKey, kind);
                         CFRelease(kind);
                         CPF::SetValueForKey(message, CPF::kMessageIsOnlineKey,
                                             isOnline ? kCFBooleanTrue : kCFBooleanFalse);
                         // Without an open dialog there is nobody to tell.
                         (void)CPF::CPFDialogRunner::Shared().Send(message);
                         CFRelease(message);
                         return 0;
                     });
    }

    // Returns 1 with a new string in *result, which the caller releases, or 0 with *result null.
    // An empty text confirmed with OK still counts as entered.
    int CPFAskForOneString(CFStringRef unused1, CFStringRef unused2, CFStringRef initialText, CFStringRef* result)
    {
        (void)unused1;
        (void)unused2;
        return CPF::Guarded(0,
                            [&]
                            {
                                // Cleared before anything can fail, so that every return of 0
                                // below leaves a null the caller can test.
                                if (result != nullptr)
                                    *result = nullptr;
                                CFMutableDictionaryRef request =
                                    CPFLibraryState::Shared().CreateDialogRequest(CPF::kDialogAskForOneString);
                                if (initialText != nullptr)
                                    CPF::SetValueForKey(request, CPF::kAskInitialTextKey, initialText);
                                CFDictionaryRef answer = CPF::CPFDialogRunner::Shared().Run(request);
                                CFRelease(request);
                                if (answer == nullptr)
                                    return 0;
                                SInt32 button = 0;
                                CFStringRef textKey = CPF::CreateString(CPF::kAskTextKey);
                                // This is a borrowed pointer into the answer, valid only until the
                                // answer is released; the text is therefore copied into a new
                                // string first.
                                CFTypeRef text = CFDictionaryGetValue(answer, textKey);
                                CFRelease(textKey);
                                int entered = 0;
                                // The null test has to precede CFGetTypeID: an answer for Cancel
                                // carries "Button" 0 and need not have a "Text" key.
                                if (NumberForKey(answer, CPF::kAnswerButtonKey, button) && button == 1 &&
                                    text != nullptr && CFGetTypeID(text) == CFStringGetTypeID())
                                {
                                    entered = 1;
                                    // A caller may pass null to learn only whether OK was pressed;
                                    // the return value is 1 all the same.
                                    if (result != nullptr)
                                        *result = CPF::CreateString(CPF::StdString(text));
                                }
                                CFRelease(answer);
                                return entered;
                            });
    }

    // Returns the chosen name as a new string that the caller releases. Null covers a cancelled
    // dialog, no answer, and a name that is missing, empty or not a string, so unlike
    // CPFAskForOneString an empty text is never handed back.
    CFStringRef CPFShowSelectWorkgroup(CFArrayRef workgroups)
    {
        return CPF::Guarded<CFStringRef>(
            nullptr,
            [&]() -> CFStringRef
            {
                CFMutableDictionaryRef request =
                    CPFLibraryState::Shared().CreateDialogRequest(CPF::kDialogSelectWorkgroup);
                if (workgroups != nullptr)
                    CPF::SetValueForKey(request, CPF::kSelectWorkgroupsKey, workgroups);
                CFDictionaryRef answer = CPF::CPFDialogRunner::Shared().Run(request);
                CFRelease(request);
                if (answer == nullptr)
                    return nullptr;
                CFStringRef nameKey = CPF::CreateString(CPF::kSelectWorkgroupNameKey);
                CFTypeRef name = CFDictionaryGetValue(answer, nameKey);
                CFRelease(nameKey);
                SInt32 button = 0;
                CFStringRef chosen = nullptr;
                if (NumberForKey(answer, CPF::kAnswerButtonKey, button) && button == 1 && name != nullptr &&
                    CFGetTypeID(name) == CFStringGetTypeID() && !CPF::StdString(name).empty())
                    chosen = CPF::CreateString(CPF::StdString(name));
                // Comes after the copy into chosen, since name points into the answer.
                CFRelease(answer);
                return chosen;
            });
    }

    // The message names no dialog, so whichever dialogs are open receive it, not just the library
    // choice. With none open, Send returns false and nothing happens.
    void CPFForceSelectWorkgroupWindowToFront(void)
    {
        CPF::Guarded(0,
                     []
                     {
                         CFMutableDictionaryRef message = CPF::CreateDictionary();
                         CFStringRef kind = CPF::CreateString(CPF::kMessageBringToFront);
                         CPF::SetValueForKey(message, CPF::kRequestDialogKey, kind);
                         CFRelease(kind);
                         (void)CPF::CPFDialogRunner::Shared().Send(message);
                         CFRelease(message);
                         return 0;
                     });
    }

    void CPFShowAboutBox(void)
    {
        CPF::Guarded(
            0,
            []
            {
                CFMutableDictionaryRef request = CPFLibraryState::Shared().CreateDialogRequest(CPF::kDialogAboutBox);
                // The properties may not be set yet, and a lookup in a null dictionary must be
                // avoided. The value found stays owned by the properties and is not released here.
                const void* version =
                    properties != nullptr ? CFDictionaryGetValue(properties, kProperties_PluginVersion) : nullptr;
                if (version != nullptr)
                    CPF::SetValueForKey(request, CPF::kAboutPluginVersionKey, version);
                // The interface library may not be loaded: its version is then absent.
                const std::pair<const char*, CFStringRef> texts[] = {
                    {CPF::kAboutFrameworkVersionKey, CPFGetFrameworkVersion()},
                    {CPF::kAboutInterfaceVersionKey, GetInterfaceFrameworkVersion()},
                    {CPF::kAboutCopyrightKey, CPFGetCopyrightString()},
                };
                // A null text is skipped, which leaves its key out of the request instead of
                // storing a null value.
                for (const auto& [key, text] : texts)
                    if (text != nullptr)
                        CPF::SetValueForKey(request, key, text);
                if (CFDictionaryRef answer = CPF::CPFDialogRunner::Shared().Run(request))
                    CFRelease(answer);
                CFRelease(request);
                return 0;
            });
    }

    // Returns once the program has been given its request, without waiting for an answer. The
    // window then belongs to the runner until CPFHideProgress or the next CPFShowProgress, which
    // ends the earlier one first.
    void CPFShowProgress(CFDictionaryRef progress)
    {
        CPF::Guarded(0,
                     [&]
                     {
                         CFMutableDictionaryRef request =
                             CPFLibraryState::Shared().CreateDialogRequest(CPF::kDialogProgress);
                         if (progress != nullptr)
                             CPF::SetValueForKey(request, CPF::kProgressContentKey, progress);
                         // The caller learns nothing of a failure beyond this log line. Later
                         // updates are then dropped, as SendKept finds no socket, and
                         // CPFHideProgress has nothing to end.
                         if (!CPF::CPFDialogRunner::Shared().StartKept(request))
                             CPF::SystemLog("the progress window could not be started");
                         CFRelease(request);
                         return 0;
                     });
    }

    // Goes through SendKept, as the progress window's socket is not among those of the waiting
    // Runs that Send reaches. Only changed keys need be passed: {"Value": 5} leaves the header,
    // text and maximum as they were.
    void CPFUpdateProgress(CFDictionaryRef progress)
    {
        CPF::Guarded(0,
                     [&]
                     {
                         CFMutableDictionaryRef message = CPF::CreateDictionary();
                         CFStringRef kind = CPF::CreateString(CPF::kMessageUpdateProgress);
                         CPF::SetValueForKey(message, CPF::kRequestDialogKey, kind);
                         CFRelease(kind);
                         if (progress != nullptr)
                             CPF::SetValueForKey(message, CPF::kProgressContentKey, progress);
                         (void)CPF::CPFDialogRunner::Shared().SendKept(message);
                         CFRelease(message);
                         return 0;
                     });
    }

    // Ends the window by closing its channel, not by sending kMessageHideProgress, and returns
    // only when the program has exited. Without a progress window it returns at once, so a surplus
    // call does nothing.
    void CPFHideProgress(void)
    {
        CPF::Guarded(0,
                     []
                     {
                         CPF::CPFDialogRunner::Shared().EndKept();
                         return 0;
                     });
    }
}
