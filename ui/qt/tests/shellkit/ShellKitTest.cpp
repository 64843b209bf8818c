// The shell helpers under Qt Test on the offscreen platform, driven by real
// events: the localising walk over a built window, the entry validators in
// a line edit, suppressible sheets and modal alerts with their mnemonics,
// tool tips under a resting mouse, the rule in a text edit, the growing
// text view, file panels, a pinned view, modifier keys, menus, header
// layouts, colours, the relevance bar, and the print writer on disks that
// fill or fail.
#include <cerrno>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QtTest>

#include "DialogSuppressionUtils.h"
#include "FmTestSandbox.h"
#include "EntryValidators.h"
#include "FilePanels.h"
#include "FileWriteReason.h"
#include "FmFaultInjection.h"
#include "FmSmallDisk.h"
#include "GBeep.h"
#include "GQtAlertPresenter.h"
#include "GUserDefaults.h"
#include "KinseekerLevelIndicator.h"
#include "LocalizeNibs.h"
#include "PrintedFile.h"
#include "ShellCategories.h"
#include "ShellKitGallery.h"
#include "ShellTextHelpers.h"
#include "SmallViews.h"

namespace
{
// Texts from a table the test fills; other keys are their own text.
class TableStrings : public ILocalizedStrings
{
public:
    // A table and a key are joined by a newline into one map key, so "LongKey" may have one text
    // in the default table and another in "Other". A second Set for the same pair replaces the
    // text.
    void Set(const std::string& table, const std::string& key, const std::string& text)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mTexts[table + "\n" + key] = text;
    }
    std::string Lookup(const std::string& table, const std::string& key) const override
    {
        std::lock_guard<std::mutex> guard(mLock);
        const auto it = mTexts.find(table + "\n" + key);
        // A key without an entry comes back as it went in. Tests lean on this: a text that still
        // equals its key was either left alone or looked up in a table that lacks it.
        return it == mTexts.end() ? key : it->second;
    }

private:
    // Mutable because Lookup is const and must still take the lock.
    mutable std::mutex mLock;
    std::map<std::string, std::string> mTexts;
};

// Calls act with the open alert once one is shown, from the event loop.
void WhenAlertShows(const std::function<void(QMessageBox&)>& act)
{
    // Owned by the application, since the timer has to outlive this call: a modal alert blocks its
    // caller, so a test arms this first and opens the alert after. What act captures by reference
    // must live until the alert has been answered.
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, poll,
                     [poll, act]
                     {
                         // The alert may be a top-level widget itself or a child named "alert" of
                         // one. A hidden box, such as one left from an earlier answer, is passed
                         // over; when no visible one is found the next tick looks again.
                         for (QWidget* widget : QApplication::topLevelWidgets())
                         {
                             auto* box = qobject_cast<QMessageBox*>(widget);
                             if (box == nullptr)
                                 box = widget->findChild<QMessageBox*>("alert");
                             if (box == nullptr || !box->isVisible())
                                 continue;
                             // Stopped before act runs, because act may process events itself (the
                             // mnemonic test waits for the window to become active) and a live
                             // timer would then call it a second time. Each call of WhenAlertShows
                             // therefore answers one alert.
                             poll->stop();
                             poll->deleteLater();
                             act(*box);
                             return;
                         }
                     });
    poll->start(10);
}

// Finds an alert's button by its place in SAlert::buttons, counted from 0: with "Delete" and
// "Keep", index 1 is "Keep". The result is null when the box has no button of that name.
QAbstractButton* Button(QMessageBox& box, int index)
{
    return box.findChild<QAbstractButton*>(QString("alertButton%1").arg(index));
}

// A window with objects the walk cannot reach through its children. The list also holds a bare
// QObject and a null, so a walk that does not pass over both fails here.
class ExtraObjectsWindow : public QWidget, public ILocalizationObjects
{
public:
    // Has no parent and sits in no layout, so only additionalLocalizationObjects() leads to it. As
    // a member it belongs to this window, and the list hands out plain pointers.
    QLabel outside{"ExtraKey"};
    QObject plain;
    std::vector<QObject*> additionalLocalizationObjects() override { return {&outside, &plain, nullptr}; }
};

// Makes the tip's text from the int behind userData, so a test can tell which rectangle was asked.
// That int is read when the tip is wanted, not at registration, and has to stay alive until then.
class TipOwner : public IToolTipOwner
{
public:
    QString stringForToolTip(QWidget&, const QRect&, const QPoint&, void* userData) override
    {
        return QString("Tip of %1").arg(*static_cast<int*>(userData));
    }
};

// Records how an edit's end is reported. The refreshes flag picks the answer to the refresh
// question; refreshed counts only the times the answer was yes, and modeOff counts only the calls
// that switch the mode off.
class RecordingEditDelegate : public IInlineEditDelegate
{
public:
    bool refreshes = false;
    int refreshed = 0;
    int modeOff = 0;
    bool refreshUserInterfaceAfterInlineEditModeFinishes() override
    {
        if (refreshes)
            ++refreshed;
        return refreshes;
    }
    void setIsInInlineEditMode(bool editing) override
    {
        if (!editing)
            ++modeOff;
    }
};

// Counts the pixels of one colour in a row of the image.
int CountInRow(const QImage& image, int y, QRgb color)
{
    // The match is exact, alpha included. An RGB32 image reads back as opaque, so an opaque
    // QColor's rgb() can be compared directly; an antialiased edge pixel would not be counted.
    int count = 0;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) == color)
            ++count;
    return count;
}

// A PDF of three pages, each with a picture of noise no compression
// shrinks (some 200 KiB in all), written through the device.
void PaintNoisePdf(QIODevice& device)
{
    QImage noise(240, 240, QImage::Format_RGB32);
    // A fixed start value gives the same picture on each run, so the size of the PDF does not vary
    // from run to run by chance.
    quint32 seed = 179;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x)
        {
            // The product wraps at 32 bits, which is defined for unsigned numbers. The shift drops
            // the low eight bits, the least random ones of such a generator, and leaves 24 for
            // red, green and blue; the OR sets the pixel opaque.
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, 0xff000000u | (seed >> 8));
        }
    // The painter is declared after the writer and so destroyed first. Its end writes the closing
    // part of the PDF to the device, which means the file is complete when this function returns
    // and the caller may commit it.
    QPdfWriter writer(&device);
    QPainter painter(&writer);
    for (int page = 0; page < 3; ++page)
    {
        // The first page exists as soon as the painter starts, so a new one is asked for only
        // before pages 2 and 3. Without the test the file would have four pages and the page count
        // checked later would be wrong.
        if (page > 0)
            writer.newPage();
        painter.drawText(QPointF(100, 100), QString("Page %1").arg(page + 1));
        painter.drawImage(QRectF(100, 200, 2400, 2400), noise);
    }
}

