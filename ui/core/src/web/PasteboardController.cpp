// The sample-template view: showing and hiding it, the picker, loading a
// template and setting up each loaded page.

#include "PasteboardController.h"

#include "CoreAgentController.h"
#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "GStringUtils.h"
#include "GUserDefaults.h"
#include "IAlertPresenter.h"
#include "PreviewActivationManager.h"
#include "ProxyCacheController.h"
#include "StringUtils.h"

// This string is a key in the user's stored defaults: changing it would lose the stored flag, and
// the splash screen would show once more.
const char* const PasteboardController::kSplashScreenShownKey = "PasteboardSplashScreenShown";
const char* const PasteboardController::kPreviewTextSizeChangedNotification = "Notification_PreviewTextSizeChanged";
const char* const PasteboardController::kCurrentPreviewSizeKey = "currentPreviewSize";
const char* const PasteboardController::kScriptObjectName = "PasteboardController";

namespace
{
const SColorComponents kBlack{0, 0, 0, 1};
const SColorComponents kWhite{1, 1, 1, 1};

// The sheet only informs, so its answer is ignored. Without a presenter the message is dropped and
// the caller carries on.
void ShowCriticalSheet(const std::string& messageKey, void* window)
{
    const std::shared_ptr<IAlertPresenter> alerts = GAlertPresenter::Get();
    if (!alerts)
        return;
    SAlert alert;
    alert.style = SAlert::kStyle_Critical;
    alert.messageText = GLocalizedStrings::Get(messageKey);
    alerts->BeginSheet(alert, window, [](int) {});
}
}  // namespace

// The controller has to be owned by a shared_ptr from the start: its observers and its delayed
// call reach it through weak_from_this, which yields an empty pointer without such an owner.
std::shared_ptr<PasteboardController> PasteboardController::create(
    const std::shared_ptr<IPasteboardTemplateSource>& templates,
    const std::shared_ptr<PreviewActivationManager>& activations, IPasteboardHost* host, IPasteboardWebView* view)
{
    return std::shared_ptr<PasteboardController>(new PasteboardController(templates, activations, host, view));
}

PasteboardController::PasteboardController(const std::shared_ptr<IPasteboardTemplateSource>& templates,
                                           const std::shared_ptr<PreviewActivationManager>& activations,
                                           IPasteboardHost* host, IPasteboardWebView* view)
    : mTemplates(templates), mActivations(activations), mHost(host), mView(view)
{
}

PasteboardController::~PasteboardController()
{
    prepareToBeDeallocated();
}

// May run more than once, as the destructor calls it too. The flag is set first, so nothing called
// from here can register observers again. The script object is removed while mView is still set;
// the view and the host are let go last.
void PasteboardController::prepareToBeDeallocated()
{
    if (mDeallocated)
        return;
    mDeallocated = true;
    removeObservers();
    if (mObservingDeletions)
        GNotificationCenter::Default().RemoveObserver(deletionObserverKey());
    mObservingDeletions = false;
    if (mView)
        mView->setScriptObjectInstalled(false);
    // The same key under which webViewDidFinishLoad posts the delayed rebuild, so a waiting one is
    // dropped.
    if (const auto main = GMainThread::GetShared())
        main->CancelDelayed(this);
    mCurrentAppliedFontInfo = SAppliedFontInfo();
    mActiveFontProxies.clear();
    mElements.clear();
    mFontInfoByIdentifier.reset();
    mFontInfoByIdentifierByTemplate.clear();
    mSelectedIdentifierByTemplate.clear();
    mForegroundColorByTemplate.clear();
    mBackgroundColorByTemplate.clear();
    mTemplateIdentifier.reset();
    mSelectedIdentifier.reset();
    mView = nullptr;
    mHost = nullptr;
}

void PasteboardController::callPage(const std::string& name, const std::vector<GDictValue>& arguments,
                                    IPasteboardWebView::FAnswer answer)
{
    if (!mView)
        return;
    // A list ends at its first missing value.
    std::vector<GDictValue> passed;
    for (const GDictValue& value : arguments)
    {
        // Given "a", a missing value and "c", the page function receives only "a".
        if (value.GetKind() == GDictValue::kKind_None)
            break;
        passed.push_back(value);
    }
    mView->callPageFunction(name, passed, std::move(answer));
}

