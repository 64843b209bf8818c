// Preview text dragged into another program: the preview pane of the
// window the program starts, against the real Typewarden with DejaVu and
// Liberation faces, on an X server of the test's own (Xvfb, no window manager: the drag
// protocol between two clients needs none), and a second client in its own
// process (uiqt_test_drop_client) whose window takes the drop. The pointer
// is moved by xdotool, so the drag is a real X drag: press, several
// motions, release over the other client. What it receives as text/rtf
// names the font. Both roads: the preview list's text handle, and a
// Shift-drag from a floating preview, which steps aside during the drag and
// comes back after it. And the similar-font row's floating-preview handle,
// dragged the same way, leaves a floating preview of the row's font where
// the pointer lets go.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include <QApplication>
#include <QCoreApplication>
#include <QCursor>
#include <QDrag>
#include <QFile>
#include <QProcess>
#include <QTimer>
#include <QtTest>

#include "FloatingPreviewContent.h"
#include "FmTestSandbox.h"
#include "FloatingPreviews.h"
#include "FontPaneController.h"
#include "FontPreviewCell.h"
#include "FontPreviewController.h"
#include "FontProxies.h"
#include "KinseekerController.h"
#include "KinseekerItemView.h"
#include "GUserDefaults.h"
#include "PreviewConfigController.h"
#include "PreviewListView.h"
#include "PreviewPaneView.h"
#include "QtFloatingPreviews.h"
#include "ShellWindowKinseeker.h"
#include "UiQtAgentFaces.h"
#include "UiQtProgramWindow.h"

namespace
{
namespace fs = std::filesystem;

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kLiberation = "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf";

QRect ToQt(const SPreviewRect& rect)
{
    return QRectF(rect.x, rect.y, rect.width, rect.height).toAlignedRect();
}

void Save(QWidget& widget, const char* name)
{
    const QString folder = QString(FM_UI_SCREENSHOTS) + "/previews";
    QDir().mkpath(folder);
    QCoreApplication::processEvents();
    EXPECT_TRUE(widget.grab().save(QDir(folder).filePath(name))) << name;
}

QString Number(int value)
{
    return QString::number(value);
}
}  // namespace

class UiQtTextDragTest : public UiQtProgramWindowTest
{
protected:
    void TearDown() override
    {
        if (mClient.state() != QProcess::NotRunning)
        {
            mClient.kill();
            mClient.waitForFinished(5000);
        }
        mPreviews = SShellPreviewPane();
        UiQtProgramWindowTest::TearDown();
    }

    // The faces in a library of their own, the window the program starts
    // on it at the screen's top left, showing them in the type-line mode;
    // the list's text handle is on.
    void MakeWindow(const std::vector<std::string>& files, const std::vector<std::string>& names)
    {
        GUserDefaults::Standard().SetString(PreviewConfigController::kPreferencesPreviewKey_ModePrefKey, "3");
        GUserDefaults::Standard().SetBool(FontPreviewCell::kPreviewDragInsertEnableKey, true);
        GUserDefaults::Standard().SetBool(FontPaneController::kFontsTableShowingFamiliesPreferenceKey, false);
        const std::shared_ptr<CoreAgentController> bridge = CoreAgentController::create();
        ASSERT_TRUE(bridge);
        mFaces = UiQtAddFaces(*bridge, files, names, "Drags");
        bridge->prepareToBeDeallocated();
        for (const std::string& name : names)
            ASSERT_TRUE(mFaces.count(name)) << name;
        StartWindow();
        if (HasFatalFailure())
            return;
        mWindow->setGeometry(0, 0, 700, 700);
        mPreviews = mProgram.previews();
        ASSERT_TRUE(mPreviews.view && mPreviews.pane);
        ASSERT_EQ(ShowLibrary("Drags", names.size()).size(), names.size());
    }

    // Shows the fonts in the preview list and waits until each is drawn.
    void ShowInList(const TMainWindowItemList& fonts)
    {
        SelectInFontList(fonts);
        FontPreviewsDataSourceCache& cache = mPreviews.pane->previewsDataSourceCache();
        ASSERT_TRUE(UiQtTurn(
            [&]
            {
                mPreviews.view->listView()->repaint();
                for (const auto& font : fonts)
                {
                    FontPreviewCachedInfo* entry =
                        cache.getCachedInfoForFontProxy(std::static_pointer_cast<FontProxy>(font), false);
                    if (entry == nullptr || entry->lastFontRequestStatus() != 0)
                        return false;
                }
                return mPreviews.view->listView()->list().numberOfRows() == static_cast<TSInt64>(fonts.size());
            },
            60000));
    }

