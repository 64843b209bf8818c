/* The value types of cf-lite: reference counting, type ids, equality and
 * hashing; strings, numbers, booleans, data, arrays and dictionaries, under
 * the usual CoreFoundation names and signatures so that C code written
 * against those names builds and behaves the same here.
 *
 * Objects. Every object is reference counted. A function whose name holds
 * "Create" or "Copy" returns a new reference that the caller releases with
 * CFRelease; a function named "Get" returns a reference owned by someone
 * else, valid as long as its owner keeps it. Counts change atomically, so
 * references to one object may be retained and released from any threads at
 * once; the last CFRelease, on whichever thread, destroys the object after
 * every other thread's use of it.
 * kCFBooleanTrue, kCFBooleanFalse and the CFSTR constants live for the
 * whole process and ignore retain and release.
 *
 * Threads. An immutable object holds no hidden state: any number of threads
 * may read it at once. A mutable string, array or dictionary must not be
 * changed while another thread reads or changes it.
 *
 * Programming errors. A null object where an object is required, an object
 * of the wrong type, an index out of range and a change to an immutable
 * object stop the process with a message on standard error (in every build),
 * as they would with the platform library.
 *
 * Allocators. Only the default allocator exists; every function takes an
 * allocator argument for source compatibility and accepts NULL
 * (kCFAllocatorDefault).
 *
 * Strings hold UTF-16 code units. Lengths, indexes and ranges count code
 * units. A string is created from UTF-8, ASCII, UTF-16 or one of the 8-bit
 * encodings (Mac Roman, Windows Latin 1, ISO Latin 1, and non-lossy ASCII,
 * whose "\uXXXX" escapes stand for other units); bytes that are not valid in
 * the given encoding (an overlong or truncated UTF-8 sequence, an encoded
 * surrogate, a byte above 0x7F for ASCII and non-lossy ASCII, one of the five
 * bytes Windows Latin 1 leaves undefined) give NULL. Mac Roman and ISO Latin
 * 1 read any bytes. A string that
 * is valid Unicode also keeps its UTF-8 form, handed out by
 * CFStringGetCStringPtr. Case-insensitive comparison folds the letters of
 * ASCII and Latin-1 only.
 *
 * Numbers hold a signed 64-bit integer or a double and remember the kind
 * they were made with. Reading one as another type converts it; a read that
 * loses the value (a fraction into an integer, a value out of the target's
 * range) still writes the converted value and answers false. Numbers that
 * hold the same value are equal and hash alike whatever their types (2 and
 * 2.0), so either finds a dictionary entry stored under the other.
 */
#ifndef CORE_FOUNDATION_LITE_VALUES_H
#define CORE_FOUNDATION_LITE_VALUES_H

#include <stdint.h>

#if defined(__GNUC__)
#define CF_EXPORT __attribute__((visibility("default")))
#else
#define CF_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* ------------------------------------------------------------------ */
/* Base types */

typedef unsigned char Boolean;
typedef uint8_t UInt8;
typedef int8_t SInt8;
typedef uint16_t UInt16;
typedef int16_t SInt16;
typedef uint32_t UInt32;
typedef int32_t SInt32;
typedef uint64_t UInt64;
typedef int64_t SInt64;
typedef float Float32;
typedef double Float64;
typedef UInt16 UniChar;

typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFOptionFlags;
typedef unsigned long CFHashCode;

typedef const void *CFTypeRef;
typedef const struct __CFAllocator *CFAllocatorRef;
typedef const struct __CFString *CFStringRef;
typedef struct __CFString *CFMutableStringRef;
typedef const struct __CFNumber *CFNumberRef;
typedef const struct __CFBoolean *CFBooleanRef;
typedef const struct __CFData *CFDataRef;
typedef const struct __CFArray *CFArrayRef;
typedef struct __CFArray *CFMutableArrayRef;
typedef const struct __CFDictionary *CFDictionaryRef;
typedef struct __CFDictionary *CFMutableDictionaryRef;

typedef struct {
    CFIndex location;
    CFIndex length;
} CFRange;

static inline CFRange CFRangeMake(CFIndex location, CFIndex length)
{
    CFRange range;
    range.location = location;
    range.length = length;
    return range;
}

enum { kCFNotFound = -1 };

typedef CFIndex CFComparisonResult;
enum {
    kCFCompareLessThan = -1,
    kCFCompareEqualTo = 0,
    kCFCompareGreaterThan = 1
};

