#pragma once

// The forwarders of the older OS calls, exported with C linkage under the
// name "Deprecated" + the call's name. They keep the calls' parameter lists
// and error conventions, so code written against them needs no change.
//
// On Linux these calls do not exist. What the system's own code relies on
// works here: the File Manager references and forks run over the AppleDouble
// sidecar store (GAppleDoubleStore), and the Resource Manager with its
// memory handles reads classic resource maps from resource forks (read
// only). Every other forwarder reports failure in its call's own convention
// (unimpErr, a null result, false). The types below are this system's own
// minimal declarations of what the parameter lists need.
//
// Thread rules: the File Manager forwarders may be called from any thread.
// The Resource Manager keeps, as the OS does, one process-wide current
// resource file and error; its state is locked, but the current-file model
// is only meaningful from one thread at a time.

#include <cstdint>
#include <cstdio>

extern "C" {

typedef std::uint8_t UInt8;
typedef std::int8_t SInt8;
typedef std::uint16_t UInt16;
typedef std::int16_t SInt16;
typedef std::uint32_t UInt32;
typedef std::int32_t SInt32;
typedef std::int64_t SInt64;
typedef std::uint64_t UInt64;
typedef unsigned char Boolean;
typedef SInt16 OSErr;
typedef SInt32 OSStatus;
typedef UInt32 OSType;
typedef UInt32 OptionBits;
typedef UInt16 UniChar;
typedef unsigned long UniCharCount;
typedef unsigned long ByteCount;
typedef unsigned long ItemCount;
typedef long Size;
typedef char* Ptr;
typedef Ptr* Handle;
typedef unsigned char Str255[256];
typedef const unsigned char* ConstStr255Param;
typedef SInt32 FSIORefNum;
typedef SInt16 FSVolumeRefNum;
typedef SInt16 ResFileRefNum;
typedef SInt16 ResID;
typedef SInt16 ResourceIndex;
typedef SInt16 ResourceCount;
typedef OSType ResType;
typedef UInt32 FSCatalogInfoBitmap;
typedef UInt16 EventMask;
typedef long CFIndex;

enum
{
    noErr = 0,
    unimpErr = -4,
    eofErr = -39,
    fnfErr = -43,
    fLckdErr = -45,
    paramErr = -50,
    permErr = -54,
    wrPermErr = -61,
    memFullErr = -108,
    nilHandleErr = -109,
    dupFNErr = -48,
    rfNumErr = -51,
    ioErr = -36,
    dskFulErr = -34,
    dirFulErr = -33,
    badMovErr = -122,
    resNotFound = -192,
    resFNotFound = -193,
    mapReadErr = -199,
    resAttrErr = -198,
    errFSForkExists = -1421,
    errFSBadForkRef = -1424,
    gestaltUndefSelectorErr = -5551,
    errAuthorizationInternal = -60008
};

enum
{
    fsCurPerm = 0,
    fsRdPerm = 1,
    fsWrPerm = 2,
    fsRdWrPerm = 3
};

enum
{
    fsAtMark = 0,
    fsFromStart = 1,
    fsFromLEOF = 2,
    fsFromMark = 3
};

enum
{
    kFSCatInfoNodeFlags = 0x00000002,
    kFSCatInfoFinderInfo = 0x00000800
};

enum
{
    kFSNodeLockedMask = 0x0001,
    kFSNodeIsDirectoryMask = 0x0010
};

// An opaque reference to an existing item (80 bytes, as on the OS).
struct FSRef
{
    UInt8 hidden[80];
};

struct HFSUniStr255
{
    UInt16 length;
    UniChar unicode[255];
};

struct FSSpec;
typedef FSSpec* FSSpecPtr;

struct UTCDateTime
{
    UInt16 highSeconds;
    UInt32 lowSeconds;
    UInt16 fraction;
};

// The catalogue fields this system reads or writes; others are kept as the
// OS lays them out but left zero here.
struct FSCatalogInfo
{
    UInt16 nodeFlags;
    SInt16 volume;
    UInt32 parentDirID;
    UInt32 nodeID;
    UInt8 sharingFlags;
    UInt8 userPrivileges;
    UInt8 reserved1;
    UInt8 reserved2;
    UTCDateTime createDate;
    UTCDateTime contentModDate;
    UTCDateTime attributeModDate;
    UTCDateTime accessDate;
    UTCDateTime backupDate;
    UInt32 permissions[4];
    UInt8 finderInfo[16];
    UInt8 extFinderInfo[16];
    UInt64 dataLogicalSize;
    UInt64 dataPhysicalSize;
    UInt64 rsrcLogicalSize;
    UInt64 rsrcPhysicalSize;
    UInt32 valence;
    UInt32 textEncodingHint;
};

struct EventRecord
{
    UInt16 what;
    unsigned long message;
    UInt32 when;
    SInt16 whereV;
    SInt16 whereH;
    UInt16 modifiers;
};

typedef struct OpaqueRgnHandle* RgnHandle;
typedef const struct __CFString* CFStringRef;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFURL* CFURLRef;
typedef struct __CFRunLoopSource* CFRunLoopSourceRef;
typedef struct __CFMachPort* CFMachPortRef;
typedef const struct __CFDictionary* CFPropertyListRef;
typedef struct AuthorizationOpaqueRef* AuthorizationRef;
typedef UInt32 AuthorizationFlags;

typedef UInt32 ATSFontRef;
typedef UInt32 ATSFontContainerRef;
typedef UInt32 ATSFontContext;
typedef UInt32 ATSFontFormat;
typedef UInt32 ATSOptionFlags;
typedef UInt32 ATSFontNotifyAction;
typedef UInt32 ATSFontAutoActivationSetting;
typedef struct ATSFontIterator_* ATSFontIterator;
struct ATSFontFilter;
struct ATSFontQuerySourceContext;
typedef CFPropertyListRef (*ATSFontQueryCallback)(UInt32 msgid, CFPropertyListRef data, void* refCon);

// ATS font calls.
OSStatus DeprecatedATSFontSetGlobalAutoActivationSetting(ATSFontAutoActivationSetting iSetting);
CFRunLoopSourceRef DeprecatedATSCreateFontQueryRunLoopSource(CFIndex queryOrder, CFIndex sourceOrder,
                                                             ATSFontQueryCallback callout,
                                                             const ATSFontQuerySourceContext* context);
OSStatus DeprecatedATSFontIteratorCreate(ATSFontContext iContext, const ATSFontFilter* iFilter,
                                         void* iRefCon, ATSOptionFlags iOptions,
                                         ATSFontIterator* ioIterator);
OSStatus DeprecatedATSFontIteratorNext(ATSFontIterator iIterator, ATSFontRef* oFont);
OSStatus DeprecatedATSFontIteratorReset(ATSFontContext iContext, const ATSFontFilter* iFilter,
                                        void* iRefCon, ATSOptionFlags iOptions,
                                        ATSFontIterator* ioIterator);
OSStatus DeprecatedATSFontIteratorRelease(ATSFontIterator* ioIterator);
OSStatus DeprecatedATSFontFindFromContainer(ATSFontContainerRef iContainer, ATSOptionFlags iOptions,
                                            ItemCount iCount, ATSFontRef ioArray[], ItemCount* oCount);
OSStatus DeprecatedATSFontGetContainer(ATSFontRef iFont, ATSOptionFlags iOptions,
                                       ATSFontContainerRef* oContainer);
OSStatus DeprecatedATSFontGetFileReference(ATSFontRef iFont, FSRef* oFile);
OSStatus DeprecatedATSFontGetContainerFromFileReference(const FSRef* iFile, ATSFontContext iContext,
                                                        ATSOptionFlags iOptions,
                                                        ATSFontContainerRef* oContainer);
OSStatus DeprecatedATSFontGetName(ATSFontRef iFont, ATSOptionFlags iOptions, CFStringRef* oName);
OSStatus DeprecatedATSFontGetPostScriptName(ATSFontRef iFont, ATSOptionFlags iOptions,
                                            CFStringRef* oName);
OSStatus DeprecatedATSFontNotify(ATSFontNotifyAction action, void* info);
OSStatus DeprecatedATSFontActivateFromFileReference(const FSRef* iFile, ATSFontContext iContext,
                                                    ATSFontFormat iFormat, void* iRefCon,
                                                    ATSOptionFlags iOptions,
                                                    ATSFontContainerRef* oContainer);
Boolean DeprecatedATSFontIsEnabled(ATSFontRef iFont);
OSStatus DeprecatedATSFontSetEnabled(ATSFontRef iFont, ATSOptionFlags iOptions, Boolean iEnabled);
OSStatus DeprecatedATSFontDeactivate(ATSFontContainerRef iContainer, void* iRefCon,
                                     ATSOptionFlags iOptions);

// Pascal strings, authorisation, window server, URLs.
short DeprecatedPLstrcmp(ConstStr255Param str1, ConstStr255Param str2);
OSStatus DeprecatedAuthorizationExecuteWithPrivileges(AuthorizationRef authorization,
                                                      const char* pathToTool,
                                                      AuthorizationFlags options,
                                                      char* const* arguments,
                                                      FILE** communicationsPipe);
CFMachPortRef DeprecatedCGWindowServerCFMachPort(void);
CFURLRef DeprecatedCFURLCreateFromFSRef(CFAllocatorRef allocator, const FSRef* fsRef);
Boolean DeprecatedCFURLGetFSRef(CFURLRef url, FSRef* fsRef);

// File Manager.
OSErr DeprecatedFSCloseFork(FSIORefNum forkRefNum);
OSStatus DeprecatedFSCopyObjectSync(const FSRef* source, const FSRef* destDir, CFStringRef destName,
                                    FSRef* target, OptionBits options);
OSErr DeprecatedFSCreateFileUnicode(const FSRef* parentRef, UniCharCount nameLength,
                                    const UniChar* name, FSCatalogInfoBitmap whichInfo,
                                    const FSCatalogInfo* catalogInfo, FSRef* newRef,
                                    FSSpecPtr newSpec);
OSErr DeprecatedFSCreateFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName);
OSErr DeprecatedFSCreateResourceFork(const FSRef* ref, UniCharCount forkNameLength,
                                     const UniChar* forkName, UInt32 flags);
