// FontIDsForPostScriptName of the agent wrapper on a library of 100,000
// faces (GFontLibraryFixture.h) against the interface library's
// GetFontsByPostscriptName called directly with the same library; the real
// library, opened as a host opens it. The wrapper also asks whether web fonts
// are on and searches the system library; the second anchor makes those same
// export calls, so the ratio to it is the wrapper's own cost. Goals: within
// 1.2 times the direct call, median under 5 ms.

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "FontLookupBenchLibrary.h"
#include "HostAppInterface.h"

using namespace FontLookupBenchLibrary;

namespace
{
class QuietHost : public HostAppInterface
{
public:
    void RebuildWorkgroupsMenu() override {}
};

std::string NameAt(int i)
{
    return "Face-" + std::to_string(i % 90000 + 1);
}

void BM_WrapperFontIDsForPostScriptName(benchmark::State& state)
{
    CoreAgentInterface* wrapper = Wrapper();
    if (wrapper == nullptr)
    {
        state.SkipWithError("the library could not be made");
        return;
    }
    FontManagerInterface::TFontIDs ids;
    int i = 0;
    for (auto _ : state)
        if (wrapper->FontIDsForPostScriptName(NameAt(i++).c_str(), kLibrary, ids) != 0 || ids.empty())
            state.SkipWithError("the lookup failed");
}

void BM_ExportCalledDirectly(benchmark::State& state)
{
    int i = 0;
    TimeLookUpExport(state, &CPILoader::pfGetFontsByPostscriptName, 1024,
                     [&i] { return NameAt(i++); });
}

// The export calls one wrapper look-up of a name it finds makes: the
// web-font switch, the library and the system library together, then each
// in turn.
void BM_ExportsTheWrapperMakes(benchmark::State& state)
{
    CoreAgentInterface* wrapper = Wrapper();
    if (wrapper == nullptr)
    {
        state.SkipWithError("the library could not be made");
        return;
    }
    const SInt32 system = wrapper->GetSystemWorkgroupID();
    if (system == -1)
    {
        state.SkipWithError("no system library");
        return;
    }
    CPILoader* loader = CPILoader::GetSharedInstance();
    CorvantaPluginFacadeRef facade = loader->pfGetPluginFacadeInstance();
    const uint32_t library = kLibrary;
    const uint32_t systemLibrary = static_cast<uint32_t>(system);
    std::vector<uint32_t> ids(1024);
    std::vector<uint32_t> systemIds(1024);
    const uint32_t together[] = {library, systemLibrary};
    int i = 0;
    for (auto _ : state)
    {
        uint32_t enabled = 0;
        (void)loader->pfGetIsGoogleWebFontsEnabled(facade, &enabled);
        const std::string name = NameAt(i++);
        uint32_t count = 0;
        uint32_t systemCount = 0;
        uint32_t probe = 0;
        uint32_t found = 0;
        (void)loader->pfGetFontsByPostscriptName(facade, name.c_str(), together, 2, &probe, 1, &found);
        if (found == 0 ||
            loader->pfGetFontsByPostscriptName(facade, name.c_str(), &library, 1, ids.data(), 1024, &count) != 0 ||
            loader->pfGetFontsByPostscriptName(facade, name.c_str(), &systemLibrary, 1, systemIds.data(), 1024,
                                               &systemCount) != 0 ||
            count == 0)
            state.SkipWithError("the lookup failed");
    }
}

BENCHMARK(BM_WrapperFontIDsForPostScriptName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCalledDirectly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportsTheWrapperMakes)->Unit(benchmark::kMillisecond);
}  // namespace

HostAppInterface* HostAppInterface::GetHostAppInterface()
{
    static QuietHost* const sHost = new QuietHost();
    return sHost;
}
