/*
 * Looks up preview entries by font ID for the floating windows and passes text, height, width and
 * settings changes on to them. A lookup that finds no entry gives nullopt or does nothing, so
 * callers need not check first. usePreviewSettings reports whether the layout must be redone, and
 * mManager, which may be null, receives finished activations and supplies widths.
 */
#include "FloatingPreviewContent.h"

#include "FontProxies.h"
#include "GNotificationCenter.h"

FloatingPreviewContent::FloatingPreviewContent()
{
    mCell.setDelegate(this);
    // The sender is given as the FontPreviewLayoutCache base pointer, because with several base
    // classes that address can differ from the address of this object.
    GNotificationCenter::Default().AddObserver(
        this, kFontPreviewLayoutCachePreviewActivationCompletedNotification, static_cast<FontPreviewLayoutCache*>(this),
        [this](const GNotification& notification)
        {
            const GDictValue* value =
                notification.userInfo
                    ? notification.userInfo->Get(kFontPreviewLayoutCachePreviewActivationCompleted_FontProxy_Key)
                    : nullptr;
            const auto* font = value ? value->GetObjectAs<std::shared_ptr<FontProxy>>() : nullptr;
            if (mManager != nullptr && font != nullptr && *font)
                mManager->previewActivationCompleted(**font);
        });
}

FloatingPreviewContent::~FloatingPreviewContent()
{
    GNotificationCenter::Default().RemoveObserver(this);
}

std::optional<PreviewAttributedString> FloatingPreviewContent::previewTextForDrag(TUInt32 fontID)
{
    FontPreviewCachedInfo* entry = infoForID(fontID);
    if (entry == nullptr)
        return std::nullopt;
    PreviewAttributedString text = entry->generatePreviewTextAttributedStringFromUserString(std::nullopt);
    if (text.length() == 0)
        return std::nullopt;
    return text;
}

std::optional<double> FloatingPreviewContent::previewTextHeight(TUInt32 fontID, bool recalculate)
{
    FontPreviewCachedInfo* entry = infoForID(fontID);
    if (entry == nullptr)
        return std::nullopt;
    if (!recalculate)
        return entry->rowHeightNoGenerate();
    // Measured afresh: a new width or text may need fewer lines.
    entry->setRowHeight(0);
    return entry->rowHeight();
}

void FloatingPreviewContent::setTextContainerWidth(TUInt32 fontID, double width)
{
    if (FontPreviewCachedInfo* entry = infoForID(fontID))
        entry->setTextContainerWidth(static_cast<float>(width));
}

// A size of 0 keeps the present size. A change of mode alone returns false, while a new size or
// text returns true. Text is compared with mGivenText, the last string handed in, so repeating it
// asks for no new layout.
bool FloatingPreviewContent::usePreviewSettings(TSInt32 mode, const std::string& text, float size)
{
    if (mode != previewMode())
        setPreviewMode(mode);
    bool relayout = false;
    if (size > 0 && size != previewTextSize())
    {
        setPreviewTextSize(size);
        relayout = true;
    }
    if (text != mGivenText)
    {
        mGivenText = text;
        setPreviewText(text);
        relayout = true;
    }
    return relayout;
}

float FloatingPreviewContent::previewPaneWidth(const FontPreviewCachedInfo& entry)
{
    if (mManager == nullptr || !entry.fontProxy())
        return static_cast<float>(FloatingPreviewsManager::kDefaultTextContainerWidth);
    return static_cast<float>(mManager->previewPaneWidthForFont(entry.fontProxy()->coreAgentID()));
}
