#pragma once

// Turning the event loop on the main thread until a condition holds or the
// time is up. Kept apart from the Qt WebEngine helpers so tests that do not
// link the engine wait the same way.

#include <functional>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>

inline bool UiQtTurn(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done())
    {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}
