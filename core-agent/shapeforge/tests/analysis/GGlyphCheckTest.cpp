// The corruption check's glyph pass: a face one of whose outlines cannot be
// read is damaged beyond repair, alone or in a collection, whether the
// collection's faces share their glyph tables or each have their own.

#include <gtest/gtest.h>

#include "FmTestSandbox.h"
#include "GFileSystem.h"
#include "GFreeTypeCheck.h"
#include "SfAnalysis.h"
#include "SfTestFonts.h"

namespace
{
typedef GShapeforgeKeys K;

TUInt32 Get16(const std::vector<TByte>& v, size_t at)
{
    return (TUInt32(v[at]) << 8) | v[at + 1];
}

TUInt32 Get32(const std::vector<TByte>& v, size_t at)
{
    return (Get16(v, at) << 16) | Get16(v, at + 2);
}

// The directory entry of a table of a single-face font; 0 when absent.
size_t TableEntry(const std::vector<TByte>& font, const char* tag)
{
    const TUInt32 wanted =
        (TUInt32(TByte(tag[0])) << 24) | (TUInt32(TByte(tag[1])) << 16) | (TUInt32(TByte(tag[2])) << 8) | TByte(tag[3]);
    for (TUInt32 t = 0; t < Get16(font, 4); ++t)
        if (Get32(font, 12 + 16 * t) == wanted)
            return 12 + 16 * t;
    return 0;
}

// The glyph table's layout of a single-face TrueType font.
struct SGlyphTable
{
    size_t glyf = 0;
    std::vector<size_t> offsets;  // one per glyph, and the table's end
};

SGlyphTable ReadGlyphTable(const std::vector<TByte>& font)
{
    SGlyphTable table;
    table.glyf = Get32(font, TableEntry(font, "glyf") + 8);
    const size_t loca = Get32(font, TableEntry(font, "loca") + 8);
    const bool bLong = Get16(font, Get32(font, TableEntry(font, "head") + 8) + 50) != 0;
    const TUInt32 glyphs = Get16(font, Get32(font, TableEntry(font, "maxp") + 8) + 4);
    for (TUInt32 g = 0; g <= glyphs; ++g)
        table.offsets.push_back(bLong ? Get32(font, loca + 4 * g) : 2 * Get16(font, loca + 2 * g));
    return table;
}

// Whether glyph g is a simple glyph with an outline.
bool IsSimpleGlyph(const std::vector<TByte>& font, const SGlyphTable& table, size_t g)
{
    const size_t at = table.glyf + table.offsets[g];
    return table.offsets[g + 1] > table.offsets[g] && Get16(font, at) != 0 && Get16(font, at) < 0x8000;
}

// Simple glyph g claims more contours than its bytes hold: every table
// still in bounds, only loading that outline fails.
void DamageGlyph(std::vector<TByte>& font, const SGlyphTable& table, size_t g)
{
    const size_t at = table.glyf + table.offsets[g];
    font[at] = 0x7F;
    font[at + 1] = 0xFF;
}

// DejaVu Sans with its last (or first) simple glyph damaged. Its glyph pass
// is shared by threads, so the two lie in different chunks.
std::vector<TByte> DamagedOutline(bool bFirst = false)
{
    std::vector<TByte> font = SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf");
    const SGlyphTable table = ReadGlyphTable(font);
    const size_t glyphs = table.offsets.size() - 1;
    for (size_t i = 0; i < glyphs; ++i)
    {
        const size_t g = bFirst ? i : glyphs - 1 - i;
        if (IsSimpleGlyph(font, table, g))
        {
            DamageGlyph(font, table, g);
            return font;
        }
    }
    ADD_FAILURE() << "no simple glyph";
    return font;
}

// The status of each face the analysis reports, in order; a face of a file
// damaged as a whole counts as that file's status.
std::vector<std::string> FaceStatuses(const std::string& path, const std::string& work)
{
    GKVTree reply;
    EXPECT_EQ(0u, SfAnalyse(path, work, reply));
    std::vector<std::string> statuses;
    const GValue* files = reply.GetValuePtrForKey(K::GetResultsKVTreeVector());
    for (unsigned int f = 0; files && f < files->GetCount(); ++f)
    {
        GValue::TreePtr file;
        EXPECT_EQ(0u, files->GetKVTreeValuePtr(file, f));
        const GValue* faces = file->GetValuePtrForKey(K::GetMetaDataName());
        if (!faces)
            statuses.push_back("file: " + SfText(*file, K::GetError()));
        for (unsigned int i = 0; faces && i < faces->GetCount(); ++i)
        {
            GValue::TreePtr face;
            EXPECT_EQ(0u, faces->GetKVTreeValuePtr(face, i));
            statuses.push_back(SfText(*face, K::GetError()));
        }
    }
    return statuses;
}
// Each face tree the analysis reports, in order, with the file it names.
std::vector<std::pair<std::string, GKVTree>> FaceTrees(const GKVTree& reply)
{
    std::vector<std::pair<std::string, GKVTree>> trees;
    const GValue* files = reply.GetValuePtrForKey(K::GetResultsKVTreeVector());
    for (unsigned int f = 0; files && f < files->GetCount(); ++f)
    {
        GValue::TreePtr file;
        EXPECT_EQ(0u, files->GetKVTreeValuePtr(file, f));
        const GValue* faces = file->GetValuePtrForKey(K::GetMetaDataName());
        for (unsigned int i = 0; faces && i < faces->GetCount(); ++i)
        {
            GValue::TreePtr face;
            EXPECT_EQ(0u, faces->GetKVTreeValuePtr(face, i));
            trees.emplace_back(SfText(*file, K::GetFontFileName()), *face);
        }
    }
    return trees;
}

// What the check and the seals say of a face; a key absent is "-".
std::string Judgement(const GKVTree& face)
{
    std::string text;
    for (const std::string& key : {K::GetPostscriptName(), K::GetError(), K::GetGlyphSealChecksum(),
                                   K::GetLegacyGlyphSealChecksum(), K::GetKerningChecksum()})
    {
        std::string value = "-";
        if (const GValue* v = face.GetValuePtrForKey(key))
        {
            GKVTree one;
            one.SetValueForKey(*v, key);
            EXPECT_EQ(0u, one.WriteToXMLText(value, false));
        }
        text += value + "\n";
    }
    return text;
}
}  // namespace

