// The similar-font view's matched-font row under real Qt events on the
// offscreen platform: badge and Alt clicks, the favourite button, and the
// three drags checked at their source (offscreen QDrag::exec returns at
// once): the font's ids made only when read, the picture's file and its
// names, an unwritable folder, the floating preview's end, the Windows-only
// launch pad, and a row without a font.

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QFileInfo>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <unistd.h>

#include "ActivationImagesCache.h"
#include "DrawableFont.h"
#include "FmTestSandbox.h"
#include "FontOutlineTableView.h"
#include "FontPreviewLayoutCache.h"
#include "FontProxies.h"
#include "FontsDragCodec.h"
#include "GQtActivationImages.h"
#include "GQtLocalizedStrings.h"
#include "GUserDefaults.h"
#include "IAlertPresenter.h"
#include "KinseekerItemView.h"
#include "PreviewListControls.h"
#include "PreviewPictureMimeData.h"
#include "PreviewSystemFont.h"

namespace
{
// Drives a KinseekerItemView with synthetic mouse events and compares what it asked of its
// collaborators with the expected values. A fixture wires one view to a font cache, a cell host, a
// recording delegate and a drag runner, then lays the row out so that the tests can aim at its
// rects. Events are delivered synchronously, so a request is in the recorder's lists or the
// runner's captures as soon as the sending call returns. The recorder does not act on requests, so
// a font changes state only when a test changes it. The rects have to be built before a test reads
// them, and a drag needs its press before its move.
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Faces straight from their files.
class FileFontsCache : public FontPreviewLayoutCache
{
public:
    // Ignores which font is asked for and opens the one test file. Gives 1 for a null font, 0 on
    // success and 4 when the file cannot be opened, whatever status the loader returned.
    TSInt32 generateNSFontForFont(const std::shared_ptr<FontProxy>& font, float size,
                                  DrawableFont::TPtr& drawable) override
    {
        // Cleared first, so that a failing call cannot leave an earlier face in the caller's
        // pointer.
        drawable.reset();
        if (!font)
            return 1;
        // Size 0 means the cache's own text size: in the fixture, 0 opens the face at 24, while 36
        // stays 36.
        return DrawableFont::CreateFromFile(kDejaVu, "", size == 0 ? previewTextSize() : size, drawable) == 0 ? 0 : 4;
    }
    void deactivatePreviewActivatedFont(const std::shared_ptr<FontProxy>&) override {}
};

// Reports the similar-font view as showing and drops hover updates, which no test here looks at.
class ShowingHost : public IFontPreviewCellHost
{
public:
    bool isShowingKinseeker() override { return true; }
    void hoverStateUpdatedForFontProxy(const std::shared_ptr<FontProxy>&) override {}
};

// Keeps font ids instead of proxies, so that the tests can compare plain values. The id is read at
// once, so a font passed in must not be null.
class RecordingPane : public IKinseekerItemDelegate
{
public:
    // Font id and requested mode in call order; the mode is what the view asks for, not what the
    // font has.
    std::vector<std::pair<TUInt32, TSInt32>> activations;
    std::vector<std::pair<TUInt32, bool>> favourites;
    std::vector<bool> locks;
    struct SFloating
    {
        SPreviewSize size;
        SPreviewPoint topLeft;
        std::vector<TUInt32> ids;
    };
    std::vector<SFloating> floating;
    // The size given here comes back as the floating drag's picture size, and half of it, 100 by
    // 30, is the offset from the pointer to the expected top left corner.
    std::optional<SPreviewRect> rect = SPreviewRect{0, 0, 200, 60};

