#include "FontFeed.h"

#include <QFile>

QString FontFeed::faceData(const QString& token)
{
    bool ok = false;
    const TUInt64 value = token.toULongLong(&ok);
    if (!ok || value == 0 || !mFaceFile)
        return QString();
    const std::string path = mFaceFile(value);
    if (path.empty())
        return QString();
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFaceBytes)
        return QString();
    return QString::fromLatin1(file.readAll().toBase64());
}
