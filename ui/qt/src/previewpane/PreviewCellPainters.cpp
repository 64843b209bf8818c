/*
 * Draws the preview list's rows and tiles by asking a cell for its rectangles and state and
 * putting pictures, text and glyphs there. A row goes through buildRects, the background, the
 * layout of its preview, paintHeader and last paintPreview; a tile builds its rectangles, then
 * draws one picture or sample chosen by its status and a footer. Laid-out names, the checkerboard
 * pattern and the level bar's widget live in function statics shared between calls, so painting
 * one row can reuse what another prepared.
 */
#include "PreviewCellPainters.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QStaticText>

#include <functional>
#include <string>
#include <unordered_map>
#include <utility>

#include "FontProxies.h"
#include "GLocalizedStrings.h"
#include "GQtActivationImages.h"
#include "GlyphRunPainter.h"
#include "KinseekerLevelIndicator.h"
#include "ListCells.h"

namespace
{
// The small system font's size.
constexpr int kHeaderFontPixels = 11;
constexpr double kCheckerSquare = FontPreviewCell::kInternalCheckerBoardSquareSize;

QRectF ToQt(const SPreviewRect& rect)
{
    return {rect.x, rect.y, rect.width, rect.height};
}

// A row's name in the header font, cut to its width and laid out once:
// eliding and shaping it again at every paint was a sixth of a row's time.
const QStaticText& HeaderNameText(const std::string& name, const QFont& font, double width)
{
    // The width is part of the key because the cut depends on it: one name at 120 and at 200 makes
    // two entries. The font is not, since a change of font empties the map.
    typedef std::pair<std::string, double> TKey;
    struct SKeyHash
    {
        size_t operator()(const TKey& key) const
        {
            return std::hash<std::string>()(key.first) ^ (std::hash<double>()(key.second) << 1);
        }
    };
    // The header font follows the application font; a change starts over.
    static QFont laidOutIn;
    static std::unordered_map<TKey, QStaticText, SKeyHash> texts;
    constexpr size_t kMaxTexts = 4096;
    // Emptying the whole map at 4096 entries keeps a list that is being resized, with a new width
    // at each step, from growing it without limit. This has to come before the lookup, and the
    // reference returned below lasts only until a later call clears the map.
    if (!(laidOutIn == font) || texts.size() >= kMaxTexts)
    {
        texts.clear();
        laidOutIn = font;
    }
    const TKey key(name, width);
    auto found = texts.find(key);
    if (found == texts.end())
    {
        // A negative width counts as zero: -5 is passed on as 0.
        QStaticText text(
            QFontMetricsF(font).elidedText(QString::fromStdString(name), Qt::ElideRight, std::max(0.0, width)));
        // Without this Qt would guess the format, and a font name that looks like markup would be
        // drawn as rich text.
        text.setTextFormat(Qt::PlainText);
        text.setPerformanceHint(QStaticText::AggressiveCaching);
        // The layout is made for an untransformed painter with this same font; a different font or
        // transform at drawing time makes Qt lay it out again.
        text.prepare(QTransform(), font);
        found = texts.emplace(key, std::move(text)).first;
    }
    return found->second;
}

SColorComponents FromQt(const QColor& color)
{
    return {color.redF(), color.greenF(), color.blueF(), color.alphaF()};
}

// Draws nothing for a null name or a picture that cannot be found. setOpacity replaces the
// painter's opacity instead of multiplying it, so the value given here is the final one; the
// picture is scaled to fill rect.
void DrawPicture(QPainter& painter, const char* name, const SPreviewRect& rect, double opacity)
{
    if (name == nullptr)
        return;
    const QPixmap picture = GQtActivationImages::pixmap(name);
    if (picture.isNull())
        return;
    painter.save();
    painter.setOpacity(opacity);
    painter.drawPixmap(ToQt(rect), picture, QRectF(picture.rect()));
    painter.restore();
}

QString Localized(const char* key)
{
    return QString::fromStdString(GLocalizedStrings::Get(key));
}
}  // namespace

