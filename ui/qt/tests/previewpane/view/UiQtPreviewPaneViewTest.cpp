// The preview pane's list view and configuration panel under real Qt events
// on the offscreen platform, over the real pane and configuration
// controllers: the badge and favourite buttons act without selecting, the
// text and image handles drag out the row's text and picture, Delete and
// typing reach the pane, the size controls and the text field drive the
// previews, the restore button follows the modes, and printing breaks
// pages after whole rows.

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPdfWriter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <map>
#include <unistd.h>
#include <memory>

#include "FloatingPreviewContent.h"
#include "FloatingPreviewPainter.h"
#include "FmFaultInjection.h"
#include "FmTestSandbox.h"
#include "FontPreviewCell.h"
#include "FontPreviewController.h"
#include "FontProxies.h"
#include "GLocalizedStrings.h"
#include "GNotificationCenter.h"
#include "GQtLocalizedStrings.h"
#include "GQtMainThread.h"
#include "GUserDefaults.h"
#include "IAlertPresenter.h"
#include "IPreviewActivationBridge.h"
#include "LibraryProxies.h"
#include "PreviewActivationInfo.h"
#include "PreviewActivationManager.h"
#include "PreviewConfigPanel.h"
#include "PreviewListControls.h"
#include "PreviewListView.h"
#include "PictureDragAlert.h"
#include "PreviewPaneView.h"
#include "PreviewPagination.h"
#include "PreviewPictureMimeData.h"

namespace
{
// Runs the real pane and configuration controllers over hosts that record what they are asked,
// with fonts read from two installed files. Before each test init builds a pane showing three
// fonts, and cleanup takes it apart in an order that keeps borrowed pointers valid. Events go to
// the list or the panel, pass through the controllers and end as entries in the owner's vectors,
// as changed defaults or as changed widgets, which the tests then read. Drags from a row's handles
// are handed to a runner function that reads the data in place of a drop target. The program's
// main has to install the sandbox and the English texts first.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kLiberation = "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf";

// Activations answered at once from the fonts' files.
class FileBridge : public IPreviewActivationBridge, public std::enable_shared_from_this<FileBridge>
{
public:
    // Font file by identifier. The set-up enters fonts 1 to 3, and the printing test adds 11 to 15
    // before it shows them.
    std::map<TUInt32, std::string> files;
    TSInt32 previewActivateFont(const std::shared_ptr<FontProxy>& font,
                                std::shared_ptr<PreviewActivationInfo>& info) override
    {
        // A null font, or one without a file, fails at once and leaves info as it was.
        if (!font || files.count(font->coreAgentID()) == 0)
            return -50;
        // The weak pointer works only while a shared pointer owns the bridge, which is how init
        // makes it.
        info = PreviewActivationInfo::create(font, weak_from_this());
        // Raised before use, so the first token is 1 and 0 is not given out. A second activation
        // of the same font gets a new token.
        const TUInt64 token = ++mNextToken;
        mTokens[token] = files[font->coreAgentID()];
        info->setActivationToken(token);
        return 0;
    }
    TUInt32 previewDeactivateFont(const std::shared_ptr<FontProxy>&, bool) override { return 0; }
    std::vector<bool> cancelPendingPreviewActivationForFonts(
        const std::vector<std::shared_ptr<FontProxy>>& fonts) override
    {
        // One answer for each font passed in, in the same order; none is cancelled, since
        // activations are answered at once and do not wait.
        return std::vector<bool>(fonts.size(), false);
    }
    void fontPreviewProcessQuitting() override {}
    bool googleWebFontsEnabled() override { return false; }
    // Turns a token from previewActivateFont back into the font's file. An unknown token gives 1
    // and leaves the path untouched.
    TUInt32 activatedFontFile(TUInt64 token, std::string& path) override
    {
        const auto found = mTokens.find(token);
        if (found == mTokens.end())
            return 1;
        path = found->second;
        return 0;
    }
    // The bridge's own address serves as the sender's identity.
    const void* notificationSender() const override { return this; }

private:
    TUInt64 mNextToken = 0;
    std::map<TUInt64, std::string> mTokens;
};

// Plays the window around the pane: it answers questions with fixed values and writes requests
// into the vectors below without carrying them out. It also serves as the layout cache's host. The
// set-up assigns a new one over the old, so it must stay assignable.
class RecordingOwner : public IPreviewPaneOwner, public IPreviewLayoutCacheHost
{
public:
    // Just the address matters, as an identity that observers can match; the value behind it is
    // not read.
    const void* notificationSender() override { return &windowToken; }
    const void* agentNotificationSender() override { return &agentToken; }
    IPreviewLayoutCacheHost* layoutCacheHost() override { return this; }
    std::shared_ptr<PreviewActivationManager> previewActivationManager() override { return manager; }
    std::shared_ptr<WorkgroupProxy> currentOrMostRecentWorkgroup() override { return workgroup; }
    bool shouldPreviewPaneRespondToChangeNotification() override { return true; }
    bool isAnimatingOrDraggingViews() override { return false; }
    void updateKinseekerView(const std::shared_ptr<FontProxy>&, bool) override {}
    // Notes the identifier and mode of each font but leaves the font itself unchanged. A test that
    // needs an active font must set its mode by hand.
    void changeActivationOfFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TSInt32 mode) override
    {
        for (const auto& font : fonts)
            activations.emplace_back(font->coreAgentID(), mode);
    }
    // Notes the request only; the font's own favourite state does not change.
    void setFontsFavorite(const std::vector<std::shared_ptr<FontProxy>>& fonts, bool favorite) override
    {
        for (const auto& font : fonts)
            favorites.emplace_back(font->coreAgentID(), favorite);
    }
    // Notes the action and the size of the selection, then allows it, so that the delete goes on
    // to its notification.
    bool shouldEnableDeleteMenuForFontProxySelection(const TMainWindowItemList& selection,
                                                     const std::string& action) override
    {
        askedDeletes.emplace_back(action, selection.size());
        return true;
    }
    bool validateMenuItemWithProxySelection(const std::string&, const TMainWindowItemList&) override { return true; }
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override { return workgroup; }
    std::shared_ptr<WorkgroupProxy> currentWorkgroup() override { return workgroup; }
    std::vector<std::shared_ptr<SetProxy>> selectedSets() override { return {}; }
    std::vector<std::shared_ptr<GItem>> librarySelectedItems() override { return {}; }
    bool isProblemFontsWindowVisible() override { return false; }
    bool shouldAllowAddOfFilesToWorkgroup(const WorkgroupProxy&, bool) override { return true; }
    std::optional<bool> workgroupCanCollectForOutput(const WorkgroupProxy&) override { return false; }
    bool isVaultPrefAddInPlace() override { return false; }
    void addFontFiles(const std::vector<std::string>& files, TUInt32 workgroupID, std::optional<TUInt32>,
                      TSInt32 location) override
    {
        // Keeps what the drop test compares: the files, the workgroup and the location derived
        // from the held keys.
        adds.push_back({files, workgroupID, location});
    }
    bool userWorkgroupPermissionForKey(const std::string&, TUInt32) override { return true; }
    void presentPermissionsAlert(const std::string&) override {}
    void beep() override {}
    void fillInFontInformationForProxies(const std::vector<std::shared_ptr<FontProxy>>&) override {}
    void openFindMissingFontDialogForFontID(TUInt32) override {}
    // The keyboard's state, as the window's owner reads it.
    bool isCommandKeyDown() override { return QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier; }
    // Asks the platform for the present state instead of using the modifiers of the last event.
    // The drop test therefore has to press real keys on the window.
    bool isOptionKeyDown() override { return QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier; }