/* The default allocator: NULL. */
CF_EXPORT extern const CFAllocatorRef kCFAllocatorDefault;

/* ------------------------------------------------------------------ */
/* Every object */

/* Adds a reference and returns cf. */
CF_EXPORT CFTypeRef CFRetain(CFTypeRef cf);
/* Drops a reference; the last one destroys the object (and releases what a
 * container holds through its callbacks). */
CF_EXPORT void CFRelease(CFTypeRef cf);
/* The current count; for the booleans and constants a large constant. */
CF_EXPORT CFIndex CFGetRetainCount(CFTypeRef cf);
CF_EXPORT CFTypeID CFGetTypeID(CFTypeRef cf);
/* Equal content: strings by code units, numbers by value across types, data
 * by bytes, arrays element by element and dictionaries entry by entry
 * through their callbacks; objects of different types are never equal. */
CF_EXPORT Boolean CFEqual(CFTypeRef cf1, CFTypeRef cf2);
/* A hash that agrees with CFEqual. */
CF_EXPORT CFHashCode CFHash(CFTypeRef cf);

/* ------------------------------------------------------------------ */
/* Strings */

typedef UInt32 CFStringEncoding;
enum {
    kCFStringEncodingMacRoman = 0,
    kCFStringEncodingWindowsLatin1 = 0x0500,
    kCFStringEncodingISOLatin1 = 0x0201,
    kCFStringEncodingNextStepLatin = 0x0B01,
    kCFStringEncodingASCII = 0x0600,
    kCFStringEncodingUnicode = 0x0100,
    kCFStringEncodingUTF8 = 0x08000100,
    kCFStringEncodingNonLossyASCII = 0x0BFF,
    kCFStringEncodingUTF16 = 0x0100
};
/* Outside an int, so not an enumerator in C99. */
#define kCFStringEncodingInvalidId ((CFStringEncoding)0xffffffffU)

typedef CFOptionFlags CFStringCompareFlags;
enum {
    kCFCompareCaseInsensitive = 1,
    kCFCompareBackwards = 4,     /* search from the end */
    kCFCompareAnchored = 8,      /* match only at the start (or end, backwards) */
    kCFCompareNonliteral = 16,   /* accepted and ignored: every compare is literal */
    kCFCompareLocalized = 32,    /* accepted and ignored */
    kCFCompareNumerically = 64   /* accepted and ignored */
};

CF_EXPORT CFTypeID CFStringGetTypeID(void);

/* A new string from NUL-terminated bytes in encoding (UTF-8 or ASCII), or
 * NULL when cStr is NULL or its bytes are not valid in encoding. */
CF_EXPORT CFStringRef CFStringCreateWithCString(CFAllocatorRef alloc, const char *cStr,
                                                CFStringEncoding encoding);
/* A new string from numBytes bytes in encoding: UTF-8, ASCII, or UTF-16 in
 * host order (a leading byte-order mark is taken and dropped when
 * isExternalRepresentation is true); NULL for invalid bytes or an odd UTF-16
 * byte count. */
CF_EXPORT CFStringRef CFStringCreateWithBytes(CFAllocatorRef alloc, const UInt8 *bytes,
                                              CFIndex numBytes, CFStringEncoding encoding,
                                              Boolean isExternalRepresentation);
/* A new string of numChars UTF-16 code units, taken as they are (an unpaired
 * surrogate is kept; such a string has no UTF-8 form). */
CF_EXPORT CFStringRef CFStringCreateWithCharacters(CFAllocatorRef alloc, const UniChar *chars,
                                                   CFIndex numChars);
/* A string of literal UTF-8 text that lives for the whole process, ignoring
 * retain and release: CFSTR("PostScriptName"). Each text gives one object,
 * whichever library or thread asks. Text that is not UTF-8 stops the
 * process (it is a literal of the program). */
CF_EXPORT CFStringRef CFLiteStringMakeConstant(const char *cStr);
#define CFSTR(cStr) CFLiteStringMakeConstant("" cStr "")

/* A new empty mutable string; maxLength is a hint (0: no limit). */
CF_EXPORT CFMutableStringRef CFStringCreateMutable(CFAllocatorRef alloc, CFIndex maxLength);
/* Appends NUL-terminated text in encoding (UTF-8 or ASCII); text that is not
 * valid in encoding appends nothing. */
CF_EXPORT void CFStringAppendCString(CFMutableStringRef theString, const char *cStr,
                                     CFStringEncoding encoding);
