/*
 * Serves two lists of fonts, restricted and missing, with one dialog class and a form for each.
 * The constructor picks the form and the request key by the list value, keeps the table in mTable
 * and shares the rest of the setup, down to one row for each record. OK sets mTag, which
 * CopyAnswer reports.
 */
#include "CPFFontListDialog.h"

#include <QLabel>
#include <QPushButton>

#include "CPFDialogRequests.h"
#include "CPFPropertyListFile.h"
#include "ui_MissingFonts.h"
#include "ui_RestrictedFonts.h"

namespace CPF
{
namespace
{
struct SListForm
{
    const char* column;  // the identifier of the table's one column
    const char* fontsKey;
};

// Indexed by the EList value, so the rows have to stay in the order of its enumerators.
const SListForm kForms[] = {
    {"restrictedFontName", kRestrictedFontsKey},
    {"missingFontName", kMissingFontNamesKey},
};
}  // namespace

CPFFontListDialog::CPFFontListDialog(CFDictionaryRef request, EList list) : CPFProgramDialog(request)
{
    const SListForm& form = kForms[list];
    QPushButton* ok = nullptr;
    QLabel* explanation = nullptr;
    // The Ui objects end with their block, so the widgets needed later are taken out of them
    // first; the widgets themselves belong to the dialog. The explanation stays null for missing
    // fonts.
    if (list == kRestrictedFonts)
    {
        Ui::RestrictedFonts restricted;
        restricted.setupUi(this);
        mTable = restricted.restrictedFontsTable;
        explanation = restricted.explainationText;
        ok = restricted.okButton;
    }
    else
    {
        Ui::MissingFonts missing;
        missing.setupUi(this);
        mTable = missing.missingFontsTable;
        ok = missing.okButton;
    }
    mTable->horizontalHeaderItem(0)->setData(Qt::UserRole, QString(form.column));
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
        // The rows have to exist before setItem can place an item in them.
        mTable->setRowCount(static_cast<int>(CFArrayGetCount(records)));
        for (CFIndex row = 0; row < CFArrayGetCount(records); ++row)
        {
            CFTypeRef record = CFArrayGetValueAtIndex(records, row);
            // A record that is not a dictionary keeps its row, with empty text, so row n still
            // stands for record n.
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
