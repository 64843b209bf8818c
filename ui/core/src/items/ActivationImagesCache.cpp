/*
 * Turns the activation state, location and type of fonts and families into picture names, and
 * finds the matching hover pictures. Nothing is loaded here: the answers are pointers to the
 * constants below, or null for no picture. A list item or preview font is reduced to a mode or
 * container state plus a location type, and one of two switches then picks the picture. Hover
 * lookups run that same path first and pass its result through kHovers, so a change to a state's
 * picture also changes its hover picture. Type badges take a separate route that ignores
 * activation.
 */
#include "ActivationImagesCache.h"

#include "FontManagerAlgorithms.h"
#include "FontProxies.h"

namespace
{
typedef ActivationImagesCache::TImage TImage;

// One constant per picture name: equal names are the same picture.
const char kDeact[] = "ActivationDeact";
const char kPerm[] = "ActivationPerm";
const char kTemp[] = "ActivationTemp";
const char kNonuser[] = "ActivationNonuser";
const char kProtectedSystem[] = "ActiveProtectedSystem";
const char kSystem[] = "ActivationSystem";
const char kMissing[] = "FontMissing";
const char kCorrupt[] = "FontCorrupt";
const char kMixed[] = "ActivationMixed";
const char kTempAdded[] = "ActivationTempAdded";
const char kTempAddDeact[] = "ActivationTempAddDeact";
const char kCannotUse[] = "cannotUseFont";
const char kBad[] = "ActivationBad";
const char kTypekit[] = "SetPaneWorkgroupTypekit";
const char kTrueType[] = "FontTrueType";
const char kPostScript[] = "FontPostScript";
const char kOpenType[] = "FontOpenType";
const char kDeactHover[] = "ActivationDeactHover";
const char kPermHover[] = "ActivationPermHover";
const char kTempHover[] = "ActivationTempHover";
const char kMixedHover[] = "ActivationMixedHover";
const char kNonuserHover[] = "ActivationNonuserHover";
const char kTempAddedHover[] = "ActivationTempAddedHover";
const char kTempAddDeactHover[] = "ActivationTempAddDeactHover";
const char kLaunchPad[] = "FloatingPreviewLaunchPad";
const char kDragInsert[] = "DragInsertLaunchPad";
const char kDragFonts[] = "DragFonts";

// Replaces the real mode of a font from another platform. The container switch uses the same -101
// for a family made up wholly of such fonts.
constexpr TSInt32 kWrongPlatformMode = -101;
constexpr TSInt32 kLocation_LeftInPlaceTemp = 3;
constexpr TSInt32 kLocation_Typekit = 11;
constexpr TSInt32 kLocation_LeftInPlaceCorrupt = 12;

// Modes 0 and 8 both count as inactive, as they do in activationImageForActivationMode and in the
// family state count in FontProxies.cpp. Keep the three in step.
bool IsInactive(TSInt32 mode)
{
    return mode == 0 || mode == 8;
}

// A picture and its hover picture.
const struct
{
    TImage shown;
    TImage hover;
} kHovers[] = {
    {kDeact, kDeactHover},
    {kPerm, kPermHover},
    {kTemp, kTempHover},
    {kMixed, kMixedHover},
    {kNonuser, kNonuserHover},
    {kTempAdded, kTempAddedHover},
    {kTempAddDeact, kTempAddDeactHover},
};
}  // namespace

