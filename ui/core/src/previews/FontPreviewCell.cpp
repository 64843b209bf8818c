/*
 * Works out where the parts of a font preview go and what state they show, for a list row
 * (FontPreviewCell) and for a thumbnail tile (ThumbnailPreviewCell). A caller first hands over the
 * font with setObjectValue, then calls buildRects, which chains the drag controls from the
 * header's right edge leftwards. Hover handling and the text and image getters then work from that
 * font and those rects, so both must be current when they are called. Row hover state is held as
 * the font being hovered, one for the badge and one for the favourite button, and the host is told
 * when it changes. Both cells share PlaceControl but read their drag switches through separate
 * cached copies.
 */
#include "FontPreviewCell.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "FontManagerAlgorithms.h"
#include "FontProxies.h"
#include "GLocalizedStrings.h"
#include "GUserDefaults.h"

const char* const FontPreviewCell::kBadgeFontProxyKey = "BadgeFontProxyKey";
const char* const FontPreviewCell::kFavoriteHoverFontProxyKey = "FavoriteHoverFontProxyKey";
const char* const FontPreviewCell::kPreviewDragInsertEnableKey = "PreviewDragInsertEnable";
const char* const FontPreviewCell::kPreviewImageDragEnableKey = "PreviewImageDragEnable";
const char* const ThumbnailPreviewCell::kWebPreviewThumbnailTooltipFormatKey = "WebPreviewThumbnailTooltipFormat";
const char* const ThumbnailPreviewCell::kWebPagesCannotDrawNoteKey = "WebPreviewThumbnailNotDrawableByWebPages";

// Drops a leading "version " in any letter case, so "Version 1.002" gives "1.002". A string that
// is no longer than the word itself comes back whole, which also keeps std::equal from reading
// past its end.
std::string ThumbnailPreviewCell::toolTipVersion(const std::string& version)
{
    static const std::string kWord = "version ";
    // Only the incoming character is lowered, since kWord is lower case already. The cast to
    // unsigned char matters because std::tolower is undefined for negative values, which bytes of
    // non-ASCII text can be where char is signed.
    if (version.size() <= kWord.size() ||
        !std::equal(kWord.begin(), kWord.end(), version.begin(),
                    [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); }))
        return version;
    return version.substr(kWord.size());
}

namespace
{
// Read once per process: a change takes effect at the next launch.
struct SClassSwitches
{
    // -1 means not read yet, 0 off and 1 on. The first call of an accessor replaces -1 with the
    // user default, and later calls answer from here.
    int dragInsert = -1;
    int previewImage = -1;

    bool DragInsert()
    {
        if (dragInsert < 0)
            dragInsert = GUserDefaults::Standard().GetBool(FontPreviewCell::kPreviewDragInsertEnableKey, false) ? 1 : 0;
        return dragInsert == 1;
    }
    // The preview configuration registers YES before any cell lays out.
    bool PreviewImage()
    {
        if (previewImage < 0)
            previewImage = GUserDefaults::Standard().GetBool(FontPreviewCell::kPreviewImageDragEnableKey, true) ? 1 : 0;
        return previewImage == 1;
    }
};
// Rows and tiles each cache their own answers, so resetting one kind of cell leaves the other's
// untouched.
SClassSwitches gRowSwitches;
SClassSwitches gTileSwitches;

// A null font and a font whose agent ID is 0 both give 0, which the callers treat as "no
// identity".
TUInt32 IdentifierOf(const std::shared_ptr<FontProxy>& font)
{
    return font ? font->coreAgentID() : 0;
}

// Compares by ID, not by pointer, so two proxies for one font match. Two fonts without an ID never
// match, and so an empty hover slot does not count as hovering over a cell that has no font.
bool SameFont(const std::shared_ptr<FontProxy>& a, const std::shared_ptr<FontProxy>& b)
{
    return IdentifierOf(a) != 0 && IdentifierOf(a) == IdentifierOf(b);
}

// The left and top edges belong to the rect, the right and bottom ones do not. A point on the
// border of two touching rects is thus in one of them only, and a rect of zero width or height
// holds no point.
bool Inside(const SPreviewRect& rect, SListPoint point)
{
    return rect.x <= point.x && point.x < rect.MaxX() && rect.y <= point.y && point.y < rect.MaxY();
}

// One header control, square as the basis is high, 4 left of the basis's
// left edge (or of the header's right edge for the first control).
void PlaceControl(const SPreviewRect& header, SPreviewRect& rect, SListPoint& corner, const SPreviewRect& basis)
{
    // A basis that starts at the header's own left edge is the header itself, so the chain starts
    // from the right edge. With a header at 0, 300 wide and 20 high, the first control lands at
    // 300 - 24 = 276 and the next, based on it, at 252.
    double right = basis.x > header.x ? basis.x : header.x + header.width;
    right = static_cast<float>(right);
    rect = {right - (basis.height + FontPreviewCell::kInterRectPadding), basis.y, basis.height, basis.height};
    corner = {rect.x, rect.y + rect.height};
}
}  // namespace

