/*
 * Runs the mode-changing and Finder information calls of GFileSystem against real files and
 * folders in a temporary folder, then reads the outcome back from disk. The fixture makes every
 * entry with an exact starting mode and remembers its path, so that teardown can reach it again. A
 * table drives the mode changes over files and folders alike, and further tests cover a round
 * trip, symbolic links and the stored Finder bytes. Expected modes are written in octal and
 * compared in full, so an extra bit fails a test just as a missing one does.
 */
#include "GFileSystem.h"
#include "GFileSystem_Mac.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"

namespace {

// Uses lstat, so a symbolic link would report its own mode and not that of its target. The mask
// drops the file type bits: 0100644 comes back as 0644.
mode_t ModeOf(const std::string& path)
{
    struct stat st;
    EXPECT_EQ(0, ::lstat(path.c_str(), &st)) << path;
    return st.st_mode & 07777;
}

class GFileSystemPermissionsTest : public ::testing::Test
{
protected:
    void SetUp() override { mFolder = FmTestMakeTempFolder("perm"); }

    // Puts every mode back so the sandbox can be removed.
    void TearDown() override
    {
        for (const std::string& path : mMade)
            ::chmod(path.c_str(), 0700);
    }

    // The mode is set by chmod after the content is written, because the mode of a newly created
    // file is cut down by the umask.
    std::string MakeFile(const std::string& name, mode_t mode)
    {
        const std::string path = mFolder + "/" + name;
        // The temporary stream closes at the end of this statement, so the content is on file
        // before the mode changes.
        std::ofstream(path) << "font";
        ::chmod(path.c_str(), mode);
        mMade.push_back(path);
        return path;
    }

    std::string MakeFolder(const std::string& name, mode_t mode)
    {
        const std::string path = mFolder + "/" + name;
        ::mkdir(path.c_str(), 0700);
        ::chmod(path.c_str(), mode);
        mMade.push_back(path);
        return path;
    }

    std::string mFolder;
    // Paths from MakeFile and MakeFolder, kept for TearDown. Links made directly by a test are not
    // listed here.
    std::vector<std::string> mMade;
};

// One row applies its operation to a new file with mode fileFrom and to a new folder with mode
// folderFrom; the To fields hold the modes expected afterwards.
struct SModeCase
{
    const char* szOperation;
    std::function<TUInt32(const GFileSystemSpec&)> operation;
    mode_t fileFrom, fileTo, folderFrom, folderTo;
};

} // namespace

TEST_F(GFileSystemPermissionsTest, OperationsSetTheModeGroups)
{
    const auto writable = [](const GFileSystemSpec& s) { return GFileSystem::OSMakeFileWritable(s); };
    const auto world = [](const GFileSystemSpec& s) { return GFileSystem::OSMakeFileWorldWritable(s); };
    const auto readOnly = [](const GFileSystemSpec& s) { return GFileSystem::OSMakeFileReadOnly(s); };
    const auto readOwner = [](const GFileSystemSpec& s) { return GFileSystem::OSMakeFileReadable(s, true); };
    const auto readAll = [](const GFileSystemSpec& s) { return GFileSystem::OSMakeFileReadable(s, false); };
    // "writable" adds owner bits and keeps the rest; a folder also gains the owner's search bit,
    // so 0444 becomes 0744. "read-only" sets 0444 whatever was there, even on a folder. The
    // "readable" rows add read bits only: 0200 becomes 0600 for the owner or 0644 for all.
    const SModeCase cases[] = {
        {"writable", writable, 0644, 0644, 0755, 0755},
        {"writable", writable, 0200, 0600, 0444, 0744},
        // Nothing is shared between users: "world-writable" is owner-only.
        {"world-writable", world, 0644, 0600, 0755, 0700},
        {"world-writable", world, 0200, 0600, 0444, 0700},
        {"world-writable", world, 0755, 0700, 0777, 0700},
        {"read-only", readOnly, 0644, 0444, 0755, 0444},
        {"read-only", readOnly, 0200, 0444, 0444, 0444},
        {"readable by owner", readOwner, 0644, 0644, 0755, 0755},
        {"readable by owner", readOwner, 0200, 0600, 0444, 0444},
        {"readable by all", readAll, 0644, 0644, 0755, 0755},
        {"readable by all", readAll, 0200, 0644, 0444, 0444},
    };
    int n = 0;
    for (const SModeCase& c : cases) {
        // The counter gives each row its own names, so no row starts from modes left by an earlier
        // one.
        const std::string file = MakeFile("f" + std::to_string(n), c.fileFrom);
        const std::string folder = MakeFolder("d" + std::to_string(n), c.folderFrom);
        ++n;
        EXPECT_EQ(0u, c.operation(GFileSystemSpec(file))) << c.szOperation;
        EXPECT_EQ(c.fileTo, ModeOf(file)) << c.szOperation << " on file " << std::oct << c.fileFrom;
        EXPECT_EQ(0u, c.operation(GFileSystemSpec(folder))) << c.szOperation;
        EXPECT_EQ(c.folderTo, ModeOf(folder)) << c.szOperation << " on folder " << std::oct << c.folderFrom;
    }
}

