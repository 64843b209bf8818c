/*
 * Checks GZipDirectory from both sides: packing a folder into a zip archive with its resource
 * forks, and unpacking archives under strict rules. The fixture makes sibling folders for source,
 * destination and a place outside, so that a file escaping the destination would be seen. Archives
 * come from Compress itself, from minizip's writer, from hand-written bytes or from Python's
 * zipfile, depending on how irregular they have to be. The tests then compare result codes, the
 * refusal reason and what is on the disk. Many pair a refused case with an accepted one, which
 * shows that the refusal comes from the detail under test.
 */
#include "GZipDirectory.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <utime.h>
#include <zlib.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>

#include "CoreErrorCodes.h"
#include "FmFaultInjection.h"
#include "FmSparseFile.h"
#include "FmTestSandbox.h"
#include "GAppleDoubleStore.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GThread.h"

namespace {

// Replaces what the file held. The stream is closed on return, so a following call reads the full
// text.
void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A missing file and an empty one both give an empty string, so tests that care about the
// difference ask Exists as well.
std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// lstat looks at the name itself, so a link counts as present even when its target is gone.
bool Exists(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// Reads the names with minizip directly, in the order of the archive's directory and without
// GZipDirectory. An archive that can't be opened gives the same empty list as one without entries.
std::vector<std::string> ListEntries(const std::string& zipPath)
{
    std::vector<std::string> names;
    unzFile uf = unzOpen64(zipPath.c_str());
    if (uf == nullptr)
        return names;
    for (int err = unzGoToFirstFile(uf); err == UNZ_OK; err = unzGoToNextFile(uf))
    {
        // Zeroed, and one byte is held back in the call below, so the name ends in a NUL even if
        // it fills the buffer.
        char name[4096] = {};
        unz_file_info64 info;
        unzGetCurrentFileInfo64(uf, &info, name, sizeof(name) - 1, nullptr, 0, nullptr, 0);
        names.push_back(name);
    }
    unzClose(uf);
    return names;
}

// Everything below a folder, as relative paths (sidecars included).
std::vector<std::string> ListTree(const std::string& root)
{
    // Each path loses the root and the slash after it, so root must be given without a trailing
    // slash. Callers use an empty list as proof that nothing was written.
    std::vector<std::string> out;
    std::vector<GFileSystemSpec> items;
    GFileSystem::GetFolderContents(GFileSystemSpec(root), true, items);
    for (const auto& item : items)
        out.push_back(item.GetFullPath().substr(root.size() + 1));
    return out;
}

// One entry for WriteCraftedZip. A name ending in a slash stands for a folder, and for a link the
// data is the path it points to.
struct SCraftedEntry
{
    std::string name;
    std::string data;
    mode_t unixMode = 0; // stored with a Unix "made by" when set
};

// Archives built with minizip's own writer, to feed Extract what a hostile
// or foreign archive could hold.
void WriteCraftedZip(const std::string& path, const std::vector<SCraftedEntry>& entries)
{
    // The helper returns void because the ASSERT macros below return from the function they stand
    // in.
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(nullptr, zf);
    for (const auto& e : entries)
    {
        zip_fileinfo zi{};
        // The month stays 0, which is January for minizip. The day has to be set, as days count
        // from 1.
        zi.tmz_date.tm_year = 2021;
        zi.tmz_date.tm_mday = 1;
        // Zip keeps a Unix mode in the upper 16 bits of the external attributes.
        zi.external_fa = static_cast<uLong>(e.unixMode) << 16;
        // The high byte names the system, 3 for Unix, and the low byte the format version, 20 for
        // 2.0. Without a mode the system is 0, so the attributes do not claim to be Unix ones.
        const uLong madeBy = e.unixMode != 0 ? (3u << 8) | 20 : 20;
        ASSERT_EQ(ZIP_OK, zipOpenNewFileInZip4_64(zf, e.name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                                  Z_DEFAULT_COMPRESSION, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                                  Z_DEFAULT_STRATEGY, nullptr, 0, madeBy, 0, 0));
        if (!e.data.empty())
        {
            ASSERT_EQ(ZIP_OK, zipWriteInFileInZip(zf, e.data.data(), static_cast<unsigned>(e.data.size())));
        }
        ASSERT_EQ(ZIP_OK, zipCloseFileInZip(zf));
    }
    ASSERT_EQ(ZIP_OK, zipClose(zf, nullptr));
}

// A stored entry whose directory record claims the given size and checksum
// for its bytes: a damaged or lying archive.
void WriteLyingZip(const std::string& path, const std::string& name, const std::string& data, uLong claimedSize,
                   uLong claimedCrc)
{
    zipFile zf = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    ASSERT_NE(nullptr, zf);
    zip_fileinfo zi{};
    zi.tmz_date.tm_year = 2021;
    zi.tmz_date.tm_mday = 1;
    // The 1 near the end asks for raw mode: minizip stores the bytes as given and leaves size and
    // checksum to the caller. Method 0 means stored, so the bytes need no deflating first.
    ASSERT_EQ(ZIP_OK, zipOpenNewFileInZip2_64(zf, name.c_str(), &zi, nullptr, 0, nullptr, 0, nullptr, 0, 0, 1, 0));
    ASSERT_EQ(ZIP_OK, zipWriteInFileInZip(zf, data.data(), static_cast<unsigned>(data.size())));
    // The claimed size and checksum go into the record unchecked, which the ordinary close would
    // have worked out from the data.
    ASSERT_EQ(ZIP_OK, zipCloseFileInZipRaw64(zf, claimedSize, claimedCrc));
    ASSERT_EQ(ZIP_OK, zipClose(zf, nullptr));
}

void SetMTime(const std::string& path, time_t when)
{
    // Sets access and modification time alike, in whole seconds.
    struct utimbuf times = {when, when};
    ASSERT_EQ(0, ::utime(path.c_str(), &times));
}

time_t MTime(const std::string& path)
{
    // Zeroed so that a failed stat gives the time 0 and not a random one.
    struct stat st{};
    ::stat(path.c_str(), &st);
    return st.st_mtime;
}

std::vector<TByte> Bytes(const std::string& s)
{
    return std::vector<TByte>(s.begin(), s.end());
}

class GZipDirectoryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Source, destination and outside lie next to each other, so an entry named "../outside/x"
        // would reach a real folder from the destination.
        mRoot = FmTestMakeTempFolder("zip");
        mSource = mRoot + "/source";
        mDest = mRoot + "/dest";
        mOutside = mRoot + "/outside";
        ::mkdir(mSource.c_str(), 0700);
        ::mkdir(mDest.c_str(), 0700);
        ::mkdir(mOutside.c_str(), 0700);
    }

    std::string mRoot, mSource, mDest, mOutside;
};

} // namespace