// ---- FontPreviewCell ----

FontPreviewCell::FontPreviewCell() = default;
FontPreviewCell::~FontPreviewCell() = default;

// Carries over the delegate, host, tracking data and level indicator, but not the font, the hover
// fonts or the control rects. The copy needs setObjectValue and buildRects before it can answer
// for a row.
std::shared_ptr<INListViewCell> FontPreviewCell::copyCell() const
{
    auto copy = std::make_shared<FontPreviewCell>();
    copy->setDelegate(mPreviewDelegate);
    copy->setHost(mHost);
    copy->mLevelIndicatorToolTips = mLevelIndicatorToolTips;
    copy->mHoverTrackingAreas = mHoverTrackingAreas;
    copy->mHasLevelIndicator = mHasLevelIndicator;
    copy->mLevelIndicatorBounds = mLevelIndicatorBounds;
    copy->mLevelIndicatorValue = mLevelIndicatorValue;
    return copy;
}

void FontPreviewCell::prepareToBeDeallocated() {}

// Puts the row switches back to unread, so the next query goes to the user defaults again.
void FontPreviewCell::resetClassSwitchesForTesting()
{
    gRowSwitches = {};
}

bool FontPreviewCell::showingFloatingPreviewDragStartControl() const
{
    return true;
}

bool FontPreviewCell::showingDragInsertDragStartControl(const std::shared_ptr<FontProxy>&) const
{
    return gRowSwitches.DragInsert();
}

bool FontPreviewCell::showingPreviewImageDragStartControl(const std::shared_ptr<FontProxy>&) const
{
    return gRowSwitches.PreviewImage();
}

bool FontPreviewCell::showingFavoriteButton(const std::shared_ptr<FontProxy>&) const
{
    return true;
}

// Without a host there is no search to rank against, so the answer is no.
bool FontPreviewCell::showingRelevencyIndicator() const
{
    return mHost != nullptr && mHost->isShowingKinseeker();
}

// An item that is not a FontProxy leaves mFont null. The getters allow for that: headerName gives
// an empty string, badgeImage no image and canActivate a location type of 0.
void FontPreviewCell::setObjectValue(const std::shared_ptr<GItem>& item)
{
    mFont = std::dynamic_pointer_cast<FontProxy>(item);
}

void FontPreviewCell::setupRect(SPreviewRect& rect, SListPoint& lowerLeftCorner, const SPreviewRect& basis) const
{
    PlaceControl(mHeaderRect, rect, lowerLeftCorner, basis);
}

