// The message box: both texts are keys of the "Localizable" table, localised
// and filled here; the dialog program shows the box and answers with the
// button's result. In a host with nobody to answer, no box waits: one with
// only OK comes up without being waited for, a question is not asked and
// ends as its last button would. A notice is never waited for.

#include <string>
#include <vector>

#include "CPFDialogRequests.h"
#include "CPFDialogRunner.h"
#include "CPFExportSupport.h"
#include "CPFLibraryState.h"
#include "CPFSystemLog.h"
#include "CorvantaPlugins.h"

namespace
{
using CPF::CPFLibraryState;

struct SBoxType
{
    std::vector<const char*> buttons;  // localisation keys, the default first
    std::vector<int> results;          // the result of each button
};

// Types 1 to 3; any other is the OK-only box.
const SBoxType& BoxType(unsigned int type)
{
    static const SBoxType kOK{{"OK"}, {1}};
    static const SBoxType kTypes[] = {
        {{"OK", "Cancel"}, {1, -1}},
        {{"Yes", "No"}, {1, 0}},
        {{"Yes", "No", "Cancel"}, {1, 0, -1}},
    };
    return type >= 1 && type <= 3 ? kTypes[type - 1] : kOK;
}
}  // namespace

extern "C"
{
    int CPFShowMessageBox(CFStringRef headerKey, CFStringRef descriptionKey, unsigned int type)
    {
        const SBoxType& box = BoxType(type);
        // A box that fails on the way ends as its last button would, as one
        // that cannot be shown does.
        return CPF::Guarded(
            box.results.back(),
            [&]
            {
                CPFLibraryState& state = CPFLibraryState::Shared();
                CFMutableDictionaryRef request = CPF::CreateDictionary();
                CPF::SetTextForKey(request, CPF::kRequestDialogKey, CPF::kDialogMessageBox);
                CPF::SetTextForKey(request, CPF::kMessageBoxHeaderKey,
                                   state.LocalizedString(CPF::StdString(headerKey)));
                CPF::SetTextForKey(request, CPF::kMessageBoxDescriptionKey,
                                   state.LocalizedString(CPF::StdString(descriptionKey)));
                CFMutableArrayRef buttons = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
                for (const char* button : box.buttons)
                {
                    CFStringRef text = CPF::CreateString(state.LocalizedString(button));
                    CFArrayAppendValue(buttons, text);
                    CFRelease(text);
                }
                CFStringRef buttonsKey = CPF::CreateString(CPF::kMessageBoxButtonsKey);
                CFDictionarySetValue(request, buttonsKey, buttons);
                CFRelease(buttonsKey);
                CFRelease(buttons);

                CPF::CPFDialogRunner& runner = CPF::CPFDialogRunner::Shared();
                int result = box.results.back();
                const bool headless = state.HostIsHeadless();
                if (box.buttons.size() == 1 && (type == kCPFMessageBoxNotice || runner.IsDialogOpen() || headless))
                {
                    // A notice, another dialog of ours open, or nobody there
                    // to answer: the box comes up and nobody waits for it.
                    (void)runner.Start(request);
                    result = 1;
                }
                else if (headless)
                {
                    CPF::SystemLog("the host runs headless: the question '%s' is not asked; its last button is taken",
                                   CPF::StdString(descriptionKey).c_str());
                }
                else if (CFDictionaryRef answer = runner.Run(request))
                {
                    // The program answers with the index of the button pressed.
                    SInt32 index = -1;
                    CFStringRef buttonKey = CPF::CreateString(CPF::kAnswerButtonKey);
                    const void* pressed = CFDictionaryGetValue(answer, buttonKey);
                    CFRelease(buttonKey);
                    if (pressed != nullptr && CFGetTypeID(pressed) == CFNumberGetTypeID() &&
                        CFNumberGetValue(static_cast<CFNumberRef>(pressed), kCFNumberSInt32Type, &index) &&
                        index >= 0 && static_cast<size_t>(index) < box.results.size())
                        result = box.results[static_cast<size_t>(index)];
                    else
                        CPF::SystemLog("the message box gave no button; its last button is taken");
                    CFRelease(answer);
                }
                else
                {
                    // Shown or not, the box ends as its last button would: a Yes/No
                    // question that cannot be asked is never a Yes.
                    CPF::SystemLog("the message box could not be shown; its last button is taken");
                }
                CFRelease(request);
                return result;
            });
    }

    void CPFSetHostEventPump(CPFHostEventPump pump, void* context)
    {
        CPF::CPFDialogRunner::Shared().SetEventPump(pump, context);
    }
}
