#pragma once

// PrintedFileDevice: a write-only device over a GDurableFile's temporary,
// for the writers that take a QIODevice (a PDF writer). Writes gather in a
// buffer written out whole (short writes retried) as it fills and at the
// close; the first write that fails fails every later one, and error()
// keeps its OS error for the job's end, as a writer may go on without
// looking at what write() returned.

#include <QByteArray>
#include <QIODevice>

class GDurableFile;

class PrintedFileDevice : public QIODevice
{
public:
    explicit PrintedFileDevice(GDurableFile& file);

    bool isSequential() const override { return true; }
    // Writes out what is gathered, then closes.
    void close() override;
    // The OS error (errno) of the first write that failed; 0 for none.
    int error() const { return mError; }

protected:
    qint64 readData(char* data, qint64 maxSize) override;
    qint64 writeData(const char* data, qint64 size) override;

private:
    void WriteOut();

    GDurableFile& mFile;
    QByteArray mGathered;
    int mError = 0;
};
