/*
 * Paints the cells of the font and workgroup set lists and a progress control made of numbered
 * pictures. The delegates share one pattern: they fill a copy of the style option, take the text
 * out of it, let the style draw background and selection, and then paint their own picture or text
 * on top. Their pictures come by name from GQtActivationImages, and the hover state comes from the
 * view's pane. MultiImageCell maps a value within a range to one picture of a series, and
 * MultiImageControl drives it, moving the value by a timer while it is indeterminate.
 */
#include "ListCells.h"

#include <QApplication>
#include <QFile>
#include <QPainter>
#include <QPalette>
#include <cmath>

#include "ActivationImagesCache.h"
#include "FontListConstants.h"
#include "FontOutlineTableView.h"
#include "GLogger.h"
#include "GQtActivationImages.h"

namespace
{
constexpr int kFavoriteSize = 16;

// A picture name without artwork still shows something: a small disc for
// activation pictures.
void DrawPictureOrDisc(QPainter& painter, const QRect& cell, const char* name)
{
    // A null name means that there is nothing to show, so the cell stays empty; the disc is only
    // for a name that yields no picture.
    if (name == nullptr)
        return;
    const QPixmap picture = GQtActivationImages::pixmap(name);
    const QSize size = picture.isNull() ? QSize(10, 10) : picture.deviceIndependentSize().toSize();
    // Centres the picture at its own size: a 16-pixel picture in a 20-pixel cell starts 2 pixels
    // in. The size is in device-independent pixels, so high-resolution artwork is not drawn too
    // large.
    const QRect target(cell.x() + (cell.width() - size.width()) / 2, cell.y() + (cell.height() - size.height()) / 2,
                       size.width(), size.height());
    if (!picture.isNull())
    {
        painter.drawPixmap(target, picture);
        return;
    }
    // The painter belongs to the view and goes on to other cells, so the changed pen, brush and
    // hint must be put back.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The colour comes from the name's hash, so different names tend to differ and one name keeps
    // its colour. The OR lifts each channel to at least 0x40, so no disc comes out black.
    painter.setBrush(QColor::fromRgb(qHash(QByteArray(name)) | 0xff404040));
    painter.drawEllipse(target);
    painter.restore();
}

QPixmap LoadSeriesPicture(const QString& name)
{
    QPixmap picture;
    const QString resource = QStringLiteral(":/pictures/%1").arg(name);
    if (QFile::exists(resource))
        picture.load(resource);
    // Null when there is no such resource; loadImagesWithBaseName leaves those out of the series.
    return picture;
}
}  // namespace

// ---- ImageCountCustomCell ----

ImageCountCustomCell::SLayout ImageCountCustomCell::layoutForFrame(const QRect& frame, const QSize& iconSize,
                                                                   long long count, int countTextWidth)
{
    SLayout layout;
    layout.text = frame;
    // Without an icon the text keeps the whole frame, and the icon and count rectangles stay as
    // SLayout sets them.
    if (iconSize.isEmpty())
        return layout;
    const int slice = iconSize.width() + kIconPadding;
    // Rounded up, so an odd spare pixel goes above the icon: 16 in a row of 19 gives 1.5 and so 2.
    // An icon taller than the row gets a negative inset and sticks out above it.
    const int inset = int(std::ceil((frame.height() - iconSize.height()) / 2.0));
    layout.icon = QRect(frame.x() + kIconInset, frame.y() + inset, iconSize.width(), iconSize.height());
    // A column narrower than the icon's slice gives a text width of 0 instead of a negative one.
    layout.text = QRect(frame.x() + slice, frame.y(), std::max(0, frame.width() - slice), frame.height());
    // A frame at 0 is a picture of its own (a drag picture): no count there.
    if (frame.x() == 0 || frame.y() == 0 || count <= 0)
        return layout;
    const int countWidth = int(std::ceil(countTextWidth + kCountPadding));
    const QRect rest = layout.text;
    // The count is shown only while the text keeps more room than the count takes. With a
    // countWidth of 20, a rest of 40 shows no count, and a rest of 41 shows it and leaves 21 for
    // the text.
    if (rest.width() - countWidth > countWidth)
    {
        // QRect::right() is the last column inside the rectangle, so the + 1 gives the true right
        // edge to measure from.
        layout.count = QRect(rest.right() + 1 - countWidth + int(kCountInset), rest.y(), countTextWidth, rest.height());
        layout.text = QRect(rest.x(), rest.y(), rest.width() - countWidth, rest.height());
    }
    return layout;
}