TEST(GGlyphCheckTest, AFaceWithAnOutlineThatCannotLoadIsDamagedBeyondRepair)
{
    const std::string good;  // a good face carries no status
    const std::vector<TByte> sans = SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf");
    const std::vector<TByte> damaged = DamagedOutline();
    const std::string cantRepair = K::GetCorruptCantRepair();
    const struct
    {
        const char* name;
        std::vector<TByte> bytes;
        std::vector<std::string> statuses;
    } kCases[] = {
        {"Damaged.ttf", damaged, {cantRepair}},
        {"DamagedFirst.ttf", DamagedOutline(true), {cantRepair}},
        {"Good.ttf", sans, {good}},
        {"SharedGood.ttc", SfMakeSharedTablesCollection(sans), {good, good}},
        {"SharedDamaged.ttc", SfMakeSharedTablesCollection(damaged), {cantRepair, cantRepair}},
        // Faces with tables of their own are judged each by its own glyphs,
        // in either order.
        {"GoodThenDamaged.ttc", SfMakeCollection({sans, damaged}), {good, cantRepair}},
        {"DamagedThenGood.ttc", SfMakeCollection({damaged, sans}), {cantRepair, good}},
    };
    const std::string folder = FmTestMakeTempFolder("glyphcheck");
    for (const auto& c : kCases)
    {
        SCOPED_TRACE(c.name);
        const std::string path = folder + "/" + c.name;
        SfWriteFile(path, c.bytes);
        // Reported from the file, and split into a work folder.
        EXPECT_EQ(c.statuses, FaceStatuses(path, ""));
        if (c.statuses.size() > 1)
        {
            EXPECT_EQ(c.statuses, FaceStatuses(path, FmTestMakeTempFolder("glyphwork")));
        }
    }
}

// The threads of a large face's pass take its glyphs a chunk at a time: a
// damaged glyph on either side of any chunk's edge, or inside a chunk, is
// loaded by one of them, and the face is damaged.
TEST(GGlyphCheckTest, EveryGlyphOfASharedPassIsLoadedWhateverChunkItFallsIn)
{
    const std::vector<TByte> sans = SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf");
    const SGlyphTable table = ReadGlyphTable(sans);
    const size_t glyphs = table.offsets.size() - 1;
    const size_t chunk = static_cast<size_t>(GFreeTypeCheck::kGlyphsPerChunk);
    ASSERT_GE(glyphs, 4 * chunk) << "the face's pass must be shared by threads";
    const std::string folder = FmTestMakeTempFolder("glyphchunks");
    {
        size_t checked = 0;
        for (size_t edge = chunk; edge < glyphs; edge += chunk)
        {
            for (const size_t g : {edge - 1, edge, edge + chunk / 2})
            {
                if (g >= glyphs || !IsSimpleGlyph(sans, table, g))
                    continue;
                SCOPED_TRACE("glyph " + std::to_string(g));
                std::vector<TByte> damaged = sans;
                DamageGlyph(damaged, table, g);
                const std::string path = folder + "/Damaged" + std::to_string(g) + ".ttf";
                SfWriteFile(path, damaged);
                EXPECT_EQ(std::vector<std::string>{K::GetCorruptCantRepair()}, FaceStatuses(path, ""));
                ++checked;
            }
        }
        // Most edges have a simple glyph on one side at least.
        EXPECT_GE(checked, glyphs / chunk);
    }
}

// The faces of a real collection share their outline table (Noto Sans CJK:
// ten faces over one CFF table, each with its own character map): the
// glyph pass and table sums they share give each face, reported from the
// collection or split out of it, the status and seals it gets in a file of
// its own.
TEST(GGlyphCheckTest, FacesOfARealCollectionAreJudgedAsEachAloneIs)
{
    const std::string collection = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
    if (!GFileSystem::OSDoesFileExist(GFileSystemSpec(collection)))
        GTEST_SKIP() << "fonts-noto-cjk is not installed";
    GKVTree whole, split;
    ASSERT_EQ(0u, SfAnalyse(collection, "", whole));
    ASSERT_EQ(0u, SfAnalyse(collection, FmTestMakeTempFolder("cjkwork"), split));
    const std::vector<std::pair<std::string, GKVTree>> inPlace = FaceTrees(whole);
    const std::vector<std::pair<std::string, GKVTree>> splitOut = FaceTrees(split);
    ASSERT_EQ(10u, inPlace.size());
    ASSERT_EQ(inPlace.size(), splitOut.size());
    for (size_t i = 0; i < inPlace.size(); ++i)
    {
        SCOPED_TRACE(splitOut[i].first);
        GKVTree aloneReply;
        ASSERT_EQ(0u, SfAnalyse(splitOut[i].first, "", aloneReply));
        const std::vector<std::pair<std::string, GKVTree>> alone = FaceTrees(aloneReply);
        ASSERT_EQ(1u, alone.size());
        EXPECT_EQ(Judgement(alone[0].second), Judgement(inPlace[i].second));
        EXPECT_EQ(Judgement(alone[0].second), Judgement(splitOut[i].second));
    }
}
