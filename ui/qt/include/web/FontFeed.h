#pragma once

// FontFeed: the second object of the web-page preview's engine world. The
// page's renderer cannot be told of fonts activated after it looked a
// family up, so the engine fetches the activated face's file itself, by the
// activation's token, and registers it through the FontFace API. The answer
// is the face as base64: the file itself, or for a face of a collection the
// face written out alone (FontFace takes a collection's first face); "" for
// an unknown token, an unreadable file, one above the size limit or a
// collection without the face. Only the engine's world reaches the object;
// the page's own scripts do not. Main thread.

#include <functional>
#include <string>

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

    explicit FontFeed(QObject* parent = nullptr) : QObject(parent) {}
    void setFaceFileLookup(FFaceFile lookup) { mFaceFile = std::move(lookup); }

    Q_INVOKABLE QString faceData(const QString& token, const QString& postScriptName);

private:
    FFaceFile mFaceFile;
};
