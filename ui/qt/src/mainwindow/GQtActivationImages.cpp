#include "GQtActivationImages.h"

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
    struct SBadge
    {
        const char* prefix;
        QColor colour;
        bool filled;
    };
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
        const bool hover = name.endsWith(QLatin1String("Hover"));
        const QColor colour = hover ? badge.colour.lighter(130) : badge.colour;
        painter.setPen(QPen(colour, 2));
        painter.setBrush(badge.filled ? QBrush(colour) : QBrush(Qt::NoBrush));
        painter.drawEllipse(QRectF(3, 3, kPictureSize - 6, kPictureSize - 6));
        // A temporary activation shows a dot in its ring.
        if (!badge.filled && name.startsWith(QLatin1String("ActivationTemp")) &&
            !name.startsWith(QLatin1String("ActivationTempAddDeact")))
        {
            painter.setBrush(colour);
            painter.drawEllipse(QRectF(6, 6, kPictureSize - 12, kPictureSize - 12));
        }
        return picture;
    }
    return QPixmap();
}
}  // namespace

QPixmap GQtActivationImages::pixmap(const char* name)
{
    if (name == nullptr)
        return QPixmap();
    // Keyed by the text: callers pass names held in short-lived strings,
    // whose buffers later hold other names.
    static QHash<QByteArray, QPixmap> loaded;
    const auto found = loaded.constFind(QByteArray::fromRawData(name, static_cast<qsizetype>(std::strlen(name))));
    if (found != loaded.constEnd())
        return *found;
    QPixmap picture;
    const QString resource = QStringLiteral(":/pictures/%1.png").arg(QString::fromUtf8(name));
    if (QFile::exists(resource))
        picture.load(resource);
    else
        picture = QIcon::fromTheme(QString::fromUtf8(name)).pixmap(kPictureSize, kPictureSize);
    if (picture.isNull())
        picture = DrawnActivationBadge(QString::fromUtf8(name));
    loaded.insert(QByteArray(name), picture);
    return picture;
}

QPixmap GQtActivationImages::dragImageForPreviews(int count, QPoint* offset)
{
    QPixmap drag = pixmap(ActivationImagesCache::dragFontsImage());
    QImage base = drag.isNull() ? QImage(kDragPictureSize, kDragPictureSize, QImage::Format_ARGB32_Premultiplied)
                                : drag.toImage().scaled(kDragPictureSize, kDragPictureSize);
    if (drag.isNull())
        base.fill(Qt::transparent);
    const QImage badged = NSImageUtils::badgedImageFromImage(base, QString::number(count));
    if (offset != nullptr)
        *offset = QPoint(-16, badged.height() - 16);
    return QPixmap::fromImage(badged);
}
