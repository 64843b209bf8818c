#pragma once

// SDKPlugPlug: the run-time binding of the host's panel-event library. Load
// looks in the Frameworks folder beside the running program (/proc/self/exe)
// for "PlugPlugOwl.framework", else takes "PlugPlug.framework", opens it as a
// bundle (cf-lite) and binds its five entry points by name; the first name
// missing ends the binding with 31, keeping those bound before it. No Linux
// host has such a library, so in a real host Load answers 31 and every
// forwarder answers its unbound result.
//
// The library handle is kept from Load until Unload; the destructor keeps
// it too (a binding lives as long as the panels over it). No lock: Load and
// Unload belong on the host's main thread; the forwarders may be called from
// the thread the library delivers events on.

#include <cstdint>

#include "CoreFoundationLiteBundles.h"

namespace csxs
{
namespace event
{
// The event record, field for field as the library takes it.
struct Event
{
    const char* type;
    int32_t scope;
    const char* appId;
    const char* extensionId;
    const char* data;
};

typedef int32_t EventErrorCode;
constexpr EventErrorCode kEventErrorCode_Success = 0;

typedef void (*EventListenerFn)(const Event* event, void* context);
}  // namespace event
}  // namespace csxs

class SDKPlugPlug
{
public:
    // Load's answer when the library or one of its names is missing.
    static constexpr uint32_t kLoadFailed = 31;
    // A forwarder's answer while its entry point is unbound.
    static constexpr csxs::event::EventErrorCode kUnbound = 1;

    SDKPlugPlug() = default;
    SDKPlugPlug(const SDKPlugPlug&) = delete;
    SDKPlugPlug& operator=(const SDKPlugPlug&) = delete;
    ~SDKPlugPlug() = default;

    uint32_t Load();
    // Releases the library handle; always 0.
    uint32_t Unload();

    // 0 when unbound.
    csxs::event::EventErrorCode LoadExtension(const char* extensionID);
    csxs::event::EventErrorCode UnloadExtension(const char* extensionID);
    // kUnbound when unbound.
    csxs::event::EventErrorCode AddEventListener(const char* eventType, csxs::event::EventListenerFn listener,
                                                 void* context);
    csxs::event::EventErrorCode RemoveEventListener(const char* eventType, csxs::event::EventListenerFn listener,
                                                    void* context);
    csxs::event::EventErrorCode DispatchEvent(const csxs::event::Event* event);

private:
    typedef csxs::event::EventErrorCode (*ExtensionFn)(const char*);
    typedef csxs::event::EventErrorCode (*ListenerFn)(const char*, csxs::event::EventListenerFn, void*);
    typedef csxs::event::EventErrorCode (*DispatchFn)(const csxs::event::Event*);

    CFBundleRef mLibrary = nullptr;
    ExtensionFn mLoadExtension = nullptr;
    ExtensionFn mUnloadExtension = nullptr;
    ListenerFn mAddEventListener = nullptr;
    ListenerFn mRemoveEventListener = nullptr;
    DispatchFn mDispatchEvent = nullptr;
};