ImageCountCustomCell::ImageCountCustomCell(FontOutlineTableView* view) : QStyledItemDelegate(view), mView(view) {}

void ImageCountCustomCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    // Fills the option from the model, including the text, font and palette that are used below.
    initStyleOption(&opt, index);
    const TFontListItem item = mView->listModel().itemForIndex(index);
    const char* iconName = nullptr;
    // The kind is tested before the cast, which would be invalid for a font's item. Only an open
    // family takes the expanded picture.
    if (item && item->kind() == GItem::kItem_FamilyProxy && mView->isItemExpanded(item))
        iconName = static_cast<const FamilyProxy&>(*item).expandedImageForCell();
    else if (item)
        iconName = item->imageForCell();
    const QPixmap icon = GQtActivationImages::pixmap(iconName);
    // The font list shows no counts.
    const SLayout layout =
        layoutForFrame(opt.rect, icon.isNull() ? QSize() : icon.deviceIndependentSize().toSize(), 0, 0);

    // The background and selection as a plain cell, then the parts.
    const QString text = opt.text;
    // The text is saved first and then removed, or the style would draw it as well, under the text
    // painted below.
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    if (!icon.isNull())
        painter->drawPixmap(layout.icon, icon);
    painter->save();
    painter->setFont(opt.font);
    const bool selected = opt.state.testFlag(QStyle::State_Selected);
    const QVariant foreground = index.data(Qt::ForegroundRole);
    QColor color = foreground.canConvert<QBrush>() ? foreground.value<QBrush>().color() : opt.palette.text().color();
    // Black text turns to the highlight's text colour on a selected row; text in another colour
    // keeps it, so a row's colour mark survives selection.
    if (selected && color == QColor(Qt::black))
        color = opt.palette.highlightedText().color();
    painter->setPen(color);
    const QRect textRect = layout.text.adjusted(2, 0, -2, 0);
    // The text is cut in the middle, so the beginning and the end of a long name stay readable.
    // The width measured is that of the inset rectangle, so the ellipsis fits inside the margins.
    painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
                      opt.fontMetrics.elidedText(text, Qt::ElideMiddle, textRect.width()));
    painter->restore();
}

// ---- FavoriteButtonCell ----

const char* FavoriteButtonCell::imageNameFor(int state, bool hover, bool enabled, bool* dimmed)
{
    if (dimmed != nullptr)
        *dimmed = !enabled;
    // Tested before hover, so a disabled cell does not react to the mouse. "FavoriteDisabled"
    // names the star that is off, not a disabled cell; the latter is told by the dimmed flag. A
    // state that is neither off nor mixed counts as on.
    if (!enabled)
        return state == kState_Off ? "FavoriteDisabled" : state == kState_Mixed ? "FavoriteMixed" : "FavoriteEnabled";
    if (hover)
        return state == kState_Off     ? "FavoriteDisabledHover"
               : state == kState_Mixed ? "FavoriteMixedHover"
                                       : "FavoriteEnabledHover";
    return state == kState_Off ? "FavoriteDisabled" : state == kState_Mixed ? "FavoriteMixed" : "FavoriteEnabled";
}

QPixmap FavoriteButtonCell::dimmedCopy(const QPixmap& picture)
{
    QPixmap copy = picture;
    QPainter painter(&copy);
    // SourceAtop paints only where the picture already has pixels and keeps its transparency, so
    // the half-opaque fill greys the star and not the square around it. Painting detaches the
    // copy, so the caller's pixmap is unchanged.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    QColor fill = QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    fill.setAlphaF(0.5f);
    painter.fillRect(copy.rect(), fill);
    return copy;
}

