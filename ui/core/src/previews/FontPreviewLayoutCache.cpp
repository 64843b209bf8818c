/*
 * Keeps one layout entry per font, keyed by the font's agent ID, and gives the cells drawing data,
 * font status and sample images from it. Entries are made on first lookup and laid out when a
 * drawing call needs them; a change of width, text or size is pushed to the existing ones or
 * purges their layouts. Fonts come from the master controller's activation manager, either at once
 * or later through a notification. Both ways record a status in the entry, purge its layout and
 * post the completion notification, so that listeners can draw again with the real font.
 */
#include "FontPreviewLayoutCache.h"

#include <algorithm>

#include "FontProxies.h"
#include "GLocalizedStrings.h"
#include "PreviewActivationManager.h"

const char* const FontPreviewLayoutCache::kFontPreviewLayoutCachePreviewActivationCompletedNotification =
    "kFontPreviewLayoutCachePreviewActivationCompletedNotification";
const char* const FontPreviewLayoutCache::kFontPreviewLayoutCachePreviewActivationCompleted_FontProxy_Key =
    "kFontPreviewLayoutCachePreviewActivationCompleted_FontProxy_Key";
const char* const FontPreviewLayoutCache::kPreviewTypeLineTextKey = "PreviewTypeLineText";

namespace
{
// Room for a screenful of rows and their neighbours before the map grows.
constexpr size_t kInitialEntryRoom = 200;

// Gives null when the user info, the key or the expected object type is missing. identifierOf and
// infoForID pass that on as "no entry", so the handlers need no check of their own.
std::shared_ptr<FontProxy> FontOf(const GNotification& notification)
{
    if (!notification.userInfo)
        return nullptr;
    const GDictValue* value =
        notification.userInfo->Get(PreviewActivationManager::kPreviewActivationManager_UserInfo_FontProxyKey);
    if (value == nullptr)
        return nullptr;
    const auto* font = value->GetObjectAs<std::shared_ptr<FontProxy>>();
    return font != nullptr ? *font : nullptr;
}
}  // namespace

// With a null controller the cache works but observes nothing until setMasterController supplies
// one.
FontPreviewLayoutCache::FontPreviewLayoutCache(IPreviewLayoutCacheHost* masterController)
    : mMasterController(masterController)
{
    mFontPreviewFontsDict.reserve(kInitialEntryRoom);
    registerWithPreviewActivationManager();
}

// Observation ends first, because the registered callbacks hold a bare pointer to this cache. The
// entries are then told that their owner is going away before they are destroyed, while the
// cache's members still exist.
FontPreviewLayoutCache::~FontPreviewLayoutCache()
{
    stopObserving();
    for (auto& entry : mFontPreviewFontsDict)
        entry.second->owningCacheDealloced();
    mFontPreviewFontsDict.clear();
}

// An agent ID of 0 counts as no ID, so such fonts never get an entry and cannot share one under
// key 0.
std::optional<TUInt32> FontPreviewLayoutCache::identifierOf(const std::shared_ptr<FontProxy>& font)
{
    if (!font || font->coreAgentID() == 0)
        return std::nullopt;
    return font->coreAgentID();
}

// Clearing the flag lets a later registerWithPreviewActivationManager subscribe again.
void FontPreviewLayoutCache::stopObserving()
{
    GNotificationCenter::Default().RemoveObserver(this);
    mRegistered = false;
}

// The new cache has no controller yet; copyInto hands it over and thereby registers the copy for
// its own notifications.
std::unique_ptr<FontPreviewLayoutCache> FontPreviewLayoutCache::makeEmptyCopy() const
{
    return std::make_unique<FontPreviewLayoutCache>();
}

std::unique_ptr<FontPreviewLayoutCache> FontPreviewLayoutCache::copy() const
{
    std::unique_ptr<FontPreviewLayoutCache> result = makeEmptyCopy();
    copyInto(*result);
    return result;
}

