#pragma once

// PictureDragAlert: what a preview's picture drag says once it has ended.
// A drop that asked for the picture's file which could not be written gets
// one warning on the window with the reason; a drag that was cancelled, or
// whose drop took only the image, says nothing. Called after QDrag::exec
// returns, never inside the drag's loop: a modal alert there would break
// the drop. GUI thread only.

#include <QString>

class QMimeData;
class QWidget;

class PictureDragAlert
{
public:
    // Why the drag's data could not give its file: empty unless it is a
    // preview picture's whose file was asked for and not written.
    static QString reasonOf(const QMimeData* data);
    // The warning for the reason on the window; nothing for an empty reason.
    static void tell(const QString& reason, QWidget* window);
};
