#pragma once

// GSqliteDatabaseFiles: the database files this process has opened, so that
// code reading files of the disk can leave them alone. SQLite's locks on a
// database are POSIX record locks, which belong to the process: closing any
// other descriptor this process holds on the same file drops them all, and
// SQLite then takes its own connection's close for the last one and deletes
// the "-wal" and "-shm" files under the connections still open. A walk that
// opens every file it meets must therefore never open one of these.
//
// A file is known by its device and inode (a link or a second name of it is
// the same file), and its companions ("-wal", "-shm", "-journal") by the
// database file beside which SQLite keeps them, whenever they were made, or
// by the device and inode the companion has when asked (a second name of a
// companion ends in no suffix).
// A file stays known for the life of the process, also after its
// connections closed: another thread may open it again at any time.
//
// Any thread. Nothing here opens a file.

#include <string>

class GSqliteDatabaseFiles
{
public:
    GSqliteDatabaseFiles() = delete;

    // Records the database file at path (links followed); called by every
    // open of a database file. A path that names no file records nothing.
    static void NoteOpened(const std::string& path);
    // Whether the file at path (links followed) is a database file this
    // process opened, or the write-ahead log, shared-memory index or
    // rollback journal of one. A path that names no file counts by its name
    // alone: a companion's name beside an opened database.
    static bool IsDatabaseOrCompanion(const std::string& path);
};