// Settings go first and entries last. The setters invalidate whatever the target holds, so running
// them after the entries were copied would purge or reset the layouts just brought over.
void FontPreviewLayoutCache::copyInto(FontPreviewLayoutCache& copy) const
{
    copy.setMasterController(mMasterController);
    copy.setPreviewPaneWidth(mPreviewPaneWidth);
    copy.setPreviewTextSize(mPreviewTextSize);
    copy.setPreviewMode(mPreviewMode);
    copy.setPreviewText(mPreviewText);
    // The copy's entries give their fonts back through the copy, which
    // lives as long as they do.
    for (const auto& entry : mFontPreviewFontsDict)
        copy.mFontPreviewFontsDict[entry.first] = entry.second->copyWithOwningCache(&copy);
}

void FontPreviewLayoutCache::setMasterController(IPreviewLayoutCacheHost* controller)
{
    mMasterController = controller;
    registerWithPreviewActivationManager();
}

// Brings the subscription in line with the controller: none without a controller, otherwise one
// for each of the two activation notices.
void FontPreviewLayoutCache::registerWithPreviewActivationManager()
{
    if (mMasterController == nullptr)
    {
        stopObserving();
        return;
    }
    // Subscribing a second time could have each notice handled twice.
    if (mRegistered)
        return;
    // If the controller has no manager yet, the flag stays false, and the next setMasterController
    // call tries again.
    const std::shared_ptr<PreviewActivationManager> manager = mMasterController->previewActivationManager();
    if (!manager)
        return;
    mObservedManager = manager;
    GNotificationCenter& center = GNotificationCenter::Default();
    center.AddObserver(this, PreviewActivationManager::kPreviewActivationManager_AsyncActivateCompleted, manager.get(),
                       [this](const GNotification& notice) { asyncActivationCompleted(notice); });
    center.AddObserver(this, PreviewActivationManager::kPreviewActivationManager_AboutToDeactivateFont, manager.get(),
                       [this](const GNotification& notice) { previewFontAboutToBeDeactivated(notice); });
    mRegistered = true;
}

// Asked once per entry. The answer here is the same for them all and ignores the argument.
float FontPreviewLayoutCache::previewPaneWidth(const FontPreviewCachedInfo&)
{
    return mPreviewPaneWidth;
}

// The member has to be set before the invalidation, which reads it back through previewPaneWidth.
// The same order holds for the setters below.
void FontPreviewLayoutCache::setPreviewPaneWidth(float width)
{
    mPreviewPaneWidth = width;
    invalidateLayoutInformation(kInvalidate_PaneWidth);
}

void FontPreviewLayoutCache::setPreviewTextSize(float size)
{
    mPreviewTextSize = size;
    invalidateLayoutInformation(kInvalidate_TextSize);
}

// Existing layouts are kept, as invalidateLayoutInformation has no case for the mode. It takes
// effect when drawPreviewForFont picks a colour and when alternativePreviews builds its list.
void FontPreviewLayoutCache::setPreviewMode(TSInt32 mode)
{
    mPreviewMode = mode;
    invalidateLayoutInformation(kInvalidate_Mode);
}

// Empty text stands for the localized type line, so clearing the text brings back the default
// sample. The entries are given the text again even if it has not changed.
void FontPreviewLayoutCache::setPreviewText(const std::string& text)
{
    const std::string wanted = text.empty() ? GLocalizedStrings::Get(kPreviewTypeLineTextKey) : text;
    if (wanted != mPreviewText)
        mPreviewText = wanted;
    invalidateLayoutInformation(kInvalidate_Text);
}

void FontPreviewLayoutCache::invalidateLayoutInformation(TSInt32 reason)
{
    switch (reason)
    {
        case kInvalidate_PaneWidth:
            setNewPreviewPaneSizeForAllCachedObjects();
            break;
        case kInvalidate_TextSize:
            setNewPreviewTextSizeForAllCachedObjects();
            break;
        case kInvalidate_Text:
            setNewPreviewTextForAllCachedObjects();
            break;
        default:
            break;
    }
}

