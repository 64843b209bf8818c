/*
 * Serves one picture to drop targets in three forms, doing the costly work on demand. The PNG
 * encoding and the file's URL are each made once and kept in mutable members, because Qt reads the
 * data through a const method. A request for the URI list encodes the picture if needed, then
 * hands the bytes to the writer, which answers with a path or a reason. The font-name constructor
 * plugs in a writer that makes a folder for each call.
 */
#include "PreviewPictureMimeData.h"

#include <unistd.h>

#include <QBuffer>
#include <QFileInfo>

#include "CoreAgentController.h"
#include "FileWriteReason.h"
#include "PreviewImageFile.h"

namespace
{
const char* const kPngType = "image/png";
// Qt's own type name for image data, which QMimeData looks up for hasImage and imageData.
const char* const kImageType = "application/x-qt-image";
const char* const kUriListType = "text/uri-list";

QString Reason(const SPreviewImageFailure& failure)
{
    const QString path = QString::fromStdString(failure.path);
    return FileWriteReason::forError(path, failure.osError, QFileInfo(path).absolutePath());
}
}  // namespace

PreviewPictureMimeData::PreviewPictureMimeData(QImage picture, FWriter writer)
    : mPicture(std::move(picture)), mWriter(std::move(writer))
{
}

PreviewPictureMimeData::PreviewPictureMimeData(QImage picture, const std::string& fontName)
    : PreviewPictureMimeData(std::move(picture), privateFolderWriter(fontName))
{
}

QStringList PreviewPictureMimeData::formats() const
{
    return {QString::fromLatin1(kPngType), QString::fromLatin1(kImageType), QString::fromLatin1(kUriListType)};
}

bool PreviewPictureMimeData::hasFormat(const QString& mimeType) const
{
    // Answered from the fixed list, so checking for the URI list does not write the file.
    return formats().contains(mimeType);
}

const QByteArray& PreviewPictureMimeData::Png() const
{
    // An empty result is kept too: the optional is then set, so a failed encoding is not tried
    // again.
    if (!mPng)
        mPng = pngBytes(mPicture);
    return *mPng;
}

QVariant PreviewPictureMimeData::retrieveData(const QString& mimeType, QMetaType) const
{
    if (mimeType == QLatin1String(kPngType))
        return Png();
    if (mimeType == QLatin1String(kImageType))
        return mPicture;
    if (mimeType != QLatin1String(kUriListType))
        return QVariant();
    if (!mUrls)
    {
        ++mWrites;
        // The list is set before the writer runs, so a failed write leaves it present but empty.
        // Later requests then skip the writer and answer with an invalid QVariant.
        mUrls.emplace();
        if (const std::optional<std::string> path = mWriter ? mWriter(Png(), mFailure) : std::nullopt)
            mUrls->push_back(QUrl::fromLocalFile(QString::fromStdString(*path)));
    }
    if (mUrls->isEmpty())
        return QVariant();
    QByteArray list;
    for (const QUrl& url : *mUrls)
        list += url.toEncoded() + "\r\n";
    return list;
}

QByteArray PreviewPictureMimeData::pngBytes(const QImage& image)
{
    QByteArray bytes;
    if (image.isNull())
        return bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // A failed save may have left part of a PNG in the buffer, so it is dropped.
    if (!image.save(&buffer, "PNG"))
        bytes.clear();
    return bytes;
}

std::optional<std::string> PreviewPictureMimeData::writePicture(const std::string& folder, const std::string& fontName,
                                                                const QByteArray& png, QString& reason)
{
    const std::vector<TByte> bytes(png.begin(), png.end());
    std::string written;
    SPreviewImageFailure failure;
    if (PreviewImageFile::writeFileToDestination(folder, fontName, bytes, &written, &failure) != 0)
    {
        CoreAgentController::logString("The preview picture of " + fontName + " could not be written into " + folder +
                                       (bytes.empty() ? " (no PNG data)" : ""));
        reason = Reason(failure);
        return std::nullopt;
    }
    return written;
}

PreviewPictureMimeData::FWriter PreviewPictureMimeData::privateFolderWriter(const std::string& fontName)
{
    // The name is captured by value because the writer outlives the argument.
    return [fontName](const QByteArray& png, QString& reason) -> std::optional<std::string>
    {
        std::string folder;
        SPreviewImageFailure failure;
        if (PreviewImageFile::makePrivateDragFolder(&folder, &failure) != 0)
        {
            reason = Reason(failure);
            return std::nullopt;
        }
        const std::optional<std::string> written = writePicture(folder, fontName, png, reason);
        // The folder was made for this file alone: without it, nothing is left.
        if (!written)
            (void)::rmdir(folder.c_str());
        return written;
    };
}
