// The asset store: recording files, deletion marks, vault folders, and the
// coordinators and references that hold files while the agent uses them.

#include "AssetTestSupport.h"

#include <sys/stat.h>
#include <unistd.h>

#include <thread>

#include "CoreErrorCodes.h"
#include "GOrchidraAssetCoordinator.h"
#include "GOrchidraAssetRef.h"
#include "GProcessInfo.h"

namespace
{
typedef GOrchidraAssetManager M;
}  // namespace

TEST_F(FcAssetTest, StoresVaultFilesRelativeAndOthersByFullPathMarkingPresentOnesReady)
{
    const std::string inVault = PutInVault("TT/Sample/A/DejaVuSans.ttf");
    TUInt32 id = 0;
    bool bExists = true;
    ASSERT_EQ(0u, Manager().StoreAsset(GFileSystemSpec(inVault), true, 100, "", id, bExists));
    EXPECT_FALSE(bExists);
    EXPECT_EQ("TT/Sample/A/DejaVuSans.ttf", Text("SELECT local_path FROM AssetFile WHERE id = " + std::to_string(id)));
    EXPECT_TRUE(Flag(id, "isReady"));

    // The same folder and kind again: the known row, unchanged.
    TUInt32 again = 0;
    ASSERT_EQ(0u, Manager().StoreAsset(GFileSystemSpec(mVault + "/TT/Sample/A/Other.ttf"), true, 5, "", again, bExists));
    EXPECT_TRUE(bExists);
    EXPECT_EQ(id, again);
    // The printer file of that folder is a second asset.
    TUInt32 printer = 0;
    ASSERT_EQ(0u, Manager().StoreAsset(GFileSystemSpec(mVault + "/TT/Sample/A/P.pfb"), false, 5, "", printer, bExists));
    EXPECT_FALSE(bExists);
    EXPECT_NE(id, printer);
    EXPECT_FALSE(Flag(printer, "isReady"));  // no file there yet

    // A font left in place is stored by its full path.
    TUInt32 outside = 0;
    ASSERT_EQ(0u, Manager().StoreAsset(GFileSystemSpec(kDejaVuSansBold), true, 7, "", outside, bExists));
    EXPECT_EQ(kDejaVuSansBold, Text("SELECT local_path FROM AssetFile WHERE id = " + std::to_string(outside)));
    // The same path as a printer file fails and leaves the database alone.
    const long long rows = Number("SELECT COUNT(*) FROM AssetFile");
    EXPECT_EQ(CoreErrorCodes::kError,
              Manager().StoreAsset(GFileSystemSpec(kDejaVuSansBold), false, 7, "", outside, bExists));
    EXPECT_EQ(rows, Number("SELECT COUNT(*) FROM AssetFile"));

    // A server font not fetched yet (size 0) is not ready.
    TUInt32 server = 0;
    ASSERT_EQ(0u, Manager().StoreAsset(GFileSystemSpec(mVault + "/SA/s/X/X.otf"), true, 0, "X:CRV:1", server, bExists));
    EXPECT_FALSE(Flag(server, "isReady"));

    // Deleting only marks; the file stays.
    ASSERT_EQ(0u, Manager().DeleteAsset(id));
    EXPECT_TRUE(Flag(id, "deleted"));
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(inVault)));
    EXPECT_EQ(CoreErrorCodes::kNotFound, Manager().DeleteAsset(4040));
}