OSErr DeprecatedFSFlushFork(FSIORefNum forkRefNum);
OSErr DeprecatedFSGetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo,
                                 FSCatalogInfo* catalogInfo, HFSUniStr255* outName,
                                 FSSpecPtr fsSpec, FSRef* parentRef);
OSErr DeprecatedFSGetForkPosition(FSIORefNum forkRefNum, SInt64* position);
OSErr DeprecatedFSGetForkSize(FSIORefNum forkRefNum, SInt64* forkSize);
OSErr DeprecatedFSGetResourceForkName(HFSUniStr255* resourceForkName);
OSStatus DeprecatedFSMoveObjectSync(const FSRef* source, const FSRef* destDir, CFStringRef destName,
                                    FSRef* target, OptionBits options);
OSErr DeprecatedFSOpenFork(const FSRef* ref, UniCharCount forkNameLength, const UniChar* forkName,
                           SInt8 permissions, FSIORefNum* forkRefNum);
OSStatus DeprecatedFSPathMakeRef(const UInt8* path, FSRef* ref, Boolean* isDirectory);
OSErr DeprecatedFSReadFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                           ByteCount requestCount, void* buffer, ByteCount* actualCount);
OSStatus DeprecatedFSRefMakePath(const FSRef* ref, UInt8* path, UInt32 pathBufferSize);
OSErr DeprecatedFSSetCatalogInfo(const FSRef* ref, FSCatalogInfoBitmap whichInfo,
                                 const FSCatalogInfo* catalogInfo);
