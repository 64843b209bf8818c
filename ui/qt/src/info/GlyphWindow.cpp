/*
 * Builds the glyph window's widgets, passes what the user does to the GlyphWindowController and
 * shows the state it gets back. showGlyphWindowWithFonts() is the way in, and its order matters:
 * controller, widgets, localized texts, then the fonts. User actions reach the controller through
 * handlers that drop the call once it is gone or closed, and controlsChanged() copies the
 * controller's controls into the widgets without setting those handlers off. Closing or destroying
 * the window ends the controller if it isn't closed yet.
 */
#include "GlyphWindow.h"

#include <QAction>
#include <QButtonGroup>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "GlyphMatrix.h"

namespace
{
QString Text(const std::string& text)
{
    return QString::fromStdString(text);
}
}  // namespace

GlyphWindow* GlyphWindow::showGlyphWindowWithFonts(const std::vector<std::shared_ptr<GItem>>& items,
                                                   const std::shared_ptr<IGlyphFontCache>& cache,
                                                   const std::shared_ptr<IGlyphWindowHost>& host)
{
    // The window has no parent and deletes itself on close, so the caller must neither delete it
    // after that nor use the pointer any longer.
    auto* window = new GlyphWindow();
    window->mController = GlyphWindowController::controller(window, host);
    // build() takes both grids from the controller, so that has to exist by now; the fonts come
    // last because showing them may call back into the widgets.
    window->build();
    window->localizeWindow();
    window->mController->showGlyphWindowWithFonts(items, cache);
    return window;
}

GlyphWindow::GlyphWindow() : QWidget(nullptr, Qt::Window)
{
    setObjectName("GlyphWindow");
    setAttribute(Qt::WA_DeleteOnClose);
}

// Covers a window destroyed without a close event. After a normal close the controller is already
// closed and isn't told again.
GlyphWindow::~GlyphWindow()
{
    if (mController && !mController->isClosed())
        mController->windowWillClose();
}

void GlyphWindow::localizeWindow()
{
    // Works on the texts build() has set, so it must run after it; mGotoPanel, which gets a pass
    // of its own, doesn't exist earlier either.
    LocalizeNibs::localizeStringsInObject(this);
    for (QObject* more : additionalLocalizationObjects())
        LocalizeNibs::localizeStringsInObject(more);
}

