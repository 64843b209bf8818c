// The web-page preview's script bridge: the page's nine calls, the chosen
// font and its preview activation, sizes in step with the size control,
// paint mode, the selection strip and the link tip.

#include <cerrno>
#include <cstdlib>

#include "DrawableFont.h"
#include "FontProxies.h"
#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "PasteboardController.h"
#include "PreviewActivationInfo.h"
#include "PreviewActivationManager.h"
#include "ProxyCacheController.h"
#include "StringUtils.h"
#include "WebFontValues.h"
#include "WebPreviewController.h"
#include "WebPreviewFontPick.h"

namespace
{
// Looked up in the notification's userInfo by previewSizeChangedNotificationHandler, so it must
// match the sender's spelling.
const char* const kCurrentPreviewSizeKey = "currentPreviewSize";
}  // namespace

// ---- The nine calls ----

void WebPreviewController::notifySelectedFontSize(double size)
{
    if (mDeallocated)
        return;
    // The size control's own notice of this change must not come back.
    const bool wasObserving = mObserving;
    // mObserving is read before the removal, so observers come back only if they were there at the
    // start.
    removeObservers();
    // The cast drops the fraction: a size of 12.75 reaches the indicator as 12.
    if (mHost)
        mHost->changeFontSizeIndicator(static_cast<TSInt32>(size));
    if (wasObserving)
        addObservers();
}

void WebPreviewController::notifyOverAnchor(bool overAnchor)
{
    if (mDeallocated || !mView)
        return;
    if (!overAnchor)
    {
        removeBalloonHelp();
        return;
    }
    // The entry position serves twice: it fixes where the tip will appear, and it is the first
    // position balloonHelpTimerFired compares against, so a mouse that stays put gets its tip at
    // the first tick.
    mTipLocationHint = mView->mouseLocation();
    mLastMouseLocation = mTipLocationHint;
    // A tick left from an earlier anchor is dropped first, so moving from link to link keeps one
    // chain of ticks rather than several.
    if (const auto main = GMainThread::GetShared())
        main->CancelDelayed(&mBalloonHelpTimer);
    // Must be set for the tick to act: balloonHelpTimerFired returns without rescheduling when it
    // is false.
    mBalloonHelpTimerRunning = true;
    scheduleBalloonHelpTick();
}

void WebPreviewController::navToInitialPage()
{
    if (mDeallocated)
        return;
    // With no current address the localized help page stands in, and the URL box shows the same
    // address that gets loaded.
    const std::string url = mCurrentURL.empty() ? GLocalizedStrings::Get("WebPreview_HelpPage_Mac") : mCurrentURL;
    if (mView)
        mView->setURLBoxText(url);
    navigateToURL(url);
}

void WebPreviewController::notifySelectionChange(TSInt64 count, const std::string& tag, const std::string& elemID,
                                                 const std::string& classes, const std::string& fontID)
{
    if (!mView)
        return;
    // Entries go by position: summary, ID, classes, then the font line and its note when there is
    // a font ID. One selected P with ID intro and no classes gives "P", "ID: intro" and an empty
    // string.
    std::vector<std::string> strings;
    if (count >= 2)
        strings.push_back(GLocalizedStrings::Get("WebPreview_MultipleSelections"));
    else if (count <= 0)
        strings.push_back(GLocalizedStrings::Get("WebPreview_NoSelection"));
    else
        strings.push_back(tag);
    // Empty strings are still pushed, so later entries keep their places.
    strings.push_back(elemID.empty() ? std::string() : StringUtils::stringWithFormat("ID: %@", {elemID}));
    strings.push_back(classes.empty() ? std::string() : StringUtils::stringWithFormat("Class: %@", {classes}));
    if (!fontID.empty())
    {
        // Text that is not a 32-bit number, or an ID that yields no proxy, leaves font null: the
        // font line is then built with an empty name and CannotDrawNote adds nothing.
        const std::optional<TUInt32> id = numberFromString(fontID);
        const std::shared_ptr<FontProxy> font = id && mHost ? mHost->fontProxyFromFontID(*id) : nullptr;
        strings.push_back(StringUtils::localizedFormattedStringForKey("WebPreviewSelectionInfoCSSFont",
                                                                      {font ? font->postScriptName() : std::string()}));
        // Beside the element: why its face is not the one picked for it, or
        // not drawn. The page marks an element with the face picked for it.
        if (const std::string note =
                WebPreviewFontPick::CannotDrawNote(font, WebPreviewFontPick::FaceToDraw(mActivations.get(), font));
            !note.empty())
            strings.push_back(note);
    }
    mView->setSelectionStrings(strings);
}

