/*
 * Turns a picture name into a pixmap and remembers the answer, so that cells can ask again at
 * every repaint. The lookup tries installed artwork first and then hands the name to four drawing
 * functions in turn; each returns a null pixmap for a name outside its own table, which passes the
 * name on. Their tables do not overlap, so at most one of them answers. The drag picture is built
 * on the same lookup and gets its count badge afterwards. The cache is shared by all callers and
 * has no lock, so calls must stay on one thread.
 */
#include "GQtActivationImages.h"

#include <algorithm>
#include <cstring>

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QIcon>
#include <QPainter>

#include "ActivationImagesCache.h"
#include "NSImageUtils.h"

namespace
{
constexpr int kPictureSize = 16;
constexpr int kDragPictureSize = 32;

// Without the pictures installed (no resource, no icon theme) an activation
// state is still told apart: a disc whose colour and fill say the state.
QPixmap DrawnActivationBadge(const QString& name)
{
    // Rows are matched by prefix, so one row serves a state and its variants: "ActivationPerm"
    // also answers for "ActivationPermHover".
    struct SBadge
    {
        const char* prefix;
        QColor colour;
        bool filled;
    };
    // The first matching prefix wins, so a longer name has to stand before its own prefix. With
    // "ActivationTemp" above "ActivationTempAddDeact", the latter would come out green instead of
    // grey.
    static const SBadge kBadges[] = {{"ActivationDeact", QColor(150, 150, 150), false},
                                     {"ActivationPerm", QColor(40, 170, 60), true},
                                     {"ActivationTempAddDeact", QColor(150, 150, 150), false},
                                     {"ActivationTemp", QColor(40, 170, 60), false},
                                     {"ActivationNonuser", QColor(50, 110, 210), true},
                                     {"ActivationMixed", QColor(40, 170, 60), false},
                                     {"ActivationSystem", QColor(90, 90, 90), true},
                                     {"ActiveProtectedSystem", QColor(90, 90, 90), true},
                                     {"ActivationBad", QColor(200, 50, 40), true},
                                     {"FontMissing", QColor(200, 50, 40), false},
                                     {"FontCorrupt", QColor(200, 50, 40), true},
                                     {"cannotUseFont", QColor(200, 50, 40), false}};
    for (const SBadge& badge : kBadges)
    {
        if (!name.startsWith(QLatin1String(badge.prefix)))
            continue;
        QPixmap picture(kPictureSize, kPictureSize);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        // Hover is read from the end of the name and only brightens the colour; shape and fill
        // stay those of the state.
        const bool hover = name.endsWith(QLatin1String("Hover"));
        const QColor colour = hover ? badge.colour.lighter(130) : badge.colour;
        painter.setPen(QPen(colour, 2));
        painter.setBrush(badge.filled ? QBrush(colour) : QBrush(Qt::NoBrush));
        // The inset of 3 leaves a circle 10 pixels across. The 2-pixel pen adds 1 pixel outside
        // it, so the ring is not cut at the picture's edge.
        painter.drawEllipse(QRectF(3, 3, kPictureSize - 6, kPictureSize - 6));
        // A temporary activation shows a dot in its ring.
        if (!badge.filled && name.startsWith(QLatin1String("ActivationTemp")) &&
            !name.startsWith(QLatin1String("ActivationTempAddDeact")))
        {
            // The 2-pixel pen is still set, so this 4-pixel circle shows 6 pixels across. The ring
            // is 8 across on the inside, which leaves a gap of 1 pixel around the dot.
            painter.setBrush(colour);
            painter.drawEllipse(QRectF(6, 6, kPictureSize - 12, kPictureSize - 12));
        }
        return picture;
    }
    // Null tells pixmap() to try the next drawing function.
    return QPixmap();
}

// Likewise a thumbnail's pictures: a pale card per kind of face, and the
// marks of a missing, pending or other-platform font.
QPixmap DrawnThumbnailPicture(const QString& name)
{
    struct SCard
    {
        const char* name;
        QColor fill;
        const char* label;
    };
    static const SCard kCards[] = {{"FontThumbnailTrueType", QColor(228, 238, 250), "TT"},
                                   {"FontThumbnailOpenType", QColor(230, 245, 230), "OT"},
                                   {"FontThumbnailPostscript", QColor(250, 240, 224), "PS"}};
    for (const SCard& card : kCards)
    {
        // The whole name must match here, unlike the badges' prefixes, so a name with a suffix
        // gets no card.
        if (name != QLatin1String(card.name))
            continue;
        QPixmap picture(115, 94);
        picture.fill(card.fill);
        QPainter painter(&picture);
        painter.setPen(card.fill.darker(125));
        // drawRect's outline reaches one pixel past the rectangle's width and height. Without the
        // adjustment the right and bottom edges would fall outside the picture.
        painter.drawRect(picture.rect().adjusted(0, 0, -1, -1));
        QFont font = painter.font();
        font.setPixelSize(10);
        painter.setFont(font);
        painter.drawText(picture.rect().adjusted(0, 0, -4, -2), Qt::AlignRight | Qt::AlignBottom,
                         QLatin1String(card.label));
        return picture;
    }
    struct SMark
    {
        const char* name;
        QColor colour;
        const char* text;
    };
    static const SMark kMarks[] = {{"FontThumbnailMissing", QColor(200, 50, 40), "?"},
                                   {"FontThumbnailNotAvailable", QColor(120, 120, 120), "\u2026"},
                                   {"FontThumbnailWrongPlatform", QColor(120, 120, 120), "\u2298"}};
    for (const SMark& mark : kMarks)
    {
        if (name != QLatin1String(mark.name))
            continue;
        // The marks are 32-pixel squares on a transparent ground, not full cards of 115 by 94, so
        // a caller has to place them by the size of the pixmap it gets.
        const int side = kDragPictureSize;
        QPixmap picture(side, side);
        picture.fill(Qt::transparent);
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(mark.colour, 2));
        painter.drawEllipse(QRectF(2, 2, side - 4, side - 4));
        QFont font = painter.font();
        font.setPixelSize(side / 2);
        font.setBold(true);
        painter.setFont(font);
        // The marks' texts go beyond Latin-1, so they are read as UTF-8; the cards' plain letters
        // above need only QLatin1String.
        painter.drawText(picture.rect(), Qt::AlignCenter, QString::fromUtf8(mark.text));
        return picture;
    }
    return QPixmap();
}

