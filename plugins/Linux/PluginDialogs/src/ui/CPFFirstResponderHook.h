#pragma once

// The first-responder hook of the windows that show a table of fonts or a
// library pop-up: the resolve-fonts window, the restricted-fonts list and
// the library choice. Each time such a window becomes the active window, in
// the InDesign family the hook is scheduled 0.2 s later with the widget to
// focus and the window's hidden menu: InDesign keeps its busy cursor over a
// modal window that comes up too soon, and the hook is where its cure goes.
// No host of ours needs one, so the hook does nothing, but the window keeps
// the timing and the focus of those hosts. In every other family the
// resolve-fonts window focuses its table at once; the other two leave the
// focus as the toolkit gives it.
//
// Main thread only. The hook lives as a child of its window; a hook still
// scheduled when the window goes is dropped with it.

#include <QComboBox>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <string>

namespace CPF
{
// What the hook is given; neither widget is owned.
struct SPrefixCursorArgs
{
    QPointer<QWidget> newFirstResponder;  // null: nothing to focus
    QPointer<QComboBox> hiddenMenu;       // null: the window has none
};

// Whether a family's windows take the hook: exactly the InDesign family.
bool EnableUglyHack(const std::string& family);

class CPFFirstResponderHook : public QObject
{
    Q_OBJECT

public:
    static constexpr int kDelayMs = 200;

    // What a window does without the hook.
    enum EWithoutHook
    {
        kLeaveFocus,  // nothing
        kFocusAtOnce  // focuses args.newFirstResponder on activation
    };

    CPFFirstResponderHook(QWidget* window, const std::string& family, SPrefixCursorArgs args, EWithoutHook without);

    bool IsOn() const { return mOn; }
    // How often the hook was scheduled, and how often it ran.
    int TimesScheduled() const { return mScheduled; }
    int TimesRun() const { return mRun; }
    const SPrefixCursorArgs& Args() const { return mArgs; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Activated();
    void PrefixCursor(const SPrefixCursorArgs& args);

    QWidget* mWindow;
    SPrefixCursorArgs mArgs;
    EWithoutHook mWithout;
    bool mOn;
    QTimer mTimer;
    int mScheduled = 0;
    int mRun = 0;
};
}  // namespace CPF
