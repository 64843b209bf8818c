#pragma once

// InfoViewController: the information tab. It describes one item selected
// in the main window (a font, a library, a set or a smart set) in text
// sections (InfoSectionModel), follows the selections of the font list and
// of the library and smart-set lists, lists every selected item in a
// pop-up so the user can pick the one described, and coalesces bursts of
// change notifications into one refresh 0.05 s after the first. Nothing is
// rebuilt while the tab is hidden; showing it posts
// "Notification_UpdateInfoViewLayout", which refreshes at once.
//
// For a font four sections are filled (general rows, styles, keywords, the
// libraries holding it); for a library, set or smart set one. Edit buttons
// open the attributes tab on the matching list; search buttons start a
// plain find with conditions ("CriteriaKey", "OperatorKey",
// "RightExpressionKey").
//
// Main thread only. The two selection handlers run their work on a later
// turn of the main thread; after prepareToBeDeallocated nothing queued runs.

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FontProxies.h"
#include "GDictionary.h"
#include "GItem.h"
#include "GNotificationCenter.h"
#include "InfoSectionModel.h"
#include "LibraryProxies.h"
#include "MainWindowPanes.h"

// One condition row of the find editor, kept off screen to turn stored
// conditions into text.
class ISmartSetConditionRow
{
public:
    virtual ~ISmartSetConditionRow() = default;
    virtual void setCriteriaDictionary(const GDictionaryPtr& criteria) = 0;
    virtual TSInt32 tagOfMiddlePopup() = 0;
    virtual std::optional<std::string> stringOfConditionPopup() = 0;
    virtual std::optional<std::string> stringOfMiddlePopup() = 0;
    virtual std::optional<std::string> stringOfRightSideControl() = 0;
};

// What the information tab asks of the main window and its neighbours.
class IInfoViewHost
{
public:
    typedef std::vector<std::shared_ptr<GItem>> TItems;
    enum EWorkgroupResponder
    {
        kWorkgroupResponder_None,
        kWorkgroupResponder_LibraryList,
        kWorkgroupResponder_SmartSetList
    };
    virtual ~IInfoViewHost() = default;

    virtual bool infoShowing() = 0;
    virtual void showAttributes() = 0;
    virtual bool firstResponderIsFontPaneOrPreviewPane() = 0;
    virtual EWorkgroupResponder mostRecentWorkgroupResponder() = 0;
    virtual TItems libraryListSelectedItems() = 0;
    virtual TItems smartSetListSelectedItems() = 0;
    virtual bool libraryListHasCurrentWorkgroup() = 0;
    // The font list's selected items (itemProxiesForSelection).
    virtual TItems fontPaneSelectedItems() = 0;

    // Attribute names (the attributes pane's look-ups) and its type choice.
    virtual std::optional<std::string> attributeName(TSInt32 type, TUInt32 id) = 0;
    virtual void selectAttributeType(TSInt32 type) = 0;

    // The agent bridge.
    virtual std::vector<GDictionaryPtr> workgroupsForFont(const FontProxy& font) = 0;
    virtual bool loadSmartSetDetails(SmartSetProxy& smartSet) = 0;

    // The find editor and the smart-set list.
    virtual void enterFindModeEditingSmartSet(bool editing, const std::vector<GDictionaryPtr>& criteria) = 0;
    virtual TUInt32 maximumFindConditions() = 0;
    virtual void editSetOrSmartSearch() = 0;

    // Senders the observers are bound to; null accepts any.
    virtual const void* libraryListSender() { return nullptr; }
    virtual const void* smartSetListSender() { return nullptr; }
    virtual const void* bridgeSender() { return nullptr; }
};

// The tab's widgets: the pop-up, the icon and the content area holding the
// font or the library scroll view.
class IInfoView
{
public:
    struct SMenuEntry
    {
        std::optional<std::string> title;
        std::shared_ptr<GItem> item;
    };
    enum EContent
    {
        kContent_None,
        kContent_Font,
        kContent_Library
    };
    virtual ~IInfoView() = default;
    virtual void setMenu(const std::vector<SMenuEntry>& entries, int selected) = 0;
    virtual void setIcon(const std::string& imageName) = 0;
    virtual void setContent(EContent content) = 0;
    // Stacks the sections and sizes the document views.
    virtual void updateScrollFrames() = 0;
};

