// The preview text engine and the glyph lookup against their plain
// libraries, each project path after its anchor, carrying its ratio to the
// anchor's last run ("ratio"):
//
// - 50 previews laid out at 32 points (storage, shaping of every run, lines,
//   glyph records) against hb_shape of the same 50 strings in the same
//   faces; the goal is within 2x.
// - the glyph lookup's setup (CodePages) for DejaVu Sans and for the SC face
//   of the Noto CJK collection against a plain FreeType walk of the face's
//   charmap and of every glyph's box; the goal is within 1.5x.
// - one activation request on the main thread, through the activation
//   cache, the agent bridge and the SDK, while the cache's idle purge
//   releases 3 of the 275 fonts it holds, against the same request with no
//   purge. The SDK releases the three on its own thread, in one rebuild
//   of the process's application fonts that the request does not wait
//   for; the goal is a p99 within 2x ("p99_ratio"). Run it at a known load
//   ("load1").
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include "CodePages.h"
#include "CoreAgentController.h"
#include "CoreAgentPreviewBridge.h"
#include "FmBenchTimed.h"
#include "FmTestWait.h"
#include "FontProxies.h"
#include "GFakeAgent.h"
#include "GFont.h"
#include "GFontPreviewActivationManager.h"
#include "GMainThread.h"
#include "GSdkLibraryFixture.h"
#include "GlyphResources.h"
#include "NoSubTextStorage.h"
#include "PreviewActivationManager.h"
#include "PreviewTextLayout.h"

