/*
 * Leads the user through the problem fonts one at a time and collects, for each, the row of the
 * chosen replacement candidate. mFonts and mMatches run in parallel and mCurrent indexes both.
 * Next and Previous move mCurrent and call FillCandidates, which rebuilds the table and ends in
 * UpdateWindow; a change of selection calls UpdateWindow alone. The identification version of the
 * current font decides which checksum and columns are shown. CopyAnswer turns mMatches into the
 * answer.
 */
#include "CPFResolveFontsDialog.h"

#include "CPFDialogRequests.h"
#include "CPFPropertyListFile.h"
#include "ui_ResolveFonts.h"

namespace CPF
{
namespace
{
// The candidate table's columns, in their order.
enum EColumn
{
    // This order is shared by kColumnIDs, the cells array in FillCandidates and the form's table,
    // so a new column has to go into the same place in each, with kColumnCount kept last.
    kColumn_PostScriptName,
    kColumn_Foundry,
    kColumn_Type,
    kColumn_Outlines,
    kColumn_Workgroup,
    kColumn_GlyphSeal,
    kColumnCount
};

const char* const kColumnIDs[kColumnCount] = {"postscriptName", "foundry",   "type",
                                              "outlines",       "workgroup", "glyphseal"};
const char* const kGlyphSeal12Key = "GlyphSeal_1.2_Checksum";

bool IsGivenAndNotZero(CFDictionaryRef record, const char* key)
{
    CFTypeRef value = ValueForKey(record, key);
    // Just the exact text "0" counts as zero; an empty text that is present passes as given.
    return value != nullptr && TextOf(value) != "0";
}
}  // namespace

EIdentificationVersion IdentificationVersion(CFDictionaryRef problemFont)
{
    // A 1.2 checksum of any text, an empty one too, makes the record 1.1 data.
    if (ValueForKey(problemFont, kGlyphSeal12Key) != nullptr)
        return kIdentification_1_1;
    // Either old value is enough: a record with an "OutlineFileSize" of 48213 and no 1.2 checksum
    // is 1.0, while one with both values "0" or absent is 1.1.
    if (IsGivenAndNotZero(problemFont, "OutlineFileSize") || IsGivenAndNotZero(problemFont, "KerningChecksum"))
        return kIdentification_1_0;
    return kIdentification_1_1;
}

QString FontLocationText(CFDictionaryRef candidate)
{
    // The vault flag is tested first, so a candidate with "IsVault" 1 and "WorkgroupType" 8 shows
    // "Vault".
    if (TextOf(ValueForKey(candidate, "IsVault")) == "1")
        return "Vault";
    const QString type = TextOf(ValueForKey(candidate, "WorkgroupType"));
    if (type == "8")
        return "Google";
    if (type == "9")
        return "Typekit";
    return TextOf(ValueForKey(candidate, "Path"));
}

CPFResolveFontsDialog::CPFResolveFontsDialog(CFDictionaryRef request) : CPFProgramDialog(request)
{
    CFTypeRef fonts = ValueForKey(request, kResolveProblemFontsKey);
    if (fonts != nullptr && CFGetTypeID(fonts) == CFArrayGetTypeID())
        for (CFIndex i = 0; i < CFArrayGetCount(static_cast<CFArrayRef>(fonts)); ++i)
        {
            CFTypeRef font = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(fonts), i);
            if (font == nullptr || CFGetTypeID(font) != CFDictionaryGetTypeID())
                continue;
            // The records are used for as long as the dialog lives, so each one kept is retained
            // here and released in the destructor.
            CFRetain(font);
            mFonts.push_back(static_cast<CFDictionaryRef>(font));
        }
    // One entry per font kept, so that a font the user never reaches is answered as having no
    // match.
    mMatches.assign(mFonts.size(), kResolveNoMatch);

    Ui::ResolveFonts form;
    form.setupUi(this);
    mHeader = form.headerField;
    mChecksumTitle = form.checksumTitleField;
    mChecksumValue = form.checksumValueField;
    mOutlineSizeTitle = form.outlineFileSizeTitleField;
    mOutlineSizeValue = form.outlineFileSizeValueField;
    mLocationTitle = form.locationTitleField;
    mLocationValue = form.locationValueField;
    mPostScriptName = form.postScriptNameField;
    mTable = form.replacementsTable;
    mSkip = form.skipButton;
    mPrevious = form.prevButton;
    mNext = form.nextButton;
    mCancel = form.cancelButton;
    // The ID stays with the header item when its text is translated or replaced. The form must
    // supply a header item for each column, since it is used without a null test here and in
    // UpdateWindow.
    for (int column = 0; column < kColumnCount; ++column)
        mTable->horizontalHeaderItem(column)->setData(Qt::UserRole, QString(kColumnIDs[column]));
    // This has to precede the texts set below, which come already translated from the context and
    // would otherwise be looked up a second time.
    LocalizeForm();
    InstallFirstResponderHook(mTable, form.hiddenMenu, CPFFirstResponderHook::kFocusAtOnce);

