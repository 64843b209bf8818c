#pragma once

// Private helpers of the asset store's sources.

#include <vector>

#include <boost/shared_ptr.hpp>

#include "GCheck.h"
#include "GLogger.h"
#include "GFileSystemSpec.h"
#include "GScopedSqliteTransaction.h"

// The transaction of the store's writes. Its outermost commit is what
// announces the row changes to the clients.
typedef GScopedSqliteTransaction TAssetStoreTransaction;

namespace GAssetStoreInternal
{
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;
constexpr GLogger::LoggingLevel kWarning = GLogger::kLoggingLevel_Warning;
constexpr GLogger::LoggingLevel kInfo = GLogger::kLoggingLevel_Info;
constexpr GLogger::LoggingLevel kDebug = GLogger::kLoggingLevel_Debug;
constexpr GLogger::LoggingLevel kNone = GLogger::kLoggingLevel_None;

// Whether the path itself is a symbolic link (not following it); deletions
// of the store remove a link, never what it points to.
bool OSIsSymbolicLink(const GFileSystemSpec& path);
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
// Deletes the folder with its contents, or only the link when the path is
// a link.
TUInt32 DeleteFolderNotFollowingLinks(const GFileSystemSpec& folder);
}  // namespace GAssetStoreInternal