// ---- FontPreviewCellPainter ----

QFont FontPreviewCellPainter::headerFont()
{
    QFont font = QApplication::font();
    // The pixel size overrides the application font's own size, so only its family and style carry
    // over into the header.
    font.setPixelSize(kHeaderFontPixels);
    return font;
}

QColor FontPreviewCellPainter::toQColor(const SColorComponents& color)
{
    return QColor::fromRgbF(static_cast<float>(color.red), static_cast<float>(color.green),
                            static_cast<float>(color.blue), static_cast<float>(color.alpha));
}

const QPixmap& FontPreviewCellPainter::checkerboardPattern()
{
    // Made at the first call, because a QPixmap needs the application object to exist. With
    // squares of 8 the side is 16: white at (8, 0) and (0, 8) over the grey fill, so repeated
    // tiles join without a seam.
    static const QPixmap pattern = []
    {
        const int side = static_cast<int>(2 * kCheckerSquare);
        QPixmap image(side, side);
        image.fill(QColor::fromRgbF(0.8f, 0.8f, 0.8f, 1.0f));
        QPainter painter(&image);
        painter.fillRect(QRectF(kCheckerSquare, 0, kCheckerSquare, kCheckerSquare), Qt::white);
        painter.fillRect(QRectF(0, kCheckerSquare, kCheckerSquare, kCheckerSquare), Qt::white);
        return image;
    }();
    return pattern;
}

void FontPreviewCellPainter::paintCheckerboard(QPainter& painter, const SPreviewRect& rect, IPreviewPaintHost*)
{
    painter.save();
    // One origin for the whole view, so the squares line up across rows.
    painter.setBrushOrigin(0, 0);
    // Source mode replaces the pixels under the opaque pattern, whatever was there before.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(ToQt(rect), QBrush(checkerboardPattern()));
    painter.restore();
}

void FontPreviewCellPainter::paintPreview(QPainter& painter, const SPreviewDrawing& drawing)
{
    // A drawing without an entry or a layout manager has no glyphs to paint and is passed over.
    if (drawing.entry == nullptr || drawing.entry->layoutManager() == nullptr)
        return;
    GlyphRunPainter::shared().drawGlyphs(painter, *drawing.entry->layoutManager(), drawing.glyphs,
                                         QPointF(drawing.originX, drawing.originY), toQColor(drawing.color));
}

// A name that is neither of the two gives a null pixmap; badgeCount matters only for the first.
QPixmap FontPreviewCellPainter::dragPixmapFor(const SListDragImage& image)
{
    if (image.imageName == ActivationImagesCache::dragFontsImage())
        return GQtActivationImages::dragImageForPreviews(static_cast<int>(image.badgeCount), nullptr);
    if (image.imageName == "NSApplicationIcon")
        return QApplication::windowIcon().pixmap(32, 32);
    return QPixmap();
}

