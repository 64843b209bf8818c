#include "CPFFirstResponderHook.h"

#include <QEvent>

namespace CPF
{
bool EnableUglyHack(const std::string& family)
{
    return family == "InDesign";
}

CPFFirstResponderHook::CPFFirstResponderHook(QWidget* window, const std::string& family, SPrefixCursorArgs args,
                                             EWithoutHook without)
    : QObject(window), mWindow(window), mArgs(std::move(args)), mWithout(without), mOn(EnableUglyHack(family))
{
    mTimer.setSingleShot(true);
    mTimer.setInterval(kDelayMs);
    connect(&mTimer, &QTimer::timeout, this,
            [this]
            {
                ++mRun;
                PrefixCursor(mArgs);
            });
    window->installEventFilter(this);
}

bool CPFFirstResponderHook::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == mWindow && event->type() == QEvent::WindowActivate)
        Activated();
    return QObject::eventFilter(watched, event);
}

void CPFFirstResponderHook::Activated()
{
    QWidget* focus = mArgs.newFirstResponder;
    if (!mOn)
    {
        if (mWithout == kFocusAtOnce && focus != nullptr)
            focus->setFocus(Qt::ActiveWindowFocusReason);
        return;
    }
    // The toolkit would focus the first widget of the window as it becomes
    // active, the table that must wait for the hook: the window keeps the
    // focus itself until the user moves it.
    if (mWithout == kFocusAtOnce && mWindow->focusWidget() == nullptr)
        mWindow->setFocus(Qt::ActiveWindowFocusReason);
    ++mScheduled;
    mTimer.start();
}

void CPFFirstResponderHook::PrefixCursor(const SPrefixCursorArgs& args)
{
    (void)args;
}
}  // namespace CPF
