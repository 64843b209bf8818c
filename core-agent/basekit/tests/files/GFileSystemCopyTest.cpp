/*
 * Checks the copying of single files and of whole trees, including resource forks, modes, links
 * and extended attributes. The fixture builds a source tree that the tree tests copy to places
 * beside it, so source and copies can be compared afterwards. OSCopyFile takes a folder as its
 * destination and keeps the file's name, while OSCopyDirectory takes the name of the new folder
 * itself. Later tests stop a copy through its callback, deny it access, or let one write or sync
 * after another fail, and then look at both the error code and what was left on disk.
 */
#include "GFileSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "CoreErrorCodes.h"
#include "FmFaultInjection.h"
#include "FmTestSandbox.h"
#include "GErrorCodeRegistry.h"
#include "GAppleDoubleStore.h"
#include "GResFile.h"
#include <sys/xattr.h>

namespace {

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The steps use ASSERT, which returns from the function it stands in and so needs one that returns
// void. A failure here ends this helper, not the calling test.
void WriteFork(const std::string& path, const std::string& fork)
{
    GResFile file;
    ASSERT_EQ(0u, file.Open(GFileSystemSpec(path), GFile::eWrite));
    ASSERT_EQ(0u, file.Write(std::vector<TByte>(fork.begin(), fork.end())));
    ASSERT_EQ(0u, file.Close());
}

// Returns the fork's text, so a failed read is noted with EXPECT and the caller goes on with
// whatever was read.
std::string ReadFork(const std::string& path)
{
    std::vector<TByte> fork;
    EXPECT_EQ(0u, GResFile::Read(GFileSystemSpec(path), fork)) << path;
    return std::string(fork.begin(), fork.end());
}

bool Exists(const std::string& path)
{
    struct stat st;
    // lstat does not follow links, so a link counts as existing even when its target does not.
    return ::lstat(path.c_str(), &st) == 0;
}

// Counts the stop callback's calls and answers true from call nStopAt on.
struct SStopper
{
    // The order of the two fields matters, as tests fill them by position: SStopper{0, 4} has had
    // no calls yet and stops at the fourth.
    int nCalls = 0;
    int nStopAt = 0; // 0: never stop

    // Being static, it can be passed as a plain function pointer; the object to count in comes
    // back through the context pointer.
    static bool Ask(void* pContext)
    {
        auto* pSelf = static_cast<SStopper*>(pContext);
        ++pSelf->nCalls;
        // Stays true once the limit is reached, so a copy that asked again after a stop would get
        // the same answer, and the extra call would show in nCalls.
        return pSelf->nStopAt != 0 && pSelf->nCalls >= pSelf->nStopAt;
    }
};

class GFileSystemCopyTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mRoot = FmTestMakeTempFolder("copy");
        // The modes 0750 and 0640 stand out from the 0755 of the other folders and the usual mode
        // of a new file, so a copy that ignored the source's modes would be noticed.
        mSrc = mRoot + "/src";
        // src: a.otf (with fork), b.ttf, .hidden, sub/c.otf, sub/deep/d.otf, link -> a.otf
        ::mkdir(mSrc.c_str(), 0755);
        ::mkdir((mSrc + "/sub").c_str(), 0750);
        ::mkdir((mSrc + "/sub/deep").c_str(), 0755);
        WriteText(mSrc + "/a.otf", "font a");
        WriteFork(mSrc + "/a.otf", "fork of a");
        WriteText(mSrc + "/b.ttf", "font b");
        WriteText(mSrc + "/.hidden", "hidden");
        WriteText(mSrc + "/sub/c.otf", "font c");
        WriteText(mSrc + "/sub/deep/d.otf", "font d");
        ::chmod((mSrc + "/b.ttf").c_str(), 0640);
        ::symlink("a.otf", (mSrc + "/link").c_str());
    }

    std::string mRoot;
    std::string mSrc;
};

bool IsRoot()
{
    // The effective user counts here, because it decides whether the kernel enforces permission
    // bits.
    return ::geteuid() == 0;
}

