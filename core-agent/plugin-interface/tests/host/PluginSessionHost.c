/* A C99 host session over the plug-in interface, as a plug-in core runs one:
 * it opens the library with dlopen, binds the names it uses, and runs the
 * steps given as arguments, printing one line per step for the test that
 * started it. The callback prints every notification it gets.
 *
 * usage: PluginSessionHost LIBRARY STEP...
 * steps: start, standalone, vault, running, replication, webfonts-on,
 * webfonts, register, workgroups, lookup:NAME, family:NAME, info:ID,
 * activate:ID:MODE, deactivate:ID, wait:KIND:ID, fc:POSTSCRIPTNAME, stop */
#define _POSIX_C_SOURCE 200809L
#include <dlfcn.h>
#include <pthread.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <fontconfig/fontconfig.h>

#include "CorvantaPluginInterface.h"

/* Declares a static pointer, named with a leading p, that has the exact type of the header's
   function. The operand of __typeof__ is not evaluated, so the program needs no link to the
   library for it. A changed signature in the header changes the pointer with it. */
#define BIND(name) static __typeof__(&name) p##name
BIND(GetPluginFacadeInstance);
BIND(InitAppInstance);
BIND(InitThreadInstance);
BIND(DestroyThreadInstance);
BIND(GetIsStandaloneMode);
BIND(GetFontVaultPath);
BIND(GetIsCoreAgentProcessRunning);
BIND(GetIsReplicationRunning);
BIND(GetCurrentReplicationMode);
BIND(SetGoogleWebFontsEnabled);
BIND(GetIsGoogleWebFontsEnabled);
BIND(RegisterForNotifications);
BIND(UnregisterForNotifications);
BIND(GetAllWorkgroupsForUser);
BIND(GetFontsByPostscriptName);
BIND(GetFontsByFamilyName);
BIND(GetFontInfoByID);
BIND(ActivateFonts);
BIND(DeactivateFonts);
BIND(CleanUpOnShutdown);

/* Guards the three variables below, which Callback writes and the wait step reads, possibly on
   different threads. */
static pthread_mutex_t gLock = PTHREAD_MUTEX_INITIALIZER;
static int gKinds[256];
static uint32_t gIDs[256];
static int gCount = 0;

/* Stores the notification for SawCallback. The payload is read as a 32-bit id only for the four
   kinds listed; the rest are stored with id 0, so a wait step for them has to name id 0. Once 256
   entries are stored, further ones are dropped and a wait cannot see them. */
static uint32_t Callback(int32_t kind, void* payload)
{
    uint32_t id = 0;
    if ((kind == 8 || kind == 9 || kind == 10 || kind == 24) && payload != NULL)
        id = *(uint32_t*)payload;
    pthread_mutex_lock(&gLock);
    if (gCount < 256)
    {
        gKinds[gCount] = kind;
        gIDs[gCount] = id;
        ++gCount;
    }
    pthread_mutex_unlock(&gLock);
    return 0;
}

/* Entries are not removed when found. A wait therefore also succeeds for a notification that came
   before the step began, and one notification can satisfy two waits. */
static int SawCallback(int kind, uint32_t id)
{
    int i;
    int seen = 0;
    pthread_mutex_lock(&gLock);
    for (i = 0; i < gCount; ++i)
        if (gKinds[i] == kind && gIDs[i] == id)
            seen = 1;
    pthread_mutex_unlock(&gLock);
    return seen;
}

/* Prints "(none)" when the key is absent. The value must be a CFString; it is borrowed from the
   dictionary, so only the key created here is released. */
static void PrintString(CFDictionaryRef dict, const char* key)
{
    char text[512] = "(none)";
    CFStringRef cfKey = CFStringCreateWithCString(NULL, key, kCFStringEncodingUTF8);
    CFStringRef value = (CFStringRef)CFDictionaryGetValue(dict, cfKey);
    if (value != NULL)
        CFStringGetCString(value, text, sizeof text, kCFStringEncodingUTF8);
    printf(" %s=%s", key, text);
    CFRelease(cfKey);
}