TEST_F(GZipDirectoryTest, RoundTripRestoresDataResourceForkFinderInfoAndTimes)
{
    ::mkdir((mSource + "/sub").c_str(), 0700);
    ::mkdir((mSource + "/empty").c_str(), 0700);
    WriteText(mSource + "/top.txt", "top level");
    WriteText(mSource + "/plain.txt", "no fork");
    WriteText(mSource + "/sub/font.ttf", std::string(300000, 'f') + "end");
    WriteText(mSource + "/sub/.DS_Store", "finder junk");
    const GFileSystemSpec font(mSource + "/sub/font.ttf");
    const std::vector<TByte> fork = Bytes(std::string(70000, 'r') + "fork");
    // Sixteen bytes: eight characters of type and creator, then eight more. They contain no NUL,
    // so the string's length is right without being given.
    const std::vector<TByte> finderInfo = Bytes("FFILDMOV\x01\x02\x03\x04\x05\x06\x07\x08");
    ASSERT_EQ(0u, GAppleDoubleStore::WriteResourceFork(font, fork));
    ASSERT_EQ(0u, GAppleDoubleStore::WriteFinderInfo(font, finderInfo));
    ASSERT_EQ(0u, GAppleDoubleStore::WriteResourceFork(GFileSystemSpec(mSource + "/top.txt"), Bytes("top fork")));
    // Finder information alone makes no fork entry.
    ASSERT_EQ(0u, GAppleDoubleStore::WriteFinderInfo(GFileSystemSpec(mSource + "/plain.txt"), finderInfo));
    // Even seconds: zip times have two-second resolution.
    const time_t when = 1600000000;
    SetMTime(mSource + "/sub/font.ttf", when);
    SetMTime(mSource + "/top.txt", when + 10);

    GZipDirectory zip;
    const std::string archive = mRoot + "/out.zip";
    ASSERT_EQ(0u, zip.Compress(GFileSystemSpec(mSource), GFileSystemSpec(archive)));

    std::vector<std::string> entries = ListEntries(archive);
    // The seven are sub/, empty/, top.txt, plain.txt and sub/font.ttf, plus one __MACOSX entry for
    // each of the two files with a fork. The .DS_Store file and a fork entry for plain.txt are
    // what must not be counted.
    EXPECT_EQ(7u, entries.size());
    // A missing name gives the position entries.size(). The comparisons with that size must come
    // first, or "position plus one" could be worked out from a name that is not there.
    auto pos = [&](const std::string& name) { return std::find(entries.begin(), entries.end(), name) - entries.begin(); };
    ASSERT_LT(pos("sub/"), static_cast<long>(entries.size()));
    EXPECT_EQ(pos("sub/") + 1, pos("sub/font.ttf"));
    // The fork's entry comes directly after the entry of its file, under __MACOSX with "._" before
    // the last part of the name.
    EXPECT_EQ(pos("sub/font.ttf") + 1, pos("__MACOSX/sub/._font.ttf"));
    ASSERT_LT(pos("top.txt"), static_cast<long>(entries.size()));
    EXPECT_EQ(pos("top.txt") + 1, pos("__MACOSX/._top.txt"));
    EXPECT_LT(pos("plain.txt"), static_cast<long>(entries.size()));
    EXPECT_LT(pos("empty/"), static_cast<long>(entries.size()));

    ASSERT_EQ(0u, zip.Extract(GFileSystemSpec(archive), GFileSystemSpec(mDest)));
    EXPECT_EQ("top level", ReadText(mDest + "/top.txt"));
    EXPECT_EQ(ReadText(mSource + "/sub/font.ttf"), ReadText(mDest + "/sub/font.ttf"));
    EXPECT_TRUE(GFileSystem::OSDoesDirectoryExist(GFileSystemSpec(mDest + "/empty")));
    // The fork entries are turned back into forks of their files and leave no folder of their own.
    EXPECT_FALSE(Exists(mDest + "/__MACOSX"));
    EXPECT_FALSE(Exists(mDest + "/sub/.DS_Store"));

    const GFileSystemSpec restored(mDest + "/sub/font.ttf");
    std::vector<TByte> restoredFork, restoredInfo;
    ASSERT_EQ(0u, GAppleDoubleStore::ReadResourceFork(restored, restoredFork));
    ASSERT_EQ(0u, GAppleDoubleStore::ReadFinderInfo(restored, restoredInfo));
    EXPECT_EQ(fork, restoredFork);
    EXPECT_EQ(finderInfo, restoredInfo);
    std::vector<TByte> topFork;
    ASSERT_EQ(0u, GAppleDoubleStore::ReadResourceFork(GFileSystemSpec(mDest + "/top.txt"), topFork));
    EXPECT_EQ(Bytes("top fork"), topFork);
    EXPECT_EQ("no fork", ReadText(mDest + "/plain.txt"));
    // The source had Finder information but no fork, so the unpacked file must not gain one.
    EXPECT_FALSE(GFileSystem::OSHasResourceFork(GFileSystemSpec(mDest + "/plain.txt")));
    EXPECT_EQ(when, MTime(mDest + "/sub/font.ttf"));
    EXPECT_EQ(when + 10, MTime(mDest + "/top.txt"));

    struct stat st{};
    ASSERT_EQ(0, ::stat((mDest + "/top.txt").c_str(), &st));
    // Unpacked files can be read and written by their owner alone.
    EXPECT_EQ(0600u, st.st_mode & 0777);
}

TEST_F(GZipDirectoryTest, CompressRefusesMissingFoldersAndExistingArchive)
{
    GZipDirectory zip;
    const std::string archive = mRoot + "/exists.zip";
    WriteText(archive, "keep me");
    // Compress never writes over a file that is there. CompressReplacing, used in the fault test,
    // is the call that does.
    EXPECT_EQ(GFileSystem::kFileOrDirectoryAlreadyExists, zip.Compress(GFileSystemSpec(mSource), GFileSystemSpec(archive)));
    EXPECT_EQ("keep me", ReadText(archive));
    // A missing source folder and a missing folder for the archive give the same code.
    EXPECT_EQ(GFileSystem::kDirectoryNotFound,
              zip.Compress(GFileSystemSpec(mRoot + "/nope"), GFileSystemSpec(mRoot + "/a.zip")));
    EXPECT_EQ(GFileSystem::kDirectoryNotFound,
              zip.Compress(GFileSystemSpec(mSource), GFileSystemSpec(mRoot + "/nope/a.zip")));

    // An empty folder (or one with only .DS_Store) gives a valid empty archive.
    WriteText(mSource + "/.DS_Store", "x");
    ASSERT_EQ(0u, zip.Compress(GFileSystemSpec(mSource), GFileSystemSpec(mRoot + "/empty.zip")));
    EXPECT_TRUE(ListEntries(mRoot + "/empty.zip").empty());
    EXPECT_EQ(0u, zip.Extract(GFileSystemSpec(mRoot + "/empty.zip"), GFileSystemSpec(mDest)));
    // Starts true, so the false below must have been set by HasFolder. An archive without entries
    // is a success with the answer no, not an error.
    bool bHas = true;
    EXPECT_EQ(0u, zip.HasFolder(GFileSystemSpec(mRoot + "/empty.zip"), "in-place", bHas));
    EXPECT_FALSE(bHas);
}


