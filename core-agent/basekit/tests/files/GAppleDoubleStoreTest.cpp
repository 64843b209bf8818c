/*
 * Checks how a file's resource fork and Finder info are kept in a second file beside it, named
 * with a "._" prefix. The fixture makes a ten-byte data file in a temporary folder; the tests
 * change its sidecar through GAppleDoubleStore and compare what the store and the size calls of
 * GFileSystem report. Where a test needs a sidecar the store would not write itself, it puts
 * bytes, a link or a FIFO at that path by hand before the first store call. A return value of 0
 * means success throughout.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "FmTestWait.h"
#include "GAppleDoubleStore.h"
#include "GFileSystem.h"

namespace {

void WriteBytes(const std::string& path, const std::vector<TByte>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Stream buffer iterators skip no whitespace, so the result matches the file byte for byte. A file
// that can't be opened gives an empty vector, not an error.
std::vector<TByte> ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<TByte>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Goes by the string's length, not by a terminator, so zero bytes inside s survive if s was itself
// built with an explicit length.
std::vector<TByte> Bytes(const std::string& s)
{
    return std::vector<TByte>(s.begin(), s.end());
}

// Stores n with its highest byte first, overwriting four bytes in place. The vector isn't grown,
// so at + 3 must already be a valid index. PutBE32(v, 30, 50) leaves 0, 0, 0, 50 in bytes 30 to
// 33.
void PutBE32(std::vector<TByte>& v, size_t at, TUInt32 n)
{
    v[at] = TByte(n >> 24);
    v[at + 1] = TByte(n >> 16);
    v[at + 2] = TByte(n >> 8);
    v[at + 3] = TByte(n);
}

class GAppleDoubleStoreTest : public ::testing::Test
{
protected:
    // Runs before each test with a new fixture object. The ten bytes written here are the data
    // size behind the 10 and 310 expected further down.
    void SetUp() override
    {
        mFolder = FmTestMakeTempFolder("adouble");
        mFile = GFileSystemSpec(mFolder + "/Font.suit");
        WriteBytes(mFile.GetFullPath(), Bytes("0123456789"));
    }
    std::string mFolder;
    GFileSystemSpec mFile;
};

TEST_F(GAppleDoubleStoreTest, SidecarLivesBesideTheItem)
{
    EXPECT_EQ(mFolder + "/._Font.suit", GAppleDoubleStore::GetSidecarSpec(mFile).GetFullPath());
    // The root has no name to put the prefix on, so its sidecar spec is empty.
    EXPECT_EQ("", GAppleDoubleStore::GetSidecarSpec(GFileSystemSpec("/")).GetFullPath());
    EXPECT_TRUE(GAppleDoubleStore::IsSidecarName("._a"));
    // The prefix alone is not enough: at least one character must follow it.
    EXPECT_FALSE(GAppleDoubleStore::IsSidecarName("._"));
    EXPECT_FALSE(GAppleDoubleStore::IsSidecarName(".a"));
}

TEST_F(GAppleDoubleStoreTest, ForkSizesAddToDataSize)
{
    std::vector<TByte> fork(300, 0x5A);
    ASSERT_EQ(0u, GAppleDoubleStore::WriteResourceFork(mFile, fork));
    TUInt64 size = 0;
    ASSERT_EQ(0u, GFileSystem::OSGetFileSize(mFile, size));
    // The plain size call counts both parts, 10 data bytes + 300 fork bytes = 310, while the call
    // below leaves the fork out.
    EXPECT_EQ(310u, size);
    ASSERT_EQ(0u, GFileSystem::OSGetFileSizeWithoutResourceFork(mFile, size));
    EXPECT_EQ(10u, size);
    EXPECT_TRUE(GFileSystem::OSHasResourceFork(mFile));
    std::vector<TByte> back;
    ASSERT_EQ(0u, GAppleDoubleStore::ReadResourceFork(mFile, back));
    EXPECT_EQ(fork, back);
    // The data fork is untouched.
    EXPECT_EQ(Bytes("0123456789"), ReadBytes(mFile.GetFullPath()));

    // Writing an empty fork succeeds and makes the file count as having no fork, but the sidecar
    // itself stays on disk. Presence of a sidecar therefore doesn't prove there is a fork.
    ASSERT_EQ(0u, GAppleDoubleStore::WriteResourceFork(mFile, std::vector<TByte>()));
    EXPECT_FALSE(GFileSystem::OSHasResourceFork(mFile));
    EXPECT_TRUE(GAppleDoubleStore::HasSidecar(mFile));
}

TEST_F(GAppleDoubleStoreTest, PositionedReadsWritesAndSizeChanges)
{
    ASSERT_EQ(0u, GAppleDoubleStore::CreateResourceFork(mFile));
    // Starts at a value other than 0, so the check below shows that the call really stored the
    // size of the new, empty fork.
    TUInt64 size = 99;
    ASSERT_EQ(0u, GAppleDoubleStore::GetResourceForkSize(mFile, size));
    EXPECT_EQ(0u, size);
    const std::vector<TByte> abc = Bytes("abcdefghij");
    ASSERT_EQ(0u, GAppleDoubleStore::WriteResourceFork(mFile, 0, abc.data(), abc.size()));
    const std::vector<TByte> xy = Bytes("XY");
    // Overwrite inside, then write past the end (the gap reads as zeros).
    ASSERT_EQ(0u, GAppleDoubleStore::WriteResourceFork(mFile, 2, xy.data(), xy.size()));
    // The fork is 10 bytes long here, so writing 2 bytes at offset 12 leaves a gap at 10 and 11
    // and ends at 14.
    ASSERT_EQ(0u, GAppleDoubleStore::WriteResourceFork(mFile, 12, xy.data(), xy.size()));
    std::vector<TByte> back;
    ASSERT_EQ(0u, GAppleDoubleStore::ReadResourceFork(mFile, back));
    // The explicit length of 14 is needed because a string built from the literal alone would stop
    // at the first zero byte.
    EXPECT_EQ(Bytes(std::string("abXYefghij\0\0XY", 14)), back);
    ASSERT_EQ(0u, GAppleDoubleStore::ReadResourceFork(mFile, 8, 4, back));
    EXPECT_EQ(Bytes(std::string("ij\0\0", 4)), back);
    // A read that runs past the end is cut short and still succeeds: from offset 13 of 14, one
    // byte is left of the ten asked for. Starting exactly at the end, as below, gives success with
    // no bytes.
    ASSERT_EQ(0u, GAppleDoubleStore::ReadResourceFork(mFile, 13, 10, back));
    EXPECT_EQ(Bytes("Y"), back);
    ASSERT_EQ(0u, GAppleDoubleStore::ReadResourceFork(mFile, 14, 10, back));
    EXPECT_TRUE(back.empty());

    ASSERT_EQ(0u, GAppleDoubleStore::SetResourceForkSize(mFile, 3));
    ASSERT_EQ(0u, GAppleDoubleStore::ReadResourceFork(mFile, back));
    EXPECT_EQ(Bytes("abX"), back);
    // Growing again must supply zeros, not what was there before the cut: index 3 held 'Y' until
    // the fork was shortened to 3 bytes, and has to read as 0 now.
    ASSERT_EQ(0u, GAppleDoubleStore::SetResourceForkSize(mFile, 5));
    ASSERT_EQ(0u, GAppleDoubleStore::ReadResourceFork(mFile, back));
    EXPECT_EQ(Bytes(std::string("abX\0\0", 5)), back);
}

TEST_F(GAppleDoubleStoreTest, FinderInfoKeepsTheForkAndNeedsSixteenBytes)
{
    const std::vector<TByte> fork = Bytes("resource bytes");
    ASSERT_EQ(0u, GAppleDoubleStore::WriteResourceFork(mFile, fork));
    std::vector<TByte> info(16);
    for (size_t i = 0; i < info.size(); ++i)
        info[i] = TByte(i + 1);
    ASSERT_EQ(0u, GAppleDoubleStore::WriteFinderInfo(mFile, info));
    // Filled with 40 other bytes to show that the read replaces the vector's content and size
    // instead of appending to it or filling only its front.
    std::vector<TByte> back(40, 0xEE);
    ASSERT_EQ(0u, GAppleDoubleStore::ReadFinderInfo(mFile, back));
    EXPECT_EQ(info, back);
    ASSERT_EQ(0u, GAppleDoubleStore::ReadResourceFork(mFile, back));
    EXPECT_EQ(fork, back);
    // One byte too few and one too many are both refused, so the length must be exactly 16.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, GAppleDoubleStore::WriteFinderInfo(mFile, std::vector<TByte>(15)));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, GAppleDoubleStore::WriteFinderInfo(mFile, std::vector<TByte>(17)));

    GFileSystemSpec bare(mFolder + "/bare");
    WriteBytes(bare.GetFullPath(), Bytes("x"));
    // An item without a sidecar is no error when reading Finder info: the result is 16 zero bytes.
    // The vector still holds the fork bytes from above, so old content must go.
    ASSERT_EQ(0u, GAppleDoubleStore::ReadFinderInfo(bare, back));
    EXPECT_EQ(std::vector<TByte>(16, 0), back);
}

TEST_F(GAppleDoubleStoreTest, ForeignLayoutIsReadAndRewrittenBeforeInPlaceChanges)
{
    // Fork first, Finder info after it: not the layout the store writes.
    std::vector<TByte> image(26 + 24 + 4 + 32, 0);
    PutBE32(image, 0, GAppleDoubleStore::kMagic);
    PutBE32(image, 4, GAppleDoubleStore::kVersion);
    image[25] = 2;
    // An entry is three big-endian numbers: id, offset and length. This one says id 2, offset 50,
    // length 4; the next says id 9, offset 54, length 32.
    PutBE32(image, 26, 2);
    PutBE32(image, 30, 50);
    PutBE32(image, 34, 4);
    PutBE32(image, 38, 9);
    PutBE32(image, 42, 54);
    PutBE32(image, 46, 32);
    image[50] = 'R';
    image[51] = 'S';
    image[52] = 'R';
    image[53] = 'C';
    image[54] = 'T';
    WriteBytes(mFolder + "/._Font.suit", image);

    std::vector<TByte> back;
    ASSERT_EQ(0u, GAppleDoubleStore::ReadResourceFork(mFile, back));
    EXPECT_EQ(Bytes("RSRC"), back);
    const std::vector<TByte> more = Bytes("++");
    // Offset 4 is the end of the fork, which is byte 54 of the file, where the Finder info starts.
    // Writing there in place would replace its 'T' with '+', so the entries have to be laid out
    // anew first; the check of back[0] below guards this.
    ASSERT_EQ(0u, GAppleDoubleStore::WriteResourceFork(mFile, 4, more.data(), more.size()));
    ASSERT_EQ(0u, GAppleDoubleStore::ReadResourceFork(mFile, back));
    EXPECT_EQ(Bytes("RSRC++"), back);
    ASSERT_EQ(0u, GAppleDoubleStore::ReadFinderInfo(mFile, back));
    EXPECT_EQ('T', back[0]);
}

TEST_F(GAppleDoubleStoreTest, DamagedSidecarsGiveErrorsNotCrashes)
{
    const std::string sidecar = mFolder + "/._Font.suit";
    std::vector<TByte> image(26 + 12 + 4, 0);
    PutBE32(image, 0, GAppleDoubleStore::kMagic);
    image[25] = 1;
    PutBE32(image, 26, 2);
    PutBE32(image, 30, 38);
    // Offset 38 plus this length would wrap to 22 in 32-bit arithmetic, which lies inside the
    // 42-byte image.
    PutBE32(image, 34, 0xFFFFFFF0u); // runs far past the end of the file
    const std::vector<std::vector<TByte>> damaged = {
        image,
        Bytes("short"),
        std::vector<TByte>(26, 0), // wrong magic
        [] {
            std::vector<TByte> v(26, 0);
            PutBE32(v, 0, GAppleDoubleStore::kMagic);
            v[24] = 0xFF; // 65280 entries announced, none present
            return v;
        }(),
    };
    for (const auto& bytes : damaged) {
        WriteBytes(sidecar, bytes);
        std::vector<TByte> back;
        EXPECT_EQ(CoreErrorCodes::kError, GAppleDoubleStore::ReadResourceFork(mFile, back));
        EXPECT_TRUE(back.empty());
        TUInt64 size = 0;
        // A sidecar that can't be parsed must not make the file itself unusable: its size is still
        // reported with success, as the 10 data bytes alone, and no fork is claimed.
        ASSERT_EQ(0u, GFileSystem::OSGetFileSize(mFile, size));
        EXPECT_EQ(10u, size);
        EXPECT_FALSE(GFileSystem::OSHasResourceFork(mFile));
    }
    std::vector<GAppleDoubleStore::SEntry> entries;
    EXPECT_EQ(CoreErrorCodes::kError, GAppleDoubleStore::ParseImage(image, GAppleDoubleStore::kMagic, entries));
}

TEST_F(GAppleDoubleStoreTest, SidecarThatIsALinkIsNotFollowed)
{
    const std::string target = mFolder + "/elsewhere";
    WriteBytes(target, Bytes("precious"));
    ASSERT_EQ(0, symlink(target.c_str(), (mFolder + "/._Font.suit").c_str()));
    std::vector<TByte> back;
    EXPECT_NE(0u, GAppleDoubleStore::ReadResourceFork(mFile, back));
    // Even a write of zero bytes must be refused, so the refusal can't depend on there being data
    // to store.
    EXPECT_NE(0u, GAppleDoubleStore::WriteResourceFork(mFile, 0, back.data(), 0));
    EXPECT_EQ(Bytes("precious"), ReadBytes(target));
}

// A FIFO in the sidecar's place is no sidecar: it is never waited on (its
// open would wait for a writer) nor read, and the file's own size stands.
TEST_F(GAppleDoubleStoreTest, SidecarThatIsNoRegularFileIsNeverWaitedOn)
{
    const std::string fifo = mFolder + "/._Font.suit";
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    // The calls run inside the lambda and only leave their results here; the checks follow after
    // it. Since the errors start at 0, a call that was skipped would fail its EXPECT_NE.
    TUInt32 forkSizeErr = 0, readErr = 0, writeErr = 0, copyErr = 0, sizeErr = 0;
    TUInt64 size = 0;
    EXPECT_TRUE(ReturnsWithoutWaitingOnFifo(fifo, [&] {
        TUInt64 forkSize = 0;
        forkSizeErr = GAppleDoubleStore::GetResourceForkSize(mFile, forkSize);
        std::vector<TByte> fork;
        readErr = GAppleDoubleStore::ReadResourceFork(mFile, fork);
        writeErr = GAppleDoubleStore::WriteResourceFork(mFile, Bytes("fork"));
        copyErr = GAppleDoubleStore::CopySidecar(mFile, GFileSystemSpec(mFolder + "/Copy.suit"));
        sizeErr = GFileSystem::OSGetFileSize(mFile, size);
    }));
    EXPECT_FALSE(GAppleDoubleStore::HasSidecar(mFile));
    EXPECT_NE(0u, forkSizeErr);
    EXPECT_NE(0u, readErr);
    EXPECT_NE(0u, writeErr);
    EXPECT_NE(0u, copyErr);
    EXPECT_EQ(0u, sizeErr);
    EXPECT_EQ(10u, size);
    struct stat st;
    // lstat looks at the item without opening it, so this check can't block on the FIFO either.
    ASSERT_EQ(0, ::lstat(fifo.c_str(), &st));
    EXPECT_TRUE(S_ISFIFO(st.st_mode));  // left as it was
}

TEST_F(GAppleDoubleStoreTest, MissingItemIsRefused)
{
    GFileSystemSpec missing(mFolder + "/missing");
    std::vector<TByte> back;
    EXPECT_EQ(GFileSystem::kFileNotFound, GAppleDoubleStore::ReadResourceFork(missing, back));
    // Writing must not leave a sidecar for an item that doesn't exist, which the HasSidecar check
    // below confirms.
    EXPECT_EQ(GFileSystem::kFileNotFound, GAppleDoubleStore::WriteResourceFork(missing, Bytes("x")));
    EXPECT_FALSE(GAppleDoubleStore::HasSidecar(missing));
}

TEST_F(GAppleDoubleStoreTest, ImagesRoundTrip)
{
    const std::vector<GAppleDoubleStore::SEntry> entries = {
        {GAppleDoubleStore::kEntryResourceFork, Bytes("fork")},
        {3, Bytes("name")},
    };
    const std::vector<TByte> image = GAppleDoubleStore::BuildImage(entries, 0x00051600);
    std::vector<GAppleDoubleStore::SEntry> back;
    ASSERT_EQ(0u, GAppleDoubleStore::ParseImage(image, 0x00051600, back));
    // Two entries go in and three come out: a 32-byte Finder info entry is added in front, and the
    // fork moves from first to last. At the end it can grow without shifting other entries.
    ASSERT_EQ(3u, back.size());
    EXPECT_EQ(GAppleDoubleStore::kEntryFinderInfo, back[0].nID);
    EXPECT_EQ(32u, back[0].vData.size());
    EXPECT_EQ(3u, back[1].nID);
    EXPECT_EQ(GAppleDoubleStore::kEntryResourceFork, back[2].nID);
    EXPECT_EQ(Bytes("fork"), back[2].vData);
    // The magic given to ParseImage has to match the one the image was built with; otherwise a
    // well-formed image is refused too.
    EXPECT_EQ(CoreErrorCodes::kError, GAppleDoubleStore::ParseImage(image, GAppleDoubleStore::kMagic, back));
}

} // namespace
