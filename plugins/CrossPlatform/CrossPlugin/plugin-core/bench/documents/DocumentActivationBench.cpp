// ActivateFontsForDocumentSilently of a document whose XMP names 200 library
// faces, against ActivateFontsByID of the same 200 faces through the agent
// wrapper: the real agent in a sandbox of the benchmark's own, the faces made
// from DejaVu Sans under names of their own. Each round deactivates what it
// activated outside the timing. Goal: within 1.5 times the direct call.
// Prints both times and the ratio.

#include <benchmark/benchmark.h>

#include <exempi/xmp.h>

#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <string>
#include <vector>

#include "DocumentFontActivation.h"
#include "FontActivationTracker.h"
#include "GlyphSealMatching.h"
#include "GlyphsealXMP.h"
#include "GlyphsealXMPNamespace.h"
#include "HostAppInterface.h"
#include "OneTrackedDocument.h"
#include "PluginCoreAgentSandbox.h"
#include "SfTestFonts.h"

using namespace PluginCoreAgentSandbox;

namespace
{
// Builds a shared fixture once, then times two activation paths over the same faces and reports
// their ratio. SetUp starts the agent, fills a library with generated fonts, writes a document
// naming them and looks up the matching records; the benchmark body reaches that state through the
// returned reference. The order inside SetUp matters: the library must exist before fonts are
// added to it, and the fonts must be there before they are looked up. If a step that is checked
// fails, ready stays false and the benchmark is skipped with an error.
class QuietHost : public HostAppInterface
{
public:
    void RebuildWorkgroupsMenu() override {}
};

constexpr int kFaces = 200;
// The explicit length 22 keeps the embedded zero bytes; built from the literal alone, the string
// would end at the first of them, after four bytes.
const std::string kJpeg("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xD9", 22);

// The zero-padded index gives names of equal length, such as BenchFace007-Regular for 7. Both the
// font files and the document's XMP take their names from here, so the two sides match.
std::string FaceName(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "BenchFace%03d-Regular", i);
    return name;
}

struct SSetUp
{
    // Set only at the very end of SetUp, so every early return leaves it false.
    bool ready = false;
    SRunningCore core;
    std::string document;
    SInt32 library = -1;
    // The 200 library records, as a lookup gives them.
    CFMutableArrayRef faces = nullptr;
};

// Runs its work on the first call only. The result is never freed, so the exit handler can still
// reach it.
SSetUp& SetUp()
{
    static SSetUp* const sSetUp = []
    {
        auto* s = new SSetUp();
        FmTestSandboxInstall();
        (void)InitializeGlyphsealXMP();
        const std::string folder = FmTestMakeTempFolder("activation-bench");
        // The exit handler is registered before failure is tested, so a partly started agent is
        // stopped too. It captures nothing, as atexit takes a plain function pointer, and
        // therefore finds the core through SetUp().
        const std::string failure = StartAgentAndCore(folder, FM_TYPEWARDEN_PATH, FM_PLUGIN_LIBRARY_PATH,
                                                      FM_PLUGINS_FRAMEWORK_PATH, FM_PLUGINS_SCRIPTED_UI_PATH, s->core);
        // The agent of the benchmark's sandbox ends with it.
        std::atexit([] { StopAgentAndCore(FM_TYPEWARDEN_PATH, SetUp().core); });
        if (!failure.empty())
        {
            std::fprintf(stderr, "%s\n", failure.c_str());
            return s;
        }
        if (RunProgram({FM_FONTCTL_PATH, "-standalone", "-createWorkgroup", "name=Bench"}) != 0)
            return s;
        s->library = LibraryID(s->core.wrapper, "Bench");
        const std::string fonts = folder + "/fonts";
        (void)RunProgram({"/bin/mkdir", "-p", fonts});
        const std::vector<TByte> sans = SfReadFile(SfDejaVuFolder() + "DejaVuSans.ttf");
        for (int i = 0; i < kFaces; ++i)
        {
            // Two letters keep the families distinct: 27 gives 27 / 26 = 1 and 27 % 26 = 1, so
            // BenchFaceBb, and the last, 199, gives BenchFaceHr. Name ID 6, the PostScript name,
            // holds FaceName(i), which is what the document lists.
            const std::string name = FaceName(i);
            const std::u32string family =
                U"BenchFace" + std::u32string(1, U'A' + i / 26) + std::u32string(1, U'a' + i % 26);
            SfWriteFile(
                fonts + "/" + name + ".ttf",
                SfWithNameTexts(
                    sans, {{1, family}, {16, family}, {4, family}, {6, std::u32string(name.begin(), name.end())}}));
        }
        if (RunProgram({FM_FONTCTL_PATH, "-standalone", "-addFonts", "paths=" + fonts,
                        "targetworkgroupid=" + std::to_string(s->library)}) != 0)
            return s;
        s->core.binding->SetCurrentWorkgroupID(s->library);
        s->core.binding->SetPreferenceForKey(CFSTR("CloseFontsOnDocClose"), true);

        // The document: a JPEG whose paged-text font list names every face.
        s->document = folder + "/document.jpg";
        WriteWholeFile(s->document, kJpeg);
        XmpFilePtr file = xmp_files_open_new(s->document.c_str(), XMP_OPEN_FORUPDATE);
        XmpPtr xmp = xmp_files_get_new_xmp(file);
        // A file without a packet may yield no XMP, so an empty one is started.
        if (xmp == nullptr)
            xmp = xmp_new_empty();
        for (int i = 0; i < kFaces; ++i)
        {
            xmp_append_array_item(xmp, kXMP_ADOBE_FONTDATA, "Fonts", XMP_PROP_VALUE_IS_ARRAY, nullptr,
                                  XMP_PROP_VALUE_IS_STRUCT);
            // XMP arrays count from 1, so face 0 goes to Fonts[1]. The struct item appended just
            // before must exist for its field to be set.
            xmp_set_property(xmp, kXMP_ADOBE_FONTDATA, ("Fonts[" + std::to_string(i + 1) + "]/stFnt:fontName").c_str(),
                             FaceName(i).c_str(), 0);
        }
        (void)xmp_files_put_xmp(file, xmp);
        xmp_free(xmp);
        // Closing is what writes the packet to the file, so it must come before the document is
        // used.
        xmp_files_close(file, XMP_CLOSE_NOOPTION);
        xmp_files_free(file);

        s->faces = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        for (int i = 0; i < kFaces; ++i)
        {
            CFStringRef name = CFStringCreateWithCString(nullptr, FaceName(i).c_str(), kCFStringEncodingUTF8);
            CFMutableDictionaryRef query = GlyphSealSupport::CreateGlyphSealDictionary(name);
            CFMutableDictionaryRef face = nullptr;
            (void)GetGlyphSealDataForBestMatch(query, s->library, &face);
            if (face != nullptr)
            {
                CFArrayAppendValue(s->faces, face);
                // The array retains what it is given, so the lookup's own reference is dropped
                // here.
                CFRelease(face);
            }
            CFRelease(query);
            CFRelease(name);
        }
        // A message reporting 200 faces therefore means that auto-activation was not ready.
        s->ready = CFArrayGetCount(s->faces) == kFaces && FontManagerInterface::AutoActivationIsReady();
        if (!s->ready)
            std::fprintf(stderr, "set-up incomplete: %d faces found\n", static_cast<int>(CFArrayGetCount(s->faces)));
        return s;
    }();
    return *sSetUp;
}