// The flag makes a repeated call harmless; without it each handler would be registered again under
// the same key. These observers run only in the templates mode, and mObserving also serves the
// window focus methods as the sign of that mode.
void PasteboardController::addObservers()
{
    if (mObserving || mDeallocated)
        return;
    mObserving = true;
    GNotificationCenter& center = GNotificationCenter::Default();
    const std::weak_ptr<PasteboardController> weak = weak_from_this();
    // Wraps a handler so that it holds the controller weakly: a notice that comes after the
    // controller is gone is ignored, and one being handled keeps it alive until the handler
    // returns.
    auto forward = [weak](void (PasteboardController::*handler)(const GNotification&))
    {
        return [weak, handler](const GNotification& notification)
        {
            if (const auto self = weak.lock())
                (self.get()->*handler)(notification);
        };
    };
    center.AddObserver(this, PreviewActivationManager::kPreviewActivationManager_AsyncActivateCompleted, nullptr,
                       forward(&PasteboardController::asyncActivationCompleted));
    center.AddObserver(this, ProxyCacheController::kFontSelectedNotification,
                       mHost ? mHost->fontSelectionSender() : nullptr,
                       forward(&PasteboardController::fontsSelectedNotificationHandler));
    center.AddObserver(this, kPreviewTextSizeChangedNotification, nullptr,
                       forward(&PasteboardController::previewSizeChangedNotificationHandler));
}

// Called on each entry to the templates mode, but registers once. Leaving the mode does not undo
// it; only prepareToBeDeallocated does.
void PasteboardController::observeDeletions()
{
    if (mObservingDeletions || mDeallocated)
        return;
    mObservingDeletions = true;
    // Under a key of its own: the other observers pause and stop with the
    // mode, this one lasts, so that a face deleted while another mode shows
    // leaves every map at once.
    const std::weak_ptr<PasteboardController> weak = weak_from_this();
    GNotificationCenter::Default().AddObserver(deletionObserverKey(), PreviewActivationManager::kNotification_FontsDeleted,
                                               nullptr,
                                               [weak](const GNotification& notification)
                                               {
                                                   if (const auto self = weak.lock())
                                                       self->fontsDeleted(notification);
                                               });
}

void PasteboardController::removeObservers()
{
    if (!mObserving)
        return;
    mObserving = false;
    GNotificationCenter::Default().RemoveObserver(this);
}

void PasteboardController::setControlsVisible(bool visible)
{
    mControlsVisible = visible;
    if (mView)
        mView->setControlsContainerVisible(visible);
}

// The container serves both the web and the templates mode; the rest of the set-up belongs to
// templates alone. Leaving that mode keeps mTemplateIdentifier and the font maps, so coming back
// opens the same template with its faces.
void PasteboardController::showWithMode(TSInt32 mode)
{
    if (mDeallocated || !mView)
        return;
    mView->setContainerVisible(mode == kPreviewMode_Web || mode == kPreviewMode_Templates);
    if (mode != kPreviewMode_Templates)
    {
        removeObservers();
        mView->setFontNoteText(std::string());
        setControlsVisible(false);
        mView->setSelectATemplateFieldVisible(false);
        mView->setScriptObjectInstalled(false);
        return;
    }
    if (mHost)
        mHost->cancelOperation();
    addObservers();
    observeDeletions();
    mActiveFontProxiesMade = true;
    mView->setScriptObjectInstalled(true);
    if (mTemplateIdentifier)
        templateClicked(*mTemplateIdentifier);
    else
        loadPicker();
    // Both calls above can return early on an error, before their own reset of the pick, so it is
    // reset here in either case.
    mCurrentAppliedFontInfo = SAppliedFontInfo();
    // The templates keep their own faces: a face chosen in another mode is
    // no pick here. The list shows the selected element's face instead, so
    // that a click on the tile chosen elsewhere is a new pick.
    showSelectedElementFontInPreviewList();
}

// Brings the list's selection in line with the selected element. No template, no selected element,
// no entry for it, or an entry without a face all end in an empty selection.
void PasteboardController::showSelectedElementFontInPreviewList()
{
    if (!mHost)
        return;
    std::shared_ptr<FontProxy> font;
    if (mTemplateIdentifier && mSelectedIdentifier && mFontInfoByIdentifier)
        if (const auto entry = mFontInfoByIdentifier->find(*mSelectedIdentifier); entry != mFontInfoByIdentifier->end())
            font = entry->second.font;
    // The list's own notice of this change must not come back as a pick.
    const bool wasObserving = mObserving;
    removeObservers();
    if (font)
        mHost->selectPreviewItem(font);
    else
        mHost->resetPreviewSelection();
    // Restored only if they were on before, so that a call from outside the templates mode does
    // not switch them on.
    if (wasObserving)
        addObservers();
}

