/* A stand-in for a host's panel-event library, for the tests of the panel's
 * set-up: listeners are accepted (or refused for the event type named by
 * LO74_PLUGPLUG_REFUSE) and every dispatched event is appended to the file
 * LO74_PLUGPLUG_LOG as "type|scope|application|data". */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct
{
    const char* type;
    int scope;
    const char* appId;
    const char* extensionId;
    const char* data;
} Event;
typedef void (*Listener)(const Event* event, void* context);

__attribute__((visibility("default"))) int PlugPlugLoadExtension(const char* extensionID)
{
    (void)extensionID;
    return 0;
}

__attribute__((visibility("default"))) int PlugPlugUnloadExtension(const char* extensionID)
{
    (void)extensionID;
    return 0;
}

__attribute__((visibility("default"))) int PlugPlugAddEventListener(const char* type, Listener listener, void* context)
{
    const char* refused = getenv("LO74_PLUGPLUG_REFUSE");
    (void)listener;
    (void)context;
    return refused != NULL && type != NULL && strcmp(refused, type) == 0 ? 7 : 0;
}

__attribute__((visibility("default"))) int PlugPlugRemoveEventListener(const char* type, Listener listener,
                                                                       void* context)
{
    (void)type;
    (void)listener;
    (void)context;
    return 0;
}

__attribute__((visibility("default"))) int PlugPlugDispatchEvent(const Event* event)
{
    const char* path = getenv("LO74_PLUGPLUG_LOG");
    FILE* log = path != NULL ? fopen(path, "a") : NULL;
    if (log == NULL || event == NULL)
        return 1;
    fprintf(log, "%s|%d|%s|%s\n", event->type, event->scope, event->appId, event->data != NULL ? event->data : "");
    fclose(log);
    return 0;
}
