#include "GOrchidraFileVault.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "FmFaultInjection.h"
#include "FmKillChild.h"
#include "FmTestSandbox.h"
#include "GFileSystem.h"
#include "GKVTree.h"
#include "GValue.h"

namespace
{
GFileSystemSpec Spec(const std::string& path)
{
    return GFileSystemSpec(path);
}

std::string MakeFile(const std::string& folder, const std::string& name, const std::string& content = "font")
{
    const std::string path = folder + "/" + name;
    std::ofstream(path, std::ios::binary) << content;
    return path;
}

bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}
}  // namespace

TEST(GOrchidraFileVaultTest, CreatesRootAndComputesTheLayout)
{
    const std::string root = FmTestMakeTempFolder("v") + "/deep/Tressory Lumera.lumeravault";
    GOrchidraFileVault vault(Spec(root));
    EXPECT_TRUE(GFileSystem::OSDoesDirectoryExist(Spec(root)));

    struct
    {
        unsigned int server;
        int type;
        const char* folder;
    } rows[] = {
        {0, GOrchidraFileVault::kServerVaultType_server, "/SA/l"},
        {0, GOrchidraFileVault::kServerVaultType_local, "/SA/l"},
        {0, GOrchidraFileVault::kServerVaultType_webFont, "/SA/w"},
        {0, GOrchidraFileVault::kServerVaultType_google, "/SA/g"},
        {7, GOrchidraFileVault::kServerVaultType_server, "/7/s"},
        {7, GOrchidraFileVault::kServerVaultType_local, "/7/l"},
        {7, 9, "/7/s"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(root + row.folder,
                  vault.GetFolderSpec(row.server, static_cast<GOrchidraFileVault::EServerVaultType>(row.type))
                      .GetFullPath());
    EXPECT_EQ(root + "/P", vault.GetDesignFontsFolderSpec().GetFullPath());

    GFileSystemSpec folder;
    ASSERT_EQ(0u, vault.GetFolderSpec(kFontType_TrueType, "A/B", ".Hidden", "1.000", 0, folder));
    EXPECT_EQ(root + "/TT/A_B/_Hidden/1.000/0", folder.GetFullPath());
    ASSERT_EQ(0u, vault.GetFolderSpec(kFontType_OpenTypePostscript, "", "Sample-Bold", "5.00", 1234, folder));
    EXPECT_EQ(root + "/OTPS/Sample-Bold/5.00/1234", folder.GetFullPath());
    ASSERT_EQ(0u, vault.GetFolderSpec(static_cast<EFontType>(42), "F", "P", "1", 1, folder));
    EXPECT_EQ(root + "/Invalid/F/P/1/1", folder.GetFullPath());
}

TEST(GOrchidraFileVaultTest, FontFolderMatchesTheFolderOfItsKeyValueTree)
{
    GOrchidraFileVault vault(Spec(FmTestMakeTempFolder("v") + "/vault"));
    GKVTree tree;
    tree.SetValueForKey(GValue(std::string("OTTT")), "type");
    tree.SetValueForKey(GValue(std::string("Foundry:One")), "foundry");
    tree.SetValueForKey(GValue(std::string("Sample-Italic")), "postscript_name");
    tree.SetValueForKey(GValue(std::string("2.5")), "font_version");
    tree.SetValueForKey(GValue(std::string("77")), "glyphseal");
    GFileSystemSpec fromTree;
    ASSERT_EQ(0u, vault.GetFolderPath(tree, fromTree));
    GFileSystemSpec typed;
    ASSERT_EQ(0u, vault.GetFolderSpec(kFontType_OpenTypeTrueType, "Foundry:One", "Sample-Italic", "2.5", 77, typed));
    EXPECT_EQ(fromTree, typed);
    EXPECT_EQ(vault.GetRoot().GetFullPath() + "/OTTT/Foundry_One/Sample-Italic/2.5/77", typed.GetFullPath());
}

TEST(GOrchidraFileVaultTest, CopiesAndMovesFilesIn)
{
    const std::string base = FmTestMakeTempFolder("v");
    const std::string root = base + "/vault";
    const std::string outside = base + "/outside";
    ASSERT_EQ(0, ::mkdir(outside.c_str(), 0700));
    GOrchidraFileVault vault(Spec(root));
    const std::string src = MakeFile(outside, "old.otf");
    ::chmod(src.c_str(), 0444);

    const std::string dest = root + "/SA/l/OTPS/F/P/1/0/new.otf";
    ASSERT_EQ(0u, vault.CopyFile(Spec(src), Spec(dest)));
    EXPECT_TRUE(Exists(dest));
    EXPECT_TRUE(Exists(src));
    EXPECT_EQ(0, ::access(dest.c_str(), W_OK));  // made writable
    EXPECT_EQ(GFileSystem::kFileOrDirectoryAlreadyExists, vault.CopyFile(Spec(src), Spec(dest)));

    // The source's own name is taken in the destination folder.
    const std::string taken = root + "/SA/l/OTPS/F/P/1/0/old.otf";
    MakeFile(root + "/SA/l/OTPS/F/P/1/0", "old.otf");
    EXPECT_EQ(CoreErrorCodes::kError, vault.CopyFile(Spec(src), Spec(root + "/SA/l/OTPS/F/P/1/0/free.otf")));
    EXPECT_FALSE(Exists(root + "/SA/l/OTPS/F/P/1/0/free.otf"));
    ASSERT_EQ(0, ::unlink(taken.c_str()));

    const std::string moved = root + "/SA/l/TT/G/Q/2/5/moved.ttf";
    ASSERT_EQ(0u, vault.MoveFile(Spec(src), Spec(moved)));
    EXPECT_TRUE(Exists(moved));
    EXPECT_FALSE(Exists(src));
}

TEST(GOrchidraFileVaultTest, CopiesLeftToALaterSyncArePlacedAndSyncedTogether)
{
    const std::string base = FmTestMakeTempFolder("v");
    GOrchidraFileVault vault(Spec(base + "/vault"));
    const std::string src = MakeFile(base, "later.otf", "later bytes");
    const std::string dest = base + "/vault/SA/l/OTPS/F/P/1/0/later.otf";
    ASSERT_EQ(0u, vault.CopyFile(Spec(src), Spec(dest), false));
    std::ifstream in(dest, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "later bytes");
    EXPECT_EQ(GFileSystem::kFileOrDirectoryAlreadyExists, vault.CopyFile(Spec(src), Spec(dest), false));
    EXPECT_EQ(0u, vault.SyncToDisk());

    // A vault whose folder has gone cannot say its files are on disk.
    GFileSystem::OSDeleteDirectory(Spec(base + "/vault"), true);
    EXPECT_EQ(GFileSystem::kFileNotFound, vault.SyncToDisk());
}

// Flushed by name: each file and every folder from its own up to the root,
// each once, and nothing else of the vault; a failing sync is the result.
TEST(GOrchidraFileVaultTest, CopiesSyncedByNameReachTheDiskWithTheirFolders)
{
    const std::string base = FmTestMakeTempFolder("v");
    const std::string root = base + "/vault";
    GOrchidraFileVault vault(Spec(root));
    const std::string a = root + "/SA/l/OTPS/F/P/1/0/a.otf";
    const std::string b = root + "/SA/l/OTPS/F/Q/1/0/b.otf";
    ASSERT_EQ(0u, vault.CopyFile(Spec(MakeFile(base, "a.otf")), Spec(a), false));
    ASSERT_EQ(0u, vault.CopyFile(Spec(MakeFile(base, "b.otf")), Spec(b), false));
    (void)MakeFile(root + "/SA/l", "bystander.otf");

    FmFaultArm(kFmFaultSync, 0, 0, root);
    EXPECT_EQ(0u, vault.SyncFilesToDisk({a, b, a}));
    // Two files, a's eight folders up to the root and b's three of its own.
    EXPECT_EQ(13ul, FmFaultDisarm());

    // A file outside the root has only its own folder synced with it.
    const std::string outside = MakeFile(base, "outside.otf");
    FmFaultArm(kFmFaultSync, 0, 0, base);
    EXPECT_EQ(0u, vault.SyncFilesToDisk({outside}));
    EXPECT_EQ(2ul, FmFaultDisarm());

    // A file that is gone has nothing to flush.
    EXPECT_EQ(0u, vault.SyncFilesToDisk({root + "/SA/l/gone.otf"}));
    {
        FmScopedFault fault(kFmFaultSync, 1, EIO, root);
        EXPECT_EQ(GFileSystem::kIOError, vault.SyncFilesToDisk({a}));
        EXPECT_TRUE(FmFaultFired());
    }
}

TEST(GOrchidraFileVaultTest, RefusesDestinationsOutsideTheVault)
{
    const std::string base = FmTestMakeTempFolder("v");
    const std::string root = base + "/vault";
    GOrchidraFileVault vault(Spec(root));
    const std::string src = MakeFile(base, "f.otf");
    ASSERT_EQ(0, ::symlink(base.c_str(), (root + "/escape").c_str()));
    const std::string rows[] = {
        root,                             // the root itself
        base + "/f2.otf",                 // beside the vault
        root + "/../f3.otf",              // climbing out
        root + "x/f4.otf",                // a sibling that shares the prefix
        root + "/escape/f5.otf",          // through a link inside the vault
    };
    for (const std::string& dest : rows)
    {
        SCOPED_TRACE(dest);
        EXPECT_EQ(GFileSystem::kInvalidPath, vault.CopyFile(Spec(src), Spec(dest)));
    }
    EXPECT_FALSE(Exists(base + "/f5.otf"));
    EXPECT_TRUE(vault.IsPathSpecInVault(Spec(root + "/SA/l/x.otf")));
    EXPECT_FALSE(vault.IsPathSpecInVault(Spec(root)));
}

TEST(GOrchidraFileVaultTest, RemovesOnlyInsideAndPrunesEmptyFolders)
{
    const std::string base = FmTestMakeTempFolder("v");
    const std::string root = base + "/vault";
    GOrchidraFileVault vault(Spec(root));
    const std::string victim = MakeFile(base, "precious.otf");
    ASSERT_EQ(0, ::symlink(base.c_str(), (root + "/escape").c_str()));

    EXPECT_EQ(GFileSystem::kInvalidPath, vault.RemoveFile(Spec(victim)));
    EXPECT_EQ(GFileSystem::kInvalidPath, vault.RemoveFile(Spec(root + "/../precious.otf")));
    EXPECT_EQ(GFileSystem::kInvalidPath, vault.RemoveFile(Spec(root + "/escape/precious.otf")));
    EXPECT_TRUE(Exists(victim));

    const std::string folder = root + "/SA/l/TT/F/P/1/0";
    ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(Spec(folder), true));
    const std::string file = MakeFile(folder, "a.ttf");
    MakeFile(root + "/SA", "keep.txt");
    ASSERT_EQ(0u, vault.RemoveFile(Spec(file)));
    EXPECT_FALSE(Exists(file));
    EXPECT_FALSE(Exists(root + "/SA/l"));
    EXPECT_TRUE(Exists(root + "/SA/keep.txt"));

    const std::string top = MakeFile(root, "top.ttf");
    ASSERT_EQ(0u, vault.RemoveFile(Spec(top)));
    EXPECT_TRUE(Exists(root));
    EXPECT_NE(0u, vault.RemoveFile(Spec(root + "/missing.ttf")));
}

// The kernel resolves "link/.." through the link: with vault/link pointing
// to outside/deep, vault/link/../font.ttf is outside/font.ttf.
TEST(GOrchidraFileVaultTest, LinksAndParentStepsNeverCarryAFileOutOfTheVault)
{
    const std::string base = FmTestMakeTempFolder("v");
    const std::string root = base + "/vault";
    const std::string outside = base + "/outside";
    ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(Spec(outside + "/deep"), true));
    GOrchidraFileVault vault(Spec(root));
    ASSERT_EQ(0, ::symlink((outside + "/deep").c_str(), (root + "/link").c_str()));
    const std::string escaping = root + "/link/../font.ttf";

    EXPECT_FALSE(vault.IsPathSpecInVault(Spec(escaping)));
    const std::string src = MakeFile(base, "font.ttf");
    EXPECT_EQ(GFileSystem::kInvalidPath, vault.CopyFile(Spec(src), Spec(escaping)));
    EXPECT_EQ(GFileSystem::kInvalidPath, vault.MoveFile(Spec(src), Spec(escaping)));
    EXPECT_FALSE(Exists(outside + "/font.ttf"));
    EXPECT_TRUE(Exists(src));

    const std::string victim = MakeFile(outside, "victim.ttf");
    EXPECT_EQ(GFileSystem::kInvalidPath, vault.RemoveFile(Spec(root + "/link/../victim.ttf")));
    EXPECT_TRUE(Exists(victim));

    // A link that stays inside the vault is followed to where it leads.
    ASSERT_EQ(0u, GFileSystem::OSCreateDirectory(Spec(root + "/SA/l"), true));
    ASSERT_EQ(0, ::symlink((root + "/SA").c_str(), (root + "/alias").c_str()));
    ASSERT_EQ(0u, vault.CopyFile(Spec(src), Spec(root + "/alias/l/../l/font.ttf")));
    EXPECT_TRUE(Exists(root + "/SA/l/font.ttf"));

    // A file's check in one walk answers as the path's check and the
    // file's existence do together.
    ASSERT_EQ(0, ::symlink(victim.c_str(), (root + "/SA/l/outward.ttf").c_str()));
    ASSERT_EQ(0, ::symlink((root + "/SA/l/font.ttf").c_str(), (root + "/SA/l/inward.ttf").c_str()));
    ASSERT_EQ(0, ::symlink((root + "/gone.ttf").c_str(), (root + "/SA/l/dangling.ttf").c_str()));
    for (const std::string& path :
         {root + "/SA/l/font.ttf", root + "/alias/l/../l/font.ttf", root + "/SA/l/inward.ttf",
          root + "/SA/l/outward.ttf", root + "/SA/l/dangling.ttf", root + "/SA/l/missing.ttf", root + "/SA/l",
          root + "/link/../victim.ttf", root + "/SA/l/font.ttf/..", root, victim, std::string("SA/l/font.ttf")})
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(vault.IsPathSpecInVault(Spec(path)) && GFileSystem::OSDoesFileExist(Spec(path)),
                  vault.IsFileInVault(Spec(path)));
    }
    EXPECT_TRUE(vault.IsFileInVault(Spec(root + "/alias/l/../l/font.ttf")));
    EXPECT_FALSE(vault.IsFileInVault(Spec(root + "/SA/l/outward.ttf")));
}

