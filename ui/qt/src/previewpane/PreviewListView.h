#pragma once

// PreviewListView: the preview pane's list widget. On top of
// NListViewWidget it handles the row's controls: a press on the activation
// badge activates or deactivates the font without selecting the row, a
// press on the favourite button toggles the favourite without selecting,
// and the three handles arm a drag that starts at the first motion: the
// floating-preview handle (the private type only this application takes,
// ended where the pointer is when the drag returns), the text handle
// (text/rtf, text/html and text/plain of the row's preview text) and the
// image handle (PreviewPictureMimeData: image/png and a text/uri-list to
// the PNG written into a private folder when a drop first asks for it; a
// file that could not be written is told in an alert once the drag is
// over). In thumbnail mode no control reacts.
//
// Printing: PreviewListPrintSource is the list as the main window's
// printer sees it: a copy of the shown fonts laid out at the page's width,
// painted page by page, each page ending after a whole row.
//
// GUI thread only; the pane controller outlives the widget's use of it.

#include <QImage>
#include <QMimeData>

#include <memory>
#include <optional>
#include <vector>

#include "NListViewWidget.h"
#include "NoSubTextStorage.h"
#include "PreviewPrintView.h"
#include "PreviewPrinter.h"

class FontPreviewController;
class FontPreviewsDataSourceCache;
class FontProxy;

class PreviewListView : public NListViewWidget
{
public:
    enum EArmedDrag
    {
        kDrag_None,
        kDrag_FloatingPreview,
        kDrag_Text,
        kDrag_Image
    };

    explicit PreviewListView(QWidget* parent = nullptr);
    ~PreviewListView() override;

    // The pane whose rows, cell and actions the controls use.
    void setPane(FontPreviewController* pane) { mPane = pane; }
    FontPreviewController* pane() const { return mPane; }

    // The armed drags (a press arms them, a drag or release disarms them).
    bool isArmed(EArmedDrag kind) const;
    const std::vector<std::shared_ptr<FontProxy>>& draggedFontProxies() const { return mDraggedFonts; }
    // Tests run the control drags synchronously instead of QDrag::exec; the
    // answer is the drop action.
    void setControlDragRunner(std::function<Qt::DropAction(QMimeData*)> runner)
    {
        mControlDragRunner = std::move(runner);
    }

    // The row's preview text as the drag and the floating previews carry it.
    static QMimeData* mimeDataForPreviewText(const PreviewAttributedString& text,
                                             const std::optional<SColorComponents>& color);
    // The floating-preview image of a row: its cell drawn without controls
    // in the pane's minimal dragging rectangle; null for a Windows font.
    QImage imageForRowHit(TSInt64 row);
    // The preview image of a font for the image drag.
    QImage previewImageForFont(const std::shared_ptr<FontProxy>& font);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    bool PressControls(QMouseEvent* event);
    void StartControlDrag(const QPoint& position);
    Qt::DropAction RunDrag(QMimeData* data, const QImage& image, Qt::DropActions actions);
    void Disarm();

    FontPreviewController* mPane = nullptr;
    bool mFloatingArmed = false;
    bool mTextArmed = false;
    bool mImageArmed = false;
    bool mDragging = false;
    // The press went to a control or a control drag: its release is not the list's.
    bool mSwallowRelease = false;
    std::vector<std::shared_ptr<FontProxy>> mDraggedFonts;
    std::optional<PreviewAttributedString> mDraggedText;
    QImage mFloatingImage;
    QImage mPreviewImage;
    std::string mPreviewFontName;
    std::function<Qt::DropAction(QMimeData*)> mControlDragRunner;
};

// The printed copy of the preview list: the shown fonts with a cache of
// their own, laid out for the page and painted a page at a time.
class PreviewListPrintSource : public IPreviewPrintSource, public IQtPreviewPrintPainter
{
public:
    PreviewListPrintSource(FontPreviewController& pane);
    ~PreviewListPrintSource() override;

    size_t displayedFontCount() override;
    std::shared_ptr<IPreviewPrintSource> copyForPrinting() override;
    TSInt32 lastFontRequestStatus(size_t row) override;
    void requestFont(size_t row) override;
    void setPageSize(double width, double height) override;
    void paintRows(QPainter& painter, const QRectF& page, const std::function<void()>& newPage) override;

    // Each row's height plus spacing, laid out at the page's width.
    std::vector<float> rowHeights();

private:
    PreviewListPrintSource(FontPreviewController& pane, std::unique_ptr<FontPreviewsDataSourceCache> copy);
    std::shared_ptr<FontProxy> FontAt(size_t row);

    FontPreviewController& mPane;
    // Null for the on-screen source: it reads the pane's own cache.
    std::unique_ptr<FontPreviewsDataSourceCache> mCopy;
    double mPageWidth = 540;
    double mPageHeight = 700;
};
