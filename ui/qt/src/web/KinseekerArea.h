#pragma once

// KinseekerArea: the similar-font panel and the list area it slides over.
// The area holds the list area (the font list and preview pane, handed in)
// and the panel: the matched font's row (KinseekerItemView) over a strip of
// controls (the header line over the accuracy slider from 10 to 90 and the
// style and classification switches). It is the controller's panel view:
// frames come in with y upwards and are placed with Qt's y downwards (the
// panel one point above the area's top when shown, its own height above it
// when hidden); the two-frame animation is a QParallelAnimationGroup of two
// geometry animations, whose end reaches the controller. User changes of
// the controls reach the controller's actions; values the controller sets
// do not come back as changes.
//
// GUI thread only.

#include <QPointer>
#include <QWidget>

#include <memory>

#include "IKinseekerHost.h"

class KinseekerController;
class KinseekerItemView;
class KinseekerSlider;
class QAction;
class QCheckBox;
class QLabel;
class QParallelAnimationGroup;

class KinseekerArea : public QWidget, public IKinseekerPanelView
{
public:
    // The strip of controls, and the room the panel keeps beyond the
    // matched font's preview row (the strip and the row's rings).
    static constexpr int kControlsHeight = 60;
    static constexpr int kMatchedRowExtra = kControlsHeight + 8;
    // The panel's background, a light grey.
    static QColor panelColor();

    explicit KinseekerArea(QWidget* parent = nullptr);
    ~KinseekerArea() override;

    // The list area, reparented into the area and laid out by it.
    void setListArea(QWidget* listArea);
    QWidget* listArea() const { return mListArea; }
    // The controller the controls and the animation's end report to; null
    // before it exists and after its teardown.
    void setController(KinseekerController* controller) { mController = controller; }

    QWidget* panel() const { return mPanel; }
    QWidget* controls() const { return mControls; }
    KinseekerItemView* matchedFontView() const { return mMatchedFontView; }
    QLabel* headerLabel() const { return mHeader; }
    KinseekerSlider* accuracySlider() const { return mSlider; }
    QCheckBox* styleCheckbox() const { return mStyle; }
    QCheckBox* classificationCheckbox() const { return mClassification; }
    // The running or last animation, null before the first.
    QParallelAnimationGroup* animation() const { return mAnimation; }

    // IKinseekerPanelView
    SPreviewRect parentFrame() override;
    SPreviewRect controlsFrame() override;
    SPreviewRect listAreaFrame() override;
    SPreviewRect panelFrame() override;
    SPreviewSize matchedFontViewParentSize() override;
    double matchedFontViewHeight() override { return kMatchedRowExtra; }
    void setFrames(const SPreviewRect& panel, const SPreviewRect& listArea) override;
    void animateFrames(const SPreviewRect& panel, const SPreviewRect& listArea, double seconds) override;
    bool isAnimating() override;
    double sliderDoubleValue() override;
    TSInt64 sliderIntegerValue() override;
    void setSliderIntegerValue(TSInt64 value) override;
    void redrawSliderNow() override;
    TSInt32 styleCheckboxState() override;
    void setStyleCheckboxState(TSInt32 state) override;
    TSInt32 classificationCheckboxState() override;
    void setClassificationCheckboxState(TSInt32 state) override;
    void setHeaderText(const std::string& text) override;
    void setMatchedFont(const std::shared_ptr<FontProxy>& font) override;
    void redisplayMatchedFont() override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QRect ToQt(const SPreviewRect& frame) const;
    SPreviewRect FromQt(const QRect& geometry) const;
    void LayOutPanelContents();

    QPointer<QWidget> mListArea;
    QWidget* mPanel = nullptr;
    QWidget* mControls = nullptr;
    KinseekerItemView* mMatchedFontView = nullptr;
    QLabel* mHeader = nullptr;
    KinseekerSlider* mSlider = nullptr;
    QCheckBox* mStyle = nullptr;
    QCheckBox* mClassification = nullptr;
    QParallelAnimationGroup* mAnimation = nullptr;
    KinseekerController* mController = nullptr;
};