QPixmap FavoriteButtonCell::pixmapFor(const char* name, bool dimmed)
{
    // Made once for the process, with their dimmed copies.
    static QHash<QByteArray, QPixmap> pictures;
    // The suffix keeps both versions of a name apart: "FavoriteMixed" and "FavoriteMixed/dimmed"
    // are separate entries.
    const QByteArray key = QByteArray(name) + (dimmed ? "/dimmed" : "");
    const auto found = pictures.constFind(key);
    if (found != pictures.constEnd())
        return *found;
    QPixmap picture = GQtActivationImages::pixmap(name);
    // Without artwork a star character is drawn, in orange for a hover name. The painter ends with
    // this block, so painting is finished before the picture is dimmed or stored.
    if (picture.isNull())
    {
        picture = QPixmap(kFavoriteSize, kFavoriteSize);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        const QByteArray text(name);
        const bool on = text.startsWith("FavoriteEnabled") || text.startsWith("FavoriteMixed");
        painter.setPen(text.endsWith("Hover") ? QColor(200, 120, 0) : QColor(60, 60, 60));
        QFont font = painter.font();
        font.setPixelSize(kFavoriteSize - 2);
        painter.setFont(font);
        painter.drawText(picture.rect(), Qt::AlignCenter,
                         text.startsWith("FavoriteMixed") ? QStringLiteral("\u2605")
                         : on                             ? QStringLiteral("\u2605")
                                                          : QStringLiteral("\u2606"));
    }
    // Dimming comes after the fallback, so a drawn star is dimmed just like loaded artwork.
    if (dimmed)
        picture = dimmedCopy(picture);
    pictures.insert(key, picture);
    return picture;
}

FavoriteButtonCell::FavoriteButtonCell(FontOutlineTableView* view) : QStyledItemDelegate(view), mView(view) {}

void FavoriteButtonCell::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    const QVariant number = index.data(FontListModel::kNumberRole);
    // A row without a number shows only its background, not an empty star.
    if (!number.isValid())
        return;
    const bool enabled = opt.state.testFlag(QStyle::State_Enabled);
    // The pane counts visible rows through the open families, whereas index.row() counts within
    // the parent, so the index is converted first.
    const bool hover = mView->pane().cellIsHovered(mView->flatRowForIndex(index), FontList::favoriteColumnIdentifier);
    bool dimmed = false;
    const char* name = imageNameFor(int(number.toLongLong()), hover, enabled, &dimmed);
    const QPixmap picture = pixmapFor(name, dimmed);
    const QSize size = picture.deviceIndependentSize().toSize();
    painter->drawPixmap(QRect(opt.rect.x() + (opt.rect.width() - size.width()) / 2,
                              opt.rect.y() + (opt.rect.height() - size.height()) / 2, size.width(), size.height()),
                        picture);
}

// ---- FontListActivationImageCell ----

FontListActivationImageCell::FontListActivationImageCell(FontOutlineTableView* view)
    : QStyledItemDelegate(view), mView(view)
{
}

void FontListActivationImageCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    const TFontListItem item = mView->listModel().itemForIndex(index);
    // An item that is not cached yet gets the plain background and no activation picture.
    if (!item || !item->cached())
        return;
    const bool hover = mView->pane().cellIsHovered(mView->flatRowForIndex(index), FontList::activationColumnIdentifier);
    DrawPictureOrDisc(*painter, opt.rect,
                      hover ? ActivationImagesCache::hoverImageForFontList(item.get())
                            : ActivationImagesCache::activationImageForFontList(item.get()));
}

// ---- WorkgroupSetListActivationImageCell ----

void WorkgroupSetListActivationImageCell::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                                const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The state travels as the cell's display text, so it must be read before the text is cleared.
    // Text that is not a number gives 0.
    const int state = opt.text.toInt();
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    DrawPictureOrDisc(*painter, opt.rect, ActivationImagesCache::activationImageForWorkgroup(state));
}

// ---- MultiImageCell ----

void MultiImageCell::loadImagesWithBaseName(const QString& baseName, int count, const QString& extension)
{
    // Cleared before the arguments are checked, so a call with a count of 0 or an empty name
    // empties the series, and draw() then paints nothing.
    mImages.clear();
    if (count <= 0 || baseName.isEmpty() || extension.isEmpty())
        return;
    for (int i = 0; i < count; ++i)
    {
        // Pictures are numbered from 0, as in "statusBarProgressDeterminateMac_0.png". A missing
        // one is skipped and later ones move up, so the series can be shorter than count.
        const QPixmap picture = LoadSeriesPicture(QStringLiteral("%1_%2.%3").arg(baseName).arg(i).arg(extension));
        if (!picture.isNull())
            mImages.push_back(picture);
    }
}

void MultiImageCell::setIntValue(long long value)
{
    // A value outside the range is ignored, not clamped, so the range must be set before a value
    // that needs it.
    if (value >= mMin && value <= mMax)
        mValue = value;
}

