/*
 * Exercises GResFile, which opens, reads, writes, seeks and resizes the resource fork that belongs
 * to a file while the file's own data stays as it was. The fixture gives each test a temporary
 * folder, and MakeFile puts a file there with the data "DATA" and a fork of chosen bytes. The
 * tests then reopen that fork in different modes and check the result codes, the position mark and
 * the bytes. The data is read back through a plain stream, so a write that landed in the wrong
 * place would show.
 */
#include "GResFile.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GFileSystem.h"

namespace {

// Goes around GResFile with an ordinary stream, so it sees the file's data and not its fork. A
// file that can't be opened gives an empty string.
std::string ReadData(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<TByte> Bytes(const std::string& s)
{
    return std::vector<TByte>(s.begin(), s.end());
}

class GResFileTest : public ::testing::Test
{
protected:
    void SetUp() override { mFolder = FmTestMakeTempFolder("resfile"); }

    // A file with data "DATA" and a fork of the given bytes.
    GFileSystemSpec MakeFile(const std::string& name, const std::string& fork)
    {
        const std::string path = mFolder + "/" + name;
        // The temporary stream is closed at the end of this statement, so "DATA" is in the file
        // before the fork is opened.
        std::ofstream(path, std::ios::binary) << "DATA";
        GResFile file;
        // EXPECT and not ASSERT: an ASSERT macro returns without a value, which a function
        // returning a spec can't do.
        EXPECT_EQ(0u, file.Open(GFileSystemSpec(path), GFile::eWrite));
        EXPECT_EQ(0u, file.Write(Bytes(fork)));
        EXPECT_EQ(0u, file.Close());
        return GFileSystemSpec(path);
    }

    std::string mFolder;
};

} // namespace

TEST_F(GResFileTest, MissingFileIsNotFoundForReadingAndCreatedForWriting)
{
    const GFileSystemSpec missing(mFolder + "/missing");
    GResFile file;
    EXPECT_EQ(GFileSystem::kFileNotFound, file.Open(missing, GFile::eRead));
    EXPECT_FALSE(GFileSystem::OSDoesFileExist(missing));

    // The cast gives both list elements the type int, since the second is already an int from the
    // bitwise or. The mode is part of the file name, so each mode meets a file that does not exist
    // yet.
    for (int mode : {static_cast<int>(GFile::eWrite), GFile::eWrite | GFile::eTruncate}) {
        const GFileSystemSpec created(mFolder + "/new" + std::to_string(mode));
        ASSERT_EQ(0u, file.Open(created, mode));
        EXPECT_TRUE(GFileSystem::OSDoesFileExist(created));
        // Starts at 1 so that the 0 below proves that GetFileSize wrote it.
        TUInt64 nSize = 1;
        EXPECT_EQ(0u, file.GetFileSize(nSize));
        EXPECT_EQ(0u, nSize);
        EXPECT_EQ(0u, file.Close());
        // Creating and closing without a write leaves a file that does not count as having a fork.
        EXPECT_FALSE(GFileSystem::OSHasResourceFork(created));
    }

    // A missing parent folder is a bad parameter, unlike a missing file: opening for writing
    // creates the file but not the folder.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam,
              file.Open(GFileSystemSpec(mFolder + "/no-folder/font"), GFile::eWrite));

    // A long name is created whole.
    const std::string longName(200, 'n');
    ASSERT_EQ(0u, file.Open(GFileSystemSpec(mFolder + "/" + longName), GFile::eWrite));
    EXPECT_EQ(longName, file.GetFileSpec().GetLastPathComponent());
}

TEST_F(GResFileTest, WritesOverwriteFromTheMarkAndLeaveTheDataAlone)
{
    const GFileSystemSpec spec = MakeFile("font", "0123456789");
    GResFile file;
    ASSERT_EQ(0u, file.Open(spec, GFile::eWrite));
    // Without eTruncate the mark starts at 0 and the length stays: four bytes replace "0123" and
    // "456789" remains.
    ASSERT_EQ(0u, file.Write(std::vector<TByte>{'a', 'b', 'c', 'd'}));
    ASSERT_EQ(0u, file.Close());

    std::vector<TByte> fork;
    ASSERT_EQ(0u, GResFile::Read(spec, fork));
    EXPECT_EQ(Bytes("abcd456789"), fork);
    EXPECT_EQ("DATA", ReadData(spec.GetFullPath()));
    TUInt64 nTotal = 0;
    ASSERT_EQ(0u, GFileSystem::OSGetFileSize(spec, nTotal));
    // The size counts both parts: 4 bytes of data and 10 of fork.
    EXPECT_EQ(14u, nTotal);

    ASSERT_EQ(0u, file.Open(spec, GFile::eWrite | GFile::eTruncate));
    ASSERT_EQ(0u, file.Close());
    // The vector still holds the ten bytes of the earlier read, so its being empty shows that Read
    // replaces what was there.
    ASSERT_EQ(0u, GResFile::Read(spec, fork));
    EXPECT_TRUE(fork.empty());
    EXPECT_EQ("DATA", ReadData(spec.GetFullPath()));
}