// An unreadable file ends a tree copy and a file copy with kFileIsLocked.
bool AccessDeniedEndsTheCopies(const std::string& root)
{
    // Must run as a user other than root and on a folder that user may write. It is called either
    // with the fixture's folder or with the one made for the child process, so it takes its root
    // as an argument.
    const std::string src = root + "/locked-src";
    ::mkdir(src.c_str(), 0700);
    WriteText(src + "/a.otf", "font a");
    WriteText(src + "/c.otf", "font c");
    ::chmod((src + "/c.otf").c_str(), 0000);
    const bool bTree = GFileSystem::OSCopyDirectory(GFileSystemSpec(src), GFileSystemSpec(root + "/locked-dst"),
                                                    nullptr, nullptr) == GFileSystem::kFileIsLocked;
    // The destination "locked-one" is a folder, so a file left by the failed copy would be found
    // at locked-one/c.otf, which is what the next check looks for.
    const bool bFile = GFileSystem::OSCopyFile(GFileSystemSpec(src + "/c.otf"),
                                               GFileSystemSpec(root + "/locked-one")) == GFileSystem::kFileIsLocked;
    const bool bNoCopy = !Exists(root + "/locked-one/c.otf");
    ::chmod((src + "/c.otf").c_str(), 0600);
    // Where this runs in a child process, a failed EXPECT there would not reach the parent's
    // results. The three outcomes therefore go to stderr, to show which of them failed.
    std::fprintf(stderr, "tree %d file %d no copy %d\n", bTree, bFile, bNoCopy);
    return bTree && bFile && bNoCopy;
}

// Exit code of the unprivileged run: 0 passed, 1 failed, 2 root could not be
// given up here (a container without the capability), so nothing was shown.
int AccessDeniedAsUnprivilegedUser()
{
    const uid_t nobody = 65534;
    char folder[] = "/tmp/fmtest-denied-XXXXXX";
    if (::mkdtemp(folder) == nullptr)
        return 1;
    // The order is fixed: the folder changes hands and the groups go while the process is still
    // root, and the user id goes last, since without root the earlier calls would be refused.
    // Setting the real, effective and saved ids together leaves no way back to root.
    if (::chown(folder, nobody, nobody) != 0 || ::setgroups(0, nullptr) != 0 ||
        ::setresgid(nobody, nobody, nobody) != 0 || ::setresuid(nobody, nobody, nobody) != 0) {
        ::rmdir(folder);
        return 2;
    }
    const bool bOK = AccessDeniedEndsTheCopies(folder);
    // With an error code object remove_all reports trouble instead of throwing, so a failed
    // clean-up does not change the exit code.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return bOK ? 0 : 1;
}

bool PassedOrCouldNotDropRoot(int status)
{
    // A child ended by a signal has no exit code and counts as failed.
    return WIFEXITED(status) && (WEXITSTATUS(status) == 0 || WEXITSTATUS(status) == 2);
}

} // namespace