// Without the pictures installed, the library list still tells its rows
// apart: a library is a tile with its kind's letter, a set a folder, a
// smart set a folder with a lens, a locked one a folder with a lock.
QPixmap DrawnListPicture(const QString& name)
{
    enum EShape
    {
        kShape_Library,
        kShape_Set,
        kShape_SmartSet,
        kShape_LockedSmartSet
    };
    struct SPicture
    {
        const char* name;
        EShape shape;
        QColor colour;
        // Null for the folder shapes; it is read only in the kShape_Library branch, so a new
        // library row needs a letter.
        const char* letter;
    };
    static const SPicture kPictures[] = {
        {"SetPaneLibraryPersonal", kShape_Library, QColor(52, 120, 200), "L"},
        {"SetPaneWorkGroupPersonal", kShape_Library, QColor(52, 120, 200), "P"},
        {"SetPaneWorkGroupServer", kShape_Library, QColor(110, 110, 120), "S"},
        {"SetPaneWorkgroupFontServer", kShape_Library, QColor(110, 110, 120), "F"},
        {"SetPaneWorkgroupFontServerOffline", kShape_Library, QColor(180, 180, 185), "F"},
        {"SetPaneWorkgroupCohortiaLib", kShape_Library, QColor(60, 150, 130), "W"},
        {"SetPaneWorkgroupCohortiaOffline", kShape_Library, QColor(170, 200, 195), "W"},
        {"SetPaneSysMac", kShape_Library, QColor(80, 80, 90), "A"},
        {"SetPaneGoogleWebFonts", kShape_Library, QColor(220, 120, 40), "G"},
        {"SetPaneWorkgroupTypekit", kShape_Library, QColor(200, 60, 60), "T"},
        {"SetPaneWorkGroupPreviewOnly", kShape_Library, QColor(150, 130, 190), "V"},
        {"SetPaneSet", kShape_Set, QColor(90, 150, 220), nullptr},
        {"SetPaneWGSet", kShape_Set, QColor(60, 150, 130), nullptr},
        {"SetPaneSvrPermSet", kShape_Set, QColor(110, 110, 120), nullptr},
        {"SetPaneSystemFontDomain", kShape_Set, QColor(80, 80, 90), nullptr},
        {"SetPaneSetSmart", kShape_SmartSet, QColor(140, 100, 200), nullptr},
        {"LockedSmartSet", kShape_LockedSmartSet, QColor(140, 100, 200), nullptr},
        {"DragSets", kShape_Set, QColor(90, 150, 220), nullptr},
        {"DragSmartSets", kShape_SmartSet, QColor(140, 100, 200), nullptr},
    };
    // Names are compared whole because some begin with others: a prefix test would let
    // "SetPaneSet" answer for "SetPaneSetSmart" and lose the lens.
    const auto found = std::find_if(std::begin(kPictures), std::end(kPictures),
                                    [&](const SPicture& picture) { return name == QLatin1String(picture.name); });
    if (found == std::end(kPictures))
        return QPixmap();
    QPixmap picture(kPictureSize, kPictureSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(found->colour.darker(130), 1));
    painter.setBrush(found->colour);
    if (found->shape == kShape_Library)
    {
        // Starting at 1.5 centres the 1-pixel pen on a pixel, so straight edges stay sharp under
        // antialiasing. The tile spans 1.5 to 14.5 of the 16 pixels.
        painter.drawRoundedRect(QRectF(1.5, 1.5, kPictureSize - 3, kPictureSize - 3), 3, 3);
        QFont font = painter.font();
        font.setPixelSize(10);
        font.setBold(true);
        painter.setFont(font);
        painter.setPen(Qt::white);
        painter.drawText(QRectF(0, 0, kPictureSize, kPictureSize), Qt::AlignCenter, QString::fromLatin1(found->letter));
        return picture;
    }
    // A folder: its tab, then its body.
    painter.drawRoundedRect(QRectF(1.5, 3.5, 6, 3), 1, 1);
    // The body begins at 5.5 while the tab ends at 6.5. Drawn second, it covers the tab's lower
    // edge and the two read as one folder.
    painter.drawRoundedRect(QRectF(1.5, 5.5, kPictureSize - 3, kPictureSize - 8), 1.5, 1.5);
    painter.setPen(QPen(Qt::white, 1.5));
    painter.setBrush(Qt::NoBrush);
    if (found->shape == kShape_SmartSet)
    {
        // The lens ends at 9.5 across and 12 down, and its handle starts just inside that corner,
        // so the two strokes join.
        painter.drawEllipse(QRectF(5, 7.5, 4.5, 4.5));
        painter.drawLine(QPointF(9, 11.5), QPointF(11, 13.5));
    }
    else if (found->shape == kShape_LockedSmartSet)
    {
        // Arc angles are in sixteenths of a degree: 180 * 16 is the upper half circle, the lock's
        // shackle. The filled rectangle below it is the lock's body.
        painter.drawArc(QRectF(6, 6.5, 4, 4), 0, 180 * 16);
        painter.setBrush(Qt::white);
        painter.drawRect(QRectF(5.5, 9, 5, 3.5));
    }
    return picture;
}

