#pragma once

// The information tab's host in the application: the main window's panes
// and agent bridge. Which list had the focus last comes from the window's
// first-responder tokens; attribute names from the attributes pane; the
// tab switch from the info tab pane; the find editor when the window has
// one. What the window does not hold yet (editing the selected set or
// smart set) comes through a hook; without it nothing happens. Main thread
// only; the window is held weakly and every answer after it is gone is the
// empty one.

#include <functional>
#include <memory>

#include "AttributeInfoController.h"
#include "InfoPaneController.h"
#include "InfoViewController.h"

class MainWindowController;

class MainWindowInfoViewHost : public IInfoViewHost
{
public:
    MainWindowInfoViewHost(std::weak_ptr<MainWindowController> window,
                           std::weak_ptr<AttributeInfoController> attributes);

    // The tab pane; set once it exists, cleared at teardown.
    void setTabs(InfoPaneController* tabs) { mTabs = tabs; }
    void setEditSetOrSmartSearch(std::function<void()> edit) { mEditSetOrSmartSearch = std::move(edit); }

    bool infoShowing() override;
    void showAttributes() override;
    bool firstResponderIsFontPaneOrPreviewPane() override;
    EWorkgroupResponder mostRecentWorkgroupResponder() override;
    TItems libraryListSelectedItems() override;
    TItems smartSetListSelectedItems() override;
    bool libraryListHasCurrentWorkgroup() override;
    TItems fontPaneSelectedItems() override;
    std::optional<std::string> attributeName(TSInt32 type, TUInt32 id) override;
    void selectAttributeType(TSInt32 type) override;
    std::vector<GDictionaryPtr> workgroupsForFont(const FontProxy& font) override;
    bool loadSmartSetDetails(SmartSetProxy& smartSet) override;
    void enterFindModeEditingSmartSet(bool editing, const std::vector<GDictionaryPtr>& criteria) override;
    TUInt32 maximumFindConditions() override;
    void editSetOrSmartSearch() override;
    const void* bridgeSender() override;

private:
    std::weak_ptr<MainWindowController> mWindow;
    std::weak_ptr<AttributeInfoController> mAttributes;
    InfoPaneController* mTabs = nullptr;
    std::function<void()> mEditSetOrSmartSearch;
};
