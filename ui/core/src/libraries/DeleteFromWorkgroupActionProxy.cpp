/*
 * Routes the delete-from-library command to the list that last had the focus among the font lists.
 * Lists register a target under their token; a command takes the current token, from the given
 * source or else from the main window, and looks the target up. Smart set lists are registered
 * too, but yield no target.
 */
#include "DeleteFromWorkgroupActionProxy.h"

#include <map>

#include "MainWindowController.h"

namespace
{
struct SResponder
{
    // Not owned: the list must be unregistered before its target is destroyed.
    IDeleteFromWorkgroupTarget* target;
    bool isSmartSetList;
};

std::map<TListViewToken, SResponder>& Responders()
{
    static std::map<TListViewToken, SResponder> responders;
    return responders;
}
}  // namespace

void DeleteFromWorkgroupActionProxy::registerResponder(TListViewToken list, IDeleteFromWorkgroupTarget* target,
                                                       bool isSmartSetList)
{
    // A null token is ignored, and registering a list again replaces its earlier entry.
    if (list)
        Responders()[list] = {target, isSmartSetList};
}

void DeleteFromWorkgroupActionProxy::unregisterResponder(TListViewToken list)
{
    Responders().erase(list);
}

DeleteFromWorkgroupActionProxy::DeleteFromWorkgroupActionProxy(FTokenSource mostRecentFontFirstResponder)
    : mTokenSource(std::move(mostRecentFontFirstResponder))
{
}

std::shared_ptr<MainWindowController> DeleteFromWorkgroupActionProxy::mainWindowController() const
{
    return MainWindowController::sharedInstanceNoCreate();
}

IDeleteFromWorkgroupTarget* DeleteFromWorkgroupActionProxy::targetResponder() const
{
    TListViewToken token = nullptr;
    // A source passed to the constructor takes precedence; the main window is not asked even if
    // that source returns null.
    if (mTokenSource)
        token = mTokenSource();
    else if (const auto window = mainWindowController())
        token = window->mostRecentFontFirstResponder();
    const auto found = Responders().find(token);
    if (!token || found == Responders().end() || found->second.isSmartSetList)
        return nullptr;
    return found->second.target;
}

void DeleteFromWorkgroupActionProxy::deleteFromWorkgroup()
{
    if (IDeleteFromWorkgroupTarget* target = targetResponder())
        target->deleteFromWorkgroup();
}

bool DeleteFromWorkgroupActionProxy::validateMenuItem() const
{
    IDeleteFromWorkgroupTarget* target = targetResponder();
    return target ? target->validateDeleteFromWorkgroup() : true;
}
