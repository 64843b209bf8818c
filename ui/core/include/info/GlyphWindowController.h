#pragma once

// GlyphWindowController: one glyph window's logic. The window shows the
// glyphs of one font at a time out of the fonts chosen in the main window:
// a popup of those fonts with previous and next, a popup of the Unicode
// blocks the font has glyphs in (plus the entire font), the grid of glyph
// cells, a row of recent glyphs shared by every window, size controls, an
// information line, a go-to panel and copying.
//
// The controller keeps the state of every control (titles, selection,
// enabled flags, texts) and the two matrices' cells; the toolkit's window
// (IGlyphWindowView) draws from it and reports the user's actions back.
//
// The controller keeps the wiring, the state and the fonts; its parts beside
// it in src/info do the rest: the matrix and its size
// (GlyphWindowMatrixLayout), fonts going away (GlyphWindowFontWatcher), the
// code-page pop-up (GlyphWindowCodePages), the selected glyph
// (GlyphWindowSelection) and the recent row (GlyphWindowRecentRow).
//
// Fonts are held through the window's preview activation cache: the
// displayed font is activated at 40 points once, held with one reference
// and one glyph-window hold, and scaled for other sizes without asking the
// cache again; every cell holds one reference of its font (EFontGlyphCell).
// An activation that ends asynchronously is asked for again at 40 points,
// so the window holds its own reference rather than the notification's.
// A failed library-membership query on a library reload is logged and the
// window stays.
//
// Process-wide state (the open windows, the recent-glyph list, the
// remembered size mode and point size, the localised formats) lives for the
// run and is dropped by prepareToBeDeallocated. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "CodePages.h"
#include "EFontGlyphCell.h"
#include "GNotificationCenter.h"
#include "GlyphGrid.h"
#include "GlyphResources.h"

class FontProxy;
class GItem;

// What the controller asks of its window.
class IGlyphWindowView
{
public:
    virtual ~IGlyphWindowView() = default;
    virtual void showWindow() = 0;
    // Closes the window, which calls windowWillClose.
    virtual void performClose() = 0;
    // The controls' state changed: read it again.
    virtual void controlsChanged() = 0;
    // The grid's or the row's cells or geometry changed: paint again.
    virtual void gridChanged() = 0;
    virtual void topRowChanged() = 0;
    // The grid's scroll area: the visible rectangle in grid coordinates
    // (its width and height are those of the clip view).
    virtual SPreviewRect visibleRect() const = 0;
    virtual void scrollCellToVisible(size_t row, size_t column) = 0;
    virtual void scrollPage(bool up) = 0;
    virtual void showGotoSheet() = 0;
    virtual void endGotoSheet() = 0;
    virtual void writeToClipboard(const EFontGlyphCell::SPasteboard& contents) = 0;
};

// What the controller asks of the rest of the application.
class IGlyphWindowHost
{
public:
    virtual ~IGlyphWindowHost() = default;
    // The ids of the libraries that hold the font; none when the query failed.
    virtual std::optional<std::vector<TUInt32>> workgroupIDsOfFont(TUInt32 fontID) = 0;
    // The main window's activation request (3: temporarily).
    virtual void activateSelectedFonts(const std::vector<std::shared_ptr<FontProxy>>& fonts, TSInt32 mode) = 0;
};

class GlyphWindowCodePages;
class GlyphWindowFontWatcher;
class GlyphWindowMatrixLayout;
class GlyphWindowRecentRow;
class GlyphWindowSelection;

class GlyphWindowController : public std::enable_shared_from_this<GlyphWindowController>
{
public:
    typedef std::shared_ptr<GlyphWindowController> TPtr;

    static const char* const
        kTopRowGlyphsChangedNotification;                // "GlyphWindowControllerNotification_TopRowGlyphsChanged"
    static const char* const kFontsDeletedNotification;  // "Notification_FontsDeleted"
    static const char* const kWorkgroupsReloadedNotification;  // "Notification_WorkgroupsReloaded"
    // Keys of the Qt arrow and page keys as the key handling takes them.
    enum EKey : TUInt32
    {
        kKey_UpArrow = 0xF700,
        kKey_DownArrow = 0xF701,
        kKey_LeftArrow = 0xF702,
        kKey_RightArrow = 0xF703,
        kKey_Home = 0xF729,
        kKey_Begin = 0xF72A,
        kKey_End = 0xF72B,
        kKey_PageUp = 0xF72C,
        kKey_PageDown = 0xF72D,
        kKey_Return = 0x000D
    };
    // The recent list holds at most this many glyphs.
    static constexpr size_t kMaxTopRowGlyphs = 48;
    // The size slider's range before the window computes its maximum.
    static constexpr double kSliderMinimum = 8;
    static constexpr int kRecentRowCells = 12;

