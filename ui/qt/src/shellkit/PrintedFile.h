#pragma once

// PrintedFile: the file a print or an export writes, there whole or not at
// all. The job writes into a temporary file beside the one chosen
// (GDurableFile), through a device that checks every write, short ones
// included, and keeps the first failure: a PDF engine that goes on after a
// failed write still fails the job. The file takes the chosen name only
// once every write, its sync and its close worked; a job that fails leaves
// nothing under that name (a file of that name from before stays as it
// was), and reason() says why in a sentence for the alert: a disk that
// filled is named as full, with the room left on it once the temporary is
// gone. A link under the name is followed, as the file it names is the
// one meant. Main thread only.

#include <memory>

#include <QString>

#include "GDurableFile.h"

class QIODevice;
class PrintedFileDevice;

class PrintedFile
{
public:
    explicit PrintedFile(const QString& path);
    // Discards a file that was not committed.
    ~PrintedFile();

    // The device to write to; null when the temporary file cannot be made
    // (reason() says why).
    QIODevice* open();
    // Puts the file under its name; false when a write, the sync, the close
    // or the rename failed, nothing left under the name then.
    bool commit();
    // Drops a job that did not end (its painting failed); reason() says
    // why when a write had failed.
    void discard();
    // Writes the bytes whole and commits.
    bool write(const QByteArray& bytes);
    QString reason() const { return mReason; }

private:
    // Drops the temporary, then words the reason for the OS error.
    void Fail(int error);

    QString mPath;
    GDurableFile mFile;
    std::unique_ptr<PrintedFileDevice> mDevice;
    QString mReason;
};