void FontPreviewLayoutCache::setNewPreviewPaneSizeForAllCachedObjects()
{
    for (auto& entry : mFontPreviewFontsDict)
        entry.second->setTextContainerWidth(previewPaneWidth(*entry.second));
}

void FontPreviewLayoutCache::setNewPreviewTextForAllCachedObjects()
{
    for (auto& entry : mFontPreviewFontsDict)
        entry.second->setPreviewText(mPreviewText);
}

// Unlike width and text, the size is not handed to the entries. Their layouts are dropped, and a
// font generated with size 0 takes the new mPreviewTextSize.
void FontPreviewLayoutCache::setNewPreviewTextSizeForAllCachedObjects()
{
    for (auto& entry : mFontPreviewFontsDict)
        entry.second->purgeCachedLayoutInfo();
}

// Only going offline drops the layouts; coming online leaves them as they are.
void FontPreviewLayoutCache::onlineStateChanged(bool online)
{
    if (online)
        return;
    for (auto& entry : mFontPreviewFontsDict)
        entry.second->purgeCachedLayoutInfo();
}

// A pure lookup that never creates an entry. The pointer is borrowed: it survives growth of the
// map, since the entries live on the heap, but not removal of the entry or the end of the cache.
FontPreviewCachedInfo* FontPreviewLayoutCache::infoForID(std::optional<TUInt32> fontID) const
{
    if (!fontID)
        return nullptr;
    const auto found = mFontPreviewFontsDict.find(*fontID);
    return found != mFontPreviewFontsDict.end() ? found->second.get() : nullptr;
}

// Does nothing for a font without an ID or one already held, so an existing entry keeps its layout
// and status.
void FontPreviewLayoutCache::addFontToCacheFromFontProxy(const std::shared_ptr<FontProxy>& font)
{
    const std::optional<TUInt32> fontID = identifierOf(font);
    if (!fontID || mFontPreviewFontsDict.count(*fontID) != 0)
        return;
    auto entry = std::make_unique<FontPreviewCachedInfo>(font, this);
    // Taken before the move below, which empties the local pointer. The object itself does not
    // move, so the reference stays good.
    FontPreviewCachedInfo& added = *entry;
    mFontPreviewFontsDict[*fontID] = std::move(entry);
    added.setTextContainerWidth(previewPaneWidth(added));
    added.setPreviewText(mPreviewText);
}

void FontPreviewLayoutCache::removeFromCacheByFontProxyID(std::optional<TUInt32> fontID)
{
    if (!fontID)
        return;
    const auto found = mFontPreviewFontsDict.find(*fontID);
    if (found == mFontPreviewFontsDict.end())
        return;
    // Out of the map first: giving the font back may reach this cache again.
    std::unique_ptr<FontPreviewCachedInfo> entry = std::move(found->second);
    mFontPreviewFontsDict.erase(found);
    entry.reset();
}

// Finds the entry or makes it, so null means that the font has no usable ID.
FontPreviewCachedInfo* FontPreviewLayoutCache::getCachedInfoForFontProxy(const std::shared_ptr<FontProxy>& font,
                                                                         bool buildingLayoutIfNeeded)
{
    const std::optional<TUInt32> fontID = identifierOf(font);
    if (!fontID)
        return nullptr;
    FontPreviewCachedInfo* entry = infoForID(fontID);
    if (entry == nullptr)
    {
        addFontToCacheFromFontProxy(font);
        entry = infoForID(fontID);
    }
    // The height is discarded; the call is made so that the entry builds its layout. A status of 1
    // or more means the font is pending or has failed, and then nothing is built.
    if (entry != nullptr && buildingLayoutIfNeeded && entry->lastFontRequestStatus() < 1)
        entry->rowHeight();
    return entry;
}