TEST_F(GFileSystemCopyTest, CopiesAFileIntoAFolderWithItsForkAndMode)
{
    // Neither "new" nor "deeper" exists, so the copy of a single file must make the missing
    // folders itself.
    const std::string dst = mRoot + "/new/deeper";
    ASSERT_EQ(0u, GFileSystem::OSCopyFile(GFileSystemSpec(mSrc + "/a.otf"), GFileSystemSpec(dst)));
    EXPECT_EQ("font a", ReadText(dst + "/a.otf"));
    EXPECT_EQ("fork of a", ReadFork(dst + "/a.otf"));

    ASSERT_EQ(0u, GFileSystem::OSCopyFile(GFileSystemSpec(mSrc + "/b.ttf"), GFileSystemSpec(dst)));
    struct stat st;
    ASSERT_EQ(0, ::stat((dst + "/b.ttf").c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 0777);

    // Never over an existing item; both files stay as they were.
    WriteText(mRoot + "/other.otf", "other");
    ::mkdir((mRoot + "/into").c_str(), 0700);
    WriteText(mRoot + "/into/other.otf", "kept");
    // The collision is with into/other.otf, the name the source would get inside the destination
    // folder; that the folder itself exists is no obstacle.
    EXPECT_EQ(GFileSystem::kFileOrDirectoryAlreadyExists,
              GFileSystem::OSCopyFile(GFileSystemSpec(mRoot + "/other.otf"), GFileSystemSpec(mRoot + "/into")));
    EXPECT_EQ("kept", ReadText(mRoot + "/into/other.otf"));
    EXPECT_EQ("other", ReadText(mRoot + "/other.otf"));
    // A folder is no file.
    EXPECT_EQ(GFileSystem::kFileNotFound,
              GFileSystem::OSCopyFile(GFileSystemSpec(mSrc + "/sub"), GFileSystemSpec(mRoot + "/into")));
    EXPECT_EQ(GFileSystem::kFileNotFound,
              GFileSystem::OSCopyFile(GFileSystemSpec(mSrc + "/missing"), GFileSystemSpec(dst)));
}

TEST_F(GFileSystemCopyTest, CopiesTheTreeContentIntoTheNewFolder)
{
    const std::string dst = mRoot + "/dst";
    SStopper stopper;
    ASSERT_EQ(0u, GFileSystem::OSCopyDirectory(GFileSystemSpec(mSrc), GFileSystemSpec(dst), &SStopper::Ask,
                                               &stopper));
    // The content goes straight into dst, without a level named after the source.
    EXPECT_FALSE(Exists(dst + "/src"));
    EXPECT_EQ("font a", ReadText(dst + "/a.otf"));
    EXPECT_EQ("fork of a", ReadFork(dst + "/a.otf"));
    EXPECT_EQ("hidden", ReadText(dst + "/.hidden"));
    EXPECT_EQ("font c", ReadText(dst + "/sub/c.otf"));
    EXPECT_EQ("font d", ReadText(dst + "/sub/deep/d.otf"));

    char target[64] = {0};
    // readlink writes no terminating zero. The zeroed buffer and the size one smaller supply it,
    // and 5 is the length of "a.otf".
    ASSERT_EQ(5, ::readlink((dst + "/link").c_str(), target, sizeof(target) - 1));
    EXPECT_STREQ("a.otf", target); // a link stays a link

    struct stat st;
    ASSERT_EQ(0, ::stat((dst + "/sub").c_str(), &st));
    EXPECT_EQ(0750u, st.st_mode & 0777);
    ASSERT_EQ(0, ::stat((dst + "/b.ttf").c_str(), &st));
    EXPECT_EQ(0640u, st.st_mode & 0777);

    // Asked once per item: 3 folders, 5 files and the link.
    EXPECT_EQ(9, stopper.nCalls);

    // Without a callback the copy runs all the same.
    ASSERT_EQ(0u, GFileSystem::OSCopyDirectory(GFileSystemSpec(mSrc), GFileSystemSpec(mRoot + "/dst2"),
                                               nullptr, nullptr));
    EXPECT_EQ("fork of a", ReadFork(mRoot + "/dst2/a.otf"));
}

TEST_F(GFileSystemCopyTest, CarriesAttributesAndTheFoldersOwnSidecar)
{
    // Sixteen bytes with a non-zero one at the very end, so a value cut short on the way would not
    // compare equal.
    const std::vector<TByte> info = {'f', 'l', 'd', 'r', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    ASSERT_EQ(0u, GAppleDoubleStore::WriteFinderInfo(GFileSystemSpec(mSrc), info));
    // Not every file system takes user attributes, so the result is kept and decides later whether
    // they can be checked.
    const bool bXattrs = ::setxattr((mSrc + "/b.ttf").c_str(), "user.corvanta.test", "v1", 2, 0) == 0;

    const std::string dst = mRoot + "/dst";
    ASSERT_EQ(0u, GFileSystem::OSCopyDirectory(GFileSystemSpec(mSrc), GFileSystemSpec(dst), nullptr, nullptr));
    std::vector<TByte> copied;
    ASSERT_EQ(0u, GAppleDoubleStore::ReadFinderInfo(GFileSystemSpec(dst), copied));
    EXPECT_EQ(info, copied);
    // A sidecar may stand beside a.otf but never without it.
    EXPECT_FALSE(Exists(dst + "/._a.otf") && !Exists(dst + "/a.otf"));

    ASSERT_EQ(0u, GFileSystem::OSCopyFile(GFileSystemSpec(mSrc + "/b.ttf"), GFileSystemSpec(mRoot + "/single")));
    // The skip comes after the Finder info and both copies have been checked, so these are tested
    // on all file systems.
    if (!bXattrs)
        GTEST_SKIP() << "this file system holds no user attributes";
    for (const std::string& copy : {dst + "/b.ttf", mRoot + "/single/b.ttf"}) {
        // The value is stored as two bytes without a terminator; the zeroed buffer lets it be
        // compared as a string.
        char value[8] = {0};
        EXPECT_EQ(2, ::getxattr(copy.c_str(), "user.corvanta.test", value, sizeof(value))) << copy;
        EXPECT_STREQ("v1", value);
    }
}

TEST_F(GFileSystemCopyTest, RefusesExistingDestinationsMissingSourcesAndItsOwnSubtree)
{
    ::mkdir((mRoot + "/exists").c_str(), 0700);
    WriteText(mRoot + "/file", "x");
    // OSCopyDirectory makes the destination itself, so an empty folder of that name is refused
    // just as a file is. Nothing is merged into it.
    EXPECT_EQ(GFileSystem::kFileOrDirectoryAlreadyExists,
              GFileSystem::OSCopyDirectory(GFileSystemSpec(mSrc), GFileSystemSpec(mRoot + "/exists"), nullptr, nullptr));
    EXPECT_EQ(GFileSystem::kFileOrDirectoryAlreadyExists,
              GFileSystem::OSCopyDirectory(GFileSystemSpec(mSrc), GFileSystemSpec(mRoot + "/file"), nullptr, nullptr));
    EXPECT_EQ(GFileSystem::kDirectoryNotFound,
              GFileSystem::OSCopyDirectory(GFileSystemSpec(mRoot + "/none"), GFileSystemSpec(mRoot + "/d"), nullptr,
                                           nullptr));
    // A copy into its own source would meet its own output while walking the tree. It is refused
    // before the folder is made, as the next check shows.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              GFileSystem::OSCopyDirectory(GFileSystemSpec(mSrc), GFileSystemSpec(mSrc + "/sub/copy"), nullptr,
                                           nullptr));
    EXPECT_FALSE(Exists(mSrc + "/sub/copy"));

    // A destination whose parent is missing fails and says so.
    EXPECT_EQ(CoreErrorCodes::kError,
              GFileSystem::OSCopyDirectory(GFileSystemSpec(mSrc), GFileSystemSpec(mRoot + "/no/parent"), nullptr,
                                           nullptr));
}