    connect(mNext, &QPushButton::clicked, this, [this] { Next(true); });
    connect(mSkip, &QPushButton::clicked, this, [this] { Next(false); });
    connect(mPrevious, &QPushButton::clicked, this, [this] { Previous(); });
    connect(mCancel, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(mTable, &QTableWidget::cellDoubleClicked, this, [this] { Next(true); });
    connect(mTable, &QTableWidget::itemSelectionChanged, this, [this] { UpdateWindow(); });

    const int count = static_cast<int>(mFonts.size());
    // With no fonts only Cancel is left to end the dialog.
    for (QPushButton* button : {mSkip, mNext, mPrevious})
        button->setEnabled(count > 0);
    // The count goes in after the lookup, because the table is asked with "%d" still in the text.
    mHeader->setText(Context()
                         .Localized("The original version of %d of the fonts in the current document cannot be found "
                                    "in the [FONT_MANAGER_MODIFIER] database.")
                         .replace("%d", QString::number(count)));
    FillCandidates();
}

CPFResolveFontsDialog::~CPFResolveFontsDialog()
{
    for (CFDictionaryRef font : mFonts)
        CFRelease(font);
}

// The array belongs to the font's record, so the caller must not release it. Null stands for an
// index out of range as well as for a record without an array of candidates.
CFArrayRef CPFResolveFontsDialog::Candidates(int font) const
{
    if (font < 0 || font >= static_cast<int>(mFonts.size()))
        return nullptr;
    CFTypeRef candidates = ValueForKey(mFonts[static_cast<size_t>(font)], "PossibleReplacements");
    return candidates != nullptr && CFGetTypeID(candidates) == CFArrayGetTypeID() ? static_cast<CFArrayRef>(candidates)
                                                                                  : nullptr;
}

void CPFResolveFontsDialog::FillCandidates()
{
    // Clearing and selecting rows would emit itemSelectionChanged and run UpdateWindow on a
    // half-built table. The signals are held back, and UpdateWindow is called once at the end
    // instead.
    const QSignalBlocker quiet(mTable);
    mTable->setRowCount(0);
    CFArrayRef candidates = Candidates(mCurrent);
    // The size test comes first because with an empty mFonts there is no record to index.
    const bool bVersion10 = mCurrent < static_cast<int>(mFonts.size()) &&
                            IdentificationVersion(mFonts[static_cast<size_t>(mCurrent)]) == kIdentification_1_0;
    // The rows keep the order of "PossibleReplacements": a row is an index into it.
    const CFIndex count = candidates != nullptr ? CFArrayGetCount(candidates) : 0;
    mTable->setRowCount(static_cast<int>(count));
    for (CFIndex row = 0; row < count; ++row)
    {
        CFTypeRef value = CFArrayGetValueAtIndex(candidates, row);
        // An entry that is not a dictionary still takes up a row; leaving it out would shift the
        // later rows away from their index in the array.
        CFDictionaryRef candidate = value != nullptr && CFGetTypeID(value) == CFDictionaryGetTypeID()
                                        ? static_cast<CFDictionaryRef>(value)
                                        : nullptr;
        // The last cell follows the version of the problem font, not of the candidate, so that the
        // column can be compared with the checksum shown for the font.
        const QString cells[kColumnCount] = {
            TextOf(ValueForKey(candidate, "PostScriptName")),
            TextOf(ValueForKey(candidate, "Foundry")),
            TextOf(ValueForKey(candidate, "FontKind")),
            TextOf(ValueForKey(candidate, "OutlineFileSize")),
            FontLocationText(candidate),
            TextOf(ValueForKey(candidate, bVersion10 ? "KerningChecksum" : "Checksum")),
        };
        for (int column = 0; column < kColumnCount; ++column)
            mTable->setItem(static_cast<int>(row), column, new QTableWidgetItem(cells[column]));
    }
    // Back at a font, its earlier choice is selected again.
    const int chosen = mCurrent < static_cast<int>(mMatches.size()) ? mMatches[static_cast<size_t>(mCurrent)] : -1;
    // With three candidates a stored 2 selects the last row again; a stored value outside 0 to
    // count - 1 falls back to the first row.
    if (count > 0)
        mTable->selectRow(chosen >= 0 && chosen < count ? chosen : 0);
    UpdateWindow();
}

void CPFResolveFontsDialog::UpdateWindow()
{
    // Without fonts mCurrent points at nothing, and the form's own texts and title stay.
    const int count = static_cast<int>(mFonts.size());
    if (count == 0)
        return;
    CFDictionaryRef font = mFonts[static_cast<size_t>(mCurrent)];
    const bool bRowSelected = !mTable->selectionModel()->selectedRows().isEmpty();
    mPrevious->setEnabled(mCurrent > 0);
    mNext->setText(Context().Localized(mCurrent == count - 1 ? "Done" : "Next >>"));
    // While there are candidates one must be selected to go on; a font without any can be passed
    // with an empty table.
    mNext->setEnabled(bRowSelected || mTable->rowCount() == 0);

    mPostScriptName->setText(TextOf(ValueForKey(font, "PostScriptName")));
    const bool bVersion10 = IdentificationVersion(font) == kIdentification_1_0;
    mChecksumTitle->setText(
        Context().Localized(bVersion10 ? "ChecksumField_GlyphSeal10" : "ChecksumField_GlyphSeal11"));
    mChecksumValue->setText(TextOf(ValueForKey(font, bVersion10 ? "KerningChecksum" : "Checksum")));
    if (bVersion10)
    {
        mOutlineSizeTitle->setText(Context().Localized("Outlines:"));
        mOutlineSizeValue->setText(TextOf(ValueForKey(font, "OutlineFileSize")));
        mTable->horizontalHeaderItem(kColumn_Outlines)->setText(Context().Localized("Outlines"));
        mTable->setColumnHidden(kColumn_Outlines, false);
    }
    else
    {
        mOutlineSizeTitle->setText(QString());
        mOutlineSizeValue->setText(" ");
        mTable->setColumnHidden(kColumn_Outlines, true);
    }
    // The Lumera plug-ins have no libraries: the location shows beside the
    // table instead of in a column.
    const bool bLumera = Context().Placeholders().fontManager == "TressoryLumeraPlugin";
    // Hiding the column does not empty it: the location text below is read from this same cell.
    // FillCandidates sets each cell before it calls this method, so the item exists for a selected
    // row.
    mTable->setColumnHidden(kColumn_Workgroup, bLumera);
    mLocationTitle->setVisible(bLumera);
    mLocationValue->setVisible(bLumera);
    if (!bLumera)
        mTable->horizontalHeaderItem(kColumn_Workgroup)->setText(Context().Localized("Workgroup"));
    const QModelIndexList rows = mTable->selectionModel()->selectedRows();
    mLocationValue->setText(rows.isEmpty() ? QString() : mTable->item(rows.front().row(), kColumn_Workgroup)->text());
    mTable->horizontalHeaderItem(kColumn_GlyphSeal)
        ->setText(Context().Localized(bVersion10 ? "ChecksumColumn_GlyphSeal10" : "ChecksumColumn_GlyphSeal11"));

    QString title = Context().Localized("Missing Original Version (%d of %d)");
    // Each replacement takes the first "%d" left, so the translation must keep both, the position
    // before the total. At the second of five fonts the title ends in "(2 of 5)".
    title.replace(title.indexOf("%d"), 2, QString::number(mCurrent + 1));
    title.replace(title.indexOf("%d"), 2, QString::number(count));
    setWindowTitle(title);
}

void CPFResolveFontsDialog::Next(bool bStore)
{
    if (mFonts.empty())
        return;
    int& match = mMatches[static_cast<size_t>(mCurrent)];
    const QModelIndexList rows = mTable->selectionModel()->selectedRows();
    // Skipping wipes a choice made on an earlier visit. Storing without a selected row, as with an
    // empty table, leaves the entry as it was.
    if (!bStore)
        match = kResolveNoMatch;
    else if (!rows.isEmpty())
        match = rows.front().row();
    // The match is stored before this test, so the choice for the last font is in mMatches when
    // the dialog is accepted.
    if (mCurrent == static_cast<int>(mFonts.size()) - 1)
    {
        accept();
        return;
    }
    ++mCurrent;
    FillCandidates();
}

void CPFResolveFontsDialog::Previous()
{
    if (mCurrent == 0)
        return;
    // The row selected now is not stored on the way back; only Next(true) records a choice.
    --mCurrent;
    FillCandidates();
}

void CPFResolveFontsDialog::Cancel()
{
    // Choices already made are dropped, so the answer still has one entry per font but names no
    // replacement.
    mMatches.assign(mFonts.size(), kResolveNoMatch);
    // The base class is named explicitly: the override below calls Cancel, and a plain reject()
    // would loop between the two.
    QDialog::reject();
}

void CPFResolveFontsDialog::reject()
{
    // Escape arrives here rather than at the Cancel button, and must drop the choices in the same
    // way.
    Cancel();
}

CFDictionaryRef CPFResolveFontsDialog::CopyAnswer() const
{
    CFMutableDictionaryRef answer = CreateDictionary();
    CFMutableArrayRef matches = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    // The entries follow the order of mFonts. If the user takes row 2, skips the second font and
    // takes row 0, the answer is 2, kResolveNoMatch, 0.
    for (const int match : mMatches)
    {
        const SInt32 index = match;
        CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &index);
        CFArrayAppendValue(matches, number);
        // The array holds its own reference to the number, so the one from CFNumberCreate is given
        // up at once.
        CFRelease(number);
    }
    CFStringRef key = CreateString(kResolveMatchesKey);
    CFDictionarySetValue(answer, key, matches);
    CFRelease(key);
    CFRelease(matches);
    return answer;
}
}  // namespace CPF