TEST_F(GFileSystemPermissionsTest, ReadOnlyThenWritableGivesTheOwnerWriteBack)
{
    // The second step computes 0444 plus owner read and write, which is 0644. It knows nothing of
    // the earlier mode and matches it here because 0644 had no other write bits.
    const std::string file = MakeFile("font.otf", 0644);
    ASSERT_EQ(0u, GFileSystem::OSMakeFileReadOnly(GFileSystemSpec(file)));
    EXPECT_EQ(0444u, ModeOf(file));
    ASSERT_EQ(0u, GFileSystem::OSMakeFileWritable(GFileSystemSpec(file)));
    EXPECT_EQ(0644u, ModeOf(file));
}

TEST_F(GFileSystemPermissionsTest, NeverChangesModesThroughSymbolicLinks)
{
    const std::string target = MakeFile("target.otf", 0644);
    const std::string folder = MakeFolder("folder", 0755);
    const std::string fileLink = mFolder + "/file-link";
    const std::string folderLink = mFolder + "/folder-link";
    ASSERT_EQ(0, ::symlink(target.c_str(), fileLink.c_str()));
    ASSERT_EQ(0, ::symlink(folder.c_str(), folderLink.c_str()));

    // Both links lead to existing entries, so the refusal comes from the link itself and not from
    // a missing target.
    for (const std::string& link : {fileLink, folderLink}) {
        const GFileSystemSpec spec(link);
        EXPECT_EQ(GFileSystem::kInvalidPath, GFileSystem::OSMakeFileWritable(spec)) << link;
        EXPECT_EQ(GFileSystem::kInvalidPath, GFileSystem::OSMakeFileWorldWritable(spec)) << link;
        EXPECT_EQ(GFileSystem::kInvalidPath, GFileSystem::OSMakeFileReadOnly(spec)) << link;
        EXPECT_EQ(GFileSystem::kInvalidPath, GFileSystem::OSMakeFileReadable(spec, false)) << link;
        EXPECT_EQ(GFileSystem::kInvalidPath,
                  GFileSystem_Mac::OSChmodFile(spec, true, false, true, false, false)) << link;
    }
    // Read through the real paths, to show that the refused calls did not reach the targets.
    EXPECT_EQ(0644u, ModeOf(target));
    EXPECT_EQ(0755u, ModeOf(folder));

    // A dangling link and a missing path are not there at all.
    ASSERT_EQ(0, ::symlink((mFolder + "/nothing").c_str(), (mFolder + "/dangling").c_str()));
    // The link itself exists, yet the answer is kFileNotFound and not the kInvalidPath that a link
    // with a target gets.
    EXPECT_EQ(GFileSystem::kFileNotFound, GFileSystem::OSMakeFileWritable(GFileSystemSpec(mFolder + "/dangling")));
    EXPECT_EQ(GFileSystem::kFileNotFound, GFileSystem::OSMakeFileReadOnly(GFileSystemSpec(mFolder + "/missing")));
}

TEST_F(GFileSystemPermissionsTest, FinderInformationIsSixteenBytesOfAFile)
{
    const GFileSystemSpec file(MakeFile("font", 0644));
    // Starting with 40 bytes of 0xEE shows that the call both resizes the vector to 16 and
    // overwrites its content.
    std::vector<TByte> info(40, 0xEE);
    ASSERT_EQ(0u, GFileSystem::OSGetFinderInfo(file, info));
    EXPECT_EQ(std::vector<TByte>(16, 0), info); // none yet

    const std::vector<TByte> ffil = {'F', 'F', 'I', 'L', 'D', 'M', 'O', 'V', 0x01, 0, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(0u, GFileSystem::OSSetFinderInfo(file, ffil));
    info.assign(40, 0xEE);
    ASSERT_EQ(0u, GFileSystem::OSGetFinderInfo(file, info));
    EXPECT_EQ(ffil, info);

    EXPECT_EQ(CoreErrorCodes::kInvalidParam, GFileSystem::OSSetFinderInfo(file, std::vector<TByte>(15)));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, GFileSystem::OSSetFinderInfo(file, std::vector<TByte>(17)));
    const GFileSystemSpec folder(MakeFolder("folder", 0755));
    // This call has two faults, a folder and a length of 15. Getting kFileNotFound shows that the
    // kind of entry is judged before the length.
    EXPECT_EQ(GFileSystem::kFileNotFound, GFileSystem::OSSetFinderInfo(folder, std::vector<TByte>(15)));
    EXPECT_EQ(GFileSystem::kFileNotFound, GFileSystem::OSGetFinderInfo(folder, info));
    EXPECT_EQ(ffil, info); // untouched on failure
}