void FontPreviewCellPainter::paint(FontPreviewCell& cell, QPainter& painter, const SPreviewRect& frame,
                                   IPreviewPaintHost* host)
{
    const std::shared_ptr<FontProxy> font = cell.fontProxy();
    if (!font)
        return;
    // This outer save holds the clip, which the border at the end still needs. The inner one below
    // takes back the composition mode, pen and font of the contents before that border is drawn.
    painter.save();
    painter.setClipRect(ToQt(frame), Qt::IntersectClip);
    // Must come before any of the cell's rectangles is read, here or in paintHeader.
    cell.buildRects(frame);
    painter.save();
    IFontPreviewCellHost* pane = cell.host();
    const SColorComponents background = pane != nullptr ? pane->previewBackgroundColor() : SColorComponents{1, 1, 1, 1};
    const SColorComponents selected =
        pane != nullptr ? pane->previewSelectedBackgroundColor() : SColorComponents{0.71, 0.84, 1, 1};
    // An opaque background would hide the squares, so they are drawn only below alpha 1; at 0.5
    // they show through at half strength.
    if (cell.drawsCheckerboard() && background.alpha < 1.0)
        paintCheckerboard(painter, frame, host);
    // Set whether or not the checkerboard was drawn, so a translucent background blends with what
    // lies under it whatever mode the painter came with.
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillRect(ToQt(frame), toQColor(cell.isHighlighted() ? selected : background));
    // The preview is laid out before the header is drawn: the layout finds
    // whether the sample is a substitute, which the header's name tells.
    IPreviewDelegate* delegate = cell.previewDelegate();
    const std::optional<SPreviewDrawing> drawing =
        delegate != nullptr
            ? delegate->drawPreviewForFont(
                  font, cell.previewRect(),
                  cell.isHighlighted() ? std::optional<SColorComponents>(selected) : std::nullopt, false)
            : std::nullopt;
    paintHeader(cell, painter, host, 1.0f);
    // The message is for a cell with no delegate at all. A delegate that returns no drawing leaves
    // the preview area with just its background.
    if (drawing)
        paintPreview(painter, *drawing);
    else if (delegate == nullptr)
    {
        painter.setPen(toQColor(pane != nullptr ? pane->previewForegroundColor() : SColorComponents{0, 0, 0, 1}));
        painter.setFont(QApplication::font());
        painter.drawText(ToQt(cell.previewRect()), Qt::AlignLeft | Qt::AlignTop,
                         Localized("Font Information Unavailable"));
    }
    painter.restore();
    painter.setPen(QPen(QColor(Qt::gray), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(ToQt(frame));
    painter.restore();
}

// The caller must have built the cell's rectangles for the current frame. alpha applies to the
// badge and the favourite button; because it replaces the painter's opacity, a caller that has
// already set 0.5 on the painter and passes 0.5 gets 0.5, not 0.25.
void FontPreviewCellPainter::paintHeader(FontPreviewCell& cell, QPainter& painter, IPreviewPaintHost* host, float alpha)
{
    const std::shared_ptr<FontProxy> font = cell.fontProxy();
    if (!font)
        return;
    if (host != nullptr)
    {
        // The hover state is brought up to date before the badge's picture is asked for.
        cell.updateHoverForMouse(FontPreviewCell::kBadgeFontProxyKey, host->mouseLocation());
        DrawPicture(painter, cell.badgeImage(), cell.getActiveBadgeRect(), alpha);
        if (!host->inEventTrackingMode())
            cell.addTrackingArea({cell.getActiveBadgeRect(), FontPreviewCell::kBadgeFontProxyKey, font});
    }
    const QFont header = headerFont();
    const QRectF nameRect = ToQt(cell.fontNameRect());
    painter.save();
    painter.setFont(header);
    painter.setPen(QColor(Qt::gray));
    painter.setClipRect(nameRect, Qt::IntersectClip);
    // Static text is placed by its top left corner, not its baseline, so no ascent is added.
    painter.drawStaticText(nameRect.topLeft(), HeaderNameText(cell.headerName(), header, nameRect.width()));
    painter.restore();
    // Past this point host is not null, and the controls below use it without asking again.
    if (host == nullptr || font->isOtherPlatformFont() || !cell.drawingPreviewControls())
        return;
    if (cell.showingFloatingPreviewDragStartControl())
    {
        host->addToolTip(ToQt(cell.getFloatPreviewDragInitiateRect()), Localized("FloatingPreviewToolTip"));
        DrawPicture(painter, ActivationImagesCache::floatingPreviewLaunchPad(), cell.getFloatPreviewDragInitiateRect(),
                    1.0);
    }
    if (cell.showingDragInsertDragStartControl(font))
        DrawPicture(painter, ActivationImagesCache::floatingPreviewDragInsert(), cell.getDragInsertDragInitiateRect(),
                    1.0);
    // Shares its picture with the drag insert control above, but has a tool tip of its own.
    if (cell.showingPreviewImageDragStartControl(font))
    {
        host->addToolTip(ToQt(cell.getPreviewImageDragInitiateRect()), Localized("PreviewImageToolTip"));
        DrawPicture(painter, ActivationImagesCache::floatingPreviewDragInsert(), cell.getPreviewImageDragInitiateRect(),
                    1.0);
    }
    if (cell.showingFavoriteButton(font))
    {
        cell.updateHoverForMouse(FontPreviewCell::kFavoriteHoverFontProxyKey, host->mouseLocation());
        bool dimmed = false;
        // imageNameFor also fills in dimmed, which pixmapFor needs below, so the name has to be
        // worked out first.
        const char* picture = FavoriteButtonCell::imageNameFor(
            cell.favoriteButtonIsFavorite() ? FavoriteButtonCell::kState_On : FavoriteButtonCell::kState_Off,
            cell.favoriteButtonIsHovered(), true, &dimmed);
        host->addToolTip(ToQt(cell.getFavoriteButtonDragRect()), QString::fromStdString(cell.favoriteToolTip()));
        if (!host->inEventTrackingMode())
            cell.addTrackingArea({cell.getFavoriteButtonDragRect(), FontPreviewCell::kFavoriteHoverFontProxyKey, font});
        painter.save();
        painter.setOpacity(alpha);
        const QPixmap image = FavoriteButtonCell::pixmapFor(picture, dimmed);
        painter.drawPixmap(ToQt(cell.getFavoriteButtonDragRect()), image, QRectF(image.rect()));
        painter.restore();
    }
    if (cell.showingRelevencyIndicator())
    {
        const QString tip = QString::fromStdString(cell.makeRelevancyToolTip());
        host->addToolTip(ToQt(cell.levelIndicatorBounds()), tip);
        cell.setLevelIndicatorValue(font->kinseekerRelevancy());
        // One widget serves every row, so its size and value are both set before each render. It
        // is held by pointer and not destroyed at exit, when a static widget object would outlive
        // the QApplication it depends on.
        static KinseekerLevelIndicator* indicator = new KinseekerLevelIndicator();
        const QRectF bounds = ToQt(cell.levelIndicatorBounds());
        indicator->resize(bounds.size().toSize());
        indicator->setValue(cell.levelIndicatorValue());
        // Drawn into a picture of its own: rendered straight onto the row's
        // painter on X, it ended that painter and the row's preview was lost.
        QImage bar(bounds.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        // A new QImage starts with undefined pixels. The clear fill, together with rendering
        // without the widget's window background, lets the row's own background show around the
        // bar.
        bar.fill(Qt::transparent);
        indicator->render(&bar, QPoint(), QRegion(), QWidget::DrawChildren);
        painter.drawImage(bounds.topLeft(), bar);
    }
}

// ---- ThumbnailPreviewCellPainter ----

QString ThumbnailPreviewCellPainter::toolTipFor(const FontProxy& font, const std::string& foundry)
{
    // The three-argument form of arg fills all the markers in one pass, so a font whose name
    // contains "%2" keeps it as text instead of receiving the foundry there.
    QString tip = Localized(ThumbnailPreviewCell::kWebPreviewThumbnailTooltipFormatKey)
                      .arg(QString::fromStdString(font.getBestDisplayName()), QString::fromStdString(foundry),
                           QString::fromStdString(ThumbnailPreviewCell::toolTipVersion(font.version())));
    // Tiles show only in the web modes, whose pages cannot load such a file.
    if (!font.webPagesCanDraw())
        tip += "\n" + Localized(ThumbnailPreviewCell::kWebPagesCannotDrawNoteKey);
    return tip;
}

void ThumbnailPreviewCellPainter::paint(ThumbnailPreviewCell& cell, QPainter& painter, const SPreviewRect& frame,
                                        NListViewWidget* host, const FFoundry& foundry)
{
    // Returns before the painter is saved, so save and restore stay paired.
    const std::shared_ptr<FontProxy> font = cell.fontProxy();
    if (!font)
        return;
    const std::shared_ptr<IPreviewDelegate>& delegate = cell.previewDelegate();
    painter.save();
    if (host != nullptr)
    {
        if (delegate)
            delegate->getCachedInfoForFontProxy(font, false);
        // An empty foundry function is not called, which would throw; the tool tip then has an
        // empty foundry.
        host->addToolTip(ToQt(frame), toolTipFor(*font, foundry ? foundry(font->foundryID()) : std::string()));
    }
    cell.buildRects(frame);
    painter.setClipRect(ToQt(frame), Qt::IntersectClip);
    // Only the sample branch passes this colour on, to the delegate; nothing is filled with it
    // here. Without a list to ask, the application palette supplies it.
    std::optional<SColorComponents> hilite;
    if (cell.isHighlighted())
        hilite = FromQt(host != nullptr ? host->selectionColor(true) : QApplication::palette().highlight().color());
    const SPreviewRect inner = ThumbnailPreviewCell::innerRect(frame);
    DrawPicture(painter, ThumbnailPreviewCell::backgroundImageForFontType(font->fontType()), inner, 1.0);
    const auto drawCentred = [&](const char* name)
    {
        const QPixmap picture = GQtActivationImages::pixmap(name);
        // The size is in device-independent units while the source rectangle is in pixels: a
        // 128-pixel picture at ratio 2 measures 64, and in an inner width of 100 it starts 18 from
        // the left.
        const QSizeF size = picture.deviceIndependentSize();
        painter.drawPixmap(QRectF(inner.x + (inner.width - size.width()) / 2,
                                  inner.y + (inner.height - size.height()) / 2, size.width(), size.height()),
                           picture, QRectF(picture.rect()));
    };
    switch (cell.statusDrawing())
    {
        case ThumbnailPreviewCell::kStatus_Sample:
        {
            DrawPicture(
                painter, ActivationImagesCache::activationImageForFontList(font.get()),
                {frame.x + ThumbnailPreviewCell::kActivationBadgeInset,
                 frame.y + ThumbnailPreviewCell::kActivationBadgeInset, ThumbnailPreviewCell::kActivationBadgeImageSize,
                 ThumbnailPreviewCell::kActivationBadgeImageSize},
                1.0);
            if (delegate)
            {
                // The delegate is asked twice: first for where the centred sample goes, then for
                // its drawing in that rectangle.
                const SPreviewRect centred =
                    delegate->centeredPreviewRectForFont(font, ThumbnailPreviewCell::sampleBasisRect(frame));
                if (const std::optional<SPreviewDrawing> drawing =
                        delegate->drawPreviewForFont(font, centred, hilite, true))
                    FontPreviewCellPainter::paintPreview(painter, *drawing);
            }
            break;
        }
        case ThumbnailPreviewCell::kStatus_Pending:
        {
            const QPixmap picture = GQtActivationImages::pixmap("FontThumbnailNotAvailable");
            const QSizeF size = picture.deviceIndependentSize();
            // Sits at the frame's left edge, 2 above the height of the inner rectangle: with
            // frame.y 0, an inner height of 100 and a picture 20 high, its top is at 78.
            painter.drawPixmap(QRectF(frame.x, frame.y + inner.height - size.height() - 2, size.width(), size.height()),
                               picture, QRectF(picture.rect()));
            break;
        }
        case ThumbnailPreviewCell::kStatus_Missing:
            drawCentred("FontThumbnailMissing");
            break;
        case ThumbnailPreviewCell::kStatus_WrongPlatform:
            drawCentred("FontThumbnailWrongPlatform");
            break;
        // The type's background picture and the footer are still drawn.
        case ThumbnailPreviewCell::kStatus_Nothing:
            break;
    }
    const QFont footer = footerFont();
    const QFontMetricsF metrics(footer);
    const QString name = QString::fromStdString(font->getBestDisplayName());
    // Measured with the whole name, before it is shortened; the text drawn below is cut to the
    // frame's width.
    const SPreviewRect footerRect =
        ThumbnailPreviewCell::footerRect(frame, metrics.horizontalAdvance(name), metrics.height());
    painter.setFont(footer);
    painter.setPen(Qt::black);
    painter.drawText(ToQt(footerRect), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     metrics.elidedText(name, Qt::ElideMiddle, frame.width));
    painter.restore();
}
