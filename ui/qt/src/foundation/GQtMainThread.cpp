/*
 * Runs the calls queued in GMainThread as turns of the Qt event loop. Wake, callable from another
 * thread, queues a turn; Turn runs what is pending and sets the timer for the next delayed call.
 */
#include "GQtMainThread.h"

#include <QMetaObject>
#include <QObject>
#include <QTimer>

GQtMainThread::GQtMainThread() : mContext(std::make_unique<QObject>()), mTimer(new QTimer(mContext.get()))
{
    mTimer->setSingleShot(true);
    QObject::connect(mTimer, &QTimer::timeout, mContext.get(), [this] { Turn(); });
}

GQtMainThread::~GQtMainThread()
{
    Teardown();
    // Turns still queued are dropped with their context.
    std::lock_guard<std::mutex> guard(mContextLock);
    mContext.reset();
}

void GQtMainThread::Wake()
{
    // Posts that arrive while a turn is already queued share it, so a burst of posts does not
    // flood the event loop.
    if (mTurnQueued.exchange(true))
        return;
    std::lock_guard<std::mutex> guard(mContextLock);
    if (mContext)
        QMetaObject::invokeMethod(
            mContext.get(), [this] { Turn(); }, Qt::QueuedConnection);
}

void GQtMainThread::Turn()
{
    // Cleared before the calls run: a post made during RunPending then queues a new turn. Cleared
    // afterwards, that post could be left waiting.
    mTurnQueued.store(false);
    RunPending();
    const long long next = GetMsUntilNextDelayed();
    // Starting the single-shot timer again replaces its earlier deadline; a negative value means
    // no delayed call is waiting.
    if (next >= 0)
        mTimer->start(static_cast<int>(next));
}