// Frees layouts in generation order, lowest first, until few enough text storages are left. The
// count is static, not kept per cache, so this cache may run through all its entries while
// storages held elsewhere still keep the number up. The entries themselves stay in the map.
void FontPreviewLayoutCache::purgeLayoutInfoUntilTotalIs(TUInt32 total)
{
    if (FontPreviewCachedInfo::countOfCachedNSTextStorageObjs() <= total)
        return;
    // Sorted through a separate list of pointers, so the map and its ownership are left alone.
    std::vector<FontPreviewCachedInfo*> byGeneration;
    byGeneration.reserve(mFontPreviewFontsDict.size());
    for (auto& entry : mFontPreviewFontsDict)
        byGeneration.push_back(entry.second.get());
    std::sort(byGeneration.begin(), byGeneration.end(),
              [](const FontPreviewCachedInfo* a, const FontPreviewCachedInfo* b)
              { return a->generationComparision(*b) < 0; });
    for (FontPreviewCachedInfo* entry : byGeneration)
    {
        entry->purgeCachedLayoutInfo();
        if (FontPreviewCachedInfo::countOfCachedNSTextStorageObjs() < total)
            break;
    }
}

// A size of 0 stands for the current preview text size. The drawable is emptied first, so a caller
// never sees an old font; without a manager the result is 0 with no drawable, which is why callers
// check both.
TSInt32 FontPreviewLayoutCache::generateNSFontForFont(const std::shared_ptr<FontProxy>& font, float size,
                                                      DrawableFont::TPtr& drawable)
{
    drawable.reset();
    if (size == 0)
        size = mPreviewTextSize;
    const std::shared_ptr<PreviewActivationManager> manager =
        mMasterController != nullptr ? mMasterController->previewActivationManager() : nullptr;
    if (!manager)
        return 0;
    return manager->activateForPreviewFromFontProxy(font, size, &drawable);
}

// Starts activation and records the outcome at once, so fontAvailabilityStatus can report a
// pending font. A status other than 0 ends here, and asyncActivationCompleted does the rest when
// the manager reports back.
void FontPreviewLayoutCache::requestNSFontGenerationForFontProxy(const std::shared_ptr<FontProxy>& font)
{
    DrawableFont::TPtr drawable;
    const TSInt32 status = generateNSFontForFont(font, 0, drawable);
    FontPreviewCachedInfo* entry = getCachedInfoForFontProxy(font, false);
    if (entry != nullptr)
        entry->setLastFontRequestStatus(status);
    if (status != 0)
        return;
    // Ready at once: the request only started the activation, so its
    // reference goes back now; the entry takes its own when it is drawn.
    if (drawable)
        deactivatePreviewActivatedFont(font);
    if (entry == nullptr)
        return;
    // Purged before the notification goes out, so that a listener which redraws during the post
    // gets a newly built layout.
    entry->purgeCachedLayoutInfo();
    GNotification notice;
    notice.name = kFontPreviewLayoutCachePreviewActivationCompletedNotification;
    notice.sender = this;
    notice.userInfo = GDictionary::Make();
    notice.userInfo->Set(kFontPreviewLayoutCachePreviewActivationCompleted_FontProxy_Key, GDictValue::Object(font));
    GNotificationCenter::Default().Post(notice);
}

// Hands back a reference taken through generateNSFontForFont. Without a font, controller or
// manager it does nothing.
void FontPreviewLayoutCache::deactivatePreviewActivatedFont(const std::shared_ptr<FontProxy>& font)
{
    if (!font || mMasterController == nullptr)
        return;
    if (const std::shared_ptr<PreviewActivationManager> manager = mMasterController->previewActivationManager())
        manager->deactivatePreviewFontFromFontProxy(font);
}

