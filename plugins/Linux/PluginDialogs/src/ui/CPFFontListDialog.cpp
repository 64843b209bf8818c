#include "CPFFontListDialog.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "CPFDialogRequests.h"
#include "CPFPropertyListFile.h"

namespace CPF
{
namespace
{
struct SListForm
{
    const char* name;
    const char* title;
    const char* explanation;  // null: none
    const char* table;
    const char* column;
    const char* fontsKey;
};

const SListForm kForms[] = {
    {"RestrictedFonts", "[FONT_MANAGER]: Restricted Fonts",
     "These fonts of the document may not be activated by [FONT_MANAGER] in [host app].", "restrictedFontsTable",
     "restrictedFontName", kRestrictedFontsKey},
    {"MissingFonts", "[FONT_MANAGER]: Missing Fonts in [host app]", nullptr, "missingFontsTable", "missingFontName",
     kMissingFontNamesKey},
};
}  // namespace

CPFFontListDialog::CPFFontListDialog(CFDictionaryRef request, EList list) : CPFProgramDialog(request)
{
    const SListForm& form = kForms[list];
    setObjectName(form.name);
    setWindowTitle(form.title);
    QVBoxLayout* layout = new QVBoxLayout(this);
    QLabel* explanation = nullptr;
    if (form.explanation != nullptr)
    {
        explanation = new QLabel(form.explanation, this);
        explanation->setObjectName("explainationText");
        explanation->setWordWrap(true);
        layout->addWidget(explanation);
    }
    mTable = new QTableWidget(0, 1, this);
    mTable->setObjectName(form.table);
    QTableWidgetItem* header = new QTableWidgetItem("Font");
    header->setData(Qt::UserRole, QString(form.column));
    mTable->setHorizontalHeaderItem(0, header);
    mTable->horizontalHeader()->setStretchLastSection(true);
    mTable->verticalHeader()->hide();
    mTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    layout->addWidget(mTable);
    QHBoxLayout* buttons = new QHBoxLayout();
    buttons->addStretch();
    QPushButton* ok = new QPushButton("OK", this);
    ok->setObjectName("okButton");
    ok->setDefault(true);
    buttons->addWidget(ok);
    layout->addLayout(buttons);
    LocalizeForm();
    if (list == kRestrictedFonts)
        InstallFirstResponderHook(mTable, nullptr, CPFFirstResponderHook::kLeaveFocus);
    setWindowTitle(Context().Filled(windowTitle()));
    if (explanation != nullptr)
        explanation->setText(Context().Filled(explanation->text()));
    connect(ok, &QPushButton::clicked, this,
            [this]
            {
                mTag = 1;
                accept();
            });

    CFTypeRef fonts = ValueForKey(request, form.fontsKey);
    if (fonts != nullptr && CFGetTypeID(fonts) == CFArrayGetTypeID())
    {
        CFArrayRef records = static_cast<CFArrayRef>(fonts);
        mTable->setRowCount(static_cast<int>(CFArrayGetCount(records)));
        for (CFIndex row = 0; row < CFArrayGetCount(records); ++row)
        {
            CFTypeRef record = CFArrayGetValueAtIndex(records, row);
            const bool bRecord = record != nullptr && CFGetTypeID(record) == CFDictionaryGetTypeID();
            mTable->setItem(
                static_cast<int>(row), 0,
                new QTableWidgetItem(
                    bRecord ? TextOf(ValueForKey(static_cast<CFDictionaryRef>(record), "PostScriptName")) : QString()));
        }
        if (mTable->rowCount() > 0)
            mTable->selectRow(0);
    }
}

CFDictionaryRef CPFFontListDialog::CopyAnswer() const
{
    CFMutableDictionaryRef answer = CreateDictionary();
    SetNumberForKey(answer, kAnswerButtonKey, mTag);
    return answer;
}
}  // namespace CPF
