#pragma once

// GQtMainWindowContext: the main window as the operations and the agent
// bridge see it, over the QWidget that is the main window: error sheets
// are shown window-modal on it. The main window derives from it for the
// rest; until then a library, a permission or a conflict list is answered
// as absent.

#include <QPointer>
#include <QWidget>

#include "IMainWindowContext.h"

class GQtMainWindowContext : public IMainWindowContext
{
public:
    explicit GQtMainWindowContext(QWidget* window);

    // Null once the window is gone.
    void* GetWindow() override;
    GDictionaryPtr uiStateDictionary() override;
    std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() override;
    std::shared_ptr<WorkgroupProxy> getWorkgroupWithID(TUInt32 workgroupID) override;
    bool userGlobalPermissionForKey(const std::string& key) override;
    void showCantActivateWindowWithConflicts(const std::vector<TUInt32>& notActivated,
                                             const std::vector<TUInt32>& activatedOverConflict) override;

private:
    QPointer<QWidget> mWindow;
};
