/* A stand-in for a host's panel-event library, laid out as
 * Frameworks/PlugPlug.framework beside the test host. It keeps the
 * listeners it is given and, driven by the environment:
 *   TESTHOST_PLUGPLUG_LOG     every dispatched event is appended to this
 *                             file as "type|scope|application|extension|data"
 *                             ("-" for a null extension);
 *   TESTHOST_PLUGPLUG_REFUSE  adding a listener for this event type fails;
 *   TESTHOST_PLUGPLUG_INPUT   each complete line "type data" appended to this
 *                             file is delivered as an event of that type
 *                             (data the rest of the line) to its listeners,
 *                             on a thread of the library's own, as a host's
 *                             runtime delivers panel events; a line of the
 *                             type alone is delivered without data. */
#define _POSIX_C_SOURCE 200809L

#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

typedef struct
{
    const char* type;
    int32_t scope;
    const char* appId;
    const char* extensionId;
    const char* data;
} SEvent;
typedef void (*TListener)(const SEvent* event, void* context);

enum
{
    kMaxListeners = 16,
    kMaxLine = 1 << 16,
    kPollMs = 2
};

typedef struct
{
    char type[256];
    TListener listener;
    void* context;
} SListener;

static pthread_mutex_t gLock = PTHREAD_MUTEX_INITIALIZER;
static SListener gListeners[kMaxListeners];
static int gListenerCount = 0;
static int gDelivering = 0;

#define EXPORT __attribute__((visibility("default")))

/* Delivers one line to the listeners of its type, outside the lock. */
static void Deliver(char* line)
{
    char* data = strchr(line, ' ');
    if (data != NULL)
        *data++ = '\0';
    SListener chosen[kMaxListeners];
    int count = 0;
    pthread_mutex_lock(&gLock);
    for (int i = 0; i < gListenerCount; ++i)
        if (strcmp(gListeners[i].type, line) == 0)
            chosen[count++] = gListeners[i];
    pthread_mutex_unlock(&gLock);
    const SEvent event = {line, 1, "test", NULL, data};
    for (int i = 0; i < count; ++i)
        chosen[i].listener(&event, chosen[i].context);
}

/* Reads the input file's new complete lines every few milliseconds. */
static void* DeliveryThread(void* argument)
{
    const char* path = argument;
    static char line[kMaxLine];
    long offset = 0;
    for (;;)
    {
        FILE* input = fopen(path, "r");
        if (input != NULL && fseek(input, offset, SEEK_SET) == 0)
        {
            while (fgets(line, sizeof(line), input) != NULL)
            {
                const size_t length = strlen(line);
                if (length == 0 || line[length - 1] != '\n')
                    break;
                offset += (long)length;
                line[length - 1] = '\0';
                Deliver(line);
            }
        }
        if (input != NULL)
            fclose(input);
        const struct timespec pause = {0, kPollMs * 1000000L};
        nanosleep(&pause, NULL);
    }
    return NULL;
}

EXPORT int32_t PlugPlugLoadExtension(const char* extensionID)
{
    return extensionID != NULL ? 0 : 7;
}

EXPORT int32_t PlugPlugUnloadExtension(const char* extensionID)
{
    return extensionID != NULL ? 0 : 7;
}

EXPORT int32_t PlugPlugAddEventListener(const char* type, TListener listener, void* context)
{
    const char* refused = getenv("TESTHOST_PLUGPLUG_REFUSE");
    if (type == NULL || listener == NULL || (refused != NULL && strcmp(refused, type) == 0) ||
        strlen(type) >= sizeof(gListeners[0].type))
        return 7;
    pthread_mutex_lock(&gLock);
    int32_t result = 8;
    if (gListenerCount < kMaxListeners)
    {
        SListener* entry = &gListeners[gListenerCount++];
        strcpy(entry->type, type);
        entry->listener = listener;
        entry->context = context;
        result = 0;
    }
    const char* input = getenv("TESTHOST_PLUGPLUG_INPUT");
    if (result == 0 && !gDelivering && input != NULL)
    {
        pthread_t thread;
        gDelivering = pthread_create(&thread, NULL, DeliveryThread, (void*)input) == 0;
        if (gDelivering)
            pthread_detach(thread);
    }
    pthread_mutex_unlock(&gLock);
    return result;
}

EXPORT int32_t PlugPlugRemoveEventListener(const char* type, TListener listener, void* context)
{
    int32_t result = 2;
    pthread_mutex_lock(&gLock);
    for (int i = 0; i < gListenerCount; ++i)
    {
        if (type != NULL && strcmp(gListeners[i].type, type) == 0 && gListeners[i].listener == listener &&
            gListeners[i].context == context)
        {
            gListeners[i] = gListeners[--gListenerCount];
            result = 0;
            break;
        }
    }
    pthread_mutex_unlock(&gLock);
    return result;
}

EXPORT int32_t PlugPlugDispatchEvent(const SEvent* event)
{
    if (event == NULL || event->type == NULL)
        return 7;
    const char* path = getenv("TESTHOST_PLUGPLUG_LOG");
    FILE* log = path != NULL ? fopen(path, "a") : NULL;
    if (log == NULL)
        return 0;
    fprintf(log, "%s|%d|%s|%s|%s\n", event->type, (int)event->scope, event->appId != NULL ? event->appId : "-",
            event->extensionId != NULL ? event->extensionId : "-", event->data != NULL ? event->data : "");
    fclose(log);
    return 0;
}
