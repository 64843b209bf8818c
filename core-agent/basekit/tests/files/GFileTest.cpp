/*
 * Checks GFile, a buffered file object, by comparing its answers with the bytes that separate
 * streams put on or read from the disk. Since written bytes may wait in the buffer, content
 * written through a GFile is read back only after Close or Flush. The tests cover the open modes,
 * reads at and past the end, typed values, positions and sizes, and the static calls that open a
 * file by its path. Where a call fails, they also check what it leaves behind: a closed object or
 * an untouched output value.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sys/stat.h>

#include "CoreErrorCodes.h"
#include "FmFaultInjection.h"
#include "FmTestSandbox.h"
#include "GFile.h"
#include "GFileSystem.h"

namespace {

void WriteBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string ReadBytes(const std::string& path)
{
    // Reads to the end, zero bytes included. A missing file gives an empty string, the same as an
    // empty one.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class GFileTest : public ::testing::Test
{
protected:
    void SetUp() override { mFolder = FmTestMakeTempFolder("gfile"); }
    std::string Path(const std::string& name) const { return mFolder + "/" + name; }
    std::string mFolder;
};

TEST_F(GFileTest, OpenModesCreateAppendTruncateOrRefuse)
{
    // An existing file holds "old". eWrite alone adds at the end and gives "oldX", eReadWrite
    // starts at the front and gives "Xld", and eTruncate wins over eAppend. A missing file is made
    // for eWrite, or for eReadWrite with eTruncate, but not for eReadWrite alone. A mode without
    // reading or writing gives kOpenFailed, whether the file exists or not.
    const struct
    {
        int mode;
        bool exists;
        TUInt32 code;
        const char* contentAfterWritingX; // nullptr: not written
    } cases[] = {
        {GFile::eRead, false, GFileSystem::kFileNotFound, nullptr},
        {GFile::eReadWrite, false, GFileSystem::kFileNotFound, nullptr},
        {GFile::eWrite, false, 0, "X"},
        {GFile::eReadWrite | GFile::eTruncate, false, 0, "X"},
        {GFile::eWrite, true, 0, "oldX"},
        {GFile::eWrite | GFile::eTruncate, true, 0, "X"},
        {GFile::eWrite | GFile::eAppend | GFile::eTruncate, true, 0, "X"},
        {GFile::eReadWrite | GFile::eAppend, true, 0, "oldX"},
        {GFile::eReadWrite, true, 0, "Xld"},
        {GFile::eBinary, true, GFile::kOpenFailed, nullptr},
        {0, false, GFile::kOpenFailed, nullptr},
    };
    // A file the system creates is private whatever the umask.
    const mode_t umaskBefore = ::umask(0);
    int n = 0;
    for (const auto& c : cases) {
        // A new name per case, so a file made by one case cannot count as existing for the next.
        const std::string path = Path("mode" + std::to_string(n++));
        if (c.exists)
            WriteBytes(path, "old");
        GFile file;
        EXPECT_EQ(c.code, file.Open(GFileSystemSpec(path), c.mode)) << "mode " << c.mode;
        EXPECT_EQ(c.code == 0, file.IsOpen());
        if (c.contentAfterWritingX != nullptr) {
            EXPECT_EQ(0u, file.Write(std::string("X")));
            EXPECT_EQ(0u, file.Close());
            EXPECT_EQ(c.contentAfterWritingX, ReadBytes(path)) << "mode " << c.mode;
        }
        struct stat st {};
        if (!c.exists && c.code == 0) {
            EXPECT_EQ(0, ::stat(path.c_str(), &st));
            EXPECT_EQ(0600u, st.st_mode & 07777) << "mode " << c.mode;
        }
    }
    ::umask(umaskBefore);
}

TEST_F(GFileTest, FailedReopenLeavesFileClosed)
{
    WriteBytes(Path("a"), "abc");
    GFile file;
    ASSERT_EQ(0u, file.Open(GFileSystemSpec(Path("a")), GFile::eRead));
    EXPECT_EQ(GFileSystemSpec(Path("a")), file.GetFileSpec());
    // Opening gives up the file held so far, even if the new one cannot be opened: neither "a" nor
    // its spec remains, and Close finds nothing to close.
    EXPECT_EQ(GFileSystem::kFileNotFound, file.Open(GFileSystemSpec(Path("missing")), GFile::eRead));
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(GFileSystemSpec(), file.GetFileSpec());
    EXPECT_EQ(GFile::kFileNotOpen, file.Close());
}

TEST_F(GFileTest, RefusesToOpenAFolder)
{
    GFile file;
    // On Linux a read-only open of a folder succeeds and only the reading fails, so the refusal at
    // the open needs a check of its own.
    EXPECT_EQ(GFile::kOpenFailed, file.Open(GFileSystemSpec(mFolder), GFile::eRead));
    EXPECT_FALSE(file.IsOpen());
    std::vector<TByte> bytes;
    EXPECT_NE(0u, GFile::Read(GFileSystemSpec(mFolder), bytes));
}

// A FIFO at the name would hold an open for a writer (or a reader) for
// good: it is refused at once, for reading and for writing.
TEST_F(GFileTest, RefusesAFifoWithoutWaiting)
{
    const std::string fifo = Path("fifo");
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    // Nobody holds the other end of the FIFO, so an open that waited would hang the test, not fail
    // it.
    const int modes[] = {GFile::eRead, GFile::eWrite | GFile::eTruncate, GFile::eWrite | GFile::eAppend};
    for (const int mode : modes)
    {
        GFile file;
        EXPECT_EQ(GFileSystem::kInvalidPath, file.Open(GFileSystemSpec(fifo), mode)) << mode;
        EXPECT_FALSE(file.IsOpen());
    }
}

TEST_F(GFileTest, ReadsRestCountedAndPastTheEnd)
{
    WriteBytes(Path("a"), "0123456789");
    GFile file;
    ASSERT_EQ(0u, file.Open(GFileSystemSpec(Path("a")), GFile::eRead | GFile::eBinary));
    std::vector<TByte> bytes;
    ASSERT_EQ(0u, file.Read(4, bytes));
    EXPECT_EQ((std::vector<TByte>{'0', '1', '2', '3'}), bytes);
    // Asking for more than is left is no error: 4 of the 10 bytes are gone, so 6 come back.
    ASSERT_EQ(0u, file.Read(100, bytes));
    EXPECT_EQ(6u, bytes.size());
    // At the end: rest, counted read and text are all empty and succeed.
    ASSERT_EQ(0u, file.Read(bytes));
    EXPECT_TRUE(bytes.empty());
    ASSERT_EQ(0u, file.Read(3, bytes));
    EXPECT_TRUE(bytes.empty());
    // Filled beforehand to show that a successful read of nothing clears the text.
    std::string text = "junk";
    ASSERT_EQ(0u, file.Read(text));
    EXPECT_EQ("", text);
    // Past the end.
    ASSERT_EQ(0u, file.SetFilePosition(GFile::eBeginning, 50));
    ASSERT_EQ(0u, file.Read(bytes));
    EXPECT_TRUE(bytes.empty());
    // A negative offset from the end moves backwards.
    ASSERT_EQ(0u, file.SetFilePosition(GFile::eEnd, static_cast<TUInt64>(-3)));
    ASSERT_EQ(0u, file.Read(bytes));
    EXPECT_EQ((std::vector<TByte>{'7', '8', '9'}), bytes);
    ASSERT_EQ(0u, file.SetFilePosition(GFile::eBeginning, 0));
    // A count of 0 gives an empty result even though the whole file lies ahead.
    ASSERT_EQ(0u, file.Read(0, bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, file.SetFilePosition(3, 0));
}

TEST_F(GFileTest, TypedValuesUseNativeOrderAndNeedEnoughBytes)
{
    GFile file;
    ASSERT_EQ(0u, file.Open(GFileSystemSpec(Path("t")), GFile::eReadWrite | GFile::eTruncate));
    ASSERT_EQ(0u, file.Write(static_cast<TUInt16>(258)));
    ASSERT_EQ(0u, file.Write(static_cast<TUInt32>(0x01020304)));
    ASSERT_EQ(0u, file.Write(std::vector<TByte>{0xAA}));
    // ReadBytes opens the file separately and sees only what has left the buffer.
    ASSERT_EQ(0u, file.Flush());
    // 258 is 0x0102 and lies in the file as 02 01, and 0x01020304 as 04 03 02 01: the lowest byte
    // comes first on the machines this expectation is written for.
    EXPECT_EQ(std::string("\x02\x01\x04\x03\x02\x01\xAA", 7), ReadBytes(Path("t")));
    ASSERT_EQ(0u, file.SetFilePosition(GFile::eBeginning, 0));
    TUInt16 n16 = 0;
    TUInt32 n32 = 0;
    ASSERT_EQ(0u, file.Read(n16));
    EXPECT_EQ(258u, n16);
    ASSERT_EQ(0u, file.Read(n32));
    EXPECT_EQ(0x01020304u, n32);
    n16 = 7;
    // The two reads took 2 + 4 of the 7 bytes. A value that cannot be filled completely is an
    // error, unlike a short read into a byte vector, and the variable keeps its 7.
    EXPECT_EQ(CoreErrorCodes::kError, file.Read(n16)); // one byte left
    EXPECT_EQ(7u, n16);
    n32 = 9;
    EXPECT_EQ(CoreErrorCodes::kError, file.Read(n32)); // at the end
    EXPECT_EQ(9u, n32);
}

TEST_F(GFileTest, TextReadStopsAtZeroByte)
{
    // The length is given so that the zero byte and what follows it reach the file; the byte read
    // below finds all 5.
    WriteBytes(Path("z"), std::string("ab\0cd", 5));
    std::string text;
    ASSERT_EQ(0u, GFile::Read(GFileSystemSpec(Path("z")), text));
    EXPECT_EQ("ab", text);
    std::vector<TByte> bytes;
    ASSERT_EQ(0u, GFile::Read(GFileSystemSpec(Path("z")), bytes));
    EXPECT_EQ(5u, bytes.size());
    text = "kept";
    EXPECT_EQ(GFileSystem::kFileNotFound, GFile::Read(GFileSystemSpec(Path("nope")), text));
    // A file that cannot be opened leaves the caller's text alone.
    EXPECT_EQ("kept", text);
}

TEST_F(GFileTest, WriteArgumentChecks)
{
    GFile closed;
    // The two forms differ on a closed file: an empty byte vector is a success without a file,
    // while an empty string still needs an open one.
    EXPECT_EQ(0u, closed.Write(std::vector<TByte>()));
    EXPECT_EQ(GFile::kFileNotOpen, closed.Write(std::string()));
    GFile file;
    ASSERT_EQ(0u, file.Open(GFileSystemSpec(Path("w")), GFile::eWrite | GFile::eTruncate));
    // A null pointer is accepted as long as there is nothing to read from it.
    EXPECT_EQ(0u, file.Write(nullptr, 0));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, file.Write(nullptr, 1));
}

// Bytes still buffered that meet a full disk at the flush or the close are
// told as a full disk, as a write that met it is; another failure stays a
// failure.
TEST_F(GFileTest, AFullDiskAtTheFlushOrTheCloseIsSaidAsAFullDisk)
{
    const struct
    {
        const char* what;
        bool close;
        int error;
        TUInt32 code;
    } cases[] = {
        {"a flush on a full disk", false, ENOSPC, GFileSystem::kDirectoryFull},
        {"a close on a full disk", true, ENOSPC, GFileSystem::kDirectoryFull},
        {"a close on a failing disk", true, EIO, CoreErrorCodes::kError},
    };
    for (const auto& c : cases)
    {
        GFile file;
        ASSERT_EQ(0u, file.Open(GFileSystemSpec(Path("buffered")), GFile::eWrite | GFile::eTruncate)) << c.what;
        ASSERT_EQ(0u, file.Write(std::string("still in the buffer"))) << c.what;
        // Set up only after Write has returned 0, so the error can meet nothing but the flush or
        // the close. Being declared after the file, it is lifted before the file object is
        // destroyed.
        FmScopedFault fault(kFmFaultWrite, 1, c.error, mFolder);
        EXPECT_EQ(c.code, c.close ? file.Close() : file.Flush()) << c.what;
        // Shows that bytes were really still waiting and were written by this call; otherwise the
        // code would not come from the injected error.
        EXPECT_TRUE(FmFaultFired()) << c.what;
    }
}

TEST_F(GFileTest, SizeTruncateAndExtendKeepPosition)
{
    WriteBytes(Path("s"), "0123456789");
    GFile file;
    ASSERT_EQ(0u, file.Open(GFileSystemSpec(Path("s")), GFile::eReadWrite));
    ASSERT_EQ(0u, file.SetFilePosition(GFile::eBeginning, 4));
    TUInt64 size = 0;
    TUInt64 pos = 0;
    ASSERT_EQ(0u, file.GetFileSize(size));
    EXPECT_EQ(10u, size);
    // Asking for the size must not move the position, which is still the 4 set above.
    ASSERT_EQ(0u, file.GetFilePosition(pos));
    EXPECT_EQ(4u, pos);
    ASSERT_EQ(0u, file.SetFileSize(6));
    ASSERT_EQ(0u, file.GetFileSize(size));
    EXPECT_EQ(6u, size);
    // Growing from 6 to 12 fills with zero bytes; the "6789" cut off before must not come back.
    ASSERT_EQ(0u, file.SetFileSize(12));
    ASSERT_EQ(0u, file.GetFileSize(size));
    EXPECT_EQ(12u, size);
    EXPECT_EQ(std::string("012345\0\0\0\0\0\0", 12), ReadBytes(Path("s")));
    // The data fork never touches a resource fork.
    EXPECT_FALSE(GFileSystem::OSHasResourceFork(GFileSystemSpec(Path("s"))));
}

TEST_F(GFileTest, MagicNumbers)
{
    // Shorter than the signature: the answer is a plain no with code 0, not a read error.
    WriteBytes(Path("short"), "PK\x03");
    WriteBytes(Path("zip"), std::string("PK\x03\x04rest", 8));
    // The length is given because the first byte is zero and would otherwise end the string at
    // once.
    WriteBytes(Path("single"), std::string("\x00\x05\x16\x00", 4));
    // Starts as true, so the first check passes only if the call really writes its answer.
    bool b = true;
    EXPECT_EQ(0u, GFile::IsZipFile(GFileSystemSpec(Path("short")), b));
    EXPECT_FALSE(b);
    EXPECT_EQ(GFileSystem::kFileNotFound, GFile::IsZipFile(GFileSystemSpec(Path("none")), b));
    EXPECT_FALSE(b);
    EXPECT_EQ(0u, GFile::IsZipFile(GFileSystemSpec(Path("zip")), b));
    EXPECT_TRUE(b);
    EXPECT_EQ(0u, GFile::IsAppleSingleFile(GFileSystemSpec(Path("single")), b));
    EXPECT_TRUE(b);
    // The flag is still true from the line before, so a no has to be written here as well.
    EXPECT_EQ(0u, GFile::IsAppleSingleFile(GFileSystemSpec(Path("zip")), b));
    EXPECT_FALSE(b);
}

} // namespace
