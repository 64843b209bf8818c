/*
 * Checks that a file is replaced as a whole or not at all: content goes into a temporary in the
 * target's folder and is renamed over the target on Commit. WriteFile does this in one call, while
 * Create, Write and Commit do it in steps, and an object destroyed before Commit discards its
 * temporary. Fault injection counts and fails single system calls in the test folder. Most checks
 * pair the target's content with a listing of the folder, so that a leftover temporary shows up.
 */
#include "GDurableFile.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>

#include "CoreErrorCodes.h"
#include "FmFaultInjection.h"
#include "FmTestSandbox.h"
#include "GFileSystem.h"

namespace
{
// A missing file reads as an empty string, so compare with non-empty content to prove that the
// file is there.
std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

TEST(GDurableFileTest, ReplacesTheTargetWholeAndLeavesNothingElse)
{
    const std::string folder = FmTestMakeTempFolder("durable");
    const GFileSystemSpec target(folder + "/settings.conf");
    ASSERT_EQ(0u, GDurableFile::WriteFile(target, std::string("first")));
    ASSERT_EQ(0u, GDurableFile::WriteFile(target, std::string("second, longer")));
    EXPECT_EQ("second, longer", ReadAll(target.GetFullPath()));
    struct stat st;
    ASSERT_EQ(0, ::stat(target.GetFullPath().c_str(), &st));
    // The mask covers setuid, setgid and sticky too, so the mode must be exactly 0600 with none of
    // them set.
    EXPECT_EQ(0600u, st.st_mode & 07777);
    EXPECT_EQ(std::vector<std::string>{"settings.conf"}, FmTestFolderNames(folder));

    EXPECT_EQ(GFileSystem::kFileOrDirectoryAlreadyExists,
              GDurableFile::WriteFile(target, std::string("third"), GDurableFile::kNoReplace));
    EXPECT_EQ("second, longer", ReadAll(target.GetFullPath()));
    EXPECT_EQ(GFileSystem::kDirectoryNotFound,
              GDurableFile::WriteFile(GFileSystemSpec(folder + "/missing/x"), std::string("x")));
    // Neither the refused replacement nor the missing parent folder may leave a temporary behind.
    EXPECT_EQ(std::vector<std::string>{"settings.conf"}, FmTestFolderNames(folder));

    // Only files and links give way; a link is replaced, not followed.
    ASSERT_EQ(0, ::mkfifo((folder + "/pipe").c_str(), 0600));
    ASSERT_EQ(0, ::mkdir((folder + "/sub").c_str(), 0700));
    std::ofstream(folder + "/elsewhere") << "pointed at";
    ASSERT_EQ(0, ::symlink("elsewhere", (folder + "/link").c_str()));
    EXPECT_EQ(GFileSystem::kInvalidPath, GDurableFile::WriteFile(GFileSystemSpec(folder + "/pipe"), std::string("x")));
    EXPECT_EQ(GFileSystem::kFileOrDirectoryAlreadyExists,
              GDurableFile::WriteFile(GFileSystemSpec(folder + "/sub"), std::string("x")));
    ASSERT_EQ(0u, GDurableFile::WriteFile(GFileSystemSpec(folder + "/link"), std::string("new")));
    // The link's old destination keeps its content, while the name "link" now leads to the new
    // bytes, so the rename took the place of the link itself.
    EXPECT_EQ("pointed at", ReadAll(folder + "/elsewhere"));
    EXPECT_EQ("new", ReadAll(folder + "/link"));
    struct stat pipe;
    // lstat reads the type without opening the pipe, which could block.
    ASSERT_EQ(0, ::lstat((folder + "/pipe").c_str(), &pipe));
    EXPECT_TRUE(S_ISFIFO(pipe.st_mode));
    // Clears the extra items, so the later listing can expect settings.conf alone. remove also
    // takes the folder "sub", as it is empty.
    for (const char* name : {"pipe", "sub", "elsewhere", "link"})
        ASSERT_EQ(0, ::remove((folder + "/" + name).c_str()));

    // A discarded file leaves the target and the folder as they were.
    {
        // Goes out of scope without a Commit, so the seven bytes written must vanish with the
        // temporary.
        GDurableFile file;
        ASSERT_EQ(0u, file.Create(target));
        ASSERT_EQ(0u, file.Write("partial", 7));
    }
    EXPECT_EQ("second, longer", ReadAll(target.GetFullPath()));
    EXPECT_EQ(std::vector<std::string>{"settings.conf"}, FmTestFolderNames(folder));
}

// Runs in two passes for each operation and error: a first write counts how many such calls are
// made, then the write is repeated once per call with just that call failing. This way the loop
// follows the number of calls by itself if the implementation changes.
TEST(GDurableFileTest, EveryInjectedFaultFailsTheWriteAndKeepsTheOldContent)
{
    const std::string folder = FmTestMakeTempFolder("durable-faults");
    const GFileSystemSpec target(folder + "/launch.conf");
    ASSERT_EQ(0u, GDurableFile::WriteFile(target, std::string("old")));
    const std::string big(300000, 'n'); // more than one write call's worth on some systems

    for (const unsigned op : {kFmFaultWrite, kFmFaultSync, kFmFaultRename})
    {
        for (const int error : {EIO, ENOSPC})
        {
            // Armed with call number 0, no call fails, as the successful write below shows; only
            // the count matters.
            FmFaultArm(op, 0, error, folder);
            ASSERT_EQ(0u, GDurableFile::WriteFile(target, big));
            const unsigned long calls = FmFaultDisarm();
            ASSERT_GT(calls, 0u);
            // Puts "old" back after the counting write, so that kept content and new content can
            // be told apart in the loop.
            ASSERT_EQ(0u, GDurableFile::WriteFile(target, std::string("old")));
            for (unsigned long n = 1; n <= calls; ++n)
            {
                SCOPED_TRACE("op " + std::to_string(op) + " errno " + std::to_string(error) + " call " +
                             std::to_string(n));
                TUInt32 err = 0;
                int osError = 0;
                {
                    FmScopedFault fault(op, n, error, folder);
                    err = GDurableFile::WriteFile(target, big, GDurableFile::kReplace, &osError);
                    // Without this, an error from some other cause could pass for the injected
                    // one. The block then ends the fault's scope before the checks and the
                    // restoring write.
                    ASSERT_TRUE(FmFaultFired());
                }
                EXPECT_NE(0u, err);
                // The OS's own reason, for the message that names it.
                EXPECT_EQ(error, osError);
                // Only the sync of the folder comes after the rename.
                const std::string now = ReadAll(target.GetFullPath());
                // An error therefore doesn't prove that the old content is still there: if the
                // folder's sync fails, the new file is already in place. After a failed write or
                // rename only "old" is accepted, and a mixture of both is accepted in no case.
                EXPECT_TRUE(now == "old" || (op == kFmFaultSync && now == big));
                EXPECT_EQ(std::vector<std::string>{"launch.conf"}, FmTestFolderNames(folder));
                if (error == ENOSPC && op == kFmFaultWrite)
                {
                    // Only a full disk during a write is tied to a specific code here; for the
                    // other combinations any non-zero result will do.
                    EXPECT_EQ(GFileSystem::kDirectoryFull, err);
                }
                // Restores the start for the next round, since a failed folder sync may have left
                // the big content.
                ASSERT_EQ(0u, GDurableFile::WriteFile(target, std::string("old")));
            }
        }
    }
}

TEST(GDurableFileTest, EachSyncModeSyncsOnlyWhereItSays)
{
    const std::string folder = FmTestMakeTempFolder("durable-sync-modes");
    const GFileSystemSpec target(folder + "/picker.html");
    struct SCase
    {
        const char* name;
        GDurableFile::ESync sync;
        bool targetExists;
        // The file's sync, then the folder's.
        unsigned long syncs;
    };
    // With kSyncWhenReplacing the count depends on the target: 0 for a new file, 2 when one is
    // replaced. kSyncDataOnly stays at 1 either way, and kSyncNever at 0 even when old content is
    // at stake.
    const SCase cases[] = {
        {"always, new file", GDurableFile::kSyncAlways, false, 2},
        {"when replacing, new file", GDurableFile::kSyncWhenReplacing, false, 0},
        {"when replacing, replaced file", GDurableFile::kSyncWhenReplacing, true, 2},
        {"never, replaced file", GDurableFile::kSyncNever, true, 0},
        {"data only, new file", GDurableFile::kSyncDataOnly, false, 1},
        {"data only, replaced file", GDurableFile::kSyncDataOnly, true, 1},
    };
    for (const SCase& c : cases)
    {
        ::remove(target.GetFullPath().c_str());
        // The target is removed before each case because the previous Commit left one. The old
        // file is written before counting starts, so its own syncs don't add to the result.
        if (c.targetExists)
        {
            ASSERT_EQ(0u, GDurableFile::WriteFile(target, std::string("old")));
        }
        FmFaultArm(kFmFaultSync, 0, EIO, folder);
        GDurableFile file;
        ASSERT_EQ(0u, file.Create(target)) << c.name;
        ASSERT_EQ(0u, file.Write("new page", 8)) << c.name;
        ASSERT_EQ(0u, file.Commit(GDurableFile::kReplace, c.sync)) << c.name;
        // Disarming returns the number of sync calls since arming, here those of Create, Write and
        // Commit together.
        EXPECT_EQ(c.syncs, FmFaultDisarm()) << c.name;
        EXPECT_EQ("new page", ReadAll(target.GetFullPath())) << c.name;
        EXPECT_EQ(std::vector<std::string>{"picker.html"}, FmTestFolderNames(folder)) << c.name;
    }
}

TEST(GDurableFileTest, StaleTemporariesGoAndLiveOnesStay)
{
    const std::string folder = FmTestMakeTempFolder("durable-stale");
    const GFileSystemSpec target(folder + "/Font.ttf");
    // What a killed writer leaves: a temporary nobody holds.
    const std::string stale = "._cvtmp-Font.ttf-0123456789abcdef";
    const std::string otherStale = "._cvtmp-Other.ttf-fedcba9876543210";
    for (const std::string& name : {stale, otherStale})
        std::ofstream(folder + "/" + name) << "torn";
    // Has the prefix but not the ending of 16 hex digits that the two stale names carry, so it
    // must be treated as a user's file and survive.
    std::ofstream(folder + "/._cvtmp-not-ours") << "user file";
    EXPECT_TRUE(GDurableFile::IsTemporaryName(stale));
    EXPECT_FALSE(GDurableFile::IsTemporaryName("._cvtmp-not-ours"));
    EXPECT_FALSE(GDurableFile::IsTemporaryName("Font.ttf"));

    GDurableFile live;
    ASSERT_EQ(0u, live.Create(target)); // takes the stale one of its own name
    // Still three: the stale Font.ttf temporary went, and the live one came in its place. The one
    // for Other.ttf stays, as Create clears only leftovers of its own target.
    ASSERT_EQ(3u, FmTestFolderNames(folder).size());
    EXPECT_EQ(0, ::access((folder + "/" + otherStale).c_str(), F_OK));
    EXPECT_NE(0, ::access((folder + "/" + stale).c_str(), F_OK));

    // Takes leftovers of any target in the folder, here the one for Other.ttf, but must pass over
    // the temporary that live still holds.
    ASSERT_EQ(0u, GDurableFile::RemoveStaleTemporaries(GFileSystemSpec(folder)));
    const std::vector<std::string> left = FmTestFolderNames(folder);
    ASSERT_EQ(2u, left.size()); // the live temporary and the user's file
    EXPECT_TRUE(GDurableFile::IsTemporaryName(left[1]) || GDurableFile::IsTemporaryName(left[0]));

    // Writing and committing after the sweep proves that the live temporary was not just listed
    // but still usable.
    ASSERT_EQ(0u, live.Write("done", 4));
    ASSERT_EQ(0u, live.Commit());
    EXPECT_EQ((std::vector<std::string>{"._cvtmp-not-ours", "Font.ttf"}), FmTestFolderNames(folder));
    // A folder that doesn't exist has nothing to sweep and counts as success.
    EXPECT_EQ(0u, GDurableFile::RemoveStaleTemporaries(GFileSystemSpec(folder + "/missing")));
}