TEST_F(GZipDirectoryTest, EveryFailedWriteSyncOrRenameFailsTheArchiveAndLeavesNoneBehind)
{
    ::mkdir((mSource + "/sub").c_str(), 0700);
    WriteText(mSource + "/sub/font.ttf", std::string(200000, 'f'));
    WriteText(mSource + "/a.txt", "a");
    ASSERT_EQ(0u, GAppleDoubleStore::WriteResourceFork(GFileSystemSpec(mSource + "/a.txt"), Bytes("fork")));
    // The archive gets a folder to itself, so a listing of it shows the archive and anything a
    // failed run left behind, and nothing else.
    const std::string folder = mRoot + "/archives";
    ::mkdir(folder.c_str(), 0700);
    const GFileSystemSpec archive(folder + "/Backup.zip");
    const std::string kOld = "the previous archive";

    // Twelve combinations: new or replaced archive, three kinds of operation, two errors. In each,
    // every single call of that kind is made to fail once.
    for (const bool replacing : {false, true})
    {
        for (const unsigned op : {kFmFaultWrite, kFmFaultSync, kFmFaultRename})
        {
            for (const int error : {EIO, ENOSPC})
            {
                ::unlink(archive.GetFullPath().c_str());
                if (replacing)
                    WriteText(archive.GetFullPath(), kOld);
                GZipDirectory zip;
                const auto compress = [&] {
                    return replacing ? zip.CompressReplacing(GFileSystemSpec(mSource), archive)
                                     : zip.Compress(GFileSystemSpec(mSource), archive);
                };
                // The first run is armed with call number 0 and must succeed. It serves to count
                // how many calls of this kind one run makes, and that count then sets the range of
                // n.
                FmFaultArm(op, 0, error, folder);
                ASSERT_EQ(0u, compress());
                const unsigned long calls = FmFaultDisarm();
                // Without this a run that made no such call would skip the loop below and pass
                // without testing anything.
                ASSERT_GT(calls, 0u);
                for (unsigned long n = 1; n <= calls; ++n)
                {
                    SCOPED_TRACE("replacing " + std::to_string(replacing) + " op " + std::to_string(op) + " errno " +
                                 std::to_string(error) + " call " + std::to_string(n));
                    ::unlink(archive.GetFullPath().c_str());
                    if (replacing)
                        WriteText(archive.GetFullPath(), kOld);
                    TUInt32 err = 0;
                    {
                        // The inner block ends the fault's life before the checks below read the
                        // folder.
                        FmScopedFault fault(op, n, error, folder);
                        err = compress();
                    }
                    EXPECT_NE(0u, err);
                    const std::vector<std::string> names = FmTestFolderNames(folder);
                    // Only the folder's sync comes after the rename; then the
                    // new archive is whole.
                    if (op == kFmFaultSync && Exists(archive.GetFullPath()) &&
                        ReadText(archive.GetFullPath()) != kOld)
                    {
                        // The whole archive holds sub/, sub/font.ttf, a.txt and the fork entry of
                        // a.txt.
                        EXPECT_EQ(4u, ListEntries(archive.GetFullPath()).size());
                    }
                    else if (replacing)
                    {
                        // Until the rename the old archive stays under its name, so a failure at
                        // an earlier step has to leave it word for word.
                        EXPECT_EQ(kOld, ReadText(archive.GetFullPath()));
                    }
                    else
                    {
                        EXPECT_TRUE(names.empty());
                    }
                    EXPECT_LE(names.size(), 1u); // never a temporary left
                }
            }
        }
    }
}

TEST_F(GZipDirectoryTest, StopRequestEndsCompressionAndExtraction)
{
    WriteText(mSource + "/a.txt", "a");
    const std::string archive = mRoot + "/ok.zip";
    {
        GZipDirectory zip;
        ASSERT_EQ(0u, zip.Compress(GFileSystemSpec(mSource), GFileSystemSpec(archive)));
    }
    struct SArgs
    {
        GFileSystemSpec source, stoppedZip, archive, dest;
        // Both results start at 0, the success code, so kStopped can only have been put there by
        // the thread.
        TUInt32 compressResult, extractResult;
    } args{GFileSystemSpec(mSource), GFileSystemSpec(mRoot + "/stopped.zip"), GFileSystemSpec(archive),
           GFileSystemSpec(mDest), 0, 0};
    GThread thread(
        [](GThread* self) -> unsigned int {
            auto* a = static_cast<SArgs*>(self->GetArgumentPtr());
            // The stop is requested before either call is made, so both must notice a request that
            // is already waiting when they begin.
            self->StopThread(false); // asks for a stop, as an owner would
            GZipDirectory zip;
            a->compressResult = zip.Compress(a->source, a->stoppedZip);
            a->extractResult = zip.Extract(a->archive, a->dest);
            return 0;
        },
        &args);
    // args lives on this stack and is read in the next lines, so the thread's work has to be
    // finished when this returns.
    thread.RunSynchronously();
    EXPECT_EQ(CoreErrorCodes::kStopped, args.compressResult);
    // A stopped compression leaves no archive under the requested name, not even a partial one.
    EXPECT_FALSE(Exists(mRoot + "/stopped.zip"));
    EXPECT_EQ(CoreErrorCodes::kStopped, args.extractResult);
    EXPECT_TRUE(ListTree(mDest).empty());
}

TEST_F(GZipDirectoryTest, RejectsArchiveEntryOutsideDestination)
{
    // The absolute entry names a real place outside, so a leak would show.
    const std::string absolute = mOutside + "/abs.txt";
    // With the reason the caller is given: the first refused entry's.
    const std::vector<std::pair<std::vector<SCraftedEntry>, std::string>> archives = {
        {{{"good.txt", "fine"}, {"../outside/evil.txt", "evil"}},
         "the entry '../outside/evil.txt' is refused: '..' component"},
        {{{"good.txt", "fine"}, {absolute, "evil"}}, "the entry '" + absolute + "' is refused: absolute path"},
        {{{"sub/../../outside/evil.txt", "evil"}}, "the entry 'sub/../../outside/evil.txt' is refused: '..' component"},
        {{{"sub\\..\\..\\outside\\evil.txt", "evil"}},
         "the entry 'sub/../../outside/evil.txt' is refused: '..' component"},
        {{{"link", mOutside, S_IFLNK | 0777}, {"link/evil.txt", "evil"}},
         "the entry 'link' is refused: link, device, pipe or socket"},
        {{{"dev", "", S_IFCHR | 0600}}, "the entry 'dev' is refused: link, device, pipe or socket"},
        {{{"fifo", "", S_IFIFO | 0600}}, "the entry 'fifo' is refused: link, device, pipe or socket"},
    };
    // The same object handles each archive in turn, so the reason it reports must belong to the
    // latest call and not to an earlier refusal.
    GZipDirectory zip;
    int index = 0;
    for (const auto& [entries, reason] : archives)
    {
        const std::string archive = mRoot + "/crafted" + std::to_string(index++) + ".zip";
        WriteCraftedZip(archive, entries);
        EXPECT_EQ(CoreErrorCodes::kError, zip.Extract(GFileSystemSpec(archive), GFileSystemSpec(mDest)))
            << entries.back().name;
        // The backslash archive expects a reason written with forward slashes: separators are made
        // uniform before the name is checked, so "sub\\..\\" is caught like "sub/../". In the link
        // archive the link itself is named, not the file that would pass through it.
        EXPECT_EQ(reason, zip.GetRefusalReason());
        // The whole archive is refused before anything is written.
        EXPECT_TRUE(ListTree(mDest).empty()) << entries.back().name;
        EXPECT_TRUE(ListTree(mOutside).empty()) << entries.back().name;
        // A place one level above the destination, where a name that climbed a single step too far
        // would end up.
        EXPECT_FALSE(Exists(mRoot + "/evil.txt"));
    }
}

