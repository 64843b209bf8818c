#pragma once

// What the print tests share: a poppler tool's output, a PDF's page count
// as pdfinfo reads it, and a small full disk of the test's own for a print
// that finds no room or too little.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include <unistd.h>

#include <QDir>
#include <QLocale>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "FmSmallDisk.h"
#include "FmTestSandbox.h"

// The output of a poppler tool (pdftotext, pdfinfo, pdffonts); "" when it
// failed or is missing.
inline QString UiQtPoppler(const QString& tool, const QStringList& args)
{
    QProcess run;
    run.start(tool, args);
    if (!run.waitForFinished(30000) || run.exitStatus() != QProcess::NormalExit || run.exitCode() != 0)
        return QString();
    return QString::fromUtf8(run.readAllStandardOutput());
}

// A PDF's page count as pdfinfo reads it; 0 for a file it cannot read.
inline int UiQtPdfPages(const QString& file)
{
    return UiQtPoppler("pdfinfo", {file}).section("Pages:", 1).section('\n', 0, 0).trimmed().toInt();
}

// A small disk (a tmpfs) that a file fills, whole or but for some room
// less than a print, for prints that must fail for want of room; the
// prints after them are read with pdfinfo. Unmounted when it goes.
class UiQtFullDisk
{
public:
    // Mounts the disk and fills it, leaving nRoom bytes (whole pages).
    // Skips the test where pdfinfo is missing or no tmpfs can be mounted
    // (it takes root): the caller returns when the test IsSkipped() or
    // HasFatalFailure().
    void Make(unsigned long long nRoom = 0)
    {
        if (::access("/usr/bin/pdfinfo", X_OK) != 0)
            GTEST_SKIP() << "pdfinfo is not installed";
        mFolder = FmTestMakeTempFolder("full-disk") + "/disk";
        mDisk.emplace(ScopedMount::SmallDisk(mFolder, "256k"));
        if (!mDisk->Mounted())
            GTEST_SKIP() << "a tmpfs cannot be mounted here (needs root)";
        if (nRoom == 0)
            ASSERT_FALSE(FillDisk(mFolder).empty());
        else
            ASSERT_TRUE(LeaveRoom(mFolder, nRoom)) << nRoom << " bytes are not left on " << mFolder;
    }
    // The room the disk has now, as the alert words it.
    QString RoomSaid() const { return QLocale().formattedDataSize(static_cast<qint64>(RoomLeft(mFolder))); }
    QString Folder() const { return QString::fromStdString(mFolder); }
    // The disk's files, hidden ones too: the filler alone while no print
    // left anything behind.
    QStringList Files() const { return QDir(Folder()).entryList(QDir::Files | QDir::Hidden); }

private:
    std::string mFolder;
    std::optional<ScopedMount> mDisk;
};