    // No samples to fall back on, so the rows show the pane's own text.
    std::vector<std::string> alternativePreviews() override { return {}; }
    SColorComponents previewBackgroundColor() override { return {1, 1, 1, 1}; }
    SColorComponents previewForegroundColor() override { return {0, 0, 0, 1}; }
    SColorComponents previewSelectedBackgroundColor() override { return {0.7, 0.8, 1, 1}; }
    SColorComponents selectedControlColor() override { return {0.2, 0.4, 0.8, 1}; }

    int windowToken = 0;
    int agentToken = 0;
    std::shared_ptr<PreviewActivationManager> manager;
    std::shared_ptr<WorkgroupProxy> workgroup;
    std::vector<std::pair<TUInt32, TSInt32>> activations;
    std::vector<std::pair<TUInt32, bool>> favorites;
    std::vector<std::pair<std::string, size_t>> askedDeletes;
    struct SAdd
    {
        std::vector<std::string> files;
        TUInt32 workgroupID;
        TSInt32 location;
    };
    std::vector<SAdd> adds;
};

// The configuration's host: the split and the web views do nothing here.
class QuietConfigHost : public IPreviewConfigHost
{
public:
    // The tests pass the address of the owner's window token, so that the pane and the
    // configuration use one and the same sender.
    explicit QuietConfigHost(const void* sender) : mSender(sender) {}
    const void* notificationSender() override { return mSender; }
    bool isAnimatingOrDraggingViews() override { return false; }
    void selectPreviewMenuWithTag(TSInt32) override {}
    void setPreviewModeOfAgent(TSInt32) override {}
    double fontPreviewSplitViewPercent() override { return 30; }
    void setFontPreviewSplitViewPercent(double, bool, bool) override {}
    bool isPreviewPaneHidden() override { return false; }
    bool isFontListHidden() override { return false; }
    void showFontList(bool) override {}
    TMainWindowItemList fontsDisplayed() override { return {}; }
    void setDeleteMenuPlainTitle() override {}
    void showWebViewsWithMode(TSInt32) override {}
    void setTemplateForegroundColor(const SColorComponents&) override {}
    void setTemplateBackgroundColor(const SColorComponents&) override {}
    bool templateCanPrint() override { return false; }
    void printWebPreview(TSInt32) override {}

private:
    const void* mSender;
};

// Makes an available font with activation mode 0, which the text drag treats as inactive. The
// display name is also the family name and turns up in the dragged RTF and the picture's file
// name; the PostScript name is what typing is matched against.
std::shared_ptr<FontProxy> Font(TUInt32 id, const std::string& postScriptName, const std::string& display)
{
    auto font = std::make_shared<FontProxy>();
    font->setCoreAgentID(id);
    font->setPostScriptName(postScriptName);
    font->setMenuAKADisplayName(display);
    font->setFamilyName(display);
    font->setActivationMode(0);
    font->setLocationType(1);
    font->setFontPlatformType(2);
    font->setAvailable(true);
    font->setCached(true);
    return font;
}

// Handled before it returns, so a test can check the result on the next line. For a move the
// changed button is none and the held one goes into the second button argument.
void SendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

QPointF Centre(const SPreviewRect& rect)
{
    return {rect.x + rect.width / 2, rect.y + rect.height / 2};
}

// Records the alerts asked for, with their window; shows none.
class RecordingAlerts : public IAlertPresenter
{
public:
    // Records a null window, which tells this kind of alert from a sheet when a test looks at the
    // pair.
    int RunModal(const SAlert& alert) override
    {
        shown.push_back({alert, nullptr});
        return 0;
    }
    // Does not call the completion function, so a caller waiting for the sheet's end hears
    // nothing.
    void BeginSheet(const SAlert& alert, void* window, FDone) override { shown.push_back({alert, window}); }
    std::vector<std::pair<SAlert, void*>> shown;
};

// The private drag folders left in the runtime folder.
QStringList DragFolders()
{
    // Gives an empty list when the parent folder does not exist yet, so it can be called before
    // the first drag.
    return QDir(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/corvanta")
        .entryList({"preview-drag-*"}, QDir::Dirs | QDir::NoDotAndDotDot);
}

// The pane's floating previews, as the window gives them to it.
struct SFloating
{
    // The three members need this order: the platform is built from the content, and the manager
    // from both. The constructor then closes the circle by giving the manager to the other two.
    FloatingPreviewContent content;
    QtFloatingPreviewPlatform platform{FloatingPreviewPainter::hooksFor(content)};
    FloatingPreviewsManager manager{platform, content};
    SFloating()
    {
        content.setManager(&manager);
        platform.setManager(&manager);
    }
    // The manager was declared last and is destroyed first, so the content has to forget it before
    // that happens.
    ~SFloating() { content.setManager(nullptr); }
};
}  // namespace

class UiQtPreviewPaneViewTest : public QObject
{
    Q_OBJECT

private:
    std::shared_ptr<GQtMainThread> mMainThread;
    std::shared_ptr<FileBridge> mBridge;
    RecordingOwner mOwner;
    // Made in init and deleted by hand in cleanup, as it has no parent widget that would do it.
    PreviewPaneView* mView = nullptr;
    std::unique_ptr<FontPreviewController> mPane;
    std::unique_ptr<SFloating> mFloating;
    // Entry i is the font shown in row i, and CellAt depends on that. A test that shows other
    // fonts must not use CellAt afterwards.
    std::vector<std::shared_ptr<FontProxy>> mFonts;