TEST_F(GZipDirectoryTest, RejectsNameWithNulByte)
{
    const std::string archive = mRoot + "/nul.zip";
    // The X holds the place for the NUL. Replacing one byte by one byte keeps the lengths and
    // offsets in the archive valid.
    WriteCraftedZip(archive, {{"okXevil.txt", "data"}});
    // minizip writes names with strlen, so plant the NUL in the stored bytes.
    std::string bytes = ReadText(archive);
    // A zip stores the name twice, before the data and in the central directory, so both are
    // patched. A patched name no longer matches, which lets the search go on from the same
    // position.
    for (size_t at = bytes.find("okXevil"); at != std::string::npos; at = bytes.find("okXevil", at))
        bytes[at + 2] = '\0';
    WriteText(archive, bytes);

    GZipDirectory zip;
    // As a C string the name would read as a harmless "ok", while the stored length covers the
    // whole of "ok", NUL and "evil.txt".
    EXPECT_EQ(CoreErrorCodes::kError, zip.Extract(GFileSystemSpec(archive), GFileSystemSpec(mDest)));
    EXPECT_TRUE(ListTree(mDest).empty());
}

TEST_F(GZipDirectoryTest, RejectsArchiveOverSizeOrEntryCap)
{
    const std::string big = mRoot + "/big.zip";
    // Compresses to a few KB, inflates to 1.4 MB.
    WriteCraftedZip(big, {{"a.bin", std::string(700000, '\0')}, {"b.bin", std::string(700000, '\0')}});
    const std::string many = mRoot + "/many.zip";
    WriteCraftedZip(many, {{"1", "x"}, {"2", "x"}, {"3", "x"}});

    GZipDirectory zip;
    // At most 1,048,576 bytes and two entries. The first archive has two entries but 1,400,000
    // bytes, the second three bytes but three entries, so each breaks just one limit.
    zip.SetExtractionLimits(1024 * 1024, 2);
    EXPECT_EQ(CoreErrorCodes::kError, zip.Extract(GFileSystemSpec(big), GFileSystemSpec(mDest)));
    EXPECT_EQ(CoreErrorCodes::kError, zip.Extract(GFileSystemSpec(many), GFileSystemSpec(mDest)));
    EXPECT_TRUE(ListTree(mDest).empty());
    EXPECT_TRUE(ListTree(mOutside).empty());

    // Both limits now equal what the archives hold, which shows that reaching a limit is allowed
    // and only going past it is refused.
    zip.SetExtractionLimits(1400000, 3);
    EXPECT_EQ(0u, zip.Extract(GFileSystemSpec(big), GFileSystemSpec(mDest)));
    EXPECT_EQ(0u, zip.Extract(GFileSystemSpec(many), GFileSystemSpec(mDest)));
    EXPECT_EQ(700000u, ReadText(mDest + "/b.bin").size());
}

// What an archive unpacks to is read from its entries' records, without
// writing anything, under the checks Extract makes before it writes: a
// few kilobytes that inflate to megabytes count as megabytes.
TEST_F(GZipDirectoryTest, TheSizeAnArchiveUnpacksToIsItsEntriesSumUnderExtractsChecks)
{
    struct SCase
    {
        const char* what;
        std::vector<SCraftedEntry> entries;
        TUInt64 maxBytes;
        TUInt64 maxEntries;
        TUInt32 code;
        TUInt64 bytes;
        std::string reason;
    };
    // In the first row the folder adds nothing: 700000 + 0 + 700001 = 1400001. The rows over a
    // limit expect an empty reason, because the reason names a refused entry and there the fault
    // lies with the total.
    const std::vector<SCase> cases = {
        {"deflated zeros count as inflated",
         {{"a.bin", std::string(700000, '\0')}, {"d/", ""}, {"d/b.bin", std::string(700001, '\0')}},
         GZipDirectory::kDefaultMaxExtractedBytes, GZipDirectory::kDefaultMaxEntryCount, 0, 1400001, ""},
        {"past the byte cap", {{"a.bin", std::string(700000, '\0')}, {"b.bin", std::string(700000, '\0')}},
         1000000, 10, CoreErrorCodes::kError, 0, ""},
        {"past the entry cap", {{"1", "x"}, {"2", "x"}, {"3", "x"}}, 1000000, 2, CoreErrorCodes::kError, 0, ""},
        {"an entry Extract refuses", {{"good.txt", "fine"}, {"../evil.txt", "evil"}}, 1000000, 10,
         CoreErrorCodes::kError, 0, "the entry '../evil.txt' is refused: '..' component"},
    };
    int index = 0;
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string archive = mRoot + "/sized" + std::to_string(index++) + ".zip";
        WriteCraftedZip(archive, c.entries);
        // Keeps the case meaningful: with the archive below 64 KiB, a result of 1400001 can't have
        // been taken from the compressed size.
        ASSERT_LT(std::filesystem::file_size(archive), 64u * 1024);
        GZipDirectory zip;
        zip.SetExtractionLimits(c.maxBytes, c.maxEntries);
        // An arbitrary start value, so that the 0 expected after a failure shows the output was
        // set and not left as it was.
        TUInt64 bytes = 7;
        EXPECT_EQ(c.code, zip.GetExtractedSize(GFileSystemSpec(archive), bytes));
        EXPECT_EQ(c.bytes, bytes);
        EXPECT_EQ(c.reason, zip.GetRefusalReason());
    }
    const std::string notAZip = mRoot + "/not.zip";
    std::ofstream(notAZip) << "no zip at all";
    GZipDirectory zip;
    TUInt64 bytes = 7;
    // A file that is no zip can't be opened as one, which has its own code, apart from kError for
    // an archive that is opened and then refused.
    EXPECT_EQ(CoreErrorCodes::kNullPointer, zip.GetExtractedSize(GFileSystemSpec(notAZip), bytes));
    EXPECT_EQ(0u, bytes);
    EXPECT_TRUE(ListTree(mDest).empty());
}

TEST_F(GZipDirectoryTest, LinksInDestinationAreNeverFollowed)
{
    // A folder link: writing through it would land outside.
    ASSERT_EQ(0, ::symlink(mOutside.c_str(), (mDest + "/sub").c_str()));
    const std::string throughFolder = mRoot + "/folder.zip";
    WriteCraftedZip(throughFolder, {{"sub/evil.txt", "evil"}});
    GZipDirectory zip;
    // The entry's name is harmless by itself. It is the link already in the destination that would
    // carry it outside, so the check has to look at the disk as well as the name.
    EXPECT_EQ(CoreErrorCodes::kError, zip.Extract(GFileSystemSpec(throughFolder), GFileSystemSpec(mDest)));
    EXPECT_TRUE(ListTree(mOutside).empty());

    // A file link: the link is replaced, its target left alone.
    WriteText(mOutside + "/target.txt", "untouched");
    ASSERT_EQ(0, ::symlink((mOutside + "/target.txt").c_str(), (mDest + "/f.txt").c_str()));
    const std::string overFile = mRoot + "/file.zip";
    WriteCraftedZip(overFile, {{"f.txt", "new"}});
    // A link in the last part of the path is no obstacle, unlike one in a folder part: the name is
    // given to a new file, and nothing is written through the link.
    EXPECT_EQ(0u, zip.Extract(GFileSystemSpec(overFile), GFileSystemSpec(mDest)));
    EXPECT_EQ("untouched", ReadText(mOutside + "/target.txt"));
    EXPECT_EQ("new", ReadText(mDest + "/f.txt"));
    struct stat st{};
    // lstat, because stat would follow a link that was still there and report its target as a
    // regular file.
    ASSERT_EQ(0, ::lstat((mDest + "/f.txt").c_str(), &st));
    EXPECT_TRUE(S_ISREG(st.st_mode));
}

