#pragma once

// FirstLaunchWizardWindowController: the first-launch wizard's page flow,
// without its toolkit. Six pages in a fixed order (login, vault, add fonts,
// plug-ins, update, finished) share the window's three buttons; each page
// decides what its buttons do and moves the wizard through goForwardPage,
// goBackPage and cancelWizard. Every page shown stores its index under
// "WizardPage", so a start-up after a quit or a restart resumes there; an
// index that is no page's (too large or negative) starts on the first.
// Going forward or back passes over pages that ask to be skipped; going
// back over skipped pages down to the first leaves the page on show, and
// the index with it.
//
// Ending (cancelWizard, for Cancel and Finish) clears "WizardPage", stores
// NO under "showFirstLaunchWizard", closes the window and hands over to the
// application delegate once; the instance itself is released on a later
// turn of the main thread, since a page's own call ends it. quit stores 0
// and ends the process at once, without the termination sequence.
//
// WizardViewController is every page's base; IWizardButton one of the
// window's buttons; IFirstLaunchWizardView the window as the flow drives it.
//
// Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class FirstLaunchWizardWindowController;
class PluginInstaller;

class IWizardButton
{
public:
    virtual ~IWizardButton() = default;
    virtual void setTitle(const std::string& title) = 0;
    virtual void setHidden(bool hidden) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual std::string title() const = 0;
    virtual bool isHidden() const = 0;
    virtual bool isEnabled() const = 0;
};

// A button as plain state (tests, and pages shown without a window).
class GWizardButtonState : public IWizardButton
{
public:
    void setTitle(const std::string& title) override { mTitle = title; }
    void setHidden(bool hidden) override { mHidden = hidden; }
    void setEnabled(bool enabled) override { mEnabled = enabled; }
    std::string title() const override { return mTitle; }
    bool isHidden() const override { return mHidden; }
    bool isEnabled() const override { return mEnabled; }

private:
    std::string mTitle;
    bool mHidden = false;
    bool mEnabled = true;
};

class WizardViewController
{
public:
    virtual ~WizardViewController() = default;

    virtual bool shouldSkip() { return false; }
    // The base step: "Cancel", "Go Back", "Continue", all visible and enabled.
    virtual void viewDidAppear();
    virtual void cancelButtonPressed(FirstLaunchWizardWindowController& wizard);
    virtual void backButtonPressed(FirstLaunchWizardWindowController& wizard);
    virtual void continueButtonPressed(FirstLaunchWizardWindowController& wizard);
    virtual std::string headline() { return std::string(); }
    // A page that takes the installer keeps it and answers true.
    virtual bool setPluginInstaller(const std::shared_ptr<PluginInstaller>& /*installer*/) { return false; }
    // A page that names the control taking the focus focuses it and answers
    // true; otherwise the continue button takes it.
    virtual bool focusRecommendedFirstResponder() { return false; }

    void setButtons(IWizardButton* cancel, IWizardButton* back, IWizardButton* cont);
    IWizardButton* cancelButton() const { return mCancel; }
    IWizardButton* backButton() const { return mBack; }
    IWizardButton* continueButton() const { return mContinue; }
    // The wizard whose window shows the page; null before it was shown.
    FirstLaunchWizardWindowController* wizard() const { return mWizard; }
    void setWizard(FirstLaunchWizardWindowController* wizard) { mWizard = wizard; }

private:
    IWizardButton* mCancel = nullptr;
    IWizardButton* mBack = nullptr;
    IWizardButton* mContinue = nullptr;
    FirstLaunchWizardWindowController* mWizard = nullptr;
};

class IFirstLaunchWizardView
{
public:
    virtual ~IFirstLaunchWizardView() = default;
    virtual void setHeadline(const std::string& headline) = 0;
    // Empties the container (views and constraints), then pins the page's
    // view to its four edges.
    virtual void placePageView(WizardViewController& page) = 0;
    virtual void focusContinueButton() = 0;
    // Shows the window centred on the screen.
    virtual void showCentered() = 0;
    virtual void close() = 0;
    virtual IWizardButton& cancelButton() = 0;
    virtual IWizardButton& backButton() = 0;
    virtual IWizardButton& continueButton() = 0;
};

class FirstLaunchWizardWindowController
{
public:
    static const char* const kShowFirstLaunchWizardKey;  // "showFirstLaunchWizard"
    static const char* const kWizardPageKey;             // "WizardPage"
    static const char* const kSavedUserNameKey;          // "SavedTressoryUsername"

    typedef std::function<std::shared_ptr<FirstLaunchWizardWindowController>()> FMaker;

    // The toolkit half's maker of the window with its six pages.
    static void setWindowMaker(FMaker maker);
    // Makes the shared instance when there is none, gives it the installer
    // and shows its window.
    static void launchWithPluginInstaller(const std::shared_ptr<PluginInstaller>& installer);
    static std::shared_ptr<FirstLaunchWizardWindowController> sharedInstance();
    static bool showing();
    static bool showAtLaunch();
    static std::optional<std::string> loadUserName();
    // None removes the key.
    static void saveUserName(const std::optional<std::string>& name);
    // What quit ends the process with (tests); by default _exit.
    static void setExitHook(std::function<void(int)> exitHook);

    // The pages in flow order; the window loads them (windowDidLoad).
    FirstLaunchWizardWindowController(std::shared_ptr<IFirstLaunchWizardView> view,
                                      std::vector<std::shared_ptr<WizardViewController>> pages);
    ~FirstLaunchWizardWindowController();
    FirstLaunchWizardWindowController(const FirstLaunchWizardWindowController&) = delete;
    FirstLaunchWizardWindowController& operator=(const FirstLaunchWizardWindowController&) = delete;

    void windowDidLoad();
    void showWindow();
    void setPluginInstaller(const std::shared_ptr<PluginInstaller>& installer) { mPluginInstaller = installer; }
    const std::shared_ptr<PluginInstaller>& pluginInstaller() const { return mPluginInstaller; }

    WizardViewController* getCurrentPage() const;
    size_t currentPageIndex() const { return mCurrentPageIndex; }
    const std::vector<std::shared_ptr<WizardViewController>>& pageFlow() const { return mPageFlow; }
    void swapViewControllers(WizardViewController& page);
    void goForwardPage();
    void goBackPage();
    void cancelWizard();
    void quit();

    // The window's button actions, passed to the current page.
    void cancelButtonPressed();
    void backButtonPressed();
    void continueButtonPressed();

private:
    std::shared_ptr<IFirstLaunchWizardView> mView;
    std::vector<std::shared_ptr<WizardViewController>> mPageFlow;
    std::shared_ptr<PluginInstaller> mPluginInstaller;
    size_t mCurrentPageIndex = 0;
    bool mEnded = false;
};
