// The similar-font view's search, settings and reactions; the panel's
// layout is in KinseekerControllerLayout.cpp.

#include "KinseekerController.h"

#include <algorithm>

#include "FontProxies.h"
#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "GUserDefaults.h"
#include "LibraryProxies.h"
#include "StringUtils.h"

const char* const KinseekerController::kAccuracySliderValueKey = "kKinseekerAccuracySliderValueKey";
const char* const KinseekerController::kStyleStateKey = "kKinseekerStyleStateKey";
const char* const KinseekerController::kClassificationStateKey = "kKinseekerClassificationStateKey";
const char* const KinseekerController::kHeaderSingleKey = "KinseekerHeaderTextTemplateSingle";
const char* const KinseekerController::kHeaderPluralKey = "KinseekerHeaderTextTemplatePlural";
const char* const KinseekerController::kOpenTitleKey = "Kinseeker";
const char* const KinseekerController::kCloseTitleKey = "CloseKinseeker";
const char* const KinseekerController::kOpenAction = "kinseeker:";
const char* const KinseekerController::kCloseAction = "closeKinseeker:";
const char* const KinseekerController::kSetSelectedNotification = "Notification_SetSelected";
const char* const KinseekerController::kWorkgroupSelectedNotification = "Notification_WorkgroupSelected";
const char* const KinseekerController::kSelectedWorkgroupsKey = "Notification_User_Info_SelectedWorkgroupsArray";
const char* const KinseekerController::kFontWorkgroupRelationshipChangedNotification =
    "Notification_FontWorkgroupRelationshipChanged";
const char* const KinseekerController::kFontWorkgroupIDKey = "kFontFaceWorkgroupChangeNotification_WorkgroupID";
const char* const KinseekerController::kWorkgroupDeletedNotification = "Notification_WorkgroupDeleted";
const char* const KinseekerController::kDeletedWorkgroupIDKey = "kWorkgroupChangeNotification_WorkgroupID";
const char* const KinseekerController::kFontsDeletedNotification = "Notification_FontsDeleted";
// In spite of its text this is the user-info key that fontsDeleted reads; the notification's name
// is the constant above.
const char* const KinseekerController::kDeletedFontIDsKey = "kFontsDeletedNotification";
const char* const KinseekerController::kReloadFontsInFontPaneNotification = "Notification_ReloadFontsInFontPane";

namespace
{
// No value when the dictionary or the key is missing or the entry is not a number, so that callers
// can tell this from an ID of 0.
std::optional<TUInt32> NumberAt(const GDictionaryPtr& userInfo, const char* key)
{
    const GDictValue* value = userInfo ? userInfo->Get(key) : nullptr;
    if (value == nullptr || !value->IsNumber())
        return std::nullopt;
    return value->GetUInt32();
}

std::optional<TUInt32> WorkgroupIDOf(const std::shared_ptr<WorkgroupProxy>& workgroup)
{
    return workgroup ? std::optional<TUInt32>(workgroup->workgroupID()) : std::nullopt;
}
}  // namespace

// Registers nothing yet: notifications arrive only after awakeFromNib.
KinseekerController::KinseekerController(IKinseekerHost& host, IKinseekerPanelView& view) : mHost(host), mView(view) {}

KinseekerController::~KinseekerController()
{
    // Does nothing when the owner has already torn the controller down.
    prepareToBeDeallocated();
}

void KinseekerController::awakeFromNib()
{
    mKinseekerMenuItem = nullptr;
    mOriginalMatchedViewHeight = static_cast<float>(mView.matchedFontViewHeight());
    Observe(kSetSelectedNotification, nullptr,
            [](KinseekerController& self, const GDictionaryPtr&) { self.setSelected(); });
    Observe(kWorkgroupSelectedNotification, nullptr, &KinseekerController::workgroupChanged);
    Observe(kFontWorkgroupRelationshipChangedNotification, nullptr, &KinseekerController::fontInWorkgroupChanged);
    Observe(kWorkgroupDeletedNotification, mHost.agentNotificationSender(), &KinseekerController::workgroupDeleted);
    Observe(kFontsDeletedNotification, nullptr, &KinseekerController::fontsDeleted);
}

// The stored callback holds a bare pointer to this object, so the observer must be removed before
// the object goes away; prepareToBeDeallocated does so. The flag test drops a notification that
// still arrives after teardown.
void KinseekerController::Observe(const char* name, const void* sender, FHandler handler)
{
    GNotificationCenter::Default().AddObserver(this, name, sender,
                                               [this, handler](const GNotification& notification)
                                               {
                                                   if (!mTornDown)
                                                       handler(*this, notification.userInfo);
                                               });
}