// Controls are placed from right to left in a fixed order: floating preview, drag insert, preview
// image, favourite. Each takes the previous one as its basis, so one that is switched off leaves
// no gap.
void FontPreviewCell::buildRects(const SPreviewRect& frame)
{
    const bool floating = showingFloatingPreviewDragStartControl();
    const bool dragInsert = showingDragInsertDragStartControl(mFont);
    const bool previewImage = showingPreviewImageDragStartControl(mFont);
    const bool favorite = showingFavoriteButton(mFont);
    // Cleared on each layout, so that a drag control now switched off does not keep the place it
    // had before.
    mFloatPreviewDragInitiateRect = mDragInsertDragInitiateRect = mPreviewImageDragInitiateRect = {};
    mFloatPreviewDragInitiateLowerLeftCorner = mDragInsertDragInitiateLowerLeftCorner =
        mPreviewImageDragInitiateLowerLeftCorner = {};
    mHeaderRect = {frame.x, frame.y, frame.width, kInternalPreviewTitleHeight};
    mPreviewRect = {
        frame.x,
        frame.y + kInternalPreviewTitleHeight + kInternalPreviewHeaderToPreviewGap + kInternalPreviewTopAndBottomGap,
        frame.width, frame.height - kInternalPreviewTotalHeightBeyondPreviewText};
    // Points at the last rect placed, starting with the header. It refers to member rects, so it
    // stays valid between the calls of place.
    const SPreviewRect* basis = &mHeaderRect;
    int placed = 0;
    const auto place = [&](SPreviewRect& rect, SListPoint& corner)
    {
        setupRect(rect, corner, *basis);
        basis = &rect;
        ++placed;
    };
    if (floating)
        place(mFloatPreviewDragInitiateRect, mFloatPreviewDragInitiateLowerLeftCorner);
    if (dragInsert)
        place(mDragInsertDragInitiateRect, mDragInsertDragInitiateLowerLeftCorner);
    if (previewImage)
        place(mPreviewImageDragInitiateRect, mPreviewImageDragInitiateLowerLeftCorner);
    if (favorite)
    {
        mHasFavoriteButtonCell = true;
        place(mFavoriteButtonRect, mFavoriteButtonLowerLeftCorner);
    }
    if (showingRelevencyIndicator())
    {
        // Sits to the left of the last control placed, whichever that was, so this has to follow
        // the place calls. The vertical position is floored to a whole unit.
        mLevelIndicatorBounds = {basis->x - (kInternalKinseekerRelevencyIndicatorWidth + kInterRectPadding),
                                 std::floor(basis->y), kInternalKinseekerRelevencyIndicatorWidth,
                                 kInternalKinseekerRelevencyIndicatorHeight};
        mHasLevelIndicator = true;
    }
    // The badge is a square at the left end of the header, opposite the controls.
    // updateHoverForMouse tests the mouse against it.
    mActiveBadgeRect = {frame.x, frame.y, kInternalPreviewTitleHeight, kInternalPreviewTitleHeight};
    mActiveBadgeLowerLeftCorner = {frame.x + 2, frame.y + kInternalPreviewTitleHeight};
    const double nameX = frame.x + kInternalPreviewTitleHeight;
    mFontNameRect = {nameX, frame.y + 2,
                     frame.width - nameX - kInternalPreviewTitleHeight - placed * kInternalPreviewTitleHeight,
                     kInternalPreviewTitleHeight};
}

bool FontPreviewCell::canActivate(bool activate) const
{
    return FontManagerAlgorithms::canActivateOrDeactivate(activate, mFont ? mFont->locationType() : 0);
}

void FontPreviewCell::removeAllTrackingAreasFromView(NListView&)
{
    removeAllTrackingAreas();
}

void FontPreviewCell::removeAllTrackingAreas()
{
    mLevelIndicatorToolTips.clear();
    mHoverTrackingAreas.clear();
}

// Returns a reference, so callers change the hover slot itself. Any key other than the badge's
// selects the favourite slot.
std::shared_ptr<FontProxy>& FontPreviewCell::hoverProxyFor(const std::string& key)
{
    return key == kBadgeFontProxyKey ? mBadgeHoverProxy : mFavoriteHoverProxy;
}

// A font without an ID, or one already hovered, changes nothing, so repeated enter events do not
// make the host update again. The slot is set before the host is told, because the host may ask
// for the new state during the call.
void FontPreviewCell::mouseEntered(const std::string& key, const std::shared_ptr<FontProxy>& font)
{
    std::shared_ptr<FontProxy>& hover = hoverProxyFor(key);
    if (IdentifierOf(font) == 0 || SameFont(hover, font))
        return;
    hover = font;
    if (mHost != nullptr)
        mHost->hoverStateUpdatedForFontProxy(font);
}

// Clears the slot only if the font being left is the one recorded. If the mouse enters font 7,
// then font 9, and the exit for 7 arrives last, 9 stays hovered.
void FontPreviewCell::mouseExited(const std::string& key, const std::shared_ptr<FontProxy>& font)
{
    std::shared_ptr<FontProxy>& hover = hoverProxyFor(key);
    if (!SameFont(hover, font))
        return;
    hover.reset();
    if (mHost != nullptr)
        mHost->hoverStateUpdatedForFontProxy(font);
}

