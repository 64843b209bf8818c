/* A C99 program on the public header: it must compile without extensions
 * and find the library's calls. */
#include "CoreFoundationLite.h"

#include <stdio.h>
#include <string.h>

int main(void)
{
    CFMutableDictionaryRef dict = CFDictionaryCreateMutable(kCFAllocatorDefault, 0,
                                                            &kCFTypeDictionaryKeyCallBacks,
                                                            &kCFTypeDictionaryValueCallBacks);
    CFStringRef key = CFStringCreateWithCString(kCFAllocatorDefault, "name", kCFStringEncodingUTF8);
    CFStringRef value = CFStringCreateWithCString(kCFAllocatorDefault, "Caf\xc3\xa9", kCFStringEncodingUTF8);
    /* Large enough for the five UTF-8 bytes of the value and the closing NUL. */
    char buffer[16];
    int failures = 0;

    if (dict == NULL || key == NULL || value == NULL)
        return 1;
    CFDictionarySetValue(dict, key, value);
    /* The dictionary's value callbacks have retained the string, so the lookup below still finds
       it after the program's own reference is gone. */
    CFRelease(value);
    if (!CFStringGetCString((CFStringRef)CFDictionaryGetValue(dict, key), buffer, sizeof buffer,
                            kCFStringEncodingUTF8) ||
        strcmp(buffer, "Caf\xc3\xa9") != 0) {
        fprintf(stderr, "string lost in the dictionary\n");
        ++failures;
    }
    /* The constant is a different object from key, so this succeeds only if keys are compared by
       content and not by address. */
    if (CFDictionaryGetValue(dict, CFSTR("name")) == NULL) {
        fprintf(stderr, "a constant key did not find its entry\n");
        ++failures;
    }
    /* Looking up a key of another type must simply miss, not be taken for a string. */
    if (CFDictionaryGetValue(dict, kCFBooleanTrue) != NULL) {
        fprintf(stderr, "a boolean found a string key\n");
        ++failures;
    }
    CFRelease(key);
    CFRelease(dict);
    return failures == 0 ? 0 : 1;
}