/* Stops at the first name the library does not export and returns 0. Every pointer has to be set
   before main uses one, since the steps call them without a check. */
static int Bind(void* library)
{
/* The one name serves both as the pointer's suffix and, as a string, as the symbol to find, so
   each LOOKUP needs a matching BIND. The store goes through a void** because ISO C defines no
   conversion from an object pointer to a function pointer. */
#define LOOKUP(name)                                            \
    *(void**)(&p##name) = dlsym(library, #name);                \
    if (p##name == NULL)                                        \
    {                                                           \
        fprintf(stderr, "not bound: %s\n", #name);              \
        return 0;                                               \
    }
    LOOKUP(GetPluginFacadeInstance)
    LOOKUP(InitAppInstance)
    LOOKUP(InitThreadInstance)
    LOOKUP(DestroyThreadInstance)
    LOOKUP(GetIsStandaloneMode)
    LOOKUP(GetFontVaultPath)
    LOOKUP(GetIsCoreAgentProcessRunning)
    LOOKUP(GetIsReplicationRunning)
    LOOKUP(GetCurrentReplicationMode)
    LOOKUP(SetGoogleWebFontsEnabled)
    LOOKUP(GetIsGoogleWebFontsEnabled)
    LOOKUP(RegisterForNotifications)
    LOOKUP(UnregisterForNotifications)
    LOOKUP(GetAllWorkgroupsForUser)
    LOOKUP(GetFontsByPostscriptName)
    LOOKUP(GetFontsByFamilyName)
    LOOKUP(GetFontInfoByID)
    LOOKUP(ActivateFonts)
    LOOKUP(DeactivateFonts)
    LOOKUP(CleanUpOnShutdown)
#undef LOOKUP
    return 1;
}

static void Lookup(CorvantaPluginFacadeRef facade, const char* name, int byFamily)
{
    const uint32_t all[1] = {0};
    uint32_t ids[16];
    uint32_t count = 0;
    uint32_t i;
    uint32_t code = byFamily ? pGetFontsByFamilyName(facade, name, all, 1, ids, 16, &count)
                             : pGetFontsByPostscriptName(facade, name, all, 1, ids, 16, &count);
    printf("%s %s %u %u", byFamily ? "family" : "lookup", name, code, count);
    /* The second bound keeps the loop inside ids whatever count comes back: a count of 20 would be
       printed as 20, followed by 16 ids. */
    for (i = 0; i < count && i < 16; ++i)
        printf(" %u", ids[i]);
    printf("\n");
}

/* The id travels as text in a request dictionary under "DatabaseID", and the number the library
   reports is printed next to the result code. The record's fields are printed only if a record
   came back. */
static void Info(CorvantaPluginFacadeRef facade, const char* id)
{
    CFMutableDictionaryRef request =
        CFDictionaryCreateMutable(NULL, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    CFStringRef key = CFStringCreateWithCString(NULL, "DatabaseID", kCFStringEncodingUTF8);
    CFStringRef value = CFStringCreateWithCString(NULL, id, kCFStringEncodingUTF8);
    CFMutableDictionaryRef record = NULL;
    uint32_t databaseID = 0;
    uint32_t code;
    CFDictionarySetValue(request, key, value);
    code = pGetFontInfoByID(facade, NULL, 0, request, &databaseID, &record);
    printf("info %u %u", code, databaseID);
    if (record != NULL)
    {
        printf(" keys=%ld", (long)CFDictionaryGetCount(record));
        PrintString(record, "PostScriptName");
        PrintString(record, "Family");
        PrintString(record, "FullName");
        PrintString(record, "IsSystem");
        PrintString(record, "IsVault");
        PrintString(record, "OutlineFileSize");
        /* The record handed out by the call is released here, as are the request, key and value
           created above, once nothing reads them any more. */
        CFRelease(record);
    }
    printf("\n");
    CFRelease(key);
    CFRelease(value);
    CFRelease(request);
}

static void FontconfigCount(const char* postscriptName)
{
    /* A fresh configuration: what a newly started application sees. */
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcPattern* pattern = FcPatternCreate();
    /* FcFontList returns patterns that are distinct in the properties named here. With the file
       among them, one PostScript name found in two files counts as 2 instead of 1. The cast gives
       the variadic call a terminator of pointer type. */
    FcObjectSet* objects = FcObjectSetBuild(FC_POSTSCRIPT_NAME, FC_FILE, (char*)NULL);
    FcFontSet* fonts;
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, (const FcChar8*)postscriptName);
    fonts = FcFontList(config, pattern, objects);
    /* -1 tells a failed listing from one that found no font, which prints 0. */
    printf("fc %s %d\n", postscriptName, fonts != NULL ? fonts->nfont : -1);
    if (fonts != NULL)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    /* The configuration was loaded for this call alone and never made current, so it is freed here
       and the next fc step loads its own. */
    FcConfigDestroy(config);
}

/* Runs the steps strictly in argument order; nothing here puts start first or adds a missing stop.
   The exit status is 2 for bad usage or an unknown step and 1 when loading or binding fails. A
   nonzero code from a library call is only printed, and the program still ends with 0. */
int main(int argc, char** argv)
{
    void* library;
    CorvantaPluginFacadeRef facade = NULL;
    int i;
    if (argc < 2)
    {
        fprintf(stderr, "usage: %s LIBRARY STEP...\n", argv[0]);
        return 2;
    }
    /* RTLD_NOW makes an unresolved function fail here instead of in the middle of a step, and
       RTLD_LOCAL keeps the library's symbols from serving libraries loaded later. */
    library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == NULL)
    {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    if (!Bind(library))
        return 1;
    facade = pGetPluginFacadeInstance();
    for (i = 2; i < argc; ++i)
    {
        const char* step = argv[i];
        uint32_t value = 0;
        if (strcmp(step, "start") == 0)
        {
            /* The first call gets its own statement because C leaves the order of evaluating
               arguments open. Inside the printf the thread could be initialised before the
               application. */
            uint32_t init = pInitAppInstance(facade, 4, 19);
            printf("start %u %u\n", init, pInitThreadInstance(facade));
        }
        else if (strcmp(step, "standalone") == 0)
        {
            /* The call must finish before the printf, which would otherwise be free to read value
               before it is filled in. The other steps with an output variable follow the same
               pattern. */
            uint32_t code = pGetIsStandaloneMode(facade, &value);
            printf("standalone %u %u\n", code, value);
        }
        else if (strcmp(step, "vault") == 0)
        {
            char path[1024] = "";
            uint32_t code = pGetFontVaultPath(facade, sizeof path, path);
            printf("vault %u %s\n", code, path);
        }
        else if (strcmp(step, "running") == 0)
        {
            uint32_t code = pGetIsCoreAgentProcessRunning(facade, &value);
            printf("running %u %u\n", code, value);
        }
        else if (strcmp(step, "replication") == 0)
        {
            /* Starts at -1, so a call that leaves the mode alone can be told from one that reports
               mode 0. */
            int32_t mode = -1;
            uint32_t code = pGetIsReplicationRunning(facade, &value);
            printf("replicationRunning %u %u\n", code, value);
            code = pGetCurrentReplicationMode(facade, &mode);
            printf("replicationMode %u %d\n", code, (int)mode);
        }
        else if (strcmp(step, "webfonts-on") == 0)
        {
            printf("webfontsOn %u\n", pSetGoogleWebFontsEnabled(facade, 1));
        }
        else if (strcmp(step, "webfonts") == 0)
        {
            uint32_t code = pGetIsGoogleWebFontsEnabled(facade, &value);
            printf("webfonts %u %u\n", code, value);
        }
        else if (strcmp(step, "register") == 0)
        {
            printf("register %u\n", pRegisterForNotifications(facade, Callback));
        }
        else if (strcmp(step, "workgroups") == 0)
        {
            CFMutableArrayRef workgroups = NULL;
            uint32_t code = pGetAllWorkgroupsForUser(facade, &workgroups, 1, 0);
            /* -1 stands for no array at all, while 0 is an array without workgroups. */
            printf("workgroups %u %ld\n", code, workgroups != NULL ? (long)CFArrayGetCount(workgroups) : -1L);
            if (workgroups != NULL)
                CFRelease(workgroups);
        }
        else if (strncmp(step, "lookup:", 7) == 0)
        {
            /* Skips the seven characters of the prefix; the length here and in the strncmp must
               match the literal. */
            Lookup(facade, step + 7, 0);
        }
        else if (strncmp(step, "family:", 7) == 0)
        {
            Lookup(facade, step + 7, 1);
        }
        else if (strncmp(step, "info:", 5) == 0)
        {
            Info(facade, step + 5);
        }
        else if (strncmp(step, "activate:", 9) == 0)
        {
            unsigned id = 0;
            int mode = 1;
            uint32_t ids[1];
            uint32_t missing[4];
            uint32_t refused[4];
            uint32_t numMissing = 0;
            uint32_t numRefused = 0;
            uint32_t code;
            /* The mode may be left out: "activate:17" keeps mode 1, while "activate:17:2" sets it
               to 2. Without a readable id, 0 is sent. */
            sscanf(step + 9, "%u:%d", &id, &mode);
            ids[0] = id;
            code = pActivateFonts(facade, 1, ids, NULL, mode, 1, 1, 4, 4, missing, refused, &numMissing, &numRefused);
            printf("activate %u %u %u\n", code, numMissing, numRefused);
        }
        else if (strncmp(step, "deactivate:", 11) == 0)
        {
            uint32_t ids[1];
            ids[0] = (uint32_t)strtoul(step + 11, NULL, 10);
            printf("deactivate %u\n", pDeactivateFonts(facade, 1, ids, NULL));
        }
        else if (strncmp(step, "wait:", 5) == 0)
        {
            int kind = 0;
            unsigned id = 0;
            int tries;
            int seen = 0;
            /* 50 * 1000 * 1000 nanoseconds are 50 ms, so 400 tries wait about 20 seconds before
               the step gives up. Giving up is no error here: the line ends in 0 and the next step
               runs. */
            struct timespec pause = {0, 50 * 1000 * 1000};
            sscanf(step + 5, "%d:%u", &kind, &id);
            for (tries = 0; tries < 400 && !seen; ++tries)
            {
                seen = SawCallback(kind, id);
                if (!seen)
                    nanosleep(&pause, NULL);
            }
            printf("wait %d %u %d\n", kind, id, seen);
        }
        else if (strncmp(step, "fc:", 3) == 0)
        {
            FontconfigCount(step + 3);
        }
        else if (strcmp(step, "stop") == 0)
        {
            /* The order matters: the callback is unregistered first, then the thread instance is
               destroyed, and the facade is cleaned up last, when the printf evaluates its
               arguments. */
            uint32_t unregister = pUnregisterForNotifications(facade, Callback);
            uint32_t destroy = pDestroyThreadInstance(facade);
            printf("stop %u %u %u\n", unregister, destroy, pCleanUpOnShutdown(facade));
        }
        else
        {
            fprintf(stderr, "unknown step %s\n", step);
            /* Leaves at once, so later steps do not run, not even a stop. */
            return 2;
        }
        /* Output to a pipe is normally held back until a buffer fills. Flushing after each step
           lets the reader see the line straight away and keeps it if a later step crashes. */
        fflush(stdout);
    }
    return 0;
}