TEST_F(FcAssetTest, ServerVaultsAndSimpleQuestions)
{
    const struct
    {
        GOrchidraFileVault::EServerVaultType type;
        const char* folder;
    } cases[] = {{GOrchidraFileVault::kServerVaultType_local, "/SA/l"},
                 {GOrchidraFileVault::kServerVaultType_server, "/SA/l"},
                 {GOrchidraFileVault::kServerVaultType_google, "/SA/g"}};
    for (const auto& c : cases)
    {
        M::TFileVaultPtr vault;
        ASSERT_EQ(0u, Manager().GetServerVault(c.type, vault));
        ASSERT_TRUE(vault);
        EXPECT_EQ(mVault + c.folder, vault->GetRoot().GetFullPath()) << c.folder;
    }
    GFileSystemSpec designFonts;
    ASSERT_EQ(0u, Manager().GetDesignFontsDirectory(designFonts));
    EXPECT_EQ(mVault + "/P", designFonts.GetFullPath());

    // A client without a recorded server has no server vault.
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eClientServer, true));
    TUInt32 serverID = 7;
    EXPECT_NE(0u, Manager().GetLoggedInServerID(serverID));
    M::TFileVaultPtr none;
    EXPECT_NE(0u, Manager().GetServerVault(GOrchidraFileVault::kServerVaultType_local, none));
    EXPECT_FALSE(none);
    ASSERT_EQ(0u, GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true));

    // Nobody logged in: kNotLoggedIn; no session: kNotLoggedIn, state online.
    EXPECT_EQ(GOrchidraServerFacade::kNotLoggedIn, Manager().CheckOnlineState());
    EOnlineState state = kOnlineState_offline;
    EXPECT_EQ(GOrchidraServerFacade::kNotLoggedIn, Manager().GetOnlineState(state));
    EXPECT_EQ(kOnlineState_online, state);

    AddVaultFace(5, 50);
    TUInt32 dizovari = 9, printerID = 9;
    ASSERT_EQ(0u, Manager().GetAssetFileIDsFromFontID(5, dizovari, printerID));
    EXPECT_EQ(50u, dizovari);
    EXPECT_EQ(0u, printerID);
}

TEST_F(FcAssetTest, CoordinatorsCountHoldersAndKeepThePathTheyRead)
{
    const std::string path = AddVaultFace(1, 10);
    M::TCoordinatorPtr first, second;
    EXPECT_EQ(CoreErrorCodes::kNotFound, Manager().GetAssetCoordinator(999, first));
    EXPECT_EQ(0u, Manager().GetCoordinatorRefCount(999));

    ASSERT_EQ(0u, Manager().GetAssetCoordinator(10, first));
    ASSERT_EQ(0u, Manager().GetAssetCoordinator(10, second));
    EXPECT_EQ(first, second);
    EXPECT_EQ(2u, Manager().GetCoordinatorRefCount(10));
    // The row moves while held: the coordinator keeps the path it read.
    Exec("UPDATE AssetFile SET local_path = 'TT/Moved/x.ttf', local_dir = 'TT/Moved' WHERE id = 10");
    GFileSystemSpec held;
    ASSERT_EQ(0u, first->GetFileSpec(held));
    EXPECT_EQ(path, held.GetFullPath());

    ASSERT_EQ(0u, Manager().ReleaseAssetCoordinator(first));
    EXPECT_FALSE(first);
    EXPECT_EQ(1u, Manager().GetCoordinatorRefCount(10));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, Manager().ReleaseAssetCoordinator(first));
    ASSERT_EQ(0u, Manager().ReleaseAssetCoordinator(second));
    EXPECT_EQ(0u, Manager().GetCoordinatorRefCount(10));
    // A new coordinator reads the new path.
    M::TCoordinatorPtr fresh;
    ASSERT_EQ(0u, Manager().GetAssetCoordinator(10, fresh));
    ASSERT_EQ(0u, fresh->GetFileSpec(held));
    EXPECT_EQ(mVault + "/TT/Moved/x.ttf", held.GetFullPath());
    ASSERT_EQ(0u, Manager().ReleaseAssetCoordinator(fresh));

    GOrchidraAssetCoordinator loose;
    TUInt32 count = 0;
    EXPECT_EQ(CoreErrorCodes::kNotInitialized, loose.GetRefCount(count));
    ASSERT_EQ(0u, loose.Init(10));
    EXPECT_EQ(CoreErrorCodes::kAlreadyInitialized, loose.Init(10));
    EXPECT_EQ(CoreErrorCodes::kFatalError, loose.DecrementRefCount());
}

