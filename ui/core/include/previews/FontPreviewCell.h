#pragma once

// FontPreviewCell: the layout and hover state of one font's row in the
// preview list: a header strip (activation badge, name, up to four small
// controls at the right end and, while the similar-font view shows, a
// relevancy bar) over the font's preview text. One cell serves every row:
// the list sets the row's font as object value, then lays the cell out for
// the row's frame (calcDrawInfo) and reads the hit rectangles, or has the
// toolkit half paint it (FontPreviewCellPainter), which asks the cell for
// the parts below and records tool tips and tracking areas in the host.
//
// Fonts are told apart by coreAgentID, never by object identity. The
// class switches are virtual, so a subclass (the floating preview's cell)
// changes the row's make-up by overriding them; the user defaults behind
// two of them are read once per process.
//
// Rectangles are in the host view's coordinates, y growing downwards.
// Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ActivationImagesCache.h"
#include "FontPreviewLayoutCache.h"
#include "NListView.h"
#include "PreviewGeometry.h"

class FontProxy;

// What the cell asks of the main window and its preview pane.
class IFontPreviewCellHost
{
public:
    virtual ~IFontPreviewCellHost() = default;
    virtual bool isShowingKinseeker() = 0;
    virtual void hoverStateUpdatedForFontProxy(const std::shared_ptr<FontProxy>& font) = 0;
    // The preview pane's colours, asked at every draw.
    virtual SColorComponents previewBackgroundColor() { return {1, 1, 1, 1}; }
    virtual SColorComponents previewSelectedBackgroundColor() { return {0.71, 0.84, 1, 1}; }
    virtual SColorComponents previewForegroundColor() { return {0, 0, 0, 1}; }
};

class FontPreviewCell : public INListViewCell
{
public:
    static constexpr double kInternalPreviewTitleHeight = 17;
    static constexpr double kInternalPreviewHeaderToPreviewGap = 3;
    static constexpr double kInternalPreviewTopAndBottomGap = 2;
    static constexpr int kInternalPreviewTotalHeightBeyondPreviewText = 24;
    static constexpr float kInterRectPadding = 4.0f;
    static constexpr double kInternalKinseekerRelevencyIndicatorWidth = 72;
    static constexpr double kInternalKinseekerRelevencyIndicatorHeight = 15;
    static constexpr double kInternalCheckerBoardSquareSize = 8;
    static const char* const kBadgeFontProxyKey;           // "BadgeFontProxyKey"
    static const char* const kFavoriteHoverFontProxyKey;   // "FavoriteHoverFontProxyKey"
    static const char* const kPreviewDragInsertEnableKey;  // "PreviewDragInsertEnable"
    static const char* const kPreviewImageDragEnableKey;   // "PreviewImageDragEnable"

    // A tracking area the cell added to its host: the rectangle, the key
    // it reports under and the row's font.
    struct STrackingArea
    {
        SPreviewRect rect;
        std::string key;
        std::shared_ptr<FontProxy> font;
    };

    FontPreviewCell();
    ~FontPreviewCell() override;
    // Delegate, copies of the tool tips and tracking areas, and the level
    // indicator's state; no object value, rectangles or hover fonts.
    std::shared_ptr<INListViewCell> copyCell() const override;

    static int previewCellAdditionalRowHeightBeyondPreviewText()
    {
        return kInternalPreviewTotalHeightBeyondPreviewText;
    }
    // Releases the class-wide drawing resources (the painter's).
    static void prepareToBeDeallocated();
    // Tests: the two user defaults are read again at the next query.
    static void resetClassSwitchesForTesting();

    // Class switches.
    virtual bool showingFloatingPreviewDragStartControl() const;
    virtual bool showingDragInsertDragStartControl(const std::shared_ptr<FontProxy>& font) const;
    virtual bool showingPreviewImageDragStartControl(const std::shared_ptr<FontProxy>& font) const;
    virtual bool showingFavoriteButton(const std::shared_ptr<FontProxy>& font) const;
    virtual bool showingRelevencyIndicator() const;
    virtual bool drawsCheckerboard() const { return true; }

    void setHost(IFontPreviewCellHost* host) { mHost = host; }
    IFontPreviewCellHost* host() const { return mHost; }
    void setDelegate(IPreviewDelegate* delegate) { mPreviewDelegate = delegate; }
    IPreviewDelegate* previewDelegate() const { return mPreviewDelegate; }

    void setObjectValue(const std::shared_ptr<GItem>& item) override;
    const std::shared_ptr<FontProxy>& fontProxy() const { return mFont; }
    void setHighlighted(bool highlighted) override { mHighlighted = highlighted; }
    bool isHighlighted() const { return mHighlighted; }
    void setDrawingPreviewControls(bool drawing) { mDrawingPreviewControls = drawing; }
    bool drawingPreviewControls() const { return mDrawingPreviewControls; }