namespace
{
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}


const char* const kKilledCopyPlace = "/SA/l/TT/Foundry/Font-Regular/1.0/7";
}  // namespace

// The child half of AKilledCopyNeverLeavesATornFontOrBlocksItsName: copies
// a font into the vault, removes it, copies it again, until killed.
TEST(GOrchidraFileVaultTest, DISABLED_CopiesIntoTheVaultUntilKilled)
{
    const char* root = std::getenv("FM_KILL_VAULT");
    const char* src = std::getenv("FM_KILL_SOURCE");
    ASSERT_TRUE(root != nullptr && src != nullptr);
    GOrchidraFileVault vault(Spec(root));
    const GFileSystemSpec dest(std::string(root) + kKilledCopyPlace + "/Font-Regular.ttf");
    FmChildReady();
    for (;;)
    {
        ASSERT_EQ(0u, vault.CopyFile(Spec(src), dest));
        ASSERT_EQ(0u, vault.RemoveFile(dest));
    }
}

TEST(GOrchidraFileVaultTest, AKilledCopyNeverLeavesATornFontOrBlocksItsName)
{
    const std::string base = FmTestMakeTempFolder("vault-kill");
    const std::string root = base + "/vault";
    GOrchidraFileVault vault(Spec(root));
    std::string font;
    for (int i = 0; font.size() < (256 << 10); ++i)
        font += "glyph " + std::to_string(i) + "\n";
    const std::string src = MakeFile(base, "Font-Regular.ttf", font);
    const std::string dest = root + kKilledCopyPlace + "/Font-Regular.ttf";
    std::mt19937 rng(7105);
    const unsigned rounds = FmKillRounds(100);
    for (unsigned round = 0; round < rounds; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        const FmChildOutcome outcome = FmRunChildAndKill("GOrchidraFileVaultTest.DISABLED_CopiesIntoTheVaultUntilKilled",
                                                         {"FM_KILL_VAULT=" + root, "FM_KILL_SOURCE=" + src}, 4000, rng);
        ASSERT_TRUE(outcome.bReady);
        if (Exists(dest))
        {
            ASSERT_EQ(font, ReadAll(dest));
            ASSERT_EQ(0u, vault.RemoveFile(Spec(dest)));
        }
        // The name is free again, whatever the killed copy left.
        ASSERT_EQ(0u, vault.CopyFile(Spec(src), Spec(dest)));
        EXPECT_EQ(font, ReadAll(dest));
        ASSERT_EQ(std::vector<std::string>{"Font-Regular.ttf"}, FmTestFolderNames(root + kKilledCopyPlace));
        ASSERT_EQ(0u, vault.RemoveFile(Spec(dest)));
    }
}

