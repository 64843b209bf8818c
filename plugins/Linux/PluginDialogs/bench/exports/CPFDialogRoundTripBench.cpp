// One dialog round trip as a host meets it: CPFShowMessageBox through a copy
// of the library whose dialog program is the scripted stand-in (one request,
// one answer; the program of the host session, started by the first box and
// kept for the next), against its anchor, a posix_spawn of /bin/true and its
// reaping, in the same iteration. Goals: the round trip within 3 times the
// anchor and under 50 ms.

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "CorvantaPlugins.h"
#include "FmTestSandbox.h"

extern char** environ;

namespace
{
typedef int (*TShowMessageBox)(CFStringRef, CFStringRef, unsigned int);

TShowMessageBox OpenLibrary()
{
    FmTestSandboxInstall();
    const std::string library = FM_PLUGINS_LIBRARY_PATH;
    const std::string folder = FmTestMakeTempFolder("bench") + "/CorvantaPlugins.framework";
    const std::string command = "cp -r '" + library.substr(0, library.rfind('/')) + "' '" + folder + "' && cp '" +
                                FM_PLUGINS_SCRIPTED_UI_PATH + "' '" + folder + "/CorvantaPluginsUI'";
    if (system(command.c_str()) != 0)
        return nullptr;
    const std::string script = folder + "/../script";
    std::ofstream(script) << "MessageBox button 0\n";
    setenv("CPF_SCRIPTED_UI_SCRIPT", script.c_str(), 1);
    void* handle = dlopen((folder + "/libCorvantaPlugins.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
        return nullptr;
    CFMutableDictionaryRef init = CFDictionaryCreateMutable(kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks,
                                                            &kCFTypeDictionaryValueCallBacks);
    CFDictionarySetValue(init, CFSTR("HostApp"), CFSTR("InDesignCC2017"));
    CFDictionarySetValue(init, CFSTR("PluginVersion"), CFSTR("3.0"));
    const int initialised = reinterpret_cast<int (*)(CFDictionaryRef)>(dlsym(handle, "CPFInitializeFramework"))(init);
    CFRelease(init);
    return initialised == 0 ? reinterpret_cast<TShowMessageBox>(dlsym(handle, "CPFShowMessageBox")) : nullptr;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void BM_MessageBoxRoundTripAgainstSpawn(benchmark::State& state)
{
    static const TShowMessageBox show = OpenLibrary();
    if (show == nullptr)
    {
        state.SkipWithError("the library copy cannot be opened");
        return;
    }
    double dialogs = 0;
    double spawns = 0;
    for (auto _ : state)
    {
        auto start = std::chrono::steady_clock::now();
        if (show(CFSTR("Header"), CFSTR("Body"), 2) != 1)
        {
            state.SkipWithError("the scripted program gave no Yes");
            return;
        }
        const double dialog = Seconds(start);
        state.SetIterationTime(dialog);
        dialogs += dialog;

        start = std::chrono::steady_clock::now();
        pid_t pid = -1;
        char program[] = "/bin/true";
        char* const argv[] = {program, nullptr};
        if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) == 0)
        {
            int status = 0;
            waitpid(pid, &status, 0);
        }
        spawns += Seconds(start);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["dialog_ms"] = dialogs / n * 1000;
    state.counters["spawn_ms"] = spawns / n * 1000;
    state.counters["ratio"] = spawns > 0 ? dialogs / spawns : 0;
}
BENCHMARK(BM_MessageBoxRoundTripAgainstSpawn)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(200);
}  // namespace
