/*
 * Checks a temporary folder that is made when its path is first asked for and removed by Cleanup
 * or with its owning object. GetFolderPath remembers the path it made, and Cleanup deletes the
 * folder and forgets the path, so the next GetFolderPath starts afresh. The tests follow that
 * cycle through normal use, a folder removed or replaced by others, and a temporary directory that
 * doesn't exist.
 */
#include "GAutoTempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "FmTestSandbox.h"
#include "GFileSystem.h"

namespace {

// Uses lstat, so a link to a folder doesn't pass. The mode must be exactly 0700 among the
// permission bits; the mask leaves out setuid, setgid and sticky.
bool IsPrivateFolderOfOurs(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid() &&
           (st.st_mode & 0777) == 0700;
}

} // namespace

TEST(GAutoTempFolderTest, MakesOnePrivateFolderBelowTheTemporaryFolderOnFirstUse)
{
    GFileSystemSpec tmp;
    ASSERT_EQ(0u, GFileSystem::OSGetTempDirectory(tmp));
    std::vector<GFileSystemSpec> before;
    ASSERT_EQ(0u, GFileSystem::GetFolderContents(tmp, false, before));
    {
        GScopedAutoTempFolder unused; // never asked: nothing on disk
    }
    std::vector<GFileSystemSpec> after;
    ASSERT_EQ(0u, GFileSystem::GetFolderContents(tmp, false, after));
    // Compares only the number of items, so nothing else may add to or remove from the temporary
    // folder between the two listings.
    EXPECT_EQ(before.size(), after.size());

    GScopedAutoTempFolder a, b;
    GFileSystemSpec first, again, other;
    ASSERT_EQ(0u, a.GetFolderPath(first));
    ASSERT_EQ(0u, a.GetFolderPath(again));
    ASSERT_EQ(0u, b.GetFolderPath(other));
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    EXPECT_TRUE(tmp.IsSubpath(first));
    EXPECT_TRUE(IsPrivateFolderOfOurs(first.GetFullPath()));
}

TEST(GAutoTempFolderTest, CleanupRemovesTheFolderWithItsContentAndForgetsIt)
{
    GFileSystemSpec first;
    {
        GScopedAutoTempFolder folder;
        ASSERT_EQ(0u, folder.GetFolderPath(first));
        ::mkdir((first.GetFullPath() + "/sub").c_str(), 0700);
        // The unnamed stream is destroyed at the end of the statement, which closes the file
        // before Cleanup runs.
        std::ofstream(first.GetFullPath() + "/sub/a.otf") << "font";
        std::ofstream(first.GetFullPath() + "/.hidden") << "x";
        ASSERT_EQ(0u, folder.Cleanup());
        EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(first));

        GFileSystemSpec second;
        ASSERT_EQ(0u, folder.GetFolderPath(second));
        EXPECT_NE(first.GetLastPathComponent(), second.GetLastPathComponent());
        // Carries the second path out of the block, so it can be checked after the destructor has
        // run without a Cleanup call.
        first = second;
    }
    EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(first)); // gone with the object
}

TEST(GAutoTempFolderTest, FolderRemovedFromOutsideIsReportedOnceAndForgotten)
{
    GScopedAutoTempFolder folder;
    GFileSystemSpec path;
    ASSERT_EQ(0u, folder.GetFolderPath(path));
    ASSERT_EQ(0, ::rmdir(path.GetFullPath().c_str()));
    GFileSystemSpec same;
    // The remembered path comes back with success though the folder is gone, so success here
    // doesn't prove the folder exists.
    ASSERT_EQ(0u, folder.GetFolderPath(same)); // not made again
    EXPECT_EQ(path, same);
    EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(same));
    EXPECT_EQ(GFileSystem::kDirectoryNotFound, folder.Cleanup());
    // The failed Cleanup above already dropped the path, so there is nothing left to remove and
    // this one succeeds.
    EXPECT_EQ(0u, folder.Cleanup());
}

TEST(GAutoTempFolderTest, MissingTemporaryFolderFailsWithoutAFolder)
{
    // Copied into a string because the pointer from getenv may not survive the setenv below.
    const std::string saved = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
    ::setenv("TMPDIR", (FmTestMakeTempFolder("gone") + "/missing").c_str(), 1);
    GScopedAutoTempFolder folder;
    GFileSystemSpec path("/x");
    // EXPECT, not ASSERT, until TMPDIR is restored: an ASSERT that fails would return early and
    // leave the changed value to later tests in this process.
    EXPECT_NE(0u, folder.GetFolderPath(path));
    // The spec came in as "/x", so this shows that failure clears the output.
    EXPECT_TRUE(path.GetFullPath().empty());
    ::setenv("TMPDIR", saved.c_str(), 1);
    EXPECT_EQ(0u, folder.GetFolderPath(path)); // tries again
    EXPECT_TRUE(GFileSystem::OSDoesDirectoryExist(path));
}

// A work folder found replaced by a link loses the link only.
TEST(GAutoTempFolderTest, CleanupNeverEmptiesWhatALinkInTheFolderPlacePointsTo)
{
    const std::string victim = FmTestMakeTempFolder("victim");
    std::ofstream(victim + "/precious") << "keep";
    GScopedAutoTempFolder folder;
    GFileSystemSpec work;
    ASSERT_EQ(0u, folder.GetFolderPath(work));
    // rmdir succeeds only on an empty folder, and nothing was put into this one. It frees the name
    // for the link.
    ASSERT_EQ(0, ::rmdir(work.GetFullPath().c_str()));
    ASSERT_EQ(0, ::symlink(victim.c_str(), work.GetFullPath().c_str()));
    EXPECT_EQ(0u, folder.Cleanup());
    EXPECT_FALSE(GFileSystem::OSIsSymbolicLink(work));
    EXPECT_EQ(std::vector<std::string>{"precious"}, FmTestFolderNames(victim));
}
