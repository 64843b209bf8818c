/*
 * Runs the static calls of GFileSystem against real files and checks both the code returned and
 * what is left on disk. A test builds a small tree with POSIX calls below the folder SetUp
 * obtained, makes its calls, then looks at the result, mostly through Exists, which asks the
 * kernel and not the class under test. Walks report into a GRecordingCallback, whose list of
 * relative paths is compared with the tree. Sidecars, the "._name" files beside a file or folder,
 * come mostly from GAppleDoubleStore, so the tests also fix how both classes agree on them. Setup
 * steps that later lines rely on use ASSERT, so a broken tree ends the test early.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <latch>
#include <thread>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GAppleDoubleStore.h"
#include "GFileSystem.h"

namespace {

// Replaces whatever the file held. The stream creates the file but no folders, so the parent has
// to be made first.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

bool Exists(const std::string& path)
{
    struct stat st;
    // lstat looks at the link itself, so a dangling link counts as existing. With stat, a check
    // that such a link was deleted would pass even while the link still stood there.
    return ::lstat(path.c_str(), &st) == 0;
}

std::vector<TByte> Bytes(const std::string& s)
{
    return std::vector<TByte>(s.begin(), s.end());
}

// Records what a walk reports, as paths relative to the walk's root.
class GRecordingCallback : public GEnumFolderContentsCallback
{
public:
    // The root must be spelled as the walk will spell it and without a trailing slash, because Rel
    // cuts it off by length.
    explicit GRecordingCallback(const std::string& root) : mRoot(root) {}
    bool OnFileFound(const GFileSystemSpec& fsFile) override
    {
        mEvents.push_back("F " + Rel(fsFile));
        // False tells the walk to stop. The file is recorded and counted first, so with
        // mStopAtFile at 3 the third file is still in the list.
        return ++mFiles != mStopAtFile;
    }
    bool OnFolderFound(const GFileSystemSpec& fsFolder, bool& bSkip) override
    {
        mEvents.push_back("D " + Rel(fsFolder));
        // Skipping only prevents the descent: the folder's own event is already recorded. The
        // comparison uses the relative form, so "." skips the start folder itself.
        bSkip = Rel(fsFolder) == mSkip;
        // A folder never cancels the walk here; only the file count can.
        return true;
    }
    std::string Rel(const GFileSystemSpec& spec) const
    {
        const std::string p = spec.GetFullPath();
        // The extra 1 drops the slash after the root: with root "/t/w", the path "/t/w/sub/f" is
        // cut at 5 and gives "sub/f". The root itself has no such slash and becomes ".".
        return p == mRoot ? "." : p.substr(mRoot.size() + 1);
    }
    std::vector<std::string> mEvents;
    // No tree in these tests has an entry of this name, so nothing is skipped unless a test sets
    // it.
    std::string mSkip = "-";
    int mFiles = 0;
    // The count is raised before it is compared and so starts at 1; -1 is never met and the walk
    // runs to its end.
    int mStopAtFile = -1;

private:
    std::string mRoot;
};

// P, S and MakeDir take paths relative to mRoot and are usable once SetUp has run.
class GFileSystemTest : public ::testing::Test
{
protected:
    void SetUp() override { mRoot = FmTestMakeTempFolder("gfs"); }
    std::string P(const std::string& rel) const { return mRoot + "/" + rel; }
    GFileSystemSpec S(const std::string& rel) const { return GFileSystemSpec(P(rel)); }
    // mkdir makes one level and fails on a name already taken, so parents are made first and a
    // name used again in a loop must be removed in between. The ASSERT leaves only this helper;
    // the test itself goes on after a failure.
    void MakeDir(const std::string& rel) const { ASSERT_EQ(0, ::mkdir(P(rel).c_str(), 0700)); }
    std::string mRoot;
};

TEST_F(GFileSystemTest, ReplaceIllegalFilenameChars)
{
    // One underscore stands for one replaced character, so the length stays the same. Dots are
    // replaced at the start and the end but kept inside, as in "a.b", and bytes of UTF-8 letters
    // pass unchanged. The case with a zero byte gives its length, since a string built from the
    // bare literal would end after "a".
    const struct
    {
        std::string in;
        std::string out;
    } cases[] = {
        {".hidden.", "_hidden_"},
        {"a:b/c", "a_b_c"},
        {"a\tb", "a_b"},
        {std::string("a\0b", 3), "a_b"},
        {"a.b", "a.b"},
        {"", ""},
        {"x\"[]=;,()<>|?*\\", "x______________"},
        {"\xC3\xA4.otf", "\xC3\xA4.otf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.out, GFileSystem::ReplaceIllegalFilenameChars(c.in)) << c.in;
}

TEST_F(GFileSystemTest, ExistenceFollowsLinksAndRefusesDanglingOnes)
{
    MakeDir("dir");
    WriteText(P("file"), "x");
    ASSERT_EQ(0, ::symlink(P("dir").c_str(), P("linkdir").c_str()));
    // "gone" is never made, so following this link fails. It is then neither a file nor a folder,
    // although lstat would find it.
    ASSERT_EQ(0, ::symlink(P("gone").c_str(), P("dangling").c_str()));
    EXPECT_TRUE(GFileSystem::OSDoesDirectoryExist(S("dir")));
    EXPECT_FALSE(GFileSystem::OSDoesFileExist(S("dir")));
    EXPECT_TRUE(GFileSystem::OSDoesDirectoryExist(S("linkdir")));
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(S("file")));
    EXPECT_FALSE(GFileSystem::OSDoesFileExist(S("dangling")));
    EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(S("dangling")));
    // A default-made spec names neither a file nor a folder.
    EXPECT_FALSE(GFileSystem::OSDoesFileExist(GFileSystemSpec()));
    EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(GFileSystemSpec()));
    // The stream creates files without execute bits, so the answer changes only after the chmod
    // below.
    EXPECT_FALSE(GFileSystem::OSIsExecutableFile(S("file")));
    ASSERT_EQ(0, ::chmod(P("file").c_str(), 0700));
    EXPECT_TRUE(GFileSystem::OSIsExecutableFile(S("file")));
    // MakeDir gave the folder mode 0700, so its execute bit is set; being a folder is what rules
    // it out.
    EXPECT_FALSE(GFileSystem::OSIsExecutableFile(S("dir")));
    TUInt64 size = 0;
    // A folder has no size to report here; it is answered as if no file stood at the path.
    EXPECT_EQ(GFileSystem::kFileNotFound, GFileSystem::OSGetFileSize(S("dir"), size));
}

TEST_F(GFileSystemTest, FlatWalkReportsEntriesHidesSidecarsAndNeverEnters)
{
    WriteText(P("a"), "1");
    WriteText(P("b"), "2");
    MakeDir("c");
    // Bait for a walk that descends: it would add "F c/inner" and make the count below 5.
    WriteText(P("c/inner"), "3");
    ASSERT_EQ(0u, GAppleDoubleStore::WriteResourceFork(S("a"), Bytes("fork")));
    // Proves the sidecar is on disk. Without this, its absence from the events would not show that
    // the walk hides it.
    ASSERT_TRUE(Exists(P("._a")));
    GRecordingCallback cb(mRoot);
    ASSERT_EQ(0u, GFileSystem::OSEnumFolderContents(GFileSystemSpec(mRoot), cb, false));
    // The four are ".", "a", "b" and "c".
    ASSERT_EQ(4u, cb.mEvents.size());
    EXPECT_EQ("D .", cb.mEvents[0]);
    // The start folder is known to come first, but the order within a folder is up to the file
    // system, so the rest is sorted before comparing.
    std::vector<std::string> rest(cb.mEvents.begin() + 1, cb.mEvents.end());
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ((std::vector<std::string>{"D c", "F a", "F b"}), rest);
}

TEST_F(GFileSystemTest, RecursiveWalkIsPreOrderAndHonoursSkip)
{
    MakeDir("c");
    MakeDir("c/d");
    WriteText(P("c/d/x"), "1");
    WriteText(P("c/y"), "2");
    MakeDir("e");
    WriteText(P("e/z"), "3");
    WriteText(P("e/._z"), "sidecar");
    {
        GRecordingCallback cb(mRoot);
        ASSERT_EQ(0u, GFileSystem::OSEnumFolderContents(GFileSystemSpec(mRoot), cb, true));
        // Counted are ".", "c", "c/d", "c/d/x", "c/y", "e" and "e/z". The count matters for the
        // order checks below: a missing child would be found at end(), which still lies after its
        // parent.
        EXPECT_EQ(7u, cb.mEvents.size());
        // Gives the position of an event, so the comparisons below say that a folder is reported
        // before what it holds. Siblings are not compared, as their order is not fixed.
        auto at = [&](const std::string& e) { return std::find(cb.mEvents.begin(), cb.mEvents.end(), e); };
        EXPECT_LT(at("D c"), at("D c/d"));
        EXPECT_LT(at("D c/d"), at("F c/d/x"));
        EXPECT_LT(at("D e"), at("F e/z"));
        EXPECT_EQ(cb.mEvents.end(), at("F e/._z"));
    }
    {
        GRecordingCallback cb(mRoot);
        cb.mSkip = "c";
        ASSERT_EQ(0u, GFileSystem::OSEnumFolderContents(GFileSystemSpec(mRoot), cb, true));
        EXPECT_EQ(4u, cb.mEvents.size()); // ., c, e, e/z
    }
    {
        GRecordingCallback cb(mRoot);
        cb.mSkip = ".";
        ASSERT_EQ(0u, GFileSystem::OSEnumFolderContents(GFileSystemSpec(mRoot), cb, true));
        // Skipping the start folder leaves its own event as the only one, and the walk still
        // returns 0, not the code for a canceled one.
        EXPECT_EQ((std::vector<std::string>{"D ."}), cb.mEvents);
    }
}

TEST_F(GFileSystemTest, StopFromDeepInsideEndsTheWholeWalk)
{
    MakeDir("sub");
    for (int i = 0; i < 5; ++i)
        WriteText(P("sub/f" + std::to_string(i)), "x");
    WriteText(P("top"), "x");
    GRecordingCallback cb(mRoot);
    // Whether "top" is met before or after "sub", the third file lies inside "sub": "top" can use
    // up only one of the first two places. The stop therefore has to travel up out of the nested
    // folder.
    cb.mStopAtFile = 3;
    EXPECT_EQ(GFileSystem::kEnumFolderContentsCanceled, GFileSystem::OSEnumFolderContents(GFileSystemSpec(mRoot), cb, true));
    // The count stays at 3 only if no file is handed on after the refusal, neither a sibling in
    // "sub" nor "top".
    EXPECT_EQ(3, cb.mFiles);
}

TEST_F(GFileSystemTest, WalkReportsLinkedFoldersButNeverEntersThem)
{
    MakeDir("real");
    WriteText(P("real/inside"), "x");
    MakeDir("w");
    ASSERT_EQ(0, ::symlink(P("real").c_str(), P("w/link").c_str()));
    // The loop points to the folder that holds "w". A walk entering it would come back to "w"
    // again and again, while entering "link" would show up as "F link/inside".
    ASSERT_EQ(0, ::symlink(mRoot.c_str(), P("w/loop").c_str()));
    GRecordingCallback cb(P("w"));
    ASSERT_EQ(0u, GFileSystem::OSEnumFolderContents(S("w"), cb, true));
    std::sort(cb.mEvents.begin(), cb.mEvents.end());
    EXPECT_EQ((std::vector<std::string>{"D .", "D link", "D loop"}), cb.mEvents);
}

// Listed types decide most entries without a status read; a link still has
// to be followed to know what it names.
TEST_F(GFileSystemTest, WalkFollowsLinksToFilesAndSkipsDanglingOnes)
{
    MakeDir("w");
    MakeDir("w/sub");
    WriteText(P("w/sub/plain"), "x");
    WriteText(P("target"), "x");
    // A link to a file is reported as a file under the link's own path, "sub/tofile", not under
    // the path of its target.
    ASSERT_EQ(0, ::symlink(P("target").c_str(), P("w/sub/tofile").c_str()));
    // A link whose target is missing causes no event and no error: the walk still returns 0.
    ASSERT_EQ(0, ::symlink(P("nothing-here").c_str(), P("w/sub/dangling").c_str()));
    GRecordingCallback cb(P("w"));
    ASSERT_EQ(0u, GFileSystem::OSEnumFolderContents(S("w"), cb, true));
    std::sort(cb.mEvents.begin(), cb.mEvents.end());
    EXPECT_EQ((std::vector<std::string>{"D .", "D sub", "F sub/plain", "F sub/tofile"}), cb.mEvents);
}

// Only regular files are handed on: a FIFO (reading it waits for a
// writer), a socket, and links to them are passed over; they still exist.
TEST_F(GFileSystemTest, WalkHandsOnRegularFilesOnly)
{
    MakeDir("w");
    WriteText(P("w/plain"), "x");
    ASSERT_EQ(0, ::mkfifo(P("w/pipe").c_str(), 0600));
    ASSERT_EQ(0, ::symlink(P("w/pipe").c_str(), P("w/topipe").c_str()));
    // Binding a socket to a path makes an entry of socket type in the folder, which is what the
    // walk has to pass over.
    const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string sockPath = P("w/sock");
    // Strictly less leaves room for the closing zero byte. The copy below does not write one; it
    // is there because addr was zeroed.
    ASSERT_LT(sockPath.size(), sizeof(addr.sun_path));
    std::copy(sockPath.begin(), sockPath.end(), addr.sun_path);
    ASSERT_EQ(0, ::bind(sock, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)));
    GRecordingCallback cb(P("w"));
    ASSERT_EQ(0u, GFileSystem::OSEnumFolderContents(S("w"), cb, true));
    ::close(sock);
    std::sort(cb.mEvents.begin(), cb.mEvents.end());
    EXPECT_EQ((std::vector<std::string>{"D .", "F plain"}), cb.mEvents);
    // Existence is wider than what a walk hands on: the FIFO, and the link that leads to it, count
    // as files here.
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(S("w/pipe")));
    EXPECT_TRUE(GFileSystem::OSDoesFileExist(S("w/topipe")));
}

TEST_F(GFileSystemTest, GetFolderContentsExcludesTheStartFolder)
{
    MakeDir("s");
    MakeDir("s/t");
    WriteText(P("s/t/u"), "x");
    WriteText(P("s/v"), "x");
    std::vector<GFileSystemSpec> list;
    ASSERT_EQ(0u, GFileSystem::GetFolderContents(S("s"), true, list));
    // Found are "t", "t/u" and "v". The start folder, which a walk reports first, is left out.
    EXPECT_EQ(3u, list.size());
    EXPECT_EQ(list.end(), std::find(list.begin(), list.end(), S("s")));
    // The same list is passed again without clearing it. A size of 2, for "t" and "v", and not 5
    // shows that the call replaces the content.
    ASSERT_EQ(0u, GFileSystem::GetFolderContents(S("s"), false, list));
    EXPECT_EQ(2u, list.size());
    EXPECT_EQ(GFileSystem::kDirectoryNotFound, GFileSystem::GetFolderContents(S("missing"), true, list));
    // A failed call empties the list too; the two entries of the call before must not remain.
    EXPECT_TRUE(list.empty());
}

TEST_F(GFileSystemTest, CreateDirectory)
{
    MakeDir("a");
    // "a/b" is missing and the flag forbids making parents, so this is a general error and not a
    // code about the name itself.
    EXPECT_EQ(CoreErrorCodes::kError, GFileSystem::OSCreateDirectory(S("a/b/c"), false));
    EXPECT_EQ(0u, GFileSystem::OSCreateDirectory(S("a/b/c"), true));
    EXPECT_TRUE(GFileSystem::OSDoesDirectoryExist(S("a/b/c")));
    struct stat st;
    ASSERT_EQ(0, ::stat(P("a/b").c_str(), &st));
    // Checks the folder made on the way, not the one asked for: parents are as private as the last
    // folder.
    EXPECT_EQ(0700u, st.st_mode & 0777);
    // Making parents does not turn an existing folder into success; a caller who accepts one uses
    // EnsureDirectory.
    EXPECT_EQ(GFileSystem::kFileOrDirectoryAlreadyExists, GFileSystem::OSCreateDirectory(S("a/b"), true));
    WriteText(P("f"), "x");
    // A file at the name gives the same code as a folder, so the code alone does not tell that a
    // folder is there.
    EXPECT_EQ(GFileSystem::kFileOrDirectoryAlreadyExists, GFileSystem::OSCreateDirectory(S("f"), false));
    // With a file as ancestor no folder can be made below it, and the answer is the general error,
    // not the code for an existing name.
    EXPECT_EQ(CoreErrorCodes::kError, GFileSystem::OSCreateDirectory(S("f/g/h"), true));
}

// Why a folder cannot take files names what stands in the way: a file or
// a dangling link at its place or at an ancestor's, an ancestor that may
// not be written or entered (not for root, whom modes do not stop);
// nothing when it can, or when it can be made.
TEST_F(GFileSystemTest, FolderProblemNamesWhatStandsInTheWay)
{
    MakeDir("ok");
    MakeDir("locked");
    WriteText(P("file"), "x");
    ASSERT_EQ(0, ::symlink(P("gone").c_str(), P("dangling").c_str()));
    ASSERT_EQ(0, ::chmod(P("locked").c_str(), 0));
    struct SCase
    {
        const char* folder;
        std::string expected;
        // True where the answer comes from mode bits alone. Root passes those, so the case is left
        // out for it.
        bool modesOnly;
    };
    // The text names the ancestor that blocks, not the path asked for: "file/below" is answered
    // with "file". For a link it also gives the missing target, and "ok/new/deeper" is no problem
    // because "ok" can take new folders.
    const SCase cases[] = {
        {"ok", "", false},
        {"ok/new/deeper", "", false},
        {"file", P("file") + ": Not a directory", false},
        {"file/below", P("file") + ": Not a directory", false},
        {"dangling", P("dangling") + ": a link to " + P("gone") + ", which is missing", false},
        {"dangling/below", P("dangling") + ": a link to " + P("gone") + ", which is missing", false},
        {"locked", P("locked") + ": Permission denied", true},
        {"locked/inside/logs", P("locked") + ": Permission denied", true},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.folder);
        if (c.modesOnly && ::geteuid() == 0)
            continue;
        EXPECT_EQ(c.expected, GFileSystem::OSDescribeFolderProblem(S(c.folder)));
    }
    // Gives the modes back so that the folder can be entered and removed again.
    ASSERT_EQ(0, ::chmod(P("locked").c_str(), 0700));
}

// Creators racing for one new folder and its parents, as two processes of a
// new user do: OSCreateDirectory tells every one but the winner that the
// folder exists, EnsureDirectory tells them all it is there.
TEST_F(GFileSystemTest, EnsureDirectorySucceedsForEveryCreatorOfARacedFolder)
{
    const unsigned kCreators = 8;
    for (unsigned round = 0; round < 100; ++round)
    {
        // A new name per round, so that all four levels, from "race0" down to "c", are missing at
        // the start and can be raced for.
        const GFileSystemSpec folder = S("race" + std::to_string(round) + "/a/b/c");
        // Starts at 1, not 0, so a slot that was never written cannot pass for success. A thread
        // writes only its own slot, so no lock is needed.
        std::vector<TUInt32> codes(kCreators, 1);
        // Holds the threads until all eight have arrived, so their calls overlap. A latch counts
        // down only once, hence a new one per round.
        std::latch start(kCreators);
        std::vector<std::thread> creators;
        for (unsigned i = 0; i < kCreators; ++i)
            creators.emplace_back([&, i] {
                start.arrive_and_wait();
                codes[i] = GFileSystem::EnsureDirectory(folder);
            });
        // Joined before the codes are read, and before the latch and the codes the threads refer
        // to go out of scope.
        for (std::thread& t : creators)
            t.join();
        for (unsigned i = 0; i < kCreators; ++i)
            ASSERT_EQ(0u, codes[i]) << "round " << round << ", creator " << i;
        ASSERT_TRUE(GFileSystem::OSDoesDirectoryExist(folder));
    }
    // Left over from round 0: a folder that was there beforehand is a success as well.
    EXPECT_EQ(0u, GFileSystem::EnsureDirectory(S("race0/a")));
    WriteText(P("file"), "x");
    // Only a folder at the place counts as success; a file there is still refused.
    EXPECT_EQ(GFileSystem::kFileOrDirectoryAlreadyExists, GFileSystem::EnsureDirectory(S("file")));
    EXPECT_EQ(CoreErrorCodes::kError, GFileSystem::EnsureDirectory(S("file/below")));
}

TEST_F(GFileSystemTest, DeleteFileTakesSidecarAndNeverFollowsLinks)
{
    EXPECT_EQ(GFileSystem::kFileNotFound, GFileSystem::OSDeleteFile(S("missing")));
    WriteText(P("f"), "x");
    ASSERT_EQ(0u, GAppleDoubleStore::WriteResourceFork(S("f"), Bytes("fork")));
    ASSERT_EQ(0u, GFileSystem::OSDeleteFile(S("f")));
    EXPECT_FALSE(Exists(P("f")));
    // The sidecar goes with its file in one call, so no orphan is left that could block a later
    // rename to this name.
    EXPECT_FALSE(Exists(P("._f")));

    WriteText(P("target"), "keep");
    ASSERT_EQ(0, ::symlink(P("target").c_str(), P("link").c_str()));
    ASSERT_EQ(0, ::symlink(P("nowhere").c_str(), P("dangling").c_str()));
    ASSERT_EQ(0u, GFileSystem::OSDeleteFile(S("link")));
    // OSDoesFileExist says false for a dangling link, yet the delete finds and removes it. Testing
    // existence with that call first would leave such links behind.
    ASSERT_EQ(0u, GFileSystem::OSDeleteFile(S("dangling")));
    EXPECT_FALSE(Exists(P("link")));
    EXPECT_FALSE(Exists(P("dangling")));
    EXPECT_TRUE(Exists(P("target")));
}

TEST_F(GFileSystemTest, DeleteDirectoryWithoutRecursion)
{
    // A .DS_Store and "._" files with no file beside them do not count as content and are removed
    // with the folder. The name is matched exactly, so ".ds_store" counts, and so does a real file
    // next to its sidecar.
    const struct
    {
        std::vector<std::string> files;
        TUInt32 code;
    } cases[] = {
        {{}, 0},
        {{".DS_Store"}, 0},
        {{".DS_Store", "._.DS_Store"}, 0},
        {{"._orphan"}, 0},
        {{".DS_Store", "x"}, GFileSystem::kDirectoryNotEmpty},
        {{".ds_store"}, GFileSystem::kDirectoryNotEmpty},
        {{"font.otf", "._font.otf"}, GFileSystem::kDirectoryNotEmpty},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string dir = std::string("d").append(std::to_string(n++));
        MakeDir(dir);
        for (const auto& f : c.files)
            WriteText(P(dir + "/" + f), "x");
        EXPECT_EQ(c.code, GFileSystem::OSDeleteDirectory(S(dir), false)) << dir;
        // The folder stands exactly when the call was refused.
        EXPECT_EQ(c.code != 0, Exists(P(dir))) << dir;
        if (c.code != 0) {
            // A refusal must take nothing away: with ".DS_Store" and "x", both are still there.
            // What the folder holds has to be judged before the first removal.
            for (const auto& f : c.files)
                EXPECT_TRUE(Exists(P(dir + "/" + f))) << dir << "/" << f;
        }
    }
    EXPECT_EQ(GFileSystem::kDirectoryNotFound, GFileSystem::OSDeleteDirectory(S("nothing"), false));
}

TEST_F(GFileSystemTest, RecursiveDeleteRemovesHiddenAndSidecarsButNotLinkTargets)
{
    MakeDir("keep");
    WriteText(P("keep/precious"), "x");
    MakeDir("tree");
    MakeDir("tree/sub");
    WriteText(P("tree/.hidden"), "x");
    WriteText(P("tree/sub/font"), "x");
    ASSERT_EQ(0u, GAppleDoubleStore::WriteResourceFork(S("tree/sub/font"), Bytes("fork")));
    // Gives the subfolder a sidecar too. It lies beside the folder it describes, so it is removed
    // as part of "tree".
    ASSERT_EQ(0u, GAppleDoubleStore::WriteFinderInfo(S("tree/sub"), std::vector<TByte>(16, 1)));
    ASSERT_EQ(0, ::symlink(P("keep").c_str(), P("tree/link").c_str()));
    ASSERT_EQ(0u, GFileSystem::OSDeleteDirectory(S("tree"), true));
    EXPECT_FALSE(Exists(P("tree")));
    // Following "tree/link" while deleting would have emptied "keep".
    EXPECT_TRUE(Exists(P("keep/precious")));
}

// A link to a folder, as the folder to delete or anywhere inside it, goes
// as a link: the folder it points to keeps every file.
TEST_F(GFileSystemTest, DeleteDirectoryRemovesLinksAsLinksWhereverTheyStand)
{
    // In the first two cases the link is itself the path to delete; in the third it lies two
    // levels down and goes with the tree.
    const struct
    {
        const char* name;
        const char* link;   // made to point to "victim"
        const char* target; // the folder deleted
        bool recursive;
        const char* gone;   // what no longer exists afterwards
    } cases[] = {
        {"the folder is a link, recursive", "KSB-7", "KSB-7", true, "KSB-7"},
        {"the folder is a link, not recursive", "KSB-7", "KSB-7", false, "KSB-7"},
        {"a link deep in the tree", "tree/sub/KSB-7", "tree", true, "tree"},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        MakeDir("victim");
        MakeDir("victim/inner");
        WriteText(P("victim/precious"), "keep");
        WriteText(P("victim/inner/font.otf"), "keep");
        MakeDir("tree");
        MakeDir("tree/sub");
        ASSERT_EQ(0, ::symlink(P("victim").c_str(), P(c.link).c_str()));
        // The case without recursion succeeds although "victim" is not empty: the link alone is
        // removed, so the content of the folder behind it does not matter.
        EXPECT_EQ(0u, GFileSystem::OSDeleteDirectory(S(c.target), c.recursive));
        EXPECT_FALSE(Exists(P(c.gone)));
        EXPECT_TRUE(Exists(P("victim/precious")));
        EXPECT_TRUE(Exists(P("victim/inner/font.otf")));
        // MakeDir refuses existing names, so the next case needs all of them gone. The two results
        // below are dropped because one of the names is already missing: the link in the first two
        // cases, the tree with its link in the third.
        ASSERT_EQ(0u, GFileSystem::OSDeleteDirectory(S("victim"), true));
        (void)GFileSystem::OSDeleteDirectory(S("tree"), true);
        (void)::unlink(P(c.link).c_str());
    }
}

// Text forms of the folder test: an empty text names nothing, though a path
// value built from it is the working folder.
TEST_F(GFileSystemTest, AnEmptyPathTextIsNoFolder)
{
    EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(""));
    EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(std::string()));
    // The cast picks the form that takes a C string. A null pointer is answered with false, as an
    // empty text is.
    EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(static_cast<const char*>(nullptr)));
    MakeDir("dir");
    EXPECT_TRUE(GFileSystem::OSDoesDirectoryExist(P("dir")));
    EXPECT_TRUE(GFileSystem::OSDoesDirectoryExist(P("dir").c_str()));
    EXPECT_FALSE(GFileSystem::OSDoesDirectoryExist(P("missing")));
}

// Where the kernel makes no folders, the answer is a file-system code.
TEST_F(GFileSystemTest, CreatingAFolderWhereNoneMayBeMadeIsRefusedAsLocked)
{
    // Both parents exist, so the flag for making parents has nothing to do and must not change the
    // answer. This is unlike a missing parent, which gives kError.
    for (const char* path : {"/proc/fm-new-folder", "/proc/self/fm-new-folder"})
    {
        SCOPED_TRACE(path);
        EXPECT_EQ(GFileSystem::kFileIsLocked, GFileSystem::OSCreateDirectory(GFileSystemSpec(path), false));
        EXPECT_EQ(GFileSystem::kFileIsLocked, GFileSystem::OSCreateDirectory(GFileSystemSpec(path), true));
    }
}

TEST_F(GFileSystemTest, RenameRefusesOverwriteSameNameAndBadNames)
{
    WriteText(P("Font.otf"), "font");
    WriteText(P("Other.otf"), "other");
    MakeDir("Folder");
    EXPECT_EQ(GFileSystem::kFileOrDirectoryAlreadyExists, GFileSystem::OSRenameFile(S("Font.otf"), "Font.otf"));
    EXPECT_EQ(GFileSystem::kFileOrDirectoryAlreadyExists, GFileSystem::OSRenameFile(S("Font.otf"), "Other.otf"));
    // A folder of the new name blocks a file just as another file does.
    EXPECT_EQ(GFileSystem::kFileOrDirectoryAlreadyExists, GFileSystem::OSRenameFile(S("Font.otf"), "Folder"));
    // A new name has to be one plain component. A slash anywhere is refused, and so are two dots
    // in a row, even inside a name as in "x..y".
    for (const std::string bad : {"", "a/b", "..", ".", "../Font.otf", "x..y", "/etc"})
        EXPECT_EQ(GFileSystem::kInvalidPath, GFileSystem::OSRenameFile(S("Font.otf"), bad)) << bad;
    // None of the refusals above may have moved the file.
    EXPECT_TRUE(Exists(P("Font.otf")));
    // The two renames do not stand in for each other: a folder given to the file call, or a file
    // given to the folder call, is reported as not found.
    EXPECT_EQ(GFileSystem::kFileNotFound, GFileSystem::OSRenameFile(S("Folder"), "F2"));
    EXPECT_EQ(GFileSystem::kDirectoryNotFound, GFileSystem::OSRenameDirectory(S("Font.otf"), "F2"));
    // Only the case differs: this file system tells the names apart.
    EXPECT_EQ(0u, GFileSystem::OSRenameFile(S("Font.otf"), "font.otf"));
    EXPECT_TRUE(Exists(P("font.otf")));
    EXPECT_FALSE(Exists(P("Font.otf")));
}

TEST_F(GFileSystemTest, RenameCarriesTheSidecarAndRefusesAnOrphanAtTheTarget)
{
    WriteText(P("a"), "x");
    ASSERT_EQ(0u, GAppleDoubleStore::WriteResourceFork(S("a"), Bytes("fork")));
    ASSERT_EQ(0u, GFileSystem::OSRenameFile(S("a"), "b"));
    std::vector<TByte> fork;
    // Read through the new name: the fork is found only if "._a" became "._b" along with the file.
    ASSERT_EQ(0u, GAppleDoubleStore::ReadResourceFork(S("b"), fork));
    EXPECT_EQ(Bytes("fork"), fork);
    EXPECT_FALSE(Exists(P("._a")));

    // There is no "c", only a sidecar of that name. Carrying the sidecar of "b" along would
    // overwrite it, so the whole rename is refused.
    WriteText(P("._c"), "orphan");
    EXPECT_EQ(GFileSystem::kFileOrDirectoryAlreadyExists, GFileSystem::OSRenameFile(S("b"), "c"));
    // The refusal comes before the data file moves; file and sidecar stay together under the old
    // name.
    EXPECT_TRUE(Exists(P("b")));

    MakeDir("dir");
    ASSERT_EQ(0u, GAppleDoubleStore::WriteFinderInfo(S("dir"), std::vector<TByte>(16, 7)));
    ASSERT_EQ(0u, GFileSystem::OSRenameDirectory(S("dir"), "dir2"));
    EXPECT_TRUE(Exists(P("._dir2")));
}

TEST_F(GFileSystemTest, MoveNeverOverwritesAndRefusesOwnSubtree)
{
    WriteText(P("f"), "x");
    MakeDir("dst");
    WriteText(P("dst/f"), "already");
    // The second argument is the folder to move into and the name is kept, so "f" is checked
    // against "dst/f".
    EXPECT_EQ(GFileSystem::kFileOrDirectoryAlreadyExists, GFileSystem::OSMoveFile(S("f"), S("dst")));
    MakeDir("dst2");
    // Here a folder holds the name; it blocks the file as well, and the file is not put inside it.
    MakeDir("dst2/f");
    EXPECT_EQ(GFileSystem::kFileOrDirectoryAlreadyExists, GFileSystem::OSMoveFile(S("f"), S("dst2")));

    ASSERT_EQ(0u, GAppleDoubleStore::WriteResourceFork(S("f"), Bytes("fork")));
    // Neither "new" nor "new/deep" exists yet: the move makes the missing folders and takes the
    // sidecar along.
    ASSERT_EQ(0u, GFileSystem::OSMoveFile(S("f"), S("new/deep")));
    EXPECT_TRUE(Exists(P("new/deep/f")));
    EXPECT_TRUE(Exists(P("new/deep/._f")));
    EXPECT_FALSE(Exists(P("f")));
    EXPECT_FALSE(Exists(P("._f")));

    MakeDir("tree");
    MakeDir("tree/sub");
    EXPECT_EQ(GFileSystem::kMoveFailed, GFileSystem::OSMoveDirectory(S("tree"), S("tree/sub")));
    // The same place written with ".." in it is refused too.
    EXPECT_EQ(GFileSystem::kMoveFailed, GFileSystem::OSMoveDirectory(S("tree"), S("tree/sub/../sub")));
    // The file call does not move folders; the tree stays where it is for the next line.
    EXPECT_EQ(GFileSystem::kFileNotFound, GFileSystem::OSMoveFile(S("tree"), S("dst")));
    ASSERT_EQ(0u, GFileSystem::OSMoveDirectory(S("tree"), S("dst")));
    EXPECT_TRUE(Exists(P("dst/tree/sub")));
}

TEST_F(GFileSystemTest, MoveAcrossFileSystemsCopiesThenDeletes)
{
    // mkdtemp replaces the six X in place, hence a string that can be changed and its data().
    std::string other = "/dev/shm/fmtest-move-XXXXXX";
    struct stat a, b;
    // Different device numbers prove that a plain rename cannot do the move. On a shared file
    // system the copying would not be reached, so the test is skipped. The order counts: the
    // folder must be made before stat can read it.
    if (::mkdtemp(other.data()) == nullptr || ::stat(other.c_str(), &a) != 0 || ::stat(mRoot.c_str(), &b) != 0 ||
        a.st_dev == b.st_dev)
        GTEST_SKIP() << "no second file system";
    MakeDir("tree");
    MakeDir("tree/sub");
    WriteText(P("tree/sub/font"), "data");
    ASSERT_EQ(0u, GAppleDoubleStore::WriteResourceFork(S("tree/sub/font"), Bytes("fork")));
    // A relative target, so the copied link still leads to the copied font in its new folder.
    ASSERT_EQ(0, ::symlink("font", P("tree/sub/link").c_str()));
    WriteText(P("single"), "one");
    ASSERT_EQ(0u, GAppleDoubleStore::WriteResourceFork(S("single"), Bytes("rsrc")));
    const struct timespec oldTimes[2] = {{1000000000, 0}, {1000000000, 0}};
    // Set after the content is written, since writing would bring the time back to now. An old
    // time shows whether the copy takes over the time of its source.
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, P("single").c_str(), oldTimes, 0));

    EXPECT_EQ(0u, GFileSystem::OSMoveDirectory(S("tree"), GFileSystemSpec(other)));
    EXPECT_EQ(0u, GFileSystem::OSMoveFile(S("single"), GFileSystemSpec(other)));
    EXPECT_FALSE(Exists(P("tree")));
    EXPECT_FALSE(Exists(P("single")));
    EXPECT_FALSE(Exists(P("._single")));
    std::vector<TByte> fork;
    // The forks are read at the new place, so the sidecars must have been copied and not just
    // removed with the source.
    ASSERT_EQ(0u, GAppleDoubleStore::ReadResourceFork(GFileSystemSpec(other + "/tree/sub/font"), fork));
    EXPECT_EQ(Bytes("fork"), fork);
    ASSERT_EQ(0u, GAppleDoubleStore::ReadResourceFork(GFileSystemSpec(other + "/single"), fork));
    EXPECT_EQ(Bytes("rsrc"), fork);
    struct stat st;
    ASSERT_EQ(0, ::stat((other + "/single").c_str(), &st));
    EXPECT_EQ(1000000000, st.st_mtim.tv_sec);
    // lstat, because stat would follow the link to the font and report a regular file even for a
    // correct copy.
    EXPECT_EQ(0, ::lstat((other + "/tree/sub/link").c_str(), &st));
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    // This folder lies outside mRoot, so the test removes it itself.
    EXPECT_EQ(0u, GFileSystem::OSDeleteDirectory(GFileSystemSpec(other), true));
}

} // namespace