TEST_F(GZipDirectoryTest, SkipsDSStoreReplacesFilesAndStopsAtForkEntryWithoutPrefix)
{
    // Longer than the new text, so a file overwritten in place without being cut would show its
    // old tail.
    WriteText(mDest + "/old.txt", "old contents that are longer");
    const std::string archive = mRoot + "/mixed.zip";
    WriteCraftedZip(archive, {{"old.txt", "new"},
                              {"x/.DS_Store", "junk"},
                              {"x/my.DS_Store.bak", "junk"},
                              {"__MACOSX/noprefix", "not appledouble"},
                              {"after.txt", "never"}});
    GZipDirectory zip;
    // This error comes up while unpacking, not in the check made beforehand. Entries ahead of the
    // bad one have therefore been written and stay, and after.txt behind it is never reached.
    EXPECT_EQ(CoreErrorCodes::kError, zip.Extract(GFileSystemSpec(archive), GFileSystemSpec(mDest)));
    EXPECT_EQ("new", ReadText(mDest + "/old.txt"));
    EXPECT_FALSE(Exists(mDest + "/x/.DS_Store"));
    // Only that exact name is skipped: a file whose name merely holds it is data.
    EXPECT_TRUE(Exists(mDest + "/x/my.DS_Store.bak"));
    // Without the "._" prefix it can't be matched to a file, and it remains under __MACOSX as an
    // ordinary file.
    EXPECT_TRUE(Exists(mDest + "/__MACOSX/noprefix"));
    EXPECT_FALSE(Exists(mDest + "/after.txt"));
}

TEST_F(GZipDirectoryTest, DamagedEntryLeavesTheFileItWouldReplace)
{
    const std::string data = "new font bytes";
    // The true checksum. The first row below flips some of its bits, and the last part of the test
    // uses it unchanged.
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    const struct
    {
        const char* what;
        uLong size;
        uLong crc;
    } rows[] = {
        {"wrong checksum", data.size(), crc ^ 0x5A5A5A5A},
        {"size larger than the data", data.size() + 100, crc},
    };
    ::mkdir((mDest + "/fonts").c_str(), 0700);
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.what);
        WriteText(mDest + "/fonts/a.ttf", "the user's font");
        const std::string archive = mRoot + "/damaged.zip";
        ::unlink(archive.c_str());
        WriteLyingZip(archive, "fonts/a.ttf", data, row.size, row.crc);
        GZipDirectory zip;
        // The damage shows only after the entry's bytes have been read, so they must not go
        // straight into the file that is to be replaced.
        EXPECT_NE(0u, zip.Extract(GFileSystemSpec(archive), GFileSystemSpec(mDest)));
        EXPECT_EQ("the user's font", ReadText(mDest + "/fonts/a.ttf"));
        // No temporary is left (walks would not show one: read the folder).
        EXPECT_EQ(std::vector<std::string>{"a.ttf"}, FmTestFolderNames(mDest + "/fonts"));
    }

    // The same entry with the truth in its record replaces the file.
    const std::string good = mRoot + "/good.zip";
    // Same writer, same bytes, true values: this shows that the refusals above were due to the
    // size and the checksum, not to how the archive was made.
    WriteLyingZip(good, "fonts/a.ttf", data, data.size(), crc);
    GZipDirectory zip;
    EXPECT_EQ(0u, zip.Extract(GFileSystemSpec(good), GFileSystemSpec(mDest)));
    EXPECT_EQ(data, ReadText(mDest + "/fonts/a.ttf"));
}

TEST_F(GZipDirectoryTest, OnlyTheExactNameDSStoreIsSkipped)
{
    const std::string archive = mRoot + "/fonts.zip";
    // One name begins with .DS_Store and one ends with it, so a test for either the start or the
    // end of the name would lose a font.
    WriteCraftedZip(archive, {{"fonts/.DS_Store", "finder junk"},
                              {"fonts/.DS_Store_not_really.ttf", "a font"},
                              {"fonts/x.DS_Store", "another font"}});
    GZipDirectory zip;
    ASSERT_EQ(0u, zip.Extract(GFileSystemSpec(archive), GFileSystemSpec(mDest)));
    EXPECT_FALSE(Exists(mDest + "/fonts/.DS_Store"));
    EXPECT_EQ("a font", ReadText(mDest + "/fonts/.DS_Store_not_really.ttf"));
    EXPECT_EQ("another font", ReadText(mDest + "/fonts/x.DS_Store"));
}

TEST_F(GZipDirectoryTest, HasFolderMatchesFolderEntriesOnly)
{
    const std::string withFolder = mRoot + "/folder.zip";
    // The last folder is stored with backslashes, as some writers do, to be found by either kind
    // of separator.
    WriteCraftedZip(withFolder, {{"in-place/", ""}, {"in-place/a.ttf", "a"}, {"vault\\fonts\\", ""}});
    const std::string filesOnly = mRoot + "/files.zip";
    WriteCraftedZip(filesOnly, {{"in-place/a.ttf", "a"}});

    // The asked name has no trailing slash and must match in case. "vault" is not found although
    // "vault\\fonts\\" is there, and "in-place" is not found when just a file inside it is listed:
    // a folder counts when it has an entry of its own.
    struct
    {
        std::string archive, folder;
        bool expected;
    } cases[] = {
        {withFolder, "in-place", true},
        {withFolder, "in-place/", false},
        {withFolder, "In-Place", false},
        {withFolder, "vault/fonts", true},
        {withFolder, "vault\\fonts", true},
        {withFolder, "vault", false},
        {filesOnly, "in-place", false},
    };
    GZipDirectory zip;
    for (const auto& c : cases)
    {
        // Starts as the opposite of the expected answer, so a call that left it alone would fail
        // the row.
        bool bHas = !c.expected;
        EXPECT_EQ(0u, zip.HasFolder(GFileSystemSpec(c.archive), c.folder, bHas)) << c.folder;
        EXPECT_EQ(c.expected, bHas) << c.archive << " " << c.folder;
    }
    bool bHas = true;
    // An archive that can't be opened is an error, yet the answer is still set to false.
    EXPECT_EQ(CoreErrorCodes::kNullPointer, zip.HasFolder(GFileSystemSpec(mRoot + "/missing.zip"), "in-place", bHas));
    EXPECT_FALSE(bHas);
}

TEST_F(GZipDirectoryTest, RoundTripPastSixtyFiveThousandEntriesUsesZip64Records)
{
    // More entries than the classic end record can count.
    const int kFiles = 66000;
    ::mkdir((mSource + "/many").c_str(), 0700);
    for (int i = 0; i < kFiles; ++i)
        WriteText(mSource + "/many/" + std::to_string(i), "");
    ::mkdir((mSource + "/zz-last").c_str(), 0700);

    GZipDirectory zip;
    const std::string archive = mRoot + "/many.zip";
    ASSERT_EQ(0u, zip.Compress(GFileSystemSpec(mSource), GFileSystemSpec(archive)));
    // The files and the two folders make 66002. A count kept in 16 bits would wrap to 66002 -
    // 65536 = 466.
    EXPECT_EQ(static_cast<size_t>(kFiles + 2), ListEntries(archive).size());
    bool bHas = false;
    ASSERT_EQ(0u, zip.HasFolder(GFileSystemSpec(archive), "zz-last", bHas));
    EXPECT_TRUE(bHas);
    ASSERT_EQ(0u, zip.Extract(GFileSystemSpec(archive), GFileSystemSpec(mDest)));
    EXPECT_TRUE(Exists(mDest + "/many/" + std::to_string(kFiles - 1)));
    EXPECT_TRUE(Exists(mDest + "/zz-last"));
}

