// FontIDsForPostScriptName of the agent wrapper on a library of 100,000
// faces (GFontLibraryFixture.h) against the interface library's
// GetFontsByPostscriptName called directly with the same library; the real
// library, opened as a host opens it. The wrapper also searches the system
// library. Goals: within 1.2 times the direct call, median under 5 ms.

#include <benchmark/benchmark.h>

#include <dlfcn.h>
#include <sqlite3.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "CPILoader.h"
#include "CoreAgentInterface.h"
#include "FmTestSandbox.h"
#include "GFontLibraryFixture.h"
#include "GIPCClient.h"
#include "GOrchidraConfig.h"
#include "GSystem.h"
#include "HostAppInterface.h"

extern char** environ;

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
            // The agent answers pings before it answers the SDK's start.
            uint32_t started = init(facade(), 0, 0);
            for (int attempt = 0; started != 0 && attempt < 40; ++attempt)
            {
                ::usleep(250000);
                started = init(facade(), 0, 0);
            }
            if (started == 0)
                (void)vault(facade(), sizeof(path), path);
            else
                std::fprintf(stderr, "InitAppInstance failed: 0x%08x\n", started);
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

pid_t sAgent = -1;

// The SDK starts only with an agent: the sandbox's own, stopped at exit,
// once a first client's handshake has gone through.
bool StartAgent()
{
    char program[] = FM_TYPEWARDEN_PATH;
    char mode[] = "-standalone";
    char* argv[] = {program, mode, nullptr};
    if (::posix_spawn(&sAgent, program, nullptr, nullptr, argv, environ) != 0)
        return false;
    std::atexit(
        []
        {
            ::kill(sAgent, SIGKILL);
            ::waitpid(sAgent, nullptr, 0);
        });
    const std::string agent =
        GOrchidraConfig::GetAgentIPCReceiverBaseName() + "." + GSystem::OSGetUserSessionIdentifier();
    GIPCClient ping("TWClient.bench." + std::to_string(::getpid()), agent);
    if (ping.PingService(30000) != 0)
        return false;
    char fontctl[] = FM_FONTCTL_PATH;
    char handshake[] = "-handshake";
    char* words[] = {fontctl, mode, handshake, nullptr};
    pid_t child = -1;
    int status = -1;
    return ::posix_spawn(&child, fontctl, nullptr, nullptr, words, environ) == 0 &&
           ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

CoreAgentInterface* Wrapper()
{
    static CoreAgentInterface* const sWrapper = []() -> CoreAgentInterface*
    {
        FmTestSandboxInstall();
        if (!StartAgent())
        {
            std::fprintf(stderr, "the agent did not start\n");
            return nullptr;
        }
        const std::string vault = MakeVault();
        if (vault.empty())
        {
            std::fprintf(stderr, "no vault\n");
            return nullptr;
        }
        sqlite3* raw = nullptr;
        const std::string database = vault + "/" + GOrchidraConfig::GetDatabaseFileName();
        const bool filled = sqlite3_open_v2(database.c_str(), &raw, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK &&
                            fm_bench::FillLibrary(raw);
        sqlite3_close(raw);
        void* handle = filled ? ::dlopen(FM_PLUGIN_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL) : nullptr;
        if (handle == nullptr)
        {
            std::fprintf(stderr, "the library was not filled (%d) or not opened\n", filled ? 1 : 0);
            return nullptr;
        }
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
