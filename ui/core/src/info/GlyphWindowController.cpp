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
#include "LibraryProxies.h"
#include "PreviewActivationManager.h"
#include "StringUtils.h"

namespace
{
const char* const kLogId = "GlyphWindowController";
constexpr TSInt32 kActivationMode_inactive = 0;
constexpr TSInt32 kActivationMode_userTemporary = 3;
constexpr TSInt32 kActivationMode_missing = 7;
constexpr TSInt32 kActivationMode_inactiveUserPermanent = 8;

struct SSharedState
{
    std::vector<GlyphWindowController::TPtr> openWindows;
    std::vector<EFontGlyphCell::TPtr> topRowGlyphs;
    bool autoFontSizeMode = true;
    TSInt64 pointSize = 0;
    // The localised formats, fetched once.
    bool formatsFetched = false;
    std::string entireFont, nameFormat, codePointFormat, glyphIDFormat, codePageFormat, glyphNameFormat,
        keystrokeFormat;
};

SSharedState& Shared()
{
    static SSharedState state;
    return state;
}

const SSharedState& Formats()
{
    SSharedState& s = Shared();
    if (!s.formatsFetched)
    {
        s.entireFont = GLocalizedStrings::Get("EntireFontCodePage");
        s.nameFormat = GLocalizedStrings::Get("SelectedGlyphNameFormat");
        s.codePointFormat = GLocalizedStrings::Get("CodePointTooltip");
        s.glyphIDFormat = GLocalizedStrings::Get("GlyphIDTooltip");
        s.codePageFormat = GLocalizedStrings::Get("CodePageTooltip");
        s.glyphNameFormat = GLocalizedStrings::Get("GlyphNameTooltip");
        s.keystrokeFormat = GLocalizedStrings::Get("KeystrokeTooltip");
        s.formatsFetched = true;
    }
    return s;
}

std::string Format(const std::string& format, const std::string& argument)
{
    return StringUtils::stringWithFormat(format, {argument});
}

// NSString's intValue: leading white space, a sign, the leading digits.
TUInt32 LeadingDecimal(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    unsigned long long value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i)
        value = std::min<unsigned long long>(value * 10 + (text[i] - '0'), 0xFFFFFFFFull);
    return negative ? 0 : static_cast<TUInt32>(value);
}

// A hexadecimal scan: leading white space, an optional "0x", the digits.
TUInt32 LeadingHex(const std::string& text)
{
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X'))
        i += 2;
    unsigned long long value = 0;
    for (; i < text.size() && std::isxdigit(static_cast<unsigned char>(text[i])); ++i)
    {
        char c = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i])));
        value = std::min<unsigned long long>(value * 16 + (c <= '9' ? c - '0' : c - 'a' + 10), 0xFFFFFFFFull);
    }
    return static_cast<TUInt32>(value);
}

std::shared_ptr<FontProxy> AsFont(const std::shared_ptr<GItem>& item)
{
    return item && item->kind() == GItem::kItem_FontProxy ? std::static_pointer_cast<FontProxy>(item) : nullptr;
}

std::shared_ptr<FontProxy> FontOf(const GNotification& notification)
{
    const GDictValue* value =
        notification.userInfo
            ? notification.userInfo->Get(PreviewActivationManager::kPreviewActivationManager_UserInfo_FontProxyKey)
            : nullptr;
    if (value == nullptr)
        return nullptr;
    if (const auto* font = value->GetObjectAs<std::shared_ptr<FontProxy>>())
        return *font;
    if (const auto* item = value->GetObjectAs<std::shared_ptr<GItem>>())
        return AsFont(*item);
    return nullptr;
}
}  // namespace

const char* const GlyphWindowController::kTopRowGlyphsChangedNotification =
    "GlyphWindowControllerNotification_TopRowGlyphsChanged";
const char* const GlyphWindowController::kFontsDeletedNotification = "Notification_FontsDeleted";
const char* const GlyphWindowController::kWorkgroupsReloadedNotification = "Notification_WorkgroupsReloaded";

// ---- Class operations ----

GlyphWindowController::TPtr GlyphWindowController::controller(IGlyphWindowView* view,
                                                              const std::shared_ptr<IGlyphWindowHost>& host)
{
    TPtr controller(new GlyphWindowController(view, host));
    Shared().openWindows.push_back(controller);
    return controller;
}

GlyphWindowController::GlyphWindowController(IGlyphWindowView* view, const std::shared_ptr<IGlyphWindowHost>& host)
    : mView(view), mHost(host)
{
    mPrototype = std::make_shared<EFontGlyphCell>();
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
    return font && font->activationMode() != kActivationMode_missing && !font->isOtherPlatformFont();
}

void GlyphWindowController::closeAllGlyphWindows()
{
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
        for (const auto& cell : window->mTopMatrix.cells())
            cell->prepareToBeDeallocated();
        for (const auto& cell : window->mGlyphMatrix.cells())
            cell->prepareToBeDeallocated();
        window->performClose();
    }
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
    return {GLocalizedStrings::Get("GlyphSizeAutomatic"), "12", "18", "24", "36", "48", "64", "72", "96", "128", "144"};
}

// ---- Opening and closing ----