/* The whole text of theString becomes replacement's. */
CF_EXPORT void CFStringReplaceAll(CFMutableStringRef theString, CFStringRef replacement);

/* The number of UTF-16 code units. */
CF_EXPORT CFIndex CFStringGetLength(CFStringRef theString);
CF_EXPORT UniChar CFStringGetCharacterAtIndex(CFStringRef theString, CFIndex idx);
/* Copies the code units of range (which must lie inside the string). */
CF_EXPORT void CFStringGetCharacters(CFStringRef theString, CFRange range, UniChar *buffer);
/* The encoding of the system's 8-bit texts: UTF-8 on Linux. */
CF_EXPORT CFStringEncoding CFStringGetSystemEncoding(void);
/* A new string from a length-prefixed (Pascal) string in an 8-bit encoding
 * (or UTF-8, ASCII); NULL as for CFStringCreateWithBytes. */
CF_EXPORT CFStringRef CFStringCreateWithPascalString(CFAllocatorRef alloc, const unsigned char *pStr,
                                                     CFStringEncoding encoding);
/* Writes a length byte and the text in encoding into buffer of bufferSize
 * bytes (no NUL); false, with an empty string when bufferSize is above 0, when
 * the text does not fit in bufferSize - 1 bytes and 255, or a character has
 * no form in encoding. */
CF_EXPORT Boolean CFStringGetPascalString(CFStringRef theString, unsigned char *buffer, CFIndex bufferSize,
                                          CFStringEncoding encoding);
/* Writes the text in encoding (UTF-8, ASCII or an 8-bit one) with a NUL into buffer of
 * bufferSize bytes; true when all of it and the NUL fit. On false (a short
 * buffer, a character the encoding cannot hold) buffer holds the empty text
 * when bufferSize is above 0. */
CF_EXPORT Boolean CFStringGetCString(CFStringRef theString, char *buffer, CFIndex bufferSize,
                                     CFStringEncoding encoding);
/* The string's own NUL-terminated UTF-8 text when encoding is UTF-8 (or
 * ASCII and the text is ASCII), without a copy; NULL when the string has no
 * such form. Valid until the string is changed or destroyed. */
CF_EXPORT const char *CFStringGetCStringPtr(CFStringRef theString, CFStringEncoding encoding);
/* The largest number of bytes length code units take in encoding, or
 * kCFNotFound when that does not fit a CFIndex. */
CF_EXPORT CFIndex CFStringGetMaximumSizeForEncoding(CFIndex length, CFStringEncoding encoding);
/* The decimal value at the start (after blanks, with an optional sign); 0
 * when there is none, INT32_MAX or INT32_MIN when it does not fit. */
CF_EXPORT SInt32 CFStringGetIntValue(CFStringRef str);

/* Compares code unit by code unit (case-insensitive: folded first). */
CF_EXPORT CFComparisonResult CFStringCompare(CFStringRef theString1, CFStringRef theString2,
                                             CFStringCompareFlags compareOptions);
/* The first (kCFCompareBackwards: last) range of theString equal to
 * stringToFind, or {kCFNotFound, 0}; an empty stringToFind is never found. */
CF_EXPORT CFRange CFStringFind(CFStringRef theString, CFStringRef stringToFind,
                               CFStringCompareFlags compareOptions);
/* As CFStringFind inside rangeToSearch; true and *result (when not NULL) set
 * when found, false and *result untouched otherwise. */
CF_EXPORT Boolean CFStringFindWithOptions(CFStringRef theString, CFStringRef stringToFind,
                                          CFRange rangeToSearch,
                                          CFStringCompareFlags searchOptions, CFRange *result);
CF_EXPORT Boolean CFStringHasPrefix(CFStringRef theString, CFStringRef prefix);
CF_EXPORT Boolean CFStringHasSuffix(CFStringRef theString, CFStringRef suffix);

/* ------------------------------------------------------------------ */
/* Numbers */

typedef CFIndex CFNumberType;
enum {
    kCFNumberSInt8Type = 1,
    kCFNumberSInt16Type = 2,
    kCFNumberSInt32Type = 3,
    kCFNumberSInt64Type = 4,
    kCFNumberFloat32Type = 5,
    kCFNumberFloat64Type = 6,
    kCFNumberCharType = 7,
    kCFNumberShortType = 8,
    kCFNumberIntType = 9,
    kCFNumberLongType = 10,
    kCFNumberLongLongType = 11,
    kCFNumberFloatType = 12,
    kCFNumberDoubleType = 13,
    kCFNumberCFIndexType = 14,
    kCFNumberNSIntegerType = 15,
    kCFNumberCGFloatType = 16,
    kCFNumberMaxType = 16
};