void PasteboardController::loadPicker()
{
    if (mDeallocated || !mView)
        return;
    IPasteboardTemplateSource::TError error;
    const std::optional<std::string> picker =
        mTemplates ? mTemplates->getPasteboardPickerFilePath(&error) : std::optional<std::string>();
    mCanPrint = false;
    if (!picker)
    {
        ShowCriticalSheet("ErrorLoadingPasteboardPicker", mHost ? mHost->window() : nullptr);
        return;
    }
    // Filed under its template before the current pointer is dropped, so that templateClicked
    // finds the same faces when the template is opened again.
    if (mFontInfoByIdentifier && mTemplateIdentifier)
        mFontInfoByIdentifierByTemplate[*mTemplateIdentifier] = mFontInfoByIdentifier;
    mFontInfoByIdentifier.reset();
    // With no identifier, showWithMode opens the picker again and webViewDidFinishLoad leaves the
    // info display off.
    mTemplateIdentifier.reset();
    mCurrentAppliedFontInfo = SAppliedFontInfo();
    mView->loadURL("file://" + GStringUtils::EscapeURL(*picker, false));
    mView->setFontNoteText(std::string());
    mView->setSelectATemplateFieldVisible(true);
    if (mHost)
    {
        mHost->setPreviewTextColor(mHost->defaultTextColor());
        mHost->setPreviewBackgroundColor(mHost->defaultBackgroundColor());
        mHost->setColorAndSizeControlsVisible(false);
        mHost->repositionPreviewModePopUp();
    }
}

void PasteboardController::showTemplateError()
{
    ShowCriticalSheet("ErrorLoadingPasteboardTemplate", mHost ? mHost->window() : nullptr);
}

// Opens a template in three stages: look everything up and stop on an error, switch the current
// state to the new template, then bring the view and the host in line. What was remembered for the
// template (faces, selected element, colours) takes precedence over its defaults. The page itself
// is set up later, in webViewDidFinishLoad, from the fields filled here.
void PasteboardController::templateClicked(const std::string& identifier)
{
    if (mDeallocated || !mTemplates || !mView)
        return;
    IPasteboardTemplateSource::TError error;
    const std::optional<std::string> picker = mTemplates->getPasteboardPickerFilePath(&error);
    GDictionaryPtr description;
    if (picker)
        description = mTemplates->getPasteboardTemplateForIdentifier(identifier, &error);
    const std::string fileName =
        description ? description->GetString(CoreAgentController::kPasteboardTemplateFilename) : std::string();
    // Checked before anything changes, so a broken template leaves the view
    // in the state it was in.
    if (!picker || error || fileName.empty())
    {
        showTemplateError();
        return;
    }

    mTemplateIdentifier = identifier;
    // A pick belongs to the element selected when it was made, in the
    // template then shown: none reaches a template opened after it, nor
    // does an activation of it that ends later.
    mCurrentAppliedFontInfo = SAppliedFontInfo();
    // The first visit creates an empty map. The current map and the remembered one are the same
    // object, so a face entered in one is at once remembered in the other, with no step for saving
    // it.
    TFontMapPtr& remembered = mFontInfoByIdentifierByTemplate[identifier];
    if (!remembered)
        remembered = std::make_shared<TFontMap>();
    mFontInfoByIdentifier = remembered;

    // Templates are found relative to the picker's file: "/a/picker.html" and "t.html" give
    // "/a/picker.html/../t.html", which resolves to "/a/t.html".
    mView->loadURL("file://" + GStringUtils::EscapeURL(*picker + "/../" + fileName, false));
    const auto selected = mSelectedIdentifierByTemplate.find(identifier);
    mCanPrint = true;
    setControlsVisible(true);
    mShowInfo = mView->isShowInfoButtonOn();
    // Emptied first, so that no element of the previous template is left when the new description
    // has no element dictionary.
    mElements.clear();
    if (const GDictValue* elements = description->Get(CoreAgentController::kPasteboardElements))
    {
        if (const GDictionaryPtr map = elements->GetDictionary())
        {
            for (const std::string& key : map->GetKeys())
                mElements[key] = map->GetString(key);
        }
    }
    mCategory = description->GetString(CoreAgentController::kPasteboardTemplateCategory);
    mTitle = description->GetString(CoreAgentController::kPasteboardTemplateTitle);
    // Has to follow the two assignments above, because the text is built from mCategory and
    // mTitle.
    mView->setTemplateFieldText(currentFullTemplateDescriptor());
    // The element selected on the last visit wins; the template's default applies only when none
    // is remembered.
    if (selected != mSelectedIdentifierByTemplate.end())
        setSelectedIdentifier(selected->second);
    else
        setSelectedIdentifier(description->GetString(CoreAgentController::kPasteboardDefaultSelection));
    showFaceNoteFor(mSelectedIdentifier);
    if (mHost)
    {
        const auto text = mForegroundColorByTemplate.find(identifier);
        const auto background = mBackgroundColorByTemplate.find(identifier);
        // A template without remembered colours gets black text on white, not the host's default
        // colours that the picker uses.
        mHost->setPreviewTextColor(text != mForegroundColorByTemplate.end() ? text->second : kBlack);
        mHost->setPreviewBackgroundColor(background != mBackgroundColorByTemplate.end() ? background->second : kWhite);
    }
    mView->setSelectATemplateFieldVisible(false);
    if (mHost)
    {
        mHost->setColorAndSizeControlsVisible(true);
        mHost->repositionPreviewModePopUp();
    }
}

