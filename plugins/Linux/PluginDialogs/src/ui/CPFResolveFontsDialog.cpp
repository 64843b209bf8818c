#include "CPFResolveFontsDialog.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "CPFDialogRequests.h"
#include "CPFPropertyListFile.h"

namespace CPF
{
namespace
{
// The candidate table's columns, in their order.
enum EColumn
{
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
const char* const kColumnTitles[kColumnCount] = {"Name", "Foundry", "Type", "Outlines", "Workgroup", ""};

const char* const kGlyphSeal12Key = "GlyphSeal_1.2_Checksum";

bool IsGivenAndNotZero(CFDictionaryRef record, const char* key)
{
    CFTypeRef value = ValueForKey(record, key);
    return value != nullptr && TextOf(value) != "0";
}

QLabel* Field(QWidget* parent, const char* name)
{
    QLabel* label = new QLabel(parent);
    label->setObjectName(name);
    return label;
}

QPushButton* Button(QWidget* parent, const char* name, const char* text)
{
    QPushButton* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}
}  // namespace

EIdentificationVersion IdentificationVersion(CFDictionaryRef problemFont)
{
    // A 1.2 checksum of any text, an empty one too, makes the record 1.1 data.
    if (ValueForKey(problemFont, kGlyphSeal12Key) != nullptr)
        return kIdentification_1_1;
    if (IsGivenAndNotZero(problemFont, "OutlineFileSize") || IsGivenAndNotZero(problemFont, "KerningChecksum"))
        return kIdentification_1_0;
    return kIdentification_1_1;
}

QString FontLocationText(CFDictionaryRef candidate)
{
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
    setObjectName("ResolveFonts");
    CFTypeRef fonts = ValueForKey(request, kResolveProblemFontsKey);
    if (fonts != nullptr && CFGetTypeID(fonts) == CFArrayGetTypeID())
        for (CFIndex i = 0; i < CFArrayGetCount(static_cast<CFArrayRef>(fonts)); ++i)
        {
            CFTypeRef font = CFArrayGetValueAtIndex(static_cast<CFArrayRef>(fonts), i);
            if (font == nullptr || CFGetTypeID(font) != CFDictionaryGetTypeID())
                continue;
            CFRetain(font);
            mFonts.push_back(static_cast<CFDictionaryRef>(font));
        }
    mMatches.assign(mFonts.size(), kResolveNoMatch);

    QVBoxLayout* layout = new QVBoxLayout(this);
    mHeader = Field(this, "headerField");
    mHeader->setWordWrap(true);
    layout->addWidget(mHeader);
    QGridLayout* fields = new QGridLayout();
    mChecksumTitle = Field(this, "checksumTitleField");
    mChecksumValue = Field(this, "checksumValueField");
    mOutlineSizeTitle = Field(this, "outlineFileSizeTitleField");
    mOutlineSizeValue = Field(this, "outlineFileSizeValueField");
    mLocationTitle = Field(this, "locationTitleField");
    mLocationTitle->setText("Location:");
    mLocationValue = Field(this, "locationValueField");
    QLabel* nameTitle = new QLabel("Name:", this);
    QLabel* nameValue = Field(this, "postScriptNameField");
    fields->addWidget(nameTitle, 0, 0);
    fields->addWidget(nameValue, 0, 1);
    fields->addWidget(mChecksumTitle, 1, 0);
    fields->addWidget(mChecksumValue, 1, 1);
    fields->addWidget(mOutlineSizeTitle, 2, 0);
    fields->addWidget(mOutlineSizeValue, 2, 1);
    fields->addWidget(mLocationTitle, 3, 0);
    fields->addWidget(mLocationValue, 3, 1);
    layout->addLayout(fields);

    mTable = new QTableWidget(0, kColumnCount, this);
    mTable->setObjectName("replacementsTable");
    mTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    mTable->setSelectionMode(QAbstractItemView::SingleSelection);
    mTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mTable->verticalHeader()->hide();
    for (int column = 0; column < kColumnCount; ++column)
    {
        QTableWidgetItem* header = new QTableWidgetItem(kColumnTitles[column]);
        header->setData(Qt::UserRole, QString(kColumnIDs[column]));
        mTable->setHorizontalHeaderItem(column, header);
    }
    mTable->horizontalHeader()->setStretchLastSection(true);
    layout->addWidget(mTable);

    QHBoxLayout* buttons = new QHBoxLayout();
    mCancel = Button(this, "cancelButton", "Cancel");
    mSkip = Button(this, "skipButton", "Skip");
    mPrevious = Button(this, "prevButton", "<< Previous");
    mNext = Button(this, "nextButton", "Next >>");
    mNext->setDefault(true);
    buttons->addWidget(mCancel);
    buttons->addStretch();
    buttons->addWidget(mSkip);
    buttons->addWidget(mPrevious);
    buttons->addWidget(mNext);
    layout->addLayout(buttons);
    // The pop-up the first-responder hook is handed; never on screen.
    QComboBox* hiddenMenu = new QComboBox(this);
    hiddenMenu->setObjectName("hiddenMenu");
    hiddenMenu->hide();
    LocalizeForm();
    InstallFirstResponderHook(mTable, hiddenMenu, CPFFirstResponderHook::kFocusAtOnce);
    // Wide enough for every column of the candidates.
    resize(760, 440);

    connect(mNext, &QPushButton::clicked, this, [this] { Next(true); });
    connect(mSkip, &QPushButton::clicked, this, [this] { Next(false); });
    connect(mPrevious, &QPushButton::clicked, this, [this] { Previous(); });
    connect(mCancel, &QPushButton::clicked, this, [this] { Cancel(); });
    connect(mTable, &QTableWidget::cellDoubleClicked, this, [this] { Next(true); });
    connect(mTable, &QTableWidget::itemSelectionChanged, this, [this] { UpdateWindow(); });

    const int count = static_cast<int>(mFonts.size());
    for (QPushButton* button : {mSkip, mNext, mPrevious})
        button->setEnabled(count > 0);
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
    const QSignalBlocker quiet(mTable);
    mTable->setRowCount(0);
    CFArrayRef candidates = Candidates(mCurrent);
    const bool bVersion10 = mCurrent < static_cast<int>(mFonts.size()) &&
                            IdentificationVersion(mFonts[static_cast<size_t>(mCurrent)]) == kIdentification_1_0;
    // The rows keep the order of "PossibleReplacements": a row is an index into it.
    const CFIndex count = candidates != nullptr ? CFArrayGetCount(candidates) : 0;
    mTable->setRowCount(static_cast<int>(count));
    for (CFIndex row = 0; row < count; ++row)
    {
        CFTypeRef value = CFArrayGetValueAtIndex(candidates, row);
        CFDictionaryRef candidate = value != nullptr && CFGetTypeID(value) == CFDictionaryGetTypeID()
                                        ? static_cast<CFDictionaryRef>(value)
                                        : nullptr;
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
    if (count > 0)
        mTable->selectRow(chosen >= 0 && chosen < count ? chosen : 0);
    UpdateWindow();
}

void CPFResolveFontsDialog::UpdateWindow()
{
    const int count = static_cast<int>(mFonts.size());
    if (count == 0)
        return;
    CFDictionaryRef font = mFonts[static_cast<size_t>(mCurrent)];
    const bool bRowSelected = !mTable->selectionModel()->selectedRows().isEmpty();
    mPrevious->setEnabled(mCurrent > 0);
    mNext->setText(Context().Localized(mCurrent == count - 1 ? "Done" : "Next >>"));
    mNext->setEnabled(bRowSelected || mTable->rowCount() == 0);

    findChild<QLabel*>("postScriptNameField")->setText(TextOf(ValueForKey(font, "PostScriptName")));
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
    if (!bStore)
        match = kResolveNoMatch;
    else if (!rows.isEmpty())
        match = rows.front().row();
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
    --mCurrent;
    FillCandidates();
}

void CPFResolveFontsDialog::Cancel()
{
    mMatches.assign(mFonts.size(), kResolveNoMatch);
    QDialog::reject();
}

void CPFResolveFontsDialog::reject()
{
    Cancel();
}

CFDictionaryRef CPFResolveFontsDialog::CopyAnswer() const
{
    CFMutableDictionaryRef answer = CreateDictionary();
    CFMutableArrayRef matches = CFArrayCreateMutable(kCFAllocatorDefault, 0, &kCFTypeArrayCallBacks);
    for (const int match : mMatches)
    {
        const SInt32 index = match;
        CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt32Type, &index);
        CFArrayAppendValue(matches, number);
        CFRelease(number);
    }
    CFStringRef key = CreateString(kResolveMatchesKey);
    CFDictionarySetValue(answer, key, matches);
    CFRelease(key);
    CFRelease(matches);
    return answer;
}
}  // namespace CPF
