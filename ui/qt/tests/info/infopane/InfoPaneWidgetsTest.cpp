// The attributes table, the info sections and the tab buttons under Qt
// Test on the offscreen platform, driven by real mouse and key events.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStyleOptionViewItem>
#include <QTextBlock>
#include <QtTest>
#include <memory>
#include <mutex>

#include "AttributesTableView.h"
#include "FmTestSandbox.h"
#include "GQtMainThread.h"
#include "InfoTabButton.h"
#include "InfoViewDisclosureSection.h"

namespace
{
// Keywords "Alpha", "Beta" and three cached fonts, two carrying Alpha;
// records the requests.
class RecordingHost : public IAttributeInfoHost
{
public:
    RecordingHost()
    {
        for (TUInt32 id = 1; id <= 3; ++id)
        {
            auto font = std::make_shared<FontProxy>();
            font->setCoreAgentID(id);
            // Fonts 1 and 2 carry keyword 1 and font 3 carries none. Over the three together Alpha
            // is therefore mixed and Beta is off.
            font->setKeywordIDs(id < 3 ? std::set<TUInt32>{1} : std::set<TUInt32>{});
            font->setCached(true);
            fonts.push_back(font);
        }
        for (auto [id, name] : {std::pair<TUInt32, const char*>{1, "Alpha"}, {2, "Beta"}})
        {
            auto keyword = std::make_shared<KeywordProxy>();
            keyword->setAttributeID(id);
            keyword->setName(name);
            keywords.push_back(keyword);
        }
    }
    // Returns a copy taken under the lock, so a test can compare it while a background step is
    // adding a request.
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> guard(mLock);
        return mRequests;
    }
    std::optional<TAttributeList> getAttributes(TSInt32 type, TError*) override
    {
        std::lock_guard<std::mutex> guard(mLock);
        // Types other than keywords have an empty list, which is a valid answer and not a failure.
        return type == kAttributeType_Keyword ? keywords : TAttributeList{};
    }
    std::shared_ptr<FontProxy> getFontProxyIfCachedFromFontID(TUInt32 id) override
    {
        // Ids start at 1 and the vector at 0: id 3 gives fonts[2], while 0 and 4 give null.
        return id >= 1 && id <= fonts.size() ? fonts[id - 1] : nullptr;
    }
    void startFillingInOfFontProxies() override {}
    bool fillingFontProxies() override { return false; }
    bool isReplicationFinished(const GDictionaryPtr&) override { return false; }
    bool assignAttribute(const std::shared_ptr<AttributeProxy>& a, const TFontProxyList& f, TUInt32, TError*) override
    {
        // Records how many fonts the request names, which tells an assignment to the whole
        // selection from one to only the fonts that lack the keyword.
        return Note("assign " + a->name() + " to " + std::to_string(f.size()));
    }
    bool removeAttribute(const std::shared_ptr<AttributeProxy>& a, const TFontProxyList&, TUInt32, TError*) override
    {
        return Note("remove " + a->name());
    }
    bool revertToScanned(TSInt32, const TFontProxyList&, TUInt32, TError*) override { return Note("revert"); }
    bool addAttribute(const std::shared_ptr<AttributeProxy>& a, TError*) override
    {
        // A fixed id, distinct from the 1 and 2 of the constructor. A second add on the same host
        // would reuse it, so a test should add only once.
        a->setAttributeID(50);
        {
            // The inner block gives the lock back before Note takes it again; std::mutex is not
            // recursive, and holding it across that call would deadlock.
            std::lock_guard<std::mutex> guard(mLock);
            keywords.push_back(a);
        }
        return Note("add " + a->name());
    }
    bool renameAttribute(const std::shared_ptr<AttributeProxy>& a, TError*) override
    {
        // The proxy already carries its new name at this point, so the new name is what gets
        // recorded.
        return Note("rename " + a->name());
    }
    bool deleteAttribute(const TAttributeList& list, TError*) override
    {
        // Only recorded: the keyword stays in the list. The drop in rows that the delete test
        // expects therefore does not come from this list. The list passed in must not be empty.
        return Note("delete " + list.front()->name());
    }
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override { return nullptr; }
    EFontResponder mostRecentFontResponder() override { return kFontResponder_FontPane; }
    TMainWindowItemList itemProxiesForSelection(EFontResponder) override
    {
        // The three fonts count as selected whichever responder is asked about.
        return TMainWindowItemList(fonts.begin(), fonts.end());
    }
    TMainWindowItemList fontPaneItemsAtTopLevel() override { return {}; }
    std::shared_ptr<const GDictionary> uiState() override { return std::make_shared<GDictionary>(); }
    bool userIsOnlineShowingErrors(const std::string&) override { return true; }
    void* window() override { return nullptr; }
    void setDeleteMainMenuItemTitleToDelete() override {}

