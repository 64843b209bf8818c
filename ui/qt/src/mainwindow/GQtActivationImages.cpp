#include "GQtActivationImages.h"

#include <QFile>
#include <QHash>
#include <QIcon>

#include "ActivationImagesCache.h"
#include "NSImageUtils.h"

namespace
{
constexpr int kPictureSize = 16;
constexpr int kDragPictureSize = 32;
}  // namespace

QPixmap GQtActivationImages::pixmap(const char* name)
{
    if (name == nullptr)
        return QPixmap();
    static QHash<const char*, QPixmap> loaded;
    const auto found = loaded.constFind(name);
    if (found != loaded.constEnd())
        return *found;
    QPixmap picture;
    const QString resource = QStringLiteral(":/pictures/%1.png").arg(QString::fromUtf8(name));
    if (QFile::exists(resource))
        picture.load(resource);
    else
        picture = QIcon::fromTheme(QString::fromUtf8(name)).pixmap(kPictureSize, kPictureSize);
    loaded.insert(name, picture);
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
