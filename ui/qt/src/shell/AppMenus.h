#pragma once

// AppMenus: the application's menu bar, built in code. File holds archive,
// restore, printing, Log Out… and Quit; Edit the Delete item (its title set
// by the main window) and Preferences…; View the preview-type radio items;
// Window the main-window item and the floating previews' submenu (show or
// hide all, merge or unmerge, next, previous, close all: the main window's
// preview pane runs and validates them); Help the online help, the web pages, Update
// Now (the support page with the link parameters), the font-cache cleaner,
// the plug-in manager and About. Items are validated (AppMenuValidation)
// each time a menu is about to show and when revalidate is called after a
// state change that a shortcut depends on. A top-level "Debug" menu is
// removed when the bar is built.
//
// Main thread only.

#include <QKeySequence>
#include <QObject>

#include <functional>
#include <map>
#include <string>

#include "AppMenuValidation.h"
#include "MenuValidation.h"
#include "ShellWindows.h"

class QAction;
class QMenu;
class QMenuBar;

class AppMenus : public QObject, public IApplicationMenus
{
public:
    static const char* const kPatentPlaceholder;  // "<PATENT_INFO>"

    struct SHooks
    {
        // The current state; read from the application when unset.
        std::function<SMenuState()> state;
        std::function<void(const std::string& url)> openURL;
        std::function<void()> showPreferences, managePlugins, fontCacheCleaner, print, showAboutBox, showMainWindow;
        // A floating-preview item's enabling and title key, and its command;
        // the main window's preview pane when unset.
        std::function<MenuValidation::SAnswer(const std::string& action)> floatingPreviewItem;
        std::function<void(const std::string& action)> floatingPreviewCommand;
    };

    AppMenus(QMenuBar* bar, SHooks hooks);
    ~AppMenus() override;

    QMenuBar* menuBar() const { return mBar; }
    // The action of a command ("showPreferences:" ...); null for none.
    QAction* actionFor(const std::string& command) const;
    QMenu* menuTitled(const QString& title) const;

    void revalidate();
    void setDeleteMenuItemTitle(const QString& title);
    void selectPreviewMenuWithTag(int tag);
    // The about box's text: the version, then the credits with the patent
    // line filled in.
    static QString aboutBoxText(const QString& credits);
    static QString creditsText();
    // Removes the first top-level menu titled "Debug".
    static void removeDebugMenu(QMenuBar& bar);
    // The state of this run: the wizard, the delegate's login, the bridge's account.
    static SMenuState currentState();
    // The main window's preview pane's answer for a floating-preview item.
    static MenuValidation::SAnswer windowFloatingPreviewItem(const std::string& action);
    static void runWindowFloatingPreviewCommand(const std::string& action);

private:
    QAction* addCommand(QMenu* menu, const char* title, const std::string& command, std::function<void()> run,
                        const QKeySequence& shortcut = QKeySequence());
    void validateMenu(QMenu* menu);
    // An item this bar made (not one the main window added).
    bool ownsAction(const QAction* action) const;

    QMenuBar* mBar;
    SHooks mHooks;
    std::map<std::string, QAction*> mCommands;
    QMenu* mPreviewTypes = nullptr;
    QAction* mDelete = nullptr;
};
