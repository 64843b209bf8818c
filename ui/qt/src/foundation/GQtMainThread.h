#pragma once

// GQtMainThread: GMainThread turned by the GUI thread's Qt event loop. A
// post from any thread queues one turn of the calls on the GUI thread; the
// turns also run inside nested loops (a modal QMessageBox::exec), so the
// calls behind a modal alert run in order while it is open. Delayed calls
// run from a timer of the GUI thread. Made on the GUI thread once the
// QApplication exists.

#include <atomic>
#include <memory>
#include <mutex>

#include "GMainThread.h"

class QObject;
class QTimer;

class GQtMainThread : public GMainThread
{
public:
    GQtMainThread();
    ~GQtMainThread() override;

protected:
    void Wake() override;

private:
    void Turn();

    // Guards the context against a post from another thread while the
    // dispatcher goes away.
    std::mutex mContextLock;
    std::unique_ptr<QObject> mContext;
    QTimer* mTimer;
    std::atomic<bool> mTurnQueued{false};
};
