#pragma once

// PreviewPictureMimeData: the data of a preview's picture drag. It offers
// the picture as image/png and as an image (what QMimeData::imageData
// answers), and a text/uri-list naming a PNG file that is written only when
// a reader first asks for the list: most drops (an image editor, a text
// field) never need the file, and a drag that is cancelled leaves none.
// Later reads give the same URL; a file that could not be written gives an
// empty list (and the failure is logged), so a drop never names a file
// that is not there, and failureReason() says why for the alert the drag's
// end shows (PictureDragAlert).
//
// The usual writer makes a new private folder (0700, in the runtime
// folder) and writes "<name>.png" there, never replacing a file (see
// PreviewImageFile for the naming). GUI thread only.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QMimeData>
#include <QUrl>

#include <functional>
#include <optional>
#include <string>

class PreviewPictureMimeData : public QMimeData
{
public:
    // Writes the PNG bytes and answers the file's path; nullopt when it
    // could not, with the sentence saying why in reason.
    typedef std::function<std::optional<std::string>(const QByteArray& png, QString& reason)> FWriter;

    PreviewPictureMimeData(QImage picture, FWriter writer);
    // The picture written into a new private folder under the font's name.
    PreviewPictureMimeData(QImage picture, const std::string& fontName);

    QStringList formats() const override;
    bool hasFormat(const QString& mimeType) const override;
    // How many times the file was asked to be written (at most once).
    int writes() const { return mWrites; }
    // Why the file a reader asked for was not written; empty when it was
    // or was never asked for.
    const QString& failureReason() const { return mFailure; }

    // The PNG bytes of the image; empty for a null image or a failed encoding.
    static QByteArray pngBytes(const QImage& image);
    // Writes the bytes into the folder under the font's name; nullopt,
    // logged and worded in reason, when there are no bytes or the file
    // cannot be written.
    static std::optional<std::string> writePicture(const std::string& folder, const std::string& fontName,
                                                   const QByteArray& png, QString& reason);
    // A writer into a new private folder.
    static FWriter privateFolderWriter(const std::string& fontName);

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType type) const override;

private:
    const QByteArray& Png() const;

    QImage mPicture;
    FWriter mWriter;
    mutable std::optional<QByteArray> mPng;
    mutable std::optional<QList<QUrl>> mUrls;
    mutable int mWrites = 0;
    mutable QString mFailure;
};
