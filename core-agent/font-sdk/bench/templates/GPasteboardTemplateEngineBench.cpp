// The picker page of 200 templates (goal: under 50 ms, within 1.5x of its
// anchor) beside its anchor in the same run: reading and parsing the same
// 200 manifests with GLibXML alone. Prints both figures and their ratio.
// The goal's figure is a facade's usual call, the same page as last time in
// place; the _Replaced run puts other bytes there first, so each call
// writes and renames the whole page.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "FmTestSandbox.h"
#include "GAutoTempFolder.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GLibXML.h"
#include "GPasteboardTemplateEngine.h"

namespace
{
const int kTemplates = 200;
// Templates are dealt out by i % 8, which gives 25 to each category.
const int kCategories = 8;

// The paths all lie inside the folder that temp provides.
struct SSetting
{
    GScopedAutoTempFolder temp;
    GFileSystemSpec base;
    GFileSystemSpec pickerTemplate;
    GFileSystemSpec picker;
    std::vector<GFileSystemSpec> manifests;
};

// The folder is taken by value, so appending to it leaves the caller's path unchanged.
GFileSystemSpec Child(GFileSystemSpec folder, const std::string& name)
{
    folder.AppendPathComponent(name);
    return folder;
}

// Built on the first call and shared by the three benchmarks. The object is not deleted, so the
// returned reference stays valid until the process ends.
SSetting& Setting()
{
    static SSetting* setting = nullptr;
    if (setting != nullptr)
        return *setting;
    FmTestSandboxInstall();
    setting = new SSetting;
    setting->temp.GetFolderPath(setting->base);
    for (int i = 0; i < kTemplates; ++i)
    {
        char name[32];
        std::snprintf(name, sizeof(name), "template-%03d", i);
        const GFileSystemSpec folder = Child(setting->base, name);
        GFileSystem::OSCreateDirectory(folder, true);
        const GFileSystemSpec manifest = Child(folder, "manifest-en.xml");
        // The temporary stream closes at the end of the statement, so the manifest is fully
        // written before anything reads it. Titles count down while folders count up: template-000
        // is page 200 and template-199 is page 1, so folder order is not title order.
        std::ofstream(manifest.GetFullPath())
            << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<template id=\"" << name << "\" category=\"Category "
            << i % kCategories << "\" title=\"Sample &amp; page " << (kTemplates - i)
            << "\" page=\"index.html\" default-selection=\"headline\">\n"
               "  <element id=\"headline\" name=\"Headline\"/>\n  <element id=\"subhead\" name=\"Subhead\"/>\n"
               "  <element id=\"body\" name=\"Body text\"/>\n  <element id=\"caption\" name=\"Caption\"/>\n"
               "</template>\n";
        setting->manifests.push_back(manifest);
    }
    setting->pickerTemplate = Child(setting->base, "picker-template.html");
    setting->picker = Child(setting->base, "picker.html");
    std::ofstream(setting->pickerTemplate.GetFullPath())
        << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n<!--@section-->\n"
           "<section><h2>{{category}}</h2><div class=\"cells\">\n<!--@cell-->\n"
           "<a class=\"cell\" data-template-id=\"{{id}}\"><img src=\"{{folder}}/thumb.png\" alt=\"\">"
           "<span>{{title}}</span></a>\n<!--@section-end-->\n</div></section>\n<!--@page-end-->\n</body></html>\n";
    return *setting;
}

// Zero means the benchmark has not produced a figure, for example because a filter left it out;
// main checks for that.
double gPickerMs = 0;
double gReplacedMs = 0;
double gAnchorMs = 0;

// B needs its default type because a template parameter is not deduced from a default argument;
// the empty lambda converts to that function pointer.
template <typename F, typename B = void (*)()>
void Timed(
    benchmark::State& state, double& meanMs, F&& body, B&& before = [] {})
{
    double total = 0;
    for (auto _ : state)
    {
        // The preparation is kept out of the library's timing here, and out of the total below
        // because the clock starts after it.
        state.PauseTiming();
        before();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        body();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    // The library may call a benchmark several times with growing iteration counts. Each call
    // overwrites the mean, so the last one is what main prints.
    meanMs = state.iterations() ? total / double(state.iterations()) : 0;
}

void BM_Picker200Templates(benchmark::State& state)
{
    SSetting& s = Setting();
    // One engine serves the whole loop, so its construction is not timed.
    GPasteboardTemplateEngine engine;
    Timed(state, gPickerMs,
          [&]
          {
              if (engine.WritePickerFileFromTemplate("en", s.base, s.pickerTemplate, s.picker) != 0)
                  state.SkipWithError("picker not written");
          });
    // Checked after the loop, at no cost to the timing, so that a page with templates missing does
    // not pass as a fast result.
    if (engine.GetTemplates().size() != size_t(kTemplates))
        state.SkipWithError("not every template read");
}
BENCHMARK(BM_Picker200Templates)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Picker200Templates_Replaced(benchmark::State& state)
{
    SSetting& s = Setting();
    GPasteboardTemplateEngine engine;
    Timed(
        state, gReplacedMs,
        [&]
        {
            if (engine.WritePickerFileFromTemplate("en", s.base, s.pickerTemplate, s.picker) != 0)
                state.SkipWithError("picker not written");
        },
        [&] { std::ofstream(s.picker.GetFullPath()) << "<!DOCTYPE html>\n"; });
}
BENCHMARK(BM_Picker200Templates_Replaced)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_Picker200Templates_AnchorLibXML(benchmark::State& state)
{
    SSetting& s = Setting();
    Timed(state, gAnchorMs,
          [&]
          {
              for (const GFileSystemSpec& manifest : s.manifests)
              {
                  // Text and document are created afresh for each manifest, so their allocation
                  // and release count towards the anchor.
                  std::string text;
                  GLibXMLDoc doc;
                  if (GFile::Read(manifest, text) != 0 || GLibXML::ParseString(text, doc) != 0)
                      state.SkipWithError("manifest not parsed");
              }
          });
}
BENCHMARK(BM_Picker200Templates_AnchorLibXML)->Unit(benchmark::kMillisecond)->MinTime(2.0);
}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    // Initialize removes the flags it knows; anything left over is an error, and nothing is run.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Both figures must be present, which also avoids dividing by zero. With 12 ms against 10 ms
    // the ratio is 1.20, within the goal of 1.5.
    if (gPickerMs > 0 && gAnchorMs > 0)
        std::printf(
            "picker of %d templates: %.3f ms; manifests parsed alone: %.3f ms; ratio %.2f (goal: under 50 ms, "
            "within 1.5x)\n",
            kTemplates, gPickerMs, gAnchorMs, gPickerMs / gAnchorMs);
    if (gReplacedMs > 0 && gAnchorMs > 0)
        std::printf("picker replacing other bytes: %.3f ms; ratio %.2f\n", gReplacedMs, gReplacedMs / gAnchorMs);
    // The goal is printed for the reader, not enforced: a slow run also returns 0.
    return 0;
}
