#include "FirstLaunchWizardWindowController.h"

#include <unistd.h>

#include <cstdio>

#include "GLocalizedStrings.h"
#include "GLogger.h"
#include "GMainThread.h"
#include "GUserDefaults.h"
#include "IAppDelegate.h"

namespace
{
struct SWizardState
{
    FirstLaunchWizardWindowController::FMaker maker;
    std::shared_ptr<FirstLaunchWizardWindowController> shared;
    std::function<void(int)> exitHook;
    bool showing = false;
};

SWizardState& State()
{
    static SWizardState state;
    return state;
}
}  // namespace

const char* const FirstLaunchWizardWindowController::kShowFirstLaunchWizardKey = "showFirstLaunchWizard";
const char* const FirstLaunchWizardWindowController::kWizardPageKey = "WizardPage";
const char* const FirstLaunchWizardWindowController::kSavedUserNameKey = "SavedTressoryUsername";

void WizardViewController::setButtons(IWizardButton* cancel, IWizardButton* back, IWizardButton* cont)
{
    mCancel = cancel;
    mBack = back;
    mContinue = cont;
}

void WizardViewController::viewDidAppear()
{
    const std::pair<IWizardButton*, const char*> buttons[] = {
        {mCancel, "Cancel"}, {mBack, "Go Back"}, {mContinue, "Continue"}};
    for (const auto& [button, key] : buttons)
    {
        if (button == nullptr)
            continue;
        button->setTitle(GLocalizedStrings::Get(key));
        button->setHidden(false);
        button->setEnabled(true);
    }
}

void WizardViewController::cancelButtonPressed(FirstLaunchWizardWindowController& wizard)
{
    wizard.cancelWizard();
}

void WizardViewController::backButtonPressed(FirstLaunchWizardWindowController& wizard)
{
    wizard.goBackPage();
}

void WizardViewController::continueButtonPressed(FirstLaunchWizardWindowController& wizard)
{
    wizard.goForwardPage();
}

void FirstLaunchWizardWindowController::setWindowMaker(FMaker maker)
{
    State().maker = std::move(maker);
}

void FirstLaunchWizardWindowController::launchWithPluginInstaller(const std::shared_ptr<PluginInstaller>& installer)
{
    SWizardState& state = State();
    if (!state.shared)
    {
        if (!state.maker)
            return;
        state.shared = state.maker();
        if (!state.shared)
            return;
        state.shared->windowDidLoad();
    }
    state.shared->setPluginInstaller(installer);
    state.shared->showWindow();
}

std::shared_ptr<FirstLaunchWizardWindowController> FirstLaunchWizardWindowController::sharedInstance()
{
    return State().shared;
}

bool FirstLaunchWizardWindowController::showing()
{
    return State().showing;
}

bool FirstLaunchWizardWindowController::showAtLaunch()
{
    return GUserDefaults::Standard().GetBool(kShowFirstLaunchWizardKey, true);
}

std::optional<std::string> FirstLaunchWizardWindowController::loadUserName()
{
    GUserDefaults& defaults = GUserDefaults::Standard();
    if (!defaults.HasStoredValue(kSavedUserNameKey))
        return std::nullopt;
    return defaults.GetString(kSavedUserNameKey);
}

void FirstLaunchWizardWindowController::saveUserName(const std::optional<std::string>& name)
{
    if (name)
        (void)GUserDefaults::Standard().SetString(kSavedUserNameKey, *name);
    else
        (void)GUserDefaults::Standard().Remove(kSavedUserNameKey);
}

void FirstLaunchWizardWindowController::setExitHook(std::function<void(int)> exitHook)
{
    State().exitHook = std::move(exitHook);
}

FirstLaunchWizardWindowController::FirstLaunchWizardWindowController(
    std::shared_ptr<IFirstLaunchWizardView> view, std::vector<std::shared_ptr<WizardViewController>> pages)
    : mView(std::move(view)), mPageFlow(std::move(pages))
{
    if (mView)
        State().showing = true;
}

FirstLaunchWizardWindowController::~FirstLaunchWizardWindowController()
{
    State().showing = false;
}