void GlyphWindowController::showGlyphWindowWithFonts(const std::vector<std::shared_ptr<GItem>>& items,
                                                     const std::shared_ptr<IGlyphFontCache>& cache)
{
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
    mCache = cache;
    mNameLookup = std::make_unique<CodepointToName>();
    mKeystrokeLookup = std::make_unique<Keystroke>();
    fillInFontListPopup();
    mCurrentlySelectedCell.reset();
    mPivotCell.reset();

    GNotificationCenter& center = GNotificationCenter::Default();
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
    initializeMatricies();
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
    displaySelectedFontInMatrix(true, false);
    const SSharedState& s = Shared();
    if (!s.autoFontSizeMode && s.pointSize > 0)
    {
        mControls.sliderValue =
            std::clamp(static_cast<double>(s.pointSize), mControls.sliderMinimum, mControls.sliderMaximum);
        glyphSizeSliderChanged(mControls.sliderValue);
    }
    mObservingSizes = true;
}

void GlyphWindowController::setAutoFontSizeMode(bool on)
{
    mAutoFontSizeMode = on;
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
    if (mView)
        mView->performClose();
    else
        windowWillClose();
}

void GlyphWindowController::windowWillClose()
{
    if (mClosed)
        return;
    mClosed = true;
    TPtr keep = shared_from_this();
    clearGlyphMatrix();
    mControls.gotoSheetShown = false;
    mControls.unavailableShown = false;
    mControls.loadingShown = false;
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
    if (mReleased)
        return;
    mReleased = true;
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
    setCurrentNSFont(nullptr, mCurrentFontSize, nullptr);
    mObservingSizes = false;
}

GlyphWindowController::~GlyphWindowController()
{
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
    if (mControls.fontIndex < 0 || static_cast<size_t>(mControls.fontIndex) >= mFontsArray.size())
        return nullptr;
    return mFontsArray[static_cast<size_t>(mControls.fontIndex)];
}

void GlyphWindowController::fillInFontListPopup()
{
    mControls.fontTitles.clear();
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
    std::string title = mSelectedCodePage ? mSelectedCodePage->name() : std::string();
    displaySelectedFontInMatrix(true, false);
    selectCodePageWithTitle(title);
    controlsChanged();
}

void GlyphWindowController::previousFontButtonPressed()
{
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

void GlyphWindowController::fillInCodePagePopup()
{
    if (mGlyphsInFont.empty())
    {
        mControls.sizeAndPageControlsEnabled = false;
        return;
    }
    mControls.sizeAndPageControlsEnabled = true;
    mControls.codePageTitles = {Formats().entireFont};
    std::vector<std::string> names;
    if (mCodePageLookup)
        for (const auto& [name, page] : mCodePageLookup->codePagesWithGlyphs())
            if (page && !page->glyphs().empty())
                names.push_back(name);
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b)
              {
                  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                                      [](char x, char y) {
                                                          return std::tolower(static_cast<unsigned char>(x)) <
                                                                 std::tolower(static_cast<unsigned char>(y));
                                                      });
              });
    mControls.codePageTitles.insert(mControls.codePageTitles.end(), names.begin(), names.end());
    mControls.codePageIndex = 0;
}

void GlyphWindowController::popupCodePageButtonPressed(size_t index)
{
    CodePages::TPage page;
    if (index < mControls.codePageTitles.size())
    {
        mControls.codePageIndex = static_cast<int>(index);
        if (index != 0 && mCodePageLookup)
        {
            const auto& pages = mCodePageLookup->codePagesWithGlyphs();
            auto found = pages.find(mControls.codePageTitles[index]);
            if (found != pages.end())
                page = found->second;
        }
    }
    setSelectedCodePage(page);
    displaySelectedFontInMatrix(false, true);
    controlsChanged();
}

bool GlyphWindowController::selectCodePageWithTitle(const std::string& title)
{
    if (title.empty())
        return false;
    auto found = std::find(mControls.codePageTitles.begin(), mControls.codePageTitles.end(), title);
    bool ok = found != mControls.codePageTitles.end();
    popupCodePageButtonPressed(ok ? static_cast<size_t>(found - mControls.codePageTitles.begin()) : 0);
    return ok;
}

void GlyphWindowController::setSelectedCodePage(const CodePages::TPage& page)
{
    mSelectedCodePage = page;
    if (mCodePageLookup)
    {
        mCodePageLookup->setSelectedCodePage(page);
        mGlyphsInFont = mCodePageLookup->glyphsInSelectedCodePage();
    }
    else
        mGlyphsInFont.clear();
    bool keeps = !page || page->codepointIsInRange(mSelectedCodepoint);
    resetMatrixSelectionForCodepoint(keeps ? mSelectedCodepoint : 0, false);
}

void GlyphWindowController::recalculateCodePageLookupUsingFont(const DrawableFont::TPtr& font,
                                                               const std::shared_ptr<FontProxy>& proxy)
{
    if (mCodePageLookup && mCodePageLookup->font() == font)
        return;
    mCodePageLookup = std::make_unique<CodePages>(font, proxy, mSelectedCodePage);
    mUnionBoxLookup = nullptr;
    mGlyphsInFont = mCodePageLookup->glyphsInSelectedCodePage();
}

