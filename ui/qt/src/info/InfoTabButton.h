#pragma once

// InfoTabButton: the image button above each tab of the info pane. The
// selected tab's button has a grey rounded background (0.64), an unselected
// one under the pointer a lighter one (0.74); while pressed with the
// pointer inside, its image darkens (black at 0.3 over the image's own
// pixels), and dragging the pointer out clears it. GUI thread.

#include <QAbstractButton>
#include <QImage>

class InfoTabButton : public QAbstractButton
{
public:
    explicit InfoTabButton(QWidget* parent = nullptr);

    // Pressed with the pointer inside.
    bool isHighlighted() const { return isDown(); }
    bool mouseIsDown() const { return mMouseIsDown; }
    QSize sizeHint() const override { return QSize(32, 24); }
    // The picture as drawn now (for tests and screenshots).
    QImage renderedImage();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool mMouseIsDown = false;
    bool mHovered = false;
};
