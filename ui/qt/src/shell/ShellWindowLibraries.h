#pragma once

// ShellWindowLibraries: the left and the middle of the running main window.
// It makes the library and smart-set panes with their lists, the font list
// with its owner, the find bar with its condition editor, the library
// pane's drops and the window's font commands, puts the widgets into the
// window's slots (the find and smart-set headers parked above the font
// split), hands the panes to MainWindowController and wakes them, so that
// the controller's own assembly (awakeFromNib, the caller's next step)
// finds them there.
//
// One per process, made by install() before the controller's assembly;
// the program's main window and the tests call the same install. Its
// teardown is registered in the teardown table: the controller first
// (which tears its panes down in its fixed order), then what the panes
// leave (the find editor's rows, the sets refresh worker, the observers,
// the lists), and the font list's class-wide drag picture in its own row.
// Main thread only.

#include <QPointer>
#include <functional>
#include <memory>
#include <vector>

#include "MainWindowFontCommands.h"
#include "MenuValidation.h"

class FindAndSmartSetController;
class FindBarView;
class FontOutlineTableView;
class LibraryDropController;
class LibraryOutlineView;
class MainWindow;
class MainWindowController;
class MainWindowFontCommands;
class MainWindowFontPaneOwner;
class MainWindowLibraryPaneHost;
class QMenu;
class QWidget;
class SmartSetController;
class WorkgroupController;

class ShellWindowLibraries
{
public:
    // Builds the panes into the window and returns the process's one
    // assembly (a second call returns the first).
    static ShellWindowLibraries& install(MainWindow& window, const std::shared_ptr<MainWindowController>& controller);
    // Null before install and after the teardown.
    static ShellWindowLibraries* installed();
    // Drops what the panes leave behind, once; the controller's teardown
    // comes first.
    static void prepareToBeDeallocated();

    ~ShellWindowLibraries();
    ShellWindowLibraries(const ShellWindowLibraries&) = delete;
    ShellWindowLibraries& operator=(const ShellWindowLibraries&) = delete;

    WorkgroupController& workgroupController() { return *mWorkgroups; }
    SmartSetController& smartSetController() { return *mSmartSets; }
    FindAndSmartSetController& findController() { return *mFind; }
    MainWindowFontCommands& fontCommands() { return *mCommands; }
    LibraryDropController& dropController() { return *mDrop; }
    MainWindowFontPaneOwner& fontPaneOwner() { return *mFontOwner; }
    LibraryOutlineView* libraryList() const;
    LibraryOutlineView* smartSetList() const;
    FontOutlineTableView* fontList() const;
    FindBarView* findBar() const;

    // A list of fonts as its contextual menu sees it: the selection, the
    // window's validation state with the list as the context, and the
    // list's own activation and delete commands.
    struct SFontMenuSource
    {
        std::function<MainWindowFontCommands::TItems()> selection;
        std::function<MenuValidation::SValidationState()> validationState;
        std::function<void()> activate;
        std::function<void()> deactivate;
        std::function<void()> deleteSelection;
    };
    // The font commands' contextual menu over a list's selection, each item
    // validated as the menu opens; the menu goes with the window.
    QMenu* makeFontMenu(const char* name, const SFontMenuSource& source);

    struct SHosts;

private:
    ShellWindowLibraries(MainWindow& window, const std::shared_ptr<MainWindowController>& controller);
    void BuildLibraryPanes();
    void BuildFontList();
    void BuildFindBar();
    void BuildCommands();
    void BuildMenus();
    void Observe();
    void WakePanes();
    void Teardown();

    QPointer<MainWindow> mWindow;
    std::weak_ptr<MainWindowController> mController;
    std::unique_ptr<SHosts> mHosts;
    std::unique_ptr<MainWindowLibraryPaneHost> mPaneHost;
    std::unique_ptr<WorkgroupController> mWorkgroups;
    std::unique_ptr<SmartSetController> mSmartSets;
    std::unique_ptr<MainWindowFontPaneOwner> mFontOwner;
    std::unique_ptr<FindAndSmartSetController> mFind;
    std::unique_ptr<LibraryDropController> mDrop;
    std::unique_ptr<MainWindowFontCommands> mCommands;
    QPointer<LibraryOutlineView> mLibraryList;
    QPointer<LibraryOutlineView> mSmartSetList;
    QPointer<FontOutlineTableView> mFontList;
    QPointer<FindBarView> mFindBar;
    QPointer<QWidget> mFindEditBar;
    QPointer<QWidget> mFindSearchHeader;
    QPointer<QWidget> mMissingFontsWindow;
    std::vector<QPointer<QMenu>> mMenus;
    bool mTornDown = false;
};
