#ifndef CORVANTA_PLUGIN_INTERFACE_H
#define CORVANTA_PLUGIN_INTERFACE_H

/*
 * CorvantaPluginInterface: the library a host plug-in loads at run time
 * (dlopen) and binds by the 80 plain names declared here (dlsym). It runs the
 * font-management SDK inside the host's process: reads go to the font
 * database on the calling thread, changes go to the agent as messages.
 *
 * The frame every function follows:
 * - Results are 32-bit codes, 0 for success; a failing step's code comes back
 *   unchanged (0x0200200D and 0x0300100E mean the agent is gone: relaunch it
 *   and call again). A null pointer argument gives 0x05000000, an exception
 *   inside the library 0x01000000. Every failure is logged once where it
 *   happens, under "PluginInterface".
 * - Most functions take the handle of GetPluginFacadeInstance first.
 * - Out-parameters are written only on success unless a comment says
 *   otherwise. Booleans go out as 0 or 1 through a uint32_t pointer. Texts go
 *   into caller buffers as BSD strlcpy writes them (cut short, NUL-terminated)
 *   unless a comment says otherwise.
 * - Library id 0 stands for every library the user may activate from.
 * - CoreFoundation objects the caller passes stay the caller's and are only
 *   added to; objects handed out through an out pointer belong to the caller.
 * - Any thread may call; a thread calls InitThreadInstance before its first
 *   call and DestroyThreadInstance after its last (closing its database
 *   connections). A thread that ends without it leaves its connections, when
 *   no statement or transaction of it is open, to the next thread that calls.
 *   The notification callback runs on a thread of the library
 *   and must return without waiting for the agent.
 *
 * The CoreFoundation values are those of cf-lite, one copy per process.
 */

#include <stdbool.h>
#include <stdint.h>

#include "CoreFoundationLiteValues.h"

