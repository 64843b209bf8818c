#pragma once

// FontPreviewLayoutCache: one FontPreviewCachedInfo entry per previewed
// font, all laid out with one set of settings (pane width, text size, mode,
// text). It hands entries to the views that draw previews (IPreviewDelegate),
// says what to draw for an entry in a rectangle, and keeps the entries in
// step with the preview activation cache: it requests drawable fonts
// through it, gives them back, and rebuilds an entry when its font becomes
// available or is about to be deactivated.
//
// References: every font an entry holds is one reference on the activation
// cache, given back when the entry drops it. A copy (the print path) makes
// its entries owned by itself, and a copied entry that holds a font takes
// its own reference, so the copy gives back what it took whether it or its
// source goes first. A request made only to start an activation
// (requestNSFontGenerationForFontProxy) keeps its answer as the entry's
// status: a font ready at once is given back at once and the entry is
// purged, so a tile reset to -1 and drawn again and again keeps nothing.
//
// The base of the preview list's data source (FontPreviewsDataSourceCache)
// and of the floating previews manager, which override previewPaneWidth,
// setNewPreviewPaneSizeForAllCachedObjects and invalidateLayoutInformation;
// every setting change goes through invalidateLayoutInformation.
//
// Main thread only; the activation cache posts its two notifications there.

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "ColorUtils.h"
#include "FontPreviewCachedInfo.h"
#include "GNotificationCenter.h"
#include "PreviewGeometry.h"

class FontProxy;
class PreviewActivationManager;

// What the cache needs of the main window and its preview pane.
class IPreviewLayoutCacheHost
{
public:
    virtual ~IPreviewLayoutCacheHost() = default;
    virtual std::shared_ptr<PreviewActivationManager> previewActivationManager() = 0;
    // The preview configuration's ready-made sample texts, in order.
    virtual std::vector<std::string> alternativePreviews() = 0;
    // The preview pane's colours.
    virtual SColorComponents previewBackgroundColor() = 0;
    virtual SColorComponents previewForegroundColor() = 0;
    virtual SColorComponents previewSelectedBackgroundColor() = 0;
    // The platform's selected-control colour a highlight is compared with.
    virtual SColorComponents selectedControlColor() = 0;
};

// What a view draws for one entry: the entry's layout and glyph range at
// origin in colour (the toolkit half draws it with GlyphRunPainter).
struct SPreviewDrawing
{
    FontPreviewCachedInfo* entry = nullptr;
    SPreviewRange glyphs;
    double originX = 0;
    double originY = 0;
    SColorComponents color;
};

// What an image of an entry holds: the background and the drawing.
struct SPreviewImage
{
    SPreviewSize size;
    SColorComponents background;
    SPreviewDrawing drawing;
};

// The interface through which cells and views draw previews.
class IPreviewDelegate
{
public:
    virtual ~IPreviewDelegate() = default;
    // The entry (made when missing), built when asked and its request
    // status is below 1; null for no font or a font without identifier.
    virtual FontPreviewCachedInfo* getCachedInfoForFontProxy(const std::shared_ptr<FontProxy>& font,
                                                             bool buildingLayoutIfNeeded) = 0;
    // Nothing when there is no entry, no text, or suppress and no font.
    virtual std::optional<SPreviewDrawing> drawPreviewForFont(const std::shared_ptr<FontProxy>& font,
                                                              const SPreviewRect& rect,
                                                              const std::optional<SColorComponents>& hilite,
                                                              bool supressUnavailableText) = 0;
    virtual TSInt32 fontAvailabilityStatus(const std::shared_ptr<FontProxy>& font) = 0;
    virtual SPreviewRect centeredPreviewRectForFont(const std::shared_ptr<FontProxy>& font,
                                                    const SPreviewRect& rect) = 0;
    virtual std::optional<SPreviewImage> imageForFontProxy(const std::shared_ptr<FontProxy>& font,
                                                           const SPreviewRect& rect) = 0;
    virtual bool isDefaultPreviewString(const std::shared_ptr<FontProxy>& font) = 0;
    virtual void requestNSFontGenerationForFontProxy(const std::shared_ptr<FontProxy>& font) = 0;
};

class FontPreviewLayoutCache : public IFontPreviewLayoutCache, public IPreviewDelegate
{
public:
    static const char* const kFontPreviewLayoutCachePreviewActivationCompletedNotification;
    static const char* const kFontPreviewLayoutCachePreviewActivationCompleted_FontProxy_Key;
    static const char* const kPreviewTypeLineTextKey;  // "PreviewTypeLineText"
    static constexpr float kDefaultPreviewTextSize = 13.0f;
    enum EInvalidation : TSInt32
    {
        kInvalidate_PaneWidth = 1,
        kInvalidate_TextSize = 2,
        kInvalidate_Text = 3,
        kInvalidate_Mode = 4
    };