// And a drag of fonts: two type specimens, one over the other, where a
// missing picture left a grey square.
QPixmap DrawnDragPicture(const QString& name)
{
    if (name != QLatin1String("DragFonts"))
        return QPixmap();
    QPixmap picture(kDragPictureSize, kDragPictureSize);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(120, 120, 120), 1));
    // The back card comes first, so the front one, lower and to the left, overlaps it. The
    // half-pixel origins keep the 1-pixel outlines sharp.
    for (const QRectF& card : {QRectF(8.5, 2.5, 21, 25), QRectF(2.5, 6.5, 21, 25)})
    {
        painter.setBrush(Qt::white);
        painter.drawRoundedRect(card, 2, 2);
    }
    QFont font = painter.font();
    font.setPixelSize(13);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(40, 40, 40));
    // Uses the front card's rectangle, so the letters sit on that card and not in the middle of
    // the picture.
    painter.drawText(QRectF(2.5, 6.5, 21, 25), Qt::AlignCenter, QStringLiteral("Aa"));
    return picture;
}
}  // namespace

QPixmap GQtActivationImages::pixmap(const char* name)
{
    if (name == nullptr)
        return QPixmap();
    // Keyed by the text: callers pass names held in short-lived strings,
    // whose buffers later hold other names.
    static QHash<QByteArray, QPixmap> loaded;
    // fromRawData wraps the caller's buffer without copying it, which is enough for a lookup and
    // spares an allocation at each repaint. This key must not be stored, since the buffer may be
    // gone later.
    const auto found = loaded.constFind(QByteArray::fromRawData(name, static_cast<qsizetype>(std::strlen(name))));
    if (found != loaded.constEnd())
        return *found;
    QPixmap picture;
    const QString resource = QStringLiteral(":/pictures/%1.png").arg(QString::fromUtf8(name));
    // The theme is asked only when the resource does not exist. A resource that exists but fails
    // to load leaves the picture null and goes straight to the drawn ones.
    if (QFile::exists(resource))
        picture.load(resource);
    else
        picture = QIcon::fromTheme(QString::fromUtf8(name)).pixmap(kPictureSize, kPictureSize);
    if (picture.isNull())
        picture = DrawnActivationBadge(QString::fromUtf8(name));
    if (picture.isNull())
        picture = DrawnThumbnailPicture(QString::fromUtf8(name));
    if (picture.isNull())
        picture = DrawnListPicture(QString::fromUtf8(name));
    if (picture.isNull())
        picture = DrawnDragPicture(QString::fromUtf8(name));
    // The key is a deep copy here, as it outlives the caller's string. A null picture is stored
    // too, so an unknown name is searched for once and stays null for the rest of the process.
    loaded.insert(QByteArray(name), picture);
    return picture;
}

QPixmap GQtActivationImages::dragImageForPreviews(int count, QPoint* offset)
{
    QPixmap drag = pixmap(ActivationImagesCache::dragFontsImage());
    // scaled() ignores the aspect ratio by default, so the base is 32 by 32 whatever the artwork's
    // shape; a 16-pixel theme icon is enlarged.
    QImage base = drag.isNull() ? QImage(kDragPictureSize, kDragPictureSize, QImage::Format_ARGB32_Premultiplied)
                                : drag.toImage().scaled(kDragPictureSize, kDragPictureSize);
    // A new QImage holds undefined pixels, so without this fill the badge would sit on noise.
    if (drag.isNull())
        base.fill(Qt::transparent);
    const QImage badged = NSImageUtils::badgedImageFromImage(base, QString::number(count));
    // The height is taken after badging, because the badge may change it. For a result 32 pixels
    // high the offset is (-16, 16).
    if (offset != nullptr)
        *offset = QPoint(-16, badged.height() - 16);
    return QPixmap::fromImage(badged);
}
