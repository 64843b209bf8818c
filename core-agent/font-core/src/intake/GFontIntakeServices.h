#pragma once

// GFontIntakeServices: what the font intake needs of the agent's other
// managers (the login session, the sets and libraries manager, the asset
// store, the font server and its replication, OS auto-activation) and of the
// font-analysis helper's connectors. The login session, the font server and
// the asset store are asked through their own shared instances; for the
// managers built later the intake works, until their implementation is
// installed with Install, with standalone, local-only answers:
// - a folder's set is a plain private top-level set row;
// - no set is server-permanent, and nothing is replicated;
// - connectors look for Shapeforge beside the agent.
//
// Installed once at start-up (or by a test) before any add runs; every
// operation may be called on any thread. Failures log under
// "FontAdderHandler".

#include <memory>
#include <string>
#include <vector>

#include "GFontWorkgroupTableDef.h"
#include "GOrchidraFileVault.h"
#include "GOrchidraSql.h"
#include "GTypes.h"
#include "GUuid.h"

class GShapeforgeConnector;

class GFontIntakeServices
{
public:
    typedef std::shared_ptr<GOrchidraFileVault> TVaultPtr;

    // The asset fields of one stored file.
    struct SAssetToStore
    {
        std::string path;
        TUInt64 size = 0;
        bool isDizovariFile = true;
        GUuid serverUuid;
        TUInt32 serverVersion = 0;
        std::string mimeType;
        GUuid serverFileID;
        std::string fontIdentifier;
    };

    GFontIntakeServices() = default;
    virtual ~GFontIntakeServices() = default;

    // The installed services; the standalone ones until Install.
    static GFontIntakeServices& Get();
    // Replaces the installed services (null puts the standalone ones back).
    static void Install(const std::shared_ptr<GFontIntakeServices>& services);

    // Session: whether a valid login session exists (the session manager).
    virtual TUInt32 GetIsLoggedIn(bool& isLoggedIn);

    // Sets and libraries: 1 for the library types of a client-server
    // product (0, 1, 2, 7), 2 for the font-server types (10, 11), else 0.
    virtual TUInt32 GetServerTypeForWorkgroup(EWorkgroupType type);
    // A new private top-level set of the library, without fonts.
    virtual TUInt32 CreateTopLevelSet(TUInt32 workgroupID, const std::string& name, TUInt32& setID);
    // Activates the fonts of the sets that are server-permanent active.
    virtual TUInt32 HandleActivationIfAnySetIsServerPermActive(const std::vector<TUInt32>& setIDs);

    // Font server (its shared proxy).
    virtual bool TestServerConnection();
    virtual TUInt32 GetLibraryIsReadOnly(TUInt32 workgroupID, bool& isReadOnly);
    virtual TUInt32 RunReplicationInNewThread();

    // OS auto-activation forgets the names it could not find so far.
    virtual void ResetUnfoundNames();

    // Asset store.
    virtual TUInt32 GetFileVault(TVaultPtr& vault);
    virtual TUInt32 GetServerVault(GOrchidraFileVault::EServerVaultType type, TVaultPtr& vault);
    // Records the file as an asset on the calling thread's connection; the
    // id and whether it was recorded before.
    virtual TUInt32 StoreAsset(const TVaultPtr& vault, const SAssetToStore& asset, TUInt32& assetID,
                               bool& alreadyExists);
    // The file of an asset of the library, made available (fetched when
    // missing) and kept so while hold lives.
    virtual TUInt32 RetainAssetFile(TUInt32 assetID, std::string& path, std::shared_ptr<void>& hold);
    // No asset recycling while files are added; enabled again afterwards.
    virtual void SetAssetRecyclingEnabled(bool enabled);
    virtual TUInt32 ExecuteRecycleAssetsTask();

    // A new, idle connector to a font-analysis helper.
    virtual std::unique_ptr<GShapeforgeConnector> NewShapeforgeConnector();

private:
    GFontIntakeServices(const GFontIntakeServices&) = delete;
    GFontIntakeServices& operator=(const GFontIntakeServices&) = delete;
};
