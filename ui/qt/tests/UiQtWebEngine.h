#pragma once

// Qt WebEngine in a test: the application on an X server of its own with
// the engine's settings for this machine (no sandbox as root, GPU off, every
// name but 127.0.0.1 unresolved so only a loopback server is reachable),
// turning the event loop until a condition holds, scripts run in a page and
// the print dialog a page's print opens, accepted as its OK button does.

#include <functional>
#include <string>

#include <QApplication>
#include <QPrintDialog>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include "UiQtTurn.h"
#include "UiQtWebEngineEnvironment.h"
#include "FmXvfbServer.h"

// Once per process, before the first web view: one X server for every test
// of the process, since the application stays on its display. False
// without Xvfb.
inline bool UiQtStartWebEngineApplication()
{
    static XvfbServer xvfb;
    static const bool started = xvfb.Start();
    if (!started)
        return false;
    ::setenv("DISPLAY", xvfb.Display().c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
    UiQtSetWebEngineTestEnvironment();
    static int argc = 1;
    static char name[] = "uiqt_webengine_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance())
    {
        // Qt WebEngine shares its OpenGL contexts with the widgets.
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
        new QApplication(argc, argv);
    }
    return true;
}

// Runs the script in a world of the page and waits for its value.
inline QVariant UiQtRunScript(QWebEngineView& view, const QString& script, quint32 world = QWebEngineScript::MainWorld)
{
    QVariant result;
    bool answered = false;
    view.page()->runJavaScript(script, world,
                               [&](const QVariant& value)
                               {
                                   result = value;
                                   answered = true;
                               });
    UiQtTurn([&] { return answered; });
    return result;
}

// The print dialog a print opened (window-modal, so the event loop turns),
// accepted with the printer as it is set; false when none came in time.
inline bool UiQtAcceptPrintDialog(int timeoutMs = 20000)
{
    QPrintDialog* dialog = nullptr;
    const bool shown = UiQtTurn(
        [&]
        {
            for (QWidget* widget : QApplication::allWidgets())
                if (auto* print = qobject_cast<QPrintDialog*>(widget); print && print->isVisible())
                    dialog = print;
            return dialog != nullptr;
        },
        timeoutMs);
    if (shown)
        dialog->accept();
    return shown;
}
