/*
 * Sorts font platform values into native and other for the system it is built for: a fixed list
 * says which values count at all, and OSIsNative, defined per system, decides between the two. A
 * value outside the list is neither.
 */
#include "GFontPlatform.h"

namespace
{
constexpr EPlatformType kKnownPlatforms[] = {kPlatform_Mac, kPlatform_Win, kPlatform_CrossPlatform};

bool IsKnown(int value)
{
    for (EPlatformType known : kKnownPlatforms)
        if (value == known)
            return true;
    return false;
}

std::vector<int> KnownPlatformsWhere(bool (*rule)(EPlatformType))
{
    std::vector<int> platforms;
    for (EPlatformType known : kKnownPlatforms)
        if (rule(known))
            platforms.push_back(known);
    return platforms;
}
}  // namespace

bool GFontPlatform::IsNative(EPlatformType ePlatform)
{
    return IsKnown(ePlatform) && OSIsNative(ePlatform);
}

bool GFontPlatform::IsOtherPlatform(EPlatformType ePlatform)
{
    return IsKnown(ePlatform) && !OSIsNative(ePlatform);
}

bool GFontPlatform::IsOtherPlatformValue(int platformValue)
{
    // The list check runs on the plain number, so only listed values reach the cast.
    return IsKnown(platformValue) && IsOtherPlatform(static_cast<EPlatformType>(platformValue));
}

std::vector<int> GFontPlatform::NativePlatforms()
{
    return KnownPlatformsWhere(&GFontPlatform::IsNative);
}

std::vector<int> GFontPlatform::OtherPlatforms()
{
    return KnownPlatformsWhere(&GFontPlatform::IsOtherPlatform);
}
