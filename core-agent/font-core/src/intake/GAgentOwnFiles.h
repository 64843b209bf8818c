#pragma once

// GAgentOwnFiles: what a folder walk of the agent never takes in, whatever
// folder it was asked to walk (the data home, the home itself, a link to
// either): the agent's data folder (its vault, activation links and work
// folders), the file vaults given, and every database file this process
// opened with its "-wal", "-shm" and "-journal" (GSqliteDatabaseFiles).
// Reading such a database through a second descriptor would drop SQLite's
// locks on it, and its activation links and vault copies are fonts the
// library holds already.
//
// Folders are known by device and inode, taken when the object is built,
// so a link to one or a second path of it is the same folder. Nothing is
// opened or written. One object serves one walk on one thread.

#include <set>
#include <utility>
#include <vector>

#include <sys/types.h>

#include "GFileSystemSpec.h"

class GAgentOwnFiles
{
public:
    // The data folder and the vault folders given (those that exist).
    explicit GAgentOwnFiles(const std::vector<GFileSystemSpec>& vaultFolders = {});

    // Whether the folder (links followed) is one of the agent's own folders.
    bool IsOwnFolder(const GFileSystemSpec& folder) const;
    // Whether the file (links followed) is a database file of this process
    // or a companion of one.
    static bool IsOwnFile(const GFileSystemSpec& file);
    // Either of the two, for a path that may name a file or a folder.
    bool IsOwn(const GFileSystemSpec& item) const;

private:
    void Add(const GFileSystemSpec& folder);

    std::set<std::pair<dev_t, ino_t>> mFolders;
};