    // The second client's window at the rectangle, shown; false when it did
    // not come up.
    bool StartDropClient(const QRect& where)
    {
        mDropFile = QString::fromStdString((fs::path(FmTestSandboxRoot()) / "dropped.rtf").string());
        QFile::remove(mDropFile);
        mClient.setProgram(FM_DROP_CLIENT_PATH);
        mClient.setArguments(
            {mDropFile, Number(where.x()), Number(where.y()), Number(where.width()), Number(where.height())});
        mClient.start();
        return mClient.waitForStarted(10000) &&
               UiQtTurn([&] { return mClient.canReadLine() && mClient.readLine().startsWith("ready"); }, 20000);
    }

    // Presses at from (global), with the key held when one is named, moves
    // in steps to to and lets go there, through xdotool while this process
    // turns its event loop; then waits for the client to have the drop.
    // The release waits until the drag is under way where it is to end: for
    // a drop into the client, until the client has taken two of its moves
    // (the second is only sent once this process heard it accept the
    // first); elsewhere, until this process runs the drag with the pointer
    // there. The dropped RTF, or nothing.
    QByteArray DragWithXdotool(const QPoint& from, const QPoint& to, const QString& key = QString())
    {
        const bool intoClient = mClient.state() != QProcess::NotRunning;
        const QPoint end = to + QPoint(3, 3);
        const QString go = QString::fromStdString((fs::path(FmTestSandboxRoot()) / "release-now").string());
        QFile::remove(go);
        QStringList press = {"mousemove", Number(from.x()), Number(from.y()), "sleep", "0.4"};
        if (!key.isEmpty())
            press << "keydown" << key << "sleep"
                  << "0.2";
        press << "mousedown"
              << "1"
              << "sleep"
              << "0.3";
        // Several motions: the first starts the drag, the later ones reach
        // the other client.
        const int steps = 12;
        for (int step = 1; step <= steps; ++step)
        {
            const QPoint at = from + (to - from) * step / steps;
            press << "mousemove" << Number(at.x()) << Number(at.y()) << "sleep"
                  << "0.1";
        }
        QStringList release = {"mouseup", "1"};
        if (!key.isEmpty())
            release << "sleep"
                    << "0.2"
                    << "keyup" << key;
        // Small moves about the end point until the drag is ready to end
        // there (a minute at most), then the release.
        const QString script =
            QString(
                "xdotool %1 || exit 1; i=0; while [ ! -e \"$1\" ] && [ $i -lt 600 ]; do "
                "xdotool mousemove %2 %3 sleep 0.05 mousemove %4 %5 || exit 1; sleep 0.05; i=$((i+1)); done; "
                "xdotool %6")
                .arg(press.join(' '), Number(end.x() - 1), Number(end.y() - 1), Number(end.x()), Number(end.y()),
                     release.join(' '));
        // Runs in the drag's own event loop too, which the press starts.
        QTimer ready;
        QObject::connect(&ready, &QTimer::timeout,
                         [&]
                         {
                             const bool there = intoClient ? QFile::exists(mDropFile + ".moved")
                                                           : DragRunning() && QCursor::pos() == end;
                             if (there && !QFile::exists(go))
                                 QFile(go).open(QIODevice::WriteOnly);
                         });
        ready.start(20);
        QProcess xdotool;
        xdotool.start("sh", {"-c", script, "sh", go});
        EXPECT_TRUE(xdotool.waitForStarted(10000));
        EXPECT_TRUE(UiQtTurn([&] { return xdotool.state() == QProcess::NotRunning; }, 90000));
        ready.stop();
        EXPECT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
        EXPECT_TRUE(QFile::exists(go)) << "the drag was not under way at its end point";
        // The client quits once it has written the drop.
        if (mClient.state() != QProcess::NotRunning)
            UiQtTurn([&] { return mClient.state() == QProcess::NotRunning; }, 20000);
        QFile dropped(mDropFile);
        return !mDropFile.isEmpty() && dropped.open(QIODevice::ReadOnly) ? dropped.readAll() : QByteArray();
    }