    // ---- Class operations ----
    // A new controller for the view, appended to the open windows.
    static TPtr controller(IGlyphWindowView* view, const std::shared_ptr<IGlyphWindowHost>& host);
    static bool canViewFont(const std::shared_ptr<GItem>& item);
    static void closeAllGlyphWindows();
    static void prepareToBeDeallocated();
    static const std::vector<TPtr>& openWindows();
    static const std::vector<EFontGlyphCell::TPtr>& topRowGlyphs();
    static const std::vector<EFontGlyphCell::TPtr>& topRowGlyphsPushFront(const EFontGlyphCell::TPtr& record);
    static void topRowGlyphsRemoveGlyphWithID(const std::string& uniqueID);
    // The remembered size settings of the run.
    static bool rememberedAutoFontSizeMode();
    static TSInt64 rememberedPointSize();

    ~GlyphWindowController();
    GlyphWindowController(const GlyphWindowController&) = delete;
    GlyphWindowController& operator=(const GlyphWindowController&) = delete;

    // ---- Opening and closing ----
    void showGlyphWindowWithFonts(const std::vector<std::shared_ptr<GItem>>& items,
                                  const std::shared_ptr<IGlyphFontCache>& cache);
    void finishOpening();
    void performClose();
    void windowWillClose();

    // ---- Fonts and code pages ----
    void fontListPopupButtonChanged(size_t index);
    void previousFontButtonPressed();
    void nextFontButtonPressed();
    bool selectCodePageWithTitle(const std::string& title);
    void popupCodePageButtonPressed(size_t index);
    void setSelectedCodePage(const CodePages::TPage& page);
    const CodePages::TPage& selectedCodePage() const { return mSelectedCodePage; }
    CodePages* codePageLookup() const { return mCodePageLookup.get(); }
    DrawableFont::TPtr font(const std::shared_ptr<FontProxy>& proxy, float size);
    void setCurrentNSFont(const DrawableFont::TPtr& font, float size, const std::shared_ptr<FontProxy>& proxy);
    void activateAndDisplayCurrentFont(bool resetCodePages, bool justRedraw);
    void asyncActivationCompleted(const GNotification& notification);
    void clearGlyphMatrix();
    void previewFontAboutToBeDeactivated(const GNotification& notification);
    void handleFontsDeleted(const GNotification& notification);
    void workgroupsReloaded(const GNotification& notification);
    // Copy: beeps without a selection.
    void copy();
    bool validateCopyMenuItem(std::string& title) const;

    // ---- Grid display, sizes and selection ----
    void resetSliderMaxBasedOnWindowSize();
    void glyphWindowChangedSize();
    void glyphSizeSliderChanged(double value);
    // index 0 is the automatic size; a typed value counts as not 0.
    void glyphSizeComboBoxChanged(int index, double value);
    void setSelectedCell(const EFontGlyphCell::TPtr& cell);
    const EFontGlyphCell::TPtr& selectedCell() const { return mCurrentlySelectedCell; }
    const EFontGlyphCell::TPtr& pivotCell() const { return mPivotCell; }
    bool resetMatrixSelectionForCodepoint(TUInt32 codepoint, bool justRedraw);
    bool resetMatrixSelectionForGlyph(TUInt32 glyph);
    void handleKeyboardSelection(TUInt32 key);
    void insertText(const std::string& text);
    void openGotoPanel();
    // Text and whether the glyph-number button is chosen.
    void gotoPanelAction(const std::string& text, bool glyphMode);
    void gotoPanelCancel();
    void displayInfoForCell(const EFontGlyphCell* cell);
    // A click in either matrix (cell given), then the double click.
    void mouseDownInCell(const EFontGlyphCell::TPtr& cell, bool inTopRow, int clickCount);
    std::string toolTipForCell(const EFontGlyphCell& cell) const;

    // ---- Recent glyphs ----
    void topRowGlyphsChanged();
    // The grid's selected cell (fromGrid) or the controller's (Return).
    void glyphDoubleClicked(bool fromGrid);

