/* A stand-in for a host's panel-event library: the five entry points (the
 * listener remover left out when OMIT_REMOVE is defined), keeping one
 * listener. */
#include <stdint.h>
#include <string.h>

typedef struct
{
    const char* type;
    int32_t scope;
    const char* appId;
    const char* extensionId;
    const char* data;
} SEvent;
typedef void (*TListener)(const SEvent*, void*);

static TListener gListener = NULL;

#define EXPORT __attribute__((visibility("default")))

EXPORT int32_t PlugPlugLoadExtension(const char* id)
{
    return id != NULL ? 0 : 7;
}

EXPORT int32_t PlugPlugUnloadExtension(const char* id)
{
    return id != NULL ? 0 : 7;
}

EXPORT int32_t PlugPlugAddEventListener(const char* type, TListener listener, void* context)
{
    (void)context;
    if (type == NULL || strcmp(type, "com.corvanta.PanelToPlugin") != 0)
        return 2;
    gListener = listener;
    return 0;
}

#ifndef OMIT_REMOVE
EXPORT int32_t PlugPlugRemoveEventListener(const char* type, TListener listener, void* context)
{
    (void)type;
    (void)context;
    if (listener != gListener)
        return 2;
    gListener = NULL;
    return 0;
}
#endif

EXPORT int32_t PlugPlugDispatchEvent(const SEvent* event)
{
    return event != NULL ? 0 : 7;
}
