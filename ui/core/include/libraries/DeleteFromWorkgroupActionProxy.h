#pragma once

// DeleteFromWorkgroupActionProxy: the target of the menu item that deletes
// from a library, made by the main window's layout. It forwards the command
// to the list that last had the font focus (the main window's
// mostRecentFontFirstResponder), or rather to the object that list hands
// its commands to; the smart-set list takes no part. Lists register that
// object for their token (their view) and remove it before they go.
// Main thread only.

#include <functional>
#include <memory>

#include "MainWindowPanes.h"

class MainWindowController;

// What a list hands the command to.
class IDeleteFromWorkgroupTarget
{
public:
    virtual ~IDeleteFromWorkgroupTarget() = default;
    virtual void deleteFromWorkgroup() = 0;
    virtual bool validateDeleteFromWorkgroup() = 0;
};

class DeleteFromWorkgroupActionProxy
{
public:
    typedef std::function<TListViewToken()> FTokenSource;

    // The smart-set list registers with isSmartSetList: it is never a target.
    static void registerResponder(TListViewToken list, IDeleteFromWorkgroupTarget* target, bool isSmartSetList);
    static void unregisterResponder(TListViewToken list);

    // Without a source, the shared main window's mostRecentFontFirstResponder.
    explicit DeleteFromWorkgroupActionProxy(FTokenSource mostRecentFontFirstResponder = nullptr);

    // The shared main window if one exists; never makes one.
    std::shared_ptr<MainWindowController> mainWindowController() const;
    // Null for the smart-set list and for a list that registered nothing.
    IDeleteFromWorkgroupTarget* targetResponder() const;
    void deleteFromWorkgroup();
    // YES when there is no target to ask.
    bool validateMenuItem() const;

private:
    FTokenSource mTokenSource;
};