void MultiImageCell::setMinIntValue(long long value)
{
    mMin = value;
    // Moving a bound pulls the value along, so it does not stay below a new minimum;
    // setMaxIntValue does the same from above.
    if (mValue < value)
        mValue = value;
}

void MultiImageCell::setMaxIntValue(long long value)
{
    mMax = value;
    if (mValue > value)
        mValue = value;
}

int MultiImageCell::imageIndex() const
{
    const int n = int(mImages.size());
    if (n == 0)
        return -1;
    // An empty or reversed range shows the first picture, and it also keeps the division below
    // from dividing by zero.
    if (mMax <= mMin)
        return 0;
    if (mValue >= mMax)
        return n - 1;
    // Rounds down, so the last picture is kept for the maximum. With 9 pictures and a range of 0
    // to 100, a value of 50 gives 8 * 50 / 100 = 4, and 99 gives 7.
    if (mValue > mMin)
        return int(double(n - 1) * double(mValue - mMin) / double(mMax - mMin));
    return 0;
}

void MultiImageCell::draw(QPainter& painter, const QRect& frame) const
{
    const int index = imageIndex();
    if (index < 0)
        return;
    const QPixmap& picture = mImages[size_t(index)];
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Option 0 stretches the picture to the frame, 1 centres it at its own size, and other values
    // put it at the top left at its own size.
    if (mRenderOptions == 0)
        painter.drawPixmap(frame, picture);
    else if (mRenderOptions == 1)
    {
        const QSizeF size = picture.deviceIndependentSize();
        if (size.width() == 0 || size.height() == 0)
        {
            GLogger::GetSharedInstance().LogString("image has no size... can't draw it centered");
            return;
        }
        const float dx = float((frame.width() - size.width()) / 2);
        const float dy = float((frame.height() - size.height()) / 2);
        painter.drawPixmap(QPointF(frame.x() + dx, frame.y() + dy), picture);
    }
    else
        painter.drawPixmap(frame.topLeft(), picture);
}

// ---- MultiImageControl ----

MultiImageControl::MultiImageControl(QWidget* parent) : QWidget(parent)
{
    // Only the interval is set here. The timer starts, and the first pictures load, when
    // setIsIndeterminate is called.
    mTimer.setInterval(kTimerMs);
    connect(&mTimer, &QTimer::timeout, this, &MultiImageControl::animateIndeterminateTimerFireMethod);
}

void MultiImageControl::setBaseImageName(const QString& baseName, int count, const QString& extension)
{
    ++mSeriesLoads;
    mCell.loadImagesWithBaseName(baseName, count, extension);
    // With a range of 0 to count - 1, a full series shows picture n at value n, so each tick moves
    // one picture on. In determinate mode the range is left as it is.
    if (mIndeterminate)
    {
        mCell.setMinIntValue(0);
        mCell.setMaxIntValue(count - 1);
    }
    update();
}

void MultiImageControl::setIsIndeterminate(bool indeterminate)
{
    // The extra flag lets the first call through even when it asks for the mode the control
    // already has; without it no pictures would load. A repeated call only resets the frame
    // counter.
    const bool unchanged = mIndeterminateStateHasBeenSet && indeterminate == mIndeterminate;
    mIndeterminate = indeterminate;
    mCurrentFrame = 0;
    if (unchanged)
        return;
    mIndeterminateStateHasBeenSet = true;
    if (indeterminate)
    {
        // mIndeterminate is already set at this point, as it must be: setBaseImageName reads it to
        // decide on the range.
        setBaseImageName(QStringLiteral("statusBarProgressInDeterminateMac"), 12, QStringLiteral("png"));
        mTimer.start();
    }
    else
    {
        setBaseImageName(QStringLiteral("statusBarProgressDeterminateMac"), 9, QStringLiteral("png"));
        mTimer.stop();
    }
}

void MultiImageControl::animateIndeterminateTimerFireMethod()
{
    // With 12 pictures the maximum is 11, so the frames run from 0 to 11 and start again at 0.
    // They stay within the cell's range, so setIntValue accepts them.
    mCurrentFrame = mCurrentFrame < mCell.maxIntValue() ? mCurrentFrame + 1 : 0;
    mCell.setIntValue(mCurrentFrame);
    update();
}

void MultiImageControl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    mCell.draw(painter, rect());
}
