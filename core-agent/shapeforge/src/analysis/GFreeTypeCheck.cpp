#include "GFreeTypeCheck.h"
#include "GShapeforgeUtils.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_ADVANCES_H

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace
{
// The FreeType library of the calling thread, made at its first use and
// kept until the thread ends: making one loads every driver module, which
// costs as much as opening a small face. A library serves one thread at a
// time; nothing of a face stays in it once the face is done.
class SThreadLibrary
{
public:
    static FT_Library Get()
    {
        thread_local SThreadLibrary library;
        return library.mLibrary;
    }
    SThreadLibrary(const SThreadLibrary&) = delete;
    SThreadLibrary& operator=(const SThreadLibrary&) = delete;

private:
    SThreadLibrary()
    {
        if (FT_Init_FreeType(&mLibrary) != 0)
            mLibrary = nullptr;
    }
    ~SThreadLibrary()
    {
        if (mLibrary)
            FT_Done_FreeType(mLibrary);
    }

    FT_Library mLibrary = nullptr;
};

// One face opened from memory through the thread's library.
class SOpenFace
{
public:
    SOpenFace(const TByte* pData, TUInt64 nSize, TUInt32 nFaceIndex)
    {
        FT_Library library = SThreadLibrary::Get();
        if (library == nullptr || FT_New_Memory_Face(library, pData, static_cast<FT_Long>(nSize),
                                                     static_cast<FT_Long>(nFaceIndex), &mFace) != 0)
            mFace = nullptr;
    }
    ~SOpenFace()
    {
        if (mFace)
            FT_Done_Face(mFace);
    }
    SOpenFace(const SOpenFace&) = delete;
    SOpenFace& operator=(const SOpenFace&) = delete;

    FT_Face Get() const { return mFace; }

private:
    FT_Face mFace = nullptr;
};

// A face's glyph pass (a CJK face holds 65,535 outlines, over half a second
// of one core) runs on the cores idle at its start, each thread through a
// face of its own, as FreeType faces serve one thread at a time: the
// analysis thread that asked for it waits for nothing else. Cores busy with
// other work (the other helpers of a many-threaded intake) are left to it,
// but a large face takes up to kLargeFaceThreads whatever the load: the
// helpers busy at its start are soon done with their small files, and a
// pass on one thread would then hold up the end of the run alone. Below
// kGlyphsPerThread glyphs per thread (a fraction of a millisecond of
// loading) a thread's start and its face cost more than it saves. The
// threads take the glyphs chunk after chunk rather than a fixed share each:
// outlines differ in cost along a face (a CJK face's ideographs cost more
// than its kana), and a thread the system runs less would otherwise hold the
// pass up with its share.
constexpr FT_Long kGlyphsPerThread = 256;
constexpr FT_Long kLargeFaceGlyphsPerThread = 2048;
constexpr FT_Long kLargeFaceThreads = 4;

// Stops early once a glyph of any range failed.
bool RangeLoads(FT_Face face, FT_Long first, FT_Long end, const std::atomic<bool>& failed)
{
    for (FT_Long g = first; g < end; ++g)
    {
        if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
            return false;
        if ((g & 255) == 0 && failed.load(std::memory_order_relaxed))
            return true;
    }
    return true;
}

// The glyphs of one face, handed out in chunks to the threads of its pass.
class SGlyphChunks
{
public:
    explicit SGlyphChunks(FT_Long count) : mCount(count) {}

    // Loads chunk after chunk through face until none is left or a glyph
    // of any thread failed.
    void LoadThrough(FT_Face face)
    {
        for (;;)
        {
            const FT_Long first = mNext.fetch_add(GFreeTypeCheck::kGlyphsPerChunk);
            if (first >= mCount || mFailed.load(std::memory_order_relaxed))
                return;
            if (!RangeLoads(face, first, std::min(mCount, first + GFreeTypeCheck::kGlyphsPerChunk), mFailed))
                Fail();
        }
    }
    void Fail() { mFailed = true; }
    bool Failed() const { return mFailed; }

private:
    const FT_Long mCount;
    std::atomic<FT_Long> mNext{0};
    std::atomic<bool> mFailed{false};
};

bool GlyphsLoad(FT_Face face, const TByte* pData, TUInt64 nSize, TUInt32 nFaceIndex)
{
    const FT_Long count = face->num_glyphs;
    const FT_Long worth = count / kGlyphsPerThread;
    const FT_Long floor = std::clamp<FT_Long>(count / kLargeFaceGlyphsPerThread, 1, kLargeFaceThreads);
    const unsigned int threadCount =
        worth < 2 ? 1
                  : static_cast<unsigned int>(std::min<FT_Long>(
                        worth, std::min<FT_Long>(std::max<FT_Long>(floor, GShapeforgeUtils::IdleCores()),
                                                 GShapeforgeUtils::Cores())));
    if (threadCount == 1)
    {
        const std::atomic<bool> failed(false);
        return RangeLoads(face, 0, count, failed);
    }
    SGlyphChunks chunks(count);
    std::vector<std::thread> threads;
    try
    {
        for (unsigned int t = 1; t < threadCount; ++t)
            threads.emplace_back(
                [&]
                {
                    const SOpenFace own(pData, nSize, nFaceIndex);
                    if (own.Get() == nullptr || own.Get()->num_glyphs != count)
                        chunks.Fail();
                    else
                        chunks.LoadThrough(own.Get());
                });
    }
    catch (const std::system_error&)
    {
        // No more threads to be had: those started and this one share the glyphs.
    }
    chunks.LoadThrough(face);
    for (std::thread& thread : threads)
        thread.join();
    return !chunks.Failed();
}

constexpr TUInt32 Tag(const char (&tag)[5])
{
    return (TUInt32(TByte(tag[0])) << 24) | (TUInt32(TByte(tag[1])) << 16) | (TUInt32(TByte(tag[2])) << 8) |
           TUInt32(TByte(tag[3]));
}

// Tables FreeType reads when it opens a face, or never, but not while it
// loads an unscaled, unhinted outline: faces that differ only in these load
// their glyphs alike.
bool IsIgnoredByGlyphLoading(TUInt32 tag)
{
    static constexpr TUInt32 kTags[] = {Tag("name"), Tag("OS/2"), Tag("cmap"), Tag("post"), Tag("GSUB"),
                                        Tag("GPOS"), Tag("GDEF"), Tag("BASE"), Tag("JSTF"), Tag("MATH"),
                                        Tag("DSIG"), Tag("STAT"), Tag("meta"), Tag("kern"), Tag("gasp"),
                                        Tag("hdmx"), Tag("LTSH"), Tag("VDMX"), Tag("PCLT")};
    return std::find(std::begin(kTags), std::end(kTags), tag) != std::end(kTags);
}

void AppendWord(std::string& key, TUInt64 word)
{
    key.append(reinterpret_cast<const char*>(&word), sizeof(word));
}

// The glyph tables of the face: where each lies in the buffer, and "head"
// by its bytes less its checksum adjustment and dates, which the faces of a
// collection each have their own of.
std::string GlyphTablesKey(const TByte* pData, TUInt64 nSize, const SSfntFace& face)
{
    std::string key;
    AppendWord(key, reinterpret_cast<TUInt64>(pData));
    AppendWord(key, nSize);
    for (const SSfntTableRecord& table : face.vTables)
    {
        if (IsIgnoredByGlyphLoading(table.nTag))
            continue;
        AppendWord(key, table.nTag);
        const TUInt64 end = TUInt64(table.nOffset) + table.nLength;
        if (table.nTag == Tag("head") && table.nLength >= 36 && end <= nSize)
        {
            std::string head(reinterpret_cast<const char*>(pData + table.nOffset), table.nLength);
            std::fill(head.begin() + 8, head.begin() + 12, '\0');   // checkSumAdjustment
            std::fill(head.begin() + 20, head.begin() + 36, '\0');  // created, modified
            AppendWord(key, head.size());
            key += head;
            continue;
        }
        AppendWord(key, (TUInt64(table.nOffset) << 32) | table.nLength);
    }
    return key;
}
}  // namespace

