#pragma once

// GOrchidraAttributeManager: the agent's owner of the user's own attribute
// values of four kinds (classifications, foundries, styles, keywords): adds,
// renames and deletes them in the font database and mirrors each change to
// the font server's metadata ("classifications", "foundries", "styles",
// "tags").
//
// The local database changes first, each change in its own notifying
// transaction; the server is asked afterwards and its answer (identifier,
// name, date, lock flag) is written back in a second transaction. A server
// that cannot be reached or refuses never undoes a local change: adds and
// renames stay local, marked not uploaded, and deletions it did not confirm
// (or never heard of, because the task was stopped) are kept as tombstones
// for replication to send later.
//
// Every change re-checks the user's permission to change the kind's list
// (the gate): standalone passes; in the client modes the user's personal
// library must grant it. Locked values (from the server) cannot be renamed
// or deleted. An id that names no row is kNotFound on rename; a delete
// passes over such ids.
//
// Stateless, one process-wide instance; every operation runs on the calling
// (task) thread with that thread's connection. Logs under "AttributeManager".

#include <functional>
#include <string>
#include <vector>

#include <boost/noncopyable.hpp>

#include "GErrorCodeTable.h"
#include "GOrchidraAttributeType.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSql.h"
#include "GPermissionGate.h"
#include "GTypes.h"

class GFontServerProxy;
class GFontServerAttribute;

class GOrchidraAttributeManager : private boost::noncopyable
{
public:
    static constexpr TUInt32 kCannotEditLockedAttribute =
        FM_REGISTERED_ERROR_CODE(GOrchidraDataFacade, kCannotEditLockedAttribute);
    static constexpr TUInt32 kCannotDeleteLockedAttribute =
        FM_REGISTERED_ERROR_CODE(GOrchidraDataFacade, kCannotDeleteLockedAttribute);

    typedef GOrchidraSql::TDatabasePtr TDatabasePtr;
    // Whether one attribute, or any of a list, is locked.
    typedef std::function<TUInt32(TDatabasePtr&, TUInt32, bool&)> TLockQuery;
    typedef std::function<TUInt32(TDatabasePtr&, const std::vector<TUInt32>&, bool&)> TListLockQuery;
    typedef std::function<TUInt32(TDatabasePtr&, const std::vector<TUInt32>&)> TLocalDelete;

    // What the shared operations need to know of one kind.
    struct SAttributeKind
    {
        std::string table;
        std::string valueColumn;
        bool hasLockedColumn;
        EAttributeType category;
        std::string tombstoneTable;
        // The data key of the kind's ids in error reports.
        std::string errorDataKey;
        EWorkgroupPermission listPermission;
    };

    static GOrchidraAttributeManager& GetSharedInstance();

    GOrchidraAttributeManager() = default;
    virtual ~GOrchidraAttributeManager() = default;

    // The seams to configuration, database, font server and permissions.
    virtual TUInt32 GetProductMode(GOrchidraConfig::EProductMode& mode);
    virtual TUInt32 GetIsClient(bool& isClient);
    virtual TUInt32 GetDatabase(TDatabasePtr& db);
    virtual GFontServerProxy& GetFontServerProxy();
    // 0 when the user may change the list of values the permission names.
    virtual TUInt32 CheckListPermission(TDatabasePtr& db, EWorkgroupPermission permission);

    // Adds a value. kItemAlreadyExists, with the existing row's id in
    // attributeID, when the kind holds the value exactly; kInvalidParam for
    // an empty or blank value. attributeID is the new row's id on success.
    TUInt32 AddCustomClassification(const std::string& value, TUInt32& attributeID);
    TUInt32 AddCustomFoundry(const std::string& value, TUInt32& attributeID);
    TUInt32 AddCustomStyle(const std::string& value, TUInt32& attributeID);
    TUInt32 AddKeyword(const std::string& value, TUInt32& attributeID);

    // Renames; kNotFound for an id without a row, kCannotEditLockedAttribute
    // for a locked one.
    TUInt32 EditCustomClassification(TUInt32 attributeID, const std::string& value);
    TUInt32 EditCustomFoundry(TUInt32 attributeID, const std::string& value);
    TUInt32 EditCustomStyle(TUInt32 attributeID, const std::string& value);
    TUInt32 EditKeyword(TUInt32 attributeID, const std::string& value);

    // Deletes as a task, with progress; kInvalidParam for an empty list,
    // kCannotDeleteLockedAttribute (nothing deleted) when one is locked.
    TUInt32 DeleteCustomClassifications(const std::vector<TUInt32>& attributeIDs);
    TUInt32 DeleteCustomFoundries(const std::vector<TUInt32>& attributeIDs);
    TUInt32 DeleteCustomStyles(const std::vector<TUInt32>& attributeIDs);
    TUInt32 DeleteKeywords(const std::vector<TUInt32>& attributeIDs);

    // The shared operations behind the wrappers.
    TUInt32 AddAttribute(const std::string& value, const SAttributeKind& kind, TUInt32& attributeID);
    TUInt32 EditAttribute(TUInt32 attributeID, const std::string& value, const TLockQuery& isLocked,
                          const SAttributeKind& kind);
    struct SDeleteTexts
    {
        const std::string& title;
        const std::string& processing;
        const std::string& complete;
        const std::string& serverError;
    };
    TUInt32 DeleteAttributes(const std::vector<TUInt32>& attributeIDs, const SDeleteTexts& texts,
                             const SAttributeKind& kind, const TListLockQuery& anyLocked,
                             const TLocalDelete& localDelete);

    // Whether the library's type is one a font server holds for its clients
    // (all server fonts, global, personal, library admin).
    TUInt32 GetIsServerWorkgroup(TUInt32 workgroupID, bool& isServer);

    static const SAttributeKind& ClassificationKind();
    static const SAttributeKind& FoundryKind();
    static const SAttributeKind& StyleKind();
    static const SAttributeKind& KeywordKind();

private:
    // Writes the server's answer for the row, marked uploaded.
    TUInt32 StoreServerAnswer(TDatabasePtr& db, const SAttributeKind& kind, TUInt32 attributeID,
                              const GFontServerAttribute& answer);
    TUInt32 RunDelete(TDatabasePtr& db, const std::vector<TUInt32>& attributeIDs, const SDeleteTexts& texts,
                      const SAttributeKind& kind, const TLocalDelete& localDelete, TUInt32 maximum);
};
