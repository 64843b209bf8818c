/*
 * Serves a font face piece by piece from bytes held between calls. faceData has readFace load them
 * when a request names another face or starts over. Handing out the last piece frees them.
 */
#include "FontFeed.h"

#include <algorithm>

#include <QByteArray>
#include <QJsonObject>
#include <QLatin1StringView>

#include "GSfntFaceBytes.h"

QJsonObject FontFeed::faceData(const QString& token, const QString& postScriptName, int piece)
{
    const bool held = !mBytes.empty() && token == mToken && postScriptName == mPostScriptName;
    // Piece 0 reads even a held face again. A later piece reads only when the held bytes belong to
    // another face or are gone, so a page that asks again after the last piece still gets an
    // answer.
    if (piece < 0 || ((piece == 0 || !held) && !readFace(token, postScriptName)))
        return QJsonObject();
    const qint64 size = static_cast<qint64>(mBytes.size());
    // Rounds up: a face of 2.5 MiB has 3 pieces, and piece 2 starts at 2 MiB and carries the last
    // half.
    const qint64 pieces = (size + kPieceBytes - 1) / kPieceBytes;
    const qint64 offset = piece * kPieceBytes;
    if (piece >= pieces)
        return QJsonObject();
    const qint64 length = std::min(kPieceBytes, size - offset);
    // Base64 is ASCII: taken as Latin-1 it goes into the answer as it is,
    // where a QString would widen it to UTF-16 and the answer narrow it again.
    const QByteArray text =
        QByteArray::fromRawData(reinterpret_cast<const char*>(mBytes.data()) + offset, length).toBase64();
    QJsonObject answer;
    answer.insert(QLatin1StringView("size"), static_cast<double>(size));
    answer.insert(QLatin1StringView("pieces"), static_cast<double>(pieces));
    answer.insert(QLatin1StringView("offset"), static_cast<double>(offset));
    answer.insert(QLatin1StringView("data"), QJsonValue(QLatin1StringView(text)));
    if (piece == pieces - 1)
        std::vector<TByte>().swap(mBytes);
    return answer;
}

bool FontFeed::readFace(const QString& token, const QString& postScriptName)
{
    // Swapping with an empty vector releases the memory, which clear() would keep.
    std::vector<TByte>().swap(mBytes);
    bool ok = false;
    const TUInt64 value = token.toULongLong(&ok);
    if (!ok || value == 0 || !mFaceFile)
        return false;
    const std::string path = mFaceFile(value);
    if (path.empty() || GSfntFaceBytes::Read(path, postScriptName.toStdString(), kMaxFaceBytes, mBytes) != 0 ||
        mBytes.empty())
    {
        std::vector<TByte>().swap(mBytes);
        return false;
    }
    mToken = token;
    mPostScriptName = postScriptName;
    return true;
}
