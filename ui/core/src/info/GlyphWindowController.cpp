/*
 * Runs a glyph window from opening to closing: it holds the font list, the displayed font, the
 * cell matrices and the control states, and passes layout, code pages, selection, recent glyphs
 * and font removal to helper parts that work on its members. Opening registers observers and posts
 * finishOpening, which does the first display. Font activation may finish later, in which case
 * asyncActivationCompleted resumes the display with the stored flags. The open windows, the
 * remembered sizes and the recent glyphs live in one state shared by the windows. Closing sets
 * mClosed first, then stops callbacks before fonts are given back.
 */
#include "GlyphWindowController.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "FontProxies.h"
#include "GLocalizedStrings.h"
#include "GLogger.h"
#include "GMainThread.h"
#include "GSystemBeep.h"
#include "GlyphWindowCodePages.h"
#include "GlyphWindowFontWatcher.h"
#include "GlyphWindowMatrixLayout.h"
#include "GlyphWindowRecentRow.h"
#include "GlyphWindowSelection.h"
#include "GlyphWindowShared.h"
#include "LibraryProxies.h"
#include "PreviewActivationManager.h"
#include "StringUtils.h"

using namespace GlyphWindowShared;

const char* const GlyphWindowController::kTopRowGlyphsChangedNotification =
    "GlyphWindowControllerNotification_TopRowGlyphsChanged";
const char* const GlyphWindowController::kFontsDeletedNotification = "Notification_FontsDeleted";
const char* const GlyphWindowController::kWorkgroupsReloadedNotification = "Notification_WorkgroupsReloaded";

// ---- Class operations ----

GlyphWindowController::TPtr GlyphWindowController::controller(IGlyphWindowView* view,
                                                              const std::shared_ptr<IGlyphWindowHost>& host)
{
    TPtr controller(new GlyphWindowController(view, host));
    // The shared list owns the window until windowWillClose removes it. Shared ownership is
    // required, because opening uses weak_from_this and closing uses shared_from_this, which
    // throws on an unowned object.
    Shared().openWindows.push_back(controller);
    return controller;
}

GlyphWindowController::GlyphWindowController(IGlyphWindowView* view, const std::shared_ptr<IGlyphWindowHost>& host)
    : mView(view), mHost(host), mMatrixLayout(std::make_unique<GlyphWindowMatrixLayout>(*this)),
      mFontWatcher(std::make_unique<GlyphWindowFontWatcher>(*this)),
      mCodePages(std::make_unique<GlyphWindowCodePages>(*this)),
      mSelection(std::make_unique<GlyphWindowSelection>(*this)),
      mRecentRow(std::make_unique<GlyphWindowRecentRow>(*this))
{
    mPrototype = std::make_shared<EFontGlyphCell>();
    // Set before renewRows below, since cells copy the controller from the prototype when they are
    // created.
    mPrototype->setGlyphWindowController(this);
    mGlyphMatrix.setPrototype(mPrototype);
    mTopMatrix.setPrototype(mPrototype);
    // The row the window gives before it is filled.
    mTopMatrix.renewRows(1, kRecentRowCells);
    mTopMatrix.setCellSize(SPreviewSize{48, 48});
}

bool GlyphWindowController::canViewFont(const std::shared_ptr<GItem>& item)
{
    std::shared_ptr<FontProxy> font = AsFont(item);
    // Fonts whose file is missing and fonts for another platform are refused, as is an item that
    // AsFont does not turn into a font.
    return font && font->activationMode() != kActivationMode_missing && !font->isOtherPlatformFont();
}

void GlyphWindowController::closeAllGlyphWindows()
{
    // A copy is walked because closing a window erases it from the shared list, which would
    // invalidate the iterators.
    std::vector<TPtr> windows = Shared().openWindows;
    for (const TPtr& window : windows)
        window->performClose();
}

void GlyphWindowController::prepareToBeDeallocated()
{
    SSharedState& s = Shared();
    std::vector<TPtr> windows = s.openWindows;
    for (const TPtr& window : windows)
    {
        // The cells let go of their fonts first, so closing the window finds nothing in them to
        // deactivate. The copied list keeps the windows alive through the loop.
        for (const auto& cell : window->mTopMatrix.cells())
            cell->prepareToBeDeallocated();
        for (const auto& cell : window->mGlyphMatrix.cells())
            cell->prepareToBeDeallocated();
        window->performClose();
    }
    // The recent glyphs belong to no window, so they are emptied separately before the list is
    // cleared.
    for (const auto& record : s.topRowGlyphs)
        record->prepareToBeDeallocated();
    s.openWindows.clear();
    s.topRowGlyphs.clear();
    s.formatsFetched = false;
}