TImage ActivationImagesCache::getCachedInactiveImage()
{
    return kDeact;
}
TImage ActivationImagesCache::getCachedUserPermActiveImage()
{
    return kPerm;
}
TImage ActivationImagesCache::getCachedUserTempActiveImage()
{
    return kTemp;
}
TImage ActivationImagesCache::getCachedPlugInAutoActiveImage()
{
    return kNonuser;
}
// Shares its picture with plug-in activation, so a hover lookup cannot tell the two apart and
// gives kNonuserHover for both.
TImage ActivationImagesCache::getCachedGlobalAutoActiveImage()
{
    return kNonuser;
}
TImage ActivationImagesCache::getCachedServerPermActiveImage()
{
    return kProtectedSystem;
}
TImage ActivationImagesCache::getCachedSystemImage()
{
    return kSystem;
}
// The same picture as for server permanent fonts. It has no entry in kHovers, so neither case gets
// a hover picture.
TImage ActivationImagesCache::getCachedSystemActiveImage()
{
    return kProtectedSystem;
}
TImage ActivationImagesCache::getCachedMissingImage()
{
    return kMissing;
}
TImage ActivationImagesCache::getCachedCorruptImage()
{
    return kCorrupt;
}
TImage ActivationImagesCache::getCachedContainerMixedActivationStateImage()
{
    return kMixed;
}
TImage ActivationImagesCache::getCachedTemporaryFontActiveImage()
{
    return kTempAdded;
}
TImage ActivationImagesCache::getCachedTemporaryFontInactiveImage()
{
    return kTempAddDeact;
}
TImage ActivationImagesCache::getCachedNotActivatableWrongPlatformImage()
{
    return kCannotUse;
}
TImage ActivationImagesCache::getCachedBadImage()
{
    return kBad;
}
TImage ActivationImagesCache::getCachedTypekitImage()
{
    return kTypekit;
}
TImage ActivationImagesCache::getCachedTrueTypeImage()
{
    return kTrueType;
}
TImage ActivationImagesCache::getCachedPostScriptImage()
{
    return kPostScript;
}
TImage ActivationImagesCache::getCachedOpenTypeImage()
{
    return kOpenType;
}
TImage ActivationImagesCache::getCachedDeactHoverImage()
{
    return kDeactHover;
}
TImage ActivationImagesCache::getCachedPermActiveHoverImage()
{
    return kPermHover;
}
TImage ActivationImagesCache::getCachedTempActiveHoverImage()
{
    return kTempHover;
}
TImage ActivationImagesCache::getCachedContainerMixedActivationStateHoverImage()
{
    return kMixedHover;
}
TImage ActivationImagesCache::getCachedNonUserHoverImage()
{
    return kNonuserHover;
}
TImage ActivationImagesCache::getCachedTemporaryFontActiveHoverImage()
{
    return kTempAddedHover;
}
TImage ActivationImagesCache::getCachedTemporaryFontInactiveHoverImage()
{
    return kTempAddDeactHover;
}
TImage ActivationImagesCache::floatingPreviewLaunchPad()
{
    return kLaunchPad;
}
TImage ActivationImagesCache::floatingPreviewDragInsert()
{
    return kDragInsert;
}
TImage ActivationImagesCache::dragFontsImage()
{
    return kDragFonts;
}

// Takes the states worked out by FamilyProxy::calculateFontDependentValues, not font modes: 3 is
// temporary in both, but 4 is mixed here and permanent there. State 0 (inactive or empty) and
// state 6 (wholly Typekit) have no case and give null.
TImage ActivationImagesCache::activationImageForContainerActivationState(TSInt32 state)
{
    switch (state)
    {
        case 1:
            return kMissing;
        case 2:
            return kPerm;
        case 3:
            return kTemp;
        case 4:
            return kMixed;
        case 5:
            return kProtectedSystem;
        case -101:
            return kCannotUse;
        case -10001:
            return kBad;
        default:
            return nullptr;
    }
}

TImage ActivationImagesCache::activationImageForActivationMode(TSInt32 mode, TSInt32 locationType, bool canActivate)
{
    // Typekit is tested before the platform and the mode, so a Typekit font keeps this picture
    // even when it belongs to another platform.
    if (locationType == kLocation_Typekit)
        return kProtectedSystem;
    if (mode == kWrongPlatformMode)
        return kCannotUse;
    switch (mode)
    {
        case 0:
        case 8:
            // A temporarily added in-place font has its own inactive picture, and this test comes
            // before canActivate, which therefore has no effect on it.
            if (locationType == kLocation_LeftInPlaceTemp)
                return kTempAddDeact;
            return canActivate ? kDeact : kSystem;
        case 1:
        case 2:
            return kNonuser;
        case 3:
            return locationType == kLocation_LeftInPlaceTemp ? kTempAdded : kTemp;
        case 4:
            return kPerm;
        case 5:
            return kProtectedSystem;
        case 6:
            // System fonts show as protected while canActivate holds. The callers here clear that
            // flag only for an inactive font or family, so an active system font takes the first
            // branch.
            return canActivate ? kProtectedSystem : kSystem;
        case 7:
            return kMissing;
        default:
            return nullptr;
    }
}