void WebPreviewController::notifyDOMMutation()
{
    if (mView)
        mView->overlayNeedsDisplay();
}

bool WebPreviewController::isPaintMode()
{
    if (!mView)
        return false;
    // Both are asked of the view at each call, so no copy of the paint state is kept here that
    // could go stale.
    return mView->isShiftKeyDown() || mView->isPaintButtonOn();
}

void WebPreviewController::paintModeClick()
{
    // webSubstituteCurrentFont does nothing until a font is chosen and its names are known, so an
    // early paint click changes nothing.
    if (isPaintMode())
        webSubstituteCurrentFont();
}

void WebPreviewController::setHoverRect(float x, float y, float width, float height)
{
    mOverlay.setHoverRect({x, y, width, height});
}

void WebPreviewController::addSelectionRect(float x, float y, float width, float height, bool extendsSelection)
{
    mOverlay.addSelectionRect({x, y, width, height}, extendsSelection);
}

// ---- Fonts ----

void WebPreviewController::fontsSelectedNotificationHandler(const GNotification& notification)
{
    // Two proxies are carried from here on: picked is the font from the selection, font the one to
    // draw it with, which may be a twin.
    const std::shared_ptr<FontProxy> picked = FirstSelectedFont(notification);
    const std::shared_ptr<FontProxy> font = WebPreviewFontPick::FaceToDraw(mActivations.get(), picked);
    if (!font)
    {
        // With fontProxy gone, webSubstituteCurrentFont applies nothing, and a late
        // asyncActivationCompleted finds no chosen font to match.
        mCurrentAppliedFontInfo.fontProxy.reset();
        mCurrentAppliedFontInfo.picked.reset();
        return;
    }
    // Activation may be answered at once or later. While it is pending the names are empty, which
    // overwrites those of the previous font and holds back paint clicks until
    // asyncActivationCompleted fills them in.
    const WebPreviewFontPick pick = WebPreviewFontPick::Activate(mActivations.get(), font, kPickActivationSize);
    mCurrentAppliedFontInfo.fontName = pick.fontName;
    mCurrentAppliedFontInfo.familyName = pick.familyName;
    if (!pick.chosen())
        return;
    mCurrentAppliedFontInfo.fontProxy = font;
    mCurrentAppliedFontInfo.picked = picked;
    if (pick.ready())
    {
        // Remembered for previewDeactivateActiveFonts; choosing the same proxy again adds no
        // second entry.
        mActiveFontProxies.insert(font);
        webSubstituteCurrentFont();
    }
}

void WebPreviewController::asyncActivationCompleted(const GNotification& notification)
{
    // Finishes a pick that was left pending. IDs are compared, not pointers, so another proxy for
    // the same font still matches, while an answer for font 7 that arrives after font 9 became the
    // chosen one is ignored.
    const auto [font, drawable] = ActivatedFont(notification);
    const std::shared_ptr<FontProxy>& chosen = mCurrentAppliedFontInfo.fontProxy;
    if (!drawable || !font || !chosen || chosen->coreAgentID() != font->coreAgentID())
        return;
    mActiveFontProxies.insert(font);
    // Ready as an activation answered at once is, so paint clicks apply it.
    mCurrentAppliedFontInfo.fontName = drawable->GetPostScriptName();
    mCurrentAppliedFontInfo.familyName = drawable->GetFamilyName();
    // The activated face's PostScript name goes on a copy, so the proxy kept in mActiveFontProxies
    // is not renamed.
    const std::shared_ptr<FontProxy> copy = font->copy();
    copy->setPostScriptName(drawable->GetPostScriptName());
    webSubstituteFont(copy, drawable->GetFamilyName(), 0, mCurrentAppliedFontInfo.picked);
}