const std::vector<GlyphWindowController::TPtr>& GlyphWindowController::openWindows()
{
    return Shared().openWindows;
}

bool GlyphWindowController::rememberedAutoFontSizeMode()
{
    return Shared().autoFontSizeMode;
}

TSInt64 GlyphWindowController::rememberedPointSize()
{
    return Shared().pointSize;
}

std::vector<std::string> GlyphWindowController::comboBoxItems()
{
    // Index 0 is the automatic entry; showGlyphWindowWithFonts relies on that when it sets
    // comboIndex to 0.
    return {GLocalizedStrings::Get("GlyphSizeAutomatic"), "12", "18", "24", "36", "48", "64", "72", "96", "128", "144"};
}

// ---- Opening and closing ----

void GlyphWindowController::showGlyphWindowWithFonts(const std::vector<std::shared_ptr<GItem>>& items,
                                                     const std::shared_ptr<IGlyphFontCache>& cache)
{
    // Assigned directly, as this only reads the remembered mode and must not count as a change by
    // the user.
    mAutoFontSizeMode = Shared().autoFontSizeMode;
    if (mAutoFontSizeMode)
        mControls.comboIndex = 0;
    if (mView)
        mView->showWindow();
    mControls.loadingShown = true;
    clearGlyphMatrix();

    mFontsArray.clear();
    for (const auto& item : items)
        if (canViewFont(item))
            mFontsArray.push_back(AsFont(item));
    // Must be set before the observers are added, since the first one takes its sender from the
    // cache.
    mCache = cache;
    mNameLookup = std::make_unique<CodepointToName>();
    mKeystrokeLookup = std::make_unique<Keystroke>();
    fillInFontListPopup();
    mCurrentlySelectedCell.reset();
    mPivotCell.reset();

    GNotificationCenter& center = GNotificationCenter::Default();
    // The callbacks hold a weak pointer, so a registered observer or a posted task does not keep
    // the window alive. Each one also checks mClosed, as a closed window can still be referenced
    // elsewhere.
    std::weak_ptr<GlyphWindowController> weak = weak_from_this();
    auto forward = [weak](void (GlyphWindowController::*handler)(const GNotification&))
    {
        return [weak, handler](const GNotification& notification)
        {
            if (TPtr self = weak.lock(); self && !self->mClosed)
                ((*self).*handler)(notification);
        };
    };
    center.AddObserver(this, PreviewActivationManager::kPreviewActivationManager_AsyncActivateCompleted,
                       mCache ? mCache->notificationSender() : nullptr,
                       forward(&GlyphWindowController::asyncActivationCompleted));
    center.AddObserver(this, kFontsDeletedNotification, nullptr, forward(&GlyphWindowController::handleFontsDeleted));
    center.AddObserver(this, PreviewActivationManager::kPreviewActivationManager_AboutToDeactivateFont, nullptr,
                       forward(&GlyphWindowController::previewFontAboutToBeDeactivated));
    center.AddObserver(this, kWorkgroupsReloadedNotification, nullptr,
                       forward(&GlyphWindowController::workgroupsReloaded));
    center.AddObserver(this, kTopRowGlyphsChangedNotification, nullptr,
                       [weak](const GNotification&)
                       {
                           if (TPtr self = weak.lock(); self && !self->mClosed)
                               self->topRowGlyphsChanged();
                       });

    resetSliderMaxBasedOnWindowSize();
    displayInfoForCell(nullptr);
    mRecentRow->initializeMatricies();
    if (const auto main = GMainThread::GetShared())
        main->PostDelayed(10, this,
                          [weak]
                          {
                              if (TPtr self = weak.lock(); self && !self->mClosed)
                                  self->finishOpening();
                          });
    controlsChanged();
}

