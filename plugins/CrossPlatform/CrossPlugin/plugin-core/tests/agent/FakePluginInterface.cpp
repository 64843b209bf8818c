/*
 * Stands in for the plugin interface by pointing the shared CPILoader's function pointers at local
 * functions that need no running agent. InstallFakePluginInterface creates a fresh state object
 * and must run before Fake() or any of the fake functions, because they all work through the one
 * sFake pointer. Tests set results and read counters through Fake(), while the code under test
 * reaches the same state by calling through the loader. Some fakes answer from that state and
 * record their calls; others give fixed answers.
 */
#include "FakePluginInterface.h"

#include <algorithm>
#include <cstring>

#include "GlyphSealSupport.h"

namespace
{
// Null until the first install, and dereferenced without a check by the fakes that use state.
SFakePluginInterface* sFake = nullptr;
// A non-null marker address, never dereferenced here: each fake leaves its facade argument unnamed
// and unused.
GPluginFacade* const kFacade = reinterpret_cast<GPluginFacade*>(0x1);

// Every value is stored as a CFString, the numeric ones included, so a reader has to parse "5"
// rather than expect a CFNumber. The caller owns the returned reference.
CFMutableDictionaryRef NewLibrary(const char* id, const char* name, const char* type)
{
    CFMutableDictionaryRef library =
        CFDictionaryCreateMutable(nullptr, 0, &kCFTypeDictionaryKeyCallBacks, &kCFTypeDictionaryValueCallBacks);
    const char* keys[] = {"WorkgroupID", "WorkgroupName", "WorkgroupType"};
    const char* values[] = {id, name, type};
    for (int i = 0; i < 3; ++i)
    {
        CFStringRef k = CFStringCreateWithCString(nullptr, keys[i], kCFStringEncodingUTF8);
        CFStringRef v = CFStringCreateWithCString(nullptr, values[i], kCFStringEncodingUTF8);
        CFDictionarySetValue(library, k, v);
        // The dictionary was created with the CFType callbacks and holds its own retains, so
        // dropping the local references leaves the entries alive.
        CFRelease(k);
        CFRelease(v);
    }
    return library;
}

void CopyName(const char* name, char* buffer, unsigned long size)
{
    // The size check also keeps size - 1 from wrapping round to a huge unsigned value.
    if (buffer != nullptr && size > 0)
    {
        std::strncpy(buffer, name, size - 1);
        // strncpy writes no terminator when the name fills the space it is given. With size 4,
        // "Personal" becomes "Per" plus this null.
        buffer[size - 1] = '\0';
    }
}

CorvantaPluginFacadeRef FakeGetPluginFacadeInstance()
{
    return kFacade;
}
uint32_t FakeInitAppInstance(CorvantaPluginFacadeRef, int32_t, uint32_t)
{
    // Counted before the result is returned, so attempts set up to fail are counted too.
    ++sFake->initAppCalls;
    return sFake->initApp;
}
uint32_t FakeInitThreadInstance(CorvantaPluginFacadeRef)
{
    return sFake->initThread;
}
uint32_t FakeDestroyThreadInstance(CorvantaPluginFacadeRef)
{
    return 0;
}
uint32_t FakeGetIsCoreAgentProcessRunning(CorvantaPluginFacadeRef, uint32_t* running)
{
    *running = sFake->running;
    return sFake->runningResult;
}
uint32_t FakeGetIsStandaloneMode(CorvantaPluginFacadeRef, uint32_t* standalone)
{
    *standalone = sFake->standalone;
    return 0;
}
uint32_t FakeGetIsLoggedIn(CorvantaPluginFacadeRef, uint32_t* loggedIn)
{
    *loggedIn = 1;
    return 0;
}
uint32_t FakeGetAreSchemaVersionsInSync(CorvantaPluginFacadeRef, uint32_t* inSync)
{
    *inSync = sFake->schemaInSync;
    return 0;
}
uint32_t FakeGetIsGoogleWebFontsEnabled(CorvantaPluginFacadeRef, uint32_t* enabled)
{
    ++sFake->webFontsQueries;
    *enabled = sFake->webFonts;
    return 0;
}
uint32_t FakeGetFontVaultPath(CorvantaPluginFacadeRef, unsigned long size, char* path)
{
    CopyName("/vault", path, size);
    return 0;
}
void FakeGetDefaultLibraryName(CorvantaPluginFacadeRef, char* buffer, unsigned long size)
{
    CopyName("Personal", buffer, size);
}
uint32_t FakeRegisterForNotifications(CorvantaPluginFacadeRef, CorvantaPluginCallback callback)
{
    ++sFake->registerCalls;
    sFake->registered = callback;
    // The hook runs after the callback is stored but before registration returns, so it can
    // already use the registered callback, as when a notification arrives in the middle of
    // registering.
    if (sFake->onRegister)
        sFake->onRegister();
    return 0;
}
uint32_t FakeUnregisterForNotifications(CorvantaPluginFacadeRef, CorvantaPluginCallback)
{
    ++sFake->unregisterCalls;
    // Clears the stored callback whichever one was passed in.
    sFake->registered = nullptr;
    return 0;
}
// Libraries 5 and 9 are always listed, in that order; 7 and 11 follow only when their flags are
// nonzero. The caller receives an array it must release, and the array alone keeps the
// dictionaries alive once the local references are released.
uint32_t FakeGetAllWorkgroupsForUser(CorvantaPluginFacadeRef, CFMutableArrayRef* out, int32_t includeSystem,
                                     int32_t includeTypekit)
{
    *out = CFArrayCreateMutable(nullptr, 0, &kCFTypeArrayCallBacks);
    CFMutableDictionaryRef personal = NewLibrary("5", "Mine", "2");
    CFArrayAppendValue(*out, personal);
    CFRelease(personal);
    CFMutableDictionaryRef google = NewLibrary("9", "Web", "8");
    CFArrayAppendValue(*out, google);
    CFRelease(google);
    if (includeSystem)
    {
        CFMutableDictionaryRef system = NewLibrary("7", "System", "4");
        CFArrayAppendValue(*out, system);
        CFRelease(system);
    }
    if (includeTypekit)
    {
        // Named as the agent stores it.
        CFMutableDictionaryRef typekit = NewLibrary("11", "Typekit Library (LOCALIZE ME)", "9");
        CFArrayAppendValue(*out, typekit);
        CFRelease(typekit);
    }
    return 0;
}
uint32_t FakeGetPermission(CorvantaPluginFacadeRef, bool, const char*, uint32_t, uint32_t* has)
{
    *has = 0;
    return 0;
}
void FakeGetCanActivateAcrossWorkgroupsColumnID(char* buffer, unsigned long size)
{
    CopyName("User__canActivateAcrossWorkgroups", buffer, size);
}
void FakeGetExportFontsColumnID(char* buffer, unsigned long size)
{
    CopyName("FontWorkgroupUserPermissions__canExportFonts", buffer, size);
}
uint32_t FakeGetFontsByPostscriptName(CorvantaPluginFacadeRef, const char*, const uint32_t* libraries,
                                      unsigned long libraryCount, uint32_t* ids, uint32_t capacity, uint32_t* count)
{
    std::vector<uint32_t> list(libraries, libraries + libraryCount);
    // Each lookup appends its own list, so both the number and the order of lookups can be
    // checked.
    sFake->lookupLibraries.push_back(list);
    // The faces of every library asked: 7 is the system library's.
    std::vector<uint32_t> found;
    // postScriptIDs is added once however many libraries other than 7 are asked. Libraries {5, 9}
    // give postScriptIDs, {7} gives systemIDs, {5, 7} gives both with postScriptIDs first, and an
    // empty list gives nothing.
    if (std::any_of(list.begin(), list.end(), [](uint32_t library) { return library != 7; }))
        found = sFake->postScriptIDs;
    if (std::find(list.begin(), list.end(), 7u) != list.end())
        found.insert(found.end(), sFake->systemIDs.begin(), sFake->systemIDs.end());
    *count = 0;
    // Fills only what fits, and count reports the IDs written, not those found. With three found
    // and a capacity of 2, the first two are written, count is 2 and the nonzero code is returned.
    for (uint32_t id : found)
        if (*count < capacity)
            ids[(*count)++] = id;
    return found.size() > capacity ? 0x0C000000 : 0;
}
// A record naming the font asked for ("DatabaseID", as the query holds it).
uint32_t FakeGetFontInfoByID(CorvantaPluginFacadeRef, const uint32_t*, unsigned long, CFDictionaryRef query,
                             uint32_t* id, CFMutableDictionaryRef* record)
{
    const long asked = GlyphSealSupport::GetDecimalValue(query, kGM_DatabaseIDKey);
    // Recorded before the configured result is checked, so failed queries show up as well.
    sFake->fontInfoIDs.push_back(static_cast<uint32_t>(asked));
    *id = 0;
    *record = nullptr;
    // The outputs were cleared above, so a configured failure leaves the ID at 0 and the record
    // null.
    if (sFake->fontInfoResult != 0)
        return sFake->fontInfoResult;
    *id = static_cast<uint32_t>(asked);
    *record = GlyphSealSupport::CreateGlyphSealDictionary(nullptr);
    (void)GlyphSealSupport::SetDecimalValue(*record, kGM_DatabaseIDKey, asked);
    (void)GlyphSealSupport::SetDecimalValue(*record, kGM_ActivationStateKey, 1);
    return 0;
}
// The records GetFontInfoByID gives, of each id asked but the missing ones.
uint32_t FakeGetFontInfosByIDs(CorvantaPluginFacadeRef, const uint32_t*, unsigned long, unsigned long count,
                               const uint32_t* ids, CFMutableArrayRef records)
{
    sFake->fontInfosIDs.emplace_back(ids, ids + count);
    for (unsigned long i = 0; i < count; ++i)
    {
        // Missing IDs are skipped without an error, so records can come back shorter than the
        // request: asking for 3, 4, 5 with 4 missing appends records for 3 and 5 and still returns
        // 0. Match records by their ID, not by position.
        if (std::find(sFake->fontInfosMissing.begin(), sFake->fontInfosMissing.end(), ids[i]) !=
            sFake->fontInfosMissing.end())
            continue;
        CFMutableDictionaryRef record = GlyphSealSupport::CreateGlyphSealDictionary(nullptr);
        (void)GlyphSealSupport::SetDecimalValue(record, kGM_DatabaseIDKey, ids[i]);
        (void)GlyphSealSupport::SetDecimalValue(record, kGM_ActivationStateKey, 1);
        CFArrayAppendValue(records, record);
        CFRelease(record);
    }
    return 0;
}
uint32_t FakeActivateFonts(CorvantaPluginFacadeRef, unsigned long, const uint32_t*, void*, int32_t, int32_t, int32_t,
                           uint32_t, uint32_t, uint32_t*, uint32_t*, uint32_t*, uint32_t*)
{
    ++sFake->activateCalls;
    // Queued results are used up front first, then activateResultAfter answers every later call. A
    // queue of 1, 2 with 0 afterwards yields 1, 2, 0, 0.
    if (sFake->activateResults.empty())
        return sFake->activateResultAfter;
    const uint32_t result = sFake->activateResults.front();
    sFake->activateResults.pop_front();
    return result;
}
uint32_t FakeSetReleaseAtProcessEnd(CorvantaPluginFacadeRef, int32_t)
{
    return 0;
}
}  // namespace