    PreviewListView* List() { return mView->listView(); }
    // The row's cell laid out, for its control rectangles.
    FontPreviewCell& CellAt(TSInt64 row)
    {
        // The list has one cell for all its rows. The returned reference describes this row just
        // until the next call or repaint, so copy the rectangle you need.
        auto* cell = dynamic_cast<FontPreviewCell*>(List()->list().cell().get());
        cell->setObjectValue(mFonts[static_cast<size_t>(row)]);
        cell->calcDrawInfo(List()->list().rectForRow(row, false));
        return *cell;
    }
    // A press and a release at the same point with no move between them, so it cannot turn into a
    // drag.
    void Click(QPointF at, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        SendMouse(List(), QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
        SendMouse(List(), QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
    }
    // Presses and moves once, far enough to start the drag, whose runner has finished when this
    // returns. It sends no release; a test that goes on with the list sends its own.
    void Drag(QPointF from)
    {
        SendMouse(List(), QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
        SendMouse(List(), QEvent::MouseMove, from + QPointF(30, 12), Qt::NoButton, Qt::LeftButton);
    }

private slots:
    // A skip raised here applies to all the tests of the class, which would otherwise fail for
    // want of the two font files.
    void initTestCase()
    {
        if (!QFileInfo::exists(kDejaVu) || !QFileInfo::exists(kLiberation))
            QSKIP("fonts-dejavu and fonts-liberation are needed");
    }
    void init()
    {
        // The main-thread queue has to be in place before the controllers are made, since they may
        // hand work to it.
        mMainThread = std::make_shared<GQtMainThread>();
        GMainThread::SetShared(mMainThread);
        // Written before the pane is made, so that it starts up in the type-line mode.
        GUserDefaults::Standard().SetString("current_preview_mode", "3");
        GUserDefaults::Standard().SetBool(FontPreviewCell::kPreviewDragInsertEnableKey, true);
        GUserDefaults::Standard().SetBool(FontPreviewCell::kPreviewImageDragEnableKey, true);
        // The drag switches are held for the whole class, so they are reset after the two defaults
        // above are written; otherwise values from before could stay in force.
        FontPreviewCell::resetClassSwitchesForTesting();
        mBridge = std::make_shared<FileBridge>();
        // A new owner empties the recorded vectors, so the counts in one test do not include the
        // calls of another.
        mOwner = RecordingOwner();
        mOwner.manager = PreviewActivationManager::create(mBridge);
        mOwner.workgroup = std::make_shared<WorkgroupProxy>();
        // The drop test expects this number as the workgroup that receives the files.
        mOwner.workgroup->setWorkgroupID(7);
        mOwner.workgroup->setWorkgroupType(3);
        mFonts = {Font(1, "DejaVuSans", "DejaVu Sans"), Font(2, "LiberationSerif", "Liberation Serif"),
                  Font(3, "DejaVuSans-Copy", "DejaVu Sans Copy")};
        // Fonts 1 and 3 share a file and differ in name. The PostScript name "DejaVuSans-Copy"
        // begins with the whole of "DejaVuSans", which the typing test makes use of.
        mBridge->files = {{1, kDejaVu}, {2, kLiberation}, {3, kDejaVu}};
        mView = new PreviewPaneView();
        mView->resize(560, 400);
        mPane = std::make_unique<FontPreviewController>(mOwner, *mView, List()->list());
        // The pane was built on the view, and now the view learns of the pane. Each refers to the
        // other from here on, which is why cleanup follows a set order.
        mView->setPane(mPane.get());
        mFloating = std::make_unique<SFloating>();
        // Also gives the manager its master controller, which the floating-preview test checks to
        // be the owner.
        mPane->setFloatingPreviewsManager(&mFloating->manager);
        mPane->awakeFromNib();
        // The configuration's text, as it hands it to the pane at start-up.
        mPane->previewsDataSourceCache().setPreviewText(GLocalizedStrings::Get("PreviewTypeLineText"));
        mView->show();
        QVERIFY(QTest::qWaitForWindowExposed(mView));
        mPane->setNewPreviewListFontProxies(TMainWindowItemList(mFonts.begin(), mFonts.end()));
        // Painting asks for the rows' fonts, and the events handled next bring in what that set
        // going. Tests thus start with laid-out rows.
        mView->grab();
        QCoreApplication::processEvents();
    }
    void cleanup()
    {
        // First the pane lets go of its observers and delayed work, then the view that points to
        // it is deleted, and the pane itself goes last of the three.
        mPane->prepareToBeDeallocated();
        delete mView;
        mView = nullptr;
        mPane.reset();
        QCoreApplication::processEvents();
        // Work queued during the teardown is run now, while the floating previews and the
        // activation manager it may refer to still exist.
        mMainThread->RunPending();
        mFloating.reset();
        mOwner.manager->prepareToBeDeallocated();
        mOwner.manager.reset();
        // The shared pointer is cleared before the queue object goes, and after the last code that
        // could hand work to it.
        GMainThread::SetShared(nullptr);
        mMainThread.reset();
    }

    // The badge and the favourite button act on their row only: neither
    // selects it, and the next plain click still selects on release.
    void badgeAndFavouriteActWithoutSelecting()
    {
        // Row 1 shows font 2, so identifier 2 is expected in the record.
        Click(Centre(CellAt(1).getActiveBadgeRect()));
        QCOMPARE(mOwner.activations.size(), size_t(1));
        QCOMPARE(mOwner.activations[0].first, 2u);
        // Which mode the badge asks for is left open; it just must not be 0, which would mean no
        // activation.
        QVERIFY(mOwner.activations[0].second != 0);
        QCOMPARE(List()->list().numberOfSelectedRows(), TSInt64(0));

        const SPreviewRect favourite = CellAt(2).getFavoriteButtonDragRect();
        QVERIFY(!favourite.IsEmpty());
        Click(Centre(favourite));
        QCOMPARE(mOwner.favorites.size(), size_t(1));
        // The font was no favourite before, so the click asks to make it one.
        QCOMPARE(mOwner.favorites[0], (std::pair<TUInt32, bool>(3, true)));
        QCOMPARE(List()->list().numberOfSelectedRows(), TSInt64(0));

        const SPreviewRect preview = CellAt(0).previewRect();
        Click(Centre(preview));
        QCOMPARE(List()->list().numberOfSelectedRows(), TSInt64(1));
        QVERIFY(List()->list().isRowSelected(0));
        // Still the one entry made by the badge: a click on the preview asks for no activation.
        QCOMPARE(mOwner.activations.size(), size_t(1));
    }

    // The text handle drags the row's preview text with its font, as RTF,
    // HTML and plain text; an inactive font is activated temporarily
    // first, an active one keeps its mode.
    void textHandleDragsTheRowsTextWithItsFont()
    {
        QByteArray rtf;
        QString plain;
        QString html;
        // The values are copied out inside the runner, since the drag's data need not exist once
        // the drag is over.
        List()->setControlDragRunner(
            [&](QMimeData* data)
            {
                rtf = data->data("text/rtf");
                plain = data->text();
                html = data->html();
                return Qt::CopyAction;
            });
        const SPreviewRect handle = CellAt(0).getDragInsertDragInitiateRect();
        QVERIFY(!handle.IsEmpty());
        Drag(Centre(handle));
        QVERIFY(rtf.startsWith("{\\rtf1"));
        QVERIFY2(rtf.contains("DejaVu Sans"), rtf.constData());
        QCOMPARE(plain, QString("The quick brown fox jumps over the lazy dog."));
        QVERIFY(html.contains("DejaVu Sans"));
        // Font 1 had mode 0, so exactly one activation with mode 3 is recorded.
        QCOMPARE(mOwner.activations, (std::vector<std::pair<TUInt32, TSInt32>>{{1, 3}}));
        // The handle must be disarmed when the drag ends, or the next move would start another.
        QVERIFY(List()->isArmed(PreviewListView::kDrag_None));
        // No row was selected by the press that started the drag.
        SendMouse(List(), QEvent::MouseButtonRelease, Centre(handle), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(List()->list().numberOfSelectedRows(), TSInt64(0));

        // The owner records activations without applying them, so the active state is set on the
        // font here. Any further activation request would raise the count above 1.
        mFonts[1]->setActivationMode(4);
        // Emptied so that the first drag's RTF cannot satisfy the check after the second.
        rtf.clear();
        Drag(Centre(CellAt(1).getDragInsertDragInitiateRect()));
        QVERIFY(rtf.contains("Liberation Serif"));
        QCOMPARE(mOwner.activations.size(), size_t(1));
    }

    // The floating-preview handle's drag ends in a floating preview of the
    // row's font, its picture's size centred where the pointer let go; the
    // same font again moves its window, another font adds one in front.
    void floatingHandleDragEndsInAFloatingPreviewAtThePointer()
    {
        QStringList formats;
        // Captured by reference, so the same runner drops at a new place once this is changed
        // further down.
        QPoint release(700, 500);
        List()->setControlDragRunner(
            [&](QMimeData* data)
            {
                formats = data->formats();
                // Moves the pointer to the drop place from inside the drag, because the position
                // is read when the drag ends.
                QCursor::setPos(release);
                return Qt::CopyAction;
            });
        FloatingPreviewsManager& manager = mFloating->manager;
        QCOMPARE(manager.masterController(), static_cast<IPreviewLayoutCacheHost*>(&mOwner));
        const SPreviewRect handle = CellAt(1).getFloatPreviewDragInitiateRect();
        QVERIFY(!handle.IsEmpty());
        Drag(Centre(handle));
        QVERIFY(formats.contains(PreviewListControls::kFloatingPreviewMimeType));
        QCOMPARE(manager.countOfFloatingPreviews(), size_t(1));
        FloatingPreviewWindowController* made = manager.windowControllerForFontID(2);
        QVERIFY(made);
        // The cast holds because the platform in SFloating is the Qt one, whose windows are of
        // this type.
        auto* window = static_cast<QtFloatingPreviewWindow*>(made->window());
        QVERIFY(window->isVisible());
        // The drag's picture is the row drawn in whole pixels.
        const SPreviewRect rect = mPane->getMinimalDraggingRectForFloatingPreviewDragOfRow(mFonts[1]);
        // Truncated, not rounded: a row 520.8 wide gives a picture 520 wide.
        const QSizeF image(int(rect.width), int(rect.height));
        QCOMPARE(window->width(), int(image.width()));
        // The window is centred on the pointer: with a width of 520 and a drop at x 700 its left
        // edge lies at 440.
        QCOMPARE(window->x(), qRound(release.x() - image.width() / 2));
        QCOMPARE(window->y(), qRound(release.y() - image.height() / 2));
        // Fitted to the font's own layout of the pane's text.
        FontPreviewCachedInfo* entry = mFloating->content.infoForID(2);
        QVERIFY(entry && entry->cachedNSFont());
        // Reads the height without starting a layout; the check above has made sure that the font
        // is there.
        QCOMPARE(window->height(), qRound(entry->rowHeightNoGenerate()) + 24);
        QVERIFY(!FloatingPreviewWindowController::transparentLock());
        SendMouse(List(), QEvent::MouseButtonRelease, Centre(handle), Qt::LeftButton, Qt::NoButton);

        release = QPoint(300, 200);
        Drag(Centre(CellAt(1).getFloatPreviewDragInitiateRect()));
        // Ends the press so that the next one starts fresh. The old handle's position will do, as
        // the place of the release is not tested.
        SendMouse(List(), QEvent::MouseButtonRelease, Centre(handle), Qt::LeftButton, Qt::NoButton);
        QCOMPARE(manager.countOfFloatingPreviews(), size_t(1));
        // The existing window gets to its new place over time, so its position is polled instead
        // of compared once.
        QTRY_COMPARE(window->x(), qRound(300 - image.width() / 2));

        Drag(Centre(CellAt(0).getFloatPreviewDragInitiateRect()));
        QCOMPARE(manager.countOfFloatingPreviews(), size_t(2));
        // The newest preview stands first in the list, so the front one must be font 1 from row 0.
        QCOMPARE(manager.windowControllers().front()->fontProxy()->coreAgentID(), 1u);
    }

    // The image handle leaves the row's picture as a PNG named after the
    // font in a private folder, which the drag links to.
    void imageHandleDragsAPngNamedAfterTheFont()
    {
        QList<QUrl> urls;
        QImage image;
        QImage png;
        // Starts at -1, so that a runner that was not called, or met the wrong kind of data, is
        // not mistaken for one that saw no writes.
        int writesBeforeTheList = -1;
        int writesAfter = -1;
        List()->setControlDragRunner(
            [&](QMimeData* data)
            {
                auto* picture = dynamic_cast<PreviewPictureMimeData*>(data);
                if (picture == nullptr)
                    return Qt::IgnoreAction;
                // Image and PNG are read before the write count is taken, which shows that neither
                // of them writes the file.
                image = qvariant_cast<QImage>(data->imageData());
                png.loadFromData(data->data("image/png"), "PNG");
                writesBeforeTheList = picture->writes();
                urls = data->urls();
                // A second read names the same file.
                if (data->urls() != urls)
                    urls.clear();
                writesAfter = picture->writes();
                return Qt::CopyAction;
            });
        const SPreviewRect handle = CellAt(1).getPreviewImageDragInitiateRect();
        QVERIFY(!handle.IsEmpty());
        Drag(Centre(handle));
        // The image is offered at once; the file waits for the URI list.
        QCOMPARE(writesBeforeTheList, 0);
        QCOMPARE(writesAfter, 1);
        QVERIFY(!image.isNull());
        QCOMPARE(png.size(), image.size());
        QCOMPARE(urls.size(), 1);
        const QFileInfo file(urls[0].toLocalFile());
        QCOMPARE(file.fileName(), QString("Liberation Serif.png"));
        // Looks at the folder rather than the file: masked with the group and other read bits,
        // nothing may be left.
        QCOMPARE(QFile(file.absolutePath()).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther),
                 QFileDevice::Permissions());
        QImage written(file.absoluteFilePath());
        QVERIFY(!written.isNull());
        QCOMPARE(written.size(), image.size());
        // The preview's ink is in the picture.
        bool ink = false;
        // Stops at the first dark pixel. The background is white, with grey value 255, so a value
        // below 100 must come from the text.
        for (int y = 0; y < written.height() && !ink; ++y)
            for (int x = 0; x < written.width() && !ink; ++x)
                ink = qGray(written.pixel(x, y)) < 100;
        QVERIFY(ink);
    }

    // A drop that asks for the picture's file when the runtime folder's
    // disk is full gets no file, and once the drag is over (not inside it)
    // the window gets one warning naming the disk as full; no folder is
    // left behind. A written file, a cancelled drag and a drop that took
    // only the image say nothing, full disk or not.
    void aPictureFileNotWrittenIsToldOnceTheDragIsOver()
    {
        // The expected file and alert follow from two flags: whether writing fails and whether the
        // target reads the list. Just the case with both set gives an alert, since without a read
        // no write is tried.
        const struct
        {
            const char* name;
            bool full;
            bool readsList;
            size_t alerts;
        } cases[] = {
            {"written", false, true, 0},
            {"cancelled", false, false, 0},
            {"image only, disk full", true, false, 0},
            {"disk full", true, true, 1},
        };
        const std::string runtime = qEnvironmentVariable("XDG_RUNTIME_DIR").toStdString();
        QVERIFY(!runtime.empty());
        for (const auto& c : cases)
        {
            // A new recorder for each case, so the alert counts do not add up across the cases.
            const auto alerts = std::make_shared<RecordingAlerts>();
            GAlertPresenter::Install(alerts);
            // Earlier cases may have left folders with written files, so the check compares with
            // this list and does not expect an empty one.
            const QStringList foldersBefore = DragFolders();
            QList<QUrl> urls;
            size_t alertsDuringTheDrag = 0;
            List()->setControlDragRunner(
                [&](QMimeData* data)
                {
                    if (!c.readsList)
                        return Qt::IgnoreAction;
                    urls = data->urls();
                    // Noted while the drag still runs, to prove later that no alert came up inside
                    // it.
                    alertsDuringTheDrag = alerts->shown.size();
                    return Qt::CopyAction;
                });
            {
                // Lives just for the drag: the fault is gone at the closing brace, before the
                // release and the next case. It is optional because cases without a full disk
                // install none.
                std::optional<FmScopedFault> full;
                if (c.full)
                    full.emplace(kFmFaultWrite, 1, ENOSPC, runtime);
                Drag(Centre(CellAt(1).getPreviewImageDragInitiateRect()));
                // Has to be read while the fault still exists. It shows that the image-only drag
                // wrote nothing even though writing would have failed.
                QCOMPARE(FmFaultFired(), c.full && c.readsList);
            }
            // The presenter stays installed past this release, so an alert raised at any point up
            // to here is recorded.
            SendMouse(List(), QEvent::MouseButtonRelease, {}, Qt::LeftButton, Qt::NoButton);
            GAlertPresenter::Install(nullptr);
            QVERIFY2(alerts->shown.size() == c.alerts, c.name);
            QCOMPARE(alertsDuringTheDrag, size_t(0));
            QCOMPARE(urls.size(), c.readsList && !c.full ? 1 : 0);
            if (c.full)
                QCOMPARE(DragFolders(), foldersBefore);
            if (c.alerts == 0)
                continue;
            const SAlert& alert = alerts->shown[0].first;
            QCOMPARE(alert.style, SAlert::kStyle_Warning);
            QCOMPARE(alert.messageText, std::string("The preview's picture was not saved."));
            const QString said = QString::fromStdString(alert.informativeText);
            // The room left on the disk follows the bracket and varies from machine to machine, so
            // the text is compared up to there.
            QVERIFY2(said.contains("/Liberation Serif.png was not written: its disk is full ("), qPrintable(said));
            QVERIFY2(said.startsWith(QString::fromStdString(runtime) + "/corvanta/preview-drag-"), qPrintable(said));
            // A window in the record also means that the alert was a sheet, because RunModal
            // records null.
            QCOMPARE(alerts->shown[0].second, static_cast<void*>(mView->window()));
        }
    }

    // A folder that takes no file: the list is empty and the data's
    // reason is the sentence a print gives, the OS's words or the full
    // disk with its room; the drag's end asks for that one alert.
    void aPictureNotWrittenSaysWhyInThePrintsWords()
    {
        QImage picture(40, 20, QImage::Format_ARGB32);
        picture.fill(Qt::blue);
        QTemporaryDir temp;
        const QString sound = temp.path() + "/sound";
        // Used as a folder further down, which makes the system answer "Not a directory".
        const QString plainFile = temp.path() + "/a file";
        QVERIFY(QDir().mkpath(sound));
        QFile file(plainFile);
        // Opening for writing is what creates the empty file.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const struct
        {
            const char* name;
            QString folder;
            int injected;
            QString reason;
        } cases[] = {
            {"missing folder", temp.path() + "/missing", 0,
             temp.path() + "/missing/Deja-Sans.png was not written: No such file or directory. Check that its "
                           "folder can be written, then try again."},
            {"a file, not a folder", plainFile, 0,
             plainFile + "/Deja-Sans.png was not written: Not a directory. Check that its folder can be written, "
                         "then try again."},
            {"disk full", sound, ENOSPC, sound + "/Deja-Sans.png was not written: its disk is full ("},
            {"I/O error", sound, EIO,
             sound + "/Deja-Sans.png was not written: Input/output error. Check that its folder can be written, "
                     "then try again."},
        };
        for (const auto& c : cases)
        {
            // The writer runs later, when the list is read, so it keeps its own copy of the
            // folder.
            const std::string folder = c.folder.toStdString();
            PreviewPictureMimeData data(
                picture, [folder](const QByteArray& png, QString& reason)
                { return PreviewPictureMimeData::writePicture(folder, "Deja/Sans", png, reason); });
            {
                // Without an injected error the first number is 0 and the failure comes from the
                // folder itself. The fault ends with this block, after the first read.
                const FmScopedFault fault(kFmFaultWrite, c.injected != 0 ? 1 : 0, c.injected,
                                          temp.path().toStdString());
                QVERIFY2(data.urls().isEmpty(), c.name);
            }
            // Read again after the fault has gone. In the disk-full case the folder could take the
            // file now, yet the list stays empty: the first result is kept and not tried again.
            QVERIFY(data.data("text/uri-list").isEmpty());
            // The middle of this sentence gives the disk's remaining room, which changes, so only
            // its start and end are compared.
            if (c.injected == ENOSPC)
                QVERIFY2(data.failureReason().startsWith(c.reason) &&
                             data.failureReason().endsWith("Make room on it or choose a place on another disk, then "
                                                           "try again."),
                         qPrintable(data.failureReason()));
            else
                QCOMPARE(data.failureReason(), c.reason);
            // Nothing, not even a temporary, is left.
            QVERIFY(QDir(sound).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());

            const auto alerts = std::make_shared<RecordingAlerts>();
            GAlertPresenter::Install(alerts);
            // Called directly with the data's reason, which tests the alert's wording without a
            // drag.
            PictureDragAlert::tell(PictureDragAlert::reasonOf(&data), mView);
            GAlertPresenter::Install(nullptr);
            QCOMPARE(alerts->shown.size(), size_t(1));
            QCOMPARE(QString::fromStdString(alerts->shown[0].first.informativeText), data.failureReason());
        }
    }

    // The picture's data on its own: a cancelled drop writes nothing, the
    // URI list writes once under the font's name without replacing a file,
    // and a folder that takes no file gives an empty list but still the image.
    void thePictureDataWritesItsFileOnlyForTheUriList()
    {
        QImage picture(40, 20, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        QTemporaryDir folder;
        const std::string target = folder.path().toStdString();
        // Returns a writer bound to one folder. The inner function copies the name, as it is
        // called after this one has returned.
        const auto into = [](std::string dir)
        {
            return [dir](const QByteArray& png, QString& reason)
            { return PreviewPictureMimeData::writePicture(dir, "Deja/Sans", png, reason); };
        };
        {
            // Goes out of scope without its URI list being read, as after a cancelled drop. The
            // folder is checked once the object is gone, so a write on destruction would be seen
            // too.
            PreviewPictureMimeData cancelled(picture, into(target));
            QCOMPARE(cancelled.formats(), (QStringList{"image/png", "application/x-qt-image", "text/uri-list"}));
            QVERIFY(cancelled.hasImage());
            QCOMPARE(qvariant_cast<QImage>(cancelled.imageData()), picture);
            QImage png;
            QVERIFY(png.loadFromData(cancelled.data("image/png"), "PNG"));
            QCOMPARE(png.size(), picture.size());
            QCOMPARE(cancelled.writes(), 0);
        }
        QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());

        PreviewPictureMimeData first(picture, into(target));
        // The same name and folder as the first, to make the two collide.
        PreviewPictureMimeData second(picture, into(target));
        const QList<QUrl> firstUrls = first.urls();
        // The second read must name the same file, and the write count below stays at 1.
        QCOMPARE(first.urls(), firstUrls);
        QCOMPARE(first.writes(), 1);
        QCOMPARE(firstUrls.size(), 1);
        // The slash in "Deja/Sans" would name a subfolder, so it becomes a hyphen in the file
        // name.
        QCOMPARE(QFileInfo(firstUrls[0].toLocalFile()).fileName(), QString("Deja-Sans.png"));
        // The first file is still there, so a 1 is added to the name instead of replacing it.
        QCOMPARE(QFileInfo(second.urls().value(0).toLocalFile()).fileName(), QString("Deja-Sans1.png"));
        QCOMPARE(QImage(firstUrls[0].toLocalFile()).size(), picture.size());

        QString unwritable = folder.path() + "/locked";
        QVERIFY(QDir().mkpath(unwritable));
        QVERIFY(QFile::setPermissions(unwritable, QFile::ReadOwner | QFile::ExeOwner));
        // Permission bits do not stop root, so under root a folder is used in which nobody can
        // create files.
        if (geteuid() == 0)
            unwritable = "/proc";  // root writes into any mode
        PreviewPictureMimeData refused(picture, into(unwritable.toStdString()));
        QVERIFY(refused.hasFormat("text/uri-list"));
        QVERIFY(refused.urls().isEmpty());
        QVERIFY(refused.data("text/uri-list").isEmpty());
        // The failed attempt counts as a write, and reading the list a second time did not start
        // another.
        QCOMPARE(refused.writes(), 1);
        // A failed file does not take the picture away from a target that reads the image itself.
        QVERIFY(!refused.data("image/png").isEmpty());
        QFile::setPermissions(folder.path() + "/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // No bytes, no file.
        QString reason;
        // Refused although the folder is writable, so that no empty file with a picture's name
        // appears.
        QVERIFY(!PreviewPictureMimeData::writePicture(target, "Empty", QByteArray(), reason));
    }

    // Delete and Backspace ask the pane's delete rule for the selection;
    // typed letters select by PostScript name.
    // Files dropped on the list while keys are held (pressed on the window,
    // so the keyboard's state has them): Ctrl adds them temporarily, left
    // in place (location 1), whatever Alt says; otherwise Alt inverts the
    // leave-in-place preference (off here): location 0 with it, the vault
    // (2) without.
    void aFileDropTakesItsLocationFromTheHeldKeys()
    {
        // The key order matters for the first case: Ctrl goes down before Alt and is expected to
        // win, giving 1 and not 0.
        const struct
        {
            const char* name;
            std::vector<Qt::Key> keys;
            TSInt32 location;
        } cases[] = {
            {"Ctrl+Alt", {Qt::Key_Control, Qt::Key_Alt}, 1},
            {"Ctrl", {Qt::Key_Control}, 1},
            {"Alt", {Qt::Key_Alt}, 0},
            {"no key", {}, 2},
        };
        QWindow* window = mView->windowHandle();
        QVERIFY(window != nullptr);
        // Knows just the two keys of the table; any other key would be taken for Alt.
        const auto modifierOf = [](Qt::Key key)
        { return key == Qt::Key_Control ? Qt::ControlModifier : Qt::AltModifier; };
        for (const auto& c : cases)
        {
            Qt::KeyboardModifiers held;
            // Adds the key to held and passes the sum on, so for Ctrl+Alt the second press carries
            // both modifiers.
            for (const Qt::Key key : c.keys)
                QTest::keyPress(window, key, held |= modifierOf(key));
            QMimeData data;
            data.setUrls({QUrl::fromLocalFile(kDejaVu)});
            const QPoint at(40, 60);
            // Enter, move and drop follow one another as in a real drag, each with the held keys
            // in its modifiers.
            QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, held);
            QApplication::sendEvent(List(), &enter);
            QVERIFY2(enter.isAccepted(), c.name);
            QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, held);
            QApplication::sendEvent(List(), &move);
            QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, held);
            QApplication::sendEvent(List(), &drop);
            // Released after the drop, because the owner is asked for the keyboard's state while
            // the drop is handled.
            for (const Qt::Key key : c.keys)
                QTest::keyRelease(window, key, held &= ~modifierOf(key));
            QVERIFY2(drop.isAccepted(), c.name);
            // A key left down would change the location in the next case.
            QCOMPARE(QGuiApplication::queryKeyboardModifiers(), Qt::KeyboardModifiers());
            QCOMPARE(mOwner.adds.size(), size_t(1));
            QCOMPARE(mOwner.adds[0].files, std::vector<std::string>{kDejaVu});
            QCOMPARE(mOwner.adds[0].workgroupID, TUInt32(7));
            QVERIFY2(mOwner.adds[0].location == c.location, c.name);
            // The owner lives for the whole test, so its record is emptied for the next case's
            // count of 1.
            mOwner.adds.clear();
        }
    }

    void keysReachThePane()
    {
        // Counts delete notifications through an observer that refers to this local, so the
        // observer must not outlive it.
        int posted = 0;
        GNotificationCenter::Default().AddObserver(this, FontPreviewController::kDeleteFontsNotification, nullptr,
                                                   [&](const GNotification&) { ++posted; });
        // Selects one row, which is the size of 1 that the delete question has to report below.
        Click(Centre(CellAt(1).previewRect()));
        List()->setFocus();
        QTest::keyClick(List(), Qt::Key_Delete);
        QTest::keyClick(List(), Qt::Key_Backspace);
        // Removed before the comparisons: a failing one returns at once and would leave an
        // observer that refers to a dead local.
        GNotificationCenter::Default().RemoveObserver(this);
        QCOMPARE(mOwner.askedDeletes.size(), size_t(2));
        QCOMPARE(mOwner.askedDeletes[0], (std::pair<std::string, size_t>("delete:", 1)));
        QCOMPARE(posted, 2);

        QTest::keyClicks(List(), "Lib");
        QCoreApplication::processEvents();
        QVERIFY(List()->list().isRowSelected(1));
        // Lets the typed "Lib" expire, so that the next letters begin a new search and are not
        // added to it.
        QTest::qWait(1100);
        // The hyphen decides: "DejaVuSans" alone also fits row 0, while "DejaVuSans-" fits row 2
        // alone.
        QTest::keyClicks(List(), "DejaVuSans-");
        QCoreApplication::processEvents();
        QVERIFY(List()->list().isRowSelected(2));
        QCOMPARE(List()->list().numberOfSelectedRows(), TSInt64(1));
    }

    // The slider sizes the previews without adjusting the views; the combo
    // box, once its value is committed, does; the sample text typed in the
    // panel becomes the previews' text.
    void panelDrivesThePreviews()
    {
        QuietConfigHost host(&mOwner.windowToken);
        PreviewConfigPanel panel;
        PreviewConfigController config(panel, host, *mPane);
        // The panel needs its controller before it wakes, or the widgets would have nobody to
        // report to.
        panel.setController(&config);
        config.awakeFromNibEarly();
        panel.show();
        // Pairs of size and adjust flag, in the order of the notifications.
        std::vector<std::pair<TSInt64, bool>> sizes;
        GNotificationCenter::Default().AddObserver(
            this, PreviewConfigController::kPreviewTextSizeChangedNotification, nullptr,
            [&](const GNotification& n)
            {
                sizes.emplace_back(
                    static_cast<TSInt64>(n.userInfo->Get(PreviewConfigController::kCurrentPreviewSizeKey)->GetDouble()),
                    n.userInfo->GetBool(PreviewConfigController::kAdjustViewsKey));
            });
        // Setting the value makes the slider report a change, just as dragging it does.
        panel.pointSizeSlider()->setValue(60);
        panel.pointSizeComboBox()->lineEdit()->setFocus();
        // With everything selected the typed digits replace the old size instead of being added to
        // it. Return then commits the value.
        panel.pointSizeComboBox()->lineEdit()->selectAll();
        QTest::keyClicks(panel.pointSizeComboBox()->lineEdit(), "120");
        QTest::keyClick(panel.pointSizeComboBox()->lineEdit(), Qt::Key_Return);
        QCoreApplication::processEvents();
        GNotificationCenter::Default().RemoveObserver(this);
        // More than two notifications are allowed, so just the first and the last are compared.
        QVERIFY(sizes.size() >= 2);
        QCOMPARE(sizes.front(), (std::pair<TSInt64, bool>(60, false)));
        QCOMPARE(sizes.back(), (std::pair<TSInt64, bool>(120, true)));
        // The size goes from the combo box back to the slider and on to the pane's cache.
        QCOMPARE(panel.pointSizeSlider()->value(), 120);
        QCOMPARE(mPane->previewsDataSourceCache().previewTextSize(), 120.0f);

        // Mode 3 edits in the single-line combo box.
        QCOMPARE(panel.panelContent(), IPreviewConfigView::kContent_SingleLine);
        QLineEdit* line = panel.singleLineComboBox()->lineEdit();
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, "Hamburgefonstiv");
        QTest::keyClick(line, Qt::Key_Return);
        QCoreApplication::processEvents();
        QCOMPARE(QString::fromStdString(mPane->previewsDataSourceCache().previewText()), QString("Hamburgefonstiv"));
        // The text is stored as well as shown, under the key of the current mode.
        QCOMPARE(QString::fromStdString(GUserDefaults::Standard().GetString("PreviewTypeLineText")),
                 QString("Hamburgefonstiv"));
        // Done while the panel, host and pane are all alive. The configuration was declared after
        // the panel and goes first, so the panel's pointer to it is cleared next.
        config.prepareToBeDeallocated();
        panel.setController(nullptr);
        // The stored text would otherwise be found by the tests that follow.
        GUserDefaults::Standard().Remove("PreviewTypeLineText");
    }

