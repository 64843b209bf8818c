#pragma once

// GKeyValueDatabase: a persistent map from text keys to text values in a
// SQLite file of its own (user_version 0, one table "KeyValue" with the
// columns "key" TEXT NOT NULL UNIQUE and "value" TEXT NOT NULL, UNIQUE too in
// a store built with unique values). A subclass names the file.
//
// Several threads and processes use one file at once: each thread works on
// its own connection from the store's own connection manager; every
// operation is one statement, with keys and values bound as parameters.

#include <atomic>
#include <string>

#include <boost/shared_ptr.hpp>

#include "GMutex.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GTypes.h"

class GFileSystemSpec;
class GSqliteSchemaDef;

// The store's own per-thread connection cache.
class GKeyValueDatabaseConnMgr : public GSqliteDatabaseConnMgr
{
public:
    GKeyValueDatabaseConnMgr() {}
    virtual ~GKeyValueDatabaseConnMgr();
};

class GKeyValueDatabase
{
public:
    static const char* const kKeyValueTableName;  // "KeyValue"
    static const char* const kKeyColName;         // "key"
    static const char* const kValueColName;       // "value"

    // Durability whether a commit waits for the disk. A store whose rows
    // mean nothing after a reboot (the name server's live ports) gives it
    // up: its writes stay atomic, and no client start or end waits for a
    // sync.
    enum EDurability
    {
        kDurability_Synced,
        kDurability_NotSynced
    };

    GKeyValueDatabase();
    explicit GKeyValueDatabase(bool bKeyValueUnique, EDurability durability = kDurability_Synced);

    // The base version calls OSGetKeyValueDatabaseFileSpec.
    virtual TUInt32 GetKeyValueDatabaseFileSpec(GFileSystemSpec& fileSpec);
    virtual ~GKeyValueDatabase();
    // Chooses the file and the schema; drops every cached connection.
    virtual TUInt32 Init();
    virtual TUInt32 OSGetKeyValueDatabaseFileSpec(GFileSystemSpec& fileSpec) = 0;
    // kNotFound for a key that is not stored.
    virtual TUInt32 GetValue(const std::string& key, std::string& value);
    // The same, the file opened in `eMode` when the thread has no connection
    // open: with kOpenMode_MustExist a missing file answers
    // GFileSystem::kFileNotFound and stays missing.
    TUInt32 GetValue(const std::string& key, std::string& value, GSqliteDatabase::EOpenMode eMode);

    // The calling thread's open connection to the store's file, opened in
    // `eMode` when the thread has none.
    TUInt32 GetDatabase(boost::shared_ptr<GSqliteDatabase>& db,
                        GSqliteDatabase::EOpenMode eMode = GSqliteDatabase::kOpenMode_Normal);
    TUInt32 RemoveKeyValueDatabaseConnection();
    TUInt32 WriteValue(const std::string& key, const std::string& value);
    TUInt32 DeleteValue(const std::string& key);
    TUInt32 Clear();

    static boost::shared_ptr<GSqliteSchemaDef> CreateKeyValueSchema(bool bKeyValueUnique,
                                                                    EDurability durability = kDurability_Synced);

private:
    GKeyValueDatabase(const GKeyValueDatabase&) = delete;
    GKeyValueDatabase& operator=(const GKeyValueDatabase&) = delete;

    std::atomic<bool> mInitialized;
    bool mKeyValueUnique;
    EDurability mDurability;
    GMutex mLock;
    GKeyValueDatabaseConnMgr mKeyValueDatabaseConnMgr;
};
