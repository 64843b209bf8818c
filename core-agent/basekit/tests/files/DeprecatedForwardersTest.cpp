/*
 * Runs the Deprecated calls, which follow the old Mac OS file, resource and font interfaces, on
 * real files in a temporary folder. The fixture creates one file with a nine-byte data fork and an
 * FSRef to it. Resource forks and Finder info go in through these calls and out through
 * GAppleDoubleStore, or the other way round, so both sides must agree on the "._" sidecar file.
 * Resource calls report errors through DeprecatedResError, which has to be read before the next
 * such call.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "DeprecatedForwarders.h"
#include "FmTestSandbox.h"
#include "GAppleDoubleStore.h"
#include "GFileSystem.h"

namespace {

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Stores the high byte first, as the resource fork format wants on every machine: 0x1234 becomes
// 12 34. Bits above the low 16 are dropped, and v must already reach to at + 2.
void Put16(std::vector<TByte>& v, size_t at, TUInt32 n)
{
    v[at] = TByte(n >> 8);
    v[at + 1] = TByte(n);
}

void Put32(std::vector<TByte>& v, size_t at, TUInt32 n)
{
    Put16(v, at, n >> 16);
    Put16(v, at + 2, n & 0xFFFF);
}

// A classic resource fork with 'FOND' 128 "Demo" = "fond-data" and
// 'NFNT' 256 = "bitmap", 1000 = "xy" (unnamed).
std::vector<TByte> MakeResourceFork()
{
    struct SRes
    {
        TUInt32 type;
        TSInt16 id;
        std::string name;
        std::string data;
    };
    // Resources of one type have to stand together and in the order of the type list below,
    // because the map describes each type's resources as one unbroken run of entries.
    const std::vector<SRes> resources = {
        {0x464F4E44, 128, "Demo", "fond-data"}, {0x4E464E54, 256, "", "bitmap"}, {0x4E464E54, 1000, "", "xy"}};
    std::vector<TByte> data;
    std::vector<TUInt32> dataOffsets;
    for (const auto& r : resources) {
        // Counts from the start of the data area and points at the four-byte length in front of
        // the bytes. The three offsets are 0, then 4 + 9 = 13, then 13 + 4 + 6 = 23, and the whole
        // area is 29 bytes long.
        dataOffsets.push_back(TUInt32(data.size()));
        std::vector<TByte> len(4);
        Put32(len, 0, TUInt32(r.data.size()));
        data.insert(data.end(), len.begin(), len.end());
        data.insert(data.end(), r.data.begin(), r.data.end());
    }
    // Map: 28-byte header, type list (2 types), reference lists, names.
    const size_t typeListOff = 28;
    // Measured from the type list, not from the map: a two-byte count and two entries of eight
    // bytes put the first reference list at 18.
    const size_t refListStart = 2 + 2 * 8;
    std::vector<TByte> map(typeListOff + refListStart + 3 * 12, 0);
    std::vector<TByte> names;
    Put16(map, 24, TUInt32(typeListOff));
    // Counts are stored less one, so 1 means two types here, and further down 0 means one FOND and
    // 1 means two NFNT resources.
    Put16(map, typeListOff, 1); // two types
    Put32(map, typeListOff + 2, 0x464F4E44);
    Put16(map, typeListOff + 6, 0);
    Put16(map, typeListOff + 8, TUInt32(refListStart));
    Put32(map, typeListOff + 10, 0x4E464E54);
    Put16(map, typeListOff + 14, 1);
    // Skips the single 12-byte FOND entry, so the NFNT list starts at 30.
    Put16(map, typeListOff + 16, TUInt32(refListStart + 12));
    for (size_t i = 0; i < resources.size(); ++i) {
        const size_t ref = typeListOff + refListStart + i * 12;
        Put16(map, ref, TUInt32(TUInt16(resources[i].id)));
        if (resources[i].name.empty()) {
            // Marks a resource without a name. The others store an offset into the name list,
            // where each name is preceded by its length in one byte.
            Put16(map, ref + 2, 0xFFFF);
        } else {
            Put16(map, ref + 2, TUInt32(names.size()));
            names.push_back(TByte(resources[i].name.size()));
            names.insert(names.end(), resources[i].name.begin(), resources[i].name.end());
        }
        // The top byte of these four holds the attributes, so an offset must stay below 2^24 or it
        // would spill into them.
        Put32(map, ref + 4, dataOffsets[i]); // attributes 0, 24-bit offset
    }
    // The names follow directly after the map's fixed part, so its size, 28 + 18 + 36 = 82, is
    // their offset. It has to be stored before they are appended.
    Put16(map, 26, TUInt32(map.size()));
    map.insert(map.end(), names.begin(), names.end());

    // The header uses the first 16 bytes and the data starts at 256, which puts the map at 256 +
    // 29 = 285. With 87 bytes of map, 5 of them for the name "Demo", the fork is 372 bytes long.
    const TUInt32 dataOffset = 256;
    const TUInt32 mapOffset = TUInt32(dataOffset + data.size());
    std::vector<TByte> fork(mapOffset + map.size(), 0);
    std::copy(data.begin(), data.end(), fork.begin() + dataOffset);
    std::copy(map.begin(), map.end(), fork.begin() + mapOffset);
    Put32(fork, 0, dataOffset);
    Put32(fork, 4, mapOffset);
    Put32(fork, 8, TUInt32(data.size()));
    Put32(fork, 12, TUInt32(map.size()));
    return fork;
}

// A handle points to a pointer to the bytes. They carry no terminating zero, so the length has to
// come from the handle.
std::string HandleText(Handle h)
{
    return std::string(*h, size_t(DeprecatedGetHandleSize(h)));
}

class DeprecatedForwardersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        mFolder = FmTestMakeTempFolder("fwd");
        mPath = mFolder + "/Demo.suit";
        WriteText(mPath, "data fork");
        ASSERT_EQ(noErr, DeprecatedFSPathMakeRef(reinterpret_cast<const UInt8*>(mPath.c_str()), &mRef, nullptr));
    }
    std::string mFolder;
    std::string mPath;
    FSRef mRef;
};

TEST_F(DeprecatedForwardersTest, PathReferencesRoundTrip)
{
    // Preset to the wrong answer, so that the check fails if the call does not write it.
    Boolean isDir = true;
    FSRef ref;
    ASSERT_EQ(noErr, DeprecatedFSPathMakeRef(reinterpret_cast<const UInt8*>(mPath.c_str()), &ref, &isDir));
    EXPECT_FALSE(isDir);
    UInt8 buf[1024];
    ASSERT_EQ(noErr, DeprecatedFSRefMakePath(&ref, buf, sizeof buf));
    EXPECT_EQ(mPath, reinterpret_cast<const char*>(buf));
    // Four bytes are too few for the path, and the call has to fail instead of writing past the
    // buffer.
    EXPECT_NE(noErr, DeprecatedFSRefMakePath(&ref, buf, 4));
    const std::string missing = mFolder + "/missing";
    EXPECT_EQ(fnfErr, DeprecatedFSPathMakeRef(reinterpret_cast<const UInt8*>(missing.c_str()), &ref, nullptr));
}

TEST_F(DeprecatedForwardersTest, ResourceForkReadWriteSeekAndSize)
{
    HFSUniStr255 forkName;
    ASSERT_EQ(noErr, DeprecatedFSGetResourceForkName(&forkName));
    FSIORefNum fork = -1;
    ASSERT_EQ(noErr, DeprecatedFSOpenFork(&mRef, forkName.length, forkName.unicode, fsRdWrPerm, &fork));
    SInt64 size = -1;
    ASSERT_EQ(noErr, DeprecatedFSGetForkSize(fork, &size));
    // The file had no resource fork yet; opening one for writing succeeds and shows it as empty.
    EXPECT_EQ(0, size);
    ByteCount n = 0;
    ASSERT_EQ(noErr, DeprecatedFSWriteFork(fork, fsAtMark, 0, 6, "abcdef", &n));
    EXPECT_EQ(6u, n);
    // Writing left the mark at 6. From 2, a read of 10 bytes finds only four: they are delivered
    // and counted although the result is eofErr, so a caller must look at the count too. The mark
    // then stands at the end, at 6.
    ASSERT_EQ(noErr, DeprecatedFSSetForkPosition(fork, fsFromStart, 2));
    char buf[16] = {};
    EXPECT_EQ(eofErr, DeprecatedFSReadFork(fork, fsAtMark, 0, 10, buf, &n));
    EXPECT_EQ(4u, n);
    EXPECT_EQ(std::string("cdef"), std::string(buf, 4));
    SInt64 pos = 0;
    ASSERT_EQ(noErr, DeprecatedFSGetForkPosition(fork, &pos));
    EXPECT_EQ(6, pos);
    ASSERT_EQ(noErr, DeprecatedFSSetForkSize(fork, fsFromStart, 3));
    ASSERT_EQ(noErr, DeprecatedFSGetForkSize(fork, &size));
    EXPECT_EQ(3, size);
    // The fork is three bytes long now, and a position past its end is refused, not filled up.
    EXPECT_EQ(eofErr, DeprecatedFSSetForkPosition(fork, fsFromStart, 4));
    ASSERT_EQ(noErr, DeprecatedFSCloseFork(fork));
    EXPECT_EQ(rfNumErr, DeprecatedFSCloseFork(fork));

    std::vector<TByte> stored;
    ASSERT_EQ(0u, GAppleDoubleStore::ReadResourceFork(GFileSystemSpec(mPath), stored));
    EXPECT_EQ((std::vector<TByte>{'a', 'b', 'c'}), stored);
    TUInt64 total = 0;
    ASSERT_EQ(0u, GFileSystem::OSGetFileSize(GFileSystemSpec(mPath), total));
    // The size reported for the file covers both forks, nine bytes of data and three of resources.
    EXPECT_EQ(9u + 3u, total);

    // The data fork through the same calls; read-only refuses writes.
    ASSERT_EQ(noErr, DeprecatedFSOpenFork(&mRef, 0, nullptr, fsRdPerm, &fork));
    // Reads from an absolute offset, wherever the mark is: byte 5 of "data fork" begins "fork".
    ASSERT_EQ(noErr, DeprecatedFSReadFork(fork, fsFromStart, 5, 4, buf, &n));
    EXPECT_EQ(std::string("fork"), std::string(buf, 4));
    EXPECT_EQ(wrPermErr, DeprecatedFSWriteFork(fork, fsAtMark, 0, 1, "x", &n));
    ASSERT_EQ(noErr, DeprecatedFSCloseFork(fork));
}

TEST_F(DeprecatedForwardersTest, CatalogFinderInfoGoesToTheSidecar)
{
    FSCatalogInfo info = {};
    // Copied by length, because the 16 bytes contain zeros at which a string copy would stop.
    std::memcpy(info.finderInfo, "FFILDMOV\x01\x00\x00\x00\x00\x00\x00\x00", 16);
    ASSERT_EQ(noErr, DeprecatedFSSetCatalogInfo(&mRef, kFSCatInfoFinderInfo, &info));
    FSCatalogInfo back = {};
    HFSUniStr255 name;
    FSRef parent;
    ASSERT_EQ(noErr, DeprecatedFSGetCatalogInfo(&mRef, kFSCatInfoFinderInfo | kFSCatInfoNodeFlags, &back, &name,
                                                nullptr, &parent));
    EXPECT_EQ(0, std::memcmp(info.finderInfo, back.finderInfo, 16));
    EXPECT_EQ(0, back.nodeFlags & kFSNodeLockedMask);
    EXPECT_EQ(9, name.length);
    UInt8 buf[1024];
    ASSERT_EQ(noErr, DeprecatedFSRefMakePath(&parent, buf, sizeof buf));
    EXPECT_EQ(mFolder, reinterpret_cast<const char*>(buf));
    std::vector<TByte> stored;
    ASSERT_EQ(0u, GAppleDoubleStore::ReadFinderInfo(GFileSystemSpec(mPath), stored));
    EXPECT_EQ('F', stored[0]);
}

TEST_F(DeprecatedForwardersTest, MoveAndUnlinkCarryTheSidecar)
{
    // Gives the file a sidecar, without which the move and the removal would have nothing extra to
    // carry.
    ASSERT_EQ(0u, GAppleDoubleStore::WriteResourceFork(GFileSystemSpec(mPath), std::vector<TByte>{1, 2}));
    const std::string dest = mFolder + "/dest";
    ASSERT_EQ(0, ::mkdir(dest.c_str(), 0700));
    FSRef destRef;
    ASSERT_EQ(noErr, DeprecatedFSPathMakeRef(reinterpret_cast<const UInt8*>(dest.c_str()), &destRef, nullptr));
    FSRef moved;
    ASSERT_EQ(noErr, DeprecatedFSMoveObjectSync(&mRef, &destRef, nullptr, &moved, 0));
    EXPECT_TRUE(GFileSystem::OSHasResourceFork(GFileSystemSpec(dest + "/Demo.suit")));
    WriteText(mPath, "again");
    // The old reference works again once a new file stands at its path, and the move is refused
    // because the target folder already has that name.
    EXPECT_EQ(dupFNErr, DeprecatedFSMoveObjectSync(&mRef, &destRef, nullptr, nullptr, 0));
    ASSERT_EQ(noErr, DeprecatedFSUnlinkObject(&moved));
    struct stat st;
    // Removing the file must take its sidecar along, or a stray "._" file would keep the folder
    // from being empty.
    EXPECT_NE(0, ::lstat((dest + "/._Demo.suit").c_str(), &st));
    WriteText(dest + "/other", "x");
    EXPECT_EQ(-47, DeprecatedFSUnlinkObject(&destRef)); // a folder with content stays
}

TEST_F(DeprecatedForwardersTest, ResourceManagerReadsAClassicResourceFork)
{
    ASSERT_EQ(0u, GAppleDoubleStore::WriteResourceFork(GFileSystemSpec(mPath), MakeResourceFork()));
    // The calls with a 1 in their names take no file argument; they work on the file opened here.
    const ResFileRefNum file = DeprecatedFSOpenResFile(&mRef, fsRdPerm);
    ASSERT_NE(-1, file);
    ASSERT_EQ(noErr, DeprecatedResError());
    EXPECT_EQ(2, DeprecatedCount1Types());
    ResType type = 0;
    // Indexes start at 1, so 2 is the last type and 3 is reported as not found.
    DeprecatedGet1IndType(&type, 2);
    EXPECT_EQ(0x4E464E54u, type);
    DeprecatedGet1IndType(&type, 3);
    EXPECT_EQ(resNotFound, DeprecatedResError());
    EXPECT_EQ(2, DeprecatedCount1Resources(0x4E464E54));

    Handle fond = DeprecatedGet1Resource(0x464F4E44, 128);
    ASSERT_NE(nullptr, fond);
    EXPECT_EQ("fond-data", HandleText(fond));
    EXPECT_EQ(fond, DeprecatedGet1Resource(0x464F4E44, 128)); // one handle per resource
    ResID id = 0;
    Str255 name;
    DeprecatedGetResInfo(fond, &id, &type, name);
    EXPECT_EQ(128, id);
    EXPECT_EQ(0x464F4E44u, type);
    EXPECT_EQ("Demo", std::string(reinterpret_cast<const char*>(name + 1), name[0]));

    // While loading is off, a resource comes back as an empty handle that DeprecatedLoadResource
    // fills later. The setting names no file, so it is switched back on at once to keep it from
    // affecting later calls.
    DeprecatedSetResLoad(false);
    Handle second = DeprecatedGet1IndResource(0x4E464E54, 2);
    DeprecatedSetResLoad(true);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(0, DeprecatedGetHandleSize(second));
    DeprecatedLoadResource(second);
    EXPECT_EQ("xy", HandleText(second));
    EXPECT_EQ(nullptr, DeprecatedGet1Resource(0x464F4E44, 129));
    EXPECT_EQ(resNotFound, DeprecatedResError());

    // The file was opened for reading only, so marking a resource as changed fails. Releasing it
    // afterwards succeeds and resets the error.
    DeprecatedChangedResource(fond);
    EXPECT_EQ(wrPermErr, DeprecatedResError());
    DeprecatedReleaseResource(fond);
    EXPECT_EQ(noErr, DeprecatedResError());
    DeprecatedCloseResFile(file);
    EXPECT_EQ(noErr, DeprecatedResError());
    // With the file closed there is no current one; the count is 0, and only the error tells this
    // from a fork without types.
    EXPECT_EQ(0, DeprecatedCount1Types());
    EXPECT_EQ(resFNotFound, DeprecatedResError());
}

TEST_F(DeprecatedForwardersTest, DamagedOrMissingForksAreRefused)
{
    EXPECT_EQ(-1, DeprecatedFSOpenResFile(&mRef, fsRdPerm)); // no fork at all
    EXPECT_NE(noErr, DeprecatedResError());
    std::vector<TByte> fork = MakeResourceFork();
    // Takes off the five bytes of names and five more of the map, while the header still states
    // the full length. Opening has to compare that length with the bytes really there.
    fork.resize(fork.size() - 10); // map cut short
    ASSERT_EQ(0u, GAppleDoubleStore::WriteResourceFork(GFileSystemSpec(mPath), fork));
    EXPECT_EQ(-1, DeprecatedFSOpenResFile(&mRef, fsRdPerm));
    EXPECT_NE(noErr, DeprecatedResError());
}

TEST_F(DeprecatedForwardersTest, CallsWithoutCounterpartReportFailure)
{
    EXPECT_EQ(unimpErr, DeprecatedATSFontSetGlobalAutoActivationSetting(0));
    ATSFontIterator it = nullptr;
    EXPECT_EQ(unimpErr, DeprecatedATSFontIteratorCreate(0, nullptr, nullptr, 0, &it));
    EXPECT_FALSE(DeprecatedATSFontIsEnabled(1));
    EXPECT_EQ(nullptr, DeprecatedCGWindowServerCFMachPort());
    EXPECT_EQ(nullptr, DeprecatedCFURLCreateFromFSRef(nullptr, &mRef));
    SInt32 response = 7;
    EXPECT_EQ(gestaltUndefSelectorErr, DeprecatedGestalt(0x73797376, &response));
    char buf[64] = "x";
    EXPECT_EQ(nullptr, DeprecatedTmpnam(buf));
    // Pascal strings, with the length in the first byte. The literal is split because a hex escape
    // would go on into "abc", whose letters are hex digits too. "ab" sorts before "abc", which
    // gives 1 one way and -1 the other.
    const unsigned char a[] = "\x03" "abc";
    const unsigned char b[] = "\x02" "ab";
    EXPECT_EQ(0, DeprecatedPLstrcmp(a, a));
    EXPECT_EQ(1, DeprecatedPLstrcmp(a, b));
    EXPECT_EQ(-1, DeprecatedPLstrcmp(b, a));
}

} // namespace