    // ---- State the window draws ----
    struct SControls
    {
        std::vector<std::string> fontTitles;
        int fontIndex = -1;
        bool previousEnabled = false;
        bool nextEnabled = false;
        std::vector<std::string> codePageTitles;
        int codePageIndex = -1;
        // The go-to button, code-page popup, size combo box and slider.
        bool sizeAndPageControlsEnabled = false;
        double sliderValue = 48;
        double sliderMinimum = kSliderMinimum;
        double sliderMaximum = 999;
        int comboIndex = -1;
        std::string comboText;
        bool loadingShown = false;
        bool unavailableShown = false;
        std::string unavailableMessage;
        std::string glyphName;
        std::string codepointText;
        std::string glyphIDText;
        std::string totalGlyphs;
        bool gotoSheetShown = false;
    };
    const SControls& controls() const { return mControls; }
    static std::vector<std::string> comboBoxItems();
    GlyphGrid& glyphMatrix() { return mGlyphMatrix; }
    GlyphGrid& topCharacterGlyphMatrix() { return mTopMatrix; }
    const std::vector<std::shared_ptr<FontProxy>>& fontsArray() const { return mFontsArray; }
    const std::set<TUInt32>& glyphsInFont() const { return mGlyphsInFont; }
    bool autoFontSizeMode() const { return mAutoFontSizeMode; }
    void setAutoFontSizeMode(bool on);
    double pointSize() const { return mPointSize; }
    void setPointSize(double size);
    const CodepointToName* nameLookup() const { return mNameLookup.get(); }
    const Keystroke* keystrokeLookup() const { return mKeystrokeLookup.get(); }
    const std::shared_ptr<FontProxy>& currentFontProxy() const { return mCurrentFontProxy; }
    const DrawableFont::TPtr& currentFont() const { return mCurrentFont; }
    std::shared_ptr<FontProxy> selectedFontProxy() const;
    bool isClosed() const { return mClosed; }
    static std::string codepointText(TUInt32 codepoint);

private:
    GlyphWindowController(IGlyphWindowView* view, const std::shared_ptr<IGlyphWindowHost>& host);
    void fillInFontListPopup();
    void showUnavailable(const std::shared_ptr<FontProxy>& proxy);
    void controlsChanged();
    void releaseEverything();
    // The union box of every glyph for the font at its size: measured once
    // per lookup at one size, scaled for the others.

    IGlyphWindowView* mView;
    std::shared_ptr<IGlyphWindowHost> mHost;
    SControls mControls;
    GlyphGrid mGlyphMatrix;
    GlyphGrid mTopMatrix;
    EFontGlyphCell::TPtr mPrototype;
    std::unique_ptr<CodepointToName> mNameLookup;
    std::unique_ptr<Keystroke> mKeystrokeLookup;
    bool mResetCodePages = false;
    bool mJustRedraw = false;
    bool mAutoFontSizeMode = true;
    double mPointSize = 0;
    bool mObservingSizes = false;
    std::shared_ptr<IGlyphFontCache> mCache;
    std::vector<std::shared_ptr<FontProxy>> mFontsArray;
    std::set<TUInt32> mGlyphsInFont;
    EFontGlyphCell::TPtr mCurrentlySelectedCell;
    EFontGlyphCell::TPtr mPivotCell;
    CodePages::TPage mSelectedCodePage;
    std::unique_ptr<CodePages> mCodePageLookup;
    const CodePages* mUnionBoxLookup = nullptr;
    SPreviewRect mUnionBoxAtBase;
    TUInt32 mSelectedCodepoint = 0;
    float mCurrentFontSize = 0;
    DrawableFont::TPtr mCurrentFont;
    std::shared_ptr<FontProxy> mCurrentFontProxy;
    bool mClosed = false;
    bool mReleased = false;
    // The window's parts, one job each; they work on the state above.
    friend class GlyphWindowMatrixLayout;
    friend class GlyphWindowFontWatcher;
    friend class GlyphWindowCodePages;
    friend class GlyphWindowSelection;
    friend class GlyphWindowRecentRow;
    std::unique_ptr<GlyphWindowMatrixLayout> mMatrixLayout;
    std::unique_ptr<GlyphWindowFontWatcher> mFontWatcher;
    std::unique_ptr<GlyphWindowCodePages> mCodePages;
    std::unique_ptr<GlyphWindowSelection> mSelection;
    std::unique_ptr<GlyphWindowRecentRow> mRecentRow;
};
