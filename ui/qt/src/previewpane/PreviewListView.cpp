/*
 * Handles presses and drags on the controls painted inside the preview rows, and supplies the same
 * rows for printing. A left press lays out the list's shared cell for the row under the pointer,
 * then acts at once on the badge or favourite button, or arms a text, image or floating-preview
 * drag with its content ready. The next move starts the armed drag, which blocks until the drop
 * and then clears everything; a release without a move disarms and leaves an ordinary click to the
 * list. The print source reads the pane's cache, or a private copy of it made by copyForPrinting.
 */
#include "PreviewListView.h"

#include <QApplication>
#include <QCursor>
#include <QDrag>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>

#include "FontManagerAlgorithms.h"
#include "FontPreviewCell.h"
#include "FontPreviewController.h"
#include "FontProxies.h"
#include "MainWindowController.h"
#include "PictureDragAlert.h"
#include "PreviewCellPainters.h"
#include "PreviewListControls.h"
#include "PreviewPagination.h"
#include "PreviewPictureMimeData.h"
#include "RTFWriter.h"

namespace
{
QRectF ToQt(const SPreviewRect& rect)
{
    return {rect.x, rect.y, rect.width, rect.height};
}

bool Contains(const SPreviewRect& rect, const QPointF& point)
{
    // An empty rectangle does not count as a hit, even at its own corner.
    return !rect.IsEmpty() && ToQt(rect).contains(point);
}

// Paints a layout cache's image of a font (background and drawing).
QImage PaintPreviewImage(const SPreviewImage& image)
{
    // Rounded up so that no part row or column is lost, and at least one pixel, since a painter
    // cannot work on an empty image: 100.2 by 0 becomes 101 by 1.
    const QSize size(std::max(1, static_cast<int>(std::ceil(image.size.width))),
                     std::max(1, static_cast<int>(std::ceil(image.size.height))));
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(FontPreviewCellPainter::toQColor(image.background));
    QPainter painter(&out);
    painter.setRenderHint(QPainter::Antialiasing);
    FontPreviewCellPainter::paintPreview(painter, image.drawing);
    return out;
}

QString HtmlEscaped(const std::u32string& text)
{
    // Escaping comes first: the other way round, the inserted line breaks would be escaped too and
    // appear as text.
    return QString::fromUcs4(text.data(), static_cast<qsizetype>(text.size())).toHtmlEscaped().replace('\n', "<br>");
}
}  // namespace

PreviewListView::PreviewListView(QWidget* parent) : NListViewWidget(nullptr, parent)
{
    // Gives the list widget the pictures for its own font drags; the control drags below set
    // theirs in RunDrag.
    setDragPixmapProvider(&FontPreviewCellPainter::dragPixmapFor);
}

PreviewListView::~PreviewListView() = default;

// kDrag_None asks whether nothing at all is armed. The flags are independent, as PressControls
// tests each rectangle by itself.
bool PreviewListView::isArmed(EArmedDrag kind) const
{
    switch (kind)
    {
        case kDrag_FloatingPreview:
            return mFloatingArmed;
        case kDrag_Text:
            return mTextArmed;
        case kDrag_Image:
            return mImageArmed;
        case kDrag_None:
            return !mFloatingArmed && !mTextArmed && !mImageArmed;
    }
    return false;
}

// Offers the text as RTF, HTML and plain text, so that a drop target can take the richest form it
// knows. The colour goes into the RTF alone. Empty text gives null, and the caller then runs no
// drag; otherwise the caller takes over the object.
QMimeData* PreviewListView::mimeDataForPreviewText(const PreviewAttributedString& text,
                                                   const std::optional<SColorComponents>& color)
{
    if (text.length() == 0)
        return nullptr;
    auto* data = new QMimeData();
    data->setData("text/rtf", QByteArray::fromStdString(RTFWriter::RTFFromAttributedString(text, color)));
    QString html;
    // Runs hold only a length, so their start is summed up: runs of 3 and 5 characters take the
    // text at 0 to 3 and 3 to 8.
    size_t location = 0;
    for (const PreviewAttributedString::SRun& run : text.runs())
    {
        const std::u32string part = text.string().substr(location, run.length);
        location += run.length;
        if (run.attributes.font)
            html += QString("<span style=\"font-family:'%1'; font-size:%2pt\">%3</span>")
                        .arg(QString::fromStdString(run.attributes.font->GetFamilyName()).toHtmlEscaped())
                        .arg(run.attributes.font->GetPointSize())
                        .arg(HtmlEscaped(part));
        else
            html += HtmlEscaped(part);
    }
    data->setHtml(html);
    data->setText(QString::fromStdString(text.UTF8()));
    return data;
}

