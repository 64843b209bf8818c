#include "PrintedFileDevice.h"

#include <cerrno>
#include <cstring>

#include "GDurableFile.h"

namespace
{
// A PDF writer's many small writes reach the file in pieces of this size.
constexpr qsizetype kPieceSize = 16 * 1024;
}  // namespace

PrintedFileDevice::PrintedFileDevice(GDurableFile& file) : mFile(file) {}

void PrintedFileDevice::close()
{
    if (isOpen())
        WriteOut();
    QIODevice::close();
}

qint64 PrintedFileDevice::readData(char* /*data*/, qint64 /*maxSize*/)
{
    return -1;
}

qint64 PrintedFileDevice::writeData(const char* data, qint64 size)
{
    if (mError != 0)
        return -1;
    mGathered.append(data, size);
    if (mGathered.size() >= kPieceSize)
        WriteOut();
    return mError != 0 ? -1 : size;
}

void PrintedFileDevice::WriteOut()
{
    if (mError != 0 || mGathered.isEmpty())
        return;
    if (mFile.Write(mGathered.constData(), static_cast<size_t>(mGathered.size())) != 0)
    {
        // A failure without an OS error (no temporary open) is still one.
        mError = mFile.GetLastErrno() != 0 ? mFile.GetLastErrno() : EIO;
        setErrorString(QString::fromLocal8Bit(std::strerror(mError)));
    }
    mGathered.clear();
}
