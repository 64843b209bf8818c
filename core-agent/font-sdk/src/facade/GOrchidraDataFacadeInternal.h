#pragma once

// Shared by the data facade's sources: the calling thread's connection, the
// query run, the two ways a change goes to the agent, and the reads that
// several subjects use. Failures log under kDataFacadeLogId.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GKVMessage.h"
#include "GOrchidraDataFacade.h"
#include "GSqliteQuery.h"
#include "GTypes.h"

class GSqliteDatabase;

namespace DataFacadeInternal
{
extern const char* const kDataFacadeLogId;

typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;

// The calling thread's connection (schema version checked); kNullPointer
// for an empty one. No connection is cached in the facade.
TUInt32 GetDatabaseConnection(TDatabasePtr& db);
// Runs the query on the calling thread's connection.
TUInt32 QueryMetadataCache(GSqliteQuery& query, GSqliteResultset& outResultset);
// The read of a table's rows by id: the id column first, then the columns;
// no condition when ids is null.
TUInt32 QueryTableRowsByIDs(GSqliteResultset& outResultset, const std::string& tableName,
                            const std::vector<TUInt32>* ids, const GOrchidraDataFacade::TColumnSpecs& columns);
// Whether a font passing the filters (each only when given) has the
// location word; contains is false on failure.
TUInt32 GetDoContainersContainLocationTypeFonts(TDatabasePtr& db, TUInt32 workgroupID,
                                                const std::vector<TUInt32>& setIDs,
                                                const std::vector<TUInt32>& fontIDs,
                                                const std::string& locationType, bool& contains);
// The fonts of the sets and all their descendants; fontIDs is left as it was
// when there is none.
TUInt32 GetFontsInSets(TDatabasePtr& db, const std::vector<TUInt32>& setIDs, std::vector<TUInt32>& fontIDs);

// How fonts enter a library in a client mode, by the first of them: from
// outside the local personal library into it (intoLocal), or out of it into
// a global or personal library (outOfLocal); both false in standalone mode.
// Such fonts are brought into the vault by an add-fonts request.
TUInt32 GetLocalPersonalCrossing(TDatabasePtr& db, bool isClient, TUInt32 workgroupID, TUInt32 firstFontID,
                                 bool& intoLocal, bool& outOfLocal);

// A message with its action set.
GKVMessage MakeRequest(const std::string& action);
// The task pattern with a required proxy: refused before anything is sent
// when it is empty.
// The request pattern whose reply carries a new item's id under key; the
// id is set only on success.
TUInt32 SendRequestForID(GOrchidraDataFacade& facade, GKVMessage& request, const std::string& key, TUInt32& id);
TUInt32 SendRequiredTask(GOrchidraDataFacade& facade, GKVMessage& request, const GOrchidraDataFacade::TProxyPtr& callback);
}  // namespace DataFacadeInternal
