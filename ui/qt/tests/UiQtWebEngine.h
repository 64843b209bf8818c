#pragma once

// Qt WebEngine in a test: the application on an X server of its own with
// the engine's settings for this machine (no sandbox as root, GPU off, every
// name but 127.0.0.1 unresolved so only a loopback server is reachable),
// turning the event loop until a condition holds, scripts run in a page and
// the print dialog a page's print opens, accepted as its OK button does.

#include <functional>
#include <memory>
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

// Runs the script in a world of the page and waits for its value (an
// invalid value when none came in time). A script sent as the page navigates
// may go unanswered until the page's end, which answers it with an invalid
// value from deep in the window's teardown: the answer lands in state the
// callback holds, not in this frame, long gone by then.
inline QVariant UiQtRunScript(QWebEngineView& view, const QString& script, quint32 world = QWebEngineScript::MainWorld)
{
    struct SAnswer
    {
        QVariant value;
        bool answered = false;
    };
    const auto answer = std::make_shared<SAnswer>();
    view.page()->runJavaScript(script, world,
                               [answer](const QVariant& value)
                               {
                                   answer->value = value;
                                   answer->answered = true;
                               });
    UiQtTurn([&] { return answer->answered; });
    return answer->value;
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