// ---- The displayed font ----

DrawableFont::TPtr GlyphWindowController::font(const std::shared_ptr<FontProxy>& proxy, float size)
{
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
            return nullptr;
        }
    }
    if (!proxy || !mCache)
        return nullptr;
    DrawableFont::TPtr drawable;
    TSInt32 result = mCache->activateForPreviewFromFontProxy(proxy, size, &drawable);
    if (result == PreviewActivationManager::kResult_Ready && drawable)
        setCurrentNSFont(drawable, size, proxy);
    return drawable;
}

void GlyphWindowController::setCurrentNSFont(const DrawableFont::TPtr& font, float size,
                                             const std::shared_ptr<FontProxy>& proxy)
{
    mCurrentFont = font;
    mCurrentFontSize = size;
    if (proxy && mCache)
        mCache->retainGlyphWindowFont(proxy);
    if (mCurrentFontProxy && mCache)
    {
        mCache->deactivatePreviewFontFromFontProxy(mCurrentFontProxy);
        mCache->releaseGlyphWindowFont(mCurrentFontProxy);
    }
    mCurrentFontProxy = proxy;
}

void GlyphWindowController::activateAndDisplayCurrentFont(bool resetCodePages, bool justRedraw)
{
    std::shared_ptr<FontProxy> proxy = selectedFontProxy();
    if (!proxy || !mCache)
        return;
    DrawableFont::TPtr drawable;
    TSInt32 result = mCache->activateForPreviewFromFontProxy(proxy, GlyphGridGeometry::kBaseFontSize, &drawable);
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
    if (!proxy || !selected || proxy->coreAgentID() != selected->coreAgentID())
        return;
    const GDictValue* font =
        notification.userInfo
            ? notification.userInfo->Get(PreviewActivationManager::kPreviewActivationManager_UserInfo_NSFontObjKey)
            : nullptr;
    if (font != nullptr)
    {
        mControls.unavailableShown = false;
        // The notification's font is the cache's, unreferenced: ask again
        // so the window holds a reference of its own.
        DrawableFont::TPtr held = this->font(selected, GlyphGridGeometry::kBaseFontSize);
        if (!held)
        {
            showUnavailable(selected);
            return;
        }
        displaySelectedFontInMatrix(mResetCodePages, mJustRedraw);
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
    if (mCurrentlySelectedCell && !mCurrentlySelectedCell->isTopMatrixCell())
        mCurrentlySelectedCell.reset();
    mPivotCell.reset();
    mGlyphMatrix.renewRows(0, 0);
    mGlyphMatrix.sizeToCells();
    if (mView)
        mView->gridChanged();
}

// ---- Fonts going away ----

void GlyphWindowController::handleFontDeath(const std::shared_ptr<FontProxy>& proxy)
{
    if (!proxy || proxy->coreAgentID() == 0)
        return;
    const TUInt32 id = proxy->coreAgentID();
    bool found = false;
    std::vector<std::string> ids;
    for (const auto& cell : mTopMatrix.cells())
        if (cell->fontForCell() && cell->coreAgentID() == id)
            ids.push_back(cell->uniqueID());
    for (const std::string& unique : ids)
    {
        topRowGlyphsRemoveGlyphWithID(unique);
        found = true;
    }
    if (found)
    {
        performClose();
        return;
    }
    for (const auto& cell : mGlyphMatrix.cells())
        if (cell->fontForCell() && cell->coreAgentID() == id)
        {
            cell->setFontForCell(nullptr, nullptr, nullptr);
            found = true;
        }
    if (found)
    {
        performClose();
        return;
    }
    if (mCurrentlySelectedCell && mCurrentlySelectedCell->coreAgentID() == id)
    {
        setSelectedCell(nullptr);
        setCurrentNSFont(nullptr, mCurrentFontSize, nullptr);
        performClose();
    }
}

void GlyphWindowController::previewFontAboutToBeDeactivated(const GNotification& notification)
{
    if (std::shared_ptr<FontProxy> proxy = FontOf(notification))
        handleFontDeath(proxy);
}

void GlyphWindowController::handleFontsDeleted(const GNotification& notification)
{
    const GDictValue* ids = notification.userInfo
                                ? notification.userInfo->Get(PreviewActivationManager::kFontsDeletedNotificationKey)
                                : nullptr;
    if (ids == nullptr || ids->GetArray() == nullptr)
        return;
    for (const GDictValue& value : *ids->GetArray())
    {
        if (mClosed)
            return;
        const TUInt32 id = value.GetUInt32();
        auto byID = [id](const EFontGlyphCell::TPtr& cell) { return cell->coreAgentID() == id; };
        const auto& row = mTopMatrix.cells();
        auto inRow = std::find_if(row.begin(), row.end(), byID);
        if (inRow != row.end())
        {
            if (std::shared_ptr<FontProxy> proxy = (*inRow)->fontProxy())
                handleFontDeath(proxy);
            continue;
        }
        const auto& grid = mGlyphMatrix.cells();
        auto inGrid = std::find_if(grid.begin(), grid.end(), byID);
        if (inGrid != grid.end())
            if (std::shared_ptr<FontProxy> proxy = (*inGrid)->fontProxy())
                handleFontDeath(proxy);
    }
}

void GlyphWindowController::workgroupsReloaded(const GNotification& notification)
{
    if (!mCurrentFontProxy || !mHost)
        return;
    std::optional<std::vector<TUInt32>> memberships = mHost->workgroupIDsOfFont(mCurrentFontProxy->coreAgentID());
    if (!memberships)
    {
        // A failed query says nothing about the font's libraries.
        GLogger::GetSharedInstance().LogError(kLogId, "library membership of font %u unknown; the window stays",
                                              mCurrentFontProxy->coreAgentID());
        return;
    }
    std::set<TUInt32> loaded;
    const GDictValue* libraries =
        notification.userInfo ? notification.userInfo->Get("Notification_WorkgroupsKey") : nullptr;
    if (libraries != nullptr && libraries->GetArray() != nullptr)
        for (const GDictValue& value : *libraries->GetArray())
            if (const auto* item = value.GetObjectAs<std::shared_ptr<GItem>>();
                item && *item && (*item)->kind() == GItem::kItem_WorkgroupProxy)
                loaded.insert(std::static_pointer_cast<WorkgroupProxy>(*item)->workgroupID());
    for (TUInt32 id : *memberships)
        if (loaded.count(id) != 0)
            return;
    performClose();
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
    if (proxy && mHost &&
        (proxy->activationMode() == kActivationMode_inactive ||
         proxy->activationMode() == kActivationMode_inactiveUserPermanent))
        mHost->activateSelectedFonts({proxy}, kActivationMode_userTemporary);
    if (std::optional<EFontGlyphCell::SPasteboard> contents = mCurrentlySelectedCell->pasteboardContents();
        contents && mView)
        mView->writeToClipboard(*contents);
}

bool GlyphWindowController::validateCopyMenuItem(std::string& title) const
{
    title = GLocalizedStrings::Get("Activate Font and Copy Glyph");
    return mCurrentlySelectedCell != nullptr;
}

// ---- Display ----

void GlyphWindowController::displaySelectedFontInMatrix(bool resetCodePages, bool justRedraw)
{
    if (mClosed)
        return;
    std::shared_ptr<FontProxy> proxy = selectedFontProxy();
    DrawableFont::TPtr base = font(proxy, GlyphGridGeometry::kBaseFontSize);
    if (!base)
    {
        clearGlyphMatrix();
        mGlyphsInFont.clear();
        fillInCodePagePopup();
        activateAndDisplayCurrentFont(resetCodePages, justRedraw);
        controlsChanged();
        return;
    }
    const SPreviewRect clip = mView ? mView->visibleRect() : SPreviewRect{0, 0, 500, 400};
    const SPreviewSize spacing = mGlyphMatrix.intercellSpacing();
    if (!justRedraw || mGlyphsInFont.empty())
        recalculateCodePageLookupUsingFont(base, proxy);
    if (resetCodePages || (!mGlyphsInFont.empty() && !mControls.sizeAndPageControlsEnabled))
        fillInCodePagePopup();

    DrawableFont::TPtr display;
    if (mAutoFontSizeMode)
    {
        display = sizeFontForGlyph(0, SPreviewSize{GlyphGridGeometry::kAutomaticBox, GlyphGridGeometry::kAutomaticBox});
        if (display)
            mControls.sliderValue = std::floor(display->GetPointSize());
    }
    else
    {
        display = font(proxy, static_cast<float>(mControls.sliderValue));
        mControls.comboText = std::to_string(static_cast<int>(mControls.sliderValue));
    }
    mControls.unavailableShown = false;
    mControls.loadingShown = false;
    if (!display || mGlyphsInFont.empty())
    {
        controlsChanged();
        return;
    }

    const SPreviewRect box = unionBoxForFont(display);
    const SPreviewSize cell = GlyphGridGeometry::cellSizeForBox(box, display->GetPointSize());
    mGlyphMatrix.setCellSize(cell);
    const size_t columns = GlyphGridGeometry::columnsForWidth(clip.width, spacing.width, cell.width);
    const size_t rows = GlyphGridGeometry::rowsForCount(mGlyphsInFont.size(), columns);
    mGlyphMatrix.renewRows(rows, columns);
    size_t k = 0;
    const auto& cells = mGlyphMatrix.cells();
    for (TUInt32 glyph : mGlyphsInFont)
    {
        const auto& target = cells[k++];
        target->setTag(glyph);
        target->setGlyphForCell(glyph);
        target->setCodepointForCell(mCodePageLookup->codepointForGlyph(glyph));
        target->setFontForCell(display, proxy, mCache);
    }
    for (; k < cells.size(); ++k)
        cells[k]->clear();
    mGlyphMatrix.setFrame(SPreviewRect{clip.x, 0, clip.width, rows * (cell.height + spacing.height)});
    resetMatrixSelectionForCodepoint(mSelectedCodepoint, justRedraw);
    if (mView)
        mView->gridChanged();
    controlsChanged();
}

DrawableFont::TPtr GlyphWindowController::sizeFontForGlyph(TUInt32 glyph, SPreviewSize max)
{
    std::shared_ptr<FontProxy> proxy = selectedFontProxy();
    DrawableFont::TPtr base = font(proxy, GlyphGridGeometry::kBaseFontSize);
    if (!base)
        return nullptr;
    SPreviewRect box;
    if (mCodePageLookup)
        box = glyph == 0 ? unionBoxForFont(base) : mCodePageLookup->boundingRectForFont(base, glyph);
    float size = GlyphGridGeometry::automaticSize(box, static_cast<float>(max.width), static_cast<float>(max.height));
    size = std::clamp(size, std::floor(static_cast<float>(mControls.sliderMinimum)),
                      std::floor(static_cast<float>(mControls.sliderMaximum)));
    return font(proxy, size);
}

SPreviewRect GlyphWindowController::unionBoxForFont(const DrawableFont::TPtr& font)
{
    if (!mCodePageLookup || !font || font->GetPointSize() <= 0)
        return SPreviewRect{};
    const double toBase = GlyphGridGeometry::kBaseFontSize / font->GetPointSize();
    if (mUnionBoxLookup != mCodePageLookup.get())
    {
        // Outlines scale linearly, so one walk over the glyphs serves every
        // size. The walk is over the lookup's own font, whose boxes its setup
        // has already loaded (a CJK face has 65,000 of them).
        const DrawableFont::TPtr& own = mCodePageLookup->font();
        const DrawableFont::TPtr& walked = own && own->GetPointSize() > 0 ? own : font;
        const double walkedToBase = GlyphGridGeometry::kBaseFontSize / walked->GetPointSize();
        const SPreviewRect box = mCodePageLookup->boundingRectForFont(walked, 0);
        mUnionBoxAtBase = SPreviewRect{box.x * walkedToBase, box.y * walkedToBase, box.width * walkedToBase,
                                       box.height * walkedToBase};
        mUnionBoxLookup = mCodePageLookup.get();
    }
    const double scale = 1 / toBase;
    return SPreviewRect{mUnionBoxAtBase.x * scale, mUnionBoxAtBase.y * scale, mUnionBoxAtBase.width * scale,
                        mUnionBoxAtBase.height * scale};
}

void GlyphWindowController::resetSliderMaxBasedOnWindowSize()
{
    const SPreviewRect clip = mView ? mView->visibleRect() : SPreviewRect{0, 0, 500, 400};
    const SPreviewSize spacing = mGlyphMatrix.intercellSpacing();
    const double width = clip.width + spacing.width;
    const double height = clip.height + spacing.height;
    float size = GlyphGridGeometry::kSliderSearchStart;
    const float minimum = static_cast<float>(mControls.sliderMinimum);
    DrawableFont::TPtr probe = font(selectedFontProxy(), size);
    if (!probe)
        return;
    while (size > minimum)
    {
        SPreviewRect box = probe->GetBoundingRectForFont();
        float next = size;
        if (box.width > width)
            next = std::floor(size * static_cast<float>(width / box.width));
        else if (box.height > height)
            next = std::floor(size * static_cast<float>(height / box.height));
        else
            break;
        // The search ends at the slider's minimum: a window smaller than the
        // font's box at every size would otherwise never stop.
        size = std::max(next < size ? next : size - 1, minimum);
        probe = font(selectedFontProxy(), size);
        if (!probe)
            break;
    }
    mControls.sliderMaximum = size;
    mControls.sliderValue = std::min(mControls.sliderValue, mControls.sliderMaximum);
}

void GlyphWindowController::glyphWindowChangedSize()
{
    resetSliderMaxBasedOnWindowSize();
    displaySelectedFontInMatrix(false, true);
}

void GlyphWindowController::glyphSizeSliderChanged(double value)
{
    if (mGlyphMatrix.numberOfRows() == 0 || mGlyphMatrix.numberOfColumns() == 0)
        return;
    mControls.sliderValue = std::clamp(value, mControls.sliderMinimum, mControls.sliderMaximum);
    setAutoFontSizeMode(false);
    mControls.comboIndex = -1;
    const SPreviewRect visible = mView ? mView->visibleRect() : SPreviewRect{0, 0, 500, 400};
    if (mCurrentlySelectedCell && !mCurrentlySelectedCell->isTopMatrixCell())
        mPivotCell = mCurrentlySelectedCell;
    else if (mPivotCell)
    {
        size_t row = 0, column = 0;
        if (!mGlyphMatrix.getRowColumnOfCell(mPivotCell.get(), row, column))
            mPivotCell.reset();
        else
        {
            SPreviewRect frame = mGlyphMatrix.cellFrameAtRow(row, column);
            if (visible.y > frame.MaxY() || frame.y > visible.MaxY())
                mPivotCell.reset();
        }
    }
    if (!mPivotCell)
    {
        // The probe stops at the visible area's bottom: below the last row
        // no cell would ever be hit.
        for (double y = visible.y; y <= visible.MaxY(); y += 1)
        {
            size_t row = 0, column = 0;
            if (mGlyphMatrix.getRowColumnForPoint(visible.x, y, row, column))
            {
                mPivotCell = mGlyphMatrix.cellAtRow(row, column);
                break;
            }
        }
    }
    mControls.comboText = std::to_string(static_cast<int>(mControls.sliderValue));
    displaySelectedFontInMatrix(false, true);
    size_t row = 0, column = 0;
    if (mPivotCell && mView && mGlyphMatrix.getRowColumnOfCell(mPivotCell.get(), row, column))
        mView->scrollCellToVisible(row, column);
}

void GlyphWindowController::glyphSizeComboBoxChanged(int index, double value)
{
    if (index != 0)
    {
        setAutoFontSizeMode(false);
        mControls.comboIndex = index;
        mControls.sliderValue = std::clamp(std::floor(value), mControls.sliderMinimum, mControls.sliderMaximum);
    }
    else
    {
        setAutoFontSizeMode(true);
        mControls.comboIndex = 0;
    }
    displaySelectedFontInMatrix(false, true);
}

// ---- Selection ----

void GlyphWindowController::setSelectedCell(const EFontGlyphCell::TPtr& cell)
{
    if (cell && mCurrentlySelectedCell && cell->isTopMatrixCell() && !mCurrentlySelectedCell->isTopMatrixCell())
        return;
    if (mCurrentlySelectedCell)
        mCurrentlySelectedCell->setIsSelected(false);
    mCurrentlySelectedCell = cell;
    size_t row = 0, column = 0;
    if (cell)
    {
        cell->setIsSelected(true);
        mSelectedCodepoint = cell->codepointForCell();
        if (!mGlyphMatrix.getRowColumnOfCell(cell.get(), row, column))
            row = column = 0;
    }
    mGlyphMatrix.setSelectedCell(cell && !cell->isTopMatrixCell() ? cell : nullptr);
    if (mView)
    {
        if (mGlyphMatrix.numberOfRows() != 0)
            mView->scrollCellToVisible(row, column);
        mView->gridChanged();
    }
    displayInfoForCell(cell.get());
    saveMatrixSelection();
    controlsChanged();
}

void GlyphWindowController::saveMatrixSelection()
{
    if (mCurrentlySelectedCell && !mGlyphsInFont.empty())
        mSelectedCodepoint = mCurrentlySelectedCell->codepointForCell();
}

bool GlyphWindowController::resetMatrixSelectionForGlyph(TUInt32 glyph)
{
    EFontGlyphCell::TPtr cell = glyph != 0 ? mGlyphMatrix.cellWithTag(glyph) : nullptr;
    setSelectedCell(cell);
    return cell != nullptr;
}

bool GlyphWindowController::resetMatrixSelectionForCodepoint(TUInt32 codepoint, bool justRedraw)
{
    if (codepoint == 0)
        return resetMatrixSelectionForGlyph(0);
    if (!justRedraw && mSelectedCodePage)
    {
        CodePages::TPage page = CodePages::codePageForCodePoint(codepoint);
        if (page && page->name() != mSelectedCodePage->name())
        {
            std::string previous = mSelectedCodePage->name();
            // The switch displays again and restores the selection itself;
            // the code point must survive it.
            mSelectedCodepoint = codepoint;
            if (!selectCodePageWithTitle(page->name()))
            {
                selectCodePageWithTitle(previous);
                resetMatrixSelectionForGlyph(0);
                return false;
            }
        }
    }
    if (!mCodePageLookup)
        return resetMatrixSelectionForGlyph(0);
    TUInt32 glyph = mCodePageLookup->glyphForCodepoint(codepoint);
    if (mCodePageLookup->codepointForGlyph(glyph) != codepoint)
        glyph = 0;
    return resetMatrixSelectionForGlyph(glyph);
}

void GlyphWindowController::handleKeyboardSelection(TUInt32 key)
{
    size_t row = 0, column = 0;
    bool selected =
        mCurrentlySelectedCell && mGlyphMatrix.getRowColumnOfCell(mCurrentlySelectedCell.get(), row, column);
    switch (key)
    {
        case kKey_UpArrow:
        case kKey_DownArrow:
        case kKey_LeftArrow:
        case kKey_RightArrow:
        {
            if (!selected)
            {
                // Nothing to move from: the first cell.
                if (EFontGlyphCell::TPtr first = mGlyphMatrix.cellAtRow(0, 0); first && first->glyphForCell() != 0)
                    setSelectedCell(first);
                return;
            }
            long r = static_cast<long>(row), c = static_cast<long>(column);
            if (key == kKey_UpArrow)
                --r;
            else if (key == kKey_DownArrow)
                ++r;
            else if (key == kKey_LeftArrow)
                --c;
            else
                ++c;
            if (r < 0 || c < 0)
                return;
            EFontGlyphCell::TPtr next = mGlyphMatrix.cellAtRow(static_cast<size_t>(r), static_cast<size_t>(c));
            if (next)
                setSelectedCell(next);
            return;
        }
        case kKey_Return:
            if (mCurrentlySelectedCell)
                glyphDoubleClicked(false);
            return;
        case kKey_Home:
            if (mView && mGlyphMatrix.numberOfRows() != 0)
                mView->scrollCellToVisible(0, 0);
            return;
        case kKey_End:
            if (mView && mGlyphMatrix.numberOfRows() != 0)
                mView->scrollCellToVisible(mGlyphMatrix.numberOfRows() - 1, 0);
            return;
        case kKey_PageUp:
        case kKey_PageDown:
            if (mView)
                mView->scrollPage(key == kKey_PageUp);
            return;
        default:
            return;
    }
}

void GlyphWindowController::insertText(const std::string& text)
{
    if (text.empty())
        return;
    const std::u32string decoded = PreviewAttributedString::FromUTF8(text).string();
    if (decoded.empty())
        return;
    // The first UTF-16 unit: a character beyond the BMP gives its high
    // surrogate, which selects nothing.
    TUInt32 c = decoded[0];
    TUInt32 unit = c > 0xFFFF ? 0xD800 + ((c - 0x10000) >> 10) : c;
    resetMatrixSelectionForCodepoint(unit, false);
}

void GlyphWindowController::openGotoPanel()
{
    mControls.gotoSheetShown = true;
    if (mView)
        mView->showGotoSheet();
}

void GlyphWindowController::gotoPanelCancel()
{
    mControls.gotoSheetShown = false;
    if (mView)
        mView->endGotoSheet();
}

void GlyphWindowController::gotoPanelAction(const std::string& text, bool glyphMode)
{
    TUInt32 value = LeadingDecimal(text);
    if (!glyphMode)
    {
        if (value == 0 && !text.empty() && text != "0")
        {
            std::string rest = text;
            if (rest.size() >= 2 && (rest.compare(0, 2, "U+") == 0 || rest.compare(0, 2, "u+") == 0))
                rest = rest.substr(2);
            value = LeadingHex(rest);
        }
        resetMatrixSelectionForCodepoint(value, false);
    }
    else
    {
        if (!selectCodePageWithTitle(Formats().entireFont))
        {
            GSystemBeep::Beep();
            return;
        }
        resetMatrixSelectionForGlyph(value);
    }
    if (mCurrentlySelectedCell)
        gotoPanelCancel();
    else
        GSystemBeep::Beep();
}

std::string GlyphWindowController::codepointText(TUInt32 codepoint)
{
    char text[16];
    if (codepoint < 0x10000)
        std::snprintf(text, sizeof text, "U+%04X", codepoint);
    else if (codepoint < 0x100000)
        std::snprintf(text, sizeof text, "U+%05X", codepoint);
    else
        std::snprintf(text, sizeof text, "U+%06X", codepoint);
    return text;
}

void GlyphWindowController::displayInfoForCell(const EFontGlyphCell* cell)
{
    const SSharedState& formats = Formats();
    std::string name, codepoint, glyph;
    if (cell)
    {
        if (cell->codepointForCell() != 0)
        {
            if (mNameLookup)
                name = mNameLookup->nameGivenCodePoint(cell->codepointForCell());
            codepoint = codepointText(cell->codepointForCell());
        }
        if (cell->glyphForCell() != 0)
            glyph = std::to_string(cell->glyphForCell());
    }
    mControls.glyphName = Format(formats.nameFormat, name);
    mControls.codepointText = Format(formats.codePointFormat, codepoint);
    mControls.glyphIDText = Format(formats.glyphIDFormat, glyph);
    mControls.totalGlyphs = std::to_string(mGlyphsInFont.size());
}

void GlyphWindowController::mouseDownInCell(const EFontGlyphCell::TPtr& cell, bool inTopRow, int clickCount)
{
    if (!cell)
        return;
    if (cell->glyphWindowController() == this)
    {
        if (cell->isTopMatrixCell())
        {
            if (cell->codepointForCell() != 0)
                resetMatrixSelectionForCodepoint(cell->codepointForCell(), false);
            else if (mCodePageLookup && mCodePageLookup->font() && cell->fontForCell() &&
                     mCodePageLookup->font()->GetPostScriptName() == cell->fontForCell()->GetPostScriptName())
            {
                if (selectCodePageWithTitle(Formats().entireFont))
                    resetMatrixSelectionForGlyph(cell->glyphForCell());
            }
            else
                setSelectedCell(nullptr);
        }
        else
            setSelectedCell(cell);
    }
    GlyphGrid& matrix = inTopRow ? mTopMatrix : mGlyphMatrix;
    matrix.setSelectedCell(cell);
    setSelectedCell(cell);
    if (clickCount == 2 && !inTopRow)
        glyphDoubleClicked(true);
}

std::string GlyphWindowController::toolTipForCell(const EFontGlyphCell& cell) const
{
    if (!cell.fontProxy() || cell.glyphForCell() == 0)
        return std::string();
    const SSharedState& formats = Formats();
    std::string text = cell.fontProxy()->getBestDisplayName() + "\n" +
                       Format(formats.glyphIDFormat, std::to_string(cell.glyphForCell()));
    if (cell.codepointForCell() != 0)
    {
        const TUInt32 codepoint = cell.codepointForCell();
        auto add = [&text](const std::string& format, const std::string& value)
        {
            if (!value.empty())
                text += "\n" + Format(format, value);
        };
        add(formats.codePointFormat, codepointText(codepoint));
        CodePages::TPage page = CodePages::codePageForCodePoint(codepoint);
        add(formats.codePageFormat, page ? page->name() : std::string());
        add(formats.glyphNameFormat, mNameLookup ? mNameLookup->nameGivenCodePoint(codepoint) : std::string());
        add(formats.keystrokeFormat,
            mKeystrokeLookup ? mKeystrokeLookup->codepointToKeystroke(codepoint) : std::string());
    }
    return text;
}

// ---- Recent glyphs ----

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
    auto same = std::find_if(list.begin(), list.end(), [&id](const auto& entry) { return entry->uniqueID() == id; });
    if (same != list.end())
        list.erase(same);
    list.insert(list.begin(), record);
    while (list.size() > kMaxTopRowGlyphs)
        list.pop_back();
    GNotification notice;
    notice.name = kTopRowGlyphsChangedNotification;
    notice.sender = &Shared();
    GNotificationCenter::Default().Post(notice);
    return Shared().topRowGlyphs;
}

