#pragma once

// FilePanels: the open and save panels, an image drag and a view pinned to
// its container, each in one place so call sites name one function. The
// panels are Qt's own (non-native) QFileDialogs, so a test drives them
// through their widgets: a sheet is window-modal and opened with open(),
// answering through its completion; a modal run answers 1 (OK) or 0
// (Cancel). File types are name suffixes without the dot ("ttf");
// none means every file. GUI thread.

#include <functional>
#include <string>
#include <vector>

#include <QPixmap>
#include <QPoint>
#include <QString>
#include <QStringList>

class QFileDialog;
class QMimeData;
class QWidget;

class FilePanels
{
public:
    static constexpr int kOKButton = 1;
    static constexpr int kCancelButton = 0;

    typedef std::function<void(QFileDialog& panel, int returnCode)> FDidEnd;

    // A panel to open files: Qt's own dialog, owned by the caller.
    static QFileDialog* makeOpenPanel(QWidget* parent = nullptr);
    static QFileDialog* makeSavePanel(QWidget* parent = nullptr);

    // Starts the panel in the folder with the file name chosen, as a sheet on
    // the window; didEnd runs when it closes.
    static void deprecatedBeginSheetForDirectory(QFileDialog& panel, const QString& folder, const QString& file,
                                                 const QStringList& types, QWidget* window, FDidEnd didEnd);
    static int deprecatedRunModalForDirectory(QFileDialog& panel, const QString& folder, const QString& file);
    // The chosen paths (open panel), the chosen path (save panel).
    static QStringList deprecatedFilenames(const QFileDialog& panel);
    static QString deprecatedFilename(const QFileDialog& panel);

    // Drags data from the view with the image under the mouse at the point
    // (view coordinates; the hot spot is the point's offset in the image);
    // the drag owns the data. Returns the action the drop took.
    static Qt::DropAction deprecatedDragImage(QPixmap image, QPoint at, QPoint imageOrigin, QMimeData* data,
                                              QWidget& source);

    // Adds the view to the container, filling it at every size (a layout of
    // no margin and no spacing; the container's own layout when it has one).
    static void addSubviewWithDefaultConstraints(QWidget& container, QWidget& view);
};
