#pragma once

// Private helpers of the asset store's sources.

#include <functional>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GCheck.h"
#include "GMutex.h"
#include "GScopedLock.h"
#include "GSqliteResultset.h"
#include "GLogger.h"
#include "GFileSystemSpec.h"
#include "GScopedOrchidraSqliteTransaction.h"

// The transaction of the store's writes: its outermost commit announces the
// row changes to the clients.
typedef GScopedOrchidraSqliteTransaction TAssetStoreTransaction;

namespace GAssetStoreInternal
{
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;
constexpr GLogger::LoggingLevel kWarning = GLogger::kLoggingLevel_Warning;
constexpr GLogger::LoggingLevel kInfo = GLogger::kLoggingLevel_Info;
constexpr GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;
constexpr GLogger::LoggingLevel kNone = GLogger::kLoggingLevel_None;

// A value that tests or a higher layer replace while other threads read it.
template <class T>
class GLockedSeam
{
public:
    void Set(const T& value)
    {
        GScopedLock lock(mMutex, true, nullptr);
        mValue = value;
    }
    T Get()
    {
        GScopedLock lock(mMutex, true, nullptr);
        return mValue;
    }

private:
    GMutex mMutex;
    T mValue;
};

// Whether the path itself is a symbolic link (not following it); deletions
// of the store remove a link, never what it points to.
bool OSIsSymbolicLink(const GFileSystemSpec& path);
// The columns (a list of AssetFile column names) of the asset's row; no row
// is kNotFound, more than one kError.
TUInt32 ReadAssetFileRow(boost::shared_ptr<GSqliteDatabase>& db, const std::string& columns, TUInt32 assetID,
                         GSqliteResultset& rs);
// Runs one write of the store in its own recording transaction on the
// connection (a savepoint inside the caller's): committed when the write
// succeeds, rolled back otherwise.
TUInt32 RunStoreWrite(boost::shared_ptr<GSqliteDatabase>& db, const std::function<TUInt32()>& write,
                      GScopedSqliteTransaction::EChangeRecordingMode mode =
                          GScopedSqliteTransaction::kChangeRecordingMode_InheritOrRecord);
// Tells the clients that the faces are missing now: their activation
// change, then the static sets and family groups that hold them.
TUInt32 BroadcastFontsMissing(const std::vector<TUInt32>& fontIDs);
// Marks the asset's fonts missing in one transaction of the thread's
// connection and gives their ids.
TUInt32 MarkAssetFontsMissing(boost::shared_ptr<GSqliteDatabase>& db, TUInt32 assetID,
                              GScopedSqliteTransaction::EChangeRecordingMode mode,
                              std::vector<TUInt32>& fontIDs);
// The path with every link resolved (realpath); the folder must exist.
TUInt32 OSResolvePath(const GFileSystemSpec& path, std::string& resolved);
// Proves the folder writable: a file of a new random name is created
// exclusively (never through a link) and removed again.
TUInt32 OSProbeWritableFolder(const GFileSystemSpec& folder);
}  // namespace GAssetStoreInternal
