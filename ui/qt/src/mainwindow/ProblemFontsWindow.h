#pragma once

// ProblemFontsWindow: the problem-fonts sheet, a window-modal dialog
// (open()) over the main window with a sortable table whose rows cannot be
// selected; double-clicking a row reveals its file in the file manager
// (org.freedesktop.FileManager1.ShowItems over the session bus, else the
// folder is opened). It watches the application for modal dialogs closing
// so a waiting report shows once none is open. Main thread only.

#include <QDialog>
#include <memory>

#include "ProblemFontsWindowController.h"

class QLabel;
class QPushButton;
class QTableWidget;

class ProblemFontsWindow : public QDialog, public IProblemFontsView
{
    Q_OBJECT
public:
    ProblemFontsWindow(const std::shared_ptr<ProblemFontsWindowController>& controller, QWidget* mainWindow);
    ~ProblemFontsWindow() override;

    // IProblemFontsView
    bool isModalDialogOpen() override;
    void beginSheet() override;
    void endSheet() override;
    void revealFile(const std::string& path) override;

    // Asks the file manager over D-Bus; false when none answered.
    static bool RevealWithFileManager(const QString& path);

    QTableWidget* tableView() const { return mTable; }
    QPushButton* addButton() const { return mAdd; }
    QPushButton* doNotAddButton() const { return mDoNotAdd; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

private:
    void Fill();

    std::weak_ptr<ProblemFontsWindowController> mController;
    QTableWidget* mTable = nullptr;
    QPushButton* mAdd = nullptr;
    QPushButton* mDoNotAdd = nullptr;
    QLabel* mTitle = nullptr;
    QLabel* mInfo = nullptr;
    bool mShowing = false;
};
