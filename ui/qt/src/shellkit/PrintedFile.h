#pragma once

// PrintedFile: the file a print job writes, there whole or not at all. The
// job writes into a temporary file beside the one chosen, which takes the
// chosen name only once every byte is on the disk; a job that fails
// leaves nothing under that name (a file of that name from before stays
// as it was), and reason() says why in a sentence for the alert: a disk
// that filled is named as full, with the room left on it. Main thread only.

#include <QSaveFile>
#include <QString>

class PrintedFile
{
public:
    explicit PrintedFile(const QString& path);

    // The device to write to; null when the temporary file cannot be made
    // (reason() says why).
    QIODevice* open();
    // Puts the file under its name; false when a write or the rename
    // failed, nothing left under the name then.
    bool commit();
    // Writes the bytes whole and commits.
    bool write(const QByteArray& bytes);
    QString reason() const { return mReason; }

private:
    void Fail();

    QString mPath;
    QSaveFile mFile;
    QString mReason;
};