OSErr DeprecatedFSSetForkPosition(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset);
OSErr DeprecatedFSSetForkSize(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset);
OSErr DeprecatedFSUnlinkObject(const FSRef* ref);
OSErr DeprecatedFSWriteFork(FSIORefNum forkRefNum, UInt16 positionMode, SInt64 positionOffset,
                            ByteCount requestCount, const void* buffer, ByteCount* actualCount);

// Folder Manager, Gestalt, events.
OSErr DeprecatedFSFindFolder(FSVolumeRefNum vRefNum, OSType folderType, Boolean createFolder,
                             FSRef* foundRef);
OSErr DeprecatedGestalt(OSType selector, SInt32* response);
Boolean DeprecatedWaitNextEvent(EventMask eventMask, EventRecord* theEvent, UInt32 sleep,
                                RgnHandle mouseRgn);

// Memory Manager handles.
void DeprecatedDisposeHandle(Handle h);
Size DeprecatedGetHandleSize(Handle h);
void DeprecatedSetHandleSize(Handle h, Size newSize);

// Resource Manager.
void DeprecatedChangedResource(Handle theResource);
void DeprecatedCloseResFile(ResFileRefNum refNum);
ResourceCount DeprecatedCount1Resources(ResType theType);
ResourceIndex DeprecatedCount1Types(void);
ResFileRefNum DeprecatedFSOpenResFile(const FSRef* ref, SInt8 permission);
OSErr DeprecatedFSOpenResourceFile(const FSRef* ref, UniCharCount forkNameLength,
                                   const UniChar* forkName, SInt8 permissions,
                                   ResFileRefNum* refNum);
void DeprecatedGetResInfo(Handle theResource, ResID* theID, ResType* theType, Str255 name);
Handle DeprecatedGet1IndResource(ResType theType, ResourceIndex index);
void DeprecatedGet1IndType(ResType* theType, ResourceIndex index);
Handle DeprecatedGet1Resource(ResType theType, ResID theID);
void DeprecatedLoadResource(Handle theResource);
void DeprecatedSetResInfo(Handle theResource, ResID theID, ConstStr255Param name);
void DeprecatedSetResLoad(Boolean load);
void DeprecatedReleaseResource(Handle theResource);
void DeprecatedRemoveResource(Handle theResource);
OSErr DeprecatedResError(void);
void DeprecatedUseResFile(ResFileRefNum refFile);

// C library.
char* DeprecatedTmpnam(char* s);

} // extern "C"
