/*
 * Shows four settings as check boxes and answers with an edited copy of the preferences when the
 * dialog ends with OK. The constructor merges the request's preferences into mWorkingCopy, which
 * the dialog owns and does not edit afterwards; the edits live in the boxes until CopyAnswer joins
 * the two. The code passed to done() decides whether there is anything to write, so the answer has
 * to be asked for after the dialog has ended.
 */
#include "CPFPreferencesDialog.h"

#include "CPFDialogRequests.h"
#include "CPFPropertyListFile.h"
#include "ui_Preferences.h"

namespace CPF
{
namespace
{
// A missing value, or one that is neither a boolean nor a number, counts as off. A number is on
// unless it is 0, so 1 checks the box and the string "1" does not.
bool IsSet(CFTypeRef value)
{
    if (value == nullptr)
        return false;
    if (CFGetTypeID(value) == CFBooleanGetTypeID())
        return CFBooleanGetValue(static_cast<CFBooleanRef>(value));
    SInt64 number = 0;
    return CFGetTypeID(value) == CFNumberGetTypeID() &&
           CFNumberGetValue(static_cast<CFNumberRef>(value), kCFNumberSInt64Type, &number) && number != 0;
}
}  // namespace

CPFPreferencesDialog::CPFPreferencesDialog(CFDictionaryRef request)
    : CPFProgramDialog(request), mForm(std::make_unique<Ui::Preferences>()), mWorkingCopy(CreateDictionary())
{
    mForm->setupUi(this);
    LocalizeForm();
    // Filling comes after LocalizeForm, so that the lookup uses the form's own text and the
    // translated text is what gets filled.
    setWindowTitle(Context().Filled(windowTitle()));
    for (QCheckBox* filled : {mForm->closeFontsWhenHostAppQuitsButton, mForm->enableFontManagerAutoActivation})
        filled->setText(Context().Filled(filled->text()));

    const std::string& family = Context().Placeholders().family;
    mForm->activateFontsInEmbeddedObjects->setHidden(family == "Illustrator" || family == "Photoshop");
    mForm->closeFontsWhenDocumentClosesButton->setHidden(family == "Photoshop");

    CFTypeRef preferences = ValueForKey(request, kPreferencesWorkingCopyKey);
    // Without a dictionary in the request the working copy stays empty and the four boxes start
    // unchecked.
    if (preferences != nullptr && CFGetTypeID(preferences) == CFDictionaryGetTypeID())
        MergeInto(mWorkingCopy, static_cast<CFDictionaryRef>(preferences));
    const SBox boxes[] = {
        {mForm->enableFontManagerAutoActivation, "EnablePlugin"},
        {mForm->activateFontsInEmbeddedObjects, "SupportEmbeddedObjects"},
        {mForm->closeFontsWhenDocumentClosesButton, "CloseFontsOnDocClose"},
        {mForm->closeFontsWhenHostAppQuitsButton, "CloseFontsOnHostAppQuit"},
    };
    for (size_t i = 0; i < 4; ++i)
    {
        mBoxes[i] = boxes[i];
        mBoxes[i].box->setChecked(IsSet(ValueForKey(mWorkingCopy, boxes[i].key)));
    }
    connect(mForm->okButton, &QPushButton::clicked, this, [this] { done(kPreferencesOK); });
    // Escape also ends with 0, the value of QDialog::Rejected, and so answers like Cancel.
    connect(mForm->cancelButton, &QPushButton::clicked, this, [this] { done(0); });
}

CPFPreferencesDialog::~CPFPreferencesDialog()
{
    CFRelease(mWorkingCopy);
}

CFDictionaryRef CPFPreferencesDialog::CopyAnswer() const
{
    CFMutableDictionaryRef answer = CreateDictionary();
    const bool bOK = result() == kPreferencesOK;
    SetNumberForKey(answer, kAnswerButtonKey, bOK ? kPreferencesOK : 0);
    if (bOK)
    {
        // Starting from the whole working copy carries over keys that have no box.
        CFMutableDictionaryRef edited = CreateDictionary();
        MergeInto(edited, mWorkingCopy);
        // Visibility is asked relative to the dialog, since the dialog itself is off screen once
        // it has ended and isVisible() would then be false for each box.
        for (const SBox& box : mBoxes)
        {
            // A hidden box has nothing to say about its key: it keeps its value.
            if (!box.box->isVisibleTo(this))
                continue;
            CFStringRef key = CreateString(box.key);
            CFDictionarySetValue(edited, key, box.box->isChecked() ? kCFBooleanTrue : kCFBooleanFalse);
            CFRelease(key);
        }
        CFStringRef key = CreateString(kPreferencesWorkingCopyKey);
        CFDictionarySetValue(answer, key, edited);
        CFRelease(key);
        CFRelease(edited);
    }
    return answer;
}
}  // namespace CPF
