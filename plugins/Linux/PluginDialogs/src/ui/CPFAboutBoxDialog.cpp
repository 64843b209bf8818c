#include "CPFAboutBoxDialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "CPFDialogRequests.h"
#include "CPFPropertyListFile.h"

namespace CPF
{
CPFAboutBoxDialog::CPFAboutBoxDialog(CFDictionaryRef request) : CPFProgramDialog(request)
{
    setObjectName("AboutBox");
    setWindowTitle("About the [FONT_MANAGER] Plug-in");
    QGridLayout* layout = new QGridLayout(this);
    QLabel* icon = new QLabel(this);
    icon->setObjectName("fontManagerIcon");
    layout->addWidget(icon, 0, 0, 3, 1);
    QLabel* firstLine = new QLabel("[FONT_MANAGER] Plug-in", this);
    firstLine->setObjectName("firstLine");
    QLabel* hostApp = new QLabel("for [host app]", this);
    hostApp->setObjectName("hostAppField");
    layout->addWidget(firstLine, 0, 1, 1, 2);
    layout->addWidget(hostApp, 1, 1, 1, 2);
    const struct
    {
        const char* title;
        const char* name;
        const char* key;
    } versions[] = {
        {"Plug-in version:", "pluginVersionField", kAboutPluginVersionKey},
        {"Framework version:", "frameworkVersionField", kAboutFrameworkVersionKey},
        {"Interface version:", "interfaceVersionField", kAboutInterfaceVersionKey},
    };
    int row = 2;
    for (const auto& v : versions)
    {
        layout->addWidget(new QLabel(v.title, this), row, 1);
        QLabel* value = new QLabel(QStringOf(ValueForKey(request, v.key)), this);
        value->setObjectName(v.name);
        layout->addWidget(value, row++, 2);
    }
    QLabel* copyright = new QLabel(QStringOf(ValueForKey(request, kAboutCopyrightKey)), this);
    copyright->setObjectName("copyrightField");
    layout->addWidget(copyright, row++, 1, 1, 2);
    QPushButton* ok = new QPushButton("OK", this);
    ok->setObjectName("okButton");
    ok->setDefault(true);
    layout->addWidget(ok, row, 2, Qt::AlignRight);
    LocalizeForm();
    std::string iconPath;
    std::string first = firstLine->text().toStdString();
    (void)FillInPlaceholders(Context().Placeholders(), &first, &iconPath, nullptr);
    firstLine->setText(QString::fromStdString(first));
    hostApp->setText(Context().Filled(hostApp->text()));
    setWindowTitle(Context().Filled(windowTitle()));
    QPixmap image;
    if (!iconPath.empty() && image.load(QString::fromStdString(iconPath)))
        icon->setPixmap(image.scaled(64, 64, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    connect(ok, &QPushButton::clicked, this, [this] { done(1); });
}

CFDictionaryRef CPFAboutBoxDialog::CopyAnswer() const
{
    CFMutableDictionaryRef answer = CreateDictionary();
    SetNumberForKey(answer, kAnswerButtonKey, 1);
    return answer;
}
}  // namespace CPF
