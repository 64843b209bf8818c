#pragma once

// The services the application delegate reaches the world through, each an
// interface so that a test puts its own in place: the SDK's start-up and
// agent calls (IStartupSdk), the panels and the modal dialogs that are not
// plain alerts (IShellDialogs; plain alerts go through GAlertPresenter), and
// the process itself: its clock, sleeping, exiting, terminating, starting a
// detached program (IShellProcess). AppDelegate::create() without
// arguments takes the real ones.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GTypes.h"

class WorkgroupProxy;

class IStartupSdk
{
public:
    virtual ~IStartupSdk() = default;

    // GSystem::OSInitializeRuntime, then the SDK's debug log of the
    // standalone product (named after the process, 10 MB).
    virtual void initializeRuntimeAndLog() = 0;
    // The main thread's facade instance.
    virtual void initThreadInstance() = 0;
    virtual void destroyThreadInstance() = 0;
    // GOrchidraSdk::Initialize in standalone mode; serialised by the SDK.
    virtual TUInt32 initialize(bool upgradeDatabase) = 0;
    // 0 or the check's code; wrong and path are written in every case.
    virtual TUInt32 getIsRunningWrongAgent(bool& wrong, std::string& runningPath) = 0;
    // "" when it cannot be read.
    virtual std::string getFontVaultPath() = 0;
    // The sentence that names the folder or file of the user's that stopped
    // the start with code, and what to do; "" when none is at fault.
    virtual std::string describeStartRefusal(TUInt32 code) = 0;
    // Starts the installed agent unless one runs.
    virtual TUInt32 launchCoreAgentProcess() = 0;
    // "ui.skip-wizard".
    virtual bool isWizardHidden() = 0;
    virtual bool metricsFlagExists() = 0;
    virtual void setSendMetrics(bool send) = 0;
    // The user's "send-metrics" choice (false when unread).
    virtual bool sendMetrics() = 0;
    virtual void releaseDatabase() = 0;
    // A facade of its own, its agent link within 15 s, the shutdown request
    // (not changing the vault) with the default reply time-out; silent.
    virtual void shutdownAgent() = 0;
};

class IShellDialogs
{
public:
    virtual ~IShellDialogs() = default;

    // The schema-mismatch dialog's classic result: 1 default (upgrade),
    // 2 alternate (quit), 3 other (back up first), anything else for a
    // dialog closed otherwise.
    virtual int runSchemaMismatchDialog() = 0;

    // The archive save panel, modal: files of type "lumerabackup", folders
    // may be made, the extension may be hidden. With quitInsteadOfCancel the
    // Cancel button reads "Quit". The chosen path, or none.
    virtual std::optional<std::string> runArchiveSavePanel(const std::string& folder, const std::string& title,
                                                           const std::string& proposedName,
                                                           bool quitInsteadOfCancel) = 0;
    // The restore open panel, modal: one "lumerabackup" file. The chosen
    // path, or none.
    virtual std::optional<std::string> runRestoreOpenPanel(const std::string& folder, const std::string& title) = 0;
};

class IShellProcess
{
public:
    virtual ~IShellProcess() = default;

    // Blocks the calling thread.
    virtual void sleepMs(unsigned ms) = 0;
    // Ends the process at once with the status; no termination messages.
    virtual void exitNow(int status) = 0;
    // The normal termination: the event loop ends, the termination
    // messages run.
    virtual void terminate() = 0;
    // Starts the program detached with the arguments; false when it could
    // not be started.
    virtual bool launchDetached(const std::string& program, const std::vector<std::string>& arguments) = 0;
    // This program's path and the process id.
    virtual std::string programPath() = 0;
    virtual TSInt64 processID() = 0;
    // The relaunch helper beside the program.
    virtual std::string relaunchToolPath() = 0;
    // YES while every window of the application is minimised.
    virtual bool isApplicationHidden() = 0;
    // The first of the user's Documents folders, "" when none exists.
    virtual std::string documentsFolder() = 0;
    // The user's home folder, "" when it does not exist.
    virtual std::string homeFolder() = 0;
    // The application's language: the first preferred translation.
    virtual std::string preferredLanguage() = 0;
};

// The application's one shared printer, as its settings travel through the
// user defaults ("PrintInfoDefaults").
class IPrintSettingsStore
{
public:
    virtual ~IPrintSettingsStore() = default;
    // The shared printer's settings as bytes.
    virtual std::string archive() = 0;
    // False when the bytes do not read.
    virtual bool restore(const std::string& archived) = 0;
};

// Where files opened with the application go: the library pane's library
// for temporarily added fonts and its permission-checked add.
class IFontDropTarget
{
public:
    virtual ~IFontDropTarget() = default;
    // Null while the library pane names none.
    virtual std::shared_ptr<WorkgroupProxy> temporaryFontsWorkgroup() = 0;
    // Checks the account's permissions, then adds the files temporarily as
    // an operation.
    virtual void addFilesTemporarily(const std::vector<std::string>& paths,
                                     const std::shared_ptr<WorkgroupProxy>& library) = 0;
};

// The real SDK calls.
std::shared_ptr<IStartupSdk> MakeStartupSdk();