class InfoViewController : public std::enable_shared_from_this<InfoViewController>
{
public:
    static constexpr unsigned kCoalesceMs = 50;

    // The sections: general, styles, keywords, libraries of the font; the
    // one of a library or set.
    struct SSections
    {
        InfoSectionModel* general = nullptr;
        InfoSectionModel* styles = nullptr;
        InfoSectionModel* keywords = nullptr;
        InfoSectionModel* workgroupList = nullptr;
        InfoSectionModel* workgroupInfo = nullptr;
    };

    InfoViewController(std::shared_ptr<IInfoViewHost> host, IInfoView* view, SSections sections,
                       std::shared_ptr<ISmartSetConditionRow> conditionRow);

    void awakeFromNib();
    void setUpObservers();
    void removeObservers();
    void prepareToBeDeallocated();

    // The central refresh.
    void updateDisclosureViewLayouts();
    // Coalesced refresh.
    void handleUpdate();
    void fontsSelected(const TMainWindowItemList& fonts);
    void workgroupOrSetsSelected(const IInfoViewHost::TItems& items);
    void handleFontsPopUpSelection(int index);

    std::shared_ptr<GItem> displayedProxy() const { return mDisplayed; }
    void setDisplayedProxy(const std::shared_ptr<GItem>& item) { mDisplayed = item; }
    const std::vector<IInfoView::SMenuEntry>& menu() const { return mMenu; }
    int menuSelectedIndex() const { return mMenuSelected; }
    IInfoView::EContent content() const { return mContent; }
    size_t refreshCount() const { return mRefreshCount; }

    // Content builders.
    void updateFontInfo();
    void updateStylesInfo();
    void updateKeywordsInfo();
    void updateWorkgroupsListInfo();
    void updateWorkgroupInfo();
    void updateSetInfo();
    void updateSmartSetInfo();

    // Button actions.
    void editFoundry();
    void editClassification();
    void editStyles();
    void editKeywords();
    void editSetOrSmartSearch();
    void searchPostscriptName();
    void searchType();
    void searchFamily();
    void searchFoundry();
    void searchClassification();
    void searchStyles();
    void searchKeywords();

    // A find condition dictionary.
    static GDictionaryPtr Condition(TUInt32 criteria, TUInt32 op, const GDictValue& value);

private:
    void Observe(const std::string& name, const void* sender, std::function<void(const GNotification&)> handler);
    void coalesceHandleUpdate();
    void setContentSubview(IInfoView::EContent content);
    void PublishMenu();
    // Runs a selection's work on a later turn of the main thread, counted
    // in mQueuedSelections while it waits.
    void PostSelection(std::function<void(InfoViewController&)> run);
    void RunFontsSelected(const TMainWindowItemList& fonts);
    void RunWorkgroupOrSetsSelected(const IInfoViewHost::TItems& items);
    // Builds the menu of fonts; the index of the described one, or -1.
    int BuildFontMenu(const TMainWindowItemList& fonts);
    std::shared_ptr<FontProxy> DisplayedFont() const;
    // The named attributes of the ids, sorted for display.
    std::vector<std::string> SortedNames(TSInt32 type, const std::set<TUInt32>& ids);
    void BuildAttributeList(InfoSectionModel* section, TSInt32 type, const char* heading, const char* none,
                            void (InfoViewController::*search)(), void (InfoViewController::*edit)());
    void SearchNames(TSInt32 type, TUInt32 criteria, TUInt32 op);
    std::function<void()> Action(void (InfoViewController::*action)());

    std::shared_ptr<IInfoViewHost> mHost;
    IInfoView* mView;
    SSections mSections;
    std::shared_ptr<ISmartSetConditionRow> mConditionRow;
    std::shared_ptr<GItem> mDisplayed;
    std::vector<IInfoView::SMenuEntry> mMenu;
    int mMenuSelected = -1;
    IInfoView::EContent mContent = IInfoView::kContent_None;
    bool mListenForFontProxiesLoaded = false;
    bool mTearingDown = false;
    bool mRefreshPending = false;
    // Selections posted and not run yet; notifications may post them from
    // another thread than the main one.
    std::atomic<int> mQueuedSelections{0};
    size_t mRefreshCount = 0;
    const char mTimerToken = 0;
};