    // The restore button shows while the text mode's text or a colour
    // differs from its default, never in the web-page mode, and puts the
    // defaults back.
    void restoreButtonFollowsTheModes()
    {
        QuietConfigHost host(&mOwner.windowToken);
        PreviewConfigPanel panel;
        PreviewConfigController config(panel, host, *mPane);
        panel.setController(&config);
        config.awakeFromNibEarly();
        panel.show();
        auto pick = [&](TSInt32 mode)
        {
            // Setting the index from code does not send activated, which Qt keeps for a choice
            // made by the user, so it is emitted by hand below.
            panel.modePopUp()->setCurrentIndex(panel.modePopUp()->findData(mode));
            emit panel.modePopUp()->activated(panel.modePopUp()->currentIndex());
            QCoreApplication::processEvents();
            // A failure in here leaves the lambda and marks the test as failed, but the test
            // itself continues.
            QCOMPARE(config.currentPreviewMode(), mode);
        };
        // The waterfall's own text, typed in its single-line combo box.
        pick(PreviewConfigController::kPreviewMode_Waterfall);
        // Asks whether the button was hidden itself, which does not depend on whether its parents
        // are visible.
        QVERIFY(panel.restoreDefaultsButton()->isHidden());
        QLineEdit* line = panel.singleLineComboBox()->lineEdit();
        line->setFocus();
        line->selectAll();
        QTest::keyClicks(line, "Quixotic");
        QTest::keyClick(line, Qt::Key_Return);
        QVERIFY(!panel.restoreDefaultsButton()->isHidden());

        pick(PreviewConfigController::kPreviewMode_WebPage);
        // The waterfall's changed text still exists, so the button is hidden because of the mode
        // and not because the defaults are back.
        QVERIFY(panel.restoreDefaultsButton()->isHidden());
        QCOMPARE(panel.panelContent(), IPreviewConfigView::kContent_Web);

        pick(PreviewConfigController::kPreviewMode_Waterfall);
        // Coming back must show the changed text and the button again, which proves that the
        // change of mode did not discard them.
        QVERIFY(!panel.restoreDefaultsButton()->isHidden());
        QCOMPARE(panel.singleLineComboBox()->currentText(), QString("Quixotic"));
        QTest::mouseClick(panel.restoreDefaultsButton(), Qt::LeftButton);
        QVERIFY(panel.restoreDefaultsButton()->isHidden());
        QCOMPARE(panel.singleLineComboBox()->currentText(),
                 QString::fromStdString(GLocalizedStrings::Get("PreviewWaterfallText")));
        config.prepareToBeDeallocated();
        panel.setController(nullptr);
        // Leaves no entry behind, whatever the restore itself stored under this key.
        GUserDefaults::Standard().Remove("PreviewWaterfallText");
    }

