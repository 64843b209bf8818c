/*
 * Builds the list, its scroll view and a label laid over them, then passes calls between these
 * widgets and the pane controller. A controller must be set before a cell is installed, since the
 * cell draws from that controller's cache. The cell and the row painter are installed as a pair,
 * and the painter's closure shares ownership of the cell. Colour queries go to the controller,
 * with fixed colours until there is one.
 */
#include "PreviewPaneView.h"

#include <QLabel>
#include <QVBoxLayout>

#include "GLocalizedStrings.h"
#include "NListScrollView.h"
#include "PreviewCellPainters.h"
#include "PreviewListView.h"

PreviewPaneView::PreviewPaneView(QWidget* parent) : QWidget(parent)
{
    setObjectName("previewPane");
    mList = new PreviewListView();
    mList->setObjectName("previewsTable");
    mScroll = new NListScrollView(mList, this);
    mScroll->setObjectName("previewsScrollView");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(mScroll);
    // The label is a child but not in the layout, which would place it below the list. Its
    // geometry is therefore set by hand, on each resize and each time it is shown or hidden.
    mNoFonts = new QLabel(QString::fromStdString(GLocalizedStrings::Get("NoFontsToPreview")), this);
    mNoFonts->setObjectName("noFontsToShowView");
    mNoFonts->setAlignment(Qt::AlignCenter);
    mNoFonts->setAttribute(Qt::WA_TransparentForMouseEvents);
    mNoFonts->hide();
}

PreviewPaneView::~PreviewPaneView()
{
    // The pane drives this view's list: it stops before the list goes.
    if (mPane != nullptr)
        mPane->prepareToBeDeallocated();
    // The cell refers to the pane's cache and to this host.
    mList->list().setCell(nullptr);
    // The painter's closure holds its own reference to the cell, so clearing the list's cell alone
    // would not release it.
    mList->setRowPainter(nullptr);
    mList->setPane(nullptr);
}

void PreviewPaneView::setPane(FontPreviewController* pane)
{
    mPane = pane;
    mList->setPane(pane);
}

bool PreviewPaneView::isListHidden()
{
    // Qt also reports a widget as not visible while one of its ancestors is hidden, so this is
    // true before the window is first shown.
    return !mList->isVisible();
}

void PreviewPaneView::showNoFontsToShowView(bool show)
{
    mNoFonts->setGeometry(rect());
    mNoFonts->setVisible(show);
    if (show)
        mNoFonts->raise();
}

bool PreviewPaneView::isListFirstResponder()
{
    return mList->hasFocus();
}

void PreviewPaneView::updateScrollerRanges()
{
    mScroll->applyScrollers();
}

void PreviewPaneView::installCell(bool thumbnails)
{
    if (mPane == nullptr)
        return;
    FontPreviewsDataSourceCache* cache = &mPane->previewsDataSourceCache();
    if (thumbnails)
    {
        auto tile = std::make_shared<ThumbnailPreviewCell>();
        // The pane owns the cache and outlives the tile.
        tile->setDelegate(std::shared_ptr<IPreviewDelegate>(cache, [](IPreviewDelegate*) {}));
        mList->list().setCell(tile);
        // The foundry lookup is read through this view at paint time, so one set after the tile
        // was installed still takes effect.
        mList->setRowPainter([this, tile](QPainter& painter, NListViewWidget& view, const NListView::SDrawnRow& row)
                             { ThumbnailPreviewCellPainter::paint(*tile, painter, row.cellFrame, &view, mFoundry); });
    }
    else
    {
        auto cell = std::make_shared<FontPreviewCell>();
        cell->setHost(this);
        cell->setDelegate(cache);
        mList->list().setCell(cell);
        mList->setRowPainter([cell](QPainter& painter, NListViewWidget& view, const NListView::SDrawnRow& row)
                             { FontPreviewCellPainter::paint(*cell, painter, row.cellFrame, &view); });
    }
    mList->update();
}

void PreviewPaneView::setNeedsDisplay()
{
    mList->update();
}

void PreviewPaneView::hoverStateUpdatedForFontProxy(const std::shared_ptr<FontProxy>& font)
{
    if (mPane != nullptr)
        mPane->hoverStateUpdatedForFontProxy(font);
}

SColorComponents PreviewPaneView::previewBackgroundColor()
{
    return mPane != nullptr ? mPane->backgroundColor() : SColorComponents{1, 1, 1, 1};
}

SColorComponents PreviewPaneView::previewSelectedBackgroundColor()
{
    return mPane != nullptr ? mPane->selectedBackgroundColor() : SColorComponents{0.71, 0.84, 1, 1};
}

SColorComponents PreviewPaneView::previewForegroundColor()
{
    return mPane != nullptr ? mPane->foregroundColor() : SColorComponents{0, 0, 0, 1};
}

void PreviewPaneView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    mNoFonts->setGeometry(rect());
}