// Asking creates the entry if it is missing, but builds no layout. A font without an ID gives -1,
// which the tile cell reads as "request it".
TSInt32 FontPreviewLayoutCache::fontAvailabilityStatus(const std::shared_ptr<FontProxy>& font)
{
    FontPreviewCachedInfo* entry = getCachedInfoForFontProxy(font, false);
    return entry != nullptr ? entry->lastFontRequestStatus() : -1;
}

void FontPreviewLayoutCache::asyncActivationCompleted(const GNotification& notification)
{
    const std::shared_ptr<FontProxy> font = FontOf(notification);
    // Looked up, not created: a completion for a font that this cache does not hold is ignored and
    // posts nothing.
    FontPreviewCachedInfo* entry = infoForID(identifierOf(font));
    if (entry == nullptr)
        return;
    // Success is judged by whether the notice carries a font object. The entry gets 0 or 4, and
    // ThumbnailPreviewCell::statusDrawingFor draws 4 as missing.
    const bool succeeded =
        notification.userInfo &&
        notification.userInfo->Get(PreviewActivationManager::kPreviewActivationManager_UserInfo_NSFontObjKey);
    entry->setLastFontRequestStatus(succeeded ? 0 : 4);
    entry->purgeCachedLayoutInfo();
    GNotification notice;
    notice.name = kFontPreviewLayoutCachePreviewActivationCompletedNotification;
    notice.sender = this;
    notice.userInfo = GDictionary::Make();
    notice.userInfo->Set(kFontPreviewLayoutCachePreviewActivationCompleted_FontProxy_Key, GDictValue::Object(font));
    GNotificationCenter::Default().Post(notice);
}

// Drops the layout while the font is still active, so the entry does not go on using it
// afterwards. The recorded status stays, and no notification is posted.
void FontPreviewLayoutCache::previewFontAboutToBeDeactivated(const GNotification& notification)
{
    if (FontPreviewCachedInfo* entry = infoForID(identifierOf(FontOf(notification))))
        entry->purgeCachedLayoutInfo();
}

// Returns the controller's samples in their order. In web preview mode the current text is added
// at the end, unless it is empty or already in the list.
std::vector<std::string> FontPreviewLayoutCache::alternativePreviews()
{
    std::vector<std::string> samples =
        mMasterController != nullptr ? mMasterController->alternativePreviews() : std::vector<std::string>();
    // The tiles' sample is the program's, not text the user typed: a face
    // that cannot draw it (a dingbat face) shows its own glyphs instead.
    if (modeIsWebPreview(mPreviewMode) && !mPreviewText.empty() &&
        std::find(samples.begin(), samples.end(), mPreviewText) == samples.end())
        samples.push_back(mPreviewText);
    return samples;
}

// Collects what a caller needs to draw the sample; nothing is drawn here. No result comes back for
// an empty rect, a font without an entry, or an entry without text or layout, and with
// supressUnavailableText also while the real font is missing.
std::optional<SPreviewDrawing> FontPreviewLayoutCache::drawPreviewForFont(const std::shared_ptr<FontProxy>& font,
                                                                          const SPreviewRect& rect,
                                                                          const std::optional<SColorComponents>& hilite,
                                                                          bool supressUnavailableText)
{
    if (!font || rect.IsZero())
        return std::nullopt;
    FontPreviewCachedInfo* entry = getCachedInfoForFontProxy(font, true);
    if (entry == nullptr || (supressUnavailableText && !entry->cachedNSFont()))
        return std::nullopt;
    if (!entry->textStorage() || entry->textStorage()->length() == 0 || entry->layoutManager() == nullptr)
        return std::nullopt;
    SPreviewDrawing drawing;
    // Borrowed from the cache, so the drawing must be used before the entry is removed.
    drawing.entry = entry;
    drawing.glyphs = entry->layoutManager()->glyphRangeForTextContainer();
    drawing.originX = rect.x;
    drawing.originY = rect.y;
    const SColorComponents black{0, 0, 0, 1};
    const SColorComponents white{1, 1, 1, 1};
    // Web previews are black whatever the highlight. Otherwise a highlight equal to the
    // controller's selected control colour gives black and any other gives white, which is also
    // the result without a controller. With no highlight, the controller's foreground colour
    // applies.
    if (modeIsWebPreview(mPreviewMode))
        drawing.color = black;
    else if (hilite)
    {
        const bool selectedControl = mMasterController != nullptr &&
                                     ColorUtils::isEqualToColor(*hilite, mMasterController->selectedControlColor());
        drawing.color = selectedControl ? black : white;
    }
    else
        drawing.color = mMasterController != nullptr ? mMasterController->previewForegroundColor() : black;
    return drawing;
}

