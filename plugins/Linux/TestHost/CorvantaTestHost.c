/* CorvantaTestHost: a small C99 host for the plug-in core. It opens the
 * plug-in bundles of its plug-ins folder (argument 1, else "TestHostPlugins"
 * beside the program), starts them, calls their timer every 10 ms and runs
 * the host actions its standard input scripts, one a line, printing every
 * call and result:
 *   wait <ms>        let the timer run for ms milliseconds
 *   idle             an idle call to every plug-in
 *   activate <name>  every plug-in activates the font of that PostScript name
 *   open <path>      a document opens; close <path> closes it
 *   documents        the open documents
 *   menu             the menu model the plug-ins built
 *   font <name>      whether the host's fontconfig view holds that face
 *   quit             shut the plug-ins down and end (also at end of input)
 * Lines starting with "#" are ignored. Timer calls are counted, not printed
 * one by one: each action reports how many ran and any that failed. */
#define _POSIX_C_SOURCE 200809L

#include <fontconfig/fontconfig.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <dirent.h>
#include <time.h>
#include <unistd.h>

#include "CoreFoundationLiteBundles.h"
#include "TestHostPlugin.h"

enum
{
    kMaxPlugins = 16,
    kMaxDocuments = 64,
    kMaxMenuItems = 128,
    kMaxPath = 4096,
    kTimerMs = 10
};

typedef struct
{
    char name[256];
    char path[kMaxPath];
    TestHostPluginMainFunction main;
    TestHostMessage message;
} SPlugin;

static SPlugin gPlugins[kMaxPlugins];
static int gPluginCount = 0;
static char gDocuments[kMaxDocuments][kMaxPath];
static int gDocumentCount = 0;
static char gMenu[kMaxMenuItems][512];
static int gMenuCount = 0;
static long gTimerCalls = 0;
static long gTimerFailures = 0;

static void Print(const char* line)
{
    printf("%s\n", line);
    fflush(stdout);
}

static int32_t CountDocuments(void)
{
    return gDocumentCount;
}

static const char* GetDocumentPath(int32_t index)
{
    return index >= 0 && index < gDocumentCount ? gDocuments[index] : NULL;
}

static void AddMenuItem(const char* menu, const char* item)
{
    if (gMenuCount < kMaxMenuItems && menu != NULL && item != NULL)
    {
        if (snprintf(gMenu[gMenuCount], sizeof(gMenu[0]), "%s > %s", menu, item) < (int)sizeof(gMenu[0]))
            ++gMenuCount;
        printf("host: menu item added: %s > %s\n", menu, item);
    }
}

static int32_t IsFontInView(const char* postScriptName)
{
    FcPattern* pattern;
    FcObjectSet* objects;
    FcFontSet* fonts;
    int32_t found = 0;
    int i;
    if (postScriptName == NULL)
        return 0;
    /* Made again from the configuration and the caches: fontconfig's own
     * pace looks for changes at most every 30 s, and misses one made in the
     * second of its last look. */
    FcInitReinitialize();
    pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_POSTSCRIPT_NAME, (const FcChar8*)postScriptName);
    objects = FcObjectSetBuild(FC_POSTSCRIPT_NAME, (char*)NULL);
    fonts = FcFontList(NULL, pattern, objects);
    for (i = 0; fonts != NULL && i < fonts->nfont && !found; ++i)
    {
        FcChar8* name = NULL;
        if (FcPatternGetString(fonts->fonts[i], FC_POSTSCRIPT_NAME, 0, &name) == FcResultMatch &&
            strcmp((const char*)name, postScriptName) == 0)
            found = 1;
    }
    if (fonts != NULL)
        FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(pattern);
    return found;
}

static const TestHostServices gServices = {Print, CountDocuments, GetDocumentPath, AddMenuItem, IsFontInView};

static const char* SelectorName(int32_t selector)
{
    switch (selector)
    {
        case kTestHostSelector_Startup:
            return "Startup";
        case kTestHostSelector_Shutdown:
            return "Shutdown";
        case kTestHostSelector_Timer:
            return "Timer";
        case kTestHostSelector_Activate:
            return "Activate";
        default:
            return "Idle";
    }
}

