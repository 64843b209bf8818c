#pragma once

// ActivationImagesCache: which picture stands for an activation state, a
// hover, a font-type badge and the drag of previews. The answers are the
// pictures' resource names (null for no picture); each name is one
// process-wide constant, so the hover rule compares pictures by identity,
// as the toolkit half does with the pictures it loads once per name
// (GQtActivationImages). Pure rules: any thread may call.

#include "GTypes.h"

class FamilyProxy;
class FontAndFamilyBaseProxy;
class FontProxy;
class GItem;

class ActivationImagesCache
{
public:
    typedef const char* TImage;

    // The picture getters, one per name.
    static TImage getCachedInactiveImage();
    static TImage getCachedUserPermActiveImage();
    static TImage getCachedUserTempActiveImage();
    static TImage getCachedPlugInAutoActiveImage();
    static TImage getCachedGlobalAutoActiveImage();
    static TImage getCachedServerPermActiveImage();
    static TImage getCachedSystemImage();
    static TImage getCachedSystemActiveImage();
    static TImage getCachedMissingImage();
    static TImage getCachedCorruptImage();
    static TImage getCachedContainerMixedActivationStateImage();
    static TImage getCachedTemporaryFontActiveImage();
    static TImage getCachedTemporaryFontInactiveImage();
    static TImage getCachedNotActivatableWrongPlatformImage();
    static TImage getCachedBadImage();
    static TImage getCachedTypekitImage();
    static TImage getCachedTrueTypeImage();
    static TImage getCachedPostScriptImage();
    static TImage getCachedOpenTypeImage();
    static TImage getCachedDeactHoverImage();
    static TImage getCachedPermActiveHoverImage();
    static TImage getCachedTempActiveHoverImage();
    static TImage getCachedContainerMixedActivationStateHoverImage();
    static TImage getCachedNonUserHoverImage();
    static TImage getCachedTemporaryFontActiveHoverImage();
    static TImage getCachedTemporaryFontInactiveHoverImage();
    static TImage floatingPreviewLaunchPad();
    static TImage floatingPreviewDragInsert();
    static TImage dragFontsImage();

    // The picture of a family's, set's or library's state.
    static TImage activationImageForContainerActivationState(TSInt32 state);
    static TImage activationImageForWorkgroup(TSInt32 state)
    {
        return activationImageForContainerActivationState(state);
    }
    // The picture of one font's mode (-101 a font for another platform).
    static TImage activationImageForActivationMode(TSInt32 mode, TSInt32 locationType, bool canActivate);
    static TImage imageForFontProxy(const FontProxy& font, bool getInactiveImage);
    // May recalculate the family's availability.
    static TImage imageForFamilyProxy(const FamilyProxy& family);
    // A font-list row: exactly a font or a family item; inactive is empty.
    static TImage activationImageForFontList(const GItem* item);
    static TImage hoverImageForFontList(const GItem* item);
    static TImage activationImageForPreviewCell(const FontProxy& font);
    static TImage hoverImageForPreviewCell(const FontProxy& font);
    static TImage hoverImageForImage(TImage image);
    static TImage badgeForFontType(TSInt32 fontType, TSInt32 locationType);
};
