#pragma once

// InfoPaneController: the tab pane at the right of the main window, with
// the information, attributes and inspiration tabs and a tab button above
// each. It keeps the buttons in step with the selected tab, stores the
// selected tab's identifier under "kInfoPanelSelectedTab2", loads the
// inspiration page while its tab is selected and unloads it otherwise, and
// opens the inspiration tab on the first launch. Every tab change goes
// through tabWillSelect and tabDidSelect, which the view calls around a
// change made by the user too. Main thread only.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MainWindowPanes.h"

// The tab view and its buttons (the Qt half: a QStackedWidget and three
// InfoTabButtons).
class IInfoTabView
{
public:
    virtual ~IInfoTabView() = default;
    // The identifiers of the tab items, in order.
    virtual std::vector<std::string> tabIdentifiers() = 0;
    // -1 while none is selected.
    virtual int selectedTabIndex() = 0;
    // Selects the tab, calling the controller's tabWillSelect and
    // tabDidSelect around the change.
    virtual void selectTab(int index) = 0;
    virtual void setTabButtonOn(int index, bool on) = 0;
    virtual bool hasLustrelleButton() = 0;
};

// The inspiration page (issue of the web previews; absent until it exists).
class ILustrellePage
{
public:
    virtual ~ILustrellePage() = default;
    virtual bool isContentLoaded() = 0;
    virtual void loadContent() = 0;
    virtual void unloadContent() = 0;
};

class InfoPaneController : public IInfoPane
{
public:
    static const char* const kInfoPanelSelectedTab2;             // "kInfoPanelSelectedTab2"
    static const char* const kInfoPanelSelectedTab;              // "kInfoPanelSelectedTab"
    static const char* const kUpdateInfoViewLayoutNotification;  // "Notification_UpdateInfoViewLayout"
    static const char* const kInfoIdentifier;                    // "info"
    static const char* const kAttributesIdentifier;              // "attributes"
    static const char* const kInspirationIdentifier;             // "inspiration"

    InfoPaneController(IInfoTabView* view, std::shared_ptr<ILustrellePage> page);

    void awakeFromNibEarly();
    void selectTabViewItem(int index);
    void showInfo();
    void showAttributes();
    void showLustrelle() override;
    void unloadLustrelle() override;
    bool infoShowing();
    bool attributesShowing();
    bool lustrelleShowing() override;
    bool showLustrelleOnLaunch();
    void updateButtons(int index);
    void tabWillSelect(int index);
    void tabDidSelect(int index);
    void prepareToBeDeallocated() override { mView = nullptr; }

private:
    int IndexOf(const std::string& identifier);

    IInfoTabView* mView;
    std::shared_ptr<ILustrellePage> mPage;
    bool mShowLustrelleOnLaunch = false;
};
