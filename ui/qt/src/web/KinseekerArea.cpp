/*
 * Places the similar-font panel over the list area and carries news between the controls and the
 * controller. Frames with y upwards come in through setFrames or animateFrames and become widget
 * geometries; the getters for the panel and the list area turn geometries back. In the other
 * direction, control signals and the end of a slide call the controller, if one is set. A resize
 * first adjusts the list area, then either has a visible panel placed anew or parks a hidden one.
 */
#include "KinseekerArea.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QParallelAnimationGroup>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "FontProxies.h"
#include "GLocalizedStrings.h"
#include "KinseekerController.h"
#include "KinseekerItemView.h"
#include "KinseekerLevelIndicator.h"

namespace
{
QString Localized(const char* key)
{
    return QString::fromStdString(GLocalizedStrings::Get(key));
}

int Rounded(double value)
{
    return static_cast<int>(std::lround(value));
}
}  // namespace

QColor KinseekerArea::panelColor()
{
    return QColor(239, 239, 239);
}

KinseekerArea::KinseekerArea(QWidget* parent) : QWidget(parent)
{
    setObjectName("kinseekerArea");
    mPanel = new QWidget(this);
    mPanel->setObjectName("kinseekerPanel");
    // Without a filled background the list area would show through, as the panel lies over it.
    mPanel->setAutoFillBackground(true);
    QPalette colours = mPanel->palette();
    colours.setColor(QPalette::Window, panelColor());
    mPanel->setPalette(colours);

    mControls = new QWidget(mPanel);
    mControls->setObjectName("kinseekerControls");
    mControls->setFixedHeight(kControlsHeight);
    mHeader = new QLabel(mControls);
    mHeader->setObjectName("kinseekerHeader");
    mSlider = new KinseekerSlider(mControls);
    mSlider->setObjectName("kinseekerAccuracySlider");
    mSlider->setOrientation(Qt::Horizontal);
    mSlider->setRange(static_cast<int>(KinseekerController::kMinimumRelevance),
                      static_cast<int>(KinseekerController::kMaximumRelevance));
    mSlider->setFixedWidth(160);
    mSlider->setToolTip(Localized("KinseekerAccuracy"));
    mStyle = new QCheckBox(Localized("KinseekerMatchStyle"), mControls);
    mStyle->setObjectName("kinseekerStyleCheckbox");
    mClassification = new QCheckBox(Localized("KinseekerMatchClassification"), mControls);
    mClassification->setObjectName("kinseekerClassificationCheckbox");
    // The header on a line of its own: beside the controls it left them no
    // room in the middle pane at the window's first size.
    auto* strip = new QVBoxLayout(mControls);
    strip->setContentsMargins(8, 4, 8, 4);
    strip->setSpacing(2);
    strip->addWidget(mHeader);
    auto* settings = new QHBoxLayout;
    settings->addWidget(new QLabel(Localized("KinseekerAccuracy"), mControls));
    settings->addWidget(mSlider);
    settings->addSpacing(8);
    settings->addWidget(mStyle);
    settings->addWidget(mClassification);
    settings->addStretch(1);
    strip->addLayout(settings);

    mMatchedFontView = new KinseekerItemView(mPanel);
    mMatchedFontView->setObjectName("kinseekerMatchedFontView");
    auto* column = new QVBoxLayout(mPanel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(mControls);
    column->addWidget(mMatchedFontView, 1);

    // A drag of the knob searches once, when it is let go.
    connect(mSlider, &QSlider::valueChanged, this,
            [this]
            {
                // Keys, the wheel and the like change the value with the knob up and search at
                // once; while the knob is held, the search is left to sliderReleased.
                if (mController && !mSlider->isSliderDown())
                    mController->accuracySliderChanged();
            });
    connect(mSlider, &QSlider::sliderReleased, this,
            [this]
            {
                if (mController)
                    mController->accuracySliderChanged();
            });
    // clicked comes from the user's action and not from setChecked, so a state the controller sets
    // does not return here.
    connect(mStyle, &QCheckBox::clicked, this,
            [this]
            {
                if (mController)
                    mController->styleCheckboxChanged();
            });
    connect(mClassification, &QCheckBox::clicked, this,
            [this]
            {
                if (mController)
                    mController->classificationCheckboxChanged();
            });
    // Hidden: above the area.
    mPanel->setGeometry(0, -kControlsHeight, width(), kControlsHeight);
}

KinseekerArea::~KinseekerArea()
{
    // Ends the geometry steps while the child widgets still exist; the group is a child of the
    // area and is deleted with it.
    if (mAnimation)
        mAnimation->stop();
}

void KinseekerArea::setListArea(QWidget* listArea)
{
    mListArea = listArea;
    if (!listArea)
        return;
    // setParent hides the widget and puts it above its new siblings, hence the show() and the
    // panel's raise() that follow.
    listArea->setParent(this);
    listArea->setGeometry(rect());
    listArea->show();
    mPanel->raise();
}

// A frame's y is its lower edge, measured up from the area's bottom. In an area 600 high, y 100
// and height 200 give the Qt y 600 - 100 - 200 = 300. The area's height at the time of the call
// counts, so a geometry worked out earlier is out of date after a resize.
QRect KinseekerArea::ToQt(const SPreviewRect& frame) const
{
    return QRect(Rounded(frame.x), Rounded(height() - frame.y - frame.height), Rounded(frame.width),
                 Rounded(frame.height));
}

// The same subtraction is its own inverse: in an area 600 high, a panel 128 high hidden at Qt y
// -128 reads as y 600, resting on the top edge. Fractions that ToQt rounded away do not come back.
SPreviewRect KinseekerArea::FromQt(const QRect& geometry) const
{
    return {static_cast<double>(geometry.x()), static_cast<double>(height() - geometry.y() - geometry.height()),
            static_cast<double>(geometry.width()), static_cast<double>(geometry.height())};
}

SPreviewRect KinseekerArea::parentFrame()
{
    return {static_cast<double>(x()), static_cast<double>(y()), static_cast<double>(width()),
            static_cast<double>(height())};
}

SPreviewRect KinseekerArea::controlsFrame()
{
    return {0, 0, static_cast<double>(mControls->width()), static_cast<double>(mControls->height())};
}

SPreviewRect KinseekerArea::listAreaFrame()
{
    return mListArea ? FromQt(mListArea->geometry()) : SPreviewRect();
}

SPreviewRect KinseekerArea::panelFrame()
{
    return FromQt(mPanel->geometry());
}

SPreviewSize KinseekerArea::matchedFontViewParentSize()
{
    return {static_cast<double>(mPanel->width()), static_cast<double>(mPanel->height())};
}

void KinseekerArea::setFrames(const SPreviewRect& panel, const SPreviewRect& listArea)
{
    if (mListArea)
    {
        mListArea->setGeometry(ToQt(listArea));
        mListArea->update();
    }
    mPanel->setGeometry(ToQt(panel));
    mPanel->update();
}

void KinseekerArea::animateFrames(const SPreviewRect& panel, const SPreviewRect& listArea, double seconds)
{
    if (mAnimation)
    {
        // The old group is cut off first, so that its end cannot be taken for the new one's.
        // deleteLater keeps it valid for now, in case this call came from its own finished signal.
        mAnimation->disconnect(this);
        mAnimation->stop();
        mAnimation->deleteLater();
    }
    mAnimation = new QParallelAnimationGroup(this);
    const int milliseconds = Rounded(seconds * 1000);
    const auto add = [&](QWidget* target, const QRect& end)
    {
        auto* move = new QPropertyAnimation(target, "geometry", mAnimation);
        move->setDuration(milliseconds);
        // Starting from where the widget is now lets a slide that replaces a running one go on
        // without a jump.
        move->setStartValue(target->geometry());
        move->setEndValue(end);
        mAnimation->addAnimation(move);
    };
    add(mPanel, ToQt(panel));
    if (mListArea)
        add(mListArea, ToQt(listArea));
    connect(mAnimation, &QAbstractAnimation::finished, this,
            [this]
            {
                if (mController)
                    mController->animationDidEnd();
            });
    mAnimation->start();
}

bool KinseekerArea::isAnimating()
{
    // A finished group is kept until the next slide, so the pointer alone does not tell whether
    // anything moves.
    return mAnimation && mAnimation->state() == QAbstractAnimation::Running;
}

double KinseekerArea::sliderDoubleValue()
{
    return mSlider->value();
}

TSInt64 KinseekerArea::sliderIntegerValue()
{
    return mSlider->value();
}

void KinseekerArea::setSliderIntegerValue(TSInt64 value)
{
    // Keeps valueChanged from reaching accuracySliderChanged, which would take the controller's
    // own value for a user's change. The slider clamps the value to its range.
    const QSignalBlocker quiet(mSlider);
    mSlider->setValue(static_cast<int>(value));
    mSlider->update();
}

void KinseekerArea::redrawSliderNow()
{
    // repaint() draws before it returns, where update() would wait for the event loop.
    mSlider->repaint();
}

TSInt32 KinseekerArea::styleCheckboxState()
{
    return mStyle->isChecked() ? kStateOn : kStateOff;
}

void KinseekerArea::setStyleCheckboxState(TSInt32 state)
{
    const QSignalBlocker quiet(mStyle);
    mStyle->setChecked(state == kStateOn);
}

TSInt32 KinseekerArea::classificationCheckboxState()
{
    return mClassification->isChecked() ? kStateOn : kStateOff;
}

void KinseekerArea::setClassificationCheckboxState(TSInt32 state)
{
    const QSignalBlocker quiet(mClassification);
    mClassification->setChecked(state == kStateOn);
}

void KinseekerArea::setHeaderText(const std::string& text)
{
    mHeader->setText(QString::fromStdString(text));
}

void KinseekerArea::setMatchedFont(const std::shared_ptr<FontProxy>& font)
{
    mMatchedFontView->setFontProxy(font);
}

void KinseekerArea::redisplayMatchedFont()
{
    mMatchedFontView->update();
}

void KinseekerArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The list area keeps its distance from the top and the bottom, as its
    // frame did before: the controller reads the frames upwards from the
    // bottom, and a list left at its old height would sit off the bottom
    // by the change.
    if (mListArea && event->oldSize().isValid())
    {
        // With an old height of 600, a list at y 128 and 472 high has 0 below it; at a new height
        // of 700 it becomes 572 high. The max() stops a very low area from giving a negative
        // height. The first resize has no valid old size and skips this.
        const QRect list = mListArea->geometry();
        const int below = event->oldSize().height() - list.y() - list.height();
        mListArea->setGeometry(list.x(), list.y(), width(), std::max(0, height() - list.y() - below));
    }
    // While the panel moves, the animation's end checks the sizes.
    if (isAnimating())
        return;
    if (mController && mController->isKinseekerVisible())
    {
        mController->showContainerViewWithAnimation(std::nullopt);
        return;
    }
    // Hidden: the list fills the whole area, overriding the distances kept above, and the panel
    // waits over the top edge at its present height.
    if (mListArea)
        mListArea->setGeometry(rect());
    mPanel->setGeometry(0, -mPanel->height(), width(), mPanel->height());
}