void GlyphWindow::build()
{
    GlyphWindowController& c = *mController;
    setWindowTitle("GlyphWindowTitle");
    auto* layout = new QVBoxLayout(this);

    auto* fonts = new QHBoxLayout();
    mFontPopup = new QComboBox(this);
    mPrevious = new QPushButton(QStringLiteral("\u25C0"), this);
    mPrevious->setToolTip("GlyphWindowPreviousFont");
    mNext = new QPushButton(QStringLiteral("\u25B6"), this);
    mNext->setToolTip("GlyphWindowNextFont");
    mCodePagePopup = new QComboBox(this);
    mGotoButton = new QPushButton("GlyphWindowGoTo", this);
    fonts->addWidget(mFontPopup, 2);
    fonts->addWidget(mPrevious);
    fonts->addWidget(mNext);
    fonts->addWidget(mCodePagePopup, 2);
    fonts->addWidget(mGotoButton);
    layout->addLayout(fonts);

    // Both matrices keep references to the controller and to a grid it hands out, not copies, so
    // those must stay alive as long as the matrices are in use.
    mTopRow = new GlyphMatrix(c, c.topCharacterGlyphMatrix(), true, this);
    mTopRow->setToolTip("GlyphWindowRecentGlyphs");
    mTopRow->fitHeightToRow();
    layout->addWidget(mTopRow);

    mStack = new QStackedWidget(this);
    mGrid = new GlyphMatrix(c, c.glyphMatrix(), false, mStack);
    auto* unavailable = new QWidget(mStack);
    auto* unavailableLayout = new QVBoxLayout(unavailable);
    mUnavailableMessage = new QLabel(unavailable);
    mUnavailableMessage->setAlignment(Qt::AlignCenter);
    mUnavailableMessage->setWordWrap(true);
    mLoading = new QProgressBar(unavailable);
    // An empty range makes the progress bar a busy indicator, with no percentage to keep up to
    // date.
    mLoading->setRange(0, 0);
    unavailableLayout->addStretch();
    unavailableLayout->addWidget(mUnavailableMessage);
    unavailableLayout->addWidget(mLoading);
    unavailableLayout->addStretch();
    // The order sets the page numbers controlsChanged() relies on: 0 is the grid, 1 the message
    // and the progress bar.
    mStack->addWidget(mGrid);
    mStack->addWidget(unavailable);
    layout->addWidget(mStack, 1);

    auto* sizes = new QHBoxLayout();
    sizes->addWidget(new QLabel("GlyphWindowSize", this));
    mSizeCombo = new QComboBox(this);
    mSizeCombo->setEditable(true);
    // The first item has to be the one for automatic size, since controlsChanged() selects index 0
    // in that mode.
    for (const std::string& item : GlyphWindowController::comboBoxItems())
        mSizeCombo->addItem(Text(item));
    mSlider = new QSlider(Qt::Horizontal, this);
    sizes->addWidget(mSizeCombo);
    sizes->addWidget(mSlider, 1);
    layout->addLayout(sizes);

    auto* info = new QHBoxLayout();
    mGlyphName = new QLabel(this);
    mCodepoint = new QLabel(this);
    mGlyphID = new QLabel(this);
    mTotal = new QLabel(this);
    for (QLabel* label : {mGlyphName, mCodepoint, mGlyphID, mTotal})
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    info->addWidget(mGlyphName, 2);
    info->addWidget(mCodepoint, 1);
    info->addWidget(mGlyphID, 1);
    info->addWidget(mTotal);
    layout->addLayout(info);

    mCopy = new QAction("Activate Font and Copy Glyph", this);
    mCopy->setShortcut(QKeySequence::Copy);
    // The shortcut works wherever the focus is in the window, but only because addAction()
    // attaches the action to it. The text given above lasts until controlsChanged() sets the
    // controller's title.
    mCopy->setShortcutContext(Qt::WindowShortcut);
    addAction(mCopy);

    // The go-to sheet.
    mGotoPanel = new QDialog(this);
    mGotoPanel->setObjectName("gotoGlyphPanel");
    mGotoPanel->setWindowModality(Qt::WindowModal);
    auto* panel = new QVBoxLayout(mGotoPanel);
    panel->addWidget(new QLabel("GoToGlyphPrompt", mGotoPanel));
    mGotoText = new QLineEdit(mGotoPanel);
    panel->addWidget(mGotoText);
    mGotoMode = new QButtonGroup(mGotoPanel);
    auto* byCodepoint = new QRadioButton("GoToGlyphCodePoint", mGotoPanel);
    auto* byNumber = new QRadioButton("GoToGlyphNumber", mGotoPanel);
    byCodepoint->setChecked(true);
    // The confirm handler tells the modes apart by these ids: 1 means the text is a glyph number,
    // 0 a code point.
    mGotoMode->addButton(byCodepoint, 0);
    mGotoMode->addButton(byNumber, 1);
    panel->addWidget(byCodepoint);
    panel->addWidget(byNumber);
    auto* buttons = new QHBoxLayout();
    auto* cancel = new QPushButton("Cancel", mGotoPanel);
    auto* confirm = new QPushButton("GoToGlyphConfirm", mGotoPanel);
    // Return in the text field then confirms the sheet.
    confirm->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(confirm);
    panel->addLayout(buttons);

    // The handlers hold the controller weakly, so the connections don't keep it alive after the
    // window lets go of it.
    std::weak_ptr<GlyphWindowController> weak = mController;
    // Wraps a call so that it runs only while the controller exists and is open. The signal's
    // arguments are passed through, which is why the handlers for clicked() and triggered() take a
    // bool they don't use.
    auto with = [weak](auto call)
    {
        return [weak, call](auto&&... args)
        {
            if (auto controller = weak.lock(); controller && !controller->isClosed())
                call(*controller, args...);
        };
    };
    connect(
        mFontPopup, qOverload<int>(&QComboBox::activated), this,
        with([](GlyphWindowController& g, int index) { g.fontListPopupButtonChanged(static_cast<size_t>(index)); }));
    connect(mPrevious, &QPushButton::clicked, this,
            with([](GlyphWindowController& g, bool) { g.previousFontButtonPressed(); }));
    connect(mNext, &QPushButton::clicked, this,
            with([](GlyphWindowController& g, bool) { g.nextFontButtonPressed(); }));
    connect(
        mCodePagePopup, qOverload<int>(&QComboBox::activated), this,
        with([](GlyphWindowController& g, int index) { g.popupCodePageButtonPressed(static_cast<size_t>(index)); }));
    connect(mGotoButton, &QPushButton::clicked, this, with([](GlyphWindowController& g, bool) { g.openGotoPanel(); }));
    connect(mSlider, &QSlider::valueChanged, this,
            [this, with](int value)
            {
                // valueChanged() is also sent when code moves the slider, so a value set by
                // controlsChanged() is kept from returning to the controller as a user's change.
                if (!mSyncing)
                    with([](GlyphWindowController& g, int v) { g.glyphSizeSliderChanged(v); })(value);
            });
    connect(mSizeCombo, qOverload<int>(&QComboBox::activated), this,
            with([this](GlyphWindowController& g, int index)
                 { g.glyphSizeComboBoxChanged(index, mSizeCombo->itemText(index).toDouble()); }));
    // Handles a size typed by hand, sent on Return or when the field loses focus. The index -1
    // says that the value is no list item: "36.5" sends -1 and 36.5, while "abc" sends nothing and
    // leaves the size as it was.
    connect(mSizeCombo->lineEdit(), &QLineEdit::editingFinished, this,
            with(
                [this](GlyphWindowController& g)
                {
                    const QString text = mSizeCombo->currentText();
                    bool number = false;
                    const double value = text.toDouble(&number);
                    if (number)
                        g.glyphSizeComboBoxChanged(-1, value);
                }));
    connect(mCopy, &QAction::triggered, this, with([](GlyphWindowController& g, bool) { g.copy(); }));
    connect(cancel, &QPushButton::clicked, this, with([](GlyphWindowController& g, bool) { g.gotoPanelCancel(); }));
    connect(confirm, &QPushButton::clicked, this,
            with([this](GlyphWindowController& g, bool)
                 { g.gotoPanelAction(mGotoText->text().toStdString(), mGotoMode->checkedId() == 1); }));
    resize(640, 520);
}