    explicit FontPreviewLayoutCache(IPreviewLayoutCacheHost* masterController = nullptr);
    ~FontPreviewLayoutCache() override;
    FontPreviewLayoutCache(const FontPreviewLayoutCache&) = delete;
    FontPreviewLayoutCache& operator=(const FontPreviewLayoutCache&) = delete;
    // Same settings and copies of all entries, owned by the copy.
    std::unique_ptr<FontPreviewLayoutCache> copy() const;

    IPreviewLayoutCacheHost* masterController() const { return mMasterController; }
    virtual void setMasterController(IPreviewLayoutCacheHost* controller);
    void registerWithPreviewActivationManager();
    bool registeredWithPreviewActivationManager() const { return mRegistered; }

    // Settings; each setter raises its invalidation.
    float previewPaneWidth(const FontPreviewCachedInfo& entry) override;
    float previewPaneWidth() const { return mPreviewPaneWidth; }
    void setPreviewPaneWidth(float width);
    float previewTextSize() override { return mPreviewTextSize; }
    void setPreviewTextSize(float size);
    TSInt32 previewMode() override { return mPreviewMode; }
    void setPreviewMode(TSInt32 mode);
    std::string previewText() override { return mPreviewText; }
    void setPreviewText(const std::string& text);
    virtual void invalidateLayoutInformation(TSInt32 reason);
    virtual void setNewPreviewPaneSizeForAllCachedObjects();
    void setNewPreviewTextForAllCachedObjects();
    void setNewPreviewTextSizeForAllCachedObjects();
    void onlineStateChanged(bool online);

    // Entries.
    FontPreviewCachedInfo* infoForID(std::optional<TUInt32> fontID) const;
    void addFontToCacheFromFontProxy(const std::shared_ptr<FontProxy>& font);
    void removeFromCacheByFontProxyID(std::optional<TUInt32> fontID);
    FontPreviewCachedInfo* getCachedInfoForFontProxy(const std::shared_ptr<FontProxy>& font,
                                                     bool buildingLayoutIfNeeded) override;
    void purgeLayoutInfoUntilTotalIs(TUInt32 total);
    size_t entryCount() const { return mFontPreviewFontsDict.size(); }

    // Fonts.
    TSInt32 generateNSFontForFont(const std::shared_ptr<FontProxy>& font, float size,
                                  DrawableFont::TPtr& drawable) override;
    void requestNSFontGenerationForFontProxy(const std::shared_ptr<FontProxy>& font) override;
    void deactivatePreviewActivatedFont(const std::shared_ptr<FontProxy>& font) override;
    TSInt32 fontAvailabilityStatus(const std::shared_ptr<FontProxy>& font) override;
    void asyncActivationCompleted(const GNotification& notification);
    void previewFontAboutToBeDeactivated(const GNotification& notification);
    std::vector<std::string> alternativePreviews() override;

    // Drawing.
    std::optional<SPreviewDrawing> drawPreviewForFont(const std::shared_ptr<FontProxy>& font, const SPreviewRect& rect,
                                                      const std::optional<SColorComponents>& hilite,
                                                      bool supressUnavailableText) override;
    std::optional<SPreviewImage> imageForFontProxy(const std::shared_ptr<FontProxy>& font,
                                                   const SPreviewRect& rect) override;
    SPreviewRect centeredPreviewRectForFont(const std::shared_ptr<FontProxy>& font, const SPreviewRect& rect) override;
    bool isDefaultPreviewString(const std::shared_ptr<FontProxy>& font) override;

protected:
    // A new cache of the subclass's kind, without master controller.
    virtual std::unique_ptr<FontPreviewLayoutCache> makeEmptyCopy() const;
    // The base copy into an existing empty cache (settings and entries).
    void copyInto(FontPreviewLayoutCache& copy) const;
    std::unordered_map<TUInt32, std::unique_ptr<FontPreviewCachedInfo>>& entries() { return mFontPreviewFontsDict; }
    const std::unordered_map<TUInt32, std::unique_ptr<FontPreviewCachedInfo>>& entries() const
    {
        return mFontPreviewFontsDict;
    }

private:
    static bool modeIsWebPreview(TSInt32 mode) { return mode == 4 || mode == 5; }
    static std::optional<TUInt32> identifierOf(const std::shared_ptr<FontProxy>& font);
    void stopObserving();

    std::unordered_map<TUInt32, std::unique_ptr<FontPreviewCachedInfo>> mFontPreviewFontsDict;
    float mPreviewPaneWidth = 0;
    float mPreviewTextSize = kDefaultPreviewTextSize;
    TSInt32 mPreviewMode = 0;
    std::string mPreviewText;
    IPreviewLayoutCacheHost* mMasterController = nullptr;
    // The activation cache observed, kept so that its notifications are
    // matched by sender.
    std::weak_ptr<PreviewActivationManager> mObservedManager;
    bool mRegistered = false;
};