void KinseekerController::prepareToBeDeallocated()
{
    if (mTornDown)
        return;
    // Set before the rest, so that searches and view updates reached from here on return early.
    mTornDown = true;
    GNotificationCenter::Default().RemoveObserver(this);
    // Delayed calls are identified by the address of their target, so they are cancelled while the
    // targets still exist. Without a shared main thread this step is skipped.
    if (const auto mainThread = GMainThread::GetShared())
    {
        for (const auto& target : mShowTargets)
            mainThread->CancelDelayed(target.second.get());
        for (const auto& target : mHideTargets)
            mainThread->CancelDelayed(target.second.get());
        mainThread->CancelDelayed(&mMouseUpTarget);
    }
    mKinseekerMenuItem = nullptr;
    mCurrentFontProxyMatch.reset();
    mCurrentWorkgroup.reset();
}

// ---- Search ----

void KinseekerController::enterKinseeker(const std::shared_ptr<FontProxy>& font)
{
    // A null font repeats the search for the current match. The local copy is needed because the
    // member is cleared next; if both are null, the call below only shows the container.
    const std::shared_ptr<FontProxy> match = font ? font : mCurrentFontProxyMatch;
    // Cleared first, so the new font always replaces the matched one.
    mCurrentFontProxyMatch.reset();
    enterKinseekerForcingReload(true, true, match);
}

// Searches for fonts like the given one and shows the result. Without reload or without a font it
// only lays the container out again: no search and no use counted. On entry the stored settings go
// into the view before the search, because the search reads the slider and the checkboxes from
// there.
void KinseekerController::enterKinseekerForcingReload(bool reload, bool scroll, const std::shared_ptr<FontProxy>& font)
{
    if (mTornDown)
        return;
    if (!reload || !font)
    {
        showContainerViewWithAnimation(std::nullopt);
        return;
    }
    mHost.incrementNumKinseekerUses();
    // Taken before the mode is switched on. It decides both whether the settings are restored and
    // whether the container is animated, so a repeated search in the open view runs without
    // animation.
    const bool entering = !mIsInKinseekerMode;
    if (entering)
    {
        mHost.cancelFindMode();
        if (mHost.isPreviewPaneHidden())
            mHost.showHidePreviews();
        setIsInKinseekerMode(true);
        GUserDefaults& defaults = GUserDefaults::Standard();
        // Asks whether a value is stored, since a stored 0 is a setting too. Without one, the
        // default goes both into the view and into the defaults, where accuracySliderChanged later
        // compares against it.
        if (defaults.HasStoredValue(kAccuracySliderValueKey))
            mView.setSliderIntegerValue(defaults.GetInteger(kAccuracySliderValueKey));
        else
        {
            mView.setSliderIntegerValue(kDefaultAccuracy);
            (void)defaults.SetInteger(kAccuracySliderValueKey, kDefaultAccuracy);
        }
        // A checkbox without a stored state keeps the one the view already has.
        if (defaults.HasStoredValue(kStyleStateKey))
            mView.setStyleCheckboxState(static_cast<TSInt32>(defaults.GetInteger(kStyleStateKey)));
        if (defaults.HasStoredValue(kClassificationStateKey))
            mView.setClassificationCheckboxState(static_cast<TSInt32>(defaults.GetInteger(kClassificationStateKey)));
    }

    std::optional<IKinseekerHost::TFonts> result;
    // A font of another platform is not searched for: it becomes the match and the only result, so
    // the header takes the single form.
    if (font->isOtherPlatformFont())
    {
        setCurrentFontProxyMatch(font);
        result = IKinseekerHost::TFonts{font};
    }
    else
    {
        // A slider value outside the two limits is taken as the nearer one.
        const double relevance = std::clamp(mView.sliderDoubleValue(), kMinimumRelevance, kMaximumRelevance);
        result = findKinseekerFontsForFont(font, relevance, mHost.currentPreviewString());
    }

    // A search without a result counts as 0, and 0 uses the plural text. In the plural text "{0}"
    // is the font's name and "{1}" the count; the single text is given the name alone.
    const size_t count = result ? result->size() : 0;
    const std::string name = font->getBestDisplayName();
    if (count == 1)
        mView.setHeaderText(StringUtils::stringWithFormatPositional(GLocalizedStrings::Get(kHeaderSingleKey), name));
    else
        mView.setHeaderText(StringUtils::stringWithFormatPositional(GLocalizedStrings::Get(kHeaderPluralKey), name,
                                                                    static_cast<unsigned long long>(count)));
    updateMenuItem(mKinseekerMenuItem, false);
    showContainerViewWithAnimation(entering ? TDuration(kAnimationSeconds) : std::nullopt);
    // No result leaves the preview list as it is, whereas an empty result is still handed over as
    // the new list.
    if (result)
        mHost.setNewPreviewListFontProxies(*result, scroll);
}