std::vector<QObject*> GlyphWindow::additionalLocalizationObjects()
{
    return {mGotoPanel};
}

// Offers the same glyph in three forms, so the receiving program can take the richest it
// understands. The result is a new object whose ownership passes to the clipboard or the drag it
// is given to.
QMimeData* GlyphWindow::mimeDataForPasteboard(const EFontGlyphCell::SPasteboard& contents)
{
    auto* data = new QMimeData();
    data->setText(Text(contents.plainText));
    data->setData("text/rtf", QByteArray::fromStdString(contents.rtf));
    data->setHtml(Text(contents.html));
    return data;
}

void GlyphWindow::showWindow()
{
    show();
    raise();
}

void GlyphWindow::performClose()
{
    // Does nothing while closeEvent() is running, so a controller that asks for a close in answer
    // to windowWillClose() doesn't start a second one.
    if (!mClosing)
        close();
}

void GlyphWindow::closeEvent(QCloseEvent* event)
{
    // Set before the controller is told, because performClose() may be called from within that
    // call.
    mClosing = true;
    if (mGotoPanel)
        mGotoPanel->hide();
    if (mController && !mController->isClosed())
        mController->windowWillClose();
    event->accept();
}

// Reads the controller's whole state anew each time, so it can be called after any change. It does
// nothing before build() has made the widgets or after the controller has closed.
void GlyphWindow::controlsChanged()
{
    if (!mController || mController->isClosed() || !mFontPopup)
        return;
    const GlyphWindowController::SControls& c = mController->controls();
    mSyncing = true;
    {
        // The blockers last to the end of this inner block, so all changes of the four controls,
        // clearing a list included, stay silent.
        QSignalBlocker a(mFontPopup), b(mCodePagePopup), d(mSizeCombo), e(mSlider);
        if (mFontPopup->count() != static_cast<int>(c.fontTitles.size()))
        {
            mFontPopup->clear();
            for (const std::string& title : c.fontTitles)
                mFontPopup->addItem(Text(title));
        }
        mFontPopup->setCurrentIndex(c.fontIndex);
        mPrevious->setEnabled(c.previousEnabled);
        mNext->setEnabled(c.nextEnabled);
        QStringList pages;
        for (const std::string& title : c.codePageTitles)
            pages << Text(title);
        QStringList shown;
        for (int i = 0; i < mCodePagePopup->count(); ++i)
            shown << mCodePagePopup->itemText(i);
        // Comparing the texts catches another list of the same length, and an unchanged list isn't
        // rebuilt.
        if (shown != pages)
        {
            mCodePagePopup->clear();
            mCodePagePopup->addItems(pages);
        }
        mCodePagePopup->setCurrentIndex(c.codePageIndex);
        for (QWidget* control : std::initializer_list<QWidget*>{mGotoButton, mCodePagePopup, mSizeCombo, mSlider})
            control->setEnabled(c.sizeAndPageControlsEnabled);
        // The range comes before the value, because setValue() clamps to the range in force: going
        // from 10-50 to 10-200 with a value of 120, the other order would leave the slider at 50.
        // The casts drop fractions, so 36.7 shows as 36.
        mSlider->setRange(static_cast<int>(c.sliderMinimum), static_cast<int>(c.sliderMaximum));
        mSlider->setValue(static_cast<int>(c.sliderValue));
        if (mController->autoFontSizeMode())
            mSizeCombo->setCurrentIndex(0);
        else
            mSizeCombo->setEditText(Text(c.comboText));
    }
    mSyncing = false;
    // Message and progress bar share page 1 and are shown or hidden separately; the grid returns
    // only when neither is wanted.
    const bool unavailable = c.unavailableShown || c.loadingShown;
    mStack->setCurrentIndex(unavailable ? 1 : 0);
    mUnavailableMessage->setVisible(c.unavailableShown);
    mUnavailableMessage->setText(Text(c.unavailableMessage));
    mLoading->setVisible(c.loadingShown);
    mGlyphName->setText(Text(c.glyphName));
    mCodepoint->setText(Text(c.codepointText));
    mGlyphID->setText(Text(c.glyphIDText));
    mTotal->setText(Text(c.totalGlyphs));
    std::string title;
    // The call also fills in title, so it has to come before the text is set.
    mCopy->setEnabled(mController->validateCopyMenuItem(title));
    mCopy->setText(Text(title));
}