    // Layout.
    void calcDrawInfo(const SPreviewRect& frame) { buildRects(frame); }
    virtual void buildRects(const SPreviewRect& frame);
    void setupRect(SPreviewRect& rect, SListPoint& lowerLeftCorner, const SPreviewRect& basis) const;
    const SPreviewRect& getActiveBadgeRect() const { return mActiveBadgeRect; }
    const SPreviewRect& getFloatPreviewDragInitiateRect() const { return mFloatPreviewDragInitiateRect; }
    const SPreviewRect& getDragInsertDragInitiateRect() const { return mDragInsertDragInitiateRect; }
    const SPreviewRect& getPreviewImageDragInitiateRect() const { return mPreviewImageDragInitiateRect; }
    const SPreviewRect& getFavoriteButtonDragRect() const { return mFavoriteButtonRect; }
    const SPreviewRect& headerRect() const { return mHeaderRect; }
    const SPreviewRect& fontNameRect() const { return mFontNameRect; }
    const SPreviewRect& previewRect() const { return mPreviewRect; }
    const SListPoint& activeBadgeLowerLeftCorner() const { return mActiveBadgeLowerLeftCorner; }
    bool hasFavoriteButtonCell() const { return mHasFavoriteButtonCell; }
    bool hasLevelIndicator() const { return mHasLevelIndicator; }
    // The relevancy bar's bounds (zero without an indicator) and value.
    const SPreviewRect& levelIndicatorBounds() const { return mLevelIndicatorBounds; }
    double levelIndicatorValue() const { return mLevelIndicatorValue; }
    void setLevelIndicatorValue(double value) { mLevelIndicatorValue = value; }
    bool canActivate(bool activate) const;

    // Hover and tracking areas.
    void addTrackingArea(const STrackingArea& area) { mHoverTrackingAreas.push_back(area); }
    const std::vector<STrackingArea>& hoverTrackingAreas() const { return mHoverTrackingAreas; }
    void removeAllTrackingAreasFromView(NListView& list) override;
    void removeAllTrackingAreas();
    // The event's tracking area reports its key and font.
    void mouseEntered(const std::string& key, const std::shared_ptr<FontProxy>& font);
    void mouseExited(const std::string& key, const std::shared_ptr<FontProxy>& font);
    const std::shared_ptr<FontProxy>& badgeHoverProxy() const { return mBadgeHoverProxy; }
    const std::shared_ptr<FontProxy>& favoriteHoverProxy() const { return mFavoriteHoverProxy; }
    // The draw-time check against the mouse now: sets or clears the hover
    // font of the badge or favourite button (kBadgeFontProxyKey or
    // kFavoriteHoverFontProxyKey) and tells the pane when it changed.
    void updateHoverForMouse(const std::string& key, SListPoint mouse);

    // What the painter draws.
    ActivationImagesCache::TImage badgeImage() const;
    // The name, with "SubstitutedPreview" when the preview shows a substitute;
    // "Loading..." while the face's details are not read yet.
    std::string headerName() const;
    // The favourite button's state: favourite, hovered.
    bool favoriteButtonIsFavorite() const;
    bool favoriteButtonIsHovered() const;
    std::string favoriteToolTip() const;
    // "<KinseekerRelevancyIndicatorToolTip>: 57.1%", capped at 100.0; kept
    // in the cell's tool tips until the host's tracking areas are removed.
    std::string makeRelevancyToolTip();
    const std::vector<std::string>& levelIndicatorToolTips() const { return mLevelIndicatorToolTips; }
    static std::string relevancyToolTipText(double relevancy);

protected:
    SPreviewRect mHeaderRect;
    SPreviewRect mFontNameRect;
    SPreviewRect mPreviewRect;
    SPreviewRect mActiveBadgeRect;
    SPreviewRect mFloatPreviewDragInitiateRect;
    SPreviewRect mDragInsertDragInitiateRect;
    SPreviewRect mPreviewImageDragInitiateRect;
    SPreviewRect mFavoriteButtonRect;
    SListPoint mActiveBadgeLowerLeftCorner;
    SListPoint mFloatPreviewDragInitiateLowerLeftCorner;
    SListPoint mDragInsertDragInitiateLowerLeftCorner;
    SListPoint mPreviewImageDragInitiateLowerLeftCorner;
    SListPoint mFavoriteButtonLowerLeftCorner;
    bool mDrawingPreviewControls = true;
    bool mHasFavoriteButtonCell = false;
    bool mHasLevelIndicator = false;
    SPreviewRect mLevelIndicatorBounds;
    double mLevelIndicatorValue = 60;
    std::vector<std::string> mLevelIndicatorToolTips;
    std::vector<STrackingArea> mHoverTrackingAreas;
    std::shared_ptr<FontProxy> mBadgeHoverProxy;
    std::shared_ptr<FontProxy> mFavoriteHoverProxy;
    std::shared_ptr<FontProxy> mFont;
    bool mHighlighted = false;
    IPreviewDelegate* mPreviewDelegate = nullptr;
    IFontPreviewCellHost* mHost = nullptr;

private:
    std::shared_ptr<FontProxy>& hoverProxyFor(const std::string& key);
};