std::optional<IKinseekerHost::TFonts> KinseekerController::findKinseekerFontsForFont(
    const std::shared_ptr<FontProxy>& font, double minimumRelevance, const std::optional<std::string>& codepoints)
{
    setCurrentFontProxyMatch(font);
    // Remembered because the notification handlers compare workgroup IDs with it to decide whether
    // the shown result is affected.
    mCurrentWorkgroup = mHost.currentOrMostRecentWorkgroup();
    // Only the on state turns an option on; any other checkbox state counts as off.
    return mHost.findKinseekerResultsForFont(
        font, mCurrentWorkgroup, minimumRelevance, mView.styleCheckboxState() == IKinseekerPanelView::kStateOn,
        mView.classificationCheckboxState() == IKinseekerPanelView::kStateOn, codepoints);
}

void KinseekerController::performRequery()
{
    // The member itself is passed by reference, so during the search font and
    // mCurrentFontProxyMatch are one object, and clearing the member midway would empty font as
    // well. Without a match nothing is searched.
    enterKinseekerForcingReload(true, true, mCurrentFontProxyMatch);
}

void KinseekerController::exitKinseeker()
{
    // Outside the mode no hide animation is started.
    if (mIsInKinseekerMode)
        hideContainerViewWithAnimation(kAnimationSeconds);
}

// With a font this only refreshes the match, and without one it redraws or lays out the view;
// neither way starts a search.
void KinseekerController::updateKinseekerView(const std::shared_ptr<FontProxy>& font, bool justRedraw)
{
    if (!mIsInKinseekerMode || mTornDown)
        return;
    if (font)
    {
        // A font other than the match is ignored: with 7 matched, a call for 9 ends here, while
        // one for 7 goes on to the view. With no match yet, any font is taken.
        if (mCurrentFontProxyMatch && mCurrentFontProxyMatch->coreAgentID() != font->coreAgentID())
            return;
        setCurrentFontProxyMatch(font);
        return;
    }
    if (mHost.isMouseButtonDown())
        delayedShowContainerViewWithAnimationUntilMouseUp();
    if (justRedraw)
        mView.redisplayMatchedFont();
    else
        showContainerViewWithAnimation(kAnimationSeconds);
}

// Fonts are compared by their agent ID, not by object, so another proxy for the same font leaves
// the held one in place. The view is given the match again in either case. A null font clears the
// match.
void KinseekerController::setCurrentFontProxyMatch(const std::shared_ptr<FontProxy>& font)
{
    if (mTornDown)
        return;
    const bool same = mCurrentFontProxyMatch && font && mCurrentFontProxyMatch->coreAgentID() == font->coreAgentID();
    if (!same)
        mCurrentFontProxyMatch = font;
    mView.setMatchedFont(mCurrentFontProxyMatch);
}

bool KinseekerController::currentlyMatching(const std::shared_ptr<GItem>& item) const
{
    // The kind is tested before the cast, which is valid only for a font proxy. Without a match
    // nothing is matching.
    return mCurrentFontProxyMatch && item && item->kind() == GItem::kItem_FontProxy &&
           static_cast<const FontProxy&>(*item).coreAgentID() == mCurrentFontProxyMatch->coreAgentID();
}

void KinseekerController::setIsInKinseekerMode(bool on)
{
    // Set before the redisplay, so that a query for the mode during that call gets the new state.
    mIsInKinseekerMode = on;
    mHost.redisplayPreviewList();
}

void KinseekerController::updateMenuItem(IKinseekerMenuItem* item, bool showClose)
{
    // The item is kept for later updates; passing null forgets it.
    mKinseekerMenuItem = item;
    if (item == nullptr)
        return;
    // Title and action change together, so that an item reading as close also closes.
    item->setTitle(GLocalizedStrings::Get(showClose ? kCloseTitleKey : kOpenTitleKey));
    item->setAction(showClose ? kCloseAction : kOpenAction);
}

// ---- Settings ----

