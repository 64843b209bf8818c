#pragma once

// KinseekerController: the similar-font view. For one matched font it runs
// the similar-font search of the current library through the agent bridge
// and hands the results, best first, to the preview list; a panel over the
// font list and preview area shows the matched font's row, a header, the
// accuracy slider (minimum relevance) and the style and classification
// switches, kept in the user defaults. Library, set and font changes re-run
// or end the search; preview updates of the matched font redraw its row.
//
// The panel is laid out as shown (its height from the matched font's
// preview row, at most half the area) or hidden (above the area), at once
// or animated over 0.25 s with the list area moving with it. While the
// window's views move, a show or hide is asked again every 0.01 s, the
// earlier pending call of the same kind cancelled, so one stays pending.
// Only one show runs at a time in the process: a show asked from inside a
// show does nothing.
//
// The search is synchronous: the bridge blocks the main thread until the
// agent answers. A failed search leaves the preview list as it was, under
// a header that counts 0.
//
// Main thread only. prepareToBeDeallocated (also run by the destructor)
// ends the observing and cancels every delayed call aimed at the
// controller; from then on it touches neither its host nor its panel, which
// may go first.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "GDictionary.h"
#include "GNotificationCenter.h"
#include "IKinseekerHost.h"
#include "MainWindowPanes.h"

class KinseekerController : public IKinseekerPane
{
public:
    typedef std::optional<double> TDuration;
    static constexpr double kAnimationSeconds = 0.25;
    static constexpr unsigned kDeferralMs = 10;
    static constexpr unsigned kMouseUpPollMs = 50;
    static constexpr double kMinimumRelevance = 10;
    static constexpr double kMaximumRelevance = 90;
    static constexpr TSInt64 kDefaultAccuracy = 50;
    // A show whose list height changes less than this is applied at once.
    static constexpr float kAnimationThreshold = 4.0f;

    // User defaults.
    static const char* const kAccuracySliderValueKey;  // "kKinseekerAccuracySliderValueKey"
    static const char* const kStyleStateKey;           // "kKinseekerStyleStateKey"
    static const char* const kClassificationStateKey;  // "kKinseekerClassificationStateKey"
    // Localization keys.
    static const char* const kHeaderSingleKey;  // "KinseekerHeaderTextTemplateSingle"
    static const char* const kHeaderPluralKey;  // "KinseekerHeaderTextTemplatePlural"
    static const char* const kOpenTitleKey;     // "Kinseeker"
    static const char* const kCloseTitleKey;    // "CloseKinseeker"
    static const char* const kOpenAction;       // "kinseeker:"
    static const char* const kCloseAction;      // "closeKinseeker:"
    // Notifications.
    static const char* const kSetSelectedNotification;        // "Notification_SetSelected"
    static const char* const kWorkgroupSelectedNotification;  // "Notification_WorkgroupSelected"
    static const char* const kSelectedWorkgroupsKey;          // "Notification_User_Info_SelectedWorkgroupsArray"
    static const char* const kFontWorkgroupRelationshipChangedNotification;
    static const char* const kFontWorkgroupIDKey;                 // "kFontFaceWorkgroupChangeNotification_WorkgroupID"
    static const char* const kWorkgroupDeletedNotification;       // "Notification_WorkgroupDeleted"
    static const char* const kDeletedWorkgroupIDKey;              // "kWorkgroupChangeNotification_WorkgroupID"
    static const char* const kFontsDeletedNotification;           // "Notification_FontsDeleted"
    static const char* const kDeletedFontIDsKey;                  // "kFontsDeletedNotification"
    static const char* const kReloadFontsInFontPaneNotification;  // "Notification_ReloadFontsInFontPane"

    KinseekerController(IKinseekerHost& host, IKinseekerPanelView& view);
    ~KinseekerController() override;
    KinseekerController(const KinseekerController&) = delete;
    KinseekerController& operator=(const KinseekerController&) = delete;

