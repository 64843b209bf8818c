#pragma once

// The main window's small views:
// - StatusBackgroundView: the status strip's light grey with a dark line
//   along its top edge;
// - TableViewTextField: the row editor of the library and set names, a
//   QLineEdit that tells its delegate when editing starts and ends, puts
//   back the text it had when Escape is pressed (and ends the edit), shows
//   the arrow cursor and its whole text as tool tip;
// - SelectionBoxView: a transparent child over the web preview that keeps
//   itself on the web page's frame (checked every 10 ms) and lets its owner
//   draw the selection and hover rectangles. A child widget, not a window:
//   Wayland clients cannot place windows.
// Main thread only.

#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

class StatusBackgroundView : public QWidget
{
    Q_OBJECT
public:
    explicit StatusBackgroundView(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

class ITableViewTextFieldDelegate
{
public:
    virtual ~ITableViewTextFieldDelegate() = default;
    virtual void textFieldBecameActive(class TableViewTextField*) {}
    virtual void textFieldBecameInactive(class TableViewTextField*) {}
};

class TableViewTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit TableViewTextField(QWidget* parent = nullptr);

    void setDelegate(ITableViewTextFieldDelegate* delegate) { mDelegate = delegate; }
    bool editing() const { return mEditing; }
    const QString& originalString() const { return mOriginalString; }
    void startEditing();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void EndEditing();

    ITableViewTextFieldDelegate* mDelegate = nullptr;
    bool mEditing = false;
    QString mOriginalString;
};

class SelectionBoxView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kCheckIntervalMs = 10;
    // The web page's frame in the parent's coordinates; empty for none.
    typedef std::function<QRect()> FContentFrame;
    typedef std::function<void(QPainter&)> FDrawOverlay;

    explicit SelectionBoxView(QWidget* parent = nullptr);
    ~SelectionBoxView() override;

    void setController(FContentFrame contentFrame, FDrawOverlay drawOverlay);
    void startChecking();
    void stopChecking();
    void checkFrame();
    bool isChecking() const { return mTimer.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QTimer mTimer;
    FContentFrame mContentFrame;
    FDrawOverlay mDrawOverlay;
};