TEST_F(GZipDirectoryTest, ForeignModesAndExtraAppleDoubleEntriesAreNotApplied)
{
    // Three parts as a foreign archiver could pack them. Type 4 is neither Finder information nor
    // a resource fork, and the Finder information is 32 bytes long, twice what is read back below.
    std::vector<GAppleDoubleStore::SEntry> image = {
        {GAppleDoubleStore::kEntryFinderInfo, Bytes(std::string("TYPECREA") + std::string(24, '\0'))},
        {4, Bytes("a comment entry that must not arrive")},
        {GAppleDoubleStore::kEntryResourceFork, Bytes("fork bytes")},
    };
    const std::vector<TByte> appleDouble = GAppleDoubleStore::BuildImage(image, GAppleDoubleStore::kMagic);
    const std::string archive = mRoot + "/foreign.zip";
    // The modes are wider than what the extraction gives: everyone may write to the folder, and
    // the tool carries the set-user-ID bit.
    WriteCraftedZip(archive, {{"bin/", "", S_IFDIR | 0777},
                              {"bin/tool", "#!/bin/sh\n", S_IFREG | 04777},
                              {"__MACOSX/bin/._tool", std::string(appleDouble.begin(), appleDouble.end()),
                               S_IFREG | 0666}});
    GZipDirectory zip;
    ASSERT_EQ(0u, zip.Extract(GFileSystemSpec(archive), GFileSystemSpec(mDest)));

    struct stat st{};
    ASSERT_EQ(0, ::stat((mDest + "/bin/tool").c_str(), &st));
    // The mask 07777 takes in the set-user-ID bit, which the usual 0777 would hide.
    EXPECT_EQ(0600u, st.st_mode & 07777);
    ASSERT_EQ(0, ::stat((mDest + "/bin").c_str(), &st));
    EXPECT_EQ(0700u, st.st_mode & 07777);

    const GFileSystemSpec tool(mDest + "/bin/tool");
    std::vector<TByte> fork, info;
    ASSERT_EQ(0u, GAppleDoubleStore::ReadResourceFork(tool, fork));
    ASSERT_EQ(0u, GAppleDoubleStore::ReadFinderInfo(tool, info));
    EXPECT_EQ(Bytes("fork bytes"), fork);
    // Of the 32 bytes the first 16 come back: the eight characters and eight zeros.
    EXPECT_EQ(Bytes(std::string("TYPECREA") + std::string(8, '\0')), info);
    std::vector<TByte> sidecar;
    // The stored sidecar is parsed directly, since the two read calls above return the parts they
    // ask for and would say nothing about a third one.
    ASSERT_EQ(0u, GFile::Read(GAppleDoubleStore::GetSidecarSpec(tool), sidecar));
    std::vector<GAppleDoubleStore::SEntry> stored;
    ASSERT_EQ(0u, GAppleDoubleStore::ParseImage(sidecar, GAppleDoubleStore::kMagic, stored));
    for (const auto& entry : stored)
        EXPECT_TRUE(entry.nID == GAppleDoubleStore::kEntryFinderInfo ||
                    entry.nID == GAppleDoubleStore::kEntryResourceFork)
            << entry.nID;
    EXPECT_FALSE(Exists(mDest + "/__MACOSX"));
}

// What Python's zipfile, another reader, lists of an archive: "name size
// offset" lines. Empty without python3.
std::string ListedByPython(const std::string& archive)
{
    // The caller takes the empty string as "no second opinion" and skips its comparison, so the
    // test still runs without python3.
    if (::access("/usr/bin/python3", X_OK) != 0)
        return std::string();
    const std::string out = archive + ".listed";
    // The archive's path is the script's first argument. The listing goes to a file beside the
    // archive because std::system hands back a status and no output.
    const std::string command = "/usr/bin/python3 -c \"import zipfile, sys\n"
                                "for i in zipfile.ZipFile(sys.argv[1]).infolist():\n"
                                "    print(i.filename, i.file_size, i.header_offset)\" '" +
                                archive + "' > '" + out + "'";
    // On failure the message takes the place of the listing, so the caller's comparison fails with
    // readable words.
    if (std::system(command.c_str()) != 0)
        return "python3 could not read " + archive;
    const std::string listed = ReadText(out);
    ::unlink(out.c_str());
    return listed;
}

// An entry past 2 GiB (a size past 31 bits) is written and read whole, and
// another reader lists the same size: a sparse source, so the test costs the
// disk only what the extracted file takes. Skipped, saying why, where the
// disk lacks the room.
TEST_F(GZipDirectoryTest, AnEntryPastTwoGiBIsWrittenAndExtractedWhole)
{
    const TUInt64 kGiB = 1024ULL * 1024 * 1024;
    // 2147487744 bytes, just past the largest signed 32-bit value of 2147483647.
    const TUInt64 size = 2 * kGiB + 4096;
    struct statvfs fs;
    ASSERT_EQ(0, ::statvfs(mDest.c_str(), &fs));
    // The free blocks an ordinary user may take, times their size. The extra GiB leaves room for
    // the archive and for other work on the disk.
    if (static_cast<TUInt64>(fs.f_bavail) * fs.f_frsize < size + kGiB)
        GTEST_SKIP() << "the disk under " << mDest << " lacks the room for " << size << " bytes";
    const std::string source = mRoot + "/large";
    ASSERT_EQ(0, ::mkdir(source.c_str(), 0700));
    const std::string big = source + "/big.bin";
    ASSERT_TRUE(FmWriteSparseFile(big, size));
    const std::string archive = mRoot + "/big.zip";
    GZipDirectory zip;
    ASSERT_EQ(0u, zip.Compress(GFileSystemSpec(source), GFileSystemSpec(archive)));
    const std::string listed = ListedByPython(archive);
    if (!listed.empty())
    {
        // The archive has one entry, so its header must start at offset 0.
        EXPECT_EQ("big.bin " + std::to_string(size) + " 0\n", listed);
    }

    EXPECT_EQ(0u, zip.Extract(GFileSystemSpec(archive), GFileSystemSpec(mDest))) << zip.GetRefusalReason();
    // Compares a short description of the file and not two streams of 2 GiB.
    EXPECT_EQ(std::to_string(size) + " head tail", FmDescribeSparseFile(mDest + "/big.bin"));
    ::unlink((mDest + "/big.bin").c_str());
    ::unlink(archive.c_str());
    ::unlink(big.c_str());
}