    // Once the panel exists: the matched row's height and the observers.
    void awakeFromNib();
    void prepareToBeDeallocated();

    // Search.
    void enterKinseeker(const std::shared_ptr<FontProxy>& font) override;
    void enterKinseekerForcingReload(bool reload, bool scroll, const std::shared_ptr<FontProxy>& font);
    void performRequery();
    void exitKinseeker() override;
    std::optional<IKinseekerHost::TFonts> findKinseekerFontsForFont(const std::shared_ptr<FontProxy>& font,
                                                                    double minimumRelevance,
                                                                    const std::optional<std::string>& codepoints);
    void updateKinseekerView(const std::shared_ptr<FontProxy>& font, bool justRedraw);
    void setCurrentFontProxyMatch(const std::shared_ptr<FontProxy>& font);
    bool currentlyMatching(const std::shared_ptr<GItem>& item) const override;

    // State.
    bool isShowingKinseeker() override { return mIsInKinseekerMode; }
    std::shared_ptr<FontProxy> currentKinseeker() override { return mCurrentFontProxyMatch; }
    const std::shared_ptr<WorkgroupProxy>& currentWorkgroup() const { return mCurrentWorkgroup; }
    double currentUIHeight() override;
    bool isAnimatingViews() override;
    void setIsInKinseekerMode(bool on);
    bool isKinseekerVisible() const { return mKinseekerVisible; }
    bool performedSliderRequery() const { return mPerformedSliderRequery; }
    bool togglePreviewConfigPending() const { return mTogglePreviewConfig; }
    IKinseekerMenuItem* kinseekerMenuItem() const { return mKinseekerMenuItem; }
    // Keeps the item (not owned; it outlives the controller) and gives it
    // the close or the open form.
    void updateMenuItem(IKinseekerMenuItem* item, bool showClose);

    // Settings actions of the panel's controls.
    void accuracySliderChanged();
    void styleCheckboxChanged();
    void classificationCheckboxChanged();
    void persistSettings();

    // Notification reactions (their user info).
    void setSelected();
    void workgroupChanged(const GDictionaryPtr& userInfo);
    void fontInWorkgroupChanged(const GDictionaryPtr& userInfo);
    void workgroupDeleted(const GDictionaryPtr& userInfo);
    void fontsDeleted(const GDictionaryPtr& userInfo);

    // Layout.
    void showContainerViewWithAnimation(TDuration duration);
    void hideContainerViewWithAnimation(TDuration duration);
    // The panel view's animation ended.
    void animationDidEnd();
    void delayedShowContainerViewWithAnimationUntilMouseUp();
    // The panel's height for a parent height (points) while a font is
    // matched; the controls' height without one.
    float panelHeight(const SPreviewRect& parent, const SPreviewRect& controls);

private:
    // The delayed-call targets: one per operation and argument.
    const void* ShowTarget(TDuration duration);
    const void* HideTarget(TDuration duration);
    typedef std::function<void(KinseekerController&, const GDictionaryPtr&)> FHandler;
    void Observe(const char* name, const void* sender, FHandler handler);
    void ApplyPendingPreviewConfigToggle();

    IKinseekerHost& mHost;
    IKinseekerPanelView& mView;
    float mOriginalMatchedViewHeight = 0;
    std::shared_ptr<FontProxy> mCurrentFontProxyMatch;
    std::shared_ptr<WorkgroupProxy> mCurrentWorkgroup;
    IKinseekerMenuItem* mKinseekerMenuItem = nullptr;
    bool mIsInKinseekerMode = false;
    bool mPerformedSliderRequery = false;
    bool mTogglePreviewConfig = false;
    bool mKinseekerVisible = false;
    bool mHasAnimation = false;
    bool mTornDown = false;
    std::map<TDuration, std::unique_ptr<char>> mShowTargets;
    std::map<TDuration, std::unique_ptr<char>> mHideTargets;
    char mMouseUpTarget = 0;
};