TEST_F(GFileSystemCopyTest, StopCallbackInterruptsTheTreeCopy)
{
    // Stopped at the first question: nothing is copied.
    SStopper first{0, 1};
    EXPECT_EQ(CoreErrorCodes::kStopped, GFileSystem::OSCopyDirectory(GFileSystemSpec(mSrc),
                                                                     GFileSystemSpec(mRoot + "/d1"),
                                                                     &SStopper::Ask, &first));
    // The question comes before the item is made, and the first item is the destination folder
    // itself, so even that is missing.
    EXPECT_EQ(1, first.nCalls);
    EXPECT_FALSE(Exists(mRoot + "/d1"));

    // Stopped at the fourth: what was copied stays, the rest never starts.
    SStopper fourth{0, 4};
    EXPECT_EQ(CoreErrorCodes::kStopped, GFileSystem::OSCopyDirectory(GFileSystemSpec(mSrc),
                                                                     GFileSystemSpec(mRoot + "/d4"),
                                                                     &SStopper::Ask, &fourth));
    // Exactly four calls: after the answer to stop, the copy must not ask about further items.
    EXPECT_EQ(4, fourth.nCalls);
    // Sorted order: the folder, .hidden, a.otf (with its fork), then b.ttf is refused.
    EXPECT_EQ("hidden", ReadText(mRoot + "/d4/.hidden"));
    EXPECT_EQ("fork of a", ReadFork(mRoot + "/d4/a.otf"));
    EXPECT_FALSE(Exists(mRoot + "/d4/b.ttf"));
    EXPECT_FALSE(Exists(mRoot + "/d4/sub"));
}