// ThumbnailPreviewCell: the layout and drawing rules of one tile of the
// thumbnail strip of the web-preview modes: a background picture by font
// type, the activation image, a centred sample (or a picture saying why
// there is none) and the name as a footer. No header, controls, favourite
// button, hover or checkerboard. The delegate is held strongly.
class ThumbnailPreviewCell : public INListViewCell
{
public:
    static constexpr double kActivationBadgeImageSize = 16;
    static constexpr double kActivationBadgeInset = 5;
    static constexpr double kPreviewTextVerticalPaddingOffset = 7.0;
    static constexpr double kFooterHeight = 14;
    static const char* const kWebPreviewThumbnailTooltipFormatKey;  // "WebPreviewThumbnailTooltipFormat"
    // The tool tip's line for a face web pages cannot load.
    static const char* const kWebPagesCannotDrawNoteKey;  // "WebPreviewThumbnailNotDrawableByWebPages"
    // The version as the tooltip's "Version:" line shows it: without the
    // word "Version" many fonts' version texts begin with.
    static std::string toolTipVersion(const std::string& version);

    // What the status asks the tile to show.
    enum EStatusDrawing
    {
        kStatus_Sample,         // 0: activation image and sample
        kStatus_Pending,        // 3, 6 (and -1 after the request)
        kStatus_Missing,        // 4, 5
        kStatus_WrongPlatform,  // 9
        kStatus_Nothing
    };

    ThumbnailPreviewCell() = default;
    std::shared_ptr<INListViewCell> copyCell() const override;
    static int previewCellAdditionalRowHeightBeyondPreviewText() { return 24; }
    static void resetClassSwitchesForTesting();
    static bool showingFloatingPreviewDragStartControl() { return true; }
    static bool showingDragInsertDragStartControl();
    static bool showingPreviewImageDragStartControl();

    void setDelegate(const std::shared_ptr<IPreviewDelegate>& delegate) { mPreviewDelegate = delegate; }
    const std::shared_ptr<IPreviewDelegate>& previewDelegate() const { return mPreviewDelegate; }
    void setObjectValue(const std::shared_ptr<GItem>& item) override;
    const std::shared_ptr<FontProxy>& fontProxy() const { return mFont; }
    void setHighlighted(bool highlighted) override { mHighlighted = highlighted; }
    bool isHighlighted() const { return mHighlighted; }

    void calcDrawInfo(const SPreviewRect& frame) { buildRects(frame); }
    void buildRects(const SPreviewRect& frame);
    const SPreviewRect& getActiveBadgeRect() const { return mActiveBadgeRect; }
    const SPreviewRect& getFloatPreviewDragInitiateRect() const { return mFloatPreviewDragInitiateRect; }
    const SPreviewRect& getDragInsertDragInitiateRect() const { return mDragInsertDragInitiateRect; }
    const SPreviewRect& getPreviewImageDragInitiateRect() const { return mPreviewImageDragInitiateRect; }
    const SPreviewRect& fontNameRect() const { return mFontNameRect; }
    const SPreviewRect& previewRect() const { return mPreviewRect; }

    // Drawing rules.
    static const char* backgroundImageForFontType(TSInt32 fontType);
    // The status drawn; a status of -1 requests the font first and, with
    // the request's answer kept (0 purges at once), draws as pending.
    EStatusDrawing statusDrawing();
    static EStatusDrawing statusDrawingFor(TSInt32 status);
    // The inner area (w - 1, h - 14) and the sample's basis rectangle.
    static SPreviewRect innerRect(const SPreviewRect& frame);
    static SPreviewRect sampleBasisRect(const SPreviewRect& frame);
    // The footer's rectangle for a measured name.
    static SPreviewRect footerRect(const SPreviewRect& frame, double textWidth, double textHeight);

private:
    std::shared_ptr<IPreviewDelegate> mPreviewDelegate;
    std::shared_ptr<FontProxy> mFont;
    bool mHighlighted = false;
    SPreviewRect mHeaderRect;
    SPreviewRect mFontNameRect;
    SPreviewRect mPreviewRect;
    SPreviewRect mActiveBadgeRect;
    SPreviewRect mFloatPreviewDragInitiateRect;
    SPreviewRect mDragInsertDragInitiateRect;
    SPreviewRect mPreviewImageDragInitiateRect;
    SListPoint mActiveBadgeLowerLeftCorner;
    SListPoint mFloatPreviewDragInitiateLowerLeftCorner;
    SListPoint mDragInsertDragInitiateLowerLeftCorner;
    SListPoint mPreviewImageDragInitiateLowerLeftCorner;
};