// A PDF's page count as pdfinfo reads it; 0 for a file it cannot read.
int PdfPages(const QString& file)
{
    QProcess run;
    run.start("pdfinfo", {file});
    // Three failures give 0: the tool did not start or took over 30 seconds, it crashed, or it
    // ended with an error status.
    if (!run.waitForFinished(30000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return 0;
    // Takes what follows the first "Pages:" up to the end of that line: "Pages:   3" gives 3.
    // Output without such a line leaves an empty string, which toInt() turns into 0.
    return QString::fromUtf8(run.readAllStandardOutput()).section("Pages:", 1).section('\n', 0, 0).trimmed().toInt();
}

// Hidden and system entries are listed too, so a temporary with a dot name left by a print would
// show up. Sorting by name lets callers compare with a fixed list; subfolders are not reported.
QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}
}  // namespace

// Qt Test runs the private slots as tests, with init() before and cleanup() after each, data rows
// included. A slot ending in _data supplies the rows for the test of the same name. The tests
// share the installed strings, the alert presenter and the user defaults, which is why init() sets
// all three.
class ShellKitTest : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // A new table for each test, so a text set by one cannot turn up in another.
        mStrings = std::make_shared<TableStrings>();
        GLocalizedStrings::Install(mStrings);
        GAlertPresenter::Install(std::make_shared<GQtAlertPresenter>());
        // Suppressions are kept in the user defaults and outlast a test. One left over would make
        // an alert return unshown, and the poll armed by WhenAlertShows would go on waiting and
        // answer the alert of some later test.
        for (const std::string& key : DialogSuppressionUtils::dialogKeysToSuppress())
            (void)GUserDefaults::Standard().Remove(key);
    }

    void cleanup()
    {
        // Comes first, while the presenter and the strings are still installed; they are then
        // taken away in the reverse of the order in init().
        DialogSuppressionUtils::prepareToBeDeallocated();
        GAlertPresenter::Install(nullptr);
        GLocalizedStrings::Install(nullptr);
    }

    void walkTranslatesTheTextsOfABuiltWindow()
    {
        const std::string t = GLocalizedStrings::kDefaultTable;
        const char* const pairs[][2] = {
            {"WindowTitleKey", "Fonts"}, {"AddKey", "Add"},       {"TipKey", "Adds fonts"}, {"IconKey", "Icon!"},
            {"NameKey", "Name"},         {"SearchKey", "Search"}, {"LabelKey", "Label"},    {"GroupKey", "Group"},
            {"Tab1Key", "First"},        {"Tab2Key", "Second"},   {"PageKey", "Page"},      {"LongKey", "Long"},
            {"ComboA", "Alpha"},         {"ComboB", "Beta"},      {"HeaderKey", "Header"},  {"TableTipKey", "T!"},
            {"ScrollKey", "Scrolled"},   {"MenuKey", "File"},     {"ActionKey", "Open"},    {"SubKey", "Recent"},
            {"SubActionKey", "Last"},    {"ExtraKey", "Extra"},   {"PopupKey", "Popup"},    {"PopupItemKey", "Item"},
            {"PushMenuKey", "Menu!"},
        };
        for (const auto& pair : pairs)
            mStrings->Set(t, pair[0], pair[1]);
        // "LongKey" has a text in both tables, so the result tells which one was read: "Long" from
        // the default table, "Wrong table" from "Other". "OtherLabelKey" exists only in "Other".
        mStrings->Set("Other", "OtherLabelKey", "From the other table");
        mStrings->Set("Other", "LongKey", "Wrong table");

        QMainWindow window;
        window.setWindowTitle("WindowTitleKey");
        QMenu* menu = window.menuBar()->addMenu("MenuKey");
        QAction* open = menu->addAction("ActionKey");
        QMenu* sub = menu->addMenu("SubKey");
        QAction* last = sub->addAction("SubActionKey");
        auto* central = new ExtraObjectsWindow;
        window.setCentralWidget(central);
        auto* layout = new QVBoxLayout(central);
        auto* add = new QPushButton("AddKey");
        add->setToolTip("TipKey");
        // The menu hangs on a push button and not on the menu bar, so the walk has to find it
        // through the button to translate its title and item.
        auto* pushMenu = new QMenu("PushMenuKey", add);
        QAction* popupItem = pushMenu->addAction("PopupItemKey");
        add->setMenu(pushMenu);
        auto* iconOnly = new QToolButton;
        iconOnly->setText("IconKey");
        iconOnly->setIcon(QApplication::style()->standardIcon(QStyle::SP_DialogOpenButton));
        // With this style the button's text is never drawn. The table does have a text for
        // "IconKey", yet the walk is expected to leave the key in place.
        iconOnly->setToolButtonStyle(Qt::ToolButtonIconOnly);
        auto* name = new QLineEdit("NameKey");
        name->setPlaceholderText("SearchKey");
        auto* label = new QLabel("LabelKey");
        auto* untranslated = new QLabel("Untranslated");
        auto* group = new QGroupBox("GroupKey");
        auto* tabs = new QTabWidget;
        auto* page = new QLabel("PageKey");
        tabs->addTab(page, "Tab1Key");
        // The second page is empty, so its tab title can only be translated through the tab
        // widget.
        tabs->addTab(new QWidget, "Tab2Key");
        auto* text = new QTextEdit;
        text->setPlainText("LongKey");
        auto* combo = new QComboBox;
        // "ComboC" has no entry and must keep its text while its two neighbours change.
        combo->addItems({"ComboA", "ComboB", "ComboC"});
        auto* table = new QTableView;
        // The view does not take ownership of its model, so the model can live on the stack. The
        // header titles belong to the model, which is where the test reads them after the walk.
        QStandardItemModel model(1, 2);
        model.setHorizontalHeaderLabels({"HeaderKey", "Untranslated"});
        table->setModel(&model);
        table->setToolTip("TableTipKey");
        auto* scroll = new QScrollArea;
        auto* scrolled = new QLabel("ScrollKey");
        // The label becomes a child of the scroll area's viewport, so the walk must go deeper than
        // the direct children to reach it.
        scroll->setWidget(scrolled);
        // The list's type is spelled out because the pointers are of different widget classes,
        // from which no common type can be deduced. Adding them to the layout makes them children
        // of central, and the walk finds them there.
        for (QWidget* widget : std::initializer_list<QWidget*>{add, iconOnly, name, label, untranslated, group, tabs,
                                                               text, combo, table, scroll})
            layout->addWidget(widget);

        LocalizeNibs::localizeStringsInObject(&window);

        QCOMPARE(window.windowTitle(), QString("Fonts"));
        QCOMPARE(menu->title(), QString("File"));
        QCOMPARE(open->text(), QString("Open"));
        QCOMPARE(sub->title(), QString("Recent"));
        QCOMPARE(last->text(), QString("Last"));
        QCOMPARE(add->text(), QString("Add"));
        QCOMPARE(add->toolTip(), QString("Adds fonts"));
        QCOMPARE(pushMenu->title(), QString("Menu!"));
        QCOMPARE(popupItem->text(), QString("Item"));
        // The table would give "Icon!", so an unchanged key proves that the icon-only button was
        // skipped and not merely missing from the table.
        QCOMPARE(iconOnly->text(), QString("IconKey"));
        QCOMPARE(name->text(), QString("Name"));
        QCOMPARE(name->placeholderText(), QString("Search"));
        QCOMPARE(label->text(), QString("Label"));
        QCOMPARE(untranslated->text(), QString("Untranslated"));
        QCOMPARE(group->title(), QString("Group"));
        QCOMPARE(tabs->tabText(0), QString("First"));
        QCOMPARE(tabs->tabText(1), QString("Second"));
        QCOMPARE(page->text(), QString("Page"));
        QCOMPARE(text->toPlainText(), QString("Long"));
        QCOMPARE(combo->itemText(0), QString("Alpha"));
        QCOMPARE(combo->itemText(1), QString("Beta"));
        QCOMPARE(combo->itemText(2), QString("ComboC"));
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("Header"));
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("Untranslated"));
        // A table view's tool tip is left alone although "TableTipKey" has a text, unlike the push
        // button's tip, which is translated.
        QCOMPARE(table->toolTip(), QString("TableTipKey"));
        QCOMPARE(scrolled->text(), QString("Scrolled"));
        QCOMPARE(central->outside.text(), QString("Extra"));

        // Another table: labels read it, text edits and extra objects the
        // default table.
        auto* otherLabel = new QLabel("OtherLabelKey");
        layout->addWidget(otherLabel);
        // The first walk has already replaced the keys with their texts. They are put back so that
        // the second walk has something to look up.
        text->setPlainText("LongKey");
        central->outside.setText("ExtraKey");
        LocalizeNibs::localizeStringsInObject(central, "Other");
        QCOMPARE(otherLabel->text(), QString("From the other table"));
        // "Long" and not "Wrong table": the text edit keeps to the default table even when the
        // walk is given another.
        QCOMPARE(text->toPlainText(), QString("Long"));
        QCOMPARE(central->outside.text(), QString("Extra"));

        // Unknown kinds and null are left alone.
        QObject plain;
        // The name is a key the table knows. A walk that touched object names would turn it into
        // "Label".
        plain.setObjectName("LabelKey");
        LocalizeNibs::localizeStringsInObject(&plain);
        LocalizeNibs::localizeStringsInObject(nullptr);
        QCOMPARE(plain.objectName(), QString("LabelKey"));
        // A null string stays null instead of becoming an empty or looked-up text, and an unknown
        // key in a named table comes back unchanged.
        QVERIFY(LocalizeNibs::localizedStringForString(QString(), "Other").isNull());
        QCOMPARE(LocalizeNibs::localizedStringForString("NoSuchKey", "Other"), QString("NoSuchKey"));
    }

    void localizedWindowControllerWalksItsWindowOnceBuilt()
    {
        mStrings->Set(GLocalizedStrings::kDefaultTable, "ControllerKey", "Built");
        mStrings->Set(GLocalizedStrings::kDefaultTable, "SideKey", "Side");
        // Builds its window and also names an extra object, so one controller shows both paths.
        // The builds counter tells whether window() makes the widget anew.
        class Controller : public LocalizedWindowController, public ILocalizationObjects
        {
        public:
            QLabel side{"SideKey"};
            int builds = 0;
            std::vector<QObject*> additionalLocalizationObjects() override { return {&side}; }

        protected:
            QWidget* buildWindow() override
            {
                ++builds;
                auto* window = new QWidget;
                window->setWindowTitle("ControllerKey");
                return window;
            }
        } controller;
        // The first call of window() builds the widget and walks it, so it has to come before the
        // look at the side label, whose text changes only in that walk.
        QCOMPARE(controller.window()->windowTitle(), QString("Built"));
        QCOMPARE(controller.side.text(), QString("Side"));
        (void)controller.window();
        QCOMPARE(controller.builds, 1);
    }

    void numberFieldsRefuseWhatTheyCannotHoldAndPutBoundsIn()
    {
        QLineEdit range;
        // The validator gets the line edit as its parent and is deleted with it; the formatter is
        // handed over to the validator.
        range.setValidator(new NumberEntryValidator(std::make_unique<PMLimitIntFormatter>(1, 100), &range));
        range.show();
        // The beep count goes on rising through the program, so the tests compare with a value
        // read just before and not with 0.
        unsigned long beeps = GBeep::GetCount();
        QTest::keyClicks(&range, "50");
        QCOMPARE(range.text(), QString("50"));
        QCOMPARE(GBeep::GetCount(), beeps);
        // A further 0 would make 500, over the limit of 100. The field is set to the upper bound
        // instead of keeping "50", with one beep.
        QTest::keyClick(&range, Qt::Key_0);
        QCOMPARE(range.text(), QString("100"));
        QCOMPARE(GBeep::GetCount(), beeps + 1);
        QTest::keyClick(&range, Qt::Key_Minus);
        QCOMPARE(range.text(), QString("100"));
        QTest::keyClick(&range, Qt::Key_A);
        QCOMPARE(range.text(), QString("100"));
        // The bound, the minus sign and the letter have each beeped once, three in all. The last
        // two left the text as it was.
        QCOMPARE(GBeep::GetCount(), beeps + 3);
        // 100 becomes 10 and then 1 without a beep. The third Backspace would empty the field, so
        // it is refused and makes the fourth beep.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(&range, Qt::Key_Backspace);
        // Deleting the last digit is refused: one digit stays.
        QCOMPARE(range.text(), QString("1"));
        QCOMPARE(GBeep::GetCount(), beeps + 4);

        QLineEdit atLeastTen;
        atLeastTen.setValidator(new NumberEntryValidator(std::make_unique<PMLimitIntFormatter>(10, 90), &atLeastTen));
        atLeastTen.show();
        // 5 lies below the lower limit of 10, so the field shows 10 after this single key. A
        // number such as 50 therefore cannot be begun with its 5 in an empty field of this range.
        QTest::keyClick(&atLeastTen, Qt::Key_5);
        QCOMPARE(atLeastTen.text(), QString("10"));

        QLineEdit digits;
        digits.setValidator(new NumberEntryValidator(std::make_unique<PMNumbersOnlyFormatter>(4), &digits));
        digits.show();
        beeps = GBeep::GetCount();
        // The fifth digit goes past the four allowed and is refused with a beep. The Backspace
        // then passes silently, giving 123, and the minus sign makes the second beep.
        QTest::keyClicks(&digits, "12345");
        QCOMPARE(digits.text(), QString("1234"));
        QTest::keyClick(&digits, Qt::Key_Backspace);
        QTest::keyClick(&digits, Qt::Key_Minus);
        QCOMPARE(digits.text(), QString("123"));
        QCOMPARE(GBeep::GetCount(), beeps + 2);
    }

    void nameFieldsTakeAHundredCharactersAndRefuseALongerPaste()
    {
        QLineEdit name;
        name.setValidator(new LimitTextValidator(100, &name));
        name.show();
        const unsigned long beeps = GBeep::GetCount();
        // Exactly 100 characters still fit and cause no beep; the next key is the first one
        // refused.
        QTest::keyClicks(&name, QString(100, 'n'));
        QCOMPARE(name.text().size(), 100);
        QCOMPARE(GBeep::GetCount(), beeps);
        QTest::keyClick(&name, Qt::Key_X);
        QCOMPARE(name.text(), QString(100, 'n'));
        QCOMPARE(GBeep::GetCount(), beeps + 1);

        name.clear();
        QTest::keyClicks(&name, "ab");
        // With "ab" in the field, 99 more would make 101. The paste is refused as a whole, not cut
        // to fit, and beeps once. The 98 pasted next bring the field to exactly 100.
        QApplication::clipboard()->setText(QString(99, 'p'));
        QTest::keySequence(&name, QKeySequence::Paste);
        QCOMPARE(name.text(), QString("ab"));
        QCOMPARE(GBeep::GetCount(), beeps + 2);
        QApplication::clipboard()->setText(QString(98, 'p'));
        QTest::keySequence(&name, QKeySequence::Paste);
        QCOMPARE(name.text().size(), 100);
    }

    void aTickedSheetWithTheSecondButtonSuppressesAndTheNextCallsBackAtOnce()
    {
        QWidget window;
        window.resize(500, 300);
        window.show();
        const std::string key = "kDeleteSetFromLibrarySuppressionKey";
        SAlert alert;
        alert.messageText = "Delete the set?";
        alert.buttons = {"Delete", "Keep"};
        bool sawBox = false;
        // Armed before the sheet opens. The lambda writes to sawBox, a local of the test, which is
        // still there because the test waits below for the sheet's answer.
        WhenAlertShows(
            [&](QMessageBox& box)
            {
                QCOMPARE(box.windowModality(), Qt::WindowModal);
                auto* check = box.findChild<QCheckBox*>("suppressionButton");
                sawBox = check != nullptr && check->isVisible() && !check->isChecked();
                // The box is ticked before the button is clicked, since the click ends the sheet
                // and the tick is taken into account then.
                QTest::mouseClick(check, Qt::LeftButton);
                QTest::mouseClick(Button(box, 1), Qt::LeftButton);
            });
        int code = 0;
        DialogSuppressionUtils::sharedInstance().runSuppressionAlert(alert, &window, key,
                                                                     [&](int c, const std::any&) { code = c; }, {});
        // The sheet reports 1000 for its first button and 1001 for its second. The answer comes
        // through the event loop, hence the waiting form of the comparison.
        QTRY_COMPARE(code, 1001);
        QVERIFY(sawBox);
        QVERIFY(DialogSuppressionUtils::sharedInstance().shouldSuppressDialogForKey(key));

        code = 0;
        DialogSuppressionUtils::sharedInstance().runSuppressionAlert(alert, &window, key,
                                                                     [&](int c, const std::any&) { code = c; }, {});
        // Compared without waiting: the callback must have run before the call returned. It gets
        // 1000, the first button's code, although the tick was given together with the second
        // button.
        QCOMPARE(code, 1000);
        // The answered sheet may already be deleted or only hidden; both count as not shown.
        QVERIFY(window.findChild<QMessageBox*>("alert") == nullptr ||
                !window.findChild<QMessageBox*>("alert")->isVisible());
    }

    void aSuppressedModalAlertReturnsOneUnshownAndAShownOneItsButton()
    {
        const std::string key = "kShareLibraryWithTempAndInPlaceFonts";
        SAlert alert;
        alert.messageText = "Share?";
        alert.buttons = {"Continue", "Cancel"};
        WhenAlertShows([&](QMessageBox& box) { QTest::mouseClick(Button(box, 1), Qt::LeftButton); });
        // The modal form numbers its answers differently from the sheet: 0 for the second button
        // here, and 1 for a suppressed alert.
        QCOMPARE(DialogSuppressionUtils::sharedInstance().runSuppressionAlertModal(alert, key), 0);
        // The button was clicked without a tick, so nothing may have been stored for the key.
        QVERIFY(!DialogSuppressionUtils::sharedInstance().shouldSuppressDialogForKey(key));

        DialogSuppressionUtils::sharedInstance().addSuppressionForKey(key);
        // No answer is armed this time. The call can return only because the alert is not shown; a
        // visible one would block the test here.
        QCOMPARE(DialogSuppressionUtils::sharedInstance().runSuppressionAlertModal(alert, key), 1);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void buttonsGetAltMnemonicsUnlessTheirLettersClash()
    {
        // Makes "Abbrechen" the localised text of "Cancel", so the third button in both alerts
        // below is the cancel button under its translated name.
        mStrings->Set(GLocalizedStrings::kDefaultTable, "Cancel", "Abbrechen");
        QStringList clashed;
        WhenAlertShows(
            [&](QMessageBox& box)
            {
                for (int i = 0; i < 3; ++i)
                    clashed << Button(box, i)->text();
                QTest::mouseClick(Button(box, 2), Qt::LeftButton);
            });
        SAlert alert;
        alert.messageText = "Delete the fonts?";
        alert.buttons = {"Delete", "Don't Delete", "Abbrechen"};
        (void)DialogSuppressionUtils::sharedInstance().runSuppressionAlertModal(alert, "kDeleteLibrarySuppressionKey");
        // "Delete" and "Don't Delete" both begin with D. That one clash takes the mnemonics from
        // all the buttons, not just from the two concerned.
        QCOMPARE(clashed, QStringList({"Delete", "Don't Delete", "Abbrechen"}));

        QStringList marked;
        WhenAlertShows(
            [&](QMessageBox& box)
            {
                for (int i = 0; i < 3; ++i)
                    marked << Button(box, i)->text();
                // A mnemonic that did not fire fails the test instead of leaving the box open.
                QTimer::singleShot(5000, &box, [&box] { Button(box, 2)->click(); });
                // Mnemonics work only in the active window, so the key is sent once the box has
                // become active.
                box.activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(&box));
                QTest::keyClick(&box, Qt::Key_K, Qt::AltModifier);
            });
        alert.buttons = {"Delete", "Keep", "Abbrechen"};
        // The 0 stands for the second button and so shows that Alt+K pressed "Keep".
        QCOMPARE(
            DialogSuppressionUtils::sharedInstance().runSuppressionAlertModal(alert, "kDeleteLibrarySuppressionKey"),
            0);
        // D and K differ, so both buttons are marked. The cancel button stays without a mnemonic.
        QCOMPARE(marked, QStringList({"&Delete", "&Keep", "Abbrechen"}));
    }

    void aTipRegisteredUnderARestingMouseShowsAtOnce()
    {
        QWidget view;
        view.resize(200, 100);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The pointer is placed before any rectangle is registered, so no mouse movement follows
        // that could bring up a tip by itself.
        QCursor::setPos(view.mapToGlobal(QPoint(20, 20)));
        TipOwner owner;
        int outsideData = 1;
        ToolTipUtils::addToolTipRectAndCheckMouseLocation(view, QRect(100, 0, 50, 50), &owner, &outsideData);
        // The first rectangle covers x from 100 to 149 and the pointer rests at 20, so registering
        // it shows nothing. The second one starts at the corner and contains the point.
        QVERIFY(!QToolTip::isVisible());
        int insideData = 2;
        ToolTipUtils::addToolTipRectAndCheckMouseLocation(view, QRect(0, 0, 50, 50), &owner, &insideData);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QString("Tip of 2"));
        QToolTip::hideText();
        // Waits until the first tip is really gone; otherwise the visibility check after the next
        // event could be met by the old tip.
        QTRY_VERIFY(!QToolTip::isVisible());
        // The outside rectangle answers a tool-tip event like a plain one.
        QHelpEvent help(QEvent::ToolTip, QPoint(120, 10), view.mapToGlobal(QPoint(120, 10)));
        // The point (120, 10) lies in the first rectangle, whose int is 1. The event is sent by
        // hand, so the resting pointer plays no part in the answer.
        QApplication::sendEvent(&view, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QString("Tip of 1"));
        QToolTip::hideText();
    }

    void theRuleDrawsTwoLinesEightPixelsShortOfItsTextEdit()
    {
        QTextEdit edit;
        edit.resize(300, 120);
        HorizontalRuleTextObject* rule = HorizontalRuleTextObject::Install(edit);
        HorizontalRuleTextObject::insertRule(edit);
        QTextCharFormat format;
        format.setObjectType(HorizontalRuleTextObject::kObjectType);
        // Without a document the width comes from the text edit alone, 300 pixels. With one, the
        // rule may be narrower but not wider than the edit.
        QCOMPARE(rule->intrinsicSize(nullptr, 0, format).width(), 300.0);
        QVERIFY(rule->intrinsicSize(edit.document(), 0, format).width() <= 300.0);

        QImage image(320, 20, QImage::Format_RGB32);
        image.fill(Qt::black);
        {
            // The inner block ends the painter before the pixels are read back.
            QPainter painter(&image);
            rule->drawObject(&painter, QRectF(0, 0, 300, 20), edit.document(), 0, format);
        }
        // The rule is 300 - 8 = 292 pixels wide. Its grey line lies at y 10, the middle of the
        // 20-pixel rectangle, and the white one right below it. Rows 9 and 12 must stay black over
        // all 320 pixels of the image.
        QCOMPARE(CountInRow(image, 10, QColor(Qt::lightGray).rgb()), 292);
        QCOMPARE(CountInRow(image, 11, QColor(Qt::white).rgb()), 292);
        QCOMPARE(CountInRow(image, 9, QColor(Qt::black).rgb()), 320);
        QCOMPARE(CountInRow(image, 12, QColor(Qt::black).rgb()), 320);
        // Once detached from its text view the rule has no width to go by and reports 0, even with
        // a document at hand.
        rule->setTextView(nullptr);
        QCOMPARE(rule->intrinsicSize(edit.document(), 0, format).width(), 0.0);
    }

    void theTextViewGrowsAndShrinksWithItsText()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* view = new AutoLayoutTextView;
        layout->addWidget(view);
        // The stretch takes up the room left in the tall window. Without it the layout could give
        // that room to the text view, and its height would say nothing about its text.
        layout->addStretch();
        window.resize(300, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        view->setPlainText("one line");
        // The new height arrives through the layout's events and not inside setPlainText, so the
        // test waits for it.
        QTRY_COMPARE(view->height(), view->heightForText());
        const int one = view->height();
        view->setPlainText("1\n2\n3\n4\n5\n6");
        QTRY_VERIFY(view->height() > one + 40);
        QCOMPARE(view->height(), view->heightForText());
        view->setPlainText("short");
        // Another text of one line must lead back to exactly the first height, so no extra space
        // may remain from the six lines.
        QTRY_COMPARE(view->height(), one);
    }

    void panelsAnswerThroughTheirWidgets()
    {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        // An empty file is enough: the open panel only needs the name to exist in order to accept
        // it.
        QFile font(folder.filePath("a.ttf"));
        QVERIFY(font.open(QIODevice::WriteOnly));
        font.close();
        QWidget window;
        window.resize(600, 400);
        window.show();

        // The test owns the panel. It is declared after the window and so deleted before it, which
        // rules out a second deletion by a parent window.
        std::unique_ptr<QFileDialog> open(FilePanels::makeOpenPanel(&window));
        int code = -1;
        QStringList chosen;
        FilePanels::deprecatedBeginSheetForDirectory(*open, folder.path(), QString(), {"ttf"}, &window,
                                                     [&](QFileDialog& panel, int returnCode)
                                                     {
                                                         code = returnCode;
                                                         chosen = FilePanels::deprecatedFilenames(panel);
                                                     });
        QVERIFY(open->isVisible());
        QCOMPARE(open->windowModality(), Qt::WindowModal);
        // "fileNameEdit" and "buttonBox" are the object names inside Qt's own file dialog. A
        // native dialog has no such children, so the panels must not be native for these lookups
        // to succeed.
        auto* nameEdit = open->findChild<QLineEdit*>("fileNameEdit");
        QVERIFY(nameEdit != nullptr);
        QTest::keyClicks(nameEdit, "a.ttf");
        QTest::mouseClick(open->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Open),
                          Qt::LeftButton);
        QTRY_COMPARE(code, FilePanels::kOKButton);
        QCOMPARE(chosen, QStringList({QDir(folder.path()).filePath("a.ttf")}));

        // A modal panel is answered once it shows, and again while it stays:
        // on a loaded machine a click can come before the panel takes it.
        const auto answerWhileShown = [](QFileDialog& panel, std::function<void()> answer)
        {
            // A child of the panel, so the polling ends with it at the latest. It keeps firing
            // every 50 ms while the panel is open, which means the answer must be fit to run more
            // than once.
            auto* timer = new QTimer(&panel);
            QObject::connect(timer, &QTimer::timeout, &panel,
                             [&panel, answer]
                             {
                                 if (panel.isVisible())
                                     answer();
                             });
            timer->start(50);
        };
        std::unique_ptr<QFileDialog> save(FilePanels::makeSavePanel(&window));
        answerWhileShown(*save,
                         [&]
                         {
                             auto* edit = save->findChild<QLineEdit*>("fileNameEdit");
                             // Clears the suggested name "x" and whatever an earlier tick has
                             // typed. Otherwise the second round would add the name to the first.
                             edit->clear();
                             QTest::keyClicks(edit, "Tressory.lumerabackup");
                             auto* buttons = save->findChild<QDialogButtonBox*>("buttonBox");
                             QTest::mouseClick(buttons->button(QDialogButtonBox::Save), Qt::LeftButton);
                         });
        // Blocks until the timer's click ends the panel, so the answer has to be armed before this
        // call. The file need not exist, unlike with the open panel.
        QCOMPARE(FilePanels::deprecatedRunModalForDirectory(*save, folder.path(), "x"), FilePanels::kOKButton);
        QCOMPARE(FilePanels::deprecatedFilename(*save), QDir(folder.path()).filePath("Tressory.lumerabackup"));

        std::unique_ptr<QFileDialog> cancelled(FilePanels::makeSavePanel(&window));
        answerWhileShown(*cancelled,
                         [&]
                         {
                             auto* buttons = cancelled->findChild<QDialogButtonBox*>("buttonBox");
                             QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
                         });
        QCOMPARE(FilePanels::deprecatedRunModalForDirectory(*cancelled, folder.path(), QString()),
                 FilePanels::kCancelButton);
    }

    void aPinnedViewFollowsEveryResize()
    {
        QWidget container;
        container.resize(200, 100);
        // Declared after the container so that it is destroyed first. In the other order a
        // container that is its parent would try to delete a widget on the stack.
        QWidget view;
        FilePanels::addSubviewWithDefaultConstraints(container, view);
        container.show();
        QVERIFY(QTest::qWaitForWindowExposed(&container));
        QTRY_COMPARE(view.geometry(), container.rect());
        // The sizes go up, down and up again, so a view that can only grow with its container
        // fails as well.
        for (const QSize size : {QSize(320, 240), QSize(150, 90), QSize(640, 480)})
        {
            container.resize(size);
            QTRY_COMPARE(view.geometry(), QRect(QPoint(0, 0), size));
        }
    }

    void modifierKeysReadAtAnyMoment()
    {
        QWidget widget;
        widget.show();
        QVERIFY(QTest::qWaitForWindowExposed(&widget));
        struct SCase
        {
            Qt::Key key;
            Qt::KeyboardModifier modifier;
            std::function<bool()> query;
        };
        // The Command query answers to Ctrl, Option to Alt and Control to the Meta key.
        const SCase cases[] = {
            {Qt::Key_Control, Qt::ControlModifier, EventExtras::isCommandKeyDown},
            {Qt::Key_Shift, Qt::ShiftModifier, EventExtras::isShiftKeyDown},
            {Qt::Key_Alt, Qt::AltModifier, EventExtras::isOptionKeyDown},
            {Qt::Key_Meta, Qt::MetaModifier, EventExtras::isControlKeyDown},
        };
        for (const SCase& c : cases)
        {
            // Checked before the press and after the release, so a query that always says yes, or
            // sticks after one press, is caught too.
            QVERIFY(!c.query());
            QTest::keyPress(&widget, c.key, c.modifier);
            QVERIFY(c.query());
            // Released with no modifier, so that the state is clear before the next key is tried.
            QTest::keyRelease(&widget, c.key, Qt::NoModifier);
            QVERIFY(!c.query());
        }
        QCursor::setPos(widget.mapToGlobal(QPoint(7, 9)));
        QCOMPARE(EventExtras::locationInView(widget), QPoint(7, 9));
    }

    void menuActionsKnowWhetherTheyAreContextual()
    {
        QMainWindow window;
        QMenu* file = window.menuBar()->addMenu("File");
        QAction* top = file->addAction("Open");
        // Sits one submenu deeper, so the answer must come from following the menus up to the menu
        // bar and not from the nearest menu alone.
        QAction* nested = file->addMenu("Recent")->addAction("Last");
        QMenu popup;
        QAction* contextual = popup.addAction("Rename");
        // The same depth as the nested action above, but this chain ends at a pop-up without a
        // menu bar, which makes it contextual.
        QAction* deeper = popup.addMenu("More")->addAction("Copy");
        QAction loose("Loose");
        QVERIFY(!MenuItemAdditions::isContextual(*top));
        QVERIFY(!MenuItemAdditions::isContextual(*nested));
        QVERIFY(MenuItemAdditions::isContextual(*contextual));
        QVERIFY(MenuItemAdditions::isContextual(*deeper));
        // An action that belongs to no menu counts as contextual too.
        QVERIFY(MenuItemAdditions::isContextual(loose));
        QVERIFY(!MenuItemAdditions::workgroupProxy(loose));
    }

    void headerLayoutsRestoreOrderAndWidths()
    {
        QStandardItemModel model(1, 3);
        model.setHorizontalHeaderLabels({"Name", "Style", "Kind"});
        QTableView table;
        table.setModel(&model);
        table.resize(600, 200);
        QHeaderView* header = table.horizontalHeader();
        // A stretched last section takes its width from the room left over, and its size would
        // then depend on the table instead of on the saved layout.
        header->setStretchLastSection(false);
        header->resizeSection(0, 150);
        header->resizeSection(1, 90);
        // Moves "Kind" to the front, so the columns read Kind, Name, Style from the left, which is
        // 2, 0, 1 in logical numbers.
        header->moveSection(2, 0);
        const GDictionary saved = HeaderAutosaving::dictionaryForAutosavingLayout(*header);

        QTableView other;
        QStandardItemModel otherModel(1, 3);
        otherModel.setHorizontalHeaderLabels({"Name", "Style", "Kind"});
        other.setModel(&otherModel);
        other.resize(600, 200);
        HeaderAutosaving::adjustLayoutForAutosavedDictionary(*other.horizontalHeader(), saved);
        QHeaderView* restored = other.horizontalHeader();
        // logicalIndex() takes a place on the screen, while sectionSize() takes the logical
        // number. So 150 is still the width of "Name", though it now stands second.
        QCOMPARE(restored->logicalIndex(0), 2);
        QCOMPARE(restored->logicalIndex(1), 0);
        QCOMPARE(restored->logicalIndex(2), 1);
        QCOMPARE(restored->sectionSize(0), 150);
        QCOMPARE(restored->sectionSize(1), 90);
    }

    void escapeEndsOnlyAnEditThatRuns()
    {
        QStandardItemModel model(2, 1);
        model.setItem(0, 0, new QStandardItem("Serif"));
        QTableView table;
        table.setModel(&model);
        table.show();
        QVERIFY(QTest::qWaitForWindowExposed(&table));
        RecordingEditDelegate delegate;
        // No editor is open, so the cancel has nothing to end and the delegate must not hear of
        // it.
        TableExtras::cancelOperationAndNotify(table, &delegate, true);
        QCOMPARE(delegate.modeOff, 0);

        table.setCurrentIndex(model.index(0, 0));
        table.edit(model.index(0, 0));
        auto* editor = qobject_cast<QLineEdit*>(table.indexWidget(model.index(0, 0)));
        QVERIFY(editor != nullptr);
        // Changes only the editor. That the item still reads "Serif" afterwards shows that the
        // edit was dropped and not committed.
        editor->setText("Changed");
        TableExtras::cancelOperationAndNotify(table, &delegate, true);
        // The editor is removed through the event loop, so the test waits for it to go.
        QTRY_VERIFY(table.indexWidget(model.index(0, 0)) == nullptr);
        QCOMPARE(model.item(0, 0)->text(), QString("Serif"));
        QCOMPARE(delegate.modeOff, 1);
        delegate.refreshes = true;
        table.edit(model.index(0, 0));
        TableExtras::cancelOperationAndNotify(table, &delegate, true);
        // A delegate that answers yes to the refresh question is not told that the edit mode is
        // off: modeOff stays at 1 from the edit before.
        QCOMPARE(delegate.refreshed, 1);
        QCOMPARE(delegate.modeOff, 1);
    }

    void colorsCompareOnTheirSRGBComponents()
    {
        // Components are cut and not rounded: 0.25 of 255 is 63.75 and gives 63, and 0.5 gives
        // 127. Alpha is written with two decimals.
        QCOMPARE(QtColors::htmlRGBA(QColor::fromRgbF(0.5f, 0.25f, 1.0f, 1.0f)),
                 std::string("rgba(127, 63, 255, 1.00)"));
        QCOMPARE(QtColors::htmlRGBA(QColor(Qt::white)), std::string("rgba(255, 255, 255, 1.00)"));
        const QColor red(255, 0, 0);
        // The same red built from hue, saturation and value must be equal, so the comparison
        // cannot rest on how the colour was specified.
        QVERIFY(QtColors::isEqualToColor(red, QColor::fromHsvF(0.0f, 1.0f, 1.0f)));
        QVERIFY(!QtColors::isEqualToColor(red, QColor(254, 0, 0)));
        // One step of 255 is about 0.004, well within the tolerance of 0.1, though isEqualToColor
        // tells the two apart. A missing colour is similar to none.
        QVERIFY(QtColors::isSimilarToColor(red, QColor(254, 0, 0), 0.1));
        QVERIFY(!QtColors::isSimilarToColor(red, std::nullopt, 0.1));
    }

    void theRelevanceBarFillsItsSegmentsAndTheSliderItsBar()
    {
        KinseekerLevelIndicator bar;
        bar.resize(101, 14);
        // The gradient is made on the first drawing, so there is none until render() has run.
        QVERIFY(bar.gradient() == nullptr);
        QImage image(bar.size(), QImage::Format_RGB32);
        image.fill(Qt::black);
        bar.render(&image);
        QVERIFY(bar.gradient() != nullptr);
        // Blue dominates where a segment is filled, grey where it is not.
        const auto blueish = [](QRgb p) { return qBlue(p) > qRed(p) + 30; };
        // At the value of 60 the fill ends somewhere between x 55 and x 69: the points at 10 and
        // 55 must be blue, those at 69 and 90 must not.
        QVERIFY(blueish(image.pixel(10, 8)));
        QVERIFY(blueish(image.pixel(55, 8)));
        QVERIFY(blueish(image.pixel(51 + 4, 8)));
        QVERIFY(!blueish(image.pixel(51 + 18, 8)));
        QVERIFY(!blueish(image.pixel(90, 8)));

        const QLinearGradient* before = bar.gradient();
        const QGradientStops backgroundStops = KinseekerLevelIndicator::backgroundGradient().stops();
        bar.setBarColor(Qt::red);
        // The pointer was taken before the colour change, so this also requires the gradient
        // object to be kept and altered in place. The bar's colour is its third stop.
        QCOMPARE(before->stops().at(2).second, QColor(Qt::red));
        // The background gradient comes from a static function and serves every bar, so one bar's
        // colour must not reach it.
        QCOMPARE(KinseekerLevelIndicator::backgroundGradient().stops(), backgroundStops);
        std::unique_ptr<KinseekerLevelIndicator> copy(bar.copy());
        QCOMPARE(copy->barColor(), QColor(Qt::red));
        QCOMPARE(copy->value(), 60.0);
        QCOMPARE(copy->size(), bar.size());

        KinseekerSlider slider;
        slider.setRange(10, 90);
        slider.setValue(50);
        // The 50 expected here is 50/90 of the width, the value over the maximum. Its share of the
        // range from 10 to 90 would be half, which is 45.
        QCOMPARE(slider.FillWidth(90), 50.0);
        QCOMPARE(slider.barColor(), KinseekerSlider::defaultBarColor());
    }

    // A print onto a small disk of the test's own with 0, 8, 20 or 60 KiB
    // left, all less than the PDF, over a file of that name from before:
    // the job fails, its reason names the disk as full with the room it
    // has once the job's temporary is gone, the old file stays as it was
    // and nothing else is left on the disk; the next print into a sound
    // folder is whole.
    void aPrintThatFillsTheDiskPartWayFailsAndLeavesTheOldFile_data()
    {
        QTest::addColumn<unsigned long long>("room");
        // The rows run from no room at all, where the very first data finds none, to 60 KiB, where
        // a good part of the PDF is written before the disk is full.
        for (const unsigned long long kib : {0ull, 8ull, 20ull, 60ull})
            QTest::addRow("%llu KiB", kib) << kib * 1024;
    }

    void aPrintThatFillsTheDiskPartWayFailsAndLeavesTheOldFile()
    {
        QFETCH(unsigned long long, room);
        // The last check counts pages with this tool, and PdfPages would answer 0 without it.
        if (::access("/usr/bin/pdfinfo", X_OK) != 0)
            QSKIP("pdfinfo is not installed");
        mStrings->Set(GLocalizedStrings::kDefaultTable, "PrintFileDiskFullFormat", "{0} is full ({1} free)");
        const std::string temp = FmTestMakeTempFolder("printed-file");
        const QString folder = QString::fromStdString(temp + "/disk");
        // Kept in a local until the test ends, as the checks on the folder need the small disk
        // still in place.
        const ScopedMount disk = ScopedMount::SmallDisk(folder.toStdString(), "512k");
        if (!disk.Mounted())
            QSKIP("a tmpfs cannot be mounted here (needs root)");
        const QString target = folder + "/previews.pdf";
        QFile old(target);
        // 13 is the length of the text, so the old file is known to be whole before its survival
        // is tested.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("the old print") == 13);
        old.close();
        // Done after the old file is written, since that would otherwise use up some of the room.
        // It accounts for the "filler" file in the listing below.
        QVERIFY(LeaveRoom(folder.toStdString(), room));

        PrintedFile file(target);
        QIODevice* device = file.open();
        QVERIFY2(device != nullptr, qPrintable(file.reason()));
        // Runs to its end even when the device has no more room; the failure is reported by
        // commit().
        PaintNoisePdf(*device);
        QVERIFY(!file.commit());
        // Measured after the failed commit, when the temporary has been removed, so it is at least
        // the room set at the start and is the figure the reason must quote.
        const unsigned long long left = RoomLeft(folder.toStdString());
        QVERIFY2(left >= room, qPrintable(QString::number(left)));
        const QString said = file.reason();
        QVERIFY2(said.startsWith(target + " is full ("), qPrintable(said));
        QVERIFY2(said.contains(QLocale().formattedDataSize(static_cast<qint64>(left))), qPrintable(said));
        QCOMPARE(FilesIn(folder), (QStringList{"filler", "previews.pdf"}));
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the old print"));
        old.close();

        // Outside the small disk, under the same file name. A second PrintedFile must not be
        // affected by the failure of the first.
        const QString sound = QString::fromStdString(temp) + "/previews.pdf";
        PrintedFile next(sound);
        device = next.open();
        QVERIFY2(device != nullptr, qPrintable(next.reason()));
        PaintNoisePdf(*device);
        QVERIFY2(next.commit(), qPrintable(next.reason()));
        QCOMPARE(PdfPages(sound), 3);
        // The whole PDF is larger than 64 KiB and so than the largest room of 60 KiB, which
        // confirms that the rows above really could not hold it.
        QVERIFY(QFileInfo(sound).size() > 64 * 1024);
    }

    // A write, the sync or the rename of a print that fails (a write in
    // the middle of the job, which the PDF writer goes on after): the job
    // fails with the OS's reason, the old file stays and nothing else is
    // left beside it.
    void aPrintWhoseWriteSyncOrRenameFailsLeavesTheOldFile_data()
    {
        QTest::addColumn<unsigned>("op");
        QTest::addColumn<unsigned long>("at");
        QTest::addColumn<int>("error");
        // The casts and suffixes are needed: each value in a row must have exactly the type of its
        // column. The second write is chosen so that the first succeeds and the job breaks off
        // part way.
        QTest::addRow("the second write, EIO") << unsigned(kFmFaultWrite) << 2ul << EIO;
        QTest::addRow("the sync, EIO") << unsigned(kFmFaultSync) << 1ul << EIO;
        QTest::addRow("the rename, EROFS") << unsigned(kFmFaultRename) << 1ul << EROFS;
    }

    void aPrintWhoseWriteSyncOrRenameFailsLeavesTheOldFile()
    {
        QFETCH(unsigned, op);
        QFETCH(unsigned long, at);
        QFETCH(int, error);
        mStrings->Set(GLocalizedStrings::kDefaultTable, "PrintFileNotWrittenFormat", "{0} not written: {1}");
        const QString folder = QString::fromStdString(FmTestMakeTempFolder("printed-file-fault"));
        const QString target = folder + "/previews.pdf";
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("the old print") == 13);
        old.close();
        PrintedFile file(target);
        {
            // The fault lasts for this block only, so the listing and the reading of the old file
            // below run without it. The folder is passed along so that it concerns this print's
            // files.
            const FmScopedFault fault(op, at, error, folder.toStdString());
            QIODevice* device = file.open();
            QVERIFY2(device != nullptr, qPrintable(file.reason()));
            PaintNoisePdf(*device);
            QVERIFY(!file.commit());
            // Shows that the failure came from the fault set above; a commit that failed for some
            // other reason would not pass.
            QVERIFY(FmFaultFired());
        }
        // The reason must carry the system's own text for the error. strerror() is asked in the
        // same process, so both sides use the same language.
        QCOMPARE(file.reason(), target + " not written: " + QString::fromLocal8Bit(std::strerror(error)));
        QCOMPARE(FilesIn(folder), QStringList{"previews.pdf"});
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), QByteArray("the old print"));
    }

    // A full disk is named with the room it has when that can be read; when
    // it cannot (the folder gone since), without a figure: it said "0 bytes
    // free" of a disk that may have room.
    void aFullDiskGivesItsRoomOnlyWhenItCanBeRead()
    {
        mStrings->Set(GLocalizedStrings::kDefaultTable, "PrintFileDiskFullFormat", "{0} is full ({1} free)");
        mStrings->Set(GLocalizedStrings::kDefaultTable, "PrintFileDiskFullRoomUnknownFormat", "{0} is full");
        const QString folder = QString::fromStdString(FmTestMakeTempFolder("full-disk"));
        // A used-up quota is reported in the same words as a full disk.
        for (const int error : {ENOSPC, EDQUOT})
        {
            // The free room of the real disk is not known in advance, so only the words around the
            // figure are compared.
            const QString said = FileWriteReason::forError("a.pdf", error, folder);
            QVERIFY2(said.startsWith("a.pdf is full (") && said.endsWith(" free)"), qPrintable(said));
            // The folder "gone" does not exist, so its free room cannot be read and the text
            // without a figure is chosen.
            QCOMPARE(FileWriteReason::forError("a.pdf", error, folder + "/gone"), QString("a.pdf is full"));
        }
    }

    void theGalleryIsDrawnUnderXvfb()
    {
        const QString file = QDir(FM_UI_SCREENSHOTS).filePath("shellkit/gallery.png");
        // Gives either the drawing run's exit status or kGallerySkipped, which is negative and so
        // cannot be mistaken for a normal exit status.
        const int status = RunGalleryUnderXvfb(file);
        if (status == kGallerySkipped)
            QSKIP("Xvfb is not available");
        QCOMPARE(status, 0);
        // Reads the saved file back, since a status of 0 alone does not show that the picture is
        // readable and has the agreed size.
        QImage picture(file);
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.size(), QSize(kGalleryWidth, kGalleryHeight));
    }

private:
    // Shared with GLocalizedStrings, so a text that a test sets after init() is found by the next
    // lookup without another Install.
    std::shared_ptr<TableStrings> mStrings;
};

int main(int argc, char** argv)
{
    // Decided before anything else: the gallery run needs the X display it was started under, and
    // the offscreen platform set below would keep its window from it. At least three arguments are
    // required because argv[2] is the picture's file.
    if (argc >= 3 && QString(argv[1]) == "--gallery")
        return DrawGalleryAndExit(argc, argv);
    // Goes in ahead of the tests because init() removes keys from the standard user defaults and
    // several tests make temporary folders.
    FmTestSandboxInstall();
    // Must be set before the QApplication is constructed, which is when Qt picks its platform. It
    // replaces any value from the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ShellKitTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "ShellKitTest.moc"
