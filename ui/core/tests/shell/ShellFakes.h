/*
 * Answers the shell's interfaces from public fields: a test sets the answers, runs the code under
 * test, then reads the counters and recorded arguments. Nothing here really sleeps, exits, starts
 * a process or opens a window. FakeShellWindows hands out the same login, plug-in and wizard
 * objects on every request, so a test can script and inspect them through its members.
 * FakeStartupSdk and FakeShellProcess may share one order vector, to which the teardown, terminate
 * and launch calls append their names, so that a test can check the sequence across both.
 */
#pragma once

// The application delegate's world as the shell's tests script it: the SDK
// calls (codes per call, counted), the dialogs, the process (sleeps, exits,
// terminations, detached launches) and the windows it opens.

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "AppDelegate.h"
#include "AppDelegateServices.h"
#include "ShellWindows.h"

// Scripts the SDK side of startup and shutdown. The answers are independent fields, so a call such
// as launchCoreAgentProcess does not change what a later initialize returns; a test has to queue
// that itself.
class FakeStartupSdk : public IStartupSdk
{
public:
    // The codes of the next initialisations; 0 once used up.
    std::deque<TUInt32> initializeCodes;
    // Its size is also the number of initialize calls, so retries can be counted here.
    std::vector<bool> initializeCalls;  // the upgrade argument of each
    bool wrongAgent = false;
    TUInt32 wrongAgentError = 0;
    std::string runningPath = "/opt/other/Typewarden";
    std::string vaultPath;
    std::string refusal;  // what describeStartRefusal says
    TUInt32 launchCode = 0;
    int launches = 0;
    bool wizardHidden = false;
    bool metricsExist = false;
    // Stays empty until setSendMetrics is called, which tells "never stored" from "stored false".
    // It does not feed sendMetrics, which answers from consent.
    std::optional<bool> storedMetrics;
    bool consent = false;
    int released = 0, destroyed = 0, shutdowns = 0, threadInstances = 0, logs = 0;
    // Not owned and optional. The vector must outlive the calls made on this fake; with null the
    // calls are still counted but leave no order.
    std::vector<std::string>* order = nullptr;

    void initializeRuntimeAndLog() override { ++logs; }
    void initThreadInstance() override { ++threadInstances; }
    void destroyThreadInstance() override
    {
        ++destroyed;
        if (order)
            order->push_back("destroyThreadInstance");
    }
    TUInt32 initialize(bool upgrade) override
    {
        // Guards the recorded calls and the code queue together, so calls from several threads
        // each take their own code. The other methods take no lock.
        std::lock_guard<std::mutex> guard(lock);
        initializeCalls.push_back(upgrade);
        if (initializeCodes.empty())
            return 0;
        // The code is copied before pop_front, which destroys the front element. With {5, 0}
        // queued, the first call returns 5, the second 0, and later ones 0 from the empty branch.
        const TUInt32 code = initializeCodes.front();
        initializeCodes.pop_front();
        return code;
    }
    std::string describeStartRefusal(TUInt32) override { return refusal; }
    TUInt32 getIsRunningWrongAgent(bool& wrong, std::string& path) override
    {
        // Both outputs are written whatever wrongAgentError is, so a test can pair an error with a
        // filled path.
        wrong = wrongAgent;
        path = runningPath;
        return wrongAgentError;
    }
    std::string getFontVaultPath() override { return vaultPath; }
    TUInt32 launchCoreAgentProcess() override
    {
        ++launches;
        return launchCode;
    }
    bool isWizardHidden() override { return wizardHidden; }
    bool metricsFlagExists() override { return metricsExist; }
    void setSendMetrics(bool send) override { storedMetrics = send; }
    bool sendMetrics() override { return consent; }
    void releaseDatabase() override
    {
        ++released;
        if (order)
            order->push_back("releaseDatabase");
    }
    void shutdownAgent() override
    {
        ++shutdowns;
        if (order)
            order->push_back("shutdownAgent");
    }

    std::mutex lock;
};

// Answers the dialogs at once and records what each panel was asked. An empty saveAnswer or
// openAnswer returns no path, which is the default.
class FakeShellDialogs : public IShellDialogs
{
public:
    int schemaAnswer = 2;
    int schemaDialogs = 0;
    struct SPanel
    {
        std::string folder, title, name;
        bool quit = false;
    };
    std::vector<SPanel> savePanels, openPanels;
    std::optional<std::string> saveAnswer, openAnswer;