void GlyphWindowController::finishOpening()
{
    // Displays the first font before the remembered size is applied to it.
    mMatrixLayout->displaySelectedFontInMatrix(true, false);
    const SSharedState& s = Shared();
    if (!s.autoFontSizeMode && s.pointSize > 0)
    {
        mControls.sliderValue =
            std::clamp(static_cast<double>(s.pointSize), mControls.sliderMinimum, mControls.sliderMaximum);
        glyphSizeSliderChanged(mControls.sliderValue);
    }
    // Turned on last, so sizes set while opening stay in this window. In the example above the
    // shared value remains 300 until the user changes the size.
    mObservingSizes = true;
}

void GlyphWindowController::setAutoFontSizeMode(bool on)
{
    mAutoFontSizeMode = on;
    // Remembered for later windows only once opening has finished.
    if (mObservingSizes)
        Shared().autoFontSizeMode = on;
}

void GlyphWindowController::setPointSize(double size)
{
    mPointSize = size;
    if (mObservingSizes)
        Shared().pointSize = static_cast<TSInt64>(size);
}

void GlyphWindowController::performClose()
{
    if (mClosed)
        return;
    // With a view, closing goes through it; without one there is nothing to report back, so the
    // cleanup runs directly.
    if (mView)
        mView->performClose();
    else
        windowWillClose();
}

void GlyphWindowController::windowWillClose()
{
    if (mClosed)
        return;
    // Set before anything else, so a nested call returns at once and callbacks already on their
    // way are ignored.
    mClosed = true;
    // The shared list may hold the last reference. Without this one, the erase at the end could
    // destroy the object while its method is still running.
    TPtr keep = shared_from_this();
    // Needs the view, which is told that the grid has changed, so mView is cleared only further
    // down.
    clearGlyphMatrix();
    mControls.gotoSheetShown = false;
    mControls.unavailableShown = false;
    mControls.loadingShown = false;
    // Observers and delayed tasks go before the fonts are released, so a notification sent during
    // the release does not reach a half-emptied window.
    GNotificationCenter::Default().RemoveObserver(this);
    if (const auto main = GMainThread::GetShared())
        main->CancelDelayed(this);
    releaseEverything();
    mView = nullptr;
    auto& windows = Shared().openWindows;
    windows.erase(std::remove(windows.begin(), windows.end(), keep), windows.end());
}

void GlyphWindowController::releaseEverything()
{
    // Runs once. The destructor calls this again after a normal close, and the fonts must not be
    // given back twice.
    if (mReleased)
        return;
    mReleased = true;
    // Each cell returns the activation it took for itself; the window's own is returned separately
    // by setCurrentNSFont below.
    for (const auto& cell : mTopMatrix.cells())
        cell->setFontForCell(nullptr, nullptr, nullptr);
    for (const auto& cell : mGlyphMatrix.cells())
        cell->setFontForCell(nullptr, nullptr, nullptr);
    mCodePageLookup.reset();
    mUnionBoxLookup = nullptr;
    mNameLookup.reset();
    mKeystrokeLookup.reset();
    mFontsArray.clear();
    mCurrentlySelectedCell.reset();
    mPivotCell.reset();
    mSelectedCodePage.reset();
    // A null proxy adopts nothing and gives up the current font. mCache must still be set at this
    // point, or the font would not be returned.
    setCurrentNSFont(nullptr, mCurrentFontSize, nullptr);
    mObservingSizes = false;
}

GlyphWindowController::~GlyphWindowController()
{
    // Covers a window destroyed without having been closed. After a normal close these calls find
    // nothing left to remove.
    GNotificationCenter::Default().RemoveObserver(this);
    if (const auto main = GMainThread::GetShared())
        main->CancelDelayed(this);
    releaseEverything();
}

void GlyphWindowController::controlsChanged()
{
    if (mView)
        mView->controlsChanged();
}

// ---- Fonts ----

std::shared_ptr<FontProxy> GlyphWindowController::selectedFontProxy() const
{
    // An empty font list has index -1, which must be caught before the cast to size_t.
    if (mControls.fontIndex < 0 || static_cast<size_t>(mControls.fontIndex) >= mFontsArray.size())
        return nullptr;
    return mFontsArray[static_cast<size_t>(mControls.fontIndex)];
}

void GlyphWindowController::fillInFontListPopup()
{
    mControls.fontTitles.clear();
    // The first font is selected. Titles are added in the order of mFontsArray, so an index in the
    // pop-up is also an index into that array.
    mControls.fontIndex = mFontsArray.empty() ? -1 : 0;
    mControls.previousEnabled = false;
    mControls.nextEnabled = mFontsArray.size() >= 2;
    for (const auto& font : mFontsArray)
        mControls.fontTitles.push_back(font->getBestDisplayName());
}

