#pragma once

// GNameServer: the registry that maps an IPC service name to the loopback
// TCP port its receiver listens on. One SQLite file, "NameServer.db", shared
// by all processes of one user (table "KeyValue": the name in "key", the port
// as unsigned decimal text in "value", both unique, so registering a name
// also evicts a stale row that held the same port).
//
// The file lives in the per-user runtime folder (0700) unless the process
// names another one with SetNameServerFileSpec before its first IPC call; the
// file is kept at mode 0600 and must belong to the user. The only direct user
// is MIPCConnectionFactory. Every thread works on its own connection; callers
// release it with RemoveKeyValueDatabaseConnection after their lookups.

#include <atomic>
#include <string>

#include "GFileSystemSpec.h"
#include "GKeyValueDatabase.h"
#include "GTypes.h"

class GNameServer : public GKeyValueDatabase
{
public:
    GNameServer();
    ~GNameServer() override;

    // The process-wide instance, created on first use and never destroyed.
    static GNameServer& GetSharedInstance();

    // Names the file. Setting it when a file is already named (or the
    // default was filled in) logs a Warning check line and replaces it; a
    // database already opened stays where it is.
    void SetNameServerFileSpec(const GFileSystemSpec& fileSpec);

    // The port of the service; port is written only on success.
    // CoreErrorCodes::kNotFound for an unregistered name (also while there
    // is no file: a look-up makes none), kInvalidParam for an empty one. A
    // value that is not a number reads as port 0. Waits at most three
    // seconds for another process's commit, which shuts readers out, then
    // answers GSqliteDatabase::kDatabaseLocked.
    TUInt32 GetPortByKey(const std::string& name, TUInt16& port);
    // Records name at port, replacing the name's old row and any row that
    // held the same port. Called as a process starts: it waits at most three
    // seconds for another process's write, then answers
    // GSqliteDatabase::kDatabaseLocked and records nothing.
    TUInt32 SetPortKeyPair(const std::string& name, TUInt32 port);
    // Removes the name's row; 0 when there is none.
    TUInt32 DeletePortByKey(const std::string& name);
    // Removes the name's row only while it still holds this port, so a
    // process never deletes a registration that another process has made
    // since; 0 when there is no such row (nor file: a leave makes none).
    // Called as a process leaves: it waits at most a second for another
    // process's write, then answers GSqliteDatabase::kDatabaseLocked and
    // leaves the row.
    TUInt32 DeletePortKeyPair(const std::string& name, TUInt32 port);

    // "NameServer.db".
    static const std::string& GetPreferredNameServerFileName();

    // The file in use; fills in the default (runtime folder) when none is set.
    TUInt32 OSGetKeyValueDatabaseFileSpec(GFileSystemSpec& fileSpec) override;

private:
    // Narrows the file to 0600 once SQLite has created it.
    void OSSecureNameServerFile();

    GFileSystemSpec mNameServerFileSpec;
    std::atomic<bool> mFileSecured;
};
