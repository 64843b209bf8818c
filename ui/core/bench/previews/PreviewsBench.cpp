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
#include <benchmark/benchmark.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include "CodePages.h"
#include "GFont.h"
#include "GlyphResources.h"
#include "NoSubTextStorage.h"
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
}  // namespace

BENCHMARK(BM_AnchorHarfBuzzShape50)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PreviewLayout50)->Unit(benchmark::kMicrosecond);
// 0: DejaVu Sans, 1: the CJK collection's SC face.
BENCHMARK(BM_AnchorFreeTypeWalk)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CodePagesSetup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
