#pragma once

// InfoViewDisclosureSection: one text section of the info tab on screen. A
// read-only QTextBrowser without focus or selection highlight shows the
// committed lines (the desktop sans-serif at 11 pixels, regular and bold;
// rules as an object at U+FFFC drawn as two 1-pixel lines; list lines with
// a hanging indent of 14; links blue and underlined, with the pointing
// hand over them), the section measures its height from the laid-out text
// (2 above, 2 below) and places its edit and search QToolButtons after
// their lines' text, on the lines' baselines. GUI thread.

#include <QTextBrowser>
#include <QToolButton>
#include <QWidget>
#include <vector>

#include "InfoSectionModel.h"

class InfoViewDisclosureSection : public QWidget, public InfoSectionModel
{
public:
    explicit InfoViewDisclosureSection(double width, QWidget* parent = nullptr);

    void commitChanges() override;
    bool isHidden() const override { return QWidget::isHidden(); }
    void setHidden(bool hidden) override { QWidget::setHidden(hidden); }
    double height() const override { return isHidden() ? 0 : QWidget::height(); }

    // Re-measures; YES when the frame changed.
    bool updateFrame();
    void updateButtons();

    QTextBrowser* textView() const { return mLabel; }
    const std::vector<QToolButton*>& buttonWidgets() const { return mButtonWidgets; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void RebuildButtons();
    static const QIcon& ButtonIcon(EButtonKind kind);

    QTextBrowser* mLabel;
    InfoSectionGeometry mGeometry;
    std::vector<QToolButton*> mButtonWidgets;
    bool mMeasuring = false;
};