void FirstLaunchWizardWindowController::windowDidLoad()
{
    const TSInt64 stored = GUserDefaults::Standard().GetInteger(kWizardPageKey);
    mCurrentPageIndex = stored >= 0 && static_cast<size_t>(stored) < mPageFlow.size() ? static_cast<size_t>(stored) : 0;
    WizardViewController* page = getCurrentPage();
    if (page == nullptr)
        return;
    swapViewControllers(*page);
    // Shown first, then passed over: a skipped page has still appeared once.
    if (page->shouldSkip())
        goForwardPage();
}

void FirstLaunchWizardWindowController::showWindow()
{
    if (mView)
        mView->showCentered();
}

WizardViewController* FirstLaunchWizardWindowController::getCurrentPage() const
{
    return mCurrentPageIndex < mPageFlow.size() ? mPageFlow[mCurrentPageIndex].get() : nullptr;
}

void FirstLaunchWizardWindowController::swapViewControllers(WizardViewController& page)
{
    (void)GUserDefaults::Standard().SetInteger(kWizardPageKey, static_cast<TSInt64>(mCurrentPageIndex));
    if (!mView)
        return;
    mView->setHeadline(page.headline());
    mView->placePageView(page);
    page.setWizard(this);
    page.setButtons(&mView->cancelButton(), &mView->backButton(), &mView->continueButton());
    (void)page.setPluginInstaller(mPluginInstaller);
    page.viewDidAppear();
    if (!page.focusRecommendedFirstResponder())
        mView->focusContinueButton();
}

void FirstLaunchWizardWindowController::goForwardPage()
{
    while (mCurrentPageIndex + 1 < mPageFlow.size())
    {
        ++mCurrentPageIndex;
        WizardViewController& page = *mPageFlow[mCurrentPageIndex];
        if (!page.shouldSkip())
        {
            swapViewControllers(page);
            return;
        }
    }
}

void FirstLaunchWizardWindowController::goBackPage()
{
    const size_t shown = mCurrentPageIndex;
    while (mCurrentPageIndex > 0)
    {
        --mCurrentPageIndex;
        WizardViewController& page = *mPageFlow[mCurrentPageIndex];
        if (!page.shouldSkip())
        {
            swapViewControllers(page);
            return;
        }
    }
    // Only skipped pages below: the page on show stays, so does its index.
    mCurrentPageIndex = shown;
}

void FirstLaunchWizardWindowController::cancelWizard()
{
    if (mEnded)
        return;
    mEnded = true;
    SWizardState& state = State();
    state.showing = false;
    GUserDefaults& defaults = GUserDefaults::Standard();
    (void)defaults.Remove(kWizardPageKey);
    (void)defaults.SetBool(kShowFirstLaunchWizardKey, false);
    if (mView)
        mView->close();
    // The caller is one of this instance's pages: release it on a later turn.
    if (state.shared.get() == this)
    {
        std::shared_ptr<FirstLaunchWizardWindowController> released = std::move(state.shared);
        if (const std::shared_ptr<GMainThread> mainThread = GMainThread::GetShared())
            (void)mainThread->Post([released]() {});
    }
    if (const std::shared_ptr<IAppDelegate> delegate = GAppDelegate::Get())
        delegate->finishedFirstLaunchWizard();
}

void FirstLaunchWizardWindowController::quit()
{
    (void)GUserDefaults::Standard().SetInteger(kWizardPageKey, 0);
    std::fflush(nullptr);
    if (State().exitHook)
    {
        State().exitHook(0);
        return;
    }
    GLogger::GetSharedInstance().RemoveAllAppenders();
    _exit(0);
}

void FirstLaunchWizardWindowController::cancelButtonPressed()
{
    if (WizardViewController* page = getCurrentPage())
        page->cancelButtonPressed(*this);
}

void FirstLaunchWizardWindowController::backButtonPressed()
{
    if (WizardViewController* page = getCurrentPage())
        page->backButtonPressed(*this);
}

void FirstLaunchWizardWindowController::continueButtonPressed()
{
    if (WizardViewController* page = getCurrentPage())
        page->continueButtonPressed(*this);
}