bool GFreeTypeCheck::AllGlyphsLoad(const TByte* pData, TUInt64 nSize, TUInt32 nFaceIndex)
{
    const SOpenFace face(pData, nSize, nFaceIndex);
    return face.Get() != nullptr && GlyphsLoad(face.Get(), pData, nSize, nFaceIndex);
}

bool GFreeTypeCheck::AllGlyphsLoad(const TByte* pData, TUInt64 nSize, TUInt32 nFaceIndex, const SSfntFace& face,
                                   TGlyphPassMemo& memo)
{
    const SOpenFace opened(pData, nSize, nFaceIndex);
    if (opened.Get() == nullptr)
        return false;
    const std::string key = GlyphTablesKey(pData, nSize, face);
    const auto known = memo.find(key);
    if (known != memo.end())
        return known->second;
    const bool loaded = GlyphsLoad(opened.Get(), pData, nSize, nFaceIndex);
    memo.emplace(key, loaded);
    return loaded;
}

bool GFreeTypeCheck::ReadMetrics(const TByte* pData, TUInt64 nSize, SSfntFace& out)
{
    bool bAllLoad = false;
    return ReadMetricsAndCheck(pData, nSize, out, false, bAllLoad);
}

bool GFreeTypeCheck::ReadMetricsAndCheck(const TByte* pData, TUInt64 nSize, SSfntFace& out, bool bCheck, bool& bAllLoad)
{
    bAllLoad = false;
    const SOpenFace opened(pData, nSize, 0);
    FT_Face face = opened.Get();
    const bool bOk = face != nullptr && face->num_glyphs > 0;
    if (bOk)
    {
        const FT_Long count = std::min<FT_Long>(face->num_glyphs, 0xFFFF);
        out.nNumGlyphs = static_cast<TUInt16>(count);
        out.nUnitsPerEm = static_cast<TUInt16>(face->units_per_EM ? face->units_per_EM : 1000);
        out.vAdvances.assign(static_cast<size_t>(count), 0);
        for (FT_Long g = 0; g < count; ++g)
        {
            FT_Fixed advance = 0;
            if (FT_Get_Advance(face, static_cast<FT_UInt>(g), FT_LOAD_NO_SCALE, &advance) == 0)
                out.vAdvances[static_cast<size_t>(g)] = static_cast<TUInt16>(std::clamp<FT_Fixed>(advance, 0, 0xFFFF));
        }
        out.vLatinGlyphs.clear();
        for (FT_ULong c = 0x20; c <= 0xFF; ++c)
            out.vLatinGlyphs.push_back(static_cast<TUInt16>(FT_Get_Char_Index(face, c)));
        bAllLoad = bCheck && GlyphsLoad(face, pData, nSize, 0);
    }
    return bOk;
}