#ifdef __cplusplus
extern "C" {
#endif

/* The library is built with hidden symbols; these are the ones it shows. */
#if defined(__GNUC__)
#pragma GCC visibility push(default)
#endif

/* The facade handle: opaque to the host. */
typedef struct GPluginFacade* CorvantaPluginFacadeRef;

/* Kinds of the notification callback; the payload each carries:
 * 0 agent shutdown (none); 1 online state (uint8_t 1/0); 2 login state
 * (CFDictionary "isLoggedIn" CFBoolean, "serverType" CFNumber int);
 * 3 libraries changed, 4 permissions changed (none); 8 activated,
 * 9 deactivated, 10 missing (uint32_t font id); 11/15/19/21/27 replication
 * progress in mode 4/5/1/2/6 (CFDictionary "text", "stepIndex", "numSteps");
 * 12/16/20/22/28 replication in that mode stopped (none); 14 Google web fonts
 * on or off (uint8_t 1/0); 17 previews rendered (CFDictionary: CFNumber font
 * id -> CFDictionary "pngBytes", "pngFilename", "2xPNGFilename"); 18 smart
 * lists changed, 23 panel data changed, 25 offline download finished (none);
 * 24 design activation not compliant (uint32_t font id). Payloads live only
 * for the call. */
enum
{
    kCorvantaCallbackKind_AgentShutdown = 0,
    kCorvantaCallbackKind_OnlineStateChanged = 1,
    kCorvantaCallbackKind_LoggedInStateChanged = 2,
    kCorvantaCallbackKind_WorkgroupsChanged = 3,
    kCorvantaCallbackKind_UserPermissionsChanged = 4,
    kCorvantaCallbackKind_FontActivated = 8,
    kCorvantaCallbackKind_FontDeactivated = 9,
    kCorvantaCallbackKind_FontMissing = 10,
    kCorvantaCallbackKind_ReplicationMode4Progress = 11,
    kCorvantaCallbackKind_ReplicationMode4Stopped = 12,
    kCorvantaCallbackKind_GoogleWebFontsEnabled = 14,
    kCorvantaCallbackKind_GoogleReplicationProgress = 15,
    kCorvantaCallbackKind_GoogleReplicationStopped = 16,
    kCorvantaCallbackKind_PreviewPNGsRendered = 17,
    kCorvantaCallbackKind_SmartListsChanged = 18,
    kCorvantaCallbackKind_BulkReplicationProgress = 19,
    kCorvantaCallbackKind_BulkReplicationStopped = 20,
    kCorvantaCallbackKind_IncrementalReplicationProgress = 21,
    kCorvantaCallbackKind_IncrementalReplicationStopped = 22,
    kCorvantaCallbackKind_PanelDataChanged = 23,
    kCorvantaCallbackKind_DesignActivationNonCompliant = 24,
    kCorvantaCallbackKind_OfflineDownloadFinished = 25,
    kCorvantaCallbackKind_FontServerReplicationProgress = 27,
    kCorvantaCallbackKind_FontServerReplicationStopped = 28
};

/* The host's callback; its result is not used. */
typedef uint32_t (*CorvantaPluginCallback)(int32_t kind, void* payload);

/* ---- Life cycle and state ---- */
/* The one facade of the process, created on the first call; never null. */
CorvantaPluginFacadeRef GetPluginFacadeInstance(void);
/* Initialises the SDK once per process (a later call returns 0 at once; after
 * a failure a later call tries again). Host types: 0 generic, 2 to 6 the
 * design applications. */
uint32_t InitAppInstance(CorvantaPluginFacadeRef pFacade, int32_t eHostType, uint32_t hostMajorVersion);
uint32_t InitThreadInstance(CorvantaPluginFacadeRef pFacade);
uint32_t DestroyThreadInstance(CorvantaPluginFacadeRef pFacade);
uint32_t GetFontVaultPath(CorvantaPluginFacadeRef pFacade, unsigned long bufferSize, char* utf8VaultPath);
uint32_t GetIsCoreAgentProcessRunning(CorvantaPluginFacadeRef pFacade, uint32_t* pIsRunning);
/* 0x01000000 while the product mode is neither standalone nor client-server. */
uint32_t GetIsStandaloneMode(CorvantaPluginFacadeRef pFacade, uint32_t* pIsStandalone);
/* A size of 0 or a null argument leaves the buffer untouched. */
void GetDefaultLibraryName(CorvantaPluginFacadeRef pFacade, char* pLibraryNameBuffer,
                           unsigned long libraryNameBufferSize);
uint32_t GetAreSchemaVersionsInSync(CorvantaPluginFacadeRef pFacade, uint32_t* pSchemaVersionsInSync);
uint32_t GetIsLoggedIn(CorvantaPluginFacadeRef pFacade, uint32_t* pIsLoggedIn);
uint32_t GetIsReplicationRunning(CorvantaPluginFacadeRef pFacade, uint32_t* isReplicationRunning);
uint32_t GetCurrentReplicationMode(CorvantaPluginFacadeRef pFacade, int32_t* replicationMode);
/* 1 when a folder exists at the path; 0 for a null path or a file. */
uint32_t OSDoesDirectoryExist(const char* path);
uint32_t OSCreateDirectory(const char* utf8DirSpec, int32_t recursively);
/* The log file "Font Plug-in Logs/<logFileName>" below the product's log
 * folder, rolling over at 5000000 bytes. */
uint32_t BeginLogging(CorvantaPluginFacadeRef pFacade, const char* logFileName);
/* One log line holding the text unchanged (never used as a format). */
void Log(CorvantaPluginFacadeRef pFacade, const char* text);
/* Stops this process's previews and drops the SDK facade; afterwards every
 * call that needs it gives 0x05000000. */
uint32_t CleanUpOnShutdown(CorvantaPluginFacadeRef pFacade);

/* ---- Notifications ---- */
/* One callback per process: a second registration returns 0 and keeps the
 * first. */
uint32_t RegisterForNotifications(CorvantaPluginFacadeRef pFacade, CorvantaPluginCallback callback);
/* The callback argument is not read. */
uint32_t UnregisterForNotifications(CorvantaPluginFacadeRef pFacade, CorvantaPluginCallback callback);

/* ---- Activation ---- */
uint32_t EnableDesignActivation(CorvantaPluginFacadeRef pFacade);
/* Waits until the agent's task ends. Mode 3 design-activates instead and
 * returns at once. 0x0500400C when a font was refused for licence compliance
 * (their ids, up to the capacity, in nonCompliantFonts; *numNonCompliantFonts
 * set to their number copied). Missing fonts, and ids that name no face, go
 * into missingFonts up to its capacity, each adding 1 to *numMissingFonts,
 * which the caller presets.
 * reserved is not read. */
uint32_t ActivateFonts(CorvantaPluginFacadeRef pFacade, unsigned long fontFaceIDCount, const uint32_t* fontFaceIDs,
                       void* reserved, int32_t eMode, int32_t overrideSystemFonts, int32_t overrideConflict,
                       uint32_t maxNumberOfMissingFonts, uint32_t maxNumberOfNonCompliantFonts,
                       uint32_t* missingFonts, uint32_t* nonCompliantFonts, uint32_t* numMissingFonts,
                       uint32_t* numNonCompliantFonts);
/* Whether the agent releases the automatic (mode 1) activations this
 * process asks for from now on once the process ends, however it ends: what
 * a plug-in does itself at its host's quit when its preferences ask it.
 * Off until set. */
uint32_t SetReleaseAtProcessEnd(CorvantaPluginFacadeRef pFacade, int32_t release);
/* Waits until the agent's task ends; the last code the task reported. */
uint32_t DeactivateFonts(CorvantaPluginFacadeRef facade, unsigned long fontFaceIDCount, const uint32_t* fontFaceIDs,
                         void* reserved);
/* Activates in this process only, waiting at most 7 s per queued font; stops
 * at the first failure. */
uint32_t PreviewActivateFonts(CorvantaPluginFacadeRef pFacade, unsigned long fontFaceIDCount,
                              const uint32_t* fontFaceIDs, void* reserved);

/* ---- Activation state ---- */
uint32_t GetFontIsActivated(CorvantaPluginFacadeRef pFacade, unsigned long fontIDCount, const uint32_t* fontIDs,
                            uint32_t* fontActivationStates);
/* 1 where the font is activated by a plug-in; only first positions of each
 * found id are written. */
uint32_t GetClientFontActivationStates(unsigned long fontIDCount, const uint32_t* fontIDs,
                                       uint32_t* fontActivationStates);
uint32_t FindFontsInSameFamilyForActivation(CFDictionaryRef inFontRef, const uint32_t* workgroupIDs,
                                            unsigned long workgroupIDCount, CFMutableArrayRef outFontsInFamily);
uint32_t GetFontConflicts(CorvantaPluginFacadeRef pFacade, unsigned long fontIDCount, const uint32_t* fontIDs,
                          uint32_t* conflictIDs);

/* ---- Font lookup and font records ---- */
/* 0x0C000000 when more fonts match than the capacity (the first ones written,
 * the full number in *pActualNumberOfFontIDs). */
uint32_t GetFontsByPostscriptName(CorvantaPluginFacadeRef pFacade, const char* utf8PostscriptName,
                                  const uint32_t* workgroupIDs, unsigned long workgroupIDCount, uint32_t* fontIDs,
                                  uint32_t maxNumberOfFontIDs, uint32_t* pActualNumberOfFontIDs);
uint32_t GetFontsByFamilyName(CorvantaPluginFacadeRef pFacade, const char* utf8FamilyName,
                              const uint32_t* workgroupIDs, unsigned long workgroupIDCount, uint32_t* fontIDs,
                              uint32_t maxNumberOfFontIDs, uint32_t* pActualNumberOfFontIDs);
/* The fonts of each of nameCount names, as GetFontsByFamilyName (byFamily) or
 * GetFontsByPostscriptName finds them one at a time, looked up together: the
 * ids of utf8Names[i] go to fontIDs from i * maxNumberOfFontIDsPerName on (at
 * most that many, the first ones), their full number to
 * pActualNumbersOfFontIDs[i]. A name with more fonts than the capacity is no
 * failure here. On failure the counts are 0 from the name it stopped at. */
uint32_t GetFontsByNames(CorvantaPluginFacadeRef pFacade, bool byFamily, unsigned long nameCount,
                         const char* const* utf8Names, const uint32_t* workgroupIDs, unsigned long workgroupIDCount,
                         uint32_t* fontIDs, uint32_t maxNumberOfFontIDsPerName, uint32_t* pActualNumbersOfFontIDs);
/* As GetFontsByNames, for each of listCount lists of libraries at once, in
 * one statement: list k is the next workgroupIDCounts[k] ids of workgroupIDs;
 * what utf8Names[i] finds in list k is what GetFontsByNames finds of it in
 * that list, its ids from (k * nameCount + i) * maxNumberOfFontIDsPerName
 * on, their full number in pActualNumbersOfFontIDs[k * nameCount + i]. A
 * list of no library is refused (0x04000000, all counts 0); no names or no
 * lists: nothing to do, nothing written. */
uint32_t GetFontsByNamesInLists(CorvantaPluginFacadeRef pFacade, bool byFamily, unsigned long nameCount,
                                const char* const* utf8Names, unsigned long listCount,
                                const unsigned long* workgroupIDCounts, const uint32_t* workgroupIDs,
                                uint32_t* fontIDs, uint32_t maxNumberOfFontIDsPerName,
                                uint32_t* pActualNumbersOfFontIDs);
/* The font record of the font whose "DatabaseID" fontInfo names; the new
 * dictionary belongs to the caller. */
uint32_t GetFontInfoByID(CorvantaPluginFacadeRef pFacade, const uint32_t* workgroupIDs,
                         unsigned long workgroupIDCount, CFDictionaryRef fontInfo,
                         uint32_t* pDatabaseID, CFMutableDictionaryRef* pFontDict);
/* The font records of the fonts fontIDs names, read in one query: each record
 * found in those libraries (or the system library), a new mutable dictionary
 * that outFontDicts alone holds, is appended to it in the order of fontIDs;
 * an id without one is left out. On failure outFontDicts may hold the
 * records read before it. */
uint32_t GetFontInfosByIDs(CorvantaPluginFacadeRef pFacade, const uint32_t* workgroupIDs,
                           unsigned long workgroupIDCount, unsigned long fontIDCount, const uint32_t* fontIDs,
                           CFMutableArrayRef outFontDicts);
/* Column identifiers; a null buffer or a size of 0 writes nothing. */
void GetActivationStateColumnID(char* buffer, unsigned long bufferSize);
void GetDisplayNameColumnID(char* buffer, unsigned long bufferSize);
void GetFamilyGroupIDColumnID(char* buffer, unsigned long bufferSize);
void GetFamilyGroupNameColumnID(char* buffer, unsigned long bufferSize);
void GetFamilyNameColumnID(char* buffer, unsigned long bufferSize);
void GetFileSizeColumnID(char* buffer, unsigned long bufferSize);
void GetFontFaceIDColumnID(char* buffer, unsigned long bufferSize);
void GetFontLocationColumnID(char* buffer, unsigned long bufferSize);
void GetFontTypeColumnID(char* buffer, unsigned long bufferSize);
void GetFontVersionColumnID(char* buffer, unsigned long bufferSize);
void GetFoundryNameColumnID(char* buffer, unsigned long bufferSize);
void GetGlyphSealChecksumColumnID(char* buffer, unsigned long bufferSize);
void GetIsFontLocalColumnID(char* buffer, unsigned long bufferSize);
void GetIsDizovariFileColumnID(char* buffer, unsigned long bufferSize);
void GetKerningChecksumColumnID(char* buffer, unsigned long bufferSize);
void GetLegacyGlyphSealChecksumColumnID(char* buffer, unsigned long bufferSize);
void GetLocalPathColumnID(char* buffer, unsigned long bufferSize);
void GetPostscriptNameColumnID(char* buffer, unsigned long bufferSize);
void GetScannedFoundryColumnID(char* buffer, unsigned long bufferSize);

/* ---- Libraries, permissions, sets and export ---- */
uint32_t ExportFonts(CorvantaPluginFacadeRef pFacade, unsigned long fontIDCount, const uint32_t* fontIDs,
                     const char* utf8DestinationFolder, uint32_t workgroupID, int32_t ignoreUnavailableFonts);
uint32_t CanExportFonts(CorvantaPluginFacadeRef pFacade, unsigned long fontIDCount, const uint32_t* fontIDs,
                        uint32_t* pCanExportFonts);
uint32_t CreateTopLevelSet(CorvantaPluginFacadeRef pFacade, uint32_t* pSetID, uint32_t workgroupID,
                           const char* utf8Name, int32_t eSetType, int32_t isServerPermActive,
                           unsigned long fontIDCount, const uint32_t* fontIDs);
uint32_t AddFontsToSets(CorvantaPluginFacadeRef pFacade, unsigned long fontIDCount, const uint32_t* fontIDs,
                        unsigned long setIDCount, const uint32_t* setIDs);
/* 1 for library id 0, else 0. */
uint32_t IsAllWorkgroups(uint32_t workgroupID);
/* columnName is a flag column of the permission tables
 * ("FontWorkgroupUserPermissions__canExportFonts" per library,
 * "User__canActivateAcrossWorkgroups" global); any other name gives
 * 0x04000000. */
uint32_t GetPermission(CorvantaPluginFacadeRef pFacade, bool isGlobalPermission, const char* columnName,
                       uint32_t workgroupID, uint32_t* hasPermission);
/* A new array of library records ("WorkgroupName", "WorkgroupID",
 * "WorkgroupType", all strings) that the caller releases. */
uint32_t GetAllWorkgroupsForUser(CorvantaPluginFacadeRef pFacade, CFMutableArrayRef* pWorkgroups,
                                 int32_t includeSystemWorkgroup, int32_t includeTypekitLibrary);
/* The system fonts' library id, 0xFFFFFFFF when there is none. */
uint32_t GetSystemWorkgroupID(CorvantaPluginFacadeRef pFacade);
void GetWorkgroupIDColumnID(char* buffer, unsigned long bufferSize);
void GetWorkgroupNameColumnID(char* buffer, unsigned long bufferSize);
void GetWorkgroupTypeColumnID(char* buffer, unsigned long bufferSize);
void GetExportFontsColumnID(char* buffer, unsigned long bufferSize);
void GetCanActivateAcrossWorkgroupsColumnID(char* buffer, unsigned long bufferSize);

/* ---- Panel smart lists ---- */
uint32_t CreateSmartList(CorvantaPluginFacadeRef pFacade, const char* name, unsigned long workgroupIDsCount,
                         const uint32_t* workgroupIDs, unsigned long setIDsCount, const uint32_t* setIDs,
                         unsigned long smartSetIDsCount, const uint32_t* smartSetIDs, uint32_t* smartListID);
uint32_t RenameSmartList(CorvantaPluginFacadeRef pFacade, uint32_t smartListID, const char* newName);
uint32_t SetSmartListQuery(CorvantaPluginFacadeRef pFacade, uint32_t smartListID, unsigned long workgroupIDsCount,
                           const uint32_t* workgroupIDs, unsigned long setIDsCount, const uint32_t* setIDs,
                           unsigned long smartSetIDsCount, const uint32_t* smartSetIDs);
uint32_t DeleteSmartList(CorvantaPluginFacadeRef pFacade, uint32_t smartListID);
uint32_t GetAllSmartLists(CorvantaPluginFacadeRef pFacade, CFMutableArrayRef smartLists);
uint32_t GetSmartList(CorvantaPluginFacadeRef pFacade, uint32_t smartListID, CFMutableDictionaryRef listDefinition);
/* Appends the tree text to treeXML. */
uint32_t GetPanelSmartListTree(CorvantaPluginFacadeRef pFacade, uint32_t smartListID, CFMutableStringRef treeXML);
uint32_t GetSmartListFonts(CorvantaPluginFacadeRef pFacade, uint32_t smartListID, CFMutableArrayRef fontsArray);
uint32_t QueryForSmartListFonts(CorvantaPluginFacadeRef pFacade, uint32_t workgroupIDsCount,
                                const uint32_t* workgroupIDs, uint32_t setIDsCount, const uint32_t* setIDs,
                                uint32_t smartSetIDsCount, const uint32_t* smartSetIDs, CFMutableArrayRef results);

/* ---- Previews, web fonts and panel tracking ---- */
uint32_t GetGoogleFonts(CorvantaPluginFacadeRef pFacade, CFMutableArrayRef googleFonts);
uint32_t GetIsGoogleWebFontsEnabled(CorvantaPluginFacadeRef pFacade, uint32_t* isEnabled);
uint32_t SetGoogleWebFontsEnabled(CorvantaPluginFacadeRef pFacade, int32_t enable);
/* 1 in the standalone product mode, else 0. */
uint32_t CanAccessGoogleFonts(CorvantaPluginFacadeRef pFacadeInstanceHandle);
/* Refuses (0x0C000000, buffer untouched) a path that does not fit whole. */
uint32_t GetRenderedPNGsDirectory(CorvantaPluginFacadeRef pFacade, unsigned long bufferSize, char* path);
/* Queues the previews; they come back as callback kind 17. */
uint32_t RenderFontNamePreviewPNGs(CorvantaPluginFacadeRef pFacade, unsigned long highPriorityFontIDCount,
                                   const uint32_t* highPriorityFontIDs, unsigned long allFontIDCount,
                                   const uint32_t* allFontIDs, uint32_t smartListID, uint32_t fontSize,
                                   uint32_t width, uint32_t height, bool render2x);
uint32_t TrackFontPanelClick(CorvantaPluginFacadeRef pFacade, uint32_t fontID, const char* version);

#if defined(__GNUC__)
#pragma GCC visibility pop
#endif

#ifdef __cplusplus
}
#endif

#endif /* CORVANTA_PLUGIN_INTERFACE_H */
