#include "GFontPlatform.h"

// fontconfig and FreeType read cross-platform (sfnt) fonts and the Windows
// formats (PFB/PFM Type 1, FNT) as they are, but not the classic Mac
// formats, whose data live in a resource fork (an AppleDouble sidecar on
// this system) that fontconfig never opens.
bool GFontPlatform::OSIsNative(EPlatformType ePlatform)
{
    return ePlatform == kPlatform_CrossPlatform || ePlatform == kPlatform_Win;
}