void WebPreviewController::previewSizeChangedNotificationHandler(const GNotification& notification)
{
    if (!notification.userInfo)
        return;
    const GDictValue* value = notification.userInfo->Get(kCurrentPreviewSizeKey);
    if (value == nullptr || !value->IsNumber())
        return;
    const float size = static_cast<float>(value->GetDouble());
    // Zero is what the font paths pass when they have no size to apply, so it is not sent on as a
    // size change.
    if (size == 0)
        return;
    webSubstituteFont(nullptr, std::nullopt, size);
}

void WebPreviewController::webSubstituteCurrentFont()
{
    const SAppliedFontInfo& info = mCurrentAppliedFontInfo;
    // The names are missing while an activation is pending, and fontProxy is missing when nothing
    // is selected.
    if (!info.fontName || !info.familyName || !info.fontProxy)
        return;
    const std::shared_ptr<FontProxy> copy = info.fontProxy->copy();
    copy->setPostScriptName(*info.fontName);
    webSubstituteFont(copy, *info.familyName, 0, info.picked);
}

void WebPreviewController::webSubstituteFont(const std::shared_ptr<FontProxy>& font,
                                             const std::optional<std::string>& family, float size,
                                             const std::shared_ptr<FontProxy>& picked)
{
    // Both kinds of change end here: a font with size 0, or a size with no font. applyFont gets
    // four arguments for a size and six for a font.
    if (mDeallocated)
        return;
    const std::string fullName = font ? font->fullName() : std::string();
    const std::string postScriptName = font ? font->postScriptName() : std::string();
    std::vector<GDictValue> arguments = {GDictValue::String(fullName), GDictValue::String(postScriptName),
                                         GDictValue::String(family.value_or(std::string())), GDictValue::Double(size)};
    if (font)
    {
        // The renderer cannot be told of new fonts: the engine registers the
        // face itself, under the page family name, before it uses it.
        const std::shared_ptr<PreviewActivationInfo> info =
            mActivations ? mActivations->activatedInfo(font->coreAgentID()) : nullptr;
        // Zero is sent when no activation info is found for the font.
        const TUInt64 token = info ? info->activationToken() : 0;
        const std::string pageFamily = PasteboardController::pageFamilyName(
            PasteboardController::escapePostScriptName(postScriptName), std::nullopt);
        // Must come before applyFont, which uses the face. The token travels as text because a
        // script number holds integers exactly only up to 2^53, and the token has 64 bits.
        callPage("addFontFace", {GDictValue::UInt32(font->coreAgentID()), GDictValue::String(pageFamily),
                                 GDictValue::String(std::to_string(token)), GDictValue::String(postScriptName)});
        // First the face drawn, then the one picked: for font 12 drawn by its twin 30 the list
        // ends in 30, 12. Without a separate pick both are the same.
        arguments.push_back(GDictValue::UInt32(font->coreAgentID()));
        arguments.push_back(GDictValue::UInt32(picked ? picked->coreAgentID() : font->coreAgentID()));
    }
    callPage("applyFont", arguments);
    if (mView)
        mView->overlayNeedsDisplay();
}

