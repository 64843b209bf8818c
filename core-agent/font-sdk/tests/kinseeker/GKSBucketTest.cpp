/*
 * Pins down the on-disk form of a font bucket and how the code reading it treats good, damaged and
 * foreign files. A bucket folder holds one "KSCP-<codepoint>" table per codepoint and an "idx"
 * list of font ids. The tests write these files through GKSBucket and GKSMaskTable or byte by
 * byte, then read them back through the table, the bucket and the in-place reader and compare
 * codes and masks. Output arguments are often filled beforehand, so that a call which fails to
 * reset them is noticed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GKSBucket.h"
#include "GKSMaskTable.h"
#include "GKSMaskTableReader.h"
#include "GKinseekerInternal.h"
#include "KinseekerTestSupport.h"

namespace
{
// A file that cannot be opened gives an empty vector, the same result as an empty file.
std::vector<TByte> ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // The streambuf iterator takes raw bytes; a formatted istream_iterator would skip bytes that
    // look like white space.
    return std::vector<TByte>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces the whole file, so a short case written over a longer one leaves no old tail behind.
void WriteAll(const std::string& path, const std::vector<TByte>& bytes)
{
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the caller's next line reads it.
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(GKSBucketTest, FilesHaveTheirExactBytes)
{
    const std::string folder = FmTestMakeTempFolder("ksb") + "/KSB-12";
    GKSBucket bucket;
    // The second row is shorter than the mask is wide; its ink is at x = 2 and the remaining
    // pixels stay clear.
    GKSBitmaskPtr a = MaskFromRows({"#", "..#"});
    ASSERT_EQ(0u, bucket.AddMaskForCodepoint(1205, 65, a));
    ASSERT_EQ(0u, bucket.WriteToDisk(folder));
    // Numbers are little endian: 4 bytes of id list, id 0x04B5 = 1205, then the mask as width 0x40
    // = 64, height 2 and 8 bytes a row. Pixel 0 is the top bit of a row's first 32-bit word, so
    // "#" is stored as 00 00 00 80, and the ink at x = 2 is 0x80 >> 2 = 0x20 in the same byte of
    // the next row.
    EXPECT_EQ(Bytes({0x04, 0, 0, 0, 0xB5, 0x04, 0, 0, 0x40, 0, 0x02, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0x20, 0,
                     0, 0, 0}),
              ReadAll(folder + "/KSCP-65"));
    // The index is bare 4-byte ids with no count in front; its length gives the number of fonts.
    EXPECT_EQ(Bytes({0xB5, 0x04, 0, 0}), ReadAll(folder + "/idx"));
    EXPECT_EQ((std::vector<std::string>{"KSCP-65", "idx"}), FmTestFolderNames(folder));

    // A table without masks is still a file: just the id list length, 0. This one is written past
    // the bucket, which does not know of codepoint 66 yet.
    GKSMaskTable empty;
    ASSERT_EQ(0u, empty.WriteToFile(folder + "/KSCP-66"));
    EXPECT_EQ(Bytes({0, 0, 0, 0}), ReadAll(folder + "/KSCP-66"));
    ASSERT_EQ(0u, empty.ReadFromFile(folder + "/KSCP-66"));
    EXPECT_EQ(0u, empty.GetMaskCount());

    // A font without any glyph counts as indexed through codepoint 0xFFFF.
    ASSERT_EQ(0u, bucket.AddMaskForCodepoint(1299, 0xFFFF, boost::make_shared<GKSBitmask>()));
    // The smallest id is added last, so the index bytes below show that ids are written in
    // ascending order and not in the order of adding.
    ASSERT_EQ(0u, bucket.AddMaskForCodepoint(1201, 97, MaskWithInk(2, 3)));
    EXPECT_EQ((std::set<TUInt32>{1201, 1205, 1299}), bucket.GetBucketFontIDs());
    ASSERT_EQ(0u, bucket.WriteToDisk(folder));
    EXPECT_EQ(Bytes({0xB1, 0x04, 0, 0, 0xB5, 0x04, 0, 0, 0x13, 0x05, 0, 0}), ReadAll(folder + "/idx"));
    // The name carries the codepoint in decimal, 65535. The default mask is a bare header of width
    // 0 and height 0 with no row bytes.
    EXPECT_EQ(Bytes({4, 0, 0, 0, 0x13, 0x05, 0, 0, 0, 0, 0, 0}), ReadAll(folder + "/KSCP-65535"));

    GKSBucket read;
    ASSERT_EQ(0u, read.ReadFromDisk(folder));
    EXPECT_EQ((std::set<TUInt32>{1201, 1205, 1299}), read.GetBucketFontIDs());
    EXPECT_EQ(*a, *read.GetMaskForCodepoint(1205, 65));
    // Two ways to have no mask: codepoint 65 has a table without font 1201, while codepoint 98 has
    // no table at all. Both give null.
    EXPECT_FALSE(read.GetMaskForCodepoint(1201, 65));
    EXPECT_FALSE(read.GetMaskForCodepoint(1205, 98));
    // The hand-written file outlived the second WriteToDisk and is read as a table that exists but
    // is empty, which differs from a null table.
    ASSERT_TRUE(read.GetMaskTableForCodepoint(66));
    EXPECT_EQ(0u, read.GetMaskTableForCodepoint(66)->GetMaskCount());
    std::set<TUInt32> ids;
    ASSERT_EQ(0u, GKSBucket::FastGetBucketFontIDs(folder, ids));
    EXPECT_EQ((std::set<TUInt32>{1201, 1205, 1299}), ids);

    // Removing the only fonts leaves empty tables and an empty index.
    for (TUInt32 id : {1201u, 1205u, 1299u})
        read.RemoveMasksForFont(id);
    // Tables that lost their last font are written as empty ones and not dropped; otherwise the
    // old files would stay in the folder and bring the fonts back on the next read.
    ASSERT_EQ(0u, read.WriteToDisk(folder));
    for (const char* name : {"KSCP-65", "KSCP-66", "KSCP-97", "KSCP-65535"})
        EXPECT_EQ(Bytes({0, 0, 0, 0}), ReadAll(folder + "/" + name)) << name;
    EXPECT_TRUE(ReadAll(folder + "/idx").empty());
}

TEST(GKSBucketTest, CorruptTablesAreRefusedKeepingWhatCameBefore)
{
    const std::string folder = FmTestMakeTempFolder("bad");
    // The id list is 12 bytes long and names fonts 1, 2 and 3, but just two masks follow, so the
    // read runs out at the third.
    std::vector<TByte> two;
    for (int v : {12, 0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0})
        two.push_back(static_cast<TByte>(v));
    MaskWithInk(1, 5)->WriteBytes(two);
    MaskWithInk(2, 70)->WriteBytes(two);
    // Completes the third mask that the bytes above lack, then adds one stray byte.
    std::vector<TByte> withTail = two;
    MaskWithInk(1, 1)->WriteBytes(withTail);
    withTail.push_back(0xEE);
    // Font 7 is listed twice with different masks, 1 and 2 ink pixels, so the surviving one can be
    // told apart.
    std::vector<TByte> repeated = Bytes({8, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0});
    MaskWithInk(1, 1)->WriteBytes(repeated);
    MaskWithInk(1, 2)->WriteBytes(repeated);
    // The code tells where the read failed: kError for a bad id list, kInvalidParam for a length
    // field cut short or a bad mask. Bytes 0, 0, 0, 1 announce 0x01000000 = 16777216 bytes of ids,
    // a multiple of 4, so that case is not refused for its remainder.
    const struct
    {
        const char* name;
        std::vector<TByte> bytes;
        TUInt32 code;
        // Masks left in the table after the read, also after a failed one: masks read before the
        // fault stay.
        TUInt32 masks;
    } cases[] = {
        {"three bytes", Bytes({4, 0, 0}), CoreErrorCodes::kInvalidParam, 0},
        {"id list not a multiple of 4", Bytes({6, 0, 0, 0, 1, 0, 0, 0, 2, 0}), CoreErrorCodes::kError, 0},
        {"id list of 16 MiB", Bytes({0, 0, 0, 1}), CoreErrorCodes::kError, 0},
        {"id list longer than the file", Bytes({8, 0, 0, 0, 1, 0, 0, 0}), CoreErrorCodes::kError, 0},
        {"three ids, two masks", two, CoreErrorCodes::kInvalidParam, 2},
        {"a mask header announcing 0xFFFF x 0xFFFF",
         Bytes({4, 0, 0, 0, 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0}), CoreErrorCodes::kInvalidParam, 0},
        {"bytes after the last mask are ignored", withTail, 0, 3},
        {"a repeated id takes the later mask", repeated, 0, 1},
        {"empty id list", Bytes({0, 0, 0, 0, 9, 9}), 0, 0},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        WriteAll(folder + "/KSCP-65", c.bytes);
        GKSMaskTable table;
        // Font 99 is in none of the files; it must be gone after the read, whether that succeeds
        // or fails.
        ASSERT_EQ(0u, table.AddMask(99, MaskWithInk(1, 1)));
        EXPECT_EQ(c.code, table.ReadFromFile(folder + "/KSCP-65"));
        EXPECT_EQ(c.masks, table.GetMaskCount());
        EXPECT_FALSE(table.GetMask(99));
        GKSMaskTablePtr read;
        // The folder holds just this one table, so the single-table read and the whole-bucket read
        // must both pass on the table's own code.
        EXPECT_EQ(c.code, GKSBucket::ReadCodepointMaskTableFromDisk(folder, 65, read));
        GKSBucket bucket;
        EXPECT_EQ(c.code, bucket.ReadFromDisk(folder));
    }
    GKSMaskTable table;
    WriteAll(folder + "/KSCP-65", two);
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, table.ReadFromFile(folder + "/KSCP-65"));
    // What was kept before the fault must be right as well. 70 ink pixels fill the first row of 64
    // and 6 pixels of the second.
    EXPECT_EQ(*MaskWithInk(1, 5), *table.GetMask(1));
    EXPECT_EQ(*MaskWithInk(2, 70), *table.GetMask(2));
    WriteAll(folder + "/KSCP-65", repeated);
    ASSERT_EQ(0u, table.ReadFromFile(folder + "/KSCP-65"));
    EXPECT_EQ(*MaskWithInk(1, 2), *table.GetMask(7));

    // An index whose size is no multiple of 4.
    WriteAll(folder + "/idx", Bytes({1, 0, 0, 0, 2, 0, 0}));
    // Unlike a table, an index is taken whole or not at all: the 7 bytes hold one complete id, yet
    // the set ends up empty, without the old 5 too.
    std::set<TUInt32> ids{5};
    EXPECT_EQ(CoreErrorCodes::kError, GKSBucket::FastGetBucketFontIDs(folder, ids));
    EXPECT_TRUE(ids.empty());
}

TEST(GKSBucketTest, FoldersReadOnlyTheirTableFiles)
{
    const std::string folder = FmTestMakeTempFolder("mixed");
    GKSMaskTable table;
    ASSERT_EQ(0u, table.AddMask(3, MaskWithInk(1, 4)));
    ASSERT_EQ(0u, table.WriteToFile(folder + "/KSCP-97"));
    WriteAll(folder + "/idx", Bytes({3, 0, 0, 0}));
    WriteAll(folder + "/notes", Bytes({1, 2, 3}));
    // The name fits a table but it is a directory, so the bucket read must pass over it, as it
    // does "notes" and "idx".
    std::filesystem::create_directory(folder + "/KSCP-1");
    GKSBucket bucket;
    ASSERT_EQ(0u, bucket.ReadFromDisk(folder));
    ASSERT_EQ(1u, bucket.GetMaskTables().size());
    // The codepoint comes from the file name; the table's bytes do not hold it.
    EXPECT_EQ(97u, bucket.GetMaskTables().begin()->first);

    // Starts non-null to show that a missing table resets the pointer. Absence is no error here:
    // the code is 0 and the null pointer is the answer, so callers must check both.
    GKSMaskTablePtr read = boost::make_shared<GKSMaskTable>();
    EXPECT_EQ(0u, GKSBucket::ReadCodepointMaskTableFromDisk(folder, 98, read));
    EXPECT_FALSE(read);
    EXPECT_EQ(0u, GKSBucket::ReadCodepointMaskTableFromDisk(folder + "/gone", 97, read));
    EXPECT_FALSE(read);
    // Reading a whole bucket does report a missing folder, while the single-table read above does
    // not.
    EXPECT_EQ(GFileSystem::kDirectoryNotFound, bucket.ReadFromDisk(folder + "/gone"));
    std::set<TUInt32> ids{4};
    // This folder exists but has no index, which counts as no fonts: code 0 and the old id 4
    // cleared.
    EXPECT_EQ(0u, GKSBucket::FastGetBucketFontIDs(folder + "/KSCP-1", ids));
    EXPECT_TRUE(ids.empty());

    // The null mask is refused before a table is made for codepoint 50, so the bucket is left as
    // it was.
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, bucket.AddMaskForCodepoint(1, 50, GKSBitmaskPtr()));
    EXPECT_FALSE(bucket.GetMaskTableForCodepoint(50));
    EXPECT_EQ(CoreErrorCodes::kInvalidParam, table.AddMask(1, GKSBitmaskPtr()));
    // A bucket folder is made, but not its missing parents.
    EXPECT_NE(0u, bucket.WriteToDisk(folder + "/no/KSB-0"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/no"));
}
// A bucket reads whole, or it is named unreadable, whichever file of it is
// spoilt; nothing of a link is taken for the index's own.
TEST(GKSBucketTest, VerifyingReadsTheFontListAndEveryTable)
{
    // A well-formed index of one font. A followed folder link would therefore lead to readable
    // content, and kInvalidPath has to come from noticing the link itself.
    const std::string victim = FmTestMakeTempFolder("victim");
    WriteAll(victim + "/idx", Bytes({3, 0, 0, 0}));
    const struct
    {
        const char* name;
        // Damages the bucket after it was written, since WriteToDisk would put the spoilt files
        // right again.
        std::function<void(const std::string&)> spoil;
        TUInt32 expected;
    } cases[] = {
        {"a whole bucket", [](const std::string&) {}, 0},
        {"a table cut short", [](const std::string& f) { WriteAll(f + "/KSCP-98", Bytes({1, 0, 0, 0, 0x40})); },
         CoreErrorCodes::kError},
        {"a font list of 7 bytes", [](const std::string& f) { WriteAll(f + "/idx", Bytes({3, 0, 0, 0, 4, 0, 0})); },
         CoreErrorCodes::kError},
        {"a table that is a link",
         [&](const std::string& f) { std::filesystem::create_symlink(victim + "/idx", f + "/KSCP-99"); },
         GFileSystem::kInvalidPath},
        {"the folder is a link",
         [&](const std::string& f) {
             // The link takes the folder's own path, and creating it throws while something is
             // still there.
             std::filesystem::remove_all(f);
             std::filesystem::create_directory_symlink(victim, f);
         },
         GFileSystem::kInvalidPath},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        const std::string folder = FmTestMakeTempFolder("bucket") + "/KSB-0";
        GKSBucket bucket;
        ASSERT_EQ(0u, bucket.AddMaskForCodepoint(3, 97, MaskWithInk(1, 4)));
        ASSERT_EQ(0u, bucket.AddMaskForCodepoint(3, 98, MaskWithInk(1, 5)));
        ASSERT_EQ(0u, bucket.WriteToDisk(folder));
        c.spoil(folder);
        const TUInt32 err = GKSBucket::VerifyOnDisk(folder);
        EXPECT_EQ(c.expected, err);
    }
}
} // namespace

TEST(GKSBucketTest, TheMaskReaderFindsWhatTheTableReadHolds)
{
    // The reader leaves the masks in place; for every file it must answer
    // as the table read from that file: the same code, and for each font the
    // same mask or none, whatever the order and repetition of the ids.
    const std::string folder = FmTestMakeTempFolder("reader");
    // Builds a table file by hand, so that ids can be unordered or repeated, which a written table
    // would not show.
    auto table = [](const std::vector<int>& ids) {
        std::vector<TByte> bytes;
        KinseekerInternal::AppendLE32(bytes, static_cast<TUInt32>(4 * ids.size()));
        for (int id : ids)
            KinseekerInternal::AppendLE32(bytes, static_cast<TUInt32>(id));
        // Heights go 1, 2, 3, 1 and ink 1, 8, 15, 22, so no two masks of a file are alike and an
        // answer taken from the wrong position is noticed.
        int ink = 1;
        for (size_t i = 0; i < ids.size(); ++i, ink += 7)
            MaskWithInk(static_cast<TUInt16>(1 + i % 3), static_cast<TUInt32>(ink))->WriteBytes(bytes);
        return bytes;
    };
    // One byte short, so the fault shows up in the last mask, after two good ones.
    std::vector<TByte> cut = table({1, 2, 3});
    cut.resize(cut.size() - 1);
    const struct
    {
        const char* name;
        std::vector<TByte> bytes;
    } cases[] = {
        {"ascending ids", table({1, 2, 5, 8})},
        {"ids out of order", table({9, 3, 5, 1})},
        {"a repeated id, apart", table({7, 2, 7})},
        {"a repeated id, side by side", table({4, 4, 6})},
        {"no masks", table({})},
        {"a cut last mask", cut},
        {"three bytes", Bytes({4, 0, 0})},
        {"id list longer than the file", Bytes({8, 0, 0, 0, 1, 0, 0, 0})},
        {"no file", {}},
    };
    // One reader serves the cases in turn; a table or ids kept from the previous file would show
    // up as a wrong answer in the next.
    GKSMaskTableReader reader;
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this the "no file" case, marked by empty bytes, would read the previous case's
        // file.
        std::filesystem::remove(folder + "/KSCP-65");
        if (!c.bytes.empty())
            WriteAll(folder + "/KSCP-65", c.bytes);
        GKSMaskTablePtr expected;
        const TUInt32 code = GKSBucket::ReadCodepointMaskTableFromDisk(folder, 65, expected);
        EXPECT_EQ(code, reader.ReadCodepointTable(folder, 65));
        // Code 0 alone does not mean a table: a missing file gives 0 too, and HasTable tells the
        // two apart.
        EXPECT_EQ(code == 0 && expected, reader.HasTable());
        // The ids in the files run from 1 to 9, so 0 and 10 also ask below and above them.
        for (TUInt32 id = 0; id <= 10; ++id)
        {
            // After a failed read the reader must find nothing, even where a table read keeps the
            // masks before the fault.
            const GKSBitmask* want = code == 0 && expected ? expected->FindMask(id) : nullptr;
            const SKSBitmaskBytes* got = reader.FindMask(id);
            ASSERT_EQ(want != nullptr, got != nullptr) << "font " << id;
            if (!want)
                continue;
            EXPECT_EQ(want->GetHeight(), got->height) << "font " << id;
            // Starts at 1 so that the 0 expected below must have been set by the comparison.
            TUInt32 distance = 1;
            EXPECT_EQ(0u, GKSBitmask::CompareBitmasks(got, want, distance));
            EXPECT_EQ(0u, distance) << "font " << id;
        }
    }
}