void GlyphWindowController::topRowGlyphsRemoveGlyphWithID(const std::string& uniqueID)
{
    auto& list = Shared().topRowGlyphs;
    auto same = std::find_if(list.begin(), list.end(),
                             [&uniqueID](const auto& entry) { return entry->uniqueID() == uniqueID; });
    if (same != list.end())
        list.erase(same);
}

bool GlyphWindowController::isFirstWindow() const
{
    const auto& windows = Shared().openWindows;
    return !windows.empty() && windows.front().get() == this;
}

void GlyphWindowController::sizeTopRow()
{
    mTopMatrix.sizeToCells();
    if (mView)
        mView->topRowChanged();
}

void GlyphWindowController::initializeMatricies()
{
    for (const auto& cell : mTopMatrix.cells())
    {
        cell->setIsTopMatrixCell(true);
        cell->clear();
    }
    const auto list = topRowGlyphs();
    for (auto entry = list.rbegin(); entry != list.rend(); ++entry)
        insertGlyphCellInTopRow(*entry);
    sizeTopRow();
}

void GlyphWindowController::insertGlyphCellInTopRow(const EFontGlyphCell::TPtr& record)
{
    mTopMatrix.insertColumn(0);
    EFontGlyphCell::TPtr cell = mTopMatrix.cellAtRow(0, 0);
    cell->setGlyphWindowController(this);
    if (record->codepointForCell() == 0)
        cell->setDrawingCodepointForTopMatrixCell(mCodePageLookup ? mCodePageLookup->validCodepointForSelectedCodepage()
                                                                  : 0);
    cell->setGlyphForCell(record->glyphForCell());
    cell->setCodepointForCell(record->codepointForCell());
    cell->setIsTopMatrixCell(true);
    cell->setFontForCell(record->fontForCell(), record->fontProxy(), mCache);
    cell->setTag(record->tag());
}