/* argument: the action's text, handed to the plug-ins for this call only. */
static void CallAllWith(int32_t selector, const char* argument)
{
    int i;
    for (i = 0; i < gPluginCount; ++i)
    {
        int32_t result;
        printf("call %s TestHostPluginMain(%s)\n", gPlugins[i].name, SelectorName(selector));
        fflush(stdout);
        gPlugins[i].message.argument = argument;
        result = gPlugins[i].main(selector, &gPlugins[i].message);
        gPlugins[i].message.argument = NULL;
        printf("result %s TestHostPluginMain(%s) = %d\n", gPlugins[i].name, SelectorName(selector), (int)result);
        fflush(stdout);
    }
}

static void CallAll(int32_t selector)
{
    CallAllWith(selector, NULL);
}

static void Tick(void)
{
    int i;
    for (i = 0; i < gPluginCount; ++i)
    {
        ++gTimerCalls;
        if (gPlugins[i].main(kTestHostSelector_Timer, &gPlugins[i].message) != 0)
            ++gTimerFailures;
    }
}

static long NowMs(void)
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

/* Runs the timer until ms have passed, or, with ms < 0, until a line of
 * input is ready (or the input ends). */
static void RunTimer(long ms)
{
    long end = NowMs() + ms;
    long nextTick = NowMs() + kTimerMs;
    for (;;)
    {
        long now = NowMs();
        long wait;
        if (ms >= 0 && now >= end)
            return;
        if (now >= nextTick)
        {
            Tick();
            nextTick = now + kTimerMs;
        }
        wait = nextTick - now;
        if (ms >= 0 && end - now < wait)
            wait = end - now;
        if (ms < 0)
        {
            struct pollfd input;
            input.fd = 0;
            input.events = POLLIN;
            input.revents = 0;
            if (poll(&input, 1, (int)(wait > 0 ? wait : 0)) != 0)
                return;
        }
        else if (wait > 0)
        {
            struct timespec pause;
            pause.tv_sec = wait / 1000;
            pause.tv_nsec = (wait % 1000) * 1000000;
            nanosleep(&pause, NULL);
        }
    }
}

static void ReportTimer(void)
{
    printf("host: timer calls %ld, failed %ld\n", gTimerCalls, gTimerFailures);
    fflush(stdout);
    gTimerCalls = 0;
    gTimerFailures = 0;
}

static int EndsWith(const char* text, const char* suffix)
{
    size_t t = strlen(text), s = strlen(suffix);
    return t >= s && strcmp(text + t - s, suffix) == 0;
}

static void LoadPlugins(const char* folder)
{
    DIR* dir = opendir(folder);
    struct dirent* entry;
    if (dir == NULL)
    {
        printf("host: no plug-ins folder %s\n", folder);
        return;
    }
    while ((entry = readdir(dir)) != NULL && gPluginCount < kMaxPlugins)
    {
        char path[kMaxPath];
        CFURLRef url;
        CFBundleRef bundle;
        void* main;
        SPlugin* plugin;
        if (!EndsWith(entry->d_name, ".plugin"))
            continue;
        if (snprintf(path, sizeof(path), "%s/%s", folder, entry->d_name) >= (int)sizeof(path))
            continue;
        url = CFURLCreateFromFileSystemRepresentation(NULL, (const UInt8*)path, (CFIndex)strlen(path), 1);
        bundle = url != NULL ? CFBundleCreate(NULL, url) : NULL;
        if (url != NULL)
            CFRelease(url);
        main = bundle != NULL ? CFBundleGetFunctionPointerForName(bundle, CFSTR(kTestHostPluginMainName)) : NULL;
        if (main == NULL)
        {
            printf("host: cannot load plug-in %s\n", entry->d_name);
            continue;
        }
        plugin = &gPlugins[gPluginCount++];
        memcpy(plugin->name, entry->d_name, sizeof(plugin->name));
        plugin->name[sizeof(plugin->name) - 1] = '\0';
        memcpy(plugin->path, path, sizeof(plugin->path));
        /* An object pointer from a function pointer: POSIX dlsym's rule. */
        memcpy(&plugin->main, &main, sizeof(plugin->main));
        plugin->message.apiVersion = kTestHostPluginAPIVersion;
        plugin->message.services = &gServices;
        plugin->message.pluginPath = plugin->path;
        plugin->message.hostName = "CorvantaTestHost";
        plugin->message.argument = NULL;
        printf("host: loaded plug-in %s\n", entry->d_name);
    }
    closedir(dir);
    fflush(stdout);
}

