/* CorvantaForeignHost: the test host's foreign-host mode. A host without an
 * adapter of its own: it opens libPluginKernel.so (argument 1) with dlopen
 * and drives the plug-in core through its JSON C API, one standard-input
 * line a call, printing each call's result and text:
 *   init <bundle id>            InitializePluginKernelInterface
 *   version <requested>         GetAPIVersion
 *   settings <size>             GetSettings
 *   new <size>                  HandleCreateNewDocument
 *   setpath <path> <id>         SetPathForDocument ("-": the last new one's)
 *   getid <path> <size>         GetIDForDocument
 *   usage <path> <size>         GetDocumentFontUsage
 *   update <id or @> <json>     UpdateDocumentFontUsage
 *   open <path> <size>          HandleOpenExistingDocument
 *   resolve <size> <json>       InvokeResolveDialog
 *   activate <path> <size> <json> ActivateChosenFonts
 *   save <path>, close <path>   HandleSaveDocument, HandleCloseDocument
 *   menus <id, - or @> <size>   GetMenus (the menu is kept for walk/select)
 *   walk                        CreateMenusFromJSONBuffer on the kept menu
 *   select <id or -> <item>     HandleMenuSelection on the kept menu
 *   enabled                     PluginIsEnabled without messages
 *   idle, panel, port           IdleEvent, ProcessPanelMessages, GetSocketPort
 *   sleep <ms>                  idle and panel calls every 10 ms meanwhile
 *   quit                        TerminatePluginKernelInterface
 * Sizes are the buffer's size in bytes. Lines starting with "#" are ignored. */
#define _POSIX_C_SOURCE 200809L

#include <dlfcn.h>
#include <poll.h>
#include <stdbool.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef uint32_t (*TInit)(const char*);
typedef uint32_t (*TVoid)(void);
typedef uint32_t (*TVersion)(int32_t*, uint32_t);
typedef uint32_t (*TBuffer)(char*, uint64_t*);
typedef uint32_t (*TPathBuffer)(const char*, char*, uint64_t*);
typedef uint32_t (*TTwoTexts)(const char*, const char*);
typedef uint32_t (*TPanel)(bool);
typedef uint32_t (*TPort)(int32_t*);
typedef uint32_t (*TEnabled)(bool, bool*);
typedef uint32_t (*TMenuCallback)(const char*, const char*, const char*, bool, bool, bool, const char*, void*);
typedef uint32_t (*TWalk)(const char*, TMenuCallback, void*);
typedef uint32_t (*TSelect)(const char*, const char*, const char*);

static void* gKernel = NULL;
static char* gMenu = NULL;
static char gLastDocument[4096] = "";

typedef void (*TAnyFunction)(void);

/* The exported function; the host ends when the library lacks it. */
static TAnyFunction Bind(const char* name)
{
    void* address = dlsym(gKernel, name);
    TAnyFunction function = NULL;
    if (address == NULL)
    {
        printf("foreign: missing %s\n", name);
        exit(1);
    }
    memcpy(&function, &address, sizeof(function));
    return function;
}

static uint32_t PrintItem(const char* id, const char* label, const char* title, bool checked, bool enabled,
                          bool hasChildren, const char* parent, void* context)
{
    (void)context;
    printf("foreign: item id=%s label=%s title=%s checked=%d enabled=%d children=%d parent=%s\n", id, label, title,
           checked, enabled, hasChildren, parent != NULL ? parent : "(null)");
    return 0;
}

/* "-" no document, "@" the last new one. */
static const char* DocumentID(const char* word)
{
    return strcmp(word, "-") == 0 ? "" : strcmp(word, "@") == 0 ? gLastDocument : word;
}

/* Calls a text function with a buffer of size bytes, the text given as
 * input when there is one; prints the result, the size and the text. */
static void PrintBuffer(const char* what, uint32_t result, const char* buffer, uint64_t size)
{
    printf("foreign: %s = 0x%08x size=%llu text=%s\n", what, result, (unsigned long long)size,
           result == 0 || result == 0x0500400C || result == 0x0A000000 || result == 0x12000000 ? buffer : "");
}

