#pragma once

// GlyphWindow: the glyph window "GlyphWindow", built in code, with its
// go-to sheet (a window-modal dialog that the localising walk reaches
// through additionalLocalizationObjects). It draws the controller's state
// and hands the user's actions to it; the controller lives while the
// window is open and is told when it closes. The window deletes itself when
// closed, so it is translated by the walk of LocalizedWindowController
// (localizeWindow's two steps) without being owned by one. GUI thread.

#include <memory>
#include <vector>

#include <QWidget>

#include "GlyphWindowController.h"
#include "LocalizeNibs.h"

class GlyphMatrix;
class QAction;
class QButtonGroup;
class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QMimeData;
class QProgressBar;
class QPushButton;
class QSlider;
class QStackedWidget;

class GlyphWindow : public QWidget, public IGlyphWindowView, public ILocalizationObjects
{
public:
    // Opens a window on the items that can be viewed; the window deletes
    // itself when closed.
    static GlyphWindow* showGlyphWindowWithFonts(const std::vector<std::shared_ptr<GItem>>& items,
                                                 const std::shared_ptr<IGlyphFontCache>& cache,
                                                 const std::shared_ptr<IGlyphWindowHost>& host);
    ~GlyphWindow() override;

    GlyphWindowController& controller() { return *mController; }
    GlyphMatrix* glyphMatrix() const { return mGrid; }
    GlyphMatrix* topCharacterGlyphMatrix() const { return mTopRow; }
    QComboBox* fontListPopup() const { return mFontPopup; }
    QComboBox* codePagePopup() const { return mCodePagePopup; }
    QPushButton* previousButton() const { return mPrevious; }
    QPushButton* nextButton() const { return mNext; }
    QPushButton* gotoGlyphButton() const { return mGotoButton; }
    QComboBox* pointSizeComboBox() const { return mSizeCombo; }
    QSlider* pointSizeSlider() const { return mSlider; }
    QLabel* glyphNameTextField() const { return mGlyphName; }
    QLabel* codepointTextField() const { return mCodepoint; }
    QLabel* glyphIDTextField() const { return mGlyphID; }
    QLabel* totalNumGlyphs() const { return mTotal; }
    QLabel* fontUnavailableMessage() const { return mUnavailableMessage; }
    QProgressBar* loadingProgress() const { return mLoading; }
    QDialog* gotoGlyphPanel() const { return mGotoPanel; }
    QLineEdit* gotoTextField() const { return mGotoText; }
    QButtonGroup* gotoRadioButton() const { return mGotoMode; }
    QAction* copyAction() const { return mCopy; }

    // IGlyphWindowView
    void showWindow() override;
    void performClose() override;
    void controlsChanged() override;
    void gridChanged() override;
    void topRowChanged() override;
    SPreviewRect visibleRect() const override;
    void scrollCellToVisible(size_t row, size_t column) override;
    void scrollPage(bool up) override;
    void showGotoSheet() override;
    void endGotoSheet() override;
    void writeToClipboard(const EFontGlyphCell::SPasteboard& contents) override;

    std::vector<QObject*> additionalLocalizationObjects() override;
    // The clipboard's or a drag's data of a cell.
    static QMimeData* mimeDataForPasteboard(const EFontGlyphCell::SPasteboard& contents);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    GlyphWindow();
    void build();
    void localizeWindow();

    GlyphWindowController::TPtr mController;
    GlyphMatrix* mGrid = nullptr;
    GlyphMatrix* mTopRow = nullptr;
    QComboBox* mFontPopup = nullptr;
    QComboBox* mCodePagePopup = nullptr;
    QPushButton* mPrevious = nullptr;
    QPushButton* mNext = nullptr;
    QPushButton* mGotoButton = nullptr;
    QComboBox* mSizeCombo = nullptr;
    QSlider* mSlider = nullptr;
    QLabel* mGlyphName = nullptr;
    QLabel* mCodepoint = nullptr;
    QLabel* mGlyphID = nullptr;
    QLabel* mTotal = nullptr;
    QStackedWidget* mStack = nullptr;
    QLabel* mUnavailableMessage = nullptr;
    QProgressBar* mLoading = nullptr;
    QDialog* mGotoPanel = nullptr;
    QLineEdit* mGotoText = nullptr;
    QButtonGroup* mGotoMode = nullptr;
    QAction* mCopy = nullptr;
    bool mSyncing = false;
    bool mClosing = false;
};