void GlyphWindowController::fontListPopupButtonChanged(size_t index)
{
    if (index >= mFontsArray.size())
        return;
    mControls.fontIndex = static_cast<int>(index);
    mControls.previousEnabled = index != 0;
    mControls.nextEnabled = index == 0 || index + 1 < mFontsArray.size();
    // The name is taken before the display call, which may reset the code page. The page is then
    // looked up again by name, because the new font has its own lookup; if that font lacks the
    // page, the entire font is shown. An empty title leaves the display as it is.
    std::string title = mSelectedCodePage ? mSelectedCodePage->name() : std::string();
    mMatrixLayout->displaySelectedFontInMatrix(true, false);
    selectCodePageWithTitle(title);
    controlsChanged();
}

void GlyphWindowController::previousFontButtonPressed()
{
    // The ends do not wrap around: the first font beeps here, and the last one does so in
    // nextFontButtonPressed.
    if (mControls.fontIndex <= 0)
        GSystemBeep::Beep();
    else
        fontListPopupButtonChanged(static_cast<size_t>(mControls.fontIndex - 1));
}

void GlyphWindowController::nextFontButtonPressed()
{
    if (mControls.fontIndex < 0 || static_cast<size_t>(mControls.fontIndex) + 1 >= mFontsArray.size())
        GSystemBeep::Beep();
    else
        fontListPopupButtonChanged(static_cast<size_t>(mControls.fontIndex + 1));
}

// ---- Code pages ----

void GlyphWindowController::popupCodePageButtonPressed(size_t index)
{
    mCodePages->popupCodePageButtonPressed(index);
}

bool GlyphWindowController::selectCodePageWithTitle(const std::string& title)
{
    return mCodePages->selectCodePageWithTitle(title);
}

void GlyphWindowController::setSelectedCodePage(const CodePages::TPage& page)
{
    mCodePages->setSelectedCodePage(page);
}

// ---- The displayed font ----

DrawableFont::TPtr GlyphWindowController::font(const std::shared_ptr<FontProxy>& proxy, float size)
{
    // The displayed font needs no further activation. The same size returns it as it is, and
    // another size is derived from it, so repeated resizing does not pile up activations in the
    // cache.
    if (proxy && mCurrentFontProxy && proxy->coreAgentID() == mCurrentFontProxy->coreAgentID())
    {
        if (mCurrentFontSize == size)
            return mCurrentFont;
        if (mCurrentFont)
        {
            DrawableFont::TPtr scaled;
            if (mCurrentFont->CreateAtSize(size, scaled) == 0 && scaled)
            {
                // The descriptor's font: the same activation at another size.
                mCurrentFont = scaled;
                mCurrentFontSize = size;
                return scaled;
            }
            // The derivation failed; the current font and its size stay as they were.
            return nullptr;
        }
    }
    if (!proxy || !mCache)
        return nullptr;
    DrawableFont::TPtr drawable;
    TSInt32 result = mCache->activateForPreviewFromFontProxy(proxy, size, &drawable);
    // The font becomes the window's own only when the cache reports it ready. With a pending
    // result the current font stays in place.
    if (result == PreviewActivationManager::kResult_Ready && drawable)
        setCurrentNSFont(drawable, size, proxy);
    return drawable;
}

void GlyphWindowController::setCurrentNSFont(const DrawableFont::TPtr& font, float size,
                                             const std::shared_ptr<FontProxy>& proxy)
{
    mCurrentFont = font;
    mCurrentFontSize = size;
    // The new proxy is retained before the old one is released. When both are the same font, its
    // retain count goes from 1 to 2 and back to 1 and never touches 0.
    if (proxy && mCache)
        mCache->retainGlyphWindowFont(proxy);
    if (mCurrentFontProxy && mCache)
    {
        // Gives back the activation that came with the old font. The caller must therefore have
        // activated the new proxy itself, since this method only retains it.
        mCache->deactivatePreviewFontFromFontProxy(mCurrentFontProxy);
        mCache->releaseGlyphWindowFont(mCurrentFontProxy);
    }
    // Replaced last, as the lines above still need the old proxy.
    mCurrentFontProxy = proxy;
}

