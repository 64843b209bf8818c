/* A host program laid out as a bundle's executable: once a line arrives on
 * its input (its test may replace its file meanwhile), it prints the
 * identifier of each bundle of its process, one a line. */
#include "CoreFoundationLiteBundles.h"

#include <stdio.h>

int main(void)
{
    char line[16];
    CFArrayRef all;
    CFIndex i;

    if (fgets(line, sizeof line, stdin) == NULL)
        return 1;
    all = CFBundleGetAllBundles();
    for (i = 0; all != NULL && i < CFArrayGetCount(all); ++i) {
        CFStringRef identifier = CFBundleGetIdentifier((CFBundleRef)CFArrayGetValueAtIndex(all, i));
        const char* text = identifier != NULL ? CFStringGetCStringPtr(identifier, kCFStringEncodingUTF8) : NULL;
        if (text != NULL)
            puts(text);
    }
    return 0;
}
