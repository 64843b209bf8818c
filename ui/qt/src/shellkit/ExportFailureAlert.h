#pragma once

// ExportFailureAlert: the warning a print or an export gives when its file
// was not written: a sheet on the window with what failed and, under it,
// why (FileWriteReason's sentence). Through the window's alert presenter;
// nothing when none is installed. Main thread, outside any drag or modal
// loop of the export itself.

#include <QString>

class QWidget;

class ExportFailureAlert
{
public:
    // messageKey: the localized text of what failed.
    static void show(const char* messageKey, const QString& reason, QWidget* window);
};