void GlyphWindowController::activateAndDisplayCurrentFont(bool resetCodePages, bool justRedraw)
{
    std::shared_ptr<FontProxy> proxy = selectedFontProxy();
    if (!proxy || !mCache)
        return;
    DrawableFont::TPtr drawable;
    TSInt32 result = mCache->activateForPreviewFromFontProxy(proxy, GlyphGridGeometry::kBaseFontSize, &drawable);
    // Kept for asyncActivationCompleted, which may run much later and has to display the font with
    // the flags of this request. They are stored before the direct call below, which reads the
    // same members.
    mResetCodePages = resetCodePages;
    mJustRedraw = justRedraw;
    const bool pending = result == PreviewActivationManager::kResult_Pending ||
                         result == PreviewActivationManager::kResult_BridgePending;
    if (result == PreviewActivationManager::kResult_Ready && drawable)
        setCurrentNSFont(drawable, GlyphGridGeometry::kBaseFontSize, proxy);
    else if (!pending)
    {
        // No activation will arrive (a missing file, a refusal, no font at
        // that size): the window says so instead of loading for ever.
        GNotification notice;
        // The notice names the font but carries no font object, which asyncActivationCompleted
        // takes as a failure. It is handed over directly rather than posted, so other windows do
        // not see it. A ready result without a drawable ends here too.
        notice.name = PreviewActivationManager::kPreviewActivationManager_AsyncActivateCompleted;
        notice.sender = this;
        notice.userInfo = GDictionary::Make();
        notice.userInfo->Set(PreviewActivationManager::kPreviewActivationManager_UserInfo_FontProxyKey,
                             GDictValue::Object(proxy));
        asyncActivationCompleted(notice);
    }
}

void GlyphWindowController::showUnavailable(const std::shared_ptr<FontProxy>& proxy)
{
    mControls.loadingShown = false;
    // The platform is tested first, so a font that is both foreign and missing gets the platform
    // message.
    if (proxy->isOtherPlatformFont())
        mControls.unavailableMessage = GLocalizedStrings::Get("PreviewFontWindowsOnlyText");
    else if (proxy->activationMode() == kActivationMode_missing)
        mControls.unavailableMessage = GLocalizedStrings::Get("PreviewFontMissingText");
    else
        mControls.unavailableMessage = GLocalizedStrings::Get("PreviewFontNotAvailableText");
    mControls.unavailableShown = true;
    controlsChanged();
}

void GlyphWindowController::asyncActivationCompleted(const GNotification& notification)
{
    std::shared_ptr<FontProxy> proxy = FontOf(notification);
    std::shared_ptr<FontProxy> selected = selectedFontProxy();
    // The user may have moved to another font while this one was loading; a late result for the
    // earlier font is ignored.
    if (!proxy || !selected || proxy->coreAgentID() != selected->coreAgentID())
        return;
    const GDictValue* font =
        notification.userInfo
            ? notification.userInfo->Get(PreviewActivationManager::kPreviewActivationManager_UserInfo_NSFontObjKey)
            : nullptr;
    if (font != nullptr)
    {
        // Hides a message left by an earlier failure before the font is drawn.
        mControls.unavailableShown = false;
        // The notification's font is the cache's, unreferenced: ask again
        // so the window holds a reference of its own.
        DrawableFont::TPtr held = this->font(selected, GlyphGridGeometry::kBaseFontSize);
        if (!held)
        {
            showUnavailable(selected);
            return;
        }
        // Uses the flags saved by activateAndDisplayCurrentFont, so the delayed display acts as
        // the original request asked.
        mMatrixLayout->displaySelectedFontInMatrix(mResetCodePages, mJustRedraw);
        controlsChanged();
        return;
    }
    showUnavailable(selected);
}

void GlyphWindowController::clearGlyphMatrix()
{
    mControls.unavailableShown = false;
    mCodePageLookup.reset();
    mUnionBoxLookup = nullptr;
    mSelectedCodePage.reset();
    // Grid cells are about to disappear, so a selection among them is dropped. A selected cell in
    // the top row stays, because that row is not cleared here.
    if (mCurrentlySelectedCell && !mCurrentlySelectedCell->isTopMatrixCell())
        mCurrentlySelectedCell.reset();
    mPivotCell.reset();
    mGlyphMatrix.renewRows(0, 0);
    // With no rows or columns the frame shrinks to zero; the view is told afterwards so that it
    // reads the new size.
    mGlyphMatrix.sizeToCells();
    if (mView)
        mView->gridChanged();
}

