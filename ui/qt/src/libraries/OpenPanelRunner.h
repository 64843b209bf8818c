#pragma once

// OpenPanelRunner: shows the file panels the main window's font commands
// describe (SOpenPanel) as Qt's own, non-native QFileDialogs at least 800
// points wide, so that tests drive them through their widgets. The add,
// select-app and collect panels are window-modal sheets answering through
// their completion; the locate panel runs modally, its check box added to
// the dialog's layout and enabled as the panel says for the current path.
// Qt has no mode for files and folders together: the add and locate panels
// take a selected folder as chosen when Add is pressed on it. Main thread.

#include <QFileDialog>

#include "MainWindowFontCommands.h"

class QCheckBox;

class OpenPanelRunner : public QFileDialog
{
public:
    // The dialog of the description; the caller runs it with run().
    OpenPanelRunner(const SOpenPanel& panel, QWidget* window);
    // Sheets return at once; the locate panel after it closed. The runner
    // deletes itself (later) once it answered.
    void run(IFontCommandsHost::FPanelDone done);
    QCheckBox* checkBox() const { return mCheckBox; }
    // What the dialog answers when it closes now.
    SOpenPanelResult result() const;
    // Takes a folder selected where files are asked for as chosen.
    void accept() override;

private:
    QStringList SelectedInView() const;

    SOpenPanel mPanel;
    QCheckBox* mCheckBox = nullptr;
    QStringList mChosen;
};