TEST_F(GFileSystemCopyTest, StopIsHonouredWithinALargeFile)
{
    const std::string big = mRoot + "/big";
    ::mkdir(big.c_str(), 0700);
    // 5 MiB is more than the copy moves in one piece, so there is at least one question between
    // two pieces.
    WriteText(big + "/large.otf", std::string(5 << 20, 'x'));
    // Calls: the folder, the file's start, then between its pieces.
    SStopper stopper{0, 3};
    EXPECT_EQ(CoreErrorCodes::kStopped, GFileSystem::OSCopyDirectory(GFileSystemSpec(big),
                                                                     GFileSystemSpec(mRoot + "/bigcopy"),
                                                                     &SStopper::Ask, &stopper));
    // The third question falls inside the only file, so the stop cannot have come from moving on
    // to another item.
    EXPECT_EQ(3, stopper.nCalls);
    // No half file is left that would look like a whole one.
    EXPECT_TRUE(Exists(mRoot + "/bigcopy"));
    EXPECT_FALSE(Exists(mRoot + "/bigcopy/large.otf"));
}

TEST_F(GFileSystemCopyTest, FailuresInsideTheTreeAreReported)
{
    // An item that cannot be copied does not make the copy look complete.
    ASSERT_EQ(0, ::mkfifo((mSrc + "/sub/pipe").c_str(), 0600));
    // The pipe lies one folder down, so its error has to travel up through the recursion to the
    // caller.
    EXPECT_EQ(CoreErrorCodes::kNotSupported,
              GFileSystem::OSCopyDirectory(GFileSystemSpec(mSrc), GFileSystemSpec(mRoot + "/dst"), nullptr, nullptr));
    EXPECT_EQ("font d", ReadText(mRoot + "/dst/sub/deep/d.otf")); // the rest was copied
    ::unlink((mSrc + "/sub/pipe").c_str());

    // An ordinary user can be denied access in this very process, and the part for root is not
    // needed.
    if (!IsRoot()) {
        EXPECT_TRUE(AccessDeniedEndsTheCopies(mRoot));
        return;
    }
    // Root is never denied: a fresh process gives up root first, in a folder
    // of its own that the unprivileged user may write.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // std::exit turns the returned number into the child's exit status, which the predicate reads.
    // Root is given up in the child alone; this process keeps it for the tests that follow. In the
    // threadsafe style the child runs the test from its start up to here, so the fixture is built
    // there too.
    EXPECT_EXIT(std::exit(AccessDeniedAsUnprivilegedUser()), PassedOrCouldNotDropRoot, "");
}

