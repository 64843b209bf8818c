// FontIDsForPostScriptName of the agent wrapper on a library of 100,000
// faces (GFontLibraryFixture.h) against the interface library's
// GetFontsByPostscriptName called directly with the same library; the real
// library, opened as a host opens it. The wrapper also searches the system
// library. Goals: within 1.2 times the direct call, median under 5 ms.

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "CPILoader.h"
#include "CoreAgentInterface.h"
#include "FmTestSandbox.h"
#include "GFontLibraryFixture.h"
#include "GOrchidraConfig.h"
#include "HostAppInterface.h"

namespace
{
class QuietHost : public HostAppInterface
{
public:
    void RebuildWorkgroupsMenu() override {}
};

constexpr size_t kPathBytes = 4096;
constexpr SInt32 kLibrary = 1;

// The vault a first start of the SDK makes, in a child process so that this
// process's SDK starts on the filled database.
std::string MakeVault()
{
    int fds[2];
    if (::pipe(fds) != 0)
        return std::string();
    const pid_t child = ::fork();
    if (child == 0)
    {
        void* handle = ::dlopen(FM_PLUGIN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
        char path[kPathBytes] = {};
        if (handle != nullptr)
        {
            auto facade =
                reinterpret_cast<decltype(&GetPluginFacadeInstance)>(::dlsym(handle, "GetPluginFacadeInstance"));
            auto init = reinterpret_cast<decltype(&InitAppInstance)>(::dlsym(handle, "InitAppInstance"));
            auto vault = reinterpret_cast<decltype(&GetFontVaultPath)>(::dlsym(handle, "GetFontVaultPath"));
            if (init(facade(), 0, 0) == 0)
                (void)vault(facade(), sizeof(path), path);
        }
        (void)!::write(fds[1], path, sizeof(path));
        ::_exit(0);
    }
    ::close(fds[1]);
    char path[kPathBytes] = {};
    (void)!::read(fds[0], path, sizeof(path));
    ::close(fds[0]);
    ::waitpid(child, nullptr, 0);
    return path;
}

CoreAgentInterface* Wrapper()
{
    static CoreAgentInterface* const sWrapper = []() -> CoreAgentInterface*
    {
        FmTestSandboxInstall();
        const std::string vault = MakeVault();
        if (vault.empty())
            return nullptr;
        sqlite3* raw = nullptr;
        const std::string database = vault + "/" + GOrchidraConfig::GetDatabaseFileName();
        const bool filled = sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                            fm_bench::FillLibrary(raw);
        sqlite3_close(raw);
        void* handle = filled ? ::dlopen(FM_PLUGIN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL) : nullptr;
        if (handle == nullptr)
            return nullptr;
        CPILoader* loader = CPILoader::GetSharedInstance();
#define CPI_FUNCTION(name, checked) \
    loader->pf##name = reinterpret_cast<decltype(loader->pf##name)>(::dlsym(handle, #name));
#include "CPILoaderFunctions.def"
#undef CPI_FUNCTION
        return new CoreAgentInterface();
    }();
    return sWrapper;
}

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
    if (Wrapper() == nullptr)
    {
        state.SkipWithError("the library could not be made");
        return;
    }
    CPILoader* loader = CPILoader::GetSharedInstance();
    CorvantaPluginFacadeRef facade = loader->pfGetPluginFacadeInstance();
    const uint32_t library = kLibrary;
    std::vector<uint32_t> ids(1024);
    int i = 0;
    for (auto _ : state)
    {
        uint32_t count = 0;
        if (loader->pfGetFontsByPostscriptName(facade, NameAt(i++).c_str(), &library, 1, ids.data(), 1024, &count) !=
                0 ||
            count == 0)
            state.SkipWithError("the lookup failed");
    }
}

BENCHMARK(BM_WrapperFontIDsForPostScriptName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCalledDirectly)->Unit(benchmark::kMillisecond);
}  // namespace

HostAppInterface* HostAppInterface::GetHostAppInterface()
{
    static QuietHost* const sHost = new QuietHost();
    return sHost;
}
