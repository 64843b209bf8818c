#pragma once

// PreviewConfigPanel: the preview configuration panel above the preview
// list, the configuration controller's IPreviewConfigView: the mode pop-up
// (its items carry the mode as data), the sample-text control of the mode
// (a QPlainTextEdit for modes 0 and 2, an editable QComboBox of ready-made
// lines for modes 1 and 3, the web buttons for 4 and 5), the size slider
// and the size combo box (5 to 999), the colour buttons (QColorDialog),
// the restore-defaults button. The size and colour controls fade by an
// opacity animation (0.2 s, 1.5 s with Shift held).
//
// An edit runs from the text control's focus-in to its editing-finished.
// Moving the list over the font list (web modes) and the window's headers
// are the assembly's, through hooks. GUI thread only.

#include <QWidget>

#include <functional>
#include <memory>

#include "PreviewConfigController.h"

class QComboBox;
class QGraphicsOpacityEffect;
class QHBoxLayout;
class QPlainTextEdit;
class QPropertyAnimation;
class QPushButton;
class QSlider;
class QStackedWidget;
class QToolButton;

class PreviewConfigPanel : public QWidget, public IPreviewConfigView
{
public:
    static constexpr int kSliderMaximum = 288;

    struct SHooks
    {
        std::function<void(bool overFontList)> placePreviewList;
        std::function<void(bool web)> adjustViewsToWebPreviews;
        // The window's show/hide button for this panel.
        QToolButton* showHideButton = nullptr;
    };

    explicit PreviewConfigPanel(QWidget* parent = nullptr);
    ~PreviewConfigPanel() override;

    // The controller the controls report to; null detaches them.
    void setController(PreviewConfigController* controller) { mController = controller; }
    void setHooks(SHooks hooks) { mHooks = std::move(hooks); }

    QComboBox* modePopUp() const { return mModePopUp; }
    QPlainTextEdit* multiLineTextField() const { return mMultiLine; }
    QComboBox* singleLineComboBox() const { return mSingleLine; }
    QSlider* pointSizeSlider() const { return mSlider; }
    QComboBox* pointSizeComboBox() const { return mSizeCombo; }
    QPushButton* foregroundColorButton() const { return mForeground; }
    QPushButton* backgroundColorButton() const { return mBackground; }
    QPushButton* restoreDefaultsButton() const { return mRestore; }
    QWidget* configControls() const { return mControls; }
    QPropertyAnimation* fadeAnimation() const { return mFade; }

    // IPreviewConfigView
    void selectModeItem(TSInt32 mode) override;
    TSInt32 selectedModeItem() override;
    void setSliderValue(TSInt64 size) override;
    TSInt64 sliderValue() override;
    void setSizeComboValue(TSInt64 size) override;
    TSInt64 sizeComboValue() override;
    void setPanelContent(EContent content) override;
    EContent panelContent() override { return mContent; }
    double panelHeight() override;
    void setTextControlText(EContent content, const std::string& text) override;
    std::vector<std::string> singleLineComboItems() override;
    void setRestoreDefaultsButtonHidden(bool hidden) override;
    void setWebButtonsHidden(bool hidden) override;
    void setShowHideConfigButtonToolTipKey(const std::string& key) override;
    void adjustViewsToWebPreviews(bool web) override;
    void placePreviewList(bool overFontList) override;
    void positionModePopUp(bool sizeControlsHidden) override;
    bool configControlsVisible() override;
    void showConfigControls(bool show, std::optional<double> fadeSeconds) override;
    bool isFading() override;
    void endEditing() override;
    void focusTextControl() override;
    bool isShiftKeyDown() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The constructor's phases, in the order the widgets are made.
    void BuildModePopUp(QHBoxLayout* row);
    void BuildTextControls(QHBoxLayout* row);
    void BuildMultiLineField();
    void BuildSingleLineComboBox();
    void BuildWebButtons();
    void BuildSizeAndColorControls(QHBoxLayout* row);
    void BuildRestoreDefaultsButton(QHBoxLayout* row);
    void BuildFade();
    void PickColor(bool foreground);
    void SetQuietly(const std::function<void()>& change);

    PreviewConfigController* mController = nullptr;
    SHooks mHooks;
    QComboBox* mModePopUp;
    QStackedWidget* mTextControls;
    QPlainTextEdit* mMultiLine;
    QComboBox* mSingleLine;
    QWidget* mWebButtons;
    QWidget* mControls;
    QSlider* mSlider;
    QComboBox* mSizeCombo;
    QPushButton* mForeground;
    QPushButton* mBackground;
    QPushButton* mRestore;
    QGraphicsOpacityEffect* mOpacity;
    QPropertyAnimation* mFade;
    EContent mContent = kContent_None;
    bool mQuiet = false;
    bool mEditing = false;
};
