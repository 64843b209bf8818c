#include "FileWriteReason.h"

#include <sys/statvfs.h>

#include <cerrno>
#include <cstring>

#include <QFile>
#include <QLocale>

#include "GLocalizedStrings.h"

namespace
{
QString Localized(const char* key)
{
    return QString::fromStdString(GLocalizedStrings::Get(key));
}

// The room left for this user on the disk holding the folder; -1 unknown.
qint64 RoomIn(const QString& folder)
{
    struct statvfs disk;
    if (::statvfs(QFile::encodeName(folder).constData(), &disk) != 0)
        return -1;
    return static_cast<qint64>(disk.f_bavail) * static_cast<qint64>(disk.f_frsize);
}
}  // namespace

QString FileWriteReason::forError(const QString& path, int error, const QString& diskFolder)
{
    if (error == 0)
        error = EIO;
    if (error == ENOSPC || error == EDQUOT)
    {
        // A folder gone since (or a disk that says nothing) gives no figure
        // rather than a wrong one.
        const qint64 room = RoomIn(diskFolder);
        if (room < 0)
            return Localized("PrintFileDiskFullRoomUnknownFormat").replace("{0}", path);
        return Localized("PrintFileDiskFullFormat")
            .replace("{0}", path)
            .replace("{1}", QLocale().formattedDataSize(room));
    }
    return Localized("PrintFileNotWrittenFormat")
        .replace("{0}", path)
        .replace("{1}", QString::fromLocal8Bit(std::strerror(error)));
}