int main(int argc, char** argv)
{
    if (argc < 2 || (gKernel = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL)) == NULL)
    {
        printf("foreign: cannot open %s: %s\n", argc > 1 ? argv[1] : "", dlerror());
        return 1;
    }
    static char line[1 << 20];
    while (fgets(line, sizeof(line), stdin) != NULL)
    {
        line[strcspn(line, "\n")] = '\0';
        if (line[0] == '#' || line[0] == '\0')
            continue;
        char command[32] = "";
        char first[4096] = "";
        char second[4096] = "";
        int used = 0;
        sscanf(line, "%31s %n", command, &used);
        const char* rest = line + used;
        if (strcmp(command, "init") == 0)
            printf("foreign: init = 0x%08x\n", ((TInit)Bind("InitializePluginKernelInterface"))(rest));
        else if (strcmp(command, "version") == 0)
        {
            int32_t version = 0;
            const uint32_t result = ((TVersion)Bind("GetAPIVersion"))(&version, (uint32_t)atol(rest));
            printf("foreign: version = 0x%08x version=%d\n", result, version);
        }
        else if (strcmp(command, "settings") == 0 || strcmp(command, "new") == 0)
        {
            uint64_t size = (uint64_t)atoll(rest);
            char* buffer = calloc(size + 1, 1);
            const uint32_t result =
                ((TBuffer)Bind(command[0] == 's' ? "GetSettings" : "HandleCreateNewDocument"))(buffer, &size);
            PrintBuffer(command, result, buffer, size);
            if (command[0] == 'n' && result == 0)
                snprintf(gLastDocument, sizeof(gLastDocument), "%s", buffer);
            free(buffer);
        }
        else if (strcmp(command, "getid") == 0 || strcmp(command, "usage") == 0 || strcmp(command, "open") == 0)
        {
            sscanf(rest, "%4095s %4095s", first, second);
            uint64_t size = (uint64_t)atoll(second);
            char* buffer = calloc(size + 1, 1);
            const char* name = command[0] == 'g'   ? "GetIDForDocument"
                               : command[0] == 'u' ? "GetDocumentFontUsage"
                                                   : "HandleOpenExistingDocument";
            const uint32_t result = ((TPathBuffer)Bind(name))(first, buffer, &size);
            printf("foreign: %s = 0x%08x size=%llu text=%s\n", command, result, (unsigned long long)size, buffer);
            free(buffer);
        }
        else if (strcmp(command, "resolve") == 0 || strcmp(command, "activate") == 0)
        {
            int skip = 0;
            if (command[0] == 'a')
                sscanf(rest, "%4095s %4095s %n", first, second, &skip);
            else
                sscanf(rest, "%4095s %n", second, &skip);
            uint64_t size = (uint64_t)atoll(second);
            char* buffer = calloc(size + strlen(rest) + 1, 1);
            strcpy(buffer, rest + skip);
            const uint32_t result = command[0] == 'a' ? ((TPathBuffer)Bind("ActivateChosenFonts"))(first, buffer, &size)
                                                      : ((TBuffer)Bind("InvokeResolveDialog"))(buffer, &size);
            PrintBuffer(command, result, buffer, size);
            free(buffer);
        }
        else if (strcmp(command, "setpath") == 0)
        {
            sscanf(rest, "%4095s %4095s", first, second);
            printf("foreign: setpath = 0x%08x\n",
                   ((TTwoTexts)Bind("SetPathForDocument"))(first, strcmp(second, "-") == 0 ? gLastDocument : second));
        }
        else if (strcmp(command, "update") == 0)
        {
            int skip = 0;
            sscanf(rest, "%4095s %n", first, &skip);
            printf("foreign: update = 0x%08x\n",
                   ((TTwoTexts)Bind("UpdateDocumentFontUsage"))(DocumentID(first), rest + skip));
        }
        else if (strcmp(command, "save") == 0 || strcmp(command, "close") == 0)
            printf("foreign: %s = 0x%08x\n", command,
                   ((TTwoTexts)Bind(command[0] == 's' ? "HandleSaveDocument" : "HandleCloseDocument"))(rest, NULL));
        else if (strcmp(command, "menus") == 0)
        {
            sscanf(rest, "%4095s %4095s", first, second);
            uint64_t size = (uint64_t)atoll(second);
            free(gMenu);
            gMenu = calloc(size + 1, 1);
            const uint32_t result = ((TPathBuffer)Bind("GetMenus"))(DocumentID(first), gMenu, &size);
            printf("foreign: menus = 0x%08x size=%llu text=%s\n", result, (unsigned long long)size,
                   result == 0 ? gMenu : "");
        }
        else if (strcmp(command, "walk") == 0)
            printf("foreign: walk = 0x%08x\n",
                   ((TWalk)Bind("CreateMenusFromJSONBuffer"))(gMenu != NULL ? gMenu : "", PrintItem, NULL));
        else if (strcmp(command, "select") == 0)
        {
            sscanf(rest, "%4095s %4095s", first, second);
            printf("foreign: select = 0x%08x\n",
                   ((TSelect)Bind("HandleMenuSelection"))(DocumentID(first), gMenu != NULL ? gMenu : "", second));
        }
        else if (strcmp(command, "enabled") == 0)
        {
            bool enabled = false;
            const uint32_t result = ((TEnabled)Bind("PluginIsEnabled"))(false, &enabled);
            printf("foreign: enabled = 0x%08x enabled=%d\n", result, enabled);
        }
        else if (strcmp(command, "idle") == 0)
            printf("foreign: idle = 0x%08x\n", ((TVoid)Bind("IdleEvent"))());
        else if (strcmp(command, "panel") == 0)
            printf("foreign: panel = 0x%08x\n", ((TPanel)Bind("ProcessPanelMessages"))(false));
        else if (strcmp(command, "port") == 0)
        {
            int32_t port = 0;
            const uint32_t result = ((TPort)Bind("GetSocketPort"))(&port);
            printf("foreign: port = 0x%08x port=%d\n", result, port);
        }
        else if (strcmp(command, "sleep") == 0)
        {
            for (long waited = 0; waited < atol(rest); waited += 10)
            {
                ((TVoid)Bind("IdleEvent"))();
                ((TPanel)Bind("ProcessPanelMessages"))(false);
                poll(NULL, 0, 10);
            }
        }
        else if (strcmp(command, "quit") == 0)
        {
            printf("foreign: quit = 0x%08x\n", ((TVoid)Bind("TerminatePluginKernelInterface"))());
            break;
        }
        else
            printf("foreign: unknown command %s\n", command);
        fflush(stdout);
    }
    free(gMenu);
    printf("foreign: done\n");
    return 0;
}