    std::vector<std::shared_ptr<FontProxy>> fonts;
    TAttributeList keywords;

private:
    // Must be called without mLock held. Returning true makes the recorded request look successful
    // to the pane.
    bool Note(const std::string& request)
    {
        std::lock_guard<std::mutex> guard(mLock);
        mRequests.push_back(request);
        return true;
    }
    std::mutex mLock;
    std::vector<std::string> mRequests;
};

// One opaque colour throughout, so the pixel at the centre of a button stands for the whole icon.
QImage FilledIcon()
{
    QImage image(16, 16, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(200, 40, 40));
    return image;
}
}  // namespace

class InfoPaneWidgetsTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        mMainThread = std::make_shared<GQtMainThread>();
        GMainThread::SetShared(mMainThread);
    }
    void cleanupTestCase()
    {
        mMainThread->Teardown();
        GMainThread::SetShared(nullptr);
    }
    // Runs before each test function and each data row, building a new host, pane and view, so
    // recorded requests and edited keywords do not carry over. It ends with the keyword list
    // loaded, the window exposed and the check box states of the three fonts worked out.
    void init()
    {
        mHost = std::make_shared<RecordingHost>();
        mPane = AttributeInfoController::create(mHost);
        mView = std::make_unique<AttributesPaneView>();
        mView->resize(320, 300);
        mView->setController(mPane);
        mPane->awakeFromNibEarly();
        // The popup is set first, because the pane is then told to save the current choice, and
        // the keyword rows are loaded for that same type.
        mView->selectPopupIndex(kAttributeType_Keyword);
        mPane->saveCurrentAttributeMenu();
        QVERIFY(mPane->reloadAttributeArrayDataForType(kAttributeType_Keyword));
        mView->show();
        QVERIFY(QTest::qWaitForWindowExposed(mView.get()));
        // Plays the part of a font selection in the main window. The pane works out its states in
        // queued steps, hence the wait in Drain before they are checked.
        GNotification selected;
        selected.name = "Notification_FontSelected";
        GNotificationCenter::Default().Post(selected);
        Drain();
        QVERIFY(mPane->currentAttributeStatesDictionary().has_value());
    }
    void cleanup()
    {
        // The pane is shut down while its view still exists; then the view goes, and last the pane
        // it refers to.
        mPane->prepareToBeDeallocated();
        mView.reset();
        mPane.reset();
    }

    void clickingAMixedBoxShowsItOnAndAssignsToEveryFont()
    {
        AttributesTableView* table = mView->table();
        const QModelIndex box = table->model()->index(0, AttributesTableModel::kStateColumn);
        // Two of the three fonts carry Alpha, which makes the box partial. A click turns it on,
        // not off.
        QCOMPARE(table->model()->data(box, Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, CheckBoxCentre(box));
        // The box changes within the click itself, whereas the request may arrive later and is
        // waited for below. It names 3 fonts, including the two that had the keyword already.
        QCOMPARE(table->model()->data(box, Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QTRY_COMPARE(mHost->Requests(), std::vector<std::string>{"assign Alpha to 3"});
    }

    void deleteInTheTableDeletesTheSelectedRow()
    {
        AttributesTableView* table = mView->table();
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualRect(table->model()->index(1, AttributesTableModel::kNameColumn)).center());
        // Row 1 is Beta. The click has to select it first, since the Delete key acts on the
        // selected rows.
        QCOMPARE(mView->selectedRows(), std::vector<TSInt64>{1});
        QTest::keyClick(table, Qt::Key_Delete);
        // Compared without waiting, so the request must have been made by the time the key event
        // returns.
        QCOMPARE(mHost->Requests(), std::vector<std::string>{"delete Beta"});
        QCOMPARE(mPane->numberOfRows(), 1);
        // With Beta gone, the selection falls back to the one row left.
        QCOMPARE(mView->selectedRows(), std::vector<TSInt64>{0});
    }

    void renamingInTheEditorRenames()
    {
        AttributesTableView* table = mView->table();
        const QRect cell = table->visualRect(table->model()->index(1, AttributesTableModel::kNameColumn));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::keyClick(table, Qt::Key_F2);
        QTRY_VERIFY(table->findChild<QLineEdit*>() != nullptr);
        // The pane must know that an editor is open, not only the table.
        QVERIFY(mPane->isInInlineEditMode());
        QLineEdit* editor = table->findChild<QLineEdit*>();
        editor->selectAll();
        // The spaces around the name are dropped before the rename, so "  Gamma " is requested and
        // shown as "Gamma".
        QTest::keyClicks(editor, "  Gamma ");
        QTest::keyClick(editor, Qt::Key_Return);
        // The delegate commits on a later turn of the event loop.
        QTRY_COMPARE(mHost->Requests(), std::vector<std::string>{"rename Gamma"});
        QVERIFY(!mPane->isInInlineEditMode());
        QCOMPARE(mPane->nameAtRow(1), std::string("Gamma"));
    }

    // Return queues the commit for a later turn: reloads before that turn
    // replace the editor, and the name still reaches the row's new editor.
    void aNameReturnedJustBeforeReloadsIsKept_data()
    {
        // Qt Test runs the test below once for each of these rows, with init and cleanup around
        // each run.
        QTest::addColumn<int>("reloads");
        QTest::newRow("one reload") << 1;
        QTest::newRow("two reloads") << 2;
    }
    void aNameReturnedJustBeforeReloadsIsKept()
    {
        QFETCH(int, reloads);
        AttributesTableView* table = mView->table();
        const QRect cell = table->visualRect(table->model()->index(1, AttributesTableModel::kNameColumn));
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::keyClick(table, Qt::Key_F2);
        QTRY_VERIFY(table->findChild<QLineEdit*>() != nullptr);
        QLineEdit* editor = table->findChild<QLineEdit*>();
        editor->selectAll();
        QTest::keyClicks(editor, "Gamma");
        QTest::keyClick(editor, Qt::Key_Return);
        // No event is processed between Return and these reloads, so the queued commit is still
        // waiting when the editor is replaced.
        for (int reload = 0; reload < reloads; ++reload)
            mView->reloadData();
        QTRY_COMPARE(mHost->Requests(), std::vector<std::string>{"rename Gamma"});
        QCOMPARE(mPane->nameAtRow(1), std::string("Gamma"));
        QVERIFY(!mPane->isInInlineEditMode());
        // Replaced editors may still be children of the table until Qt deletes them, so the check
        // is that none is visible, not that none exists.
        for (QLineEdit* field : table->findChildren<QLineEdit*>())
            QVERIFY(!field->isVisible());
    }

    // A reload that removes the edited row ends its edit. The commit and
    // close that Return queued for that editor come a turn later: they must
    // not end an edit opened on another row meanwhile.
    void aLeftoverCloseOfAnEndedEditLeavesTheNextEditOpen()
    {
        AttributesTableView* table = mView->table();
        // Opens the editor of a row by a click and F2 and returns the one not hidden, or null if
        // none opened. Hidden fields are skipped because an ended editor may remain a child of the
        // table for a while, and findChild could return that one.
        const auto edit = [&](int row) -> QLineEdit*
        {
            const QRect cell = table->visualRect(table->model()->index(row, AttributesTableModel::kNameColumn));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::keyClick(table, Qt::Key_F2);
            for (QLineEdit* field : table->findChildren<QLineEdit*>())
                if (!field->isHidden())
                    return field;
            return nullptr;
        };
        QLineEdit* ended = edit(1);
        QVERIFY(ended);
        ended->selectAll();
        QTest::keyClicks(ended, "Gamma");
        QTest::keyClick(ended, Qt::Key_Return);
        // Takes away Beta, the last keyword, so the row being edited no longer exists after the
        // reload.
        mHost->keywords.pop_back();
        QVERIFY(mPane->reloadAttributeArrayDataForType(kAttributeType_Keyword));
        mView->reloadData();
        QVERIFY(!mPane->isInInlineEditMode());
        QLineEdit* next = edit(0);
        // It has to be a different editor, or the rest would say nothing about a late close
        // reaching the wrong one.
        QVERIFY(next && next != ended);
        QVERIFY(mPane->isInInlineEditMode());
        // These turns of the event loop let the commit and close queued for the ended editor
        // arrive while row 0 is being edited.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(mPane->isInInlineEditMode());
        QVERIFY(!next->isHidden());
        next->selectAll();
        QTest::keyClicks(next, "Delta");
        QTest::keyClick(next, Qt::Key_Return);
        // The one request is Delta: the text typed for the vanished row was never sent as a
        // rename.
        QTRY_COMPARE(mHost->Requests(), std::vector<std::string>{"rename Delta"});
        QVERIFY(!mPane->isInInlineEditMode());
    }

    void addStartsEditingTheNewRow()
    {
        QTest::mouseClick(mView->addButton(), Qt::LeftButton);
        Drain();
        // Alpha and Beta plus the new keyword make 3 rows, so the new one is at index 2.
        QTRY_COMPARE(mPane->numberOfRows(), 3);
        AttributesTableView* table = mView->table();
        QTRY_VERIFY(table->findChild<QLineEdit*>() != nullptr && table->findChild<QLineEdit*>()->isVisible());
        QCOMPARE(table->currentIndex().row(), 2);
        // Only the add has been requested; a rename would follow once the editor commits. The pane
        // chooses the new name, so the test looks at the prefix alone.
        QCOMPARE(mHost->Requests().size(), size_t(1));
        QVERIFY(QString::fromStdString(mHost->Requests()[0]).startsWith("add "));
    }

    void theHandShowsOverALinkOnly()
    {
        InfoViewDisclosureSection section(260);
        section.resize(260, 100);
        section.addHeading("Links");
        section.addLine("\xE2\x80\xA2 example.org", "https://example.org");
        section.commitChanges();
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        QTextBrowser* text = section.textView();
        QTextCursor cursor(text->document()->findBlockByNumber(1));
        // Block 0 is the heading and block 1 the link line. Six characters in is past the bullet
        // and the space, between "exam" and "ple".
        cursor.setPosition(cursor.block().position() + 6);
        // The cursor rectangle sits on the boundary between two characters; one pixel to the right
        // puts the point on the link text.
        const QPoint overLink = text->cursorRect(cursor).center() + QPoint(1, 0);
        Hover(text->viewport(), overLink);
        QTRY_COMPARE(text->viewport()->cursor().shape(), Qt::PointingHandCursor);
        cursor.setPosition(text->document()->findBlockByNumber(0).position() + 2);
        Hover(text->viewport(), text->cursorRect(cursor).center());
        QTRY_VERIFY(text->viewport()->cursor().shape() != Qt::PointingHandCursor);
        // The section is as tall as its document plus 2 pixels above and 2 below.
        QCOMPARE(section.height(), 2 + text->document()->size().height() + 2);
        QCOMPARE(text->focusPolicy(), Qt::NoFocus);
    }

    // A section wraps to its width: narrowed it grows, widened again it has
    // its first height back; a commit of the same lines keeps the height.
    void aSectionWrapsToItsWidth()
    {
        InfoViewDisclosureSection section(260);
        section.resize(260, 100);
        section.addHeading("Keywords");
        section.addListLine("\xE2\x80\xA2 a keyword long enough to wrap in a narrow pane");
        section.addListLine("\xE2\x80\xA2 another");
        section.commitChanges();
        section.show();
        QVERIFY(QTest::qWaitForWindowExposed(&section));
        QTextBrowser* text = section.textView();
        const int wide = section.height();
        QCOMPARE(wide, 2 + text->document()->size().height() + 2);
        // Only the width matters here: the height passed in is the old one, and the section then
        // sets its own, which the waiting check allows to happen later.
        section.resize(120, wide);
        QTRY_VERIFY(section.height() > wide);
        // The document must wrap at the width of the text widget, or its height would not match
        // what is drawn.
        QCOMPARE(text->document()->textWidth(), qreal(text->width()));
        QCOMPARE(section.height(), 2 + text->document()->size().height() + 2);
        const int narrow = section.height();
        // A commit with unchanged lines must not let the height creep up or fall back to that of
        // another width.
        section.commitChanges();
        QCOMPARE(section.height(), narrow);
        section.resize(260, narrow);
        QTRY_COMPARE(section.height(), wide);
        section.commitChanges();
        QCOMPARE(section.height(), wide);
    }

    void tabButtonsDarkenWhilePressedAndClearWhenDraggedOut()
    {
        QWidget window;
        window.resize(120, 60);
        auto* button = new InfoTabButton(&window);
        // The button covers x 10 to 49 and y 10 to 39 of the window, which leaves room to drag out
        // of it without leaving the window.
        button->setGeometry(10, 10, 40, 30);
        button->setIcon(QIcon(QPixmap::fromImage(FilledIcon())));
        button->setIconSize(QSize(16, 16));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QPoint centre = button->rect().center();
        const QColor normal = button->renderedImage().pixelColor(centre);
        QTest::mousePress(button, Qt::LeftButton, {}, centre);
        QVERIFY(button->isHighlighted());
        const QColor pressed = button->renderedImage().pixelColor(centre);
        // The margin makes a real darkening necessary: a red of 200 must drop below 170.
        QVERIFY2(pressed.red() < normal.red() - 30, "pressed darkens the image");
        // The point is relative to the button, so it lies outside its 40 by 30 area, at 110, 55 in
        // the window.
        QTest::mouseMove(button, QPoint(100, 45));
        QTRY_VERIFY(!button->isHighlighted());
        QCOMPARE(button->renderedImage().pixelColor(centre), normal);
        // Released outside: the pressed state must end there too, although the pointer never came
        // back.
        QTest::mouseRelease(button, Qt::LeftButton, {}, QPoint(100, 45));
        QVERIFY(!button->mouseIsDown());
        QCOMPARE(button->renderedImage().pixelColor(centre), normal);
    }

private:
    // A move with no button held, as the window system delivers it.
    static void Hover(QWidget* widget, const QPoint& position)
    {
        QMouseEvent move(QEvent::MouseMove, position, widget->mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                         Qt::NoModifier);
        // Delivered synchronously, so the widget has handled the move when this returns.
        QApplication::sendEvent(widget, &move);
    }
    // Waits until the pane is idle. Each round queues a marker behind the steps already waiting,
    // waits for it and for the background threads to finish, then handles the events they posted.
    // It goes round three times because a finished step may queue another. On a timeout the check
    // returns from here only, and the calling test goes on.
    void Drain()
    {
        for (int round = 0; round < 3; ++round)
        {
            // Shared with the queued step and not a local variable: if the wait times out and
            // returns, the step may still run later and must have something valid to write to.
            auto done = std::make_shared<std::atomic<bool>>(false);
            mPane->runAfterQueuedSteps([done] { done->store(true); });
            QTRY_VERIFY(done->load() && mPane->runningBackgroundThreads() == 0);
            QCoreApplication::processEvents();
        }
    }
    // Asks the style where it draws the check box, since that place differs between styles. The
    // result is in viewport coordinates, ready for a mouse click.
    QPoint CheckBoxCentre(const QModelIndex& index)
    {
        AttributesTableView* table = mView->table();
        QStyleOptionViewItem option;
        option.initFrom(table->viewport());
        option.rect = table->visualRect(index);
        // Without this feature the style reserves no room for a check box and the rectangle would
        // be of no use.
        option.features |= QStyleOptionViewItem::HasCheckIndicator;
        option.checkState = Qt::PartiallyChecked;
        const QRect check = table->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, table);
        return check.center();
    }

    std::shared_ptr<GQtMainThread> mMainThread;
    // Host, pane and view are made anew by init for each test; the main thread object above stays
    // for the whole run.
    std::shared_ptr<RecordingHost> mHost;
    std::shared_ptr<AttributeInfoController> mPane;
    std::unique_ptr<AttributesPaneView> mView;
};

int main(int argc, char** argv)
{
    // Sandbox and platform come before the application object, which picks its platform plugin as
    // it is constructed.
    FmTestSandboxInstall();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    InfoPaneWidgetsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "InfoPaneWidgetsTest.moc"
