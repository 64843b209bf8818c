#pragma once

// MainWindow: the main window's widgets. A QMainWindow whose centre is the
// main splitter (library and set panes | preview pane over font list |
// info pane) with the toolbar on top; the pane widgets are put into their
// slots by the shell (or a test) and the window drives them through
// MainWindowController. The frame is saved under
// "vdc_windowframe_savename". Built in code; main thread only.

#include <QMainWindow>
#include <QPointer>
#include <memory>

#include "IMainWindowView.h"

class MainWindowController;
class MainWindowMainSplitView;
class MainWindowFontSplitView;
class MainWindowToolbar;
class PreviewPrintView;
class ProblemFontsWindow;
class QLabel;
class QParallelAnimationGroup;
class QToolButton;

class MainWindow : public QMainWindow, public IMainWindowView
{
    Q_OBJECT
public:
    explicit MainWindow(const std::shared_ptr<MainWindowController>& controller, QWidget* parent = nullptr);
    ~MainWindow() override;

    // Pane slots. A widget put in a slot is reparented to it; a second
    // widget replaces the first (which is deleted).
    void setLibraryPaneWidget(QWidget* widget);
    void setSmartSetPaneWidget(QWidget* widget);
    // The find, smart-set and similar-font headers are not slotted: each is
    // parked just above the font split, in the middle pane, and slides
    // down from there (the find editor and the similar-font search move
    // them). A second widget replaces the first (which is deleted).
    void setFindHeaderWidget(QWidget* widget);
    void setSmartSetHeaderWidget(QWidget* widget);
    void setKinseekerHeaderWidget(QWidget* widget);
    // Puts the three headers back in their parking places.
    void hideFindAndSmartSetAndKinseekerContainerViews();
    // The middle pane: the parent of the font split and the headers.
    QWidget* middleSplitSubview() const;
    void setPreviewPaneWidget(QWidget* widget);
    void setFontPaneWidget(QWidget* widget);
    void setPreviewConfigPanelWidget(QWidget* widget);
    void setInfoPaneWidget(QWidget* widget);
    // The widget the font list lives in, for first-responder moves.
    void setFontsTableWidget(QWidget* widget);
    // The similar-font area takes the font split's place under the headers;
    // the caller then puts the split into the area.
    void setKinseekerAreaWidget(QWidget* area);
    // What sits in the middle pane under the headers: the font split, or
    // the similar-font area holding it.
    QWidget* listAreaWidget() const;

    MainWindowMainSplitView* mainSplitView() const { return mMainSplit; }
    MainWindowFontSplitView* fontSplitView() const { return mFontSplit; }
    MainWindowToolbar* toolbar() const { return mToolbar; }
    std::shared_ptr<MainWindowController> controller() const { return mController; }
    ProblemFontsWindow* problemFontsWindow() const;
    PreviewPrintView* printView() const;
    QWidget* previewConfigPanel() const;
    QToolButton* previewConfigButton() const;
    // The running panel animation, null when none.
    QParallelAnimationGroup* panelAnimation() const;

    // IMainWindowView
    void* sheetWindow() override;
    void setWindowTitle(const std::string& title) override;
    void showAndMakeMain() override;
    void closeWindow() override;
    bool isMainSplitAnimatingOrDragging() override;
    bool isFontSplitAnimatingOrDragging() override;
    bool isEventTracking() override;
    bool isShiftKeyDown() override;
    bool isPreviewPaneCollapsed() override;
    bool isFontListCollapsed() override;
    bool isPreviewPaneCollapsing() override;
    bool isFontListCollapsing() override;
    void expandPreviewPane() override;
    void collapsePreviewPane(bool animate) override;
    void expandFontList() override;
    void collapseFontList(bool animate) override;
    double fontSplitHeight() override;
    double topSplitSubviewHeight() override;
    double bottomSplitSubviewHeight() override;
    void setFontSplitDividerPosition(double position) override;
    void setFontSplitDividerPercent(double percent) override;
    double fontSplitMinDividerPosition() override;
    bool isPreviewConfigPanelAnimating() override;
    void tilePreviewConfigPanel(bool show, bool animate, bool swapped, double durationSeconds) override;
    void setPreviewHeaderText(const std::string& text) override;
    void setPreviewHeaderHidden(bool hidden) override;
    void setSearchFieldText(const std::string& text) override;
    void setSearchFieldEnabled(bool enabled) override;
    void setSearchMenuItemChecked(const std::string& fieldKey, bool checked) override;
    void clearSearchMenuChecks() override;
    void setViewSegment(std::optional<int> segment) override;
    void makeFontsTableFirstResponder() override;

    void closeErrorSheet() override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct SPrivate;
    // The constructor's builders, in the order it runs them.
    void BuildLibraryPane();
    void BuildMiddlePane();
    void BuildInfoPane();
    void BuildStatusBar();
    void RestoreFrame();
    void ConnectControls(const std::weak_ptr<MainWindowController>& weak);
    void ConnectSplitPanes(const std::weak_ptr<MainWindowController>& weak);
    void KeepDividersInLimits();
    void BuildAuxiliaryWindows(const std::shared_ptr<MainWindowController>& controller,
                               const std::weak_ptr<MainWindowController>& weak);
    void FinishToolbar();
    void ReplaceSlot(QWidget* slot, QWidget* widget);
    void ReplaceHeader(QPointer<QWidget>& header, QWidget* widget);
    void LayOutMiddle();
    void ApplyTiling(bool animate, double seconds);
    std::unique_ptr<SPrivate> d;
    std::shared_ptr<MainWindowController> mController;
    MainWindowMainSplitView* mMainSplit = nullptr;
    MainWindowFontSplitView* mFontSplit = nullptr;
    MainWindowToolbar* mToolbar = nullptr;
};
