/*
 * Stores string pairs in one SQLite table with a unique key column, so a key has at most one row.
 * The constructors touch no file: the first call that needs a connection resolves the file, builds
 * the schema and gives both to the connection manager. Reads and writes get their connection from
 * GetDatabase, run a fixed statement and return an error code. The uniqueness and durability
 * choices made at construction take effect when that schema is built.
 */
#include "GKeyValueDatabase.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystemSpec.h"
#include "GLogger.h"
#include "GScopedLock.h"
#include "GSqliteColumnDef.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GSqliteSchemaDef.h"
#include "GSqliteTableDef.h"

namespace
{
const char* const kLogId = "Miscellaneous";

// Keys and values are bound, never placed in the text.
const char* const kSelectValueSql = "SELECT value FROM KeyValue WHERE key = ?1 ; ";
// REPLACE removes each row that clashes on a unique column, not just the one with the same key. In
// a store with unique values that holds a=x, writing b=x deletes the row of a and leaves only b=x.
const char* const kWriteValueSql =
    "INSERT OR REPLACE INTO KeyValue (key, value) VALUES ( ?1, ?2 ) ; ";
const char* const kDeleteValueSql = "DELETE FROM KeyValue WHERE key = ?1; ";
const char* const kClearSql = "DELETE FROM KeyValue ; ";

// The key/value table; each connection of a store that is not synced turns
// the syncs off when it opens.
class GKeyValueTableDef : public GSqliteTableDef
{
public:
    explicit GKeyValueTableDef(GKeyValueDatabase::EDurability durability)
        : GSqliteTableDef(GKeyValueDatabase::kKeyValueTableName), mDurability(durability)
    {
    }

    // SQLite does not save this setting in the file, so it has to be set per connection. With
    // syncs off writes are quicker, but a power loss can lose or damage recent data. The empty
    // text leaves a synced store at SQLite's default.
    std::string GetConnectionSetupSql() const override
    {
        return mDurability == GKeyValueDatabase::kDurability_NotSynced ? "PRAGMA synchronous = OFF ; "
                                                                       : std::string();
    }

private:
    GKeyValueDatabase::EDurability mDurability;
};
}  // namespace

// The statements above spell the table and column names out, so a change here must be made there
// too.
const char* const GKeyValueDatabase::kKeyValueTableName = "KeyValue";
const char* const GKeyValueDatabase::kKeyColName = "key";
const char* const GKeyValueDatabase::kValueColName = "value";

GKeyValueDatabaseConnMgr::~GKeyValueDatabaseConnMgr()
{
}

GKeyValueDatabase::GKeyValueDatabase()
    : mInitialized(false), mKeyValueUnique(false), mDurability(kDurability_Synced)
{
}

GKeyValueDatabase::GKeyValueDatabase(bool bKeyValueUnique, EDurability durability)
    : mInitialized(false), mKeyValueUnique(bKeyValueUnique), mDurability(durability)
{
}

GKeyValueDatabase::~GKeyValueDatabase()
{
}

TUInt32 GKeyValueDatabase::GetKeyValueDatabaseFileSpec(GFileSystemSpec& fileSpec)
{
    return OSGetKeyValueDatabaseFileSpec(fileSpec);
}

// Both columns refuse null. The key is unique in every store, which GetValue relies on when it
// expects a single row; the value is unique only on request.
boost::shared_ptr<GSqliteSchemaDef> GKeyValueDatabase::CreateKeyValueSchema(bool bKeyValueUnique,
                                                                          EDurability durability)
{
    boost::shared_ptr<GSqliteSchemaDef> spSchema(new GSqliteSchemaDef());
    boost::shared_ptr<GSqliteTableDef> spTable(new GKeyValueTableDef(durability));
    spTable->AddColumnDef(new GSqliteStringColumnDef(kKeyColName, GSqliteColumnDef::kNullCriteria_NotNull,
                                                     GSqliteColumnDef::kUniqueCriteria_Unique));
    spTable->AddColumnDef(new GSqliteStringColumnDef(
        kValueColName, GSqliteColumnDef::kNullCriteria_NotNull,
        bKeyValueUnique ? GSqliteColumnDef::kUniqueCriteria_Unique
                        : GSqliteColumnDef::kUniqueCriteria_NotUnique));
    spSchema->AddTableDef(spTable);
    return spSchema;
}

