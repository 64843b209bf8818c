/* File-path URLs and bundles of cf-lite.
 *
 * URLs. Only file URLs made from POSIX paths exist: a URL keeps its absolute
 * path (a relative path is taken against the current folder when the URL is
 * made) and whether it names a folder. CFURLGetString gives its "file://"
 * text with the bytes outside the unreserved set and "/" percent-encoded,
 * and a folder's text ends in "/".
 *
 * Bundles. A bundle is a folder holding an XML Info.plist (a dictionary with
 * CFBundleIdentifier, CFBundleShortVersionString, CFBundleExecutable and any
 * other keys) and, when Info.plist names one, the shared object of its
 * executable beside it. CFBundleCreate reads Info.plist and opens the
 * executable with dlopen (RTLD_NOW | RTLD_LOCAL); a bundle is never unloaded,
 * so the functions it hands out stay valid for the life of the process. One
 * folder gives one bundle object, however often it is created (by its real
 * path). The bundles of the process are those created plus every loaded
 * module (the main program included) whose real file lies in a folder with
 * an Info.plist. A bundle's private frameworks lie in its "Frameworks"
 * folder; its string tables are XML property lists (dictionaries of strings)
 * named "<table>.strings" in its "Resources" folder.
 *
 * Any thread may call these functions.
 */
#ifndef CORE_FOUNDATION_LITE_BUNDLES_H
#define CORE_FOUNDATION_LITE_BUNDLES_H

#include "CoreFoundationLite.h"

#ifdef __cplusplus
extern "C"
{
#endif

    typedef const struct __CFURL* CFURLRef;
    typedef struct __CFBundle* CFBundleRef;

    typedef CFIndex CFURLPathStyle;
    enum
    {
        kCFURLPOSIXPathStyle = 0
    };

    CF_EXPORT CFTypeID CFURLGetTypeID(void);
    /* A new file URL for a POSIX path (UTF-8 text of filePath); NULL for an empty
     * path, a style other than POSIX or a path without a UTF-8 form. */
    CF_EXPORT CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath,
                                                     CFURLPathStyle pathStyle, Boolean isDirectory);
    /* The same from bufLen bytes of a path (need not end in NUL). */
    CF_EXPORT CFURLRef CFURLCreateFromFileSystemRepresentation(CFAllocatorRef allocator, const UInt8* buffer,
                                                               CFIndex bufLen, Boolean isDirectory);
    /* A new string of the absolute path, without a trailing "/" (but "/"). */
    CF_EXPORT CFStringRef CFURLCopyFileSystemPath(CFURLRef anURL, CFURLPathStyle pathStyle);
    /* Writes the absolute path with a NUL into buffer; false when it does not fit. */
    CF_EXPORT Boolean CFURLGetFileSystemRepresentation(CFURLRef url, Boolean resolveAgainstBase, UInt8* buffer,
                                                       CFIndex maxBufLen);
    /* The URL's "file://" text, owned by the URL. */
    CF_EXPORT CFStringRef CFURLGetString(CFURLRef anURL);
    CF_EXPORT Boolean CFURLHasDirectoryPath(CFURLRef anURL);

    CF_EXPORT CFTypeID CFBundleGetTypeID(void);
    /* The bundle of the folder bundleURL names, with a new reference; NULL when
     * the folder has no readable Info.plist dictionary or its executable cannot
     * be opened. */
    CF_EXPORT CFBundleRef CFBundleCreate(CFAllocatorRef allocator, CFURLRef bundleURL);
    /* The process's bundle whose identifier equals bundleID (not retained), or
     * NULL. Looks only at the bundles created so far. */
    CF_EXPORT CFBundleRef CFBundleGetBundleWithIdentifier(CFStringRef bundleID);
    /* Every bundle of the process (see above), in the order created, then the
     * loaded modules' in load order; the array is owned by the library and
     * stays valid until the next call. */
    CF_EXPORT CFArrayRef CFBundleGetAllBundles(void);
    /* CFBundleIdentifier, or NULL. */
    CF_EXPORT CFStringRef CFBundleGetIdentifier(CFBundleRef bundle);
    /* The Info.plist dictionary, owned by the bundle. */
    CF_EXPORT CFDictionaryRef CFBundleGetInfoDictionary(CFBundleRef bundle);
    CF_EXPORT CFTypeRef CFBundleGetValueForInfoDictionaryKey(CFBundleRef bundle, CFStringRef key);
    /* The address of the executable's symbol functionName, or NULL (also for a
     * bundle without executable). */
    CF_EXPORT void* CFBundleGetFunctionPointerForName(CFBundleRef bundle, CFStringRef functionName);
    /* New URLs: the bundle's folder, its "Frameworks" folder, its executable
     * (NULL without one). */
    CF_EXPORT CFURLRef CFBundleCopyBundleURL(CFBundleRef bundle);
    CF_EXPORT CFURLRef CFBundleCopyPrivateFrameworksURL(CFBundleRef bundle);
    CF_EXPORT CFURLRef CFBundleCopyExecutableURL(CFBundleRef bundle);
    /* A new string: the text under key in the string table tableName
     * ("Localizable" when NULL); value, or key when value is NULL or empty, when
     * the table has none. */
    CF_EXPORT CFStringRef CFBundleCopyLocalizedString(CFBundleRef bundle, CFStringRef key, CFStringRef value,
                                                      CFStringRef tableName);

#ifdef __cplusplus
}
#endif

#endif /* CORE_FOUNDATION_LITE_BUNDLES_H */