// minizip's reader could not read back an entry of 4 GiB or more, nor one
// starting 4 GiB or more in: a folder holding such a file, or files that
// come to 4 GiB together, is refused in words naming the file before
// anything is written. Sparse files, so the rows cost the disk nothing.
TEST_F(GZipDirectoryTest, AFolderOfFourGiBOrMoreIsRefusedBeforeAnythingIsWritten)
{
    const TUInt64 kGiB = 1024ULL * 1024 * 1024;
    struct SCase
    {
        const char* what;
        std::vector<TUInt64> sizes;  // of the files f0.bin, f1.bin, ...
        std::string refusal;         // what it says after the file's path
    };
    // The first row sits exactly on the limit, so 4 GiB itself is already too much. The last has
    // two files that would each fit and reach the limit together. Each text begins with the quote
    // that closes the file's path.
    const SCase cases[] = {
        {"a file of 4 GiB", {4 * kGiB}, "' is 4 GiB or more: archives cannot hold files of 4 GiB or more"},
        {"a file past 4 GiB", {4 * kGiB + 4096}, "' is 4 GiB or more: archives cannot hold files of 4 GiB or more"},
        {"two files of 2 GiB",
         {2 * kGiB, 2 * kGiB},
         "': archives cannot hold files of 4 GiB or more, alone or together"},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string source = FmTestMakeTempFolder("large");
        std::vector<std::string> files;
        for (size_t i = 0; i < c.sizes.size(); ++i)
        {
            files.push_back(source + "/f" + std::to_string(i) + ".bin");
            ASSERT_TRUE(FmWriteSparseFile(files.back(), c.sizes[i]));
        }
        const std::string out = FmTestMakeTempFolder("out");
        GZipDirectory zip;
        // Asked on its own first, then through Compress: both must give the same code and the same
        // words.
        EXPECT_EQ(GFile::kFileTooLarge, zip.CheckFitsArchive(GFileSystemSpec(source)));
        const std::string checked = zip.GetRefusalReason();
        EXPECT_EQ(GFile::kFileTooLarge, zip.Compress(GFileSystemSpec(source), GFileSystemSpec(out + "/a.zip")));
        EXPECT_EQ(checked, zip.GetRefusalReason());
        // With two files, the one that brings the sum to 4 GiB depends on the order of the walk,
        // so either may be named.
        const bool bNamed = std::any_of(files.begin(), files.end(),
                                        [&](const std::string& file)
                                        { return checked.find("'" + file + c.refusal) != std::string::npos; });
        EXPECT_TRUE(bNamed) << checked;
        EXPECT_TRUE(ListTree(out).empty());
    }
    // Below 4 GiB in all the folder fits.
    const std::string source = FmTestMakeTempFolder("fits");
    // One file of 3 GiB is past 31 bits and still below the limit, so the folder is accepted and
    // the reason is empty again.
    ASSERT_TRUE(FmWriteSparseFile(source + "/f.bin", 3 * kGiB));
    GZipDirectory zip;
    EXPECT_EQ(0u, zip.CheckFitsArchive(GFileSystemSpec(source))) << zip.GetRefusalReason();
    EXPECT_EQ("", zip.GetRefusalReason());

    // A file its caller writes anew counts at the size the caller gives,
    // either way, whatever it is now.
    ASSERT_TRUE(FmWriteSparseFile(source + "/g.bin", 2 * kGiB));
    // Makes a callback that gives a size for g.bin: returning true means the size in n counts, and
    // false leaves the file at its own size. nSize is copied into the inner lambda because the
    // parameter is gone by the time it is called.
    const auto counting = [&](TUInt64 nSize)
    {
        return [&, nSize](const GFileSystemSpec& file, TUInt64& n)
        {
            n = nSize;
            return file.GetFullPath() == source + "/g.bin";
        };
    };
    // On the disk the two files come to 3 + 2 = 5 GiB, too much. Counted at 4096 bytes, g.bin
    // leaves the sum just above 3 GiB, which fits.
    EXPECT_EQ(0u, zip.CheckFitsArchive(GFileSystemSpec(source), GFileSystem::TLeaveOut(), counting(4096)))
        << zip.GetRefusalReason();
    // The other direction: g.bin has 2 GiB on the disk, but the size given for it is 4 GiB, and
    // that one decides.
    EXPECT_EQ(GFile::kFileTooLarge,
              zip.CheckFitsArchive(GFileSystemSpec(source), GFileSystem::TLeaveOut(), counting(4 * kGiB)));
    EXPECT_NE(std::string::npos, zip.GetRefusalReason().find("'" + source + "/g.bin' is 4 GiB or more"))
        << zip.GetRefusalReason();
}

// Appends the low n bytes of value, lowest first, as zip stores its numbers. 0x04034b50 in four
// bytes becomes 50 4B 03 04, which begins with the letters PK. n may be at most 8.
void PutLE(std::string& out, TUInt64 value, size_t n)
{
    for (size_t i = 0; i < n; ++i)
        out.push_back(static_cast<char>(value >> (8 * i)));
}

