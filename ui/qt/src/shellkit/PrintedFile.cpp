#include "PrintedFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <QFileInfo>

#include "FileWriteReason.h"
#include "PrintedFileDevice.h"

namespace
{
// The file meant: the one a link under the name points to, else the name.
QString Resolved(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isSymLink())
        return info.absoluteFilePath();
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

// The mode a new print gets: that of the file it replaces, else what the
// user's umask leaves of rw for all (the temporary starts private).
mode_t ModeFor(const std::string& path)
{
    struct stat existing;
    if (::stat(path.c_str(), &existing) == 0 && S_ISREG(existing.st_mode))
        return existing.st_mode & 07777;
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return 0666 & ~mask;
}
}  // namespace

PrintedFile::PrintedFile(const QString& path) : mPath(path) {}

PrintedFile::~PrintedFile() = default;

QIODevice* PrintedFile::open()
{
    mReason.clear();
    mDevice.reset();
    const std::string target = QFile::encodeName(Resolved(mPath)).toStdString();
    // A file there that this user may not write is not replaced behind its
    // owner's back.
    if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0)
    {
        Fail(errno);
        return nullptr;
    }
    if (mFile.Create(GFileSystemSpec(target)) != 0)
    {
        Fail(mFile.GetLastErrno());
        return nullptr;
    }
    if (::fchmod(mFile.GetDescriptor(), ModeFor(target)) != 0)
    {
        Fail(errno);
        return nullptr;
    }
    mDevice = std::make_unique<PrintedFileDevice>(mFile);
    (void)mDevice->open(QIODevice::WriteOnly);
    return mDevice.get();
}

bool PrintedFile::commit()
{
    if (!mDevice)
        return false;
    mDevice->close();
    if (mDevice->error() != 0)
    {
        Fail(mDevice->error());
        return false;
    }
    // Synced, closed, then renamed over the name: until then nothing is
    // there.
    if (mFile.Commit(GDurableFile::kReplace, GDurableFile::kSyncAlways) != 0)
    {
        Fail(mFile.GetLastErrno());
        return false;
    }
    mDevice.reset();
    return true;
}

void PrintedFile::discard()
{
    if (!mDevice)
        return;
    if (mDevice->error() != 0)
    {
        Fail(mDevice->error());
        return;
    }
    mDevice.reset();
    mFile.Discard();
}

bool PrintedFile::write(const QByteArray& bytes)
{
    QIODevice* device = open();
    if (device == nullptr)
        return false;
    (void)device->write(bytes);
    return commit();
}

void PrintedFile::Fail(int error)
{
    mDevice.reset();
    // The temporary goes first: the room it took is free again, and the
    // alert names what the disk really has.
    mFile.Discard();
    mReason = FileWriteReason::forError(mPath, error, QFileInfo(Resolved(mPath)).absolutePath());
}
