// Preview PNGs of one batch of 35 faces (goals: served from the cache in
// under 50 ms; drawn in under 1 s), each beside its anchor in the same run:
// the cache path against a plain read of the same 35 files, the drawing
// against plain FreeType rendering of the same names without shaping or PNG
// encoding. The batch runs through the facade's RenderPNGRequests with a
// fake agent and a font database holding the 35 faces (DejaVu files).

#include <benchmark/benchmark.h>

#include <ft2build.h>
#include FT_FREETYPE_H


#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "FmBenchSupport.h"
#include "FmTestSandbox.h"
#include "GFakeAgent.h"
#include "GDurableFile.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GFontManagerFacade.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacade.h"
#include "GOrchidraSchemaDef.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"

namespace
{
const size_t kFaces = 35;
const char* const kDejaVuFolder = "/usr/share/fonts/truetype/dejavu";

typedef GFontManagerFacade::PNGRenderRequest TRequest;

// What the benchmarks share: the objects that must stay alive while the facade is used, the batch
// of requests, and the paths of the cached PNGs that the file-reading anchor opens.
struct SSetting
{
    GFakeAgent agent;
    boost::shared_ptr<GOrchidraFacade> facade;
    boost::shared_ptr<GFontManagerFacade> fontManager;
    boost::shared_ptr<GSqliteDatabase> db;
    std::vector<TRequest> batch;
    std::vector<std::string> cacheFiles;
};

std::vector<std::string> DejaVuFiles()
{
    return FmBenchFilesIn(kDejaVuFolder, ".ttf");
}

// Built on the first call and handed out again later, so all benchmarks work on the same files and
// cache. It is not deleted, so the agent and the database live until the process ends. The pointer
// is set before the filling is done, so the first call must not run beside another.
SSetting& Setting()
{
    static SSetting* setting = nullptr;
    if (setting != nullptr)
        return *setting;
    FmTestSandboxInstall();
    setting = new SSetting();
    GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true);
    GFileSystemSpec vault;
    GOrchidraConfig::GetVaultDirectory(vault);
    GFileSystem::OSCreateDirectory(vault, true);
    boost::shared_ptr<GSqliteSchemaDef> schema(new GOrchidraSchemaDef());
    const std::string path = FmTestMakeTempFolder("pngbench") + "/fonts.db";
    setting->db.reset(new GSqliteDatabase(schema));
    setting->db->Open(GFileSystemSpec(path), true);
    GSqliteDatabaseConnMgr::GetSharedInstance().SetDatabase(GFileSystemSpec(path), schema);
    // The manager is given the same open connection that runs the inserts below.
    GSqliteDatabaseConnMgr::GetSharedInstance().CacheDatabaseConnection(setting->db);

    std::ostringstream sql;
    // The parent rows all have id 1, which the face rows below refer to.
    sql << "INSERT INTO FontFoundry (id, value) VALUES (1, 'Foundry');"
           "INSERT INTO FontClassification (id, value) VALUES (1, 'Sans');"
           "INSERT INTO FontFamily (id, value) VALUES (1, 'Family');"
           "INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) VALUES (1, 1, 1, 'F', "
           "'TrueType');"
           "INSERT INTO FontWorkgroup (id, name, type, createdBy, creation_date, modifiedBy, modification_date) "
           "VALUES (1, 'Library', '2', '--', '', '--', '');";
    // One file per face (a copy of one of the DejaVu files each).
    const std::vector<std::string> dejaVu = DejaVuFiles();
    const std::string fontFolder = FmTestMakeTempFolder("pngbenchfonts");
    // Counts from 1 because i also serves as the row id. The files are reused in turn: with 20 of
    // them, face 21 copies the first again. With none the loop is skipped, which also avoids a
    // remainder by zero, and the batch stays empty.
    for (size_t i = 1; i <= kFaces && !dejaVu.empty(); ++i)
    {
        const std::string file = fontFolder + "/face" + std::to_string(i) + ".ttf";
        std::vector<TByte> bytes;
        GFile::Read(GFileSystemSpec(dejaVu[(i - 1) % dejaVu.size()]), bytes);
        GDurableFile::WriteFile(GFileSystemSpec(file), bytes);
        // The seal is simply i, not one computed from the font. It has to equal the request's
        // glyphsealChecksum below, as do the id and the PostScript name.
        sql << "INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
               "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, font_version, "
               "type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, platform, system_font_kind) "
               "VALUES ("
            << i << ", 1, 1, 1, 1, 'Bench" << i << "', 'Bench Face " << i << "', 'F', 'F', '1', 'TrueType', 0, "
            << i << ", 0, '2', '2', 0);"
            << "INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile, isReady) VALUES (" << i
            << ", '" << file << "', '', 1, 1, 1);"
            << "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (" << i << ", " << i << ");"
            << "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (" << i << ", 1);";
        TRequest request;
        request.fontID = static_cast<TUInt32>(i);
        request.fontFilename = file;
        request.priority = 100;
        request.displayName = "Bench Face " + std::to_string(i);
        request.fontType = kFontType_TrueType;
        request.assetID = static_cast<TUInt32>(i);
        request.postscriptName = "Bench" + std::to_string(i);
        request.glyphsealChecksum = static_cast<TUInt32>(i);
        setting->batch.push_back(request);
    }
    std::istringstream statements(sql.str());
    // The text is split at semicolons, so no inserted value may hold one. The separator is put
    // back before the statement runs, and a failure is printed without stopping the rest.
    for (std::string statement; std::getline(statements, statement, ';');)
        if (statement.find_first_not_of(' ') != std::string::npos && setting->db->ExecNonQuery(statement + ";") != 0)
            std::fprintf(stderr, "The library could not be made: %s\n", statement.c_str());

