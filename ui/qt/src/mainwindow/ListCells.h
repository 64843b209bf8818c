#pragma once

// The cells of the main window's lists, as item delegates, and the image
// series control of the one-line progress.
//
// - ImageCountCustomCell: the name column: an icon at the left, the name,
//   and a count at the right. Without an icon there is no count; a count
//   whose digits do not fit beside the name is not drawn; a cell painted
//   with its frame at x or y 0 (into a drag picture) shows no count.
// - FavoriteButtonCell: the favourite toggle with off, on and mixed
//   pictures, their hover forms, and dimmed forms (a source-atop fill of
//   the disabled text colour at alpha 0.5) when disabled, which never hover.
// - FontListActivationImageCell: the activation picture of a font or family
//   row, its hover form under the mouse.
// - WorkgroupSetListActivationImageCell: the picture of a library's or set's
//   activation state, read from the cell's text.
// - MultiImageCell / MultiImageControl: one picture of a numbered series
//   chosen by an integer value; indeterminate mode cycles through twelve
//   pictures on a 0.1-s timer, paused while determinate.
//
// Main thread only (they paint).

#include <QPixmap>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QWidget>
#include <vector>

class FontOutlineTableView;

class ImageCountCustomCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    static constexpr int kIconPadding = 12;
    static constexpr int kIconInset = 6;
    static constexpr double kCountPadding = 13;
    static constexpr double kCountInset = 6.5;

    struct SLayout
    {
        QRect icon;  // empty without an icon
        QRect text;
        QRect count;  // empty when no count is drawn
    };
    // Where the parts of a cell go.
    static SLayout layoutForFrame(const QRect& frame, const QSize& iconSize, long long count, int countTextWidth);

    explicit ImageCountCustomCell(FontOutlineTableView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    FontOutlineTableView* mView;
};

class FavoriteButtonCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    enum EState
    {
        kState_Off = 0,
        kState_On = 1,
        kState_Mixed = 2
    };
    // The picture's name for a state; dimmed when disabled.
    static const char* imageNameFor(int state, bool hover, bool enabled, bool* dimmed);
    // The picture of a name, dimmed when asked; a drawn star when the name
    // has no picture.
    static QPixmap pixmapFor(const char* name, bool dimmed);
    static QPixmap dimmedCopy(const QPixmap& picture);
    static const char* hoverImage() { return "FavoriteDisabledHover"; }
    static const char* alternateHoverImage() { return "FavoriteEnabledHover"; }

    explicit FavoriteButtonCell(FontOutlineTableView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    FontOutlineTableView* mView;
};

class FontListActivationImageCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit FontListActivationImageCell(FontOutlineTableView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    FontOutlineTableView* mView;
};

class WorkgroupSetListActivationImageCell : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class MultiImageCell
{
public:
    // Render options: 0 fills the frame, 1 centres the picture, others draw
    // it at the frame's origin.
    void loadImagesWithBaseName(const QString& baseName, int count, const QString& extension);
    void setIntValue(long long value);
    long long intValue() const { return mValue; }
    void setMinIntValue(long long value);
    long long minIntValue() const { return mMin; }
    void setMaxIntValue(long long value);
    long long maxIntValue() const { return mMax; }
    void setRenderOptions(int options) { mRenderOptions = options; }
    // The picture the value picks; -1 with no pictures.
    int imageIndex() const;
    int imageCount() const { return int(mImages.size()); }
    void setImages(std::vector<QPixmap> images) { mImages = std::move(images); }
    void draw(QPainter& painter, const QRect& frame) const;

private:
    std::vector<QPixmap> mImages;
    long long mValue = 0;
    long long mMin = 0;
    long long mMax = 0;
    int mRenderOptions = 0;
};

class MultiImageControl : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kTimerMs = 100;

    explicit MultiImageControl(QWidget* parent = nullptr);
    void setBaseImageName(const QString& baseName, int count, const QString& extension);
    void setIsIndeterminate(bool indeterminate);
    bool isIndeterminate() const { return mIndeterminate; }
    bool isAnimating() const { return mTimer.isActive(); }
    int seriesLoads() const { return mSeriesLoads; }
    MultiImageCell& cell() { return mCell; }
    void animateIndeterminateTimerFireMethod();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    MultiImageCell mCell;
    QTimer mTimer;
    bool mIndeterminate = false;
    bool mIndeterminateStateHasBeenSet = false;
    int mCurrentFrame = 0;
    int mSeriesLoads = 0;
};
