#pragma once

// FontFeed: the second object of the web-page preview's engine world. The
// page's renderer cannot be told of fonts activated after it looked a
// family up, so the engine fetches the activated face's file itself, by the
// activation's token, and registers it through the FontFace API. The face
// is the file itself, or for a face of a collection the face written out
// alone (FontFace takes a collection's first face). It goes as base64 in
// pieces of kPieceBytes, so that the page decodes each piece while the next
// is being encoded and carried. An empty object for an unknown token, an
// unreadable file, one above the size limit, a collection without the face
// or a piece past the end. Only the engine's world reaches the object; the
// page's own scripts do not. Main thread.

#include <functional>
#include <string>
#include <vector>

#include <QJsonObject>
#include <QObject>
#include <QString>

#include "GTypes.h"

class FontFeed : public QObject
{
    Q_OBJECT
public:
    // The activated face's file of a token ("" for none).
    typedef std::function<std::string(TUInt64)> FFaceFile;
    // The largest CJK collections are about 30 MB; nothing of ours is larger.
    static constexpr qint64 kMaxFaceBytes = 64 * 1024 * 1024;
    // A CJK face comes in some sixteen pieces, most faces in one: smaller
    // pieces leave less of the decode after the last has arrived.
    static constexpr qint64 kPieceBytes = 1024 * 1024;

    explicit FontFeed(QObject* parent = nullptr) : QObject(parent) {}
    void setFaceFileLookup(FFaceFile lookup) { mFaceFile = std::move(lookup); }

    // Piece `piece` of the face: {"size": the face's bytes, "pieces": their
    // count, "offset": the piece's first byte, "data": its base64}. Piece 0
    // reads the face anew; the others come from that read while they are
    // asked for the same face.
    Q_INVOKABLE QJsonObject faceData(const QString& token, const QString& postScriptName, int piece);

private:
    bool readFace(const QString& token, const QString& postScriptName);

    FFaceFile mFaceFile;
    // The face whose pieces are being served; emptied after its last piece.
    QString mToken;
    QString mPostScriptName;
    std::vector<TByte> mBytes;
};
