/* The plug-in interface of CorvantaTestHost, the small C host that drives
 * the plug-in core end to end.
 *
 * A plug-in is a bundle folder "<name>.plugin" in the host's plug-ins
 * folder: an Info.plist naming its shared object (CFBundleExecutable), which
 * exports one function, TestHostPluginMain. The host opens every plug-in at
 * start and calls TestHostPluginMain with a selector and a message:
 *   kTestHostSelector_Startup   once, after all plug-ins are open;
 *   kTestHostSelector_Timer     every 10 ms while the host runs;
 *   kTestHostSelector_Idle      when the host's script says it is idle;
 *   kTestHostSelector_Activate  when the script activates a font by its
 *                               PostScript name (the message's argument);
 *   kTestHostSelector_Shutdown  once, before the host ends.
 * The result is 0 for success or the plug-in's own code; the host prints
 * it. Every call is made on the host's one thread. The message and the
 * services stay valid for the host's life.
 */
#ifndef TEST_HOST_PLUGIN_H
#define TEST_HOST_PLUGIN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

#define kTestHostPluginAPIVersion 1
#define kTestHostPluginMainName "TestHostPluginMain"

    enum
    {
        kTestHostSelector_Startup = 1,
        kTestHostSelector_Shutdown = 2,
        kTestHostSelector_Timer = 3,
        kTestHostSelector_Idle = 4,
        kTestHostSelector_Activate = 5
    };

    /* What the host offers its plug-ins. */
    typedef struct TestHostServices
    {
        /* Adds one line to the host's transcript (standard output). */
        void (*Print)(const char* line);
        /* The documents the script opened, in the order opened. */
        int32_t (*CountDocuments)(void);
        const char* (*GetDocumentPath)(int32_t index);
        /* Adds an item to a menu of the host's menu model. */
        void (*AddMenuItem)(const char* menu, const char* item);
        /* 1 when a face of exactly that PostScript name is in the host's own
         * fontconfig view (brought up to date first), else 0. */
        int32_t (*IsFontInView)(const char* postScriptName);
    } TestHostServices;

    typedef struct TestHostMessage
    {
        int32_t apiVersion;
        const TestHostServices* services;
        /* The plug-in's bundle folder and the host's name. */
        const char* pluginPath;
        const char* hostName;
        /* The script action's text after its word, during that action's
         * call; NULL in every other call. */
        const char* argument;
    } TestHostMessage;

    typedef int32_t (*TestHostPluginMainFunction)(int32_t selector, const TestHostMessage* message);

#ifdef __cplusplus
}
#endif

#endif /* TEST_HOST_PLUGIN_H */
