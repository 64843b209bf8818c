#pragma once

// The SDK's enumerations as they stood at schema 80, which the frozen
// conversions of that version take and give. Kept apart from the current
// enumerations, which have grown since.

#include "GTypes.h"

namespace GOrchidraSdkTypes_80
{
enum EFontLocationType : TSInt32
{
    kLocationType_Invalid = 0,
    kLocationType_Vault = 1,
    kLocationType_LeftInPlace = 2,
    kLocationType_LeftInPlaceTemporary = 3,
    kLocationType_SystemUnknown = 4,
    kLocationType_SystemUser = 5,
    kLocationType_SystemLocal = 6,
    kLocationType_SystemNetwork = 7,
    kLocationType_System = 8,
    kLocationType_Cloud = 9
};

enum EPlatformType : TSInt32
{
    kPlatform_None = -1,
    kPlatform_Mac = 0,
    kPlatform_Win = 1,
    kPlatform_CrossPlatform = 2
};

enum ESetType : TSInt32
{
    kSetType_Private = 0,
    kSetType_Shared = 1
};

// A library's web-font pricing level.
enum EWebFontPricingLevel : TSInt32
{
    kWebFontPricingLevel_NotSet = 0,
    kWebFontPricingLevel_Free = 1,
    kWebFontPricingLevel_Budget = 2,
    kWebFontPricingLevel_Standard = 3,
    kWebFontPricingLevel_Premium = 4,
    kWebFontPricingLevel_Elite = 5
};

// A library's usage level.
enum EQuillchestUsageLevel : TSInt32
{
    kQuillchestUsageLevel_NotSet = 0,
    kQuillchestUsageLevel_Personal = 1,
    kQuillchestUsageLevel_Basic = 2,
    kQuillchestUsageLevel_Pro = 3,
    kQuillchestUsageLevel_Business = 4,
    kQuillchestUsageLevel_Enterprise = 5
};
}  // namespace GOrchidraSdkTypes_80
