/*
 * Builds the about box from a request and answers with a fixed button number. The constructor sets
 * up and localises the form, writes the request's values into the labels, then fills the
 * placeholders and loads the icon.
 */
#include "CPFAboutBoxDialog.h"

#include <QPixmap>
#include <utility>

#include "CPFDialogRequests.h"
#include "CPFPropertyListFile.h"
#include "ui_AboutBox.h"

namespace CPF
{
CPFAboutBoxDialog::CPFAboutBoxDialog(CFDictionaryRef request) : CPFProgramDialog(request)
{
    // The form object is just a set of pointers; the widgets belong to the dialog and outlive this
    // local.
    Ui::AboutBox form;
    form.setupUi(this);
    LocalizeForm();
    // The versions and the copyright are the request's data, not texts of the form.
    const std::pair<QLabel*, const char*> values[] = {
        {form.pluginVersionField, kAboutPluginVersionKey},
        {form.frameworkVersionField, kAboutFrameworkVersionKey},
        {form.interfaceVersionField, kAboutInterfaceVersionKey},
        {form.copyrightField, kAboutCopyrightKey},
    };
    for (const auto& [field, key] : values)
        field->setText(QStringOf(ValueForKey(request, key)));
    std::string iconPath;
    std::string first = form.firstLine->text().toStdString();
    (void)FillInPlaceholders(Context().Placeholders(), &first, &iconPath, nullptr);
    form.firstLine->setText(QString::fromStdString(first));
    form.hostAppField->setText(Context().Filled(form.hostAppField->text()));
    setWindowTitle(Context().Filled(windowTitle()));
    QPixmap image;
    // The path stays empty for a product without an icon, and a file that does not load leaves the
    // label as the form made it. A 128 by 32 image is shown at 64 by 16.
    if (!iconPath.empty() && image.load(QString::fromStdString(iconPath)))
        form.fontManagerIcon->setPixmap(image.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    connect(form.okButton, &QPushButton::clicked, this, [this] { done(1); });
}

CFDictionaryRef CPFAboutBoxDialog::CopyAnswer() const
{
    CFMutableDictionaryRef answer = CreateDictionary();
    // The button is 1 however the box was closed.
    SetNumberForKey(answer, kAnswerButtonKey, 1);
    return answer;
}
}  // namespace CPF
