#pragma once

// NListViewWidget: the Qt view of an NListView model. It paints the rows the
// model lays out (the selection in the palette's Highlight, active or
// inactive, then each row through its cell painter, then the drop box),
// maps Qt's mouse, key, focus and drop events to the model, runs the 0.2 s
// auto-scroll timer of a drag selection, and runs drags out with a
// PreviewDragMimeData, whose data a provider makes when a target first asks
// and which keeps it for every later read.
//
// Tool tips and tracking areas are rectangles recorded while painting; the
// model clears them before each paint except while a button is held (the
// event-tracking mode). A tool tip added under a resting pointer shows at
// once; QEvent::ToolTip reads them. The cell's hover areas are followed on
// mouse moves and report entries and exits to the cell.
//
// Keys: Ctrl stands for Command, Alt for Option; a right click or the menu
// key opens the context menu. GUI thread only.

#include <QMimeData>
#include <QPixmap>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "NListView.h"
#include "PreviewPaintHost.h"

class QPainter;

// The drag pasteboard: types declared with a lazy owner, whose data is made
// at the first read of any type and kept (Qt calls retrieveData per read).
class PreviewDragMimeData : public QMimeData, public IListPasteboard
{
public:
    void declareTypes(const std::vector<std::string>& types, IListPasteboardOwner* owner) override;
    void setData(const std::string& data, const std::string& type) override;
    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;
    // How often the owner was asked (once per drag).
    int providerCalls() const { return mProviderCalls; }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    std::vector<std::string> mTypes;
    IListPasteboardOwner* mOwner = nullptr;
    mutable bool mProvided = false;
    mutable int mProviderCalls = 0;
    std::map<std::string, QByteArray> mData;
};

class NListViewWidget : public QWidget, public INListViewHost, public IPreviewPaintHost
{
public:
    // Paints one drawn row (its cell's object and highlight already set).
    typedef std::function<void(QPainter&, NListViewWidget&, const NListView::SDrawnRow&)> FRowPainter;
    typedef std::function<QPixmap(const SListDragImage&)> FDragPixmap;
    typedef std::function<void(TSInt64 row, const QPoint& globalPosition)> FContextMenu;

    explicit NListViewWidget(std::unique_ptr<NListView> model = nullptr, QWidget* parent = nullptr);
    ~NListViewWidget() override;

    NListView& list() { return *mModel; }
    void setRowPainter(FRowPainter painter) { mRowPainter = std::move(painter); }
    void setDragPixmapProvider(FDragPixmap provider) { mDragPixmap = std::move(provider); }
    void setContextMenuHandler(FContextMenu handler) { mContextMenu = std::move(handler); }

    // Tool tips recorded while painting; one under the resting pointer
    // shows at once.
    void addToolTip(const QRectF& rect, const QString& text) override;
    const std::vector<std::pair<QRectF, QString>>& toolTips() const { return mToolTips; }
    // The colour of a selection, active or inactive.
    QColor selectionColor(bool active) const;
    // The last drag's pasteboard, kept while the drag runs and after it.
    PreviewDragMimeData* lastDragData() const { return mLastDragData; }
    // Runs the drag synchronously in tests instead of QDrag::exec.
    void setDragRunner(std::function<void(QMimeData*)> runner) { mDragRunner = std::move(runner); }
    bool autoScrollTimerActive() const { return mAutoScrollTimer.isActive(); }

    // INListViewHost.
    void setNeedsDisplay() override { update(); }
    void setNeedsDisplayInRect(const SPreviewRect& rect) override;
    void displayIfNeeded() override { repaint(); }
    void makeFirstResponder() override { setFocus(Qt::MouseFocusReason); }
    bool isKeyAndMain() const override { return hasFocus() && isActiveWindow(); }
    void beep() override;
    void startAutoScrollTimer() override { mAutoScrollTimer.start(); }
    void stopAutoScrollTimer() override { mAutoScrollTimer.stop(); }
    std::optional<SListMouseEvent> currentEvent() const override { return mCurrentDrag; }
    bool isShiftKeyDown() const override;
    SListPoint mouseLocation() const override;
    void dragImage(const SListDragImage& image, SListPoint at, const SListMouseEvent& event,
                   IListPasteboard& pasteboard) override;
    IListPasteboard& dragPasteboard() override;
    bool inEventTrackingMode() const override { return mButtonsDown; }
    void removeAllToolTips() override { mToolTips.clear(); }

    static TUInt64 modifierFlags(Qt::KeyboardModifiers modifiers);
    static SListKeyEvent keyEventFor(const QKeyEvent& event);

protected:
    // A subclass's own drag consumed the release: the button is up again.
    void endButtonTracking()
    {
        mButtonsDown = false;
        mCurrentDrag.reset();
    }
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    SListMouseEvent mouseEventFor(const QMouseEvent& event, SListMouseEvent::EType type, TSInt32 clicks) const;
    void followHoverAreas(const QPointF& position);
    static SListDropInfo dropInfoFor(const QDropEvent& event);

    std::unique_ptr<NListView> mModel;
    FRowPainter mRowPainter;
    FDragPixmap mDragPixmap;
    FContextMenu mContextMenu;
    std::vector<std::pair<QRectF, QString>> mToolTips;
    QTimer mAutoScrollTimer;
    std::optional<SListMouseEvent> mCurrentDrag;
    bool mButtonsDown = false;
    TSInt32 mLastClickCount = 1;
    PreviewDragMimeData* mPendingDragData = nullptr;
    PreviewDragMimeData* mLastDragData = nullptr;
    std::function<void(QMimeData*)> mDragRunner;
    // The hover areas the pointer is in, by key and font identifier.
    std::set<std::pair<std::string, TUInt32>> mInsideAreas;
};
