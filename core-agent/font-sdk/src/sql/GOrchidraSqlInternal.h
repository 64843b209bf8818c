#pragma once

// What the source files of GOrchidraSql share beyond what they share with
// the query builders (GOrchidraSqlCommon.h: the log identifier, the checks,
// the table definitions): the check of caller-given table and column names
// against the schema, date texts, and the helpers that operations of several
// subjects call (attribute values, lookups, relation tombstones). Private to
// the sql layer.

#include <initializer_list>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GDateTime.h"
#include "GOrchidraSql.h"
#include "GOrchidraSqlCommon.h"
#include "GScopedSqliteTransaction.h"
#include "GUuid.h"

class GSqliteResultset;

namespace OrchidraSql
{
inline constexpr GScopedSqliteTransaction::EChangeRecordingMode kInheritOrDontRecord =
    GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord;

// The decimal text of an enumeration value (a library or set type).
inline std::string EnumText(int value)
{
    return std::to_string(value);
}

// kInvalidParam (logged) unless the current schema defines the table and
// each of the columns (SchemaHasColumns). Names that callers pass in go
// through this before they reach a statement text.
TUInt32 CheckSchemaNames(const std::string& strTable, std::initializer_list<std::string> columns);
// ISO 8601 with time and milliseconds, the form every date column holds.
std::string DateText(const GDateTime& date);
// The given date, or `now` when it is the empty date.
const GDateTime& DateOrNow(const GDateTime& date, const GDateTime& now);

// Decimal IN lists of ids and of enumeration values, and quoted IN lists
// of UUID texts.
std::string IdInList(const std::vector<TUInt32>& ids);
std::string IntInList(const std::vector<int>& values);
std::string UuidInList(const std::vector<GUuid>& uuids);
// The ids as a JSON array, for "IN ( SELECT value FROM json_each( ?N ) )":
// one statement text for any count, so the statement cache keeps it, and no
// limit on the statement's length.
std::string IdJsonArray(const std::vector<TUInt32>& ids);

// Runs "<head> (?, ...), (?, ...) ..." over the rows, many rows a
// statement: one row is one VALUES tuple of the row's values, in order.
// Each row is inserted as its own would be (OR IGNORE and triggers act per
// row); the first failing statement's code is returned. Run it inside a
// transaction so that a failure leaves none of the rows.
TUInt32 InsertRows(TDatabasePtr& db, const std::string& strHead,
                   const std::vector<GSqliteBindValues>& rows);

// Whether a path has a ".." component: a relative stored path with one
// climbs out of the vault folder, so it is refused before it is joined to it.
bool HasParentComponent(const std::string& strPath);

// ---- Libraries (GOrchidraSqlLibraries.cpp) ----

// "FontWorkgroup JOIN FontWorkgroupUser ON FontWorkgroupUser.FontWorkgroup_id
// = FontWorkgroup.id": a library with its members.
std::string LibraryMembersJoin();

// ---- User rows (GOrchidraSqlUsers.cpp) ----

// One column of one "User" row, under the one-row rule (a missing row is
// kNotFound, logged at Error).
TUInt32 ReadUserColumn(TDatabasePtr& db, TUInt32 userID, const std::string& strColumn,
                       GSqliteResultset& rs);
// Sets one column of one "User" row; a missing row changes nothing.
TUInt32 UpdateUserColumn(TDatabasePtr& db, TUInt32 userID, const std::string& strColumn,
                         const GSqliteBindValue& value);

// ---- The logged-in user (GOrchidraSqlSessions.cpp) ----

// The logged-in user's id, or GServerUserTableDef::kNoUserId (success) when
// nobody is logged in; any other failure of the lookup is returned.
TUInt32 GetLoggedInUserOrNoUser(TDatabasePtr& db, TUInt32& userID);

// ---- Activation (GOrchidraSqlActivation.cpp) ----

// The user whose activation rows an operation for the caller reads and
// writes: the logged-in user in the client modes (no user without a
// session), no user in standalone mode, whatever session a cloud account
// keeps there.
TUInt32 GetActivationUserID(TDatabasePtr& db, TUInt32& userID);

// ---- Attribute values (GOrchidraSqlAttributes.cpp) ----

// kInvalidParam (logged) for a value that is blank once whitespace is
// stripped; the value itself is stored unchanged by the callers.
TUInt32 ValidateAttributeName(const std::string& value);

// The plain INSERT OR IGNORE of one value row; a row of the same value and
// server stays as it is.
TUInt32 SetAttribute(TDatabasePtr& db, const std::string& strTable, const std::string& strValueColumn,
                     const GUuid& uuid, const std::string& value, bool bWriteLockedColumn,
                     bool bLocked, bool bUploaded, const GDateTime& date);

// ---- Attribute lookups (GOrchidraSqlAttributeLookups.cpp) ----

// The id of the one row whose column holds the text: kNotFound (Debug) for
// none, kFatalError for several; the id is written only for one row.
TUInt32 GetIDFromUniqueValue(TDatabasePtr& db, const std::string& strTable,
                             const std::string& strColumn, const std::string& strIdColumn,
                             const std::string& text, TUInt32& id);
// The id of the first row whose column holds the value, whatever its
// server: kNotFound (Info) for none.
TUInt32 GetAttributeIDForCurrentUser(TDatabasePtr& db, const std::string& strTable,
                                     const std::string& strColumn, const std::string& strIdColumn,
                                     const std::string& value, TUInt32& id);
// The ids of the rows whose value column is in the IN list (SQL text of our
// own making); the vector form empties the output first.
TUInt32 GetIDsForValues(TDatabasePtr& db, const std::string& strTable,
                        const std::string& strValueColumn, const std::string& strIdColumn,
                        const std::string& strInList, std::vector<TUInt32>& ids);
TUInt32 GetIDsForValues(TDatabasePtr& db, const std::string& strTable,
                        const std::string& strValueColumn, const std::string& strIdColumn,
                        const std::string& strInList, GSqliteResultset& rs);

// ---- Relation tombstones (GOrchidraSqlAttributeLinks.cpp, GOrchidraSqlSync.cpp) ----

// Deletes the tombstones of one font identifier for the listed attribute
// UUIDs; an empty list deletes nothing.
TUInt32 RemoveDeletedAttributeRelations(TDatabasePtr& db, const std::string& fontIdentifier,
                                        const std::vector<GUuid>& uuids,
                                        const std::string& strTable,
                                        const std::string& strFontIdentifierColumn,
                                        const std::string& strUuidColumn);

// Clears the tombstones of the faces' relations to the attributes of the
// UUIDs (the faces without a font identifier have none).
TUInt32 RemoveTombstonesOfFaces(TDatabasePtr& db, const std::vector<TUInt32>& faceIDs,
                                const std::vector<GUuid>& uuids, const std::string& strTable);

// Records tombstones of the relations between a vault face and the listed
// attributes that the server knows; any other face records nothing. The
// face's font identifier is left in fontIdentifier when it has one.
TUInt32 InsertDeletedAttributeRelations(TDatabasePtr& db, TUInt32 fontID,
                                        const std::vector<TUInt32>& attributeIDs,
                                        const GDateTime& date, const std::string& strTombstoneTable,
                                        const std::string& strAttributeTable,
                                        const std::string& strFontIdentifierColumn,
                                        const std::string& strUuidColumn,
                                        const std::string& strDateColumn,
                                        std::string& fontIdentifier);
}  // namespace OrchidraSql