namespace
{
const char* const kFaces[][2] = {
    {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", ""},
    {"/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf", ""},
    {"/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1", ""},
    {"/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc", "NotoSansCJKsc-Regular"},
    {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf", ""},
};
const size_t kPreviews = 50;
std::map<std::string, double> sAnchorSeconds;

struct SPreview
{
    DrawableFont::TPtr font;
    std::string text;
};

const std::vector<SPreview>& Previews()
{
    static const std::vector<SPreview> previews = []
    {
        std::vector<SPreview> made;
        for (size_t i = 0; i < kPreviews; ++i)
        {
            const auto& face = kFaces[i % (sizeof kFaces / sizeof kFaces[0])];
            DrawableFont::TPtr font;
            if (DrawableFont::CreateFromFile(face[0], face[1], 32, font) != 0)
                continue;
            made.push_back({font, "The quick brown fox jumps over the lazy dog " + std::to_string(i)});
        }
        return made;
    }();
    return previews;
}

void Ratio(benchmark::State& state, const std::string& name, double seconds)
{
    if (state.iterations() == 0)
        return;
    const double each = seconds / static_cast<double>(state.iterations());
    if (name.rfind("anchor:", 0) == 0)
        sAnchorSeconds[name.substr(7)] = each;
    else if (sAnchorSeconds.count(name) != 0 && sAnchorSeconds[name] > 0)
        state.counters["ratio"] = each / sAnchorSeconds[name];
}

void BM_AnchorHarfBuzzShape50(benchmark::State& state)
{
    const std::vector<SPreview>& previews = Previews();
    std::vector<hb_font_t*> fonts;
    for (const SPreview& p : previews)
        fonts.push_back(hb_ft_font_create_referenced(static_cast<FT_Face>(p.font->GetGFont().GetFTFace())));
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        size_t glyphs = 0;
        for (size_t i = 0; i < previews.size(); ++i)
        {
            hb_buffer_t* buffer = hb_buffer_create();
            hb_buffer_add_utf8(buffer, previews[i].text.data(), static_cast<int>(previews[i].text.size()), 0, -1);
            hb_buffer_guess_segment_properties(buffer);
            hb_shape(fonts[i], buffer, nullptr, 0);
            glyphs += hb_buffer_get_length(buffer);
            hb_buffer_destroy(buffer);
        }
        benchmark::DoNotOptimize(glyphs);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    for (hb_font_t* font : fonts)
        hb_font_destroy(font);
    state.counters["previews"] = static_cast<double>(previews.size());
    Ratio(state, "anchor:layout", seconds);
}

void BM_PreviewLayout50(benchmark::State& state)
{
    const std::vector<SPreview>& previews = Previews();
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        size_t glyphs = 0;
        for (const SPreview& p : previews)
        {
            auto storage = std::make_shared<NoSubTextStorage>();
            storage->setDesiredFont(p.font);
            PreviewTextLayout layout;
            layout.setContainerSize({600, PreviewTextLayout::kUnboundedHeight});
            layout.setTextStorage(storage);
            storage->appendAttributedString(PreviewAttributedString::FromUTF8(
                p.text, {p.font, SPreviewParagraphStyle{SPreviewParagraphStyle::kLineBreak_Clip}}));
            glyphs += layout.numberOfGlyphs();
            benchmark::DoNotOptimize(layout.usedRectForTextContainer());
        }
        benchmark::DoNotOptimize(glyphs);
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["previews"] = static_cast<double>(previews.size());
    Ratio(state, "layout", seconds);
}

DrawableFont::TPtr LookupFace(int which)
{
    DrawableFont::TPtr font;
    (void)DrawableFont::CreateFromFile(which == 0 ? kFaces[0][0] : kFaces[3][0], which == 0 ? "" : kFaces[3][1], 24,
                                       font);
    return font;
}

void BM_AnchorFreeTypeWalk(benchmark::State& state)
{
    const DrawableFont::TPtr font = LookupFace(static_cast<int>(state.range(0)));
    FT_Face face = static_cast<FT_Face>(font->GetGFont().GetFTFace());
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        std::map<FT_UInt, FT_ULong> mapped;
        FT_UInt glyph = 0;
        for (FT_ULong cp = FT_Get_First_Char(face, &glyph); glyph != 0; cp = FT_Get_Next_Char(face, cp, &glyph))
            mapped[glyph] = cp;
        double area = 0;
        for (FT_Long g = 0; g < face->num_glyphs; ++g)
            if (FT_Load_Glyph(face, static_cast<FT_UInt>(g), FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) == 0)
                area += static_cast<double>(face->glyph->metrics.width) * face->glyph->metrics.height;
        benchmark::DoNotOptimize(area);
        benchmark::DoNotOptimize(mapped.size());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["glyphs"] = static_cast<double>(face->num_glyphs);
    Ratio(state, "anchor:codepages" + std::to_string(state.range(0)), seconds);
}

void BM_CodePagesSetup(benchmark::State& state)
{
    PreviewResources::SetFolder(FM_UI_RESOURCES);
    const DrawableFont::TPtr font = LookupFace(static_cast<int>(state.range(0)));
    (void)CodePages::codePages();
    (void)font->GetCoveredCharacterSet();
    CodePages lookup(nullptr, nullptr, nullptr);
    double seconds = 0;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        lookup.setupForFont(font);
        benchmark::DoNotOptimize(lookup.glyphsInFont().size());
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["glyphs"] = static_cast<double>(lookup.glyphsInFont().size());
    Ratio(state, "codepages" + std::to_string(state.range(0)), seconds);
}

// ---- Activation while a purge runs ----

// The cache's hard limit: holding this many, its idle purge releases a batch.
const size_t kHeldFaces = 275;
const unsigned kSdkWaitMs = 20000;
double sAnchorP99Ms = 0;

// Distinct font files of the system, one per face: the held ones, then the
// requested one. The SDK's application fonts are rebuilt from files, so
// each face needs its own.
std::vector<std::string> ActivationFiles()
{
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it("/usr/share/fonts", error), end; !error && it != end; it.increment(error))
    {
        const std::string extension = it->path().extension().string();
        if (it->is_regular_file() && (extension == ".ttf" || extension == ".otf") && it->file_size() < 2 * 1024 * 1024)
            files.push_back(it->path().string());
    }
    std::sort(files.begin(), files.end());
    if (files.size() > kHeldFaces + 1)
        files.resize(kHeldFaces + 1);
    return files;
}

struct SActivationBench
{
    sqlite3* raw = nullptr;
    std::unique_ptr<GFakeAgent> agent;
    std::shared_ptr<GManualMainThread> mainThread;
    std::shared_ptr<CoreAgentController> controller;
    std::shared_ptr<PreviewActivationManager> manager;
    // Faces 1 to kHeldFaces are held; the last one is requested.
    std::vector<std::shared_ptr<FontProxy>> faces;
    std::vector<std::string> files;
    bool ready = false;
};

bool SdkHoldsFile(const std::string& path)
{
    return GFontPreviewActivationManager::GetSharedInstance().IsApplicationFont(path);
}

// A held face the cache no longer has, activated again and given back, once
// the SDK's thread has released its file.
bool Refill(SActivationBench& b)
{
    for (size_t i = 0; i < kHeldFaces; ++i)
    {
        if (b.manager->activatedInfo(b.faces[i]->coreAgentID()))
            continue;
        if (!EventuallyTrue([&] { return !SdkHoldsFile(b.files[i]); }, kSdkWaitMs))
            return false;
        DrawableFont::TPtr drawable;
        if (b.manager->activateForPreviewFromFontProxy(b.faces[i], 24, &drawable) != 0 || !drawable)
            return false;
        b.manager->deactivatePreviewFontFromFontProxy(b.faces[i]);
    }
    return b.manager->activatedCount() == kHeldFaces;
}

SActivationBench& ActivationBench()
{
    static SActivationBench bench = []
    {
        SActivationBench b;
        b.files = ActivationFiles();
        if (b.files.size() != kHeldFaces + 1)
            return b;
        // The faces point at the system's files, left in place and ready.
        const auto pointAtFiles = [&b](sqlite3* raw)
        {
            const int faces = static_cast<int>(b.files.size());
            return fm_bench::InsertRows(raw, "UPDATE AssetFile SET local_path = ?2, isReady = 1 WHERE id = ?1;", faces,
                                        [&b](sqlite3_stmt* s, int i)
                                        {
                                            sqlite3_bind_int(s, 1, i);
                                            fm_bench::BindText(s, 2, b.files[static_cast<size_t>(i - 1)]);
                                            return true;
                                        }) &&
                   fm_bench::InsertRows(raw, "UPDATE FontFace SET fontLocation = '2' WHERE id = ?1;", faces,
                                        [](sqlite3_stmt* s, int i)
                                        {
                                            sqlite3_bind_int(s, 1, i);
                                            return true;
                                        });
        };
        std::string path;
        if (!fm_bench::StartSdkOnFilledLibrary(b.raw, path, pointAtFiles))
            return b;
        b.agent = std::make_unique<GFakeAgent>();
        if (b.agent->Start() != 0)
            return b;
        b.mainThread = std::make_shared<GManualMainThread>();
        GMainThread::SetShared(b.mainThread);
        b.controller = CoreAgentController::create();
        if (!b.controller)
            return b;
        PreviewActivationManager::setSettingsForTesting(PreviewActivationManager::SSettings{});
        b.manager = PreviewActivationManager::create(CoreAgentPreviewBridge::create(b.controller));
        for (size_t i = 0; i < b.files.size(); ++i)
        {
            b.faces.push_back(std::make_shared<FontProxy>());
            b.faces.back()->setCoreAgentID(static_cast<TUInt32>(i + 1));
        }
        b.ready = Refill(b);
        return b;
    }();
    return bench;
}

// Back to the held faces alone, with the SDK's thread idle: the requested
// face given back and released, the purged faces activated again.
bool RestoreHeldFaces(SActivationBench& b)
{
    const std::shared_ptr<FontProxy>& requested = b.faces.back();
    if (b.manager->activatedInfo(requested->coreAgentID()))
    {
        b.manager->deactivatePreviewFontFromFontProxy(requested);
        b.manager->forceDeactivatePreviewFontFromFontProxy(requested);
    }
    return EventuallyTrue([&] { return !SdkHoldsFile(b.files.back()); }, kSdkWaitMs) && Refill(b);
}

bool RequestOnMainThread(SActivationBench& b)
{
    DrawableFont::TPtr drawable;
    return b.manager->activateForPreviewFromFontProxy(b.faces.back(), 24, &drawable) == 0 && drawable;
}

void CountLoad(benchmark::State& state)
{
    double load[1] = {0};
    if (getloadavg(load, 1) == 1)
        state.counters["load1"] = load[0];
}

void BM_AnchorActivationRequest(benchmark::State& state)
{
    SActivationBench& b = ActivationBench();
    if (!b.ready)
    {
        state.SkipWithError("the library's faces could not be activated");
        return;
    }
    // The purge the held faces queued stays queued: the main thread does
    // not turn here.
    FmBenchTimedCallsAgainstAnchor(
        state, true, sAnchorP99Ms, [&] { return RestoreHeldFaces(b); }, [&] { return RequestOnMainThread(b); });
    CountLoad(state);
    state.counters["held"] = static_cast<double>(kHeldFaces);
}

void BM_ActivationRequestDuringPurge(benchmark::State& state)
{
    SActivationBench& b = ActivationBench();
    if (!b.ready)
    {
        state.SkipWithError("the library's faces could not be activated");
        return;
    }
    size_t released = 0;
    FmBenchTimedCallsAgainstAnchor(
        state, false, sAnchorP99Ms,
        [&]
        {
            if (!RestoreHeldFaces(b))
                return false;
            // The main thread turns once: the idle purge the held faces
            // queued hands its batch to the SDK's thread and returns.
            b.mainThread->RunPending();
            released = kHeldFaces - b.manager->activatedCount();
            return released == PreviewActivationManager::kPurgeBatch;
        },
        [&] { return RequestOnMainThread(b); });
    CountLoad(state);
    state.counters["held"] = static_cast<double>(kHeldFaces);
    state.counters["released"] = static_cast<double>(released);
}
}  // namespace

BENCHMARK(BM_AnchorHarfBuzzShape50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreviewLayout50)->Unit(benchmark::kMicrosecond);
// 0: DejaVu Sans, 1: the CJK collection's SC face.
BENCHMARK(BM_AnchorFreeTypeWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodePagesSetup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// The anchor first: the measured side reads its p99.
BENCHMARK(BM_AnchorActivationRequest)->Iterations(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ActivationRequestDuringPurge)->Iterations(100)->Unit(benchmark::kMillisecond);