    void activateDeactivateFontFromProxy(const std::shared_ptr<FontProxy>& font, TSInt32 mode) override
    {
        activations.emplace_back(font->coreAgentID(), mode);
    }
    void setFontIsFavorite(const std::shared_ptr<FontProxy>& font, bool favorite) override
    {
        favourites.emplace_back(font->coreAgentID(), favorite);
    }
    std::optional<SPreviewRect> minimalDraggingRectForFloatingPreview(const std::shared_ptr<FontProxy>&) override
    {
        return rect;
    }
    void setFloatingTransparencyTransitionsLock(bool locked) override { locks.push_back(locked); }
    void dragCreateFloatingPreviewImage(const SPreviewSize& size, const SPreviewPoint& topLeft,
                                        const std::vector<std::shared_ptr<FontProxy>>& fonts) override
    {
        std::vector<TUInt32> ids;
        for (const auto& font : fonts)
            ids.push_back(font->coreAgentID());
        floating.push_back({size, topLeft, ids});
    }
};

// sendEvent delivers before it returns, so the event can live on the stack and its effects can be
// checked on the next line. As in Qt, buttons is the state after the event: a release passes none,
// and a move passes NoButton as its button with the left one still held.
void SendMouse(QWidget* widget, QEvent::Type type, QPointF at, Qt::MouseButton button, Qt::MouseButtons buttons,
               Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QMouseEvent event(type, at, widget->mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(widget, &event);
}

// A rect at 10, 20 sized 40 by 10 gives 30, 25.
QPointF Centre(const SPreviewRect& rect)
{
    return {rect.x + rect.width / 2, rect.y + rect.height / 2};
}

QStringList FilesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::NoDotAndDotDot);
}

// Records the alerts asked for; shows none.
class RecordingAlerts : public IAlertPresenter
{
public:
    // Both ways of asking fill the same list, so a test counts an alert whichever one the view
    // uses.
    int RunModal(const SAlert& alert) override
    {
        shown.push_back(alert);
        return 0;
    }
    // The completion callback is dropped without being called.
    void BeginSheet(const SAlert& alert, void*, FDone) override { shown.push_back(alert); }
    std::vector<SAlert> shown;
};
}  // namespace

class UiQtKinseekerItemViewTest : public QObject
{
    Q_OBJECT

private:
    // The view holds pointers to the members before it and the runner captures this, so a fixture
    // must stay where it was built. The view is declared after the cache, host and pane so that it
    // is destroyed before them; keep that order.
    struct SFixture
    {
        FileFontsCache cache;
        ShowingHost host;
        RecordingPane pane;
        KinseekerItemView view;
        std::shared_ptr<FontProxy> font;
        int drags = 0;
        // Borrowed from the latest drag, not owned. The tests read it before they send the
        // release.
        QMimeData* data = nullptr;