double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_DocumentActivationAgainstActivateFontsByID(benchmark::State& state)
{
    SSetUp& s = SetUp();
    if (!s.ready)
    {
        state.SkipWithError("no agent, library or document");
        return;
    }
    CoreAgentInterface* wrapper = s.core.wrapper;
    double ours = 0;
    double theirs = 0;
    int32_t activated = 0;
    CFIndex direct = 0;
    for (auto _ : state)
    {
        auto* document = new OneTrackedDocument();
        auto start = std::chrono::steady_clock::now();
        (void)CommonFunctionality::ActivateFontsForDocumentSilently(true, true, true, &activated, s.document, document);
        // Own clock readings keep the two calls apart, since the benchmark's reported time covers
        // both.
        ours += Seconds(start);
        state.PauseTiming();
        // The document's activation is undone first, so that the direct call does not start with
        // the faces already active.
        AllTrackedDocuments::RemoveClosedDocument(document);
        state.ResumeTiming();

        CFMutableArrayRef out = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        start = std::chrono::steady_clock::now();
        (void)wrapper->ActivateFontsByID(s.faces, "bench", nullptr, out, nullptr, nullptr, nullptr);
        theirs += Seconds(start);
        state.PauseTiming();
        direct = CFArrayGetCount(out);
        (void)wrapper->DeactivateFonts(s.faces, nullptr, nullptr, nullptr, nullptr);
        CFRelease(out);
        state.ResumeTiming();
    }
    // The totals are averaged per round: 0.6 s over 5 rounds gives 120 ms. The ratio needs no
    // division by n, as it cancels out.
    const double n = static_cast<double>(state.iterations());
    state.counters["document_ms"] = 1000 * ours / n;
    state.counters["activate_ms"] = 1000 * theirs / n;
    state.counters["ratio"] = ours / theirs;
    std::printf("document %.1f ms (%d activated), ActivateFontsByID %.1f ms (%d activated), ratio %.2f (goal <= 1.5)\n",
                1000 * ours / n, activated, 1000 * theirs / n, static_cast<int>(direct), ours / theirs);
}
BENCHMARK(BM_DocumentActivationAgainstActivateFontsByID)->Unit(benchmark::kMillisecond)->Iterations(5);
}  // namespace

// Defines the static member that the host interface declares, so it stands outside the unnamed
// namespace. The host is never destroyed and stays usable while exit handlers run.
HostAppInterface* HostAppInterface::GetHostAppInterface()
{
    static QuietHost* const sHost = new QuietHost();
    return sHost;
}
