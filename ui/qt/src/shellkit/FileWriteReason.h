#pragma once

// FileWriteReason: the sentence an alert gives for a file that could not be
// written (a print, an export, a dragged picture), one wording for all of
// them. A disk that filled (ENOSPC, a quota) is named as full, with the room
// left on it for this user, read when the sentence is made: callers word the
// failure once their partial file is gone, so the room is what the disk
// really has (and is left out when it cannot be read). Any other error is
// the OS's own words for it.

#include <QString>

class FileWriteReason
{
public:
    // path: the file as the user knows it; error: the errno (0 counts as
    // EIO); diskFolder: a folder on the disk the file was to go on.
    static QString forError(const QString& path, int error, const QString& diskFolder);
};
