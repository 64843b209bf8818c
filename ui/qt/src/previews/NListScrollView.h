#pragma once

// NListScrollView: the scroll view of the preview list, a
// QAbstractScrollArea whose viewport is the NListViewWidget. Qt's bars do
// not scroll pixels here: each holds the top row as a fraction of 0 to
// 10000 with a page step of 1765 (a knob of 0.15), and their actions are
// turned into the hit parts of NListScrollModel (a middle-click jump is the
// knob slot). The model's tiling sets the bars' policies: shown, kept
// disabled or hidden; the horizontal bar lies along the bottom. The wheel
// steps by angleDelta / 120; Home, End and the page keys the list passes
// up are handled here. GUI thread only.

#include <QAbstractScrollArea>

#include <memory>

#include "NListScrollModel.h"
#include "NListViewWidget.h"

class NListScrollView : public QAbstractScrollArea
{
public:
    static constexpr int kScrollerRange = 10000;
    static constexpr int kScrollerPageStep = 1765;

    explicit NListScrollView(NListViewWidget* list, QWidget* parent = nullptr);
    ~NListScrollView() override;

    NListScrollModel& model() { return *mModel; }
    NListViewWidget* listWidget() const { return mList; }
    // Applies the model's scroller states and values to Qt's bars.
    void applyScrollers();

protected:
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void barAction(QScrollBar* bar, int action);

    NListViewWidget* mList;
    std::unique_ptr<NListScrollModel> mModel;
    bool mApplying = false;
    // A middle-button press on a bar: its next move is a jump.
    bool mSlotJump = false;
};
