// 100,000 agent notifications from the interface library's callback to their
// answer on the main thread (CoreAgentNotificationCallback, the queue,
// ProcessNotifications, Respond, the host callback), against the plain
// hand-off of the same events through a std::deque under a std::mutex: as
// plain structs, and as the same small CF dictionary a notification holds
// (its key and the font id), so that the second ratio shows what the queue
// and the answer cost beyond the dictionary. Goal: within 2 times the anchor.

#include <benchmark/benchmark.h>

#include <deque>
#include <mutex>

#include "CPILoader.h"
#include "CoreAgentInterface.h"
#include "FmTestSandbox.h"
#include "HostAppInterface.h"

namespace
{
constexpr UInt32 kEvents = 100000;

class CountingHost : public HostAppInterface
{
public:
    void RebuildWorkgroupsMenu() override {}
    void FontActivated(UInt32 id) override { sum += id; }
    UInt64 sum = 0;
};

CountingHost& Host()
{
    static CountingHost* const sHost = new CountingHost();
    return *sHost;
}

// A wrapper whose interface library answers only what making it asks: the
// SDK start fails with the schemas in sync, so it registers nothing and
// needs no agent.
GPluginFacade* const kFacade = reinterpret_cast<GPluginFacade*>(0x1);
CorvantaPluginFacadeRef Facade()
{
    return kFacade;
}
uint32_t InitApp(CorvantaPluginFacadeRef, int32_t, uint32_t)
{
    return 0x01000000;
}
uint32_t InSync(CorvantaPluginFacadeRef, uint32_t* inSync)
{
    *inSync = 1;
    return 0;
}
uint32_t NotRunning(CorvantaPluginFacadeRef, uint32_t* running)
{
    *running = 0;
    return 0;
}
uint32_t DestroyThread(CorvantaPluginFacadeRef)
{
    return 0;
}

CoreAgentInterface* Wrapper()
{
    static CoreAgentInterface* const sWrapper = []
    {
        FmTestSandboxInstall();
        CPILoader* loader = CPILoader::GetSharedInstance();
        loader->pfGetPluginFacadeInstance = &Facade;
        loader->pfInitAppInstance = &InitApp;
        loader->pfGetAreSchemaVersionsInSync = &InSync;
        loader->pfGetIsCoreAgentProcessRunning = &NotRunning;
        loader->pfDestroyThreadInstance = &DestroyThread;
        CoreAgentInterface* wrapper = new CoreAgentInterface();
        FontManagerInterface::SetFontManager(wrapper);
        return wrapper;
    }();
    return sWrapper;
}

void BM_CallbackToRespond(benchmark::State& state)
{
    CoreAgentInterface* wrapper = Wrapper();
    for (auto _ : state)
    {
        for (UInt32 i = 0; i < kEvents; ++i)
        {
            UInt32 id = i;
            (void)CoreAgentNotificationCallback(8, &id);
        }
        if (wrapper->ProcessNotifications() != static_cast<SInt32>(kEvents))
            state.SkipWithError("a notification was lost");
    }
    benchmark::DoNotOptimize(Host().sum);
    state.SetItemsProcessed(state.iterations() * kEvents);
}

struct SEvent
{
    int32_t kind;
    UInt32 fontID;
};

void BM_PlainLockedDequeHandOff(benchmark::State& state)
{
    std::mutex mutex;
    std::deque<SEvent> events;
    HostAppInterface* host = &Host();
    for (auto _ : state)
    {
        for (UInt32 i = 0; i < kEvents; ++i)
        {
            std::lock_guard<std::mutex> guard(mutex);
            events.push_back({8, i});
        }
        for (;;)
        {
            SEvent event;
            {
                std::lock_guard<std::mutex> guard(mutex);
                if (events.empty())
                    break;
                event = events.front();
                events.pop_front();
            }
            if (event.kind == 8)
                host->FontActivated(event.fontID);
        }
    }
    benchmark::DoNotOptimize(Host().sum);
    state.SetItemsProcessed(state.iterations() * kEvents);
}

void BM_LockedDequeHandOffOfTheDictionary(benchmark::State& state)
{
    std::mutex mutex;
    std::deque<CFMutableDictionaryRef> events;
    HostAppInterface* host = &Host();
    for (auto _ : state)
    {
        for (UInt32 i = 0; i < kEvents; ++i)
        {
            CFMutableDictionaryRef event = CFDictionaryCreateMutable(
                kCFAllocatorDefault, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
            SInt64 id = i;
            CFNumberRef number = CFNumberCreate(kCFAllocatorDefault, kCFNumberSInt64Type, &id);
            CFDictionarySetValue(event, kPluginNotification_FontActivated, kCFBooleanTrue);
            CFDictionarySetValue(event, kPluginNotification_FontActivation_Font_ID, number);
            CFRelease(number);
            std::lock_guard<std::mutex> guard(mutex);
            events.push_back(event);
        }
        for (;;)
        {
            CFMutableDictionaryRef event = nullptr;
            {
                std::lock_guard<std::mutex> guard(mutex);
                if (events.empty())
                    break;
                event = events.front();
                events.pop_front();
            }
            SInt64 id = 0;
            auto number =
                static_cast<CFNumberRef>(CFDictionaryGetValue(event, kPluginNotification_FontActivation_Font_ID));
            if (CFDictionaryContainsKey(event, kPluginNotification_FontActivated) &&
                CFNumberGetValue(number, kCFNumberSInt64Type, &id))
                host->FontActivated(static_cast<UInt32>(id));
            CFRelease(event);
        }
    }
    benchmark::DoNotOptimize(Host().sum);
    state.SetItemsProcessed(state.iterations() * kEvents);
}

BENCHMARK(BM_CallbackToRespond)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainLockedDequeHandOff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LockedDequeHandOffOfTheDictionary)->Unit(benchmark::kMillisecond);
}  // namespace

HostAppInterface* HostAppInterface::GetHostAppInterface()
{
    return &Host();
}