void WebPreviewController::previewDeactivateActiveFonts()
{
    if (!mActivations)
        return;
    // The loop runs over a copy, so a change to mActiveFontProxies during deactivation cannot
    // invalidate its iterator.
    const std::set<std::shared_ptr<FontProxy>> snapshot = mActiveFontProxies;
    for (const std::shared_ptr<FontProxy>& font : snapshot)
        (void)mActivations->deactivatePreviewFontFromFontProxy(font);
}

void WebPreviewController::paintFontModeButtonClicked(bool on)
{
    // Changes the picture only; isPaintMode reads the mode itself from the view.
    if (mView)
        mView->setPaintButtonImage(on ? "ApplyFontButtonChecked" : "ApplyFontButton");
}

// ---- Page functions ----

void WebPreviewController::navigateToURL(const std::string& url)
{
    if (mView && !url.empty())
        mView->loadURL(url);
}

void WebPreviewController::nextChange()
{
    if (mView)
        mView->stopLoading();
    callPage("nextChange");
}

void WebPreviewController::prevChange()
{
    if (mView)
        mView->stopLoading();
    callPage("prevChange");
}

void WebPreviewController::selectBodyElement()
{
    callPage("selectBody");
}

void WebPreviewController::deselectAll()
{
    callPage("deselectAll");
}

std::optional<TUInt32> WebPreviewController::numberFromString(const std::string& text)
{
    // The largest 32-bit value, 4294967295, has ten digits. The limit also keeps strtoull from
    // overflowing.
    if (text.empty() || text.size() > 10)
        return std::nullopt;
    // strtoull alone would accept leading spaces and signs, and would stop quietly at trailing
    // text.
    for (const char c : text)
        if (c < '0' || c > '9')
            return std::nullopt;
    const unsigned long long value = std::strtoull(text.c_str(), nullptr, 10);
    // Ten digits can still be too many: 4294967296 is rejected here.
    if (value > 0xFFFFFFFFull)
        return std::nullopt;
    return static_cast<TUInt32>(value);
}

// ---- Link tip ----

void WebPreviewController::scheduleBalloonHelpTick()
{
    const auto main = GMainThread::GetShared();
    if (!main)
        return;
    // The pending tick holds only a weak reference, so it does not keep the controller alive, and
    // it does nothing once the controller is gone.
    const std::weak_ptr<WebPreviewController> weak = weak_from_this();
    main->PostDelayed(kBalloonHelpIntervalMs, &mBalloonHelpTimer,
                      [weak]
                      {
                          if (const auto self = weak.lock())
                              self->balloonHelpTimerFired();
                      });
}

void WebPreviewController::balloonHelpTimerFired()
{
    if (!mBalloonHelpTimerRunning || !mView)
        return;
    // Entering at (100, 40) and resting at (120, 40) shows nothing at the first tick, which only
    // records the move; the second tick finds no change and shows the tip at the entry point.
    const std::pair<double, double> location = mView->mouseLocation();
    // The tip shows at every tick the mouse rested for.
    if (location == mLastMouseLocation)
        mView->showLinkTip(GLocalizedStrings::Get("WebPreviewAnchorTooltipTextMac"), mTipLocationHint.first,
                           mTipLocationHint.second);
    mLastMouseLocation = location;
    scheduleBalloonHelpTick();
}

void WebPreviewController::removeBalloonHelp()
{
    if (mView)
        mView->hideLinkTip();
    // Clearing the flag ends the chain even if a tick still gets to run.
    mBalloonHelpTimerRunning = false;
    if (const auto main = GMainThread::GetShared())
        main->CancelDelayed(&mBalloonHelpTimer);
}

void WebPreviewController::windowDidResignKey()
{
    removeBalloonHelp();
}

// ---- Overlay ----

void WebPreviewController::iFrameChanged(double scrollX, double scrollY)
{
    callPage("forceUpdate");
    // The offsets go to the same overlay that holds the hover and selection rectangles.
    mOverlay.setXScrollPosition(scrollX);
    mOverlay.setYScrollPosition(scrollY);
}