TEST_F(GFileSystemCopyTest, EveryFailedWriteFailsTheCopyAndTheSourceStays)
{
    const std::string big(3 << 20, 'z'); // more than one piece of the copy
    WriteText(mSrc + "/sub/big.otf", big);
    const std::string into = mRoot + "/into";
    ::mkdir(into.c_str(), 0700);
    for (const int error : {EIO, ENOSPC})
    {
        const std::string tree = into + "/tree";
        // A first run with call number 0 fails nothing and only counts the writes below "into".
        // The loop then repeats the copy once per write, with call 1 failing, then call 2, up to
        // the last.
        FmFaultArm(kFmFaultWrite, 0, error, into);
        ASSERT_EQ(0u, GFileSystem::OSCopyDirectory(GFileSystemSpec(mSrc), GFileSystemSpec(tree), nullptr, nullptr));
        const unsigned long calls = FmFaultDisarm();
        // With a count of 0 the loop would have no rounds and the test would pass without having
        // tried anything.
        ASSERT_GT(calls, 0u);
        // The tree has to go after every run, because an existing destination is refused and that
        // refusal would hide the injected error.
        std::filesystem::remove_all(tree);
        for (unsigned long n = 1; n <= calls; ++n)
        {
            SCOPED_TRACE("errno " + std::to_string(error) + " call " + std::to_string(n));
            TUInt32 err = 0;
            {
                // The inner block ends the fault right after the copy, so the checks and the
                // clean-up run undisturbed.
                FmScopedFault fault(kFmFaultWrite, n, error, into);
                err = GFileSystem::OSCopyDirectory(GFileSystemSpec(mSrc), GFileSystemSpec(tree), nullptr, nullptr);
            }
            EXPECT_NE(0u, err);
            std::filesystem::remove_all(tree);
        }
        // A single file copied into a folder: reported, and no torn file left.
        FmFaultArm(kFmFaultAll, 0, error, into);
        ASSERT_EQ(0u, GFileSystem::OSCopyFile(GFileSystemSpec(mSrc + "/sub/big.otf"), GFileSystemSpec(into)));
        const unsigned long fileCalls = FmFaultDisarm();
        ::unlink((into + "/big.otf").c_str());
        for (unsigned long n = 1; n <= fileCalls; ++n)
        {
            SCOPED_TRACE("file copy, errno " + std::to_string(error) + " call " + std::to_string(n));
            TUInt32 err = 0;
            {
                FmScopedFault fault(kFmFaultAll, n, error, into);
                // With ENOSPC two codes are accepted, because which of them comes back depends on
                // the step that failed.
                err = GFileSystem::OSCopyFile(GFileSystemSpec(mSrc + "/sub/big.otf"), GFileSystemSpec(into));
            }
            // Said as what the disk did, never as a bare error.
            if (error == EIO)
                EXPECT_EQ(GFileSystem::kIOError, err) << GetNameForErrorCode(err);
            else
                EXPECT_TRUE(err == GFileSystem::kDiskFull || err == GFileSystem::kDirectoryFull)
                    << GetNameForErrorCode(err);
            // Only the folder's sync comes after the rename: then it is whole.
            if (std::filesystem::exists(into + "/big.otf"))
            {
                // In this case the copy has reported an error although the file is there, so it
                // must at least be complete, all 3 MiB of it.
                EXPECT_EQ(big, ReadText(into + "/big.otf"));
            }
            ::unlink((into + "/big.otf").c_str());
            // The folder must be empty once the file's final name is removed, which also catches a
            // temporary file left under another name.
            EXPECT_TRUE(std::filesystem::is_empty(into));
        }
    }
    // After all the failed rounds the source must be unchanged, both data and fork.
    EXPECT_EQ(big, ReadText(mSrc + "/sub/big.otf"));
    EXPECT_EQ("font a", ReadText(mSrc + "/a.otf"));
    EXPECT_EQ("fork of a", ReadFork(mSrc + "/a.otf"));
}

TEST_F(GFileSystemCopyTest, AFailedSyncOfCopiedFilesSaysWhatTheDiskDid)
{
    const std::string into = mRoot + "/synced";
    ::mkdir(into.c_str(), 0700);
    WriteText(into + "/a.otf", "font a");
    WriteText(into + "/b.otf", "font b");
    // Two files and the folder holding them make three syncs, so n = 1 and 2 fail on a file and n
    // = 3 on the folder.
    const std::vector<GFileSystemSpec> paths = {GFileSystemSpec(into + "/a.otf"), GFileSystemSpec(into + "/b.otf"),
                                                GFileSystemSpec(into)};
    // A full disk and an exhausted quota give the same code here, while an I/O error keeps its
    // own.
    const struct
    {
        int error;
        TUInt32 code;
    } cases[] = {
        {EIO, GFileSystem::kIOError}, {ENOSPC, GFileSystem::kDirectoryFull}, {EDQUOT, GFileSystem::kDirectoryFull}};
    for (const auto& c : cases)
    {
        for (unsigned long n = 1; n <= paths.size(); ++n)
        {
            SCOPED_TRACE("errno " + std::to_string(c.error) + " sync " + std::to_string(n));
            FmScopedFault fault(kFmFaultSync, n, c.error, into);
            const TUInt32 err = GFileSystem::OSSyncPaths(paths);
            EXPECT_EQ(c.code, err) << GetNameForErrorCode(err);
            // Confirms that the n-th sync really took place; without it, a path that was passed
            // over could not be told from an error that came from elsewhere.
            EXPECT_TRUE(FmFaultFired());
        }
    }
    // With no fault set the same paths sync without error, so the failures above came from the
    // faults and not from the list.
    EXPECT_EQ(0u, GFileSystem::OSSyncPaths(paths));
}
