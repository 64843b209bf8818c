/*
 * Shows progress from a content dictionary that grows by merging. The constructor fills mContent
 * from the request, and an update message merges its keys into it before ShowContent redraws
 * everything from the result. The window is shown from ApplyMessage alone, when an update finds
 * the delay exceeded; a hide message ends the dialog whether or not it was ever on screen.
 */
#include "CPFProgressDialog.h"

#include <QPixmap>

#include "CPFDialogRequests.h"
#include "CPFPropertyListFile.h"
#include "ui_Progress.h"

namespace CPF
{
CPFProgressDialog::CPFProgressDialog(CFDictionaryRef request) : CPFProgramDialog(request), mContent(CreateDictionary())
{
    Ui::Progress form;
    form.setupUi(this);
    QLabel* icon = form.fontManagerIcon;
    mHeader = form.headerField;
    mText = form.progressField;
    // Busy (the form gives it no maximum) until the content gives one.
    mIndicator = form.progressIndicator;
    resize(420, height());
    LocalizeForm();
    setWindowTitle(Context().Filled(windowTitle()));
    std::string iconPath;
    (void)FillInPlaceholders(Context().Placeholders(), nullptr, &iconPath, nullptr);
    QPixmap image;
    // An empty path or an image that fails to load leaves the label as the form made it. The ratio
    // is kept, so a 96 by 48 image becomes 48 by 24.
    if (!iconPath.empty() && image.load(QString::fromStdString(iconPath)))
        icon->setPixmap(image.scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation));

    CFTypeRef content = ValueForKey(request, kProgressContentKey);
    if (content != nullptr && CFGetTypeID(content) == CFDictionaryGetTypeID())
        MergeInto(mContent, static_cast<CFDictionaryRef>(content));
    // The delay runs from construction. It is read through mElapsedMs, which SetClock can replace.
    mSince.start();
    mElapsedMs = [this] { return mSince.elapsed(); };
    ShowContent();
}

CPFProgressDialog::~CPFProgressDialog()
{
    CFRelease(mContent);
}

void CPFProgressDialog::ShowContent()
{
    mHeader->setText(Context().Filled(TextOf(ValueForKey(mContent, "Header"))));
    mText->setText(TextOf(ValueForKey(mContent, "Text")));
    bool bValue = false;
    bool bMaximum = false;
    const int value = TextOf(ValueForKey(mContent, "Value")).toInt(&bValue);
    const int maximum = TextOf(ValueForKey(mContent, "Maximum")).toInt(&bMaximum);
    // Without a positive maximum the indicator keeps its current range, and a value alone changes
    // nothing. A maximum of 40 without a readable value shows 0 of 40.
    if (bMaximum && maximum > 0)
    {
        mIndicator->setRange(0, maximum);
        mIndicator->setValue(bValue ? value : 0);
    }
}

void CPFProgressDialog::ApplyMessage(CFDictionaryRef message)
{
    const std::string kind = StdString(ValueForKey(message, kRequestDialogKey));
    if (kind == kMessageHideProgress)
    {
        done(0);
        return;
    }
    if (kind != kMessageUpdateProgress)
    {
        CPFProgramDialog::ApplyMessage(message);
        return;
    }
    CFTypeRef content = ValueForKey(message, kProgressContentKey);
    // An update may carry just what changed: one with only "Value" keeps the earlier header, text
    // and maximum.
    if (content != nullptr && CFGetTypeID(content) == CFDictionaryGetTypeID())
        MergeInto(mContent, static_cast<CFDictionaryRef>(content));
    ShowContent();
    // No timer shows the window, so work that sends no update after the delay stays unseen. An
    // elapsed time equal to the delay is still too early.
    if (!isVisible() && mElapsedMs() > kProgressShowDelayMs)
    {
        show();
        raise();
        activateWindow();
    }
}

CFDictionaryRef CPFProgressDialog::CopyAnswer() const
{
    // There is nothing to report, but the caller still gets a dictionary to release.
    return CreateDictionary();
}
}  // namespace CPF
