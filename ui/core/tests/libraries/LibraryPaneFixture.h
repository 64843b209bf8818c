#pragma once

// The library pane over a standard set of libraries: two local libraries
// (the first with nested static sets, an application set and a smart set),
// the system library, Google and Typekit. The library list is the window's
// most recent library-area list unless a test says otherwise.

#include "GUserDefaults.h"
#include "LibraryPaneTestSupport.h"
#include "WorkgroupController.h"

class LibraryPaneTest : public UiServicesTest
{
protected:
    void SetUp() override
    {
        UiServicesTest::SetUp();
        GUserDefaults::Standard().Remove(WorkgroupController::kSelectionStatePrefsKey);
        GUserDefaults::Standard().Remove(WorkgroupAndSetBaseController::kSelectionIndexSetKey);
        pane = std::make_unique<WorkgroupController>(&host);
        view.setPane(pane.get());
        pane->setTableView(&view);
        host.mostRecent = &view;
        host.libraryView = &view;
        host.onReload = [this] { pane->setWorkgroupContents(MakeLibraries()); };
        pane->awakeFromNib();
        pane->setWorkgroupContents(MakeLibraries());
    }
    void TearDown() override
    {
        pane->prepareToBeDeallocated();
        pane.reset();
        UiServicesTest::TearDown();
    }

    WorkgroupAndSetBaseController::TWorkgroups MakeLibraries()
    {
        auto local = MakeLibrary(1, "Local", 3);
        auto nested = MakeSet(10, "Alpha", 1, {MakeSet(11, "Alpha child", 1)});
        local->setStaticSetsInWorkgroup({nested, MakeSet(12, "Beta", 1)});
        auto app = MakeSet(13, "Writer", 1);
        app->setAppIdentifier("writer.desktop");
        local->setAppSetsInWorkgroup({app});
        local->setSmartSetsInWorkgroup({MakeSmartSet(14, "Recent")});
        auto second = MakeLibrary(2, "Second", 3);
        second->setStaticSetsInWorkgroup({MakeSet(20, "Gamma", 2)});
        return {local, second, MakeLibrary(3, "System", 4), MakeLibrary(4, "Google", 8), MakeLibrary(5, "Typekit", 9)};
    }
    void Expand(const std::string& name) { view.expandItem(view.itemAtRow(view.rowNamed(name))); }
    void Collapse(const std::string& name) { view.collapseItem(view.itemAtRow(view.rowNamed(name))); }
    void Select(std::vector<std::string> names)
    {
        std::vector<TSInt64> rows;
        for (const auto& name : names)
            rows.push_back(view.rowNamed(name));
        view.selectRowIndexes(rows, false);
    }
    std::vector<std::string>& requests() { return host.bridge->requests; }

    RecordingPaneHost host;
    TestOutlineView view;
    std::unique_ptr<WorkgroupController> pane;
};