// Paints the row without its controls, as the picture to drag. The result is a null image when
// there is no pane, no preview cell or no font in the row, or when the font is an other-platform
// one.
QImage PreviewListView::imageForRowHit(TSInt64 row)
{
    auto* cell = dynamic_cast<FontPreviewCell*>(list().cell().get());
    if (mPane == nullptr || cell == nullptr)
        return {};
    const auto font =
        std::dynamic_pointer_cast<FontProxy>(mPane->previewsDataSourceCache().listViewObjectValueForRow(list(), row));
    if (!font || font->isOtherPlatformFont())
        return {};
    const SPreviewRect r = mPane->getMinimalDraggingRectForFloatingPreviewDragOfRow(font);
    // Fractions are cut off and each side is at least one pixel: 150.7 by 0.4 becomes 150 by 1.
    QImage image(QSize(std::max(1, static_cast<int>(r.width)), std::max(1, static_cast<int>(r.height))),
                 QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so it is cleared before painting.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // The cell is the list's own and serves its rows in turn. Its font and its controls flag are
    // noted here and put back after painting, or the list would go on with the changed ones.
    const bool controls = cell->drawingPreviewControls();
    const std::shared_ptr<GItem> previous = cell->fontProxy();
    cell->setDrawingPreviewControls(false);
    cell->setObjectValue(font);
    FontPreviewCellPainter::paint(*cell, painter, {0, 0, r.width, r.height}, nullptr);
    cell->setDrawingPreviewControls(controls);
    cell->setObjectValue(previous);
    return image;
}

QImage PreviewListView::previewImageForFont(const std::shared_ptr<FontProxy>& font)
{
    if (mPane == nullptr || !font)
        return {};
    FontPreviewsDataSourceCache& cache = mPane->previewsDataSourceCache();
    FontPreviewCachedInfo* entry = cache.getCachedInfoForFontProxy(font, false);
    if (entry == nullptr)
        return {};
    // The cached entry also serves the list on screen. Its text width is changed to that of the
    // picture just for this one image and then restored, so that the row's own layout keeps its
    // width.
    const float savedWidth = entry->textContainerWidth();
    const SPreviewRect r = PreviewListControls::previewImageRect(mPane->getMinimalRectForPreviewImage(font));
    entry->setTextContainerWidth(static_cast<float>(r.width));
    const std::optional<SPreviewImage> image = cache.imageForFontProxy(font, r);
    entry->setTextContainerWidth(savedWidth);
    return image ? PaintPreviewImage(*image) : QImage();
}

// True means that the press is used up and the list must not see it. False lets the list handle it
// as well, even when a drag has been armed.
bool PreviewListView::PressControls(QMouseEvent* event)
{
    auto* cell = dynamic_cast<FontPreviewCell*>(list().cell().get());
    if (mPane == nullptr || cell == nullptr)
        return false;
    const QPointF q = event->position();
    const TSInt64 row = list().rowAtPoint({q.x(), q.y()});
    if (row < 0)
        return false;
    const auto font =
        std::dynamic_pointer_cast<FontProxy>(mPane->previewsDataSourceCache().listViewObjectValueForRow(list(), row));
    if (!font)
        return false;
    // The cell may still hold another row. Its control rectangles are valid for this row only
    // after both calls, so they come before every hit test.
    cell->setObjectValue(font);
    cell->calcDrawInfo(list().rectForRow(row, false));

    if (Contains(cell->getActiveBadgeRect(), q))
    {
        // Alt steps through the activation modes in the opposite direction.
        const bool reverse = (event->modifiers() & Qt::AltModifier) != 0;
        const TSInt32 action =
            FontManagerAlgorithms::nextActivationModeFromMode(font->activationMode(), reverse, font->locationType());
        // A change that the cell does not allow is skipped, but the press is still used up, so a
        // click on the badge does not select the row.
        if (cell->canActivate(action != 0))
            mPane->activateDeactivateFontFromProxy(font, action);
        return true;
    }
    // Armed only if the cache has an entry for the font, since the text comes from there. It is
    // generated now, at the press, and the drag later hands it over as it is.
    if (Contains(cell->getDragInsertDragInitiateRect(), q))
        if (FontPreviewCachedInfo* entry = mPane->previewsDataSourceCache().getCachedInfoForFontProxy(font, false))
        {
            mDraggedText = entry->generatePreviewTextAttributedStringFromUserString(std::nullopt);
            mTextArmed = true;
        }
    if (Contains(cell->getFloatPreviewDragInitiateRect(), q))
    {
        mFloatingImage = imageForRowHit(row);
        mFloatingArmed = true;
    }
    // The image may be null; the drag is armed all the same, and StartControlDrag then runs
    // nothing. The name is kept for the picture file.
    if (Contains(cell->getPreviewImageDragInitiateRect(), q))
    {
        mPreviewImage = previewImageForFont(font);
        mPreviewFontName = font->getBestDisplayName();
        mImageArmed = true;
    }
    if (Contains(cell->getFavoriteButtonDragRect(), q))
    {
        mPane->setFontIsFavorite(font, !font->isFavorite());
        // The press still goes to the list after this return, so selection is blocked to keep a
        // click on the favourite button from changing it.
        list().setBlockSelection(true);
        return false;
    }
    mDraggedFonts = {font};
    mPane->setFloatingTransparencyTransitionsLock(true);
    // Pressing the text handle can change the font's activation at once, before any move. No value
    // means that it stays as it is.
    if (mTextArmed)
        if (const std::optional<TSInt32> activation =
                PreviewListControls::textHandlePressActivation(font->activationMode()))
            mPane->activateDeactivateFontFromProxies(mDraggedFonts, *activation);
    return false;
}

void PreviewListView::mousePressEvent(QMouseEvent* event)
{
    // A drag may end without its release ever arriving here, which leaves the flag set; cleared
    // now, it cannot swallow the release of this new press.
    mSwallowRelease = false;
    if (event->button() == Qt::LeftButton && PressControls(event))
    {
        // The badge keeps the press from the list, and so its release.
        mSwallowRelease = true;
        return;
    }
    NListViewWidget::mousePressEvent(event);
}

void PreviewListView::mouseMoveEvent(QMouseEvent* event)
{
    // mDragging keeps moves delivered while a drag is running from starting a second one.
    if ((event->buttons() & Qt::LeftButton) && !mDragging && !isArmed(kDrag_None))
    {
        StartControlDrag(event->position().toPoint());
        return;
    }
    NListViewWidget::mouseMoveEvent(event);
}

// Runs one drag to its end and takes over the data in both branches. An empty image leaves the
// drag without a picture of its own.
Qt::DropAction PreviewListView::RunDrag(QMimeData* data, const QImage& image, Qt::DropActions actions)
{
    // A runner, if set, stands in for the platform's drag. No QDrag owns the data then, so it is
    // deleted here, after the reason for an unwritten file has been read from it.
    if (mControlDragRunner)
    {
        const Qt::DropAction action = mControlDragRunner(data);
        const QString unwritten = PictureDragAlert::reasonOf(data);
        delete data;
        PictureDragAlert::tell(unwritten, window());
        return action;
    }
    // exec runs an event loop in which the QDrag may be deleted; the guarded pointer then becomes
    // null and the reason is taken as empty.
    QPointer<QDrag> drag = new QDrag(this);
    drag->setMimeData(data);
    if (!image.isNull())
    {
        drag->setPixmap(QPixmap::fromImage(image));
        // The image's centre under the pointer.
        drag->setHotSpot(QPoint(image.width() / 2, image.height() / 2));
    }
    const Qt::DropAction action = drag->exec(actions, Qt::CopyAction);
    // The drag (and its data) is only deleted later: the drop is over, so
    // an unwritten picture file can be told now.
    PictureDragAlert::tell(drag ? PictureDragAlert::reasonOf(drag->mimeData()) : QString(), window());
    return action;
}

void PreviewListView::StartControlDrag(const QPoint& position)
{
    (void)position;
    mDragging = true;
    // If more than one drag is armed, the floating preview goes first, then the text, then the
    // image.
    if (mFloatingArmed)
    {
        auto* data = new QMimeData();
        // The data is empty: the type alone tells a receiver what is being dragged.
        data->setData(PreviewListControls::kFloatingPreviewMimeType, QByteArray());
        const QImage image = mFloatingImage;
        const Qt::DropAction action = RunDrag(data, image, Qt::CopyAction | Qt::MoveAction);
        (void)action;
        // The drag returns where the pointer let it go.
        const QPoint end = QCursor::pos();
        mPane->setFloatingTransparencyTransitionsLock(false);
        // The image hung centred under the pointer, so half its size is taken off to find the
        // corner: 200 by 100 released at (500, 400) gives (400, 350). The drop action is not
        // looked at, so the preview is created whether or not a target accepted the drag.
        const SPreviewSize size{static_cast<double>(image.width()), static_cast<double>(image.height())};
        const SPreviewPoint topLeft{end.x() - size.width / 2, end.y() - size.height / 2};
        mPane->dragCreateFloatingPreviewImage(size, topLeft, mDraggedFonts);
    }
    else if (mTextArmed)
    {
        // Missing or empty text gives null data, and no drag is run.
        QMimeData* data = mDraggedText ? mimeDataForPreviewText(*mDraggedText, mPane->foregroundColor()) : nullptr;
        if (data != nullptr)
            RunDrag(data, {}, Qt::CopyAction);
        mPane->setFloatingTransparencyTransitionsLock(false);
    }
    else if (mImageArmed)
    {
        // The file is written only when the drop asks for it.
        if (!mPreviewImage.isNull())
            RunDrag(new PreviewPictureMimeData(mPreviewImage, mPreviewFontName), {}, Qt::CopyAction);
        mPane->setFloatingTransparencyTransitionsLock(false);
    }
    // Comes after the branches because they read the armed content.
    Disarm();
    mDragging = false;
    // If the release still arrives, mouseReleaseEvent drops it; if not, the next press clears the
    // flag.
    mSwallowRelease = true;
    // The list's own press is over: no selection from it.
    list().setBlockSelection(true);
    list().mouseUp({});
    endButtonTracking();
}

// Forgets what is armed and frees the prepared content. The transparency lock, mDragging and
// mSwallowRelease are left to the callers.
void PreviewListView::Disarm()
{
    mFloatingArmed = mTextArmed = mImageArmed = false;
    mDraggedFonts.clear();
    mDraggedText.reset();
    mFloatingImage = QImage();
    mPreviewImage = QImage();
    mPreviewFontName.clear();
}

void PreviewListView::mouseReleaseEvent(QMouseEvent* event)
{
    // This release belongs to a badge press or a finished drag, so the list does not get it; only
    // the button tracking is ended.
    if (event->button() == Qt::LeftButton && mSwallowRelease)
    {
        mSwallowRelease = false;
        endButtonTracking();
        return;
    }
    // Armed but not moved: this was a plain click. The lock taken at the press is given back, and
    // the list then handles the release as usual.
    if (event->button() == Qt::LeftButton && !isArmed(kDrag_None))
    {
        if (mPane != nullptr)
            mPane->setFloatingTransparencyTransitionsLock(false);
        Disarm();
    }
    NListViewWidget::mouseReleaseEvent(event);
}

void PreviewListView::resizeEvent(QResizeEvent* event)
{
    NListViewWidget::resizeEvent(event);
    // Every row's controls follow the new width.
    if (auto* cell = dynamic_cast<FontPreviewCell*>(list().cell().get()))
        if (mPane != nullptr && list().numberOfRows() > 0)
        {
            // The base class has already resized, so the row's rectangle has the new width. With
            // no rows the index would be -1, which the condition above rules out. The cell's
            // former font is put back afterwards.
            const TSInt64 last = list().numberOfRows() - 1;
            const std::shared_ptr<FontProxy> previous = cell->fontProxy();
            cell->setObjectValue(mPane->previewsDataSourceCache().listViewObjectValueForRow(list(), last));
            cell->calcDrawInfo(list().rectForRow(last, false));
            cell->setObjectValue(previous);
        }
}

void PreviewListView::focusInEvent(QFocusEvent* event)
{
    // Notes this list as the last font list to have the focus. Without a main window controller
    // there is nowhere to note it, and the focus event goes on regardless.
    if (const auto window = MainWindowController::sharedInstanceNoCreate())
        window->setMostRecentFontFirstResponder(&list());
    NListViewWidget::focusInEvent(event);
}

// ---- PreviewListPrintSource ----

PreviewListPrintSource::PreviewListPrintSource(FontPreviewController& pane) : mPane(pane) {}

PreviewListPrintSource::PreviewListPrintSource(FontPreviewController& pane,
                                               std::unique_ptr<FontPreviewsDataSourceCache> copy)
    : mPane(pane), mCopy(std::move(copy))
{
}

// The copy was given the pane's master controller in copyForPrinting; it is detached before the
// copy is destroyed.
PreviewListPrintSource::~PreviewListPrintSource()
{
    if (mCopy)
        mCopy->setMasterController(nullptr);
}

size_t PreviewListPrintSource::displayedFontCount()
{
    // The same choice is made throughout this class: the private copy if there is one, otherwise
    // the pane's live cache. With no displayed list the count is 0.
    const FontPreviewsDataSourceCache& cache = mCopy ? *mCopy : mPane.previewsDataSourceCache();
    return cache.displayedFontsList() ? cache.displayedFontsList()->size() : 0;
}

// Works from a copy as well as from the live cache. The page size is carried over as plain
// numbers; the new cache gets its width later, from setPageSize or paintRows.
std::shared_ptr<IPreviewPrintSource> PreviewListPrintSource::copyForPrinting()
{
    const FontPreviewsDataSourceCache& source = mCopy ? *mCopy : mPane.previewsDataSourceCache();
    std::unique_ptr<FontPreviewsDataSourceCache> copy = source.copyDataSource();
    copy->setMasterController(source.masterController());
    auto printed = std::shared_ptr<PreviewListPrintSource>(new PreviewListPrintSource(mPane, std::move(copy)));
    printed->mPageWidth = mPageWidth;
    printed->mPageHeight = mPageHeight;
    return printed;
}

// Gives null for a row past the end or an item that is not a font, and the callers treat both
// alike.
std::shared_ptr<FontProxy> PreviewListPrintSource::FontAt(size_t row)
{
    FontPreviewsDataSourceCache& cache = mCopy ? *mCopy : mPane.previewsDataSourceCache();
    const auto& shown = cache.displayedFontsList();
    if (!shown || row >= shown->size())
        return nullptr;
    return std::dynamic_pointer_cast<FontProxy>((*shown)[row]);
}

TSInt32 PreviewListPrintSource::lastFontRequestStatus(size_t row)
{
    FontPreviewsDataSourceCache& cache = mCopy ? *mCopy : mPane.previewsDataSourceCache();
    const std::shared_ptr<FontProxy> font = FontAt(row);
    FontPreviewCachedInfo* entry = font ? cache.getCachedInfoForFontProxy(font, true) : nullptr;
    // A row without a font or cache entry reports 0.
    return entry != nullptr ? entry->lastFontRequestStatus() : 0;
}

void PreviewListPrintSource::requestFont(size_t row)
{
    FontPreviewsDataSourceCache& cache = mCopy ? *mCopy : mPane.previewsDataSourceCache();
    // Nothing is returned here; lastFontRequestStatus tells how the request stands.
    if (const std::shared_ptr<FontProxy> font = FontAt(row))
        cache.requestNSFontGenerationForFontProxy(font);
}

void PreviewListPrintSource::setPageSize(double width, double height)
{
    mPageWidth = width;
    mPageHeight = height;
    // Here only a private copy takes the page's width; the live cache keeps that of the pane.
    if (mCopy)
        mCopy->setPreviewPaneWidth(static_cast<float>(width));
}

// Gives one height for every displayed row, so the index stays the row number. A row without a
// font, an entry or a measured height gets the minimum text height; the additional height is added
// in both cases.
std::vector<float> PreviewListPrintSource::rowHeights()
{
    FontPreviewsDataSourceCache& cache = mCopy ? *mCopy : mPane.previewsDataSourceCache();
    std::vector<float> heights;
    for (size_t row = 0; row < displayedFontCount(); ++row)
    {
        float height =
            FontPreviewController::kPreviewCellAdditionalRowHeight + FontPreviewController::kMinimumPreviewTextHeight;
        if (const std::shared_ptr<FontProxy> font = FontAt(row))
            if (FontPreviewCachedInfo* entry = cache.getCachedInfoForFontProxy(font, true))
                if (entry->rowHeight() > 0)
                    height = entry->rowHeight() + FontPreviewController::kPreviewCellAdditionalRowHeight;
        heights.push_back(height);
    }
    return heights;
}

// Paints all rows as one long column, of which each page shows the slice that paginate assigned to
// it. newPage is called between pages, not before the first.
void PreviewListPrintSource::paintRows(QPainter& painter, const QRectF& page, const std::function<void()>& newPage)
{
    FontPreviewsDataSourceCache& cache = mCopy ? *mCopy : mPane.previewsDataSourceCache();
    // Set before rowHeights is called, so that the heights are asked for at the page's width.
    cache.setPreviewPaneWidth(static_cast<float>(page.width()));
    const std::vector<float> heights = rowHeights();
    PreviewPagination pagination(heights);
    // The printer's pages are cut where whole rows end.
    const std::vector<std::pair<double, double>> pages = pagination.paginate(page.height());
    // A cell of its own, so that printing does not disturb the one the list uses.
    FontPreviewCell cell;
    cell.setDelegate(&cache);
    cell.setDrawingPreviewControls(false);
    double rowTop = 0;
    size_t row = 0;
    for (size_t p = 0; p < pages.size(); ++p)
    {
        if (p > 0)
            newPage();
        const auto [top, bottom] = pages[p];
        // Each page sets its own clip and shift; without save and restore they would add up from
        // page to page.
        painter.save();
        painter.setClipRect(page);
        // Moves the slice to the top of the paper: with a slice starting at 700 and a page top of
        // 50 the shift is -650, so a row at 720 lands at 70.
        painter.translate(page.left(), page.top() - top);
        // Rows that begin on an earlier page show their rest here.
        double y = rowTop;
        // rowTop and row mark the first row that has not yet ended. A row of 1000 on slices 0 to
        // 700 and 700 to 1000 does not move them on the first page, so the second paints it again
        // from its beginning, shifted up, and the clip shows the last 300.
        size_t r = row;
        while (r < heights.size() && y < bottom)
        {
            // A row that ends exactly at the top of the slice belongs to the page before and is
            // not painted again.
            if (y + heights[r] > top)
            {
                cell.setObjectValue(FontAt(r));
                FontPreviewCellPainter::paint(cell, painter, {0, y, page.width(), heights[r]}, nullptr);
            }
            // Only a row that ends within this slice moves the start for the next page; one that
            // is cut off stays first in line.
            if (y + heights[r] <= bottom)
            {
                rowTop = y + heights[r];
                row = r + 1;
            }
            y += heights[r];
            ++r;
        }
        painter.restore();
    }
}
