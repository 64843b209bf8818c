#include "GOrchidraCollationSequences.h"

// Native here means "this build can activate it": fontconfig and FreeType
// read cross-platform (sfnt) fonts and the Windows formats (PFB/PFM Type 1,
// FNT), but not the classic Mac formats, whose data live in a resource fork
// (an AppleDouble sidecar on this system) that fontconfig never opens.
bool GPlatformTypeCollationSequence::OSIsPlatformCompatible(EPlatformType ePlatform)
{
    return ePlatform == kPlatform_CrossPlatform || ePlatform == kPlatform_Win;
}
