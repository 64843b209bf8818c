// GetDocumentFontUsage of a file naming 2,000 fonts (Photoshop font sets
// outside XMP) against the core's own in-process read of the same file,
// which the C API wraps and turns into JSON. Goal: within 1.3 times.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "DocumentFontActivation.h"
#include "FmTestSandbox.h"
#include "HostAppInterface.h"
#include "PanelManager.h"
#include "PluginKernel.h"

namespace
{
constexpr int kFonts = 2000;

class QuietHost : public HostAppInterface
{
public:
    void RebuildWorkgroupsMenu() override {}
};

// One font set per name, its name in UTF-16 as Photoshop writes it.
const std::string& TheFile()
{
    static const std::string path = []
    {
        FmTestSandboxInstall();
        const std::string p = FmTestMakeTempFolder("bench") + "/fonts.psd";
        std::string bytes = "8BPS";
        bytes.resize(64, '\0');
        for (int i = 0; i < kFonts; ++i)
        {
            const std::string name = "BenchFont" + std::to_string(i) + "-Regular";
            bytes += "/FontSet [ << /Name (\xFE\xFF";
            for (const char c : name)
            {
                bytes += '\0';
                bytes += c;
            }
            bytes += ") >> ]\n";
        }
        FILE* f = std::fopen(p.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return p;
    }();
    return path;
}

void BM_CoreRead(benchmark::State& state)
{
    CFIndex count = 0;
    for (auto _ : state)
    {
        CFMutableArrayRef fonts = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
        benchmark::DoNotOptimize(CommonFunctionality::GetAllFontDataFromDocFile(TheFile(), fonts));
        count = CFArrayGetCount(fonts);
        CFRelease(fonts);
    }
    state.counters["fonts"] = static_cast<double>(count);
}
BENCHMARK(BM_CoreRead)->Unit(benchmark::kMillisecond);

void BM_GetDocumentFontUsage(benchmark::State& state)
{
    std::vector<char> buffer(16u << 20);
    uint64_t size = 0;
    for (auto _ : state)
    {
        size = buffer.size();
        benchmark::DoNotOptimize(GetDocumentFontUsage(TheFile().c_str(), buffer.data(), &size));
    }
    state.counters["json_bytes"] = static_cast<double>(std::string(buffer.data()).size());
}
BENCHMARK(BM_GetDocumentFontUsage)->Unit(benchmark::kMillisecond);
}  // namespace

HostAppInterface* HostAppInterface::GetHostAppInterface()
{
    static HostAppInterface* const sHost = new QuietHost();
    return sHost;
}

// This program shows no panel of host events.
uint32_t PanelManager::RegisterPlugPlug(SDKPlugPlug*)
{
    return 0;
}