// Valid only after an install, and the reference dies at the next one, so fetch it again rather
// than keep it.
SFakePluginInterface& Fake()
{
    return *sFake;
}

void InstallFakePluginInterface()
{
    // Discards the previous test's settings and counters; on the first call the pointer is null
    // and delete does nothing.
    delete sFake;
    sFake = new SFakePluginInterface();
    // The loader is shared, so the replaced pointers stay in place after a test ends. Loader
    // entries not assigned below keep whatever they held.
    CPILoader* loader = CPILoader::GetSharedInstance();
    loader->pfGetPluginFacadeInstance = &FakeGetPluginFacadeInstance;
    loader->pfInitAppInstance = &FakeInitAppInstance;
    loader->pfInitThreadInstance = &FakeInitThreadInstance;
    loader->pfDestroyThreadInstance = &FakeDestroyThreadInstance;
    loader->pfGetIsCoreAgentProcessRunning = &FakeGetIsCoreAgentProcessRunning;
    loader->pfGetIsStandaloneMode = &FakeGetIsStandaloneMode;
    loader->pfGetIsLoggedIn = &FakeGetIsLoggedIn;
    loader->pfGetAreSchemaVersionsInSync = &FakeGetAreSchemaVersionsInSync;
    loader->pfGetIsGoogleWebFontsEnabled = &FakeGetIsGoogleWebFontsEnabled;
    loader->pfGetFontVaultPath = &FakeGetFontVaultPath;
    loader->pfGetDefaultLibraryName = &FakeGetDefaultLibraryName;
    loader->pfRegisterForNotifications = &FakeRegisterForNotifications;
    loader->pfUnregisterForNotifications = &FakeUnregisterForNotifications;
    loader->pfGetAllWorkgroupsForUser = &FakeGetAllWorkgroupsForUser;
    loader->pfGetPermission = &FakeGetPermission;
    loader->pfGetCanActivateAcrossWorkgroupsColumnID = &FakeGetCanActivateAcrossWorkgroupsColumnID;
    loader->pfGetExportFontsColumnID = &FakeGetExportFontsColumnID;
    loader->pfGetFontsByPostscriptName = &FakeGetFontsByPostscriptName;
    loader->pfGetFontInfoByID = &FakeGetFontInfoByID;
    loader->pfGetFontInfosByIDs = &FakeGetFontInfosByIDs;
    loader->pfActivateFonts = &FakeActivateFonts;
    loader->pfSetReleaseAtProcessEnd = &FakeSetReleaseAtProcessEnd;
}
