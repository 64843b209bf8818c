#include "PrintedFile.h"

#include <QFileInfo>
#include <QLocale>
#include <QStorageInfo>

#include "GLocalizedStrings.h"

namespace
{
QString Localized(const char* key)
{
    return QString::fromStdString(GLocalizedStrings::Get(key));
}

// Room a disk keeps when a file did not fit: its last blocks, reserved
// ones and what a file system keeps for itself.
constexpr qint64 kFullDiskSlack = 256 * 1024;
}  // namespace

PrintedFile::PrintedFile(const QString& path) : mPath(path), mFile(path) {}

QIODevice* PrintedFile::open()
{
    mReason.clear();
    if (!mFile.open(QIODevice::WriteOnly))
    {
        Fail();
        return nullptr;
    }
    return &mFile;
}

bool PrintedFile::commit()
{
    if (!mFile.isOpen())
        return false;
    // QSaveFile takes the name only when every write and the flush worked;
    // otherwise it removes its temporary file.
    if (mFile.commit())
        return true;
    Fail();
    return false;
}

bool PrintedFile::write(const QByteArray& bytes)
{
    if (open() == nullptr)
        return false;
    if (mFile.write(bytes) != bytes.size())
    {
        Fail();
        mFile.cancelWriting();
        (void)mFile.commit();
        return false;
    }
    return commit();
}

void PrintedFile::Fail()
{
    const QString folder = QFileInfo(mPath).absolutePath();
    const QStorageInfo disk(folder);
    const qint64 room = disk.isValid() ? disk.bytesAvailable() : -1;
    // ENOSPC comes back as a resource error; a disk with next to nothing
    // left is full whatever the last write said.
    const bool full = mFile.error() == QFileDevice::ResourceError || (room >= 0 && room < kFullDiskSlack);
    if (full)
        mReason = Localized("PrintFileDiskFullFormat")
                      .replace("{0}", mPath)
                      .replace("{1}", QLocale().formattedDataSize(std::max<qint64>(room, 0)));
    else
        mReason = Localized("PrintFileNotWrittenFormat").replace("{0}", mPath).replace("{1}", mFile.errorString());
}
