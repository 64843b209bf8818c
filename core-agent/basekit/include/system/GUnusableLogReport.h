#pragma once

// GUnusableLogReport: tells the user, once per process and on standard
// error, that the program's log cannot be written and that it goes on
// without one: a log folder that takes no file, something other than a file
// at the log's name, or a disk that is full when the log is opened or fills
// later. Nobody reads a log that is not there, so this one
// line is all the user would hear of it. Any thread may call; the first report wins.

#include "GFileSystemSpec.h"

class GFileLogAppender;

class GUnusableLogReport
{
public:
    // Opens the appender's file now, so that a start that cannot log says so
    // at once, and has its first failed write told later.
    static void Watch(GFileLogAppender& appender, const GFileSystemSpec& logFile);
    // Tells why the log file cannot be written: the folder's problem, else
    // the file's errno (0: the folder cannot be made).
    static void Tell(const GFileSystemSpec& logFile, int fileErrno);
};