TEST_F(GResFileTest, RefusesBadModesAndTruncationWithoutWriteAccess)
{
    const GFileSystemSpec spec = MakeFile("font", "0123456789");
    GResFile file;
    ASSERT_EQ(0u, file.Open(spec, GFile::eRead));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, file.Open(spec, GFile::eRead | GFile::eText));
    // eBinary names neither reading nor writing, so there is no access to open with.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, file.Open(spec, GFile::eBinary));
    EXPECT_TRUE(file.IsOpen()); // the refused opens left the open fork alone

    // Emptying the fork needs write access: refused, but the fork is open.
    EXPECT_EQ(GFile::kOpenFailed, file.Open(spec, GFile::eRead | GFile::eTruncate));
    EXPECT_TRUE(file.IsOpen());
    TUInt64 nSize = 0;
    EXPECT_EQ(0u, file.GetFileSize(nSize));
    // Still ten bytes: the refused truncation removed nothing.
    EXPECT_EQ(10u, nSize);
    EXPECT_EQ(CoreErrorCodes::kError, file.Write(std::vector<TByte>{'x'}));
    EXPECT_EQ(0u, file.Close());
    EXPECT_EQ(GFile::kFileNotOpen, file.Close());
    // Close also forgets which file was open.
    EXPECT_TRUE(file.GetFileSpec().GetFullPath().empty());

    ASSERT_EQ(0u, file.Open(spec, GFile::eReadWrite));
    std::string text;
    EXPECT_EQ(CoreErrorCodes::kNotImplemented, file.Read(text));
    EXPECT_EQ(CoreErrorCodes::kNotImplemented, file.Write(std::string("text")));
}

TEST_F(GResFileTest, SeeksReadsAndSizesTheFork)
{
    const GFileSystemSpec spec = MakeFile("font", std::string("\x01\x02\x03\x04\x05\x06", 6));
    GResFile file;
    ASSERT_EQ(0u, file.Open(spec, GFile::eReadWrite));

    TUInt32 n32 = 0;
    ASSERT_EQ(0u, file.Read(n32));
    // The bytes 01 02 03 04 are taken lowest first, which gives 0x04030201 and moves the mark to
    // 4.
    EXPECT_EQ(0x04030201u, n32);
    TUInt64 nPos = 0;
    ASSERT_EQ(0u, file.GetFilePosition(nPos));
    EXPECT_EQ(4u, nPos);

    n32 = 7;
    EXPECT_EQ(CoreErrorCodes::kError, file.Read(n32)); // two bytes left
    EXPECT_EQ(7u, n32);

    // A negative offset is passed as its unsigned wraparound. From the end of six bytes, -3 puts
    // the mark at 3.
    ASSERT_EQ(0u, file.SetFilePosition(GFile::eEnd, static_cast<TUInt64>(-3)));
    std::vector<TByte> bytes{9, 9};
    ASSERT_EQ(0u, file.Read(0, bytes));
    EXPECT_EQ((std::vector<TByte>{9, 9}), bytes); // a read of 0 leaves the vector
    // Asking for more than is left is no error for a vector: three bytes remain, so it is cut to
    // three. The four-byte integer above failed in the same position of need and kept its value.
    ASSERT_EQ(0u, file.Read(10, bytes));
    EXPECT_EQ((std::vector<TByte>{4, 5, 6}), bytes);
    ASSERT_EQ(0u, file.Read(bytes));
    EXPECT_TRUE(bytes.empty()); // the rest at the end

    EXPECT_EQ(CoreErrorCodes::kInvalidParam, file.SetFilePosition(3, 0));
    // The mark is at 6, so -7 would land before the start and is refused. The next seek by -6
    // reaches exactly 0, which also shows that the refused one did not move the mark.
    EXPECT_NE(0u, file.SetFilePosition(GFile::eCurrent, static_cast<TUInt64>(-7)));
    ASSERT_EQ(0u, file.SetFilePosition(GFile::eCurrent, static_cast<TUInt64>(-6)));

    // Writes past the end extend the fork; sizes work both ways.
    ASSERT_EQ(0u, file.SetFilePosition(GFile::eEnd, 0));
    // 258 takes two bytes, so the fork grows from 6 to 8.
    ASSERT_EQ(0u, file.Write(static_cast<TUInt16>(258)));
    TUInt64 nSize = 0;
    ASSERT_EQ(0u, file.GetFileSize(nSize));
    EXPECT_EQ(8u, nSize);
    ASSERT_EQ(0u, file.SetFileSize(2));
    ASSERT_EQ(0u, file.SetFilePosition(GFile::eBeginning, 0));
    ASSERT_EQ(0u, file.Read(bytes));
    EXPECT_EQ((std::vector<TByte>{1, 2}), bytes);
    ASSERT_EQ(0u, file.Flush());
    ASSERT_EQ(0u, file.Close());
    EXPECT_EQ(GFile::kFileNotOpen, file.Flush());

    // An empty fork reads as empty.
    const GFileSystemSpec empty = MakeFile("empty", "");
    // The vector holds {1, 2} from the read above, so an empty result can't be a leftover.
    ASSERT_EQ(0u, GResFile::Read(empty, bytes));
    EXPECT_TRUE(bytes.empty());
}

TEST_F(GResFileTest, FolderHasNoFork)
{
    GResFile file;
    EXPECT_EQ(GFile::kOpenFailed, file.Open(GFileSystemSpec(mFolder), GFile::eRead));
}
