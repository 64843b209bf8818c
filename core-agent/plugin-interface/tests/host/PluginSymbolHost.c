/* A C99 host as a plug-in core is one: it opens the library with dlopen and
 * binds every name of the list with dlsym, and checks the calls that need
 * neither the SDK's start-up nor an agent.
 * usage: PluginSymbolHost LIBRARY NAME-LIST; exit status 0 when all bound. */
#include <dlfcn.h>
#include <stdio.h>
#include <string.h>

#include "CorvantaPluginInterface.h"

typedef void (*ColumnIDGetter)(char*, unsigned long);
typedef uint32_t (*IsAllWorkgroupsFunction)(uint32_t);
typedef CorvantaPluginFacadeRef (*GetFacadeFunction)(void);

int main(int argc, char** argv)
{
    void* library;
    FILE* list;
    char line[256];
    int bound = 0;
    int failures = 0;
    if (argc != 3)
    {
        fprintf(stderr, "usage: %s LIBRARY NAME-LIST\n", argv[0]);
        return 2;
    }
    library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == NULL)
    {
        fprintf(stderr, "dlopen: %s\n", dlerror());
        return 1;
    }
    list = fopen(argv[2], "r");
    if (list == NULL)
    {
        perror(argv[2]);
        return 1;
    }
    while (fgets(line, sizeof line, list) != NULL)
    {
        line[strcspn(line, "\r\n")] = '\0';
        if (line[0] == '\0' || line[0] == '#')
            continue;
        if (dlsym(library, line) == NULL)
        {
            fprintf(stderr, "not bound: %s\n", line);
            ++failures;
        }
        else
        {
            ++bound;
        }
    }
    fclose(list);
    {
        /* The names bind to functions that work: a column id, the
         * all-libraries test and the facade handle. */
        char buffer[256];
        ColumnIDGetter getPostscriptName = NULL;
        IsAllWorkgroupsFunction isAll = NULL;
        GetFacadeFunction getFacade = NULL;
        /* The POSIX way to take a function from dlsym in ISO C. */
        *(void**)(&getPostscriptName) = dlsym(library, "GetPostscriptNameColumnID");
        *(void**)(&isAll) = dlsym(library, "IsAllWorkgroups");
        *(void**)(&getFacade) = dlsym(library, "GetPluginFacadeInstance");
        if (getPostscriptName != NULL)
        {
            getPostscriptName(buffer, sizeof buffer);
            if (strcmp(buffer, "FontFace__postscript_name") != 0)
            {
                fprintf(stderr, "GetPostscriptNameColumnID gave \"%s\"\n", buffer);
                ++failures;
            }
        }
        if (isAll != NULL && (isAll(0) != 1 || isAll(5) != 0))
        {
            fprintf(stderr, "IsAllWorkgroups is wrong\n");
            ++failures;
        }
        if (getFacade != NULL && (getFacade() == NULL || getFacade() != getFacade()))
        {
            fprintf(stderr, "GetPluginFacadeInstance gave no one facade\n");
            ++failures;
        }
    }
    printf("bound %d names, %d failures\n", bound, failures);
    return failures == 0 && bound == 82 ? 0 : 1;
}