// With getInactiveImage false, a plain inactive font gives null instead of a picture. For mode 0
// at location 1 the list gets null and the preview cell gets kDeact; at location 0 both get
// kSystem, because such a font cannot be activated.
TImage ActivationImagesCache::imageForFontProxy(const FontProxy& font, bool getInactiveImage)
{
    const TSInt32 mode = font.activationMode();
    const TSInt32 effective = font.isOtherPlatformFont() ? kWrongPlatformMode : mode;
    const TSInt32 location = font.locationType();
    // The location is asked about only for inactive fonts; a font in any other mode counts as
    // activatable wherever it is.
    const bool canActivate = IsInactive(mode) ? FontManagerAlgorithms::canActivateOrDeactivate(true, location) : true;
    // Tests the effective mode, so an inactive font from another platform goes on to kCannotUse
    // instead of ending here as null.
    if (!getInactiveImage && canActivate && location != kLocation_LeftInPlaceTemp && IsInactive(effective))
        return nullptr;
    return activationImageForActivationMode(effective, location, canActivate);
}

TImage ActivationImagesCache::imageForFamilyProxy(const FamilyProxy& family)
{
    // Keep this call ahead of the reads below: for a cached family, available() may recalculate
    // the location, state and kind that they return.
    if (!family.available())
        return nullptr;
    const TSInt32 location = family.locationType();
    if (location == kLocation_Typekit)
        return kProtectedSystem;
    const TSInt32 state = family.familyActivationState();
    const bool canActivate = state == 0 ? FontManagerAlgorithms::canActivateOrDeactivate(true, location) : true;
    const TSInt32 kind = family.systemFontKind();
    // Families of system kind 1 or 2 borrow the rule for font mode 6, whatever their container
    // state is.
    if (kind == 1 || kind == 2)
        return activationImageForActivationMode(6, location, canActivate);
    if (!canActivate)
        return nullptr;
    return activationImageForContainerActivationState(state);
}

TImage ActivationImagesCache::activationImageForFontList(const GItem* item)
{
    if (item == nullptr)
        return nullptr;
    TImage image = nullptr;
    if (item->kind() == GItem::kItem_FontProxy)
        image = imageForFontProxy(static_cast<const FontProxy&>(*item), false);
    else if (item->kind() == GItem::kItem_FamilyProxy)
        image = imageForFamilyProxy(static_cast<const FamilyProxy&>(*item));
    // The list uses null for plain inactive, and hoverImageForImage turns that null into
    // kDeactHover.
    return image == kDeact ? nullptr : image;
}

TImage ActivationImagesCache::hoverImageForFontList(const GItem* item)
{
    return hoverImageForImage(activationImageForFontList(item));
}

TImage ActivationImagesCache::activationImageForPreviewCell(const FontProxy& font)
{
    return imageForFontProxy(font, true);
}

TImage ActivationImagesCache::hoverImageForPreviewCell(const FontProxy& font)
{
    // Locations that refuse activation get no hover picture in any mode. Without this test a null
    // picture would come back as kDeactHover.
    if (!FontManagerAlgorithms::canActivateOrDeactivate(true, font.locationType()))
        return nullptr;
    return hoverImageForImage(activationImageForPreviewCell(font));
}

TImage ActivationImagesCache::hoverImageForImage(TImage image)
{
    // Null stands for inactive here, so callers that mean "no hover at all" must return before
    // calling.
    if (image == nullptr)
        return kDeactHover;
    // Compares pointers, not text, so a picture must come from the constants above to be found.
    // Pictures without a pair, such as kMissing, give null.
    for (const auto& pair : kHovers)
        if (pair.shown == image)
            return pair.hover;
    return nullptr;
}

TImage ActivationImagesCache::badgeForFontType(TSInt32 fontType, TSInt32 locationType)
{
    // Location outranks type: a font at location 12 gets the corrupt badge and one at location 11
    // the Typekit badge, whatever its fontType.
    if (locationType == kLocation_LeftInPlaceCorrupt)
        return kCorrupt;
    if (locationType == kLocation_Typekit)
        return kTypekit;
    switch (fontType)
    {
        case 2:
        case 3:
        case 6:
        case 7:
        case 8:
            return kPostScript;
        case 1:
        case 9:
            return kTrueType;
        case 4:
        case 5:
            return kOpenType;
        default:
            return nullptr;
    }
}
