/* cf-lite: the CoreFoundation values and calls that the plug-in C interfaces
 * exchange, in one small shared library (libcf-lite.so) that every library
 * of a process shares, so that an object made by one is understood by all.
 * It stands on libxml2 alone and keeps no state but the two booleans and
 * the CFSTR constants. This header declares everything: the values
 * (CoreFoundationLiteValues.h) and XML property lists.
 *
 * Property lists. An XML property list is a string, number (<integer>,
 * <real>), boolean (<true/>, <false/>), data (<data>, base64), array or
 * dictionary with string keys, nested. The reader is meant for files from
 * anywhere:
 *   - it never reaches the network or another file: a document type
 *     declaration naming an outside DTD is allowed and never loaded;
 *   - a document that declares anything itself (an internal DTD subset:
 *     entities, elements, attributes, notations) is refused, as is any
 *     entity reference other than the five predefined ones and character
 *     references, so no entity is ever expanded;
 *   - documents above kCFLitePropertyListMaxBytes and values nested deeper
 *     than kCFLitePropertyListMaxDepth are refused;
 *   - <date>, an unknown element, an element in a namespace, an integer
 *     outside 64 bits or bad base64 is refused.
 * A refused document gives NULL and, when asked for, an error text.
 *
 * The writer emits UTF-8 with no document type declaration, one element a
 * line indented by tabs, dictionary keys sorted by their code units (the
 * same list always gives the same bytes), integers in decimal and reals as
 * "%.17g" (so that they read back exactly; "nan", "+infinity",
 * "-infinity"). It refuses (NULL) a value that is not one of the types
 * above, a key that is not a string, a string with no UTF-8 form or with a
 * character XML cannot hold, and nesting beyond kCFLitePropertyListMaxDepth
 * (which also stops a container that holds itself).
 *
 * Both calls may run on any thread at once.
 */
#ifndef CORE_FOUNDATION_LITE_H
#define CORE_FOUNDATION_LITE_H

#include "CoreFoundationLiteValues.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef CFTypeRef CFPropertyListRef;

typedef CFOptionFlags CFPropertyListMutabilityOptions;
enum {
    kCFPropertyListImmutable = 0,
    kCFPropertyListMutableContainers = 1,
    kCFPropertyListMutableContainersAndLeaves = 2
};

/* Far above any list the plug-ins keep (preferences, font records), low
 * enough that a hostile file cannot make the reader hold much memory. */
enum { kCFLitePropertyListMaxBytes = 64 * 1024 * 1024 };
/* Deeper than any list this system writes; keeps the recursive reader and
 * writer well inside a thread's stack. */
enum { kCFLitePropertyListMaxDepth = 128 };

/* The list read from the XML text in xmlData; containers (and, with
 * kCFPropertyListMutableContainersAndLeaves, strings) are mutable as
 * mutabilityOption asks. NULL when the text is refused; then *errorString,
 * when errorString is not NULL, receives a new string saying why (the
 * caller releases it), and is set to NULL on success. */
CF_EXPORT CFPropertyListRef CFPropertyListCreateFromXMLData(CFAllocatorRef allocator,
                                                            CFDataRef xmlData,
                                                            CFOptionFlags mutabilityOption,
                                                            CFStringRef *errorString);

/* New data holding the XML text of propertyList; NULL when it cannot be
 * written (see above). */
CF_EXPORT CFDataRef CFPropertyListCreateXMLData(CFAllocatorRef allocator,
                                                CFPropertyListRef propertyList);

#ifdef __cplusplus
}
#endif

#endif /* CORE_FOUNDATION_LITE_H */