// Brings the hover state in line with the mouse position for the font now in the cell, using the
// rects of the last buildRects.
void FontPreviewCell::updateHoverForMouse(const std::string& key, SListPoint mouse)
{
    const SPreviewRect& rect = key == kBadgeFontProxyKey ? mActiveBadgeRect : mFavoriteButtonRect;
    std::shared_ptr<FontProxy>& hover = hoverProxyFor(key);
    const bool hovered = SameFont(hover, mFont);
    // Acts on a change only: inside but not recorded sets the slot, outside but recorded clears
    // it. The host gets mFont in both cases, as the slot is already empty after the reset.
    if (Inside(rect, mouse) && !hovered)
    {
        hover = mFont;
        if (mHost != nullptr)
            mHost->hoverStateUpdatedForFontProxy(mFont);
    }
    else if (!Inside(rect, mouse) && hovered)
    {
        hover.reset();
        if (mHost != nullptr)
            mHost->hoverStateUpdatedForFontProxy(mFont);
    }
}

ActivationImagesCache::TImage FontPreviewCell::badgeImage() const
{
    if (!mFont)
        return nullptr;
    // The hover image is tried only while this font's badge is hovered. If there is none, the
    // plain activation image is used, so hovering never blanks the badge.
    ActivationImagesCache::TImage image = nullptr;
    if (SameFont(mBadgeHoverProxy, mFont))
        image = ActivationImagesCache::hoverImageForPreviewCell(*mFont);
    return image != nullptr ? image : ActivationImagesCache::activationImageForPreviewCell(*mFont);
}

std::string FontPreviewCell::headerName() const
{
    if (!mFont)
        return {};
    // Until its details are read a face may know its PostScript name alone,
    // which would stand beside its neighbours' display names.
    if (!mFont->cached())
        return GLocalizedStrings::Get("Loading...");
    std::string name = mFont->getBestDisplayName();
    // The suffix marks a sample that is not the default preview text for this font. Without a
    // delegate there is nobody to ask, and the name stands alone.
    if (mPreviewDelegate != nullptr && !mPreviewDelegate->isDefaultPreviewString(mFont))
        name += "  " + GLocalizedStrings::Get("SubstitutedPreview");
    return name;
}

bool FontPreviewCell::favoriteButtonIsFavorite() const
{
    return mFont && mFont->isFavorite();
}

bool FontPreviewCell::favoriteButtonIsHovered() const
{
    return SameFont(mFavoriteHoverProxy, mFont);
}

std::string FontPreviewCell::favoriteToolTip() const
{
    return GLocalizedStrings::Get(favoriteButtonIsFavorite() ? "ClickToUnfavoriteToolTip" : "ClickToFavoriteToolTip");
}

// Caps the value at 100 and prints one decimal: 87.46 becomes "87.5%" and 250 becomes "100.0%".
// There is no lower bound.
std::string FontPreviewCell::relevancyToolTipText(double relevancy)
{
    const std::string label = GLocalizedStrings::Get("KinseekerRelevancyIndicatorToolTip");
    char value[64];
    std::snprintf(value, sizeof value, "%2.1f%%", std::min(relevancy, 100.0));
    return label + ": " + value;
}

// Each call adds a string to the list, which grows until removeAllTrackingAreas clears it. A cell
// without a font reports a relevancy of 0.
std::string FontPreviewCell::makeRelevancyToolTip()
{
    mLevelIndicatorToolTips.push_back(relevancyToolTipText(mFont ? mFont->kinseekerRelevancy() : 0));
    return mLevelIndicatorToolTips.back();
}

// ---- ThumbnailPreviewCell ----

std::shared_ptr<INListViewCell> ThumbnailPreviewCell::copyCell() const
{
    auto copy = std::make_shared<ThumbnailPreviewCell>();
    copy->setDelegate(mPreviewDelegate);
    return copy;
}

void ThumbnailPreviewCell::resetClassSwitchesForTesting()
{
    gTileSwitches = {};
}

bool ThumbnailPreviewCell::showingDragInsertDragStartControl()
{
    return gTileSwitches.DragInsert();
}

bool ThumbnailPreviewCell::showingPreviewImageDragStartControl()
{
    return gTileSwitches.PreviewImage();
}

void ThumbnailPreviewCell::setObjectValue(const std::shared_ptr<GItem>& item)
{
    mFont = std::dynamic_pointer_cast<FontProxy>(item);
}