TEST_F(FcAssetTest, ReferencesRetainAcquireAndRelease)
{
    const std::string path = AddVaultFace(1, 10);
    {
        GOrchidraAssetRef empty;
        EXPECT_EQ(0u, empty.Release());
        EXPECT_EQ(0u, empty.GetID());
        GFileSystemSpec spec;
        EXPECT_EQ(CoreErrorCodes::kNotInitialized, empty.GetFileSpec(spec));
        EXPECT_EQ(CoreErrorCodes::kNotFound, empty.Retain(999, kAcquireAssetHint_Activate));
        EXPECT_FALSE(empty.IsRetainingAsset());
        EXPECT_EQ(0u, Manager().GetCoordinatorRefCount(999));
    }
    {
        GOrchidraAssetRef a, b;
        ASSERT_EQ(0u, a.Retain(10, kAcquireAssetHint_Preview));
        ASSERT_EQ(0u, b.Retain(10, kAcquireAssetHint_Export));
        EXPECT_EQ(2u, Manager().GetCoordinatorRefCount(10));
        EXPECT_TRUE(Flag(10, "isReady"));  // a vault file present is marked ready
        GFileSystemSpec spec;
        ASSERT_EQ(0u, a.GetFileSpec(spec));
        EXPECT_EQ(path, spec.GetFullPath());
        ASSERT_EQ(0u, a.Release());
        EXPECT_EQ(1u, Manager().GetCoordinatorRefCount(10));
    }
    EXPECT_EQ(0u, Manager().GetCoordinatorRefCount(10));

    // A failed acquisition keeps the reference joined until it goes.
    GFileSystem::OSDeleteFile(GFileSystemSpec(path));
    {
        GOrchidraAssetRef gone;
        EXPECT_EQ(GFileSystem::kFileNotFound, gone.Retain(10, kAcquireAssetHint_Activate));
        EXPECT_TRUE(gone.IsRetainingAsset());
        EXPECT_EQ(10u, gone.GetID());
        EXPECT_EQ(1u, Manager().GetCoordinatorRefCount(10));
    }
    EXPECT_EQ(0u, Manager().GetCoordinatorRefCount(10));
}

TEST_F(FcAssetTest, DesignFontFoldersOfEndedProcessesGo)
{
    GFileSystemSpec designFonts;
    ASSERT_EQ(0u, Manager().GetDesignFontsDirectory(designFonts));
    EXPECT_EQ(0u, Manager().DesignFontFileCleanup());  // no folder: nothing to do

    // An id that no process has: far above the kernel's pid limit.
    const std::string ended = "4000000001";
    const std::string running = std::to_string(getpid());
    for (const std::string& name : {ended, running, std::string("abc")})
        ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(GFileSystemSpec(designFonts.GetFullPath() + "/" + name), true));
    PutInVault("P/" + ended + "/copy.ttf");
    PutInVault("P/loose.ttf");
    // A folder outside, reachable through a link named like an ended process.
    const std::string outside = FmTestMakeTempFolder("outside");
    ASSERT_EQ(0u, GFileSystem::OSCopyFileTo(GFileSystemSpec(kDejaVuSans), GFileSystemSpec(outside + "/keep.ttf")));
    const std::string linkName = designFonts.GetFullPath() + "/4000000002";
    ASSERT_EQ(0, symlink(outside.c_str(), linkName.c_str()));

    ASSERT_EQ(0u, Manager().DesignFontFileCleanup());
    EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(GFileSystemSpec(designFonts.GetFullPath() + "/" + ended)));
    EXPECT_TRUE(GFileSystem::OSDoesDirectoryExist(GFileSystemSpec(designFonts.GetFullPath() + "/" + running)));
    EXPECT_TRUE(GFileSystem::OSDoesDirectoryExist(GFileSystemSpec(designFonts.GetFullPath() + "/abc")));
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(designFonts.GetFullPath() + "/loose.ttf")));
    // The link went, its target stayed.
    struct stat st;
    EXPECT_NE(0, lstat(linkName.c_str(), &st));
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(GFileSystemSpec(outside + "/keep.ttf")));
}