// ---- Fonts going away ----

void GlyphWindowController::previewFontAboutToBeDeactivated(const GNotification& notification)
{
    mFontWatcher->previewFontAboutToBeDeactivated(notification);
}

void GlyphWindowController::handleFontsDeleted(const GNotification& notification)
{
    mFontWatcher->handleFontsDeleted(notification);
}

void GlyphWindowController::workgroupsReloaded(const GNotification& notification)
{
    mFontWatcher->workgroupsReloaded(notification);
}

// ---- Copying ----

void GlyphWindowController::copy()
{
    if (!mCurrentlySelectedCell)
    {
        GSystemBeep::Beep();
        return;
    }
    std::shared_ptr<FontProxy> proxy = mCurrentFontProxy;
    // A font that is not active is activated for temporary use first, so the copied text can be
    // shown in it where it is pasted. Fonts in other modes are left alone.
    if (proxy && mHost &&
        (proxy->activationMode() == kActivationMode_inactive ||
         proxy->activationMode() == kActivationMode_inactiveUserPermanent))
        mHost->activateSelectedFonts({proxy}, kActivationMode_userTemporary);
    // A cell without a font has no contents, and the clipboard then keeps what it had.
    if (std::optional<EFontGlyphCell::SPasteboard> contents = mCurrentlySelectedCell->pasteboardContents();
        contents && mView)
        mView->writeToClipboard(*contents);
}

bool GlyphWindowController::validateCopyMenuItem(std::string& title) const
{
    // The title is filled in even when the command is unavailable; the return value alone tells
    // whether a cell is selected.
    title = GLocalizedStrings::Get("Activate Font and Copy Glyph");
    return mCurrentlySelectedCell != nullptr;
}

// ---- Display ----

void GlyphWindowController::resetSliderMaxBasedOnWindowSize()
{
    mMatrixLayout->resetSliderMaxBasedOnWindowSize();
}

void GlyphWindowController::glyphWindowChangedSize()
{
    mMatrixLayout->glyphWindowChangedSize();
}

void GlyphWindowController::glyphSizeSliderChanged(double value)
{
    mMatrixLayout->glyphSizeSliderChanged(value);
}

void GlyphWindowController::glyphSizeComboBoxChanged(int index, double value)
{
    mMatrixLayout->glyphSizeComboBoxChanged(index, value);
}

// ---- Selection ----

void GlyphWindowController::setSelectedCell(const EFontGlyphCell::TPtr& cell)
{
    mSelection->setSelectedCell(cell);
}

bool GlyphWindowController::resetMatrixSelectionForGlyph(TUInt32 glyph)
{
    return mSelection->resetMatrixSelectionForGlyph(glyph);
}

bool GlyphWindowController::resetMatrixSelectionForCodepoint(TUInt32 codepoint, bool justRedraw)
{
    return mSelection->resetMatrixSelectionForCodepoint(codepoint, justRedraw);
}

void GlyphWindowController::handleKeyboardSelection(TUInt32 key)
{
    mSelection->handleKeyboardSelection(key);
}

void GlyphWindowController::insertText(const std::string& text)
{
    mSelection->insertText(text);
}

void GlyphWindowController::openGotoPanel()
{
    mSelection->openGotoPanel();
}

void GlyphWindowController::gotoPanelCancel()
{
    mSelection->gotoPanelCancel();
}

void GlyphWindowController::gotoPanelAction(const std::string& text, bool glyphMode)
{
    mSelection->gotoPanelAction(text, glyphMode);
}

void GlyphWindowController::displayInfoForCell(const EFontGlyphCell* cell)
{
    mSelection->displayInfoForCell(cell);
}

void GlyphWindowController::mouseDownInCell(const EFontGlyphCell::TPtr& cell, bool inTopRow, int clickCount)
{
    mSelection->mouseDownInCell(cell, inTopRow, clickCount);
}

std::string GlyphWindowController::toolTipForCell(const EFontGlyphCell& cell) const
{
    return mSelection->toolTipForCell(cell);
}