    int runSchemaMismatchDialog() override
    {
        ++schemaDialogs;
        return schemaAnswer;
    }
    std::optional<std::string> runArchiveSavePanel(const std::string& folder, const std::string& title,
                                                   const std::string& name, bool quit) override
    {
        savePanels.push_back({folder, title, name, quit});
        return saveAnswer;
    }
    std::optional<std::string> runRestoreOpenPanel(const std::string& folder, const std::string& title) override
    {
        // The restore panel has neither a name nor a quit flag, so the shared SPanel gets "" and
        // false there.
        openPanels.push_back({folder, title, "", false});
        return openAnswer;
    }
};

// Records process actions instead of performing them.
class FakeShellProcess : public IShellProcess
{
public:
    std::vector<unsigned> sleeps;
    std::vector<int> exits;
    int terminations = 0;
    struct SLaunch
    {
        std::string program;
        std::vector<std::string> arguments;
    };
    std::vector<SLaunch> launches;
    bool hidden = false;
    std::string documents;
    std::string home;
    std::vector<std::string>* order = nullptr;

    void sleepMs(unsigned ms) override { sleeps.push_back(ms); }
    // Unlike a real exit this returns, so the caller's code after it still runs in a test, and
    // several statuses can pile up in exits.
    void exitNow(int status) override { exits.push_back(status); }
    void terminate() override
    {
        ++terminations;
        if (order)
            order->push_back("terminate");
    }
    bool launchDetached(const std::string& program, const std::vector<std::string>& arguments) override
    {
        // The launch is recorded before the result is given, so a failed launch also appears in
        // launches and in order.
        launches.push_back({program, arguments});
        if (order)
            order->push_back("launch");
        return launchSucceeds;
    }
    bool launchSucceeds = true;
    std::string programPath() override { return "/opt/corvanta/bin/TressoryLumera"; }
    // A fixed id, so a test can compare a relaunch argument with the literal "4242".
    TSInt64 processID() override { return 4242; }
    std::string relaunchToolPath() override { return "/opt/corvanta/bin/TressoryRelaunch"; }
    bool isApplicationHidden() override { return hidden; }
    std::string documentsFolder() override { return documents; }
    std::string homeFolder() override { return home; }
    std::string preferredLanguage() override { return "en"; }
};

class FakeWizard : public IFirstLaunchWizard
{
public:
    bool isShowing = false;
    bool atLaunch = false;
    int launches = 0;
    bool showing() const override { return isShowing; }
    bool showAtLaunch() const override { return atLaunch; }
    void launchWithPluginInstaller(const std::shared_ptr<PluginInstaller>&) override { ++launches; }
};

// Keeps visible in step with the show and hide calls, so code that asks isVisible gets a
// consistent answer.
class FakeLoginWindow : public ILoginWindow
{
public:
    bool visible = false;
    int shows = 0, orderOuts = 0;
    std::vector<TUInt32> states;
    void showWindow() override
    {
        ++shows;
        visible = true;
    }
    void showWindowWithLoginState(TUInt32 state) override
    {
        // This way of showing adds to states but not to shows, so a test can tell which of the two
        // calls opened the window.
        states.push_back(state);
        visible = true;
    }
    void orderOut() override
    {
        ++orderOuts;
        visible = false;
    }
    bool isVisible() const override { return visible; }
};

class FakePluginManager : public IPluginManagerWindow
{
public:
    int answer = 0;
    std::vector<bool> alerts;
    std::vector<bool> autoInstalls;
    int closes = 0;
    int runInstallOrUpdatePluginConfirmAlert(bool needsUpdate) override
    {
        alerts.push_back(needsUpdate);
        return answer;
    }
    void launchWithAutoInstall(bool install) override { autoInstalls.push_back(install); }
    void close() override { ++closes; }
};

// The members are created with the fake and can be scripted before the shell asks for any window.
class FakeShellWindows : public IShellWindows
{
public:
    std::shared_ptr<FakeLoginWindow> login = std::make_shared<FakeLoginWindow>();
    std::shared_ptr<FakePluginManager> plugins = std::make_shared<FakePluginManager>();
    std::shared_ptr<FakeWizard> wizard = std::make_shared<FakeWizard>();
    int logoutCloses = 0;

    std::shared_ptr<ILoginWindow> makeLoginWindow() override { return login; }
    std::shared_ptr<IPluginManagerWindow> makePluginManagerWindow(const std::shared_ptr<PluginInstaller>&) override
    {
        return plugins;
    }
    std::shared_ptr<IFirstLaunchWizard> firstLaunchWizard() override { return wizard; }
    // Null here and for the menus: a test that uses this fake has no preferences window or
    // application menus to work with.
    std::shared_ptr<IPreferencesWindow> preferencesWindow() override { return nullptr; }
    std::shared_ptr<IApplicationMenus> makeApplicationMenus() override { return nullptr; }
    void closeWindowsForLogout() override { ++logoutCloses; }
};