// loadPicker hides the host's colour and size controls but leaves this view's own controls
// container alone, so that is hidden here.
void PasteboardController::returnToPicker()
{
    loadPicker();
    setControlsVisible(false);
}

// A category "Print" and a title "Menu" give "Print > Menu".
std::string PasteboardController::currentFullTemplateDescriptor() const
{
    return StringUtils::stringWithFormat("%@ > %@", {mCategory, mTitle});
}

// nullopt marks an identifier the template does not have, as distinct from an element whose name
// is empty.
std::optional<std::string> PasteboardController::elementNameForIdentifier(const std::string& identifier) const
{
    const auto found = mElements.find(identifier);
    if (found == mElements.end())
        return std::nullopt;
    return found->second;
}

// A newly loaded page knows nothing of the controller's state, so all of it is sent again:
// colours, script object, elements, selection, faces and labels. It serves the picker and the
// templates alike; for the picker there is no font map, so the step for faces is skipped.
void PasteboardController::webViewDidFinishLoad()
{
    if (mDeallocated || !mView)
        return;
    setBackgroundColor(mBackgroundColor);
    setForegroundColor(mForegroundColor);
    mView->runInjectedScript();
    mView->setScriptObjectInstalled(true);
    GUserDefaults& defaults = GUserDefaults::Standard();
    // The flag is stored the first time the splash screen is shown, so that later page loads, in
    // later runs too, hide it.
    if (defaults.GetBool(kSplashScreenShownKey, false))
    {
        callPage("hideSplashScreen");
    }
    else
    {
        callPage("showSplashScreen");
        (void)defaults.SetBool(kSplashScreenShownKey, true);
    }
    // The name the pages know this call by, whatever the platform.
    callPage("setIsMac");
    callPage("addPrintPage");
    callPage("setSelectButtonTitle", {GDictValue::String(GLocalizedStrings::Get("Select"))});
    // Elements are made selectable before one of them is selected, so the selection meets an
    // element already prepared.
    for (const auto& element : mElements)
        callPage("makeIdentifierSelectable", {GDictValue::String(element.first)});
    if (mSelectedIdentifier)
        callPage("selectIdentifier", {GDictValue::String(*mSelectedIdentifier)});
    if (mFontInfoByIdentifier)
    {
        // The loop runs over a copy, so a change to the shared map during a call cannot invalidate
        // the iteration.
        const TFontMap entries = *mFontInfoByIdentifier;
        for (const auto& [identifier, entry] : entries)
        {
            // A font picked before any size was known comes back too, and
            // an entry whose face was deleted comes back in the fallback.
            webSubstituteFont(entry.font, entry.font ? entry.font->familyName() : std::string(), entry.fontSize,
                              identifier);
        }
    }
    std::vector<GDictValue> labels;
    for (const char* key : {"Font:", "Type:", "Foundry:", "Class:", "Family:", "Version:"})
        labels.push_back(GDictValue::String(GLocalizedStrings::Get(key)));
    callPage("setPrintLabels", labels);
    // The info button stays on from template to template: each page opened
    // under it shows its elements' info at once.
    if (mTemplateIdentifier && mShowInfo)
        callPage("setShowInfo", {GDictValue::Bool(true)});
    if (const auto main = GMainThread::GetShared())
    {
        // Held weakly because the call runs only after kRebuildDelayMs, when the controller may be
        // gone. If it was only torn down, callPage finds no view and returns.
        const std::weak_ptr<PasteboardController> weak = weak_from_this();
        main->PostDelayed(kRebuildDelayMs, this,
                          [weak]
                          {
                              if (const auto self = weak.lock())
                                  self->callPage("rebuildUIElements");
                          });
    }
}

// Ignored unless the templates mode is observing, as other modes do not use these page functions.
// The position is narrowed to float before it is passed on.
void PasteboardController::windowDidBecomeKey(double x, double yFromTop)
{
    if (!mObserving)
        return;
    callPage("windowGainedFocus",
             {GDictValue::Double(static_cast<float>(x)), GDictValue::Double(static_cast<float>(yFromTop))});
}

void PasteboardController::windowDidResignKey()
{
    if (!mObserving)
        return;
    callPage("windowLostFocus");
}

// Looks the template up without creating an entry, so asking leaves the remembered maps unchanged.
// A null result means that no map is kept for it; otherwise the caller shares the live map and
// does not get a copy.
PasteboardController::TFontMapPtr PasteboardController::rememberedFontMap(const std::string& templateIdentifier) const
{
    const auto found = mFontInfoByIdentifierByTemplate.find(templateIdentifier);
    return found != mFontInfoByIdentifierByTemplate.end() ? found->second : TFontMapPtr();
}