        // The defaults describe a font whose activation may be changed; platform 0 instead gives
        // the row that drags the launch pad.
        explicit SFixture(const std::string& name = "Deja Sans", TSInt32 platform = 2)
        {
            font = std::make_shared<FontProxy>();
            font->setCoreAgentID(42);
            font->setMenuAKADisplayName(name);
            font->setFontPlatformType(platform);
            font->setLocationType(1);
            // The starting point for the badge test: from 4 a plain click asks for 0 and an Alt
            // click for 3.
            font->setActivationMode(4);
            DrawableFont::TPtr face;
            // The face is opened only to read its character set and is let go when the constructor
            // ends. If it cannot be opened, the font keeps the set it was created with.
            if (DrawableFont::CreateFromFile(kDejaVu, "", 24, face) == 0)
                font->setCoveredCharacterSet(face->GetCoveredCharacterSet());
            cache.setPreviewPaneWidth(560);
            cache.setPreviewTextSize(24);
            cache.setPreviewMode(3);
            cache.setPreviewText("Similar type");
            view.setPreviewDelegate(&cache);
            view.setCellHost(&host);
            view.setDelegate(&pane);
            // Takes the place of running a real drag and returns at once, so what the view does at
            // a drag's end is done by the time Drag returns. Tests that must look at the data
            // during the drag install their own runner.
            view.setDragRunner(
                [this](QMimeData& mime, const QPixmap&)
                {
                    ++drags;
                    data = &mime;
                });
            view.setFontProxy(font);
            view.resize(568, 90);
            view.show();
            // The grabbed pixmap is thrown away; the call is there to make the widget lay out and
            // paint once.
            view.grab();
            // Builds the rects that the tests aim at, so it has to follow the resize.
            view.previewCell().buildRects(view.cellFrame());
        }
        void Click(const SPreviewRect& rect, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
        {
            const QPointF at = Centre(rect);
            SendMouse(&view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton, modifiers);
            SendMouse(&view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton, modifiers);
        }
        // Presses at the point and drags away; the button stays down.
        void Drag(QPointF at)
        {
            // The press settles which drag is pending, so its point matters more than where the
            // move ends.
            SendMouse(&view, QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
            // 12 across and 6 down is 18 in Qt's Manhattan length, above its default drag start
            // distance of 10. A shorter move could pass for a click.
            SendMouse(&view, QEvent::MouseMove, at + QPointF(12, 6), Qt::NoButton, Qt::LeftButton);
        }
        // Kept apart from Drag so that a test can look at the state while the button is still
        // down.
        void Release(QPointF at) { SendMouse(&view, QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton); }
        KinseekerPreviewCell& cell() { return view.previewCell(); }
    };

private slots:
    // QtTest runs this once before the other slots, so the font and the picture drag setting are
    // in place before a fixture is built.
    void initTestCase()
    {
        AdoptApplicationFontForPreviews();
        (void)GUserDefaults::Standard().SetBool(FontPreviewCell::kPreviewImageDragEnableKey, true);
        FontPreviewCell::resetClassSwitchesForTesting();
    }

    void theRowHasNoRelevanceBarAndKeepsItsFont()
    {
        SFixture f;
        QVERIFY(!f.cell().hasLevelIndicator());
        // A null font is ignored: the row keeps the one it had.
        f.view.setFontProxy(nullptr);
        QCOMPARE(f.view.fontProxy(), f.font);
    }

    void badgeClicksStepTheActivationAltStepsBack()
    {
        SFixture f;
        // Permanent: a click deactivates, Alt makes it temporary.
        f.Click(f.cell().getActiveBadgeRect());
        // The recorder left the font's mode at 4, so this click starts from the same state as the
        // plain one. That is why 3 is expected and not a step back from 0.
        f.Click(f.cell().getActiveBadgeRect(), Qt::AltModifier);
        const std::vector<std::pair<TUInt32, TSInt32>> expected{{42, 0}, {42, 3}};
        QCOMPARE(f.pane.activations, expected);
        QVERIFY(f.pane.favourites.empty());
        // A font whose location cannot change activation asks for nothing.
        f.font->setLocationType(11);
        // Location 11 blocks the request, so the count stays at the two clicks above.
        f.Click(f.cell().getActiveBadgeRect());
        QCOMPARE(f.pane.activations.size(), size_t(2));
        // The right button does nothing.
        const QPointF badge = Centre(f.cell().getActiveBadgeRect());
        // Location 1 comes back first, so that the next press can only be refused for its button.
        f.font->setLocationType(1);
        SendMouse(&f.view, QEvent::MouseButtonPress, badge, Qt::RightButton, Qt::RightButton);
        QCOMPARE(f.pane.activations.size(), size_t(2));
    }

    void theFavouriteButtonToggles()
    {
        SFixture f;
        // The button asks for the opposite of the font's flag. The recorder does not change the
        // flag, so the test sets it by hand before each click.
        f.font->setIsFavorite(true);
        f.Click(f.cell().getFavoriteButtonDragRect());
        f.font->setIsFavorite(false);
        f.Click(f.cell().getFavoriteButtonDragRect());
        const std::vector<std::pair<TUInt32, bool>> expected{{42, false}, {42, true}};
        QCOMPARE(f.pane.favourites, expected);
        QVERIFY(f.pane.activations.empty());
    }

    void theFontDragMakesItsIdsWhenRead()
    {
        SFixture f;
        // A press over the preview text, away from the controls, starts the font drag.
        const QPointF inPreview = Centre(f.cell().previewRect());
        f.Drag(inPreview);
        QCOMPARE(f.drags, 1);
        // The cast checks the data's type and gives access to its encode counter.
        auto* data = dynamic_cast<FontsMimeData*>(f.data);
        QVERIFY(data != nullptr);
        QVERIFY(data->hasFormat(FontsDragCodec::kFontsDragType));
        // Offering the format must not encode anything: a drag that is not dropped costs nothing.
        QCOMPARE(data->encodeCount(), 0);
        std::vector<TUInt32> ids;
        // A decode result of 0 means success.
        QCOMPARE(FontsDragCodec::decode(data->data(FontsDragCodec::kFontsDragType).toStdString(), ids), 0u);
        QCOMPARE(ids, std::vector<TUInt32>{42});
        (void)data->data(FontsDragCodec::kFontsDragType);
        // Still 1 after the second read, so the bytes made for the first one are kept and reused.
        QCOMPARE(data->encodeCount(), 1);
        // One drag per press.
        SendMouse(&f.view, QEvent::MouseMove, inPreview + QPointF(30, 0), Qt::NoButton, Qt::LeftButton);
        // This move belongs to the same press as the first, so it must not start another drag.
        QCOMPARE(f.drags, 1);
        f.Release(inPreview);
        // A font drag neither opens a floating preview nor touches the transparency lock.
        QVERIFY(f.pane.floating.empty());
        QVERIFY(f.pane.locks.empty());
    }

    void thePictureDragWritesOneFileUnderTheDisplayName()
    {
        // The slash cannot stand in a file name, so "Deja/Sans Bold" is expected on disk as
        // "Deja-Sans Bold.png".
        SFixture f("Deja/Sans Bold");
        const QPointF control = Centre(f.cell().getPreviewImageDragInitiateRect());
        QVERIFY(!f.cell().getPreviewImageDragInitiateRect().IsEmpty());
        QString written;
        // The checks run inside the runner because the view drops the picture once the drag ends.
        // A failing QVERIFY here leaves only the lambda, so written stays empty and the check
        // after Drag stops the test too.
        f.view.setDragRunner(
            [&](QMimeData& data, const QPixmap& picture)
            {
                QVERIFY(data.hasFormat("image/png"));
                QImage png;
                QVERIFY(png.loadFromData(data.data("image/png"), "PNG"));
                QVERIFY(png.width() > 64);
                // The pixmap under the pointer is a stock image; the font's picture travels only
                // in the data.
                QCOMPARE(picture.toImage(),
                         GQtActivationImages::pixmap(ActivationImagesCache::floatingPreviewDragInsert()).toImage());
                // Nothing is written until the URI list is read.
                QCOMPARE(static_cast<PreviewPictureMimeData&>(data).writes(), 0);
                // Asking for the URLs is what writes the file.
                const QList<QUrl> urls = data.urls();
                QCOMPARE(urls.size(), 1);
                written = urls[0].toLocalFile();
                // Read again: the same file, not a second one.
                QCOMPARE(data.urls(), urls);
                QCOMPARE(static_cast<PreviewPictureMimeData&>(data).writes(), 1);
            });
        f.Drag(control);
        QVERIFY(!written.isEmpty());
        const QFileInfo file(written);
        QVERIFY(file.exists());
        QCOMPARE(file.fileName(), QString("Deja-Sans Bold.png"));
        // The folder holds this file alone, so reading the URLs again left no numbered copy beside
        // it.
        QCOMPARE(FilesIn(file.absolutePath()), QStringList{"Deja-Sans Bold.png"});
        // On a folder the execute bit is the right to enter: the owner has it, other users do not.
        QVERIFY(QFileInfo(file.absolutePath()).permissions().testFlag(QFile::ExeOwner));
        QVERIFY(!QFileInfo(file.absolutePath()).permissions().testFlag(QFile::ExeOther));
        // The end lets the picture go and the transparency lock.
        QCOMPARE(f.view.pendingDrag(), KinseekerItemView::kDrag_Font);
        QVERIFY(f.view.previewImage().isNull());
        // One unlock is the only lock call the pane gets from the whole drag.
        QCOMPARE(f.pane.locks, std::vector<bool>{false});
        f.Release(control);
    }

    void droppedTwiceTheSecondFileIsNumberedAndAnUnwritableFolderNamesNone()
    {
        SFixture f("Deja Sans");
        QTemporaryDir folder;
        const QPointF control = Centre(f.cell().getPreviewImageDragInitiateRect());
        // Only the press is sent: it makes the picture drag pending without running it, and the
        // drops below are asked for directly.
        SendMouse(&f.view, QEvent::MouseButtonPress, control, Qt::LeftButton, Qt::LeftButton);
        QCOMPARE(f.view.pendingDrag(), KinseekerItemView::kDrag_PreviewImage);
        const std::string target = folder.path().toStdString();
        const std::vector<std::string> first = f.view.namesOfPromisedFilesDroppedAtDestination(target);
        // The first name is taken by now, so a 1 goes in before the extension.
        const std::vector<std::string> second = f.view.namesOfPromisedFilesDroppedAtDestination(target);
        QCOMPARE(first, std::vector<std::string>{target + "/Deja Sans.png"});
        QCOMPARE(second, std::vector<std::string>{target + "/Deja Sans1.png"});

        // A folder that takes no file: no name, and a drag offers no URL.
        QString unwritable = folder.path() + "/locked";
        QVERIFY(QDir().mkpath(unwritable));
        // Read and execute without write: the folder can be entered and listed, but takes no new
        // file.
        QVERIFY(QFile::setPermissions(unwritable, QFile::ReadOwner | QFile::ExeOwner));
        if (geteuid() == 0)
            unwritable = "/proc";  // root writes into any mode
        QVERIFY(f.view.namesOfPromisedFilesDroppedAtDestination(unwritable.toStdString()).empty());
        QString reason;
        QVERIFY(!f.view.writeFileToDestination(unwritable.toStdString(), reason));
        // Uses the folder's own path again, because unwritable may name /proc by now.
        QFile::setPermissions(folder.path() + "/locked", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        f.Release(control);
        QCOMPARE(f.view.pendingDrag(), KinseekerItemView::kDrag_Font);
    }

    // A picture whose file a drop asked for and could not get, promised
    // into a folder or linked from the runtime folder, is told in one
    // warning once the drag is over; a file written, or never asked for,
    // says nothing.
    void aPictureFileNotWrittenIsToldWhenTheDragEnds()
    {
        QTemporaryDir temp;
        const QString plainFile = temp.path() + "/a file";
        QFile file(plainFile);
        // Opened and closed only to make the file exist. Used as a runtime folder, it makes
        // creating anything beneath it fail with "Not a directory".
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QString missing = temp.path() + "/missing";
        const struct
        {
            const char* name;
            // A lone "-" asks for nothing at all, neither a promised file nor the URI list.
            QString promisedInto;  // empty: the URI list is read instead
            QString runtime;       // empty: the sandbox's
            QString reason;        // empty: no alert
        } cases[] = {
            {"promised into a folder", temp.path(), {}, {}},
            {"promised into a missing folder",
             missing,
             {},
             missing + "/Deja Sans.png was not written: No such file or directory. Check that its folder can be "
                       "written, then try again."},
            {"linked from the runtime folder", {}, {}, {}},
            {"linked from a runtime folder that is a file",
             {},
             plainFile,
             plainFile + "/corvanta was not written: Not a directory. Check that its folder can be written, then "
                         "try again."},
            {"not asked for", "-", {}, {}},
        };
        // Kept so that a case with its own runtime folder can put the sandbox's back.
        const QByteArray sandboxRuntime = qgetenv("XDG_RUNTIME_DIR");
        for (const auto& c : cases)
        {
            // A new fixture for each case, so that no picture or failure is carried over from the
            // one before.
            SFixture f;
            const auto alerts = std::make_shared<RecordingAlerts>();
            GAlertPresenter::Install(alerts);
            if (!c.runtime.isEmpty())
                qputenv("XDG_RUNTIME_DIR", c.runtime.toLocal8Bit());
            // Counted as the runner's last step, after the file was asked for, so an alert raised
            // while the drag still runs would show here.
            size_t alertsDuringTheDrag = 0;
            bool gotFile = false;
            f.view.setDragRunner(
                [&](QMimeData& data, const QPixmap&)
                {
                    if (c.promisedInto.isEmpty())
                        gotFile = data.urls().size() == 1;
                    else if (c.promisedInto != "-")
                        gotFile =
                            f.view.namesOfPromisedFilesDroppedAtDestination(c.promisedInto.toStdString()).size() == 1;
                    alertsDuringTheDrag = alerts->shown.size();
                });
            const QPointF control = Centre(f.cell().getPreviewImageDragInitiateRect());
            f.Drag(control);
            f.Release(control);
            // The environment and the presenter are put back before the checks: a failing check
            // returns from the test and would leave them changed for the tests that follow.
            qputenv("XDG_RUNTIME_DIR", sandboxRuntime);
            GAlertPresenter::Install(nullptr);
            QCOMPARE(alertsDuringTheDrag, size_t(0));
            // A file is expected when one was asked for and no reason is listed; the "-" case has
            // no reason and no file either.
            QVERIFY2(gotFile == (c.reason.isEmpty() && c.promisedInto != "-"), c.name);
            QVERIFY2(alerts->shown.size() == (c.reason.isEmpty() ? 0u : 1u), c.name);
            if (c.reason.isEmpty())
                continue;
            QCOMPARE(alerts->shown[0].style, SAlert::kStyle_Warning);
            QCOMPARE(alerts->shown[0].messageText, std::string("The preview's picture was not saved."));
            // The reason names the path that failed: the picture for the missing folder, but the
            // folder to be made inside the runtime folder when that one is a file.
            QCOMPARE(QString::fromStdString(alerts->shown[0].informativeText), c.reason);
        }
    }

    void theFloatingDragEndsAtThePointer()
    {
        SFixture f;
        const QPointF control = Centre(f.cell().getFloatPreviewDragInitiateRect());
        QVERIFY(!f.cell().getFloatPreviewDragInitiateRect().IsEmpty());
        QCursor::setPos(QPoint(400, 300));
        // Read back instead of assumed, so the expected corner follows the position that the
        // platform really reports.
        const QPoint end = QCursor::pos();
        f.Drag(control);
        QCOMPARE(f.drags, 1);
        QVERIFY(f.data->hasFormat(PreviewListControls::kFloatingPreviewMimeType));
        QCOMPARE(f.view.floatingPreviewDragImage().size(), QSize(200, 60));
        QCOMPARE(f.view.lastDragPixmap().size(), QSize(200, 60));
        QCOMPARE(f.pane.floating.size(), size_t(1));
        const RecordingPane::SFloating& opened = f.pane.floating[0];
        QCOMPARE(opened.ids, std::vector<TUInt32>{42});
        QCOMPARE(opened.size, (SPreviewSize{200, 60}));
        // The preview is centred on the pointer: at 400, 300 a 200 by 60 picture opens at 300,
        // 270.
        QCOMPARE(opened.topLeft, (SPreviewPoint{end.x() - 100.0, end.y() - 30.0}));
        QCOMPARE(f.pane.locks, std::vector<bool>{false});
        f.Release(control);
        // The drag's picture has the row without its controls: not empty.
        const QImage picture = f.view.floatingPreviewDragImage().toImage();
        QSet<QRgb> colours;
        for (int x = 0; x < picture.width(); x += 4)
            colours.insert(picture.pixel(x, picture.height() / 2));
        QVERIFY(colours.size() >= 2);
    }

    void anotherSystemsFontDragsTheLaunchPad()
    {
        // Platform 0 is what sets this row apart; the control can still be dragged, but there is
        // no floating picture and the stock launch pad is carried instead.
        SFixture f("Mac Resource-Fork Face", 0);
        const QPointF control = Centre(f.cell().getFloatPreviewDragInitiateRect());
        f.Drag(control);
        QVERIFY(f.view.floatingPreviewDragImage().isNull());
        QCOMPARE(f.view.lastDragPixmap().toImage(),
                 GQtActivationImages::pixmap(ActivationImagesCache::floatingPreviewLaunchPad()).toImage());
        f.Release(control);
    }

    void withoutAFontNothingIsDrawnDraggedOrExported()
    {
        FileFontsCache cache;
        RecordingPane pane;
        // Built without the fixture, so this view has neither a font nor a cell host.
        KinseekerItemView view;
        int exports = 0;
        int drags = 0;
        view.setPreviewDelegate(&cache);
        view.setDelegate(&pane);
        view.setExporter([&](TUInt32, const std::string&) { ++exports; });
        view.setDragRunner([&](QMimeData&, const QPixmap&) { ++drags; });
        view.resize(300, 80);
        QImage before(300, 80, QImage::Format_ARGB32_Premultiplied);
        before.fill(Qt::transparent);
        // Empty flags leave out the window background and the children, so only the row's own
        // painting could make the image differ from the blank one.
        view.render(&before, QPoint(), QRegion(), QWidget::RenderFlags());
        QImage blank(300, 80, QImage::Format_ARGB32_Premultiplied);
        blank.fill(Qt::transparent);
        QCOMPARE(before, blank);
        SendMouse(&view, QEvent::MouseButtonPress, QPointF(150, 40), Qt::LeftButton, Qt::LeftButton);
        SendMouse(&view, QEvent::MouseMove, QPointF(170, 50), Qt::NoButton, Qt::LeftButton);
        QCOMPARE(drags, 0);
        // The folder exists, so the empty list comes from the missing font and not from a failed
        // write.
        QVERIFY(view.namesOfPromisedFilesDroppedAtDestination("/tmp").empty());
        QCOMPARE(exports, 0);
        QVERIFY(view.getImageForDrag().isNull());

        // With a font, a font drop exports it and names no file.
        SFixture f;
        std::vector<std::pair<TUInt32, std::string>> exported;
        f.view.setExporter([&](TUInt32 id, const std::string& folder) { exported.emplace_back(id, folder); });
        // No press comes before this call, so it is handled as a font drop. The exporter only
        // records, so the folder need not exist.
        QVERIFY(f.view.namesOfPromisedFilesDroppedAtDestination("/somewhere").empty());
        QCOMPARE(exported.size(), size_t(1));
        QCOMPARE(exported[0].first, 42u);
        QCOMPARE(exported[0].second, std::string("/somewhere"));
    }
};

int main(int argc, char** argv)
{
    FmTestSandboxInstall();
    // Qt picks its platform plugin when the application is built, so this has to be set before
    // that.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The failure alerts' words come from the English translation.
    if (!GQtLocalizedStrings::Install(FM_UI_TRANSLATIONS))
        return 1;
    // Created after the application and so destroyed before it. The alert test compares whole
    // sentences, which is why a failed translation install ends the run before this point.
    UiQtKinseekerItemViewTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "UiQtKinseekerItemViewTest.moc"