static void DefaultPluginsFolder(char* folder, size_t size)
{
    char exe[kMaxPath];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    char* slash;
    exe[n > 0 ? n : 0] = '\0';
    slash = strrchr(exe, '/');
    if (slash != NULL)
        *slash = '\0';
    if (snprintf(folder, size, "%s/TestHostPlugins", exe) >= (int)size)
        folder[0] = '\0';
}

static void CloseDocument(const char* path)
{
    int i;
    for (i = 0; i < gDocumentCount; ++i)
        if (strcmp(gDocuments[i], path) == 0)
        {
            memmove(gDocuments[i], gDocuments[i + 1], (size_t)(gDocumentCount - i - 1) * sizeof(gDocuments[0]));
            --gDocumentCount;
            printf("host: closed %s, documents %d\n", path, gDocumentCount);
            return;
        }
    printf("host: %s is not open\n", path);
}

static int RunAction(char* line)
{
    size_t length = strlen(line);
    int i;
    while (length > 0 && (line[length - 1] == '\n' || line[length - 1] == '\r'))
        line[--length] = '\0';
    if (length == 0 || line[0] == '#')
        return 1;
    printf("action %s\n", line);
    if (strcmp(line, "quit") == 0)
        return 0;
    if (strncmp(line, "wait ", 5) == 0)
        RunTimer(atol(line + 5));
    else if (strcmp(line, "idle") == 0)
        CallAll(kTestHostSelector_Idle);
    else if (strncmp(line, "activate ", 9) == 0)
        CallAllWith(kTestHostSelector_Activate, line + 9);
    else if (strncmp(line, "open ", 5) == 0 && gDocumentCount < kMaxDocuments)
    {
        if (snprintf(gDocuments[gDocumentCount], kMaxPath, "%s", line + 5) < kMaxPath)
            ++gDocumentCount;
        printf("host: opened %s, documents %d\n", line + 5, gDocumentCount);
    }
    else if (strncmp(line, "close ", 6) == 0)
        CloseDocument(line + 6);
    else if (strcmp(line, "documents") == 0)
        for (i = 0; i < gDocumentCount; ++i)
            printf("host: document %d %s\n", i, gDocuments[i]);
    else if (strcmp(line, "menu") == 0)
        for (i = 0; i < gMenuCount; ++i)
            printf("host: menu %s\n", gMenu[i]);
    else if (strncmp(line, "font ", 5) == 0)
        printf("host: font %s in view: %s\n", line + 5, IsFontInView(line + 5) ? "yes" : "no");
    else
        printf("host: unknown action\n");
    ReportTimer();
    return 1;
}

int main(int argc, char** argv)
{
    char folder[kMaxPath];
    char line[kMaxPath + 64];
    if (argc > 1 && strlen(argv[1]) < sizeof(folder))
        memcpy(folder, argv[1], strlen(argv[1]) + 1);
    else
        DefaultPluginsFolder(folder, sizeof(folder));
    FcInit();
    LoadPlugins(folder);
    CallAll(kTestHostSelector_Startup);
    for (;;)
    {
        RunTimer(-1);
        if (fgets(line, sizeof(line), stdin) == NULL || !RunAction(line))
            break;
    }
    CallAll(kTestHostSelector_Shutdown);
    printf("host: done\n");
    return 0;
}
