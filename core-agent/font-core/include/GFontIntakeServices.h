#pragma once

// GFontIntakeServices: what the font intake needs of the agent's other
// managers (the login session, the sets and libraries manager, the asset
// store, the font server and its replication, OS auto-activation) and of the
// font-analysis helper's connectors. The login session and the font server
// are asked through their own shared instances; for the managers built
// later the intake works, until their implementation is installed with
// Install, with the standalone, local-only answers of GFontIntakeServices:
// - a folder's set is a plain private top-level set row;
// - an asset is a row of the font database (vault files by their
//   vault-relative path) and is ready when its file exists;
// - the vault is the configured one, and the server vault of a type its
//   standalone folder of that type;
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
    // Records the file as an asset on db; the id and whether it was recorded before.
    virtual TUInt32 StoreAsset(GOrchidraSql::TDatabasePtr& db, GOrchidraFileVault& vault, const SAssetToStore& asset,
                               TUInt32& assetID, bool& alreadyExists);
    // The file of an asset of the library, made available while the add runs.
    virtual TUInt32 RetainAssetFile(GOrchidraSql::TDatabasePtr& db, TUInt32 assetID, std::string& path);
    // No asset recycling while files are added; enabled again afterwards.
    virtual void SetAssetRecyclingEnabled(bool enabled);
    virtual TUInt32 ExecuteRecycleAssetsTask();

    // A new, idle connector to a font-analysis helper.
    virtual std::unique_ptr<GShapeforgeConnector> NewShapeforgeConnector();

private:
    GFontIntakeServices(const GFontIntakeServices&) = delete;
    GFontIntakeServices& operator=(const GFontIntakeServices&) = delete;
};
