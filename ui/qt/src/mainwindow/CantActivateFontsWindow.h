#pragma once

// CantActivateFontsWindow: the application-modal window that lists the
// fonts an activation left out over a conflict and those activated over
// one. Copy (Ctrl+C) puts the selected names on the clipboard, each ended
// by "\r". Made for one report and closed when its modal session ends.

#include <QDialog>
#include <memory>

#include "CantActivateFontsController.h"

class QTableWidget;

class CantActivateFontsWindow : public QDialog
{
    Q_OBJECT
public:
    CantActivateFontsWindow(const std::shared_ptr<CantActivateFontsController>& controller, QWidget* parent = nullptr);

    QTableWidget* fontTableView() const { return mTable; }
    void copy();

    // Builds the rows and runs the window modally.
    static void showCantActivateWindowWithConflicts(const std::shared_ptr<CoreAgentController>& bridge,
                                                    const std::vector<TUInt32>& notActivated,
                                                    const std::vector<TUInt32>& activatedOverConflict);

private:
    std::shared_ptr<CantActivateFontsController> mController;
    QTableWidget* mTable = nullptr;
};