CF_EXPORT CFTypeID CFNumberGetTypeID(void);
/* A new number from the value of theType at valuePtr; NULL for an unknown
 * type or a NULL valuePtr. */
CF_EXPORT CFNumberRef CFNumberCreate(CFAllocatorRef allocator, CFNumberType theType,
                                     const void *valuePtr);
/* The kind it was made with, by size: kCFNumberSInt8Type to
 * kCFNumberSInt64Type, kCFNumberFloat32Type or kCFNumberFloat64Type. */
CF_EXPORT CFNumberType CFNumberGetType(CFNumberRef number);
CF_EXPORT Boolean CFNumberIsFloatType(CFNumberRef number);
/* Writes the value converted to theType at valuePtr; true when the
 * conversion kept the value exactly. A fraction read as an integer is cut
 * towards zero, an integer out of range wraps as a C conversion does, a
 * double out of an integer's range gives that range's nearest end (NaN: 0);
 * each of these answers false. An unknown type writes nothing. */
CF_EXPORT Boolean CFNumberGetValue(CFNumberRef number, CFNumberType theType, void *valuePtr);

/* ------------------------------------------------------------------ */
/* Booleans */

CF_EXPORT CFTypeID CFBooleanGetTypeID(void);
CF_EXPORT extern const CFBooleanRef kCFBooleanTrue;
CF_EXPORT extern const CFBooleanRef kCFBooleanFalse;
CF_EXPORT Boolean CFBooleanGetValue(CFBooleanRef boolean);

/* ------------------------------------------------------------------ */
/* Data */

CF_EXPORT CFTypeID CFDataGetTypeID(void);
/* A new data object with a copy of length bytes (bytes may be NULL when
 * length is 0); NULL for a negative length. */
CF_EXPORT CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8 *bytes, CFIndex length);
CF_EXPORT CFIndex CFDataGetLength(CFDataRef theData);
/* The bytes, valid while the object lives; not NULL even when empty. */
CF_EXPORT const UInt8 *CFDataGetBytePtr(CFDataRef theData);
/* Copies the bytes of range (which must lie inside the data). */
CF_EXPORT void CFDataGetBytes(CFDataRef theData, CFRange range, UInt8 *buffer);

/* ------------------------------------------------------------------ */
/* Arrays */

typedef const void *(*CFArrayRetainCallBack)(CFAllocatorRef allocator, const void *value);
typedef void (*CFArrayReleaseCallBack)(CFAllocatorRef allocator, const void *value);
typedef CFStringRef (*CFArrayCopyDescriptionCallBack)(const void *value);
typedef Boolean (*CFArrayEqualCallBack)(const void *value1, const void *value2);

typedef struct {
    CFIndex version;
    CFArrayRetainCallBack retain;
    CFArrayReleaseCallBack release;
    CFArrayCopyDescriptionCallBack copyDescription;
    CFArrayEqualCallBack equal;
} CFArrayCallBacks;

/* Values are objects, retained while held, compared with CFEqual. */
CF_EXPORT extern const CFArrayCallBacks kCFTypeArrayCallBacks;

CF_EXPORT CFTypeID CFArrayGetTypeID(void);
/* A new immutable array of numValues values. A NULL callBacks holds the
 * values as plain pointers (not retained, compared by address); the
 * structure is copied. */
CF_EXPORT CFArrayRef CFArrayCreate(CFAllocatorRef allocator, const void **values,
                                   CFIndex numValues, const CFArrayCallBacks *callBacks);
/* A new empty mutable array; capacity is a hint (0: no limit). */
CF_EXPORT CFMutableArrayRef CFArrayCreateMutable(CFAllocatorRef allocator, CFIndex capacity,
                                                 const CFArrayCallBacks *callBacks);
CF_EXPORT CFIndex CFArrayGetCount(CFArrayRef theArray);
/* The value at idx (0 <= idx < count), not retained. */
CF_EXPORT const void *CFArrayGetValueAtIndex(CFArrayRef theArray, CFIndex idx);
/* Appends value, retaining it through the array's callbacks. */
CF_EXPORT void CFArrayAppendValue(CFMutableArrayRef theArray, const void *value);
/* Replaces the value at idx (0 <= idx <= count; idx == count appends),
 * retaining the new value before releasing the old one. */
