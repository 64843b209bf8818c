/*
 * Reads the failure reason off a drag's data and passes it to the export failure alert.
 */
#include "PictureDragAlert.h"

#include "ExportFailureAlert.h"
#include "PreviewPictureMimeData.h"

QString PictureDragAlert::reasonOf(const QMimeData* data)
{
    // Null data fails the cast too.
    const auto* picture = dynamic_cast<const PreviewPictureMimeData*>(data);
    return picture ? picture->failureReason() : QString();
}

void PictureDragAlert::tell(const QString& reason, QWidget* window)
{
    if (!reason.isEmpty())
        ExportFailureAlert::show("PreviewPictureNotWritten", reason, window);
}