// Works like the row layout with three differences: the preview fills the whole frame, so the
// header lies over it, and there is neither a favourite button nor a relevancy indicator.
void ThumbnailPreviewCell::buildRects(const SPreviewRect& frame)
{
    mFloatPreviewDragInitiateRect = mDragInsertDragInitiateRect = mPreviewImageDragInitiateRect = {};
    mFloatPreviewDragInitiateLowerLeftCorner = mDragInsertDragInitiateLowerLeftCorner =
        mPreviewImageDragInitiateLowerLeftCorner = {};
    const double title = FontPreviewCell::kInternalPreviewTitleHeight;
    mHeaderRect = {frame.x, frame.y, frame.width, title};
    mPreviewRect = frame;
    const SPreviewRect* basis = &mHeaderRect;
    int placed = 0;
    const auto place = [&](SPreviewRect& rect, SListPoint& corner)
    {
        PlaceControl(mHeaderRect, rect, corner, *basis);
        basis = &rect;
        ++placed;
    };
    if (showingFloatingPreviewDragStartControl())
        place(mFloatPreviewDragInitiateRect, mFloatPreviewDragInitiateLowerLeftCorner);
    if (showingDragInsertDragStartControl())
        place(mDragInsertDragInitiateRect, mDragInsertDragInitiateLowerLeftCorner);
    if (showingPreviewImageDragStartControl())
        place(mPreviewImageDragInitiateRect, mPreviewImageDragInitiateLowerLeftCorner);
    mActiveBadgeRect = {frame.x, frame.y, title, title};
    mActiveBadgeLowerLeftCorner = {frame.x + 2, frame.y + title};
    const double nameX = frame.x + title;
    mFontNameRect = {nameX, frame.y + 2, frame.width - nameX - title - placed * title, title};
}

// Type values not listed here, unknown ones included, get the TrueType background.
const char* ThumbnailPreviewCell::backgroundImageForFontType(TSInt32 fontType)
{
    switch (fontType)
    {
        case 2:  // PostScript
        case 3:  // PostScript outline
        case 6:  // Multiple Master
            return "FontThumbnailPostscript";
        case 4:  // OpenType TrueType
        case 5:  // OpenType PostScript
            return "FontThumbnailOpenType";
        default:
            return "FontThumbnailTrueType";
    }
}

// Maps a font request status to what the tile draws. 0 means the font is ready; 4 is also what
// FontPreviewLayoutCache records when an activation ends without a font.
ThumbnailPreviewCell::EStatusDrawing ThumbnailPreviewCell::statusDrawingFor(TSInt32 status)
{
    switch (status)
    {
        case 0:
            return kStatus_Sample;
        case 3:
        case 6:
            return kStatus_Pending;
        case 4:
        case 5:
            return kStatus_Missing;
        case 9:
            return kStatus_WrongPlatform;
        default:
            return kStatus_Nothing;
    }
}

// Asking for the status can start work: -1 is taken as "not requested yet" and triggers the
// request. This call then answers pending even if the font is ready at once, and a later call
// picks up the recorded status.
ThumbnailPreviewCell::EStatusDrawing ThumbnailPreviewCell::statusDrawing()
{
    if (!mPreviewDelegate || !mFont)
        return kStatus_Nothing;
    const TSInt32 status = mPreviewDelegate->fontAvailabilityStatus(mFont);
    if (status != -1)
        return statusDrawingFor(status);
    mPreviewDelegate->requestNSFontGenerationForFontProxy(mFont);
    return kStatus_Pending;
}

// Leaves one unit free at the right and the footer's height at the bottom.
SPreviewRect ThumbnailPreviewCell::innerRect(const SPreviewRect& frame)
{
    return {frame.x, frame.y, frame.width - 1, frame.height - kFooterHeight};
}

// Moves the top down by a quarter of the inner height plus a fixed offset, but keeps the full
// inner height. With an inner height of 100 the sample starts 25 plus the offset below the frame's
// top.
SPreviewRect ThumbnailPreviewCell::sampleBasisRect(const SPreviewRect& frame)
{
    const SPreviewRect inner = innerRect(frame);
    return {frame.x, frame.y + inner.height * 0.25 + kPreviewTextVerticalPaddingOffset, inner.width, inner.height};
}

// Centres text narrower than the frame and starts wider text at the left edge, so its beginning
// stays visible. In a frame at 0, 100 wide, text of 60 starts at 20 and text of 140 at 0.
SPreviewRect ThumbnailPreviewCell::footerRect(const SPreviewRect& frame, double textWidth, double textHeight)
{
    // Whole units only: a text height of 14.6 lifts the footer 14 above the frame's bottom.
    const double offset = std::trunc(textHeight);
    const double left = textWidth < frame.width ? frame.x + frame.width / 2 - textWidth / 2 : frame.x;
    return {left, frame.y + frame.height - offset, frame.width, frame.height};
}