    setting->agent.Start();
    // Prepared before the facade exists, so that a request for font assets finds an agent that
    // answers it with code 0.
    setting->agent.ReplyWithCode("acquireFontFaceAssets", 0);
    GOrchidraFacade::CreateInstance(setting->facade);
    setting->facade->GetFontManagerFacade(setting->fontManager);
    // Fills the cache once.
    const TUInt32 err = setting->fontManager->RenderPNGRequests(setting->batch, false, 24, 300, 40);
    // The call above uses the same arguments as the cached benchmark. If they differed, the timed
    // rounds might draw instead of reading the cache. An error is only printed, so look for it
    // before trusting the figures.
    if (err != 0)
        std::fprintf(stderr, "The first batch failed: 0x%08X\n", err);
    for (const TRequest& request : setting->batch)
    {
        GFileSystemSpec file;
        // The path depends on the PostScript name and the seal, so the anchor reads the files that
        // belong to these very requests.
        setting->fontManager->GetDesignPNGFileSpec(request.postscriptName, request.glyphsealChecksum, false, file);
        setting->cacheFiles.push_back(file.GetFullPath());
    }
    return *setting;
}

void BM_CachedBatch_RenderPNGRequests(benchmark::State& state)
{
    // Fetched before the loop, so making the database and filling the cache are not timed.
    SSetting& setting = Setting();
    for (auto _ : state)
        benchmark::DoNotOptimize(setting.fontManager->RenderPNGRequests(setting.batch, false, 24, 300, 40));
    // Reports the size of the batch; a 0 here means that no DejaVu files were found and nothing
    // was measured.
    state.counters["fonts"] = static_cast<double>(setting.batch.size());
}
BENCHMARK(BM_CachedBatch_RenderPNGRequests)->Unit(benchmark::kMillisecond);

void BM_CachedBatch_Anchor_PlainFileReads(benchmark::State& state)
{
    SSetting& setting = Setting();
    for (auto _ : state)
    {
        size_t bytes = 0;
        for (const std::string& file : setting.cacheFiles)
        {
            // Opens and reads each file in full. One that is missing adds no bytes and raises no
            // error, so the cache must have been filled for a fair comparison.
            std::ifstream in(file, std::ios::binary);
            std::vector<char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            bytes += data.size();
        }
        benchmark::DoNotOptimize(bytes);
    }
}
BENCHMARK(BM_CachedBatch_Anchor_PlainFileReads)->Unit(benchmark::kMillisecond);

void BM_DrawBatch_RenderPreviewPNG(benchmark::State& state)
{
    SSetting& setting = Setting();
    for (auto _ : state)
    {
        for (const TRequest& request : setting.batch)
        {
            // New buffers for each face, so the rounds do not reuse memory from the last one. The
            // faces are drawn one by one, with the same size arguments as the batch call.
            GFontManagerFacade::TPNGBytes png, png2x;
            benchmark::DoNotOptimize(setting.fontManager->RenderPreviewPNG(
                request.fontFilename, false, 24, 300, 40, request.displayName, png, png2x));
        }
    }
}
BENCHMARK(BM_DrawBatch_RenderPreviewPNG)->Unit(benchmark::kMillisecond);

void BM_DrawBatch_Anchor_PlainFreeType(benchmark::State& state)
{
    SSetting& setting = Setting();
    for (auto _ : state)
    {
        for (const TRequest& request : setting.batch)
        {
            // The library and the face are opened anew for each font, so the anchor also pays for
            // loading the file and not just for the glyphs.
            FT_Library library = nullptr;
            FT_Face face = nullptr;
            FT_Init_FreeType(&library);
            FT_New_Face(library, request.fontFilename.c_str(), 0, &face);
            // A width of 0 means the same as the height, so both are 24 pixels.
            FT_Set_Pixel_Sizes(face, 0, 24);
            unsigned long coverage = 0;
            // Each byte is taken as one character code, which holds because the display names are
            // plain ASCII such as "Bench Face 7".
            for (unsigned char c : request.displayName)
                if (FT_Load_Char(face, c, FT_LOAD_RENDER) == 0)
                    coverage += face->glyph->bitmap.rows * face->glyph->bitmap.width;
            // Using the summed bitmap areas keeps the compiler from dropping the loop's result.
            benchmark::DoNotOptimize(coverage);
            // The face goes first: FT_Done_FreeType also frees the faces still open in the
            // library, so the other order would release this one twice.
            FT_Done_Face(face);
            FT_Done_FreeType(library);
        }
    }
}
BENCHMARK(BM_DrawBatch_Anchor_PlainFreeType)->Unit(benchmark::kMillisecond);
}  // namespace