// An archive of one stored entry "a.txt" whose central-directory record
// has the markers of zip64 values for its sizes (bSizes) and for its place
// (bPlace), with zip64Block as its extra field.
std::string Zip64RecordArchive(const std::string& data, bool bSizes, bool bPlace, const std::string& zip64Block)
{
    const std::string name = "a.txt";
    const TUInt32 crc = static_cast<TUInt32>(
        crc32(0L, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
    std::string zip;
    // The local header: 30 fixed bytes and the name, then the data. It states the true sizes
    // whatever the flags say, so the two places in the archive differ when markers are asked for.
    PutLE(zip, 0x04034b50, 4);
    PutLE(zip, 45, 2);
    PutLE(zip, 0, 2);
    PutLE(zip, 0, 2); // stored
    PutLE(zip, 0, 4);
    PutLE(zip, crc, 4);
    PutLE(zip, data.size(), 4);
    PutLE(zip, data.size(), 4);
    PutLE(zip, name.size(), 2);
    PutLE(zip, 0, 2);
    zip += name + data;
    // Where the central directory starts. The end record needs this offset, and the difference to
    // the next mark gives the directory's length.
    const size_t central = zip.size();
    PutLE(zip, 0x02014b50, 4);
    // Version 4.5, the one that brought zip64, made on Unix. That makes the mode in the external
    // attributes below count as a Unix mode.
    PutLE(zip, 45 | (3 << 8), 2);
    PutLE(zip, 45, 2);
    PutLE(zip, 0, 2);
    PutLE(zip, 0, 2);
    PutLE(zip, 0, 4);
    PutLE(zip, crc, 4);
    // A field of all ones says that the real value is in the zip64 extra field. Both sizes are
    // marked together, while the place has its own flag.
    PutLE(zip, bSizes ? 0xFFFFFFFF : data.size(), 4);
    PutLE(zip, bSizes ? 0xFFFFFFFF : data.size(), 4);
    PutLE(zip, name.size(), 2);
    PutLE(zip, zip64Block.size(), 2);
    PutLE(zip, 0, 2);
    PutLE(zip, 0, 2);
    PutLE(zip, 0, 2);
    PutLE(zip, static_cast<TUInt64>(S_IFREG | 0644) << 16, 4);
    // The only entry starts at the beginning of the archive, so its true place is 0.
    PutLE(zip, bPlace ? 0xFFFFFFFF : 0, 4);
    zip += name + zip64Block;
    const size_t end = zip.size();
    // The end record: disk numbers, the entry count twice, then the length and the offset of the
    // central directory, and a comment of length 0.
    PutLE(zip, 0x06054b50, 4);
    PutLE(zip, 0, 4);
    PutLE(zip, 1, 2);
    PutLE(zip, 1, 2);
    PutLE(zip, end - central, 4);
    PutLE(zip, central, 4);
    PutLE(zip, 0, 2);
    return zip;
}

// Sizes or a place in zip64 fields, as other writers give them for entries
// of 4 GiB or more or starting 4 GiB or more in, are what minizip's reader
// cannot take: the entry is refused in words naming it, never extracted
// from a wrong place or with a wrong size, and never a bare failure.
TEST_F(GZipDirectoryTest, AnEntryWhoseSizesOrPlaceAreInZip64FieldsIsRefusedInWords)
{
    const std::string data = "the entry's bytes\n";
    // Builds a zip64 extra field: the identifier 1, the length of the values, then eight bytes for
    // each. Two sizes give 2 + 2 + 16 = 20 bytes.
    const auto block = [](std::vector<TUInt64> values) {
        std::string field;
        PutLE(field, 1, 2);
        PutLE(field, 8 * values.size(), 2);
        for (TUInt64 value : values)
            PutLE(field, value, 8);
        return field;
    };
    const std::string sizeRefused = "the entry 'a.txt' is refused: its size is written in a large-file (zip64) form";
    const std::string placeRefused = "the entry 'a.txt' is refused: its data is not where its record places it: the "
                                     "place is written in a large-file (zip64) form";
    struct SCase
    {
        const char* what;
        bool bSizes;
        bool bPlace;
        std::string extra;
        std::string refusal; // its start
    };
    // When sizes and place are both marked, the size is the reason reported. The third row has
    // markers but no field with the real values, and must be refused in the same words.
    const SCase cases[] = {
        {"both sizes and the place", true, true, block({data.size(), data.size(), 0}), sizeRefused},
        {"both sizes", true, false, block({data.size(), data.size()}), sizeRefused},
        {"the sizes marked without a zip64 field", true, false, "", sizeRefused},
        {"the place", false, true, block({0}), placeRefused},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        const std::string archive = mRoot + "/zip64-record.zip";
        WriteText(archive, Zip64RecordArchive(data, c.bSizes, c.bPlace, c.extra));
        const std::string dest = FmTestMakeTempFolder("dest");
        GZipDirectory zip;
        EXPECT_EQ(CoreErrorCodes::kError, zip.Extract(GFileSystemSpec(archive), GFileSystemSpec(dest)));
        // Finding the text at position 0 means that the reason starts with it; more words may
        // follow.
        EXPECT_EQ(0u, zip.GetRefusalReason().find(c.refusal)) << zip.GetRefusalReason();
        EXPECT_TRUE(ListTree(dest).empty());
    }
    // The same record with no marker is read: the fixture itself is sound.
    WriteText(mRoot + "/plain.zip", Zip64RecordArchive(data, false, false, ""));
    GZipDirectory zip;
    EXPECT_EQ(0u, zip.Extract(GFileSystemSpec(mRoot + "/plain.zip"), GFileSystemSpec(mDest))) << zip.GetRefusalReason();
    EXPECT_EQ(data, ReadText(mDest + "/a.txt"));
}

// The reader opens the archive without waiting at a pipe and reads only
// what the opened descriptor shows to be a regular file (a link is followed
// to one): a FIFO, a link to one, a device or a socket is refused at once,
// with nothing written.
TEST_F(GZipDirectoryTest, OnlyARegularFileIsReadAsAnArchive)
{
    WriteText(mSource + "/kept.txt", "kept");
    GZipDirectory zip;
    const std::string archive = mRoot + "/real.zip";
    ASSERT_EQ(0u, zip.Compress(GFileSystemSpec(mSource), GFileSystemSpec(archive)));
    const std::string fifo = mRoot + "/fifo.zip";
    // Nobody writes to this pipe, so an ordinary blocking open for reading would hang the test.
    ASSERT_EQ(0, ::mkfifo(fifo.c_str(), 0600));
    ASSERT_EQ(0, ::symlink(fifo.c_str(), (mRoot + "/fifo-link.zip").c_str()));
    ASSERT_EQ(0, ::symlink(archive.c_str(), (mRoot + "/link.zip").c_str()));
    const std::string socketPath = mRoot + "/socket.zip";
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(sock, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The struct is zeroed and one byte is held back, so the path ends in a NUL.
    std::strncpy(address.sun_path, socketPath.c_str(), sizeof(address.sun_path) - 1);
    // Binding creates the socket's name in the folder, which is what the archive path then points
    // at.
    ASSERT_EQ(0, ::bind(sock, reinterpret_cast<const sockaddr*>(&address), sizeof(address)));
    struct SCase
    {
        std::string path;
        TUInt32 expected;
    };
    const SCase cases[] = {
        {fifo, GFileSystem::kInvalidPath},
        {mRoot + "/fifo-link.zip", GFileSystem::kInvalidPath},
        {"/dev/null", GFileSystem::kInvalidPath},
        {socketPath, GFileSystem::kInvalidPath},
        {mRoot + "/link.zip", 0},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.path);
        const std::string dest = FmTestMakeTempFolder("dest");
        EXPECT_EQ(c.expected, zip.Extract(GFileSystemSpec(c.path), GFileSystemSpec(dest)));
        // The link to the real archive is the one row that succeeds, and it must unpack the very
        // file that was packed. The others leave their new destination empty.
        EXPECT_EQ(c.expected == 0 ? std::vector<std::string>{"kept.txt"} : std::vector<std::string>(), ListTree(dest));
        bool bHas = true;
        // HasFolder opens archives under the same rule and gives the same codes, with the answer
        // false even where the archive is readable but has no such folder.
        EXPECT_EQ(c.expected, zip.HasFolder(GFileSystemSpec(c.path), "in-place", bHas));
        EXPECT_FALSE(bHas);
    }
    ::close(sock);
}

// An entry past 2 GiB as other zip writers make it (Python's zipfile, as
// Info-ZIP, keeps its sizes in a zip64 extra field from 2 GiB on), which
// minizip does not read: refused in words naming the entry, nothing left in
// the destination, never a bare failure.
TEST_F(GZipDirectoryTest, AnEntryPastTwoGiBInAFormTheReaderCannotReadIsRefusedInWords)
{
    if (::access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "python3, whose zipfile makes the archive, is not installed";
    const TUInt64 size = 2 * 1024ULL * 1024 * 1024 + 4096;
    struct statvfs fs;
    ASSERT_EQ(0, ::statvfs(mRoot.c_str(), &fs));
    // 64 MiB is enough because the 2 GiB are zeros, which deflate to a small fraction, and the
    // extraction is expected to write nothing.
    if (static_cast<TUInt64>(fs.f_bavail) * fs.f_frsize < 64ULL * 1024 * 1024)
        GTEST_SKIP() << "the disk under " << mRoot << " lacks the room for the archive";
    const std::string archive = mRoot + "/zip64.zip";
    // force_zip64 makes the writer use the zip64 form. The zeros are written in blocks of 1 MiB to
    // keep memory low: size >> 20 gives 2048 blocks, and the remainder of 4096 bytes follows.
    const std::string script = "import zipfile, sys\n"
                               "z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED, compresslevel=1)\n"
                               "with z.open('big.bin', 'w', force_zip64=True) as out:\n"
                               "    block = bytes(1 << 20)\n"
                               "    for i in range(" + std::to_string(size >> 20) + "):\n"
                               "        out.write(block)\n"
                               "    out.write(bytes(" + std::to_string(size & ((1 << 20) - 1)) + "))\n"
                               "z.close()\n";
    const std::string scriptPath = mRoot + "/make.py";
    WriteText(scriptPath, script);
    ASSERT_EQ(0, std::system(("/usr/bin/python3 '" + scriptPath + "' '" + archive + "'").c_str()));

    GZipDirectory zip;
    EXPECT_EQ(CoreErrorCodes::kError, zip.Extract(GFileSystemSpec(archive), GFileSystemSpec(mDest)));
    // The two searches check that the entry is named and that zip64 is given as the cause, without
    // fixing the words between them.
    EXPECT_NE(std::string::npos, zip.GetRefusalReason().find("the entry 'big.bin' is refused: ")) << zip.GetRefusalReason();
    EXPECT_NE(std::string::npos, zip.GetRefusalReason().find("zip64")) << zip.GetRefusalReason();
    EXPECT_TRUE(ListTree(mDest).empty());
}
