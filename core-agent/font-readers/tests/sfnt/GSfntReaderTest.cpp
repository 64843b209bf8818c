/*
 * Tests the sfnt reader, its table checksums and the glyph seals on DejaVu files, on fonts patched
 * or built in memory, and on damaged bytes. Most tests get a face through ReadFirstFace, which
 * finds the face offsets and reads the first one; the collection tests call the two steps
 * themselves to reach later faces. Expected values come from fontconfig, from zlib's CRC, from
 * fixed numbers or from hand-made tables. Reading a face and checking its table sums are separate
 * calls, so a font with a wrong stored sum still reads.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <string>

#include "CoreErrorCodes.h"
#include "GGlyphSeal.h"
#include "GSfntFont.h"
#include "SfTestFonts.h"

namespace
{
// Returns the error of whichever step fails, so the refusal cases can compare one code without
// knowing which step refused. The first offset is used only after GetFaceOffsets has succeeded.
TUInt32 ReadFirstFace(const std::vector<TByte>& bytes, SSfntFace& face)
{
    std::vector<TUInt32> offsets;
    bool bCollection = false;
    const TUInt32 err = GSfntReader::GetFaceOffsets(bytes.data(), bytes.size(), offsets, bCollection);
    if (err != 0)
        return err;
    return GSfntReader::ReadFace(bytes.data(), bytes.size(), offsets[0], face);
}

// Gives an empty list when the folder cannot be opened, so the caller must check for that, or a
// loop over the files would pass without testing anything. The order is that of readdir, not
// sorted.
std::vector<std::string> DejaVuFiles()
{
    std::vector<std::string> files;
    if (DIR* d = ::opendir(SfDejaVuFolder().c_str()))
    {
        while (dirent* e = ::readdir(d))
        {
            const std::string name = e->d_name;
            // The length test comes first because size() - 4 would wrap for a shorter name and
            // make substr throw. It also leaves out a file named just ".ttf".
            if (name.size() > 4 && name.substr(name.size() - 4) == ".ttf")
                files.push_back(SfDejaVuFolder() + name);
        }
        ::closedir(d);
    }
    return files;
}
}  // namespace

TEST(GSfntReaderTest, NamesMatchWhatFontconfigReportsForEveryDejaVuFace)
{
    const std::vector<std::string> files = DejaVuFiles();
    ASSERT_FALSE(files.empty());
    for (const std::string& path : files)
    {
        SCOPED_TRACE(path);
        SSfntFace face;
        ASSERT_EQ(0u, ReadFirstFace(SfReadFile(path), face));
        // Fontconfig's first family is expected to be the typographic one where the font has it,
        // and the plain family otherwise.
        const std::string family = face.strTypographicFamily.empty() ? face.strFamily : face.strTypographicFamily;
        EXPECT_EQ(SfFcQuery(path, "%{family[0]}"), family);
        EXPECT_EQ(SfFcQuery(path, "%{fullname[0]}"), face.strFullName);
        EXPECT_EQ(SfFcQuery(path, "%{postscriptname}"), face.strPostScriptName);
        EXPECT_EQ(SfFcQuery(path, "%{weight}").empty(), false);
        EXPECT_GT(face.nNumGlyphs, 0);
        // An hmtx table may store fewer advances than there are glyphs, the last one serving the
        // rest, yet the face must hold one advance for each glyph.
        EXPECT_EQ(face.nNumGlyphs, face.vAdvances.size());
        // Both temporary vectors live until the end of the full expression, so the data pointer
        // stays valid during the call.
        EXPECT_TRUE(GSfntReader::TableChecksumsMatch(SfReadFile(path).data(), SfReadFile(path).size(), face));
    }
}

// Names holding characters XML 1.0 cannot carry are read without them; no
// answer holding them could be written whole.
TEST(GSfntReaderTest, NamesAreReadWithoutCharactersXMLCannotCarry)
{
    const std::vector<TByte> bytes = SfMakeOddNamesFont();
    SSfntFace face;
    ASSERT_EQ(0u, ReadFirstFace(bytes, face));
    EXPECT_TRUE(GSfntReader::TableChecksumsMatch(bytes.data(), bytes.size(), face));  // a sound font
    EXPECT_EQ(SSfOddNames::kFamily, face.strFamily);
    EXPECT_EQ(SSfOddNames::kFamily, face.strTypographicFamily);
    EXPECT_EQ(SSfOddNames::kFullName, face.strFullName);
    EXPECT_EQ(SSfOddNames::kFullName, face.strWindowsFullName);
    EXPECT_EQ(SSfOddNames::kFullName, face.strMacFullName);  // Mac Roman, its controls only
    EXPECT_EQ(SSfOddNames::kPostScriptName, face.strPostScriptName);
    EXPECT_EQ(SSfOddNames::kVersion, face.strVersion);
}

// The checksums name vault folders: these values must never change.
TEST(GSfntReaderTest, GlyphSealsOfDejaVuSansAreFixed)
{
    SSfntFace face;
    ASSERT_EQ(0u, ReadFirstFace(SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf"), face));
    EXPECT_EQ(2048, face.nUnitsPerEm);
    // These numbers depend on the advances and kerning pairs that ReadFace extracts as well as on
    // the seal code, so a change in either can break them.
    EXPECT_EQ(0x7cf4ef2cu, GGlyphSeal::GlyphSeal(face));
    EXPECT_EQ(0x6f096d4eu, GGlyphSeal::LegacyGlyphSeal(face));
    EXPECT_EQ(0xf89c48ecu, GGlyphSeal::KerningChecksum(face));
    EXPECT_FALSE(face.vKerning.empty());

    SSfntFace bold;
    ASSERT_EQ(0u, ReadFirstFace(SfReadFile(SfDejaVuFolder() + "DejaVuSans-Bold.ttf"), bold));
    // Two faces of one family must not share a seal, since their advances differ.
    EXPECT_NE(GGlyphSeal::GlyphSeal(face), GGlyphSeal::GlyphSeal(bold));
}

// The seals are the CRC-32 of the big-endian values, whatever their count:
// none, a few, and runs that end on and across the seal's internal buffer.
TEST(GSfntReaderTest, GlyphSealsAreTheCrcOfTheirBigEndianValuesAtAnyLength)
{
    // An empty list gives 0, which is also the value zlib's CRC starts from.
    const auto crc = [](const std::vector<Bytef>& bytes)
    { return bytes.empty() ? 0u : static_cast<TUInt32>(::crc32_z(::crc32_z(0, Z_NULL, 0), bytes.data(), bytes.size())); };
    // High byte first, whatever the host's order: 2048 becomes 08 00.
    const auto put16 = [](std::vector<Bytef>& bytes, TUInt32 v)
    {
        bytes.push_back(static_cast<Bytef>(v >> 8));
        bytes.push_back(static_cast<Bytef>(v));
    };
    // The advances follow two leading 16-bit values, so a count of 2046 makes 2048 values, or 4096
    // bytes, and 2047 goes just past that. 65535 is the largest count the 16-bit nNumGlyphs can
    // hold.
    for (const size_t count : {0u, 1u, 2046u, 2047u, 2048u, 2049u, 6000u, 65535u})
    {
        SCOPED_TRACE(count);
        SSfntFace face;
        face.nNumGlyphs = static_cast<TUInt16>(count);
        face.nUnitsPerEm = 2048;
        std::vector<Bytef> advances, kerning;
        // The glyph count and the units per em are part of the seal and come before the advances,
        // so a face without glyphs still has four bytes to sum.
        put16(advances, face.nNumGlyphs);
        put16(advances, face.nUnitsPerEm);
        for (size_t g = 0; g < count; ++g)
        {
            // The product is cut to 16 bits, which spreads the values: glyph 9 gives 71271 - 65536
            // = 5735.
            face.vAdvances.push_back(static_cast<TUInt16>(g * 7919u));
            put16(advances, face.vAdvances.back());
            // The pairs are chosen to use more than the low bits: the first side carries the class
            // mark, and the second passes 16 bits from g = 21846 on, where g * 3 is 65538. The
            // values run from 0 down to -299.
            const SKerningPair pair{static_cast<TUInt32>(g) | SKerningPair::kClassMark, static_cast<TUInt32>(g * 3),
                                    -static_cast<TSInt32>(g % 300)};
            face.vKerning.push_back(pair);
            put16(kerning, pair.nFirst >> 16);
            put16(kerning, pair.nFirst & 0xFFFF);
            put16(kerning, pair.nSecond >> 16);
            put16(kerning, pair.nSecond & 0xFFFF);
            // A pair adds ten bytes: two 32-bit sides as high and low halves, then the value as 16
            // bits in two's complement, so -1 is summed as FF FF.
            put16(kerning, static_cast<TUInt16>(pair.nValue));
        }
        EXPECT_EQ(crc(advances), GGlyphSeal::GlyphSeal(face));
        EXPECT_EQ(crc(kerning), GGlyphSeal::KerningChecksum(face));
    }
}

// DejaVu Sans with its cmap replaced by one format 12 subtable of these
// groups (start, end, first glyph), in this order.
std::vector<TByte> WithFormat12Cmap(const std::vector<std::array<TUInt32, 3>>& groups)
{
    std::vector<TByte> font = SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf");
    const auto put32 = [](std::vector<TByte>& out, TUInt32 v)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<TByte>(v >> shift));
    };
    const auto get32 = [&font](size_t at)
    { return TUInt32(font[at]) << 24 | TUInt32(font[at + 1]) << 16 | TUInt32(font[at + 2]) << 8 | font[at + 3]; };
    // The cmap header: version 0 and one record, for platform 3, encoding 10 (Windows, full
    // Unicode). The subtable offset written next is 12, the 4 bytes of header plus the 8 of the
    // record.
    std::vector<TByte> cmap = {0, 0, 0, 1, 0, 3, 0, 10};
    put32(cmap, 12);
    cmap.insert(cmap.end(), {0, 12, 0, 0});
    // The subtable length counts its own 16-byte header and 12 bytes for each group: three groups
    // give 52, and 64 for the whole table.
    put32(cmap, static_cast<TUInt32>(16 + 12 * groups.size()));
    put32(cmap, 0);
    put32(cmap, static_cast<TUInt32>(groups.size()));
    for (const std::array<TUInt32, 3>& group : groups)
        for (const TUInt32 value : group)
            put32(cmap, value);
    // The table count is at bytes 4 and 5 of the font. The records start at byte 12 and take 16
    // bytes each: tag, checksum, offset and length.
    const size_t tables = size_t(font[4]) << 8 | font[5];
    for (size_t i = 0; i < tables; ++i)
    {
        const size_t record = 12 + 16 * i;
        if (std::string(font.begin() + record, font.begin() + record + 4) != "cmap")
            continue;
        const TUInt32 offset = get32(record + 8);
        // The new table is written over the old one in place, so it must not be longer, or it
        // would run into bytes after the table. No other table moves.
        EXPECT_LE(cmap.size(), get32(record + 12));
        std::copy(cmap.begin(), cmap.end(), font.begin() + offset);
        std::vector<TByte> length;
        put32(length, static_cast<TUInt32>(cmap.size()));
        // Only the length is updated; the stored checksum stays that of the old table. That does
        // not matter to these cases, because ReadFace accepts a record with a wrong sum.
        std::copy(length.begin(), length.end(), font.begin() + record + 12);
    }
    return font;
}

// A Latin code point maps through the first group that holds it, in tables
// in order, out of order and with groups that overlap; one no group holds
// maps to glyph 0.
TEST(GSfntReaderTest, LatinGlyphsComeFromTheFirstFormat12GroupHoldingThem)
{
    // The expected glyph is the group's first glyph plus the distance from its start. In the first
    // case 0x41 is 33 past 0x20, so 3 + 33 = 36. In the second, 0x41 lies in two groups and takes
    // 1000 from the one listed earlier, while 0x5B is only in the later one and gives 3 + 59 = 62.
    // In the third, 0x45 stays with the first group at 40, and 0x51, just past its end, gives 2000
    // + 17 = 2017.
    const struct
    {
        const char* name;
        std::vector<std::array<TUInt32, 3>> groups;
        std::vector<std::pair<TUInt32, TUInt16>> expected;  // code point, glyph
    } kCases[] = {
        {"ascending with gaps",
         {{0x20, 0x7E, 3}, {0xA0, 0xFF, 100}, {0x4E00, 0x9FFF, 500}},
         {{0x20, 3}, {0x41, 36}, {0x7E, 97}, {0x7F, 0}, {0x9F, 0}, {0xA0, 100}, {0xFF, 195}}},
        {"out of order",
         {{0x4E00, 0x9FFF, 500}, {0x41, 0x5A, 1000}, {0x20, 0x60, 3}},
         {{0x20, 3}, {0x40, 35}, {0x41, 1000}, {0x5A, 1025}, {0x5B, 62}, {0x61, 0}, {0xFF, 0}}},
        {"overlapping",
         {{0x20, 0x50, 3}, {0x40, 0x60, 2000}, {0xE0, 0xFF, 10}},
         {{0x45, 40}, {0x51, 2017}, {0x61, 0}, {0xDF, 0}, {0xE0, 10}}},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        SSfntFace face;
        ASSERT_EQ(0u, ReadFirstFace(WithFormat12Cmap(c.groups), face));
        // One entry for each code point from 0x20 to 0xFF, 224 in all, so the index is the code
        // point less 0x20. The size is asserted before the entries are read.
        ASSERT_EQ(0xE0u, face.vLatinGlyphs.size());
        for (const auto& [cp, glyph] : c.expected)
            EXPECT_EQ(glyph, face.vLatinGlyphs[cp - 0x20]) << std::hex << cp;
    }
}

TEST(GSfntReaderTest, CollectionFacesReadAndSplitIntoValidSingleFaces)
{
    const std::vector<TByte> sans = SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf");
    const std::vector<TByte> serif = SfReadFile(SfDejaVuFolder() + "DejaVuSerif.ttf");
    const std::vector<TByte> ttc = SfMakeCollection({sans, serif});
    std::vector<TUInt32> offsets;
    bool bCollection = false;
    ASSERT_EQ(0u, GSfntReader::GetFaceOffsets(ttc.data(), ttc.size(), offsets, bCollection));
    ASSERT_TRUE(bCollection);
    ASSERT_EQ(2u, offsets.size());

    // The serif font read from its own file is the reference: the face split from the collection
    // must have the same seals.
    SSfntFace original;
    ASSERT_EQ(0u, ReadFirstFace(serif, original));
    SSfntFace inCollection;
    // ReadFace gets the whole collection along with the face's offset. The second face is used
    // because its offset must be followed to find the right font.
    ASSERT_EQ(0u, GSfntReader::ReadFace(ttc.data(), ttc.size(), offsets[1], inCollection));
    EXPECT_EQ("DejaVuSerif", inCollection.strPostScriptName);

    std::vector<TByte> single;
    ASSERT_EQ(0u, GSfntReader::WriteFace(ttc.data(), ttc.size(), inCollection, single));
    SSfntFace split;
    ASSERT_EQ(0u, ReadFirstFace(single, split));
    EXPECT_TRUE(GSfntReader::TableChecksumsMatch(single.data(), single.size(), split));
    EXPECT_EQ(GGlyphSeal::GlyphSeal(original), GGlyphSeal::GlyphSeal(split));
    EXPECT_EQ(GGlyphSeal::KerningChecksum(original), GGlyphSeal::KerningChecksum(split));
    // The whole-file checksum is right too: the file sums to the magic value.
    EXPECT_EQ(0xB1B0AFBAu, GSfntReader::CalcTableChecksum(single.data(), single.size()));
}

// Hostile bytes: each gives an error, never a crash or a huge allocation.
TEST(GSfntReaderTest, DamagedOrForeignBytesAreRefused)
{
    const std::vector<TByte> good = SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf");
    // Copies the good font and overwrites some of its bytes, so each case differs from a readable
    // font in one place. The patch must fit inside the font.
    auto with = [&good](size_t at, std::vector<TByte> patch) {
        std::vector<TByte> v = good;
        std::copy(patch.begin(), patch.end(), v.begin() + at);
        return v;
    };
    struct SCase
    {
        const char* name;
        std::vector<TByte> bytes;
        TUInt32 expected;
    };
    std::vector<TByte> noise(4096);
    // A fixed formula rather than random numbers, so each run tests the same bytes. They start
    // with 00 BB, which is no sfnt version.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<TByte>((i * 2654435761u) >> 13);
    // Bytes with no known font tag give kNotSupported, while those that start as a font or a
    // collection but do not hold together give kError. The patches at 12 + 8 and 12 + 12 hit the
    // offset and the length in the first table record. A length of 0xFFFFFFFF makes a 32-bit end
    // wrap: offset 0x100 would end at 0xFF, which looks as if it were inside the file.
    const std::vector<SCase> cases = {
        {"empty", {}, CoreErrorCodes::kNotSupported},
        {"noise", noise, CoreErrorCodes::kNotSupported},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'f', 'o', 'n', 't'}, CoreErrorCodes::kNotSupported},
        {"header only", std::vector<TByte>(good.begin(), good.begin() + 12), CoreErrorCodes::kError},
        {"truncated half", std::vector<TByte>(good.begin(), good.begin() + good.size() / 2), CoreErrorCodes::kError},
        {"table count huge", with(4, {0xFF, 0xFF}), CoreErrorCodes::kError},
        {"table count zero", with(4, {0x00, 0x00}), CoreErrorCodes::kError},
        {"first table offset past end", with(12 + 8, {0xFF, 0xFF, 0xFF, 0x00}), CoreErrorCodes::kError},
        {"first table length wraps", with(12 + 12, {0xFF, 0xFF, 0xFF, 0xFF}), CoreErrorCodes::kError},
        {"collection count huge", {'t', 't', 'c', 'f', 0, 1, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}, CoreErrorCodes::kError},
        {"collection offset past end", {'t', 't', 'c', 'f', 0, 1, 0, 0, 0, 0, 0, 1, 0x7F, 0, 0, 0},
         CoreErrorCodes::kError},
    };
    for (const SCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        SSfntFace face;
        EXPECT_EQ(c.expected, ReadFirstFace(c.bytes, face));
    }
}

// Shows that the wrong sum is no obstacle to reading, that TableChecksumsMatch reports it, and
// that WriteFace stores sums that fit the tables instead of copying the wrong one.
TEST(GSfntReaderTest, WrongTableChecksumIsSeenAndWrittenRight)
{
    std::vector<TByte> bytes = SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf");
    bytes[12 + 4] ^= 0x5A;  // the first table's stored checksum
    SSfntFace face;
    ASSERT_EQ(0u, ReadFirstFace(bytes, face));
    EXPECT_FALSE(GSfntReader::TableChecksumsMatch(bytes.data(), bytes.size(), face));
    std::vector<TByte> fixed;
    ASSERT_EQ(0u, GSfntReader::WriteFace(bytes.data(), bytes.size(), face, fixed));
    SSfntFace again;
    ASSERT_EQ(0u, ReadFirstFace(fixed, again));
    EXPECT_TRUE(GSfntReader::TableChecksumsMatch(fixed.data(), fixed.size(), again));
}

// Big-endian words, a short tail padded with zeros, wherever the bytes start
// and however long they are.
TEST(GSfntReaderTest, ChecksumSumsBigEndianWordsAndPadsTheTail)
{
    const std::vector<TByte> bytes = {0x01, 0x02, 0x03, 0x04, 0xFF, 0xFE, 0xFD, 0xFC, 0x80, 0x7F, 0x11};
    // A short tail fills the high bytes of its word: 01 02 03 counts as 0x01020300. Sums are kept
    // modulo 2^32, so the first eight bytes give 0x01010100. The starts at 1 and 3 form their
    // words from the given pointer on, not from aligned addresses in the buffer.
    const struct
    {
        size_t from;
        size_t size;
        TUInt32 sum;
    } kCases[] = {
        {0, 0, 0u},
        {0, 1, 0x01000000u},
        {0, 3, 0x01020300u},
        {0, 4, 0x01020304u},
        {0, 8, 0x01020304u + 0xFFFEFDFCu},                 // wraps
        {0, 11, 0x01020304u + 0xFFFEFDFCu + 0x807F1100u},  // wraps, tail of 3
        {1, 4, 0x020304FFu},                               // a word not on a word
        {3, 6, 0x04FFFEFDu + 0xFC800000u},
    };
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(testing::Message() << c.from << "+" << c.size);
        EXPECT_EQ(c.sum, GSfntReader::CalcTableChecksum(bytes.data() + c.from, c.size));
    }
}

// Sums kept across the faces of a collection that share tables give what
// summing each face afresh gives: the same written faces, and a record whose
// stored sum is wrong is still caught though its table was summed before.
TEST(GSfntReaderTest, SumsKeptAcrossFacesSharingTablesChangeNoResult)
{
    std::vector<TByte> ttc = SfMakeSharedTablesCollection(SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf"));
    std::vector<TUInt32> offsets;
    bool bCollection = false;
    ASSERT_EQ(0u, GSfntReader::GetFaceOffsets(ttc.data(), ttc.size(), offsets, bCollection));
    ASSERT_EQ(2u, offsets.size());
    std::vector<SSfntFace> faces(2);
    for (size_t i = 0; i < 2; ++i)
        ASSERT_EQ(0u, GSfntReader::ReadFace(ttc.data(), ttc.size(), offsets[i], faces[i]));
    EXPECT_EQ("TwinSans-Book", faces[1].strPostScriptName);

    // One set of sums serves both faces and the calls below. It belongs to the bytes of this one
    // collection, and each call that takes it passes the same ttc.
    GSfntReader::TTableSums sums;
    for (const SSfntFace& face : faces)
    {
        SCOPED_TRACE(face.strPostScriptName);
        EXPECT_TRUE(GSfntReader::TableChecksumsMatch(ttc.data(), ttc.size(), face, sums));
        std::vector<TByte> kept, fresh;
        ASSERT_EQ(0u, GSfntReader::WriteFace(ttc.data(), ttc.size(), face, kept, sums));
        // The overload without sums is the reference; the two written faces must agree byte for
        // byte.
        ASSERT_EQ(0u, GSfntReader::WriteFace(ttc.data(), ttc.size(), face, fresh));
        EXPECT_EQ(fresh, kept);
        EXPECT_EQ(0xB1B0AFBAu, GSfntReader::CalcTableChecksum(kept.data(), kept.size()));
    }

    // The second face's record of a shared table claims another sum.
    SSfntFace wrong = faces[1];
    // Changes only the record held in memory, not the collection's bytes. The kept sum of that
    // table is therefore still right and must be compared with the claimed one.
    wrong.vTables.back().nChecksum ^= 1;
    EXPECT_FALSE(GSfntReader::TableChecksumsMatch(ttc.data(), ttc.size(), wrong, sums));
    // The failed check must not have altered the kept sums: the first face still passes with them.
    EXPECT_TRUE(GSfntReader::TableChecksumsMatch(ttc.data(), ttc.size(), faces[0], sums));
}