void GlyphWindow::gridChanged()
{
    if (mGrid)
        mGrid->gridChanged();
}

void GlyphWindow::topRowChanged()
{
    if (mTopRow)
        mTopRow->gridChanged();
}

SPreviewRect GlyphWindow::visibleRect() const
{
    // Until the grid widget exists, a nominal area of 500 by 400 stands in, so a caller gets a
    // usable size rather than an empty one.
    if (!mGrid)
        return SPreviewRect{0, 0, 500, 400};
    const QRect visible = mGrid->visibleRect();
    return SPreviewRect{static_cast<double>(visible.x()), static_cast<double>(visible.y()),
                        static_cast<double>(visible.width()), static_cast<double>(visible.height())};
}

void GlyphWindow::scrollCellToVisible(size_t row, size_t column)
{
    if (mGrid)
        mGrid->scrollCellToVisible(row, column);
}

void GlyphWindow::scrollPage(bool up)
{
    if (mGrid)
        mGrid->scrollPage(up);
}

void GlyphWindow::showGotoSheet()
{
    // open() returns at once, unlike exec(), so the answer arrives later through the sheet's
    // buttons.
    mGotoPanel->open();
    mGotoText->setFocus();
}

void GlyphWindow::endGotoSheet()
{
    // Hidden rather than deleted, so the text and the chosen mode are still there the next time it
    // opens.
    mGotoPanel->hide();
}

void GlyphWindow::writeToClipboard(const EFontGlyphCell::SPasteboard& contents)
{
    // The clipboard takes ownership of the mime data.
    QGuiApplication::clipboard()->setMimeData(mimeDataForPasteboard(contents));
}
