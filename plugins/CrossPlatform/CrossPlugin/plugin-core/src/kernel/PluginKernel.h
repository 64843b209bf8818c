/* The JSON C API of libPluginKernel.so: how a host without an adapter of
 * its own drives the plug-in core. Texts are NUL-terminated UTF-8; font
 * lists cross as JSON arrays of objects whose values are strings.
 *
 * Every function returns 0 or an error code of the core. A function that
 * returns text writes it into the caller's buffer, whose size in bytes it
 * reads from *size: the text fits when its length is below the size (room
 * for the NUL); what happens when it does not is said with each function (a
 * reported length never counts the NUL). Nothing the library allocates is
 * handed to the caller.
 *
 * Call InitializePluginKernelInterface once first and
 * TerminatePluginKernelInterface when the host quits; GetAPIVersion may come
 * at any time. Everything runs on the host's main thread, one call at a time.
 */
#ifndef PLUGIN_KERNEL_H
#define PLUGIN_KERNEL_H

#include <stdbool.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C"
{
#endif

#if defined(__GNUC__)
#define PLUGIN_KERNEL_API __attribute__((visibility("default")))
#else
#define PLUGIN_KERNEL_API
#endif

    /* The item callback of CreateMenusFromJSONBuffer; 0 goes on. */
    typedef uint32_t (*PluginKernelMenuItemCallback)(const char* itemID, const char* label, const char* title,
                                                     bool checked, bool enabled, bool hasChildren,
                                                     const char* parentLabel, void* context);

    PLUGIN_KERNEL_API uint32_t InitializePluginKernelInterface(const char* bundleIdentifier);
    PLUGIN_KERNEL_API uint32_t TerminatePluginKernelInterface(void);
    /* Writes 1; a requested version of 2 or more gives 0x08000000. */
    PLUGIN_KERNEL_API uint32_t GetAPIVersion(int32_t* version, uint32_t requestedVersion);

    /* The new document's identifier; 0x04000000 (size unchanged) when it
     * does not fit, the document tracked all the same. */
    PLUGIN_KERNEL_API uint32_t HandleCreateNewDocument(char* buffer, uint64_t* size);
    PLUGIN_KERNEL_API uint32_t SetPathForDocument(const char* path, const char* documentIdentifier);
    /* The identifier, cut to size - 1 bytes when it does not fit. */
    PLUGIN_KERNEL_API uint32_t GetIDForDocument(const char* path, char* buffer, uint64_t* size);
    /* Font lists: 0x0C000000 and *size set to the length needed when they
     * do not fit. */
    PLUGIN_KERNEL_API uint32_t GetDocumentFontUsage(const char* path, char* buffer, uint64_t* size);
    PLUGIN_KERNEL_API uint32_t UpdateDocumentFontUsage(const char* documentIdentifier, const char* json);
    PLUGIN_KERNEL_API uint32_t HandleOpenExistingDocument(const char* path, char* buffer, uint64_t* size);
    PLUGIN_KERNEL_API uint32_t HandleSaveDocument(const char* path, const char* knownFontUsage);
    PLUGIN_KERNEL_API uint32_t HandleCloseDocument(const char* path, const char* knownFontUsage);
    /* The buffer holds a font list in and the answer out. */
    PLUGIN_KERNEL_API uint32_t ActivateChosenFonts(const char* path, char* buffer, uint64_t* size);
    PLUGIN_KERNEL_API uint32_t InvokeResolveDialog(char* buffer, uint64_t* size);
    PLUGIN_KERNEL_API uint32_t InvokeRestrictedFontsDialog(const char* unused, const char* json);
    /* The preferences as {"key":"value",...}; 0x0C000000 when they do not fit. */
    PLUGIN_KERNEL_API uint32_t GetSettings(char* buffer, uint64_t* size);
    PLUGIN_KERNEL_API uint32_t IdleEvent(void);

    /* The panel: the host's panel-event binding (accepted, not kept), the
     * socket poll with the queued notifications, and the socket's port. */
    PLUGIN_KERNEL_API uint32_t RegisterPlugPlug(void* plugPlug);
    PLUGIN_KERNEL_API uint32_t ProcessPanelMessages(bool closeListeningSocket);
    PLUGIN_KERNEL_API uint32_t GetSocketPort(int32_t* port);

    /* Menus and commands. */
    PLUGIN_KERNEL_API uint32_t PluginIsEnabled(bool showMessages, bool* enabled);
    PLUGIN_KERNEL_API uint32_t InvokeCommandDialog(const char* documentIdentifier, const char* knownFontUsage);
    /* 0x0C000000 (size unchanged) when the menu does not fit. */
    PLUGIN_KERNEL_API uint32_t GetMenus(const char* documentIdentifier, char* buffer, uint64_t* size);
    PLUGIN_KERNEL_API uint32_t CreateMenusFromJSONBuffer(const char* menuJSON, PluginKernelMenuItemCallback callback,
                                                         void* context);
    PLUGIN_KERNEL_API uint32_t HandleMenuSelection(const char* documentIdentifier, const char* menuJSON,
                                                   const char* itemID);

#ifdef __cplusplus
}
#endif

#endif /* PLUGIN_KERNEL_H */