    // Whether a drag of this process runs: its QDrag is a child of the
    // widget it started from.
    static bool DragRunning()
    {
        for (QWidget* widget : QApplication::allWidgets())
            if (widget->findChild<QDrag*>(QString(), Qt::FindDirectChildrenOnly) != nullptr)
                return true;
        return false;
    }

    QStringList DroppedTypes() const
    {
        QFile types(mDropFile + ".types");
        return types.open(QIODevice::ReadOnly) ? QString::fromUtf8(types.readAll()).split('\n') : QStringList();
    }

    std::map<std::string, std::shared_ptr<FontProxy>> mFaces;
    SShellPreviewPane mPreviews;
    QProcess mClient;
    QString mDropFile;
};

TEST_F(UiQtTextDragTest, TheListsTextHandleDragsRichTextNamingTheFontIntoAnotherClient)
{
    if (!fs::exists(kDejaVu) || ::access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "needs DejaVu Sans and xdotool";
    MakeWindow({kDejaVu}, {"DejaVuSans"});
    if (HasFatalFailure())
        return;
    const std::shared_ptr<FontProxy> font = mFaces["DejaVuSans"];
    ShowInList({font});
    const QRect target(820, 150, 400, 300);
    ASSERT_TRUE(StartDropClient(target));

    PreviewListView* listView = mPreviews.view->listView();
    NListView& list = listView->list();
    auto* cell = dynamic_cast<FontPreviewCell*>(list.cell().get());
    ASSERT_NE(cell, nullptr);
    cell->setObjectValue(font);
    cell->calcDrawInfo(list.rectForRow(0, false));
    const QRect handle = ToQt(cell->getDragInsertDragInitiateRect());
    ASSERT_FALSE(handle.isEmpty()) << "the text handle is shown";
    const QByteArray rtf = DragWithXdotool(listView->mapToGlobal(handle.center()), target.center());

    ASSERT_FALSE(rtf.isEmpty()) << "the other client received no RTF";
    EXPECT_TRUE(rtf.startsWith("{\\rtf1")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("DejaVu Sans")) << rtf.toStdString();
    const QStringList types = DroppedTypes();
    EXPECT_TRUE(types.contains("text/html")) << types.join(' ').toStdString();
    EXPECT_TRUE(types.contains("text/plain")) << types.join(' ').toStdString();
    // The list's own press ended with the drag: the row was not selected by it.
    EXPECT_TRUE(listView->isArmed(PreviewListView::kDrag_None));
}

TEST_F(UiQtTextDragTest, AShiftDragFromAFloatingPreviewDropsItsRichTextAndTheWindowComesBack)
{
    if (!fs::exists(kLiberation) || ::access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "needs Liberation Serif and xdotool";
    MakeWindow({kLiberation}, {"LiberationSerif"});
    if (HasFatalFailure())
        return;
    const std::shared_ptr<FontProxy> font = mFaces["LiberationSerif"];
    ShowInList({font});

    // A floating preview of the font, as the list's floating drag ends.
    FloatingPreviewsManager* manager = mPreviews.pane->floatingPreviewsManager();
    ASSERT_NE(manager, nullptr);
    auto* content = dynamic_cast<FloatingPreviewContent*>(&manager->content());
    ASSERT_NE(content, nullptr);
    QCursor::setPos(1200, 780);
    mPreviews.pane->dragCreateFloatingPreviewImage({320, 80}, {200, 480}, {font});
    FloatingPreviewWindowController* made = manager->windowControllerForFontID(font->coreAgentID());
    ASSERT_NE(made, nullptr);
    auto* floating = static_cast<QtFloatingPreviewWindow*>(made->window());
    ASSERT_TRUE(UiQtTurn(
        [&]
        {
            FontPreviewCachedInfo* entry = content->infoForID(font->coreAgentID());
            return entry != nullptr && entry->cachedNSFont() && floating->isVisible() &&
                   content->hasPreviewText(font->coreAgentID());
        },
        30000));

    const QRect target(820, 150, 400, 300);
    ASSERT_TRUE(StartDropClient(target));
    // Pressed below the header, away from the badge, the close control and the grip.
    const QPoint from = floating->mapToGlobal(QPoint(floating->width() / 2, floating->height() / 2 + 8));
    bool hiddenDuringDrag = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] { hiddenDuringDrag = hiddenDuringDrag || !floating->isVisible(); });
    watch.start(20);
    const QByteArray rtf = DragWithXdotool(from, target.center(), "shift");
    watch.stop();

    ASSERT_FALSE(rtf.isEmpty()) << "the other client received no RTF";
    EXPECT_TRUE(rtf.startsWith("{\\rtf1")) << rtf.toStdString();
    EXPECT_TRUE(rtf.contains("Liberation Serif")) << rtf.toStdString();
    EXPECT_TRUE(hiddenDuringDrag);
    EXPECT_TRUE(UiQtTurn([&] { return floating->isVisible() && !made->isTextDragging(); }, 5000));
    // A text drag moves nothing.
    EXPECT_TRUE(floating->geometry().contains(from));
}