void KinseekerController::accuracySliderChanged()
{
    // A slider event that leaves the whole number as stored starts no search: 60 read with 60
    // stored ends here.
    if (mView.sliderIntegerValue() == GUserDefaults::Standard().GetInteger(kAccuracySliderValueKey))
        return;
    // Stored before the search: if that search enters the mode, it loads the stored settings into
    // the view, and older ones would overwrite the change just made.
    persistSettings();
    performRequery();
}

void KinseekerController::styleCheckboxChanged()
{
    // There is no comparison with the stored state here, so each call searches again.
    persistSettings();
    performRequery();
}

void KinseekerController::classificationCheckboxChanged()
{
    persistSettings();
    performRequery();
}

void KinseekerController::persistSettings()
{
    // All three settings are written whichever one changed, so the next entry finds a stored value
    // for each that could be written.
    GUserDefaults& defaults = GUserDefaults::Standard();
    (void)defaults.SetInteger(kAccuracySliderValueKey, mView.sliderIntegerValue());
    (void)defaults.SetInteger(kStyleStateKey, mView.styleCheckboxState());
    (void)defaults.SetInteger(kClassificationStateKey, mView.classificationCheckboxState());
}

// ---- Library, set and font changes ----

void KinseekerController::setSelected()
{
    if (mIsInKinseekerMode)
        exitKinseeker();
}

void KinseekerController::workgroupChanged(const GDictionaryPtr& userInfo)
{
    if (!mIsInKinseekerMode || !userInfo)
        return;
    const GDictValue* array = userInfo->Get(kSelectedWorkgroupsKey);
    const std::vector<GDictValue>* workgroups = array ? array->GetArray() : nullptr;
    if (workgroups == nullptr || workgroups->empty())
        return;
    // The last workgroup of the selection counts: for IDs 3 and 5, only 5 is compared.
    const auto* item = workgroups->back().GetObjectAs<std::shared_ptr<GItem>>();
    // The kind must be known before the cast below; a selection ending in another kind of item
    // changes nothing.
    if (item == nullptr || !*item || (*item)->kind() != GItem::kItem_WorkgroupProxy)
        return;
    const TUInt32 selected = static_cast<const WorkgroupProxy&>(**item).workgroupID();
    // With no workgroup remembered the left side is empty and differs from any ID, so the
    // selection starts a search.
    if (WorkgroupIDOf(mCurrentWorkgroup) != selected)
        performRequery();
}

void KinseekerController::fontInWorkgroupChanged(const GDictionaryPtr& userInfo)
{
    if (!mIsInKinseekerMode)
        return;
    const std::optional<TUInt32> changed = NumberAt(userInfo, kFontWorkgroupIDKey);
    // The first test is needed because two empty values compare equal: without it, a notification
    // lacking an ID would start a search whenever no workgroup is remembered.
    if (changed && changed == WorkgroupIDOf(mCurrentWorkgroup))
        performRequery();
}

void KinseekerController::workgroupDeleted(const GDictionaryPtr& userInfo)
{
    if (!mIsInKinseekerMode)
        return;
    const std::optional<TUInt32> deleted = NumberAt(userInfo, kDeletedWorkgroupIDKey);
    // The workgroup that was searched is gone, so the view closes instead of searching again. A
    // missing ID is ruled out first, as above.
    if (deleted && deleted == WorkgroupIDOf(mCurrentWorkgroup))
        exitKinseeker();
}

void KinseekerController::fontsDeleted(const GDictionaryPtr& userInfo)
{
    if (!mIsInKinseekerMode || !userInfo)
        return;
    const GDictValue* ids = userInfo->Get(kDeletedFontIDsKey);
    if (ids == nullptr || ids->GetArray() == nullptr)
        return;
    // Read once before the loop, so each deleted ID is checked against the same list even if a
    // layout in between changes what is shown.
    const std::vector<TUInt32> displayed = mHost.displayedFontIDs();
    for (const GDictValue& value : *ids->GetArray())
    {
        // An entry that is not a number is skipped and the later ones still count.
        if (!value.IsNumber())
            continue;
        const TUInt32 id = value.GetUInt32();
        if (mCurrentFontProxyMatch && mCurrentFontProxyMatch->coreAgentID() == id)
        {
            // The view is closed: laying it out again for a later id would
            // bring the panel back while the mode is off.
            exitKinseeker();
            return;
        }
        // A deleted font that is displayed but not matched only needs a new layout, hence no
        // reload. With 7 matched and 4 displayed, the deleted IDs 4 and 7 lay the view out once
        // and then close it.
        if (std::find(displayed.begin(), displayed.end(), id) != displayed.end())
            enterKinseekerForcingReload(false, false, mCurrentFontProxyMatch);
    }
}
