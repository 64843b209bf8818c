#pragma once

// GFontServerProxy: the one interface through which the agent's managers
// reach the font server. Every change of a server library (types
// kWorkgroupType_FontServer and kWorkgroupType_Cohortia) and every push of
// pending local changes goes through it; managers never talk to a server
// any other way.
//
// GetSharedInstance gives the installed implementation; until one is
// installed it is the local-only one (GLocalOnlyFontServerProxy), which
// has no server: the agent then works fully on its own, without an account.
// Install a replacement (a real client, a test's fake) before the agent's
// tasks start, or between tests; a replaced instance must not be in use.
//
// All operations return 0 or an error code and may be called from any task
// thread; database reads use the calling thread's connection. The online
// flag is kept here for every implementation.

#include <atomic>
#include <set>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GDateTime.h"
#include "GErrorCodeTable.h"
#include "GFontServerAttribute.h"
#include "GOrchidraAttributeType.h"
#include "GTypes.h"
#include "GUuid.h"

// The logged-in user's permissions on one library, as the server gives them.
struct SWorkgroupPermissions
{
    // Nothing in the library may be created or changed by the user.
    bool isReadOnly = false;
    // The user may take sets and fonts out of the library into others.
    bool canCollect = false;
};

class GFontServerProxy
{
public:
    static constexpr TUInt32 kFailedToConnect = FM_REGISTERED_ERROR_CODE(GFontServerProxy, kFailedToConnect);
    static constexpr TUInt32 kServerError = FM_REGISTERED_ERROR_CODE(GFontServerProxy, kServerError);
    static constexpr TUInt32 kServerUnavailable = FM_REGISTERED_ERROR_CODE(GFontServerProxy, kServerUnavailable);

    typedef std::vector<TUInt32> TIdVector;
    typedef std::set<TUInt32> TIdSet;

    // The installed implementation (the local-only one by default).
    static GFontServerProxy& GetSharedInstance();
    // Installs an implementation; null brings back the local-only one.
    static void SetSharedInstance(const boost::shared_ptr<GFontServerProxy>& proxy);

    GFontServerProxy();
    virtual ~GFontServerProxy();

    // Whether the server counts as reachable; makes no request.
    bool IsOnline() const { return mIsOnline.load(); }
    void SetIsOnline(bool isOnline) { mIsOnline.store(isOnline); }
    // Asks the server whether it answers; the online state afterwards.
    virtual bool TestConnection() = 0;

    // ---- Libraries ----
    // isReadOnly and canCollect of the logged-in user; a library the server
    // does not know answers writable and collecting.
    virtual TUInt32 GetLibraryPermissions(TUInt32 workgroupID, SWorkgroupPermissions& permissions) = 0;
    virtual TUInt32 RenameLibrary(const std::string& name, const GUuid& libraryUuid) = 0;
    virtual TUInt32 DeleteLibrary(const GUuid& libraryUuid) = 0;
    // libraryUuid may be empty: the library's row gives it.
    virtual TUInt32 AddFontsToWorkgroup(const TIdSet& fontIDs, TUInt32 workgroupID, const GUuid& libraryUuid) = 0;
    virtual TUInt32 DeleteFontsFromWorkgroup(const TIdVector& fontIDs, TUInt32 workgroupID) = 0;

    // ---- Static sets ----
    // parentSetUuid empty for a top-level set; setUuid is the server's.
    virtual TUInt32 CreateSet(const std::string& name, const std::string& appIdentifier, TUInt32 workgroupID,
                              const GUuid& parentSetUuid, GUuid& setUuid) = 0;
    virtual TUInt32 RenameSet(const std::string& name, const GUuid& setUuid, const GUuid& libraryUuid) = 0;
    // A set the server no longer has counts as deleted.
    virtual TUInt32 DeleteSet(const GUuid& libraryUuid, const GUuid& setUuid) = 0;
    // destSetID 0 moves the set to the top level of its library.
    virtual TUInt32 MoveSetToSet(TUInt32 setID, TUInt32 destSetID) = 0;
    // In list order; the first failure stops the rest.
    virtual TUInt32 AddFontsToSets(const TIdVector& setIDs, const TIdVector& fontIDs, TUInt32 workgroupID) = 0;
    virtual TUInt32 DeleteFontsFromSet(const TIdVector& fontIDs, TUInt32 setID, TUInt32 workgroupID) = 0;

    // ---- Smart searches (the server's copies of smart sets) ----
    virtual TUInt32 AddSmartSearch(TUInt32 smartSetID) = 0;
    virtual TUInt32 RenameSmartSearch(const std::string& name, const GUuid& smartSearchUuid,
                                      const GDateTime& dateUpdated) = 0;
    virtual TUInt32 SetSmartSearchQuery(const std::string& queryXML, const GUuid& smartSearchUuid,
                                        const GDateTime& dateUpdated) = 0;
    virtual TUInt32 DeleteSmartSearch(const GUuid& smartSearchUuid) = 0;

    // ---- Attributes, their relations to fonts, favourites ----
    // serverID empty for a new attribute; attribute is the server's answer.
    virtual TUInt32 UploadAttribute(const std::string& name, EAttributeType category, const GDateTime& date,
                                    const GUuid& serverID, bool locked, GFontServerAttribute& attribute) = 0;
    virtual TUInt32 DeleteAttributes(EAttributeType category, const std::vector<GUuid>& serverIDs,
                                     const std::vector<std::string>& deletedDates) = 0;
    virtual TUInt32 UploadAllPendingAttributeRelations() = 0;
    virtual TUInt32 DeleteAllAttributeRelationsPendingDeletion() = 0;
    virtual TUInt32 UploadAllPendingFavorites() = 0;
    virtual TUInt32 UploadFavoritesForFonts(const TIdSet& fontIDs) = 0;

    // ---- Replication ----
    // Asks for a replication run with the server soon (one already running
    // runs again).
    virtual TUInt32 RunReplicationInNewThread() = 0;

private:
    GFontServerProxy(const GFontServerProxy&) = delete;
    GFontServerProxy& operator=(const GFontServerProxy&) = delete;

    std::atomic<bool> mIsOnline;
};
