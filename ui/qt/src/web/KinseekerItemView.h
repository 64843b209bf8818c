#pragma once

// KinseekerItemView: the similar-font panel's row of the matched font. It
// paints two bevelled rings and, inside them, the preview list's row for the
// font (KinseekerPreviewCell, no relevance bar), and answers presses as a
// row of the list does: the activation badge steps the font's activation
// (Alt steps back), the favourite button toggles the flag. Three drags start
// from it:
// - the font itself, as "fontsDragType" (the ids made when a reader asks);
// - the preview as a picture (PreviewPictureMimeData): image/png and a
//   text/uri-list naming a PNG file written, when a reader first asks, into
//   a private folder under the font's display name (never replacing a
//   file); a file that cannot be written gives no URL, and once the drag
//   is over an alert says why (so does a promised file a drop into a
//   folder asked for);
// - a floating preview, "application/x-corvanta-floating-preview", opened
//   where the pointer is when the drag ends.
// Setting no font keeps the font shown; without a font nothing is drawn
// and nothing is dragged or exported.
//
// The delegate is the preview pane (PreviewPaneItemDelegate over the
// FontPreviewController); the preview delegate its layout cache. GUI thread
// only.

#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FloatingPreviews.h"
#include "KinseekerPreviewCell.h"
#include "PreviewPaintHost.h"

class FontPreviewController;
class FontProxy;

// What the row asks of the preview pane.
class IKinseekerItemDelegate
{
public:
    virtual ~IKinseekerItemDelegate() = default;
    virtual void activateDeactivateFontFromProxy(const std::shared_ptr<FontProxy>& font, TSInt32 mode) = 0;
    virtual void setFontIsFavorite(const std::shared_ptr<FontProxy>& font, bool favorite) = 0;
    // The floating preview's rectangle for the font; nullopt: no picture.
    virtual std::optional<SPreviewRect> minimalDraggingRectForFloatingPreview(
        const std::shared_ptr<FontProxy>& font) = 0;
    virtual void setFloatingTransparencyTransitionsLock(bool locked) = 0;
    // Opens a floating preview of the fonts with its top left corner at the
    // point (screen coordinates).
    virtual void dragCreateFloatingPreviewImage(const SPreviewSize& imageSize, const SPreviewPoint& topLeft,
                                                const std::vector<std::shared_ptr<FontProxy>>& fonts) = 0;
};

class PreviewPaneItemDelegate : public IKinseekerItemDelegate
{
public:
    explicit PreviewPaneItemDelegate(FontPreviewController& pane) : mPane(pane) {}
    void activateDeactivateFontFromProxy(const std::shared_ptr<FontProxy>& font, TSInt32 mode) override;
    void setFontIsFavorite(const std::shared_ptr<FontProxy>& font, bool favorite) override;
    std::optional<SPreviewRect> minimalDraggingRectForFloatingPreview(const std::shared_ptr<FontProxy>& font) override;
    void setFloatingTransparencyTransitionsLock(bool locked) override;
    void dragCreateFloatingPreviewImage(const SPreviewSize& imageSize, const SPreviewPoint& topLeft,
                                        const std::vector<std::shared_ptr<FontProxy>>& fonts) override;

private:
    FontPreviewController& mPane;
};

class KinseekerItemView : public QWidget, public IPreviewPaintHost
{
public:
    // Runs a drag instead of QDrag::exec (tests); the end still follows.
    typedef std::function<void(QMimeData& data, const QPixmap& picture)> FDragRunner;
    // Exports the font into the folder (the bridge's collect for output).
    typedef std::function<void(TUInt32 fontID, const std::string& folder)> FExport;
    enum EDrag
    {
        kDrag_None,
        kDrag_Font,
        kDrag_PreviewImage,
        kDrag_FloatingPreview
    };

    explicit KinseekerItemView(QWidget* parent = nullptr);
    ~KinseekerItemView() override;

    void setFontProxy(const std::shared_ptr<FontProxy>& font);
    const std::shared_ptr<FontProxy>& fontProxy() const { return mFontProxy; }
    void setPreviewDelegate(IPreviewDelegate* delegate) { mPreviewCell.setDelegate(delegate); }
    IPreviewDelegate* previewDelegate() const { return mPreviewCell.previewDelegate(); }
    void setCellHost(IFontPreviewCellHost* host) { mPreviewCell.setHost(host); }
    void setDelegate(IKinseekerItemDelegate* delegate) { mDelegate = delegate; }
    IKinseekerItemDelegate* delegate() const { return mDelegate; }
    void setExporter(FExport exporter) { mExport = std::move(exporter); }
    void setDragRunner(FDragRunner runner) { mDragRunner = std::move(runner); }
    KinseekerPreviewCell& previewCell() { return mPreviewCell; }
    // The cell's frame inside the rings.
    SPreviewRect cellFrame() const;

    // The floating preview's picture: the row without its controls at the
    // pane's rectangle; null without a font, for a Windows-only font or
    // without a rectangle.
    QPixmap getImageForDrag();
    // The files a drop into the folder names: the picture's file for a
    // picture drag; for a font drag the font is exported and none named.
    std::vector<std::string> namesOfPromisedFilesDroppedAtDestination(const std::string& folder);
    // Writes the picture as "<name>.png" (or the first free "<name><i>.png");
    // nullopt, logged and worded in reason, when it cannot.
    std::optional<std::string> writeFileToDestination(const std::string& folder, QString& reason);
    // The end of a drag at a point in screen coordinates.
    void draggedImageEndedAt(const QPoint& screenPoint);

    // What the last press prepared (tests read it).
    EDrag pendingDrag() const;
    const QImage& previewImage() const { return mPreviewImage; }
    const QPixmap& floatingPreviewDragImage() const { return mCurFloatingPreviewDragImage; }
    // The last drag's data and picture (kept after it ended).
    QMimeData* lastDragData() const { return mLastDragData.get(); }
    const QPixmap& lastDragPixmap() const { return mLastDragPixmap; }

    // IPreviewPaintHost
    void addToolTip(const QRectF& rect, const QString& text) override;
    SListPoint mouseLocation() const override;
    bool inEventTrackingMode() const override { return mButtonDown; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void PaintRings(QPainter& painter) const;
    void TakePreviewImage();
    void StartDrag(const QPoint& position);
    void RunDrag(QMimeData* data, const QPixmap& picture, const QPoint& hotSpot);
    void EndDragStates();
    // Keeps a reason for the drag's end; an empty one changes nothing.
    void SetPictureNotWritten(const QString& reason);

    KinseekerPreviewCell mPreviewCell;
    std::shared_ptr<FontProxy> mFontProxy;
    bool mPreviewImageControlDragInProcess = false;
    QImage mPreviewImage;
    std::string mPreviewFontName;
    QPixmap mCurFloatingPreviewDragImage;
    bool mFloatingPreviewControlDragInProcess = false;
    IKinseekerItemDelegate* mDelegate = nullptr;
    FExport mExport;
    FDragRunner mDragRunner;
    bool mButtonDown = false;
    bool mDragStarted = false;
    // Why the picture's file a drop asked for was not written; told when
    // the drag ends.
    QString mPictureNotWritten;
    EDrag mRunningDrag = kDrag_None;
    std::unique_ptr<QMimeData> mLastDragData;
    QPixmap mLastDragPixmap;
    std::vector<std::pair<QRectF, QString>> mToolTips;
};