CF_EXPORT void CFArraySetValueAtIndex(CFMutableArrayRef theArray, CFIndex idx, const void *value);
/* Removes the value at idx (0 <= idx < count), releasing it; later values
 * move down one place. */
CF_EXPORT void CFArrayRemoveValueAtIndex(CFMutableArrayRef theArray, CFIndex idx);

/* ------------------------------------------------------------------ */
/* Dictionaries */

typedef const void *(*CFDictionaryRetainCallBack)(CFAllocatorRef allocator, const void *value);
typedef void (*CFDictionaryReleaseCallBack)(CFAllocatorRef allocator, const void *value);
typedef CFStringRef (*CFDictionaryCopyDescriptionCallBack)(const void *value);
typedef Boolean (*CFDictionaryEqualCallBack)(const void *value1, const void *value2);
typedef CFHashCode (*CFDictionaryHashCallBack)(const void *value);

typedef struct {
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
    CFDictionaryHashCallBack hash;
} CFDictionaryKeyCallBacks;

typedef struct {
    CFIndex version;
    CFDictionaryRetainCallBack retain;
    CFDictionaryReleaseCallBack release;
    CFDictionaryCopyDescriptionCallBack copyDescription;
    CFDictionaryEqualCallBack equal;
} CFDictionaryValueCallBacks;

/* Keys and values are objects, retained while held; keys are found by
 * content (CFHash and CFEqual). */
CF_EXPORT extern const CFDictionaryKeyCallBacks kCFTypeDictionaryKeyCallBacks;
CF_EXPORT extern const CFDictionaryValueCallBacks kCFTypeDictionaryValueCallBacks;

CF_EXPORT CFTypeID CFDictionaryGetTypeID(void);
/* A new immutable dictionary of numValues pairs (a repeated key keeps its
 * last value). NULL callback structures hold plain pointers, found by
 * address; the structures are copied. */
CF_EXPORT CFDictionaryRef CFDictionaryCreate(CFAllocatorRef allocator, const void **keys,
                                             const void **values, CFIndex numValues,
                                             const CFDictionaryKeyCallBacks *keyCallBacks,
                                             const CFDictionaryValueCallBacks *valueCallBacks);
/* A new empty mutable dictionary; capacity is a hint (0: no limit). */
CF_EXPORT CFMutableDictionaryRef CFDictionaryCreateMutable(
    CFAllocatorRef allocator, CFIndex capacity, const CFDictionaryKeyCallBacks *keyCallBacks,
    const CFDictionaryValueCallBacks *valueCallBacks);
/* A new mutable dictionary with the pairs of theDict, in its order and with
 * its callbacks; capacity is a hint (0: no limit). */
CF_EXPORT CFMutableDictionaryRef CFDictionaryCreateMutableCopy(CFAllocatorRef allocator, CFIndex capacity,
                                                               CFDictionaryRef theDict);
CF_EXPORT CFIndex CFDictionaryGetCount(CFDictionaryRef theDict);
/* The value stored under a key equal to key, not retained; NULL when absent. */
CF_EXPORT const void *CFDictionaryGetValue(CFDictionaryRef theDict, const void *key);
/* True when present, with the value in *value (when value is not NULL). */
CF_EXPORT Boolean CFDictionaryGetValueIfPresent(CFDictionaryRef theDict, const void *key,
                                                const void **value);
CF_EXPORT Boolean CFDictionaryContainsKey(CFDictionaryRef theDict, const void *key);
/* Fills keys and values (either may be NULL; each has room for the count)
 * in the order the keys were first added. */
CF_EXPORT void CFDictionaryGetKeysAndValues(CFDictionaryRef theDict, const void **keys,
                                            const void **values);
/* Adds the pair when the key is absent; a present key keeps its value. */
CF_EXPORT void CFDictionaryAddValue(CFMutableDictionaryRef theDict, const void *key,
                                    const void *value);
/* Adds the pair, or replaces the value of a present key (which keeps the
 * key object it was first stored with). */
CF_EXPORT void CFDictionarySetValue(CFMutableDictionaryRef theDict, const void *key,
                                    const void *value);
/* Removes the pair of a present key; an absent key changes nothing. */
CF_EXPORT void CFDictionaryRemoveValue(CFMutableDictionaryRef theDict, const void *key);

#ifdef __cplusplus
}
#endif

#endif /* CORE_FOUNDATION_LITE_VALUES_H */