TEST_F(UiQtTextDragTest, TheSimilarFontRowsFloatingHandleLeavesAFloatingPreviewWhereThePointerLetsGo)
{
    if (!fs::exists(kDejaVu) || ::access("/usr/bin/xdotool", X_OK) != 0)
        GTEST_SKIP() << "needs DejaVu Sans and xdotool";
    MakeWindow({kDejaVu}, {"DejaVuSans"});
    if (HasFatalFailure())
        return;
    const std::shared_ptr<FontProxy> font = mFaces["DejaVuSans"];
    ShowInList({font});
    FloatingPreviewsManager* manager = mPreviews.pane->floatingPreviewsManager();
    ASSERT_NE(manager, nullptr);

    // The similar-font view for the font: its panel slides in with the
    // font's own row, whatever the search answers.
    const std::shared_ptr<KinseekerController> similar = ShellWindowKinseeker::controller();
    ASSERT_TRUE(similar);
    similar->enterKinseeker(font);
    ASSERT_TRUE(UiQtTurn([&] { return similar->isShowingKinseeker() && !similar->isAnimatingViews(); }, 10000));
    auto* row = dynamic_cast<KinseekerItemView*>(mWindow->findChild<QWidget*>("kinseekerMatchedFontView"));
    ASSERT_NE(row, nullptr);
    ASSERT_EQ(row->fontProxy(), font);
    ASSERT_TRUE(UiQtTurn([&] { return row->isVisible() && row->height() > 0; }, 5000));
    row->previewCell().buildRects(row->cellFrame());
    const QRect handle = ToQt(row->previewCell().getFloatPreviewDragInitiateRect());
    ASSERT_FALSE(handle.isEmpty()) << "the row shows its floating-preview handle";
    const QPoint from = row->mapToGlobal(handle.center());
    ASSERT_TRUE(mWindow->geometry().contains(from)) << "the handle lies on the screen, in the window";

    // Dropped on the bare screen, right of the window: nobody takes the
    // private type, and the drag ends where the pointer is.
    const QPoint end(1000, 560);
    (void)DragWithXdotool(from, end);
    ASSERT_TRUE(UiQtTurn([&] { return manager->countOfFloatingPreviews() == 1; }, 10000));
    FloatingPreviewWindowController* made = manager->windowControllerForFontID(font->coreAgentID());
    ASSERT_NE(made, nullptr);
    auto* floating = static_cast<QtFloatingPreviewWindow*>(made->window());
    ASSERT_NE(floating, nullptr);
    EXPECT_TRUE(floating->isVisible());
    EXPECT_TRUE(floating->geometry().contains(end + QPoint(3, 3)))
        << floating->geometry().x() << "," << floating->geometry().y();
    // The drag's end released the lock the press took, so the window under
    // the pointer fades in.
    EXPECT_FALSE(FloatingPreviewWindowController::transparentLock());
    EXPECT_TRUE(UiQtTurn([&] { return made->backgroundAlpha() >= 1.0f; }, 5000));
    // The row is back to its plain font drag.
    EXPECT_EQ(row->pendingDrag(), KinseekerItemView::kDrag_Font);
    Save(*floating, "floating-from-similar-row.png");
}
