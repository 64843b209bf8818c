#include "FontFeed.h"

#include <QByteArray>

#include <vector>

#include "GSfntFaceBytes.h"

QString FontFeed::faceData(const QString& token, const QString& postScriptName)
{
    bool ok = false;
    const TUInt64 value = token.toULongLong(&ok);
    if (!ok || value == 0 || !mFaceFile)
        return QString();
    const std::string path = mFaceFile(value);
    if (path.empty())
        return QString();
    std::vector<TByte> bytes;
    if (GSfntFaceBytes::Read(path, postScriptName.toStdString(), kMaxFaceBytes, bytes) != 0)
        return QString();
    return QString::fromLatin1(
        QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()))
            .toBase64());
}