    // Each printed page ends after a whole row: with pages two and a half
    // rows high, five rows of one height take three pages of two, two and
    // one, and the PDF has that many pages.
    void printedPagesEndAfterWholeRows()
    {
        std::vector<std::shared_ptr<FontProxy>> five;
        for (TUInt32 id = 11; id <= 15; ++id)
        {
            five.push_back(Font(id, "DejaVuSans" + std::to_string(id), "DejaVu " + std::to_string(id)));
            // Entered before the fonts are shown, as the bridge refuses a font whose file it does
            // not know.
            mBridge->files[id] = kDejaVu;
        }
        mPane->setNewPreviewListFontProxies(TMainWindowItemList(five.begin(), five.end()));
        PreviewListPrintSource onScreen(*mPane);
        // Printing works on a copy, so that the page size set below does not touch the list on the
        // screen.
        const std::shared_ptr<IPreviewPrintSource> copy = onScreen.copyForPrinting();
        QCOMPARE(copy->displayedFontCount(), size_t(5));
        // The rows are laid out for this width, so it has to be set before their heights are read.
        copy->setPageSize(500, 700);
        auto& printed = dynamic_cast<PreviewListPrintSource&>(*copy);
        const std::vector<float> heights = printed.rowHeights();
        QCOMPARE(heights.size(), size_t(5));
        // Shows that the rows really were laid out; with heights near 0 the page height below
        // would mean nothing.
        QVERIFY(heights[0] > 30);
        // The page count worked out below holds only if all five heights are equal.
        for (float height : heights)
            QCOMPARE(height, heights[0]);
        const QString path = QDir(QString::fromStdString(FmTestMakeTempFolder("print"))).filePath("rows.pdf");
        QPdfWriter writer(path);
        // At 72 dots per inch one unit of the painter is one point, the same measure as the row
        // heights.
        writer.setResolution(72);
        QPainter painter(&writer);
        // Two rows take 2 of the 2.5 heights, and a third would end at 3, so it moves to the next
        // page. That gives 2, 2 and 1 rows on three pages; rows cut at the page's end would fill
        // just two.
        const double pageHeight = 2.5 * heights[0];
        // Starts at 1 because the writer opens with its first page, and the callback runs only for
        // the ones after it.
        int pages = 1;
        printed.paintRows(painter, QRectF(0, 0, 500, pageHeight),
                          [&]
                          {
                              writer.newPage();
                              ++pages;
                          });
        // The PDF is completed when painting ends, so the file's size is looked at after this.
        painter.end();
        QCOMPARE(pages, 3);
        QVERIFY(QFileInfo(path).size() > 0);
    }
};

int main(int argc, char** argv)
{
    // Comes first so that the defaults, temporary folders and runtime folder used by the tests are
    // the sandbox's own.
    FmTestSandboxInstall();
    // Read by Qt when the application object is constructed; set later it would have no effect.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The default sample texts come from the English translation.
    if (!GQtLocalizedStrings::Install(FM_UI_TRANSLATIONS))
        return 1;
    UiQtPreviewPaneViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "UiQtPreviewPaneViewTest.moc"
