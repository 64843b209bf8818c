#include "PreviewPictureMimeData.h"

#include <QBuffer>

#include "CoreAgentController.h"
#include "PreviewImageFile.h"

namespace
{
const char* const kPngType = "image/png";
const char* const kImageType = "application/x-qt-image";
const char* const kUriListType = "text/uri-list";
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
    return formats().contains(mimeType);
}

const QByteArray& PreviewPictureMimeData::Png() const
{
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
        mUrls.emplace();
        if (const std::optional<std::string> path = mWriter ? mWriter(Png()) : std::nullopt)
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
    if (!image.save(&buffer, "PNG"))
        bytes.clear();
    return bytes;
}

std::optional<std::string> PreviewPictureMimeData::writePicture(const std::string& folder, const std::string& fontName,
                                                                const QByteArray& png)
{
    if (png.isEmpty())
    {
        CoreAgentController::logString("The preview picture of " + fontName + " has no PNG data; no file written");
        return std::nullopt;
    }
    const std::vector<TByte> bytes(png.begin(), png.end());
    std::string written;
    if (PreviewImageFile::writeFileToDestination(folder, fontName, bytes, &written) != 0)
    {
        CoreAgentController::logString("The preview picture of " + fontName + " could not be written into " + folder);
        return std::nullopt;
    }
    return written;
}

PreviewPictureMimeData::FWriter PreviewPictureMimeData::privateFolderWriter(const std::string& fontName)
{
    return [fontName](const QByteArray& png) -> std::optional<std::string>
    {
        std::string folder;
        if (PreviewImageFile::makePrivateDragFolder(&folder) != 0)
            return std::nullopt;
        return writePicture(folder, fontName, png);
    };
}
