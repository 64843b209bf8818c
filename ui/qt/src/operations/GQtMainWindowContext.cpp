/*
 * Hands out the guarded main window pointer and answers the other questions of the context with
 * fixed neutral values: no selected library, no library for an ID, no permission, and no reaction
 * to conflicts.
 */
#include "GQtMainWindowContext.h"

GQtMainWindowContext::GQtMainWindowContext(QWidget* window) : mWindow(window) {}

void* GQtMainWindowContext::GetWindow()
{
    return mWindow.data();
}

GDictionaryPtr GQtMainWindowContext::uiStateDictionary()
{
    return GDictionary::Make();
}

std::shared_ptr<WorkgroupProxy> GQtMainWindowContext::currentWorkgroupIfSelected()
{
    return nullptr;
}

std::shared_ptr<WorkgroupProxy> GQtMainWindowContext::getWorkgroupWithID(TUInt32)
{
    return nullptr;
}

bool GQtMainWindowContext::userGlobalPermissionForKey(const std::string&)
{
    return false;
}

void GQtMainWindowContext::showCantActivateWindowWithConflicts(const std::vector<TUInt32>&, const std::vector<TUInt32>&)
{
}