void GlyphWindowController::topRowGlyphsChanged()
{
    const auto& list = topRowGlyphs();
    if (list.empty())
        return;
    insertGlyphCellInTopRow(list.front());
    const bool first = isFirstWindow();
    if (first && mCache && list.front()->fontProxy())
        mCache->retainGlyphWindowFont(list.front()->fontProxy());
    const std::string id = mTopMatrix.cellAtRow(0, 0)->uniqueID();
    for (size_t column = 1; column < mTopMatrix.numberOfColumns(); ++column)
    {
        EFontGlyphCell::TPtr cell = mTopMatrix.cellAtRow(0, column);
        if (cell->uniqueID() == id)
        {
            if (first && mCache && cell->fontProxy())
                mCache->releaseGlyphWindowFont(cell->fontProxy());
            mTopMatrix.removeColumn(column);
            break;
        }
    }
    while (mTopMatrix.numberOfColumns() > kMaxTopRowGlyphs)
    {
        EFontGlyphCell::TPtr cell = mTopMatrix.cellAtRow(0, mTopMatrix.numberOfColumns() - 1);
        if (first && mCache && cell->fontProxy())
            mCache->releaseGlyphWindowFont(cell->fontProxy());
        mTopMatrix.removeColumn(mTopMatrix.numberOfColumns() - 1);
    }
    sizeTopRow();
}

void GlyphWindowController::glyphDoubleClicked(bool fromGrid)
{
    EFontGlyphCell::TPtr cell = fromGrid ? mGlyphMatrix.selectedCell() : mCurrentlySelectedCell;
    if (!cell || mGlyphsInFont.empty())
        return;
    auto record = std::make_shared<EFontGlyphCell>();
    record->setGlyphForCell(cell->glyphForCell());
    record->setCodepointForCell(cell->codepointForCell());
    record->setIsTopMatrixCell(true);
    record->setTag(cell->tag());
    if (cell->codepointForCell() == 0 && mCodePageLookup)
        record->setDrawingCodepointForTopMatrixCell(mCodePageLookup->validCodepointForSelectedCodepage());
    DrawableFont::TPtr rowFont = sizeFontForGlyph(cell->glyphForCell(), mTopMatrix.cellSize());
    if (!rowFont)
        return;
    record->setFontForCell(rowFont, mCurrentFontProxy, mCache);
    topRowGlyphsPushFront(record);
}