std::string GlyphWindowController::codepointText(TUInt32 codepoint)
{
    // The longest result is "U+" with eight hex digits for a full 32-bit value, 10 characters and
    // a terminator, so 16 bytes are enough.
    char text[16];
    // At least four digits are written: 0x41 gives U+0041, 0x1F600 gives U+1F600 and 0x10FFFF
    // gives U+10FFFF.
    if (codepoint < 0x10000)
        std::snprintf(text, sizeof text, "U+%04X", codepoint);
    else if (codepoint < 0x100000)
        std::snprintf(text, sizeof text, "U+%05X", codepoint);
    else
        std::snprintf(text, sizeof text, "U+%06X", codepoint);
    return text;
}

// ---- Recent glyphs ----

void GlyphWindowController::topRowGlyphsChanged()
{
    mRecentRow->topRowGlyphsChanged();
}

const std::vector<EFontGlyphCell::TPtr>& GlyphWindowController::topRowGlyphs()
{
    SSharedState& s = Shared();
    if (s.topRowGlyphs.capacity() == 0)
        s.topRowGlyphs.reserve(6);
    return s.topRowGlyphs;
}

const std::vector<EFontGlyphCell::TPtr>& GlyphWindowController::topRowGlyphsPushFront(
    const EFontGlyphCell::TPtr& record)
{
    auto& list = Shared().topRowGlyphs;
    const std::string id = record->uniqueID();
    // An entry for the same font and glyph is removed first, so pushing it again moves it to the
    // front: A, B, C becomes B, A, C. The same glyph number in another font has another ID and
    // stays.
    auto same = std::find_if(list.begin(), list.end(), [&id](const auto& entry) { return entry->uniqueID() == id; });
    if (same != list.end())
        list.erase(same);
    list.insert(list.begin(), record);
    // The oldest entries are at the back and go first. A dropped record that nobody else holds is
    // destroyed and so returns its font activation.
    while (list.size() > kMaxTopRowGlyphs)
        list.pop_back();
    // Tells the open windows to refresh their rows, including the one that made the change.
    GNotification notice;
    notice.name = kTopRowGlyphsChangedNotification;
    notice.sender = &Shared();
    GNotificationCenter::Default().Post(notice);
    return Shared().topRowGlyphs;
}

void GlyphWindowController::topRowGlyphsRemoveGlyphWithID(const std::string& uniqueID)
{
    // Unlike topRowGlyphsPushFront this posts no notification, so the caller has to see to it that
    // the rows are refreshed. One removal is enough because pushing keeps the IDs unique.
    auto& list = Shared().topRowGlyphs;
    auto same = std::find_if(list.begin(), list.end(),
                             [&uniqueID](const auto& entry) { return entry->uniqueID() == uniqueID; });
    if (same != list.end())
        list.erase(same);
}

void GlyphWindowController::glyphDoubleClicked(bool fromGrid)
{
    // A double click in the grid takes the grid's selected cell; otherwise the window's current
    // selection is used, which may lie in the top row.
    EFontGlyphCell::TPtr cell = fromGrid ? mGlyphMatrix.selectedCell() : mCurrentlySelectedCell;
    if (!cell || mGlyphsInFont.empty())
        return;
    // A separate record is made because grid cells are reused for other glyphs, while this one
    // stays in the list shared by the windows. It has no controller, so it does not depend on this
    // window staying open.
    auto record = std::make_shared<EFontGlyphCell>();
    record->setGlyphForCell(cell->glyphForCell());
    record->setCodepointForCell(cell->codepointForCell());
    record->setIsTopMatrixCell(true);
    record->setTag(cell->tag());
    // For a glyph without a codepoint, the one valid for the current code page is stored now.
    // layoutCodepoint reads it back later, when another page may be selected or the window may be
    // gone.
    if (cell->codepointForCell() == 0 && mCodePageLookup)
        record->setDrawingCodepointForTopMatrixCell(mCodePageLookup->validCodepointForSelectedCodepage());
    // The font is sized for this glyph in a top-row cell, not taken at the size shown in the grid.
    // If there is none, the list is left unchanged.
    DrawableFont::TPtr rowFont = mMatrixLayout->sizeFontForGlyph(cell->glyphForCell(), mTopMatrix.cellSize());
    if (!rowFont)
        return;
    // The record takes an activation of its own here and keeps it after the window closes, until
    // it leaves the list and is destroyed. This precedes the push because uniqueID includes the
    // font's ID; without the proxy each record would count as font 0.
    record->setFontForCell(rowFont, mCurrentFontProxy, mCache);
    topRowGlyphsPushFront(record);
}