// Unlike drawPreviewForFont, an entry without a layout still gives an image, with the background
// set and no glyph range filled in.
std::optional<SPreviewImage> FontPreviewLayoutCache::imageForFontProxy(const std::shared_ptr<FontProxy>& font,
                                                                       const SPreviewRect& rect)
{
    if (!font || rect.IsZero())
        return std::nullopt;
    FontPreviewCachedInfo* entry = getCachedInfoForFontProxy(font, true);
    if (entry == nullptr)
        return std::nullopt;
    SPreviewImage image;
    image.size = {rect.width, rect.height};
    image.background =
        mMasterController != nullptr ? mMasterController->previewBackgroundColor() : SColorComponents{1, 1, 1, 1};
    image.drawing.entry = entry;
    SPreviewRect bounds;
    if (PreviewTextLayout* layout = entry->layoutManager())
    {
        image.drawing.glyphs = layout->glyphRangeForTextContainer();
        bounds = layout->boundingRectForGlyphRange(image.drawing.glyphs);
    }
    // Centres the text within the image, whose own origin is 0, so the position of rect plays no
    // part. In a 200 by 100 image, text of 120 by 30 starts at 40, 35; text 250 wide starts at -25
    // and is cut equally on both sides.
    image.drawing.originX = static_cast<float>((rect.width - bounds.width) * 0.5);
    image.drawing.originY = static_cast<float>((rect.height - bounds.height) * 0.5);
    image.drawing.color =
        mMasterController != nullptr ? mMasterController->previewForegroundColor() : SColorComponents{0, 0, 0, 1};
    return image;
}

// Moves only the left edge; width, height and top stay those of rect.
SPreviewRect FontPreviewLayoutCache::centeredPreviewRectForFont(const std::shared_ptr<FontProxy>& font,
                                                                const SPreviewRect& rect)
{
    // Built when missing: a layout purged by a new size or an arriving
    // font would otherwise count as no width and start the sample half way.
    FontPreviewCachedInfo* entry = font ? getCachedInfoForFontProxy(font, true) : nullptr;
    if (entry == nullptr)
        return rect;
    double boundingWidth = 0;
    // The preview layout sets its lines flush with the container: no padding.
    const double padding = 0;
    if (PreviewTextLayout* layout = entry->layoutManager())
        boundingWidth = layout->boundingRectForGlyphRange(layout->glyphRangeForTextContainer()).width;
    SPreviewRect centred = rect;
    // The maximum keeps wide text from starting left of the rect. With x at 10 and a width of 200,
    // text of 120 starts at 50, while text of 260 would come to -20 and is held at 10.
    centred.x = std::max(rect.x, rect.x + (rect.width - boundingWidth) * 0.5 - padding);
    return centred;
}

// A font without an entry counts as showing the default text, so FontPreviewCell::headerName does
// not label it as substituted.
bool FontPreviewLayoutCache::isDefaultPreviewString(const std::shared_ptr<FontProxy>& font)
{
    FontPreviewCachedInfo* entry = getCachedInfoForFontProxy(font, false);
    return entry == nullptr || entry->isDefaultPreviewString();
}