// Takes no lock itself: GetDatabase calls it with mLock held.
TUInt32 GKeyValueDatabase::Init()
{
    GFileSystemSpec fileSpec;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetKeyValueDatabaseFileSpec(fileSpec));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            mKeyValueDatabaseConnMgr.SetDatabase(fileSpec, CreateKeyValueSchema(mKeyValueUnique, mDurability)));
    return CoreErrorCodes::kSuccess;
}

// Runs Init once, on first use, and then asks the manager for a connection in the given mode.
TUInt32 GKeyValueDatabase::GetDatabase(boost::shared_ptr<GSqliteDatabase>& db, GSqliteDatabase::EOpenMode eMode)
{
    // Once the store is set up, callers pass here without taking the lock.
    if (!mInitialized.load())
    {
        GScopedLock lock(mLock, true, nullptr);
        CHK_LOCK(GLogger::kLoggingLevel_Error, kLogId, lock);
        // Checked again because another thread may have finished Init while this one waited for
        // the lock.
        if (!mInitialized.load())
        {
            CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, Init());
            // Set only after Init has succeeded: a failed Init leaves the flag false, and the next
            // call tries again.
            mInitialized.store(true);
        }
    }
    // The code is held in a variable because the log level depends on it as well as on the open
    // mode.
    const TUInt32 err = mKeyValueDatabaseConnMgr.GetDatabaseConnection(db, true, false, eMode);
    CHK_ERR(GSqliteDatabase::GetOpenFailureLevel(eMode, err), kLogId, err);
    return CoreErrorCodes::kSuccess;
}

// mInitialized stays true, so the next GetDatabase goes straight to the manager without running
// Init again.
TUInt32 GKeyValueDatabase::RemoveKeyValueDatabaseConnection()
{
    return mKeyValueDatabaseConnMgr.RemoveConnection();
}

TUInt32 GKeyValueDatabase::GetValue(const std::string& key, std::string& value)
{
    return GetValue(key, value, GSqliteDatabase::kOpenMode_Normal);
}

// Assigns value only on success; after any error, kNotFound included, the caller's string is as it
// was.
TUInt32 GKeyValueDatabase::GetValue(const std::string& key, std::string& value, GSqliteDatabase::EOpenMode eMode)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !key.empty(), CoreErrorCodes::kInvalidParam);
    boost::shared_ptr<GSqliteDatabase> db;
    const TUInt32 err = GetDatabase(db, eMode);
    CHK_ERR(GSqliteDatabase::GetOpenFailureLevel(eMode, err), kLogId, err);
    GSqliteResultset rs;
    const GSqliteBindValues params(1, GSqliteBindValue(key));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecQuery(&rs, kSelectValueSql, params));
    // The key is unique, so the count is 0 or 1. An absent key is an ordinary outcome, hence the
    // debug level and a code of its own, which GPreferences::ReadParsedValue tells apart from real
    // failures.
    CHK_COND(GLogger::kLoggingLevel_Debug, kLogId, rs.GetRowCount() != 1, CoreErrorCodes::kNotFound);
    std::string strValue;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, rs.GetValue(0, 0, strValue));
    value = strValue;
    return CoreErrorCodes::kSuccess;
}

// Adds the pair or replaces the one stored under the key. An empty key is refused, an empty value
// is not.
TUInt32 GKeyValueDatabase::WriteValue(const std::string& key, const std::string& value)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !key.empty(), CoreErrorCodes::kInvalidParam);
    boost::shared_ptr<GSqliteDatabase> db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabase(db));
    // The order matters: the first entry is bound to ?1, the key, and the second to ?2, the value.
    GSqliteBindValues params;
    params.push_back(GSqliteBindValue(key));
    params.push_back(GSqliteBindValue(value));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecNonQuery(kWriteValueSql, params));
    return CoreErrorCodes::kSuccess;
}

// Deleting a key that is not stored is no error to SQLite: the statement just matches no row.
TUInt32 GKeyValueDatabase::DeleteValue(const std::string& key)
{
    CHK_TRUE(GLogger::kLoggingLevel_Error, kLogId, !key.empty(), CoreErrorCodes::kInvalidParam);
    boost::shared_ptr<GSqliteDatabase> db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabase(db));
    const GSqliteBindValues params(1, GSqliteBindValue(key));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecNonQuery(kDeleteValueSql, params));
    return CoreErrorCodes::kSuccess;
}

// Removes the rows but keeps the table, so the store can be written again at once.
TUInt32 GKeyValueDatabase::Clear()
{
    boost::shared_ptr<GSqliteDatabase> db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GetDatabase(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, db->ExecNonQuery(kClearSql));
    return CoreErrorCodes::kSuccess;
}
