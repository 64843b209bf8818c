#pragma once

// StandalonePreferencesController: the general preferences pane without its
// toolkit. It edits auto-activation (on or off, and the programs it works
// for), the sharing of usage metrics, the library that receives fonts
// dropped on the application's icon and the reset of every
// do-not-show-again choice. Auto-activation and metrics live in the SDK's
// preferences store (the agent and the plug-ins read them there); the
// library id in the user defaults ("LibraryIDToAddViaDock"). Every change
// is written at once: there is no apply step.
//
// The list holds resolved executables (PrefsAutoActivationApp), kept sorted
// by name; a path is its identity, compared byte for byte. The libraries
// pop-up lists, in the library pane's order, the libraries that may receive
// temporarily added fonts, each item carrying its id, so two libraries of
// one name both appear. The update-check box stays disabled and off: the
// package manager updates the program.
//
// Main thread only; the library notifications it observes are posted there.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "GTypes.h"
#include "PrefsAutoActivationApp.h"

// One library of the pop-up.
struct SLibraryChoice
{
    TUInt32 workgroupID = 0;
    std::string name;
};

// The libraries the pop-up may list.
class IGeneralPaneLibraries
{
public:
    virtual ~IGeneralPaneLibraries() = default;
    // The library pane's libraries that may receive temporarily added
    // fonts, in pane order; none without a main window or library pane.
    virtual std::optional<std::vector<SLibraryChoice>> listableLibraries() = 0;
    // The main window's, read when asked.
    static std::shared_ptr<IGeneralPaneLibraries> mainWindow();
};

// The pane's controls as the controller sets them.
class IGeneralPreferencesView
{
public:
    virtual ~IGeneralPreferencesView() = default;
    virtual void reloadApplications() = 0;
    virtual std::vector<size_t> selectedApplicationRows() = 0;
    // Replaces the selection.
    virtual void selectApplicationRows(const std::vector<size_t>& rows) = 0;
    virtual void setAutoActivationChecked(bool on) = 0;
    // The table and the add button.
    virtual void setApplicationListEnabled(bool enabled) = 0;
    virtual void setRemoveApplicationEnabled(bool enabled) = 0;
    virtual void setShareProfileChecked(bool on) = 0;
    virtual void setCheckForUpdatesEnabled(bool enabled, bool on) = 0;
    // The pop-up's items; selected: the index shown, none for an empty pop-up.
    virtual void setLibraries(const std::vector<SLibraryChoice>& libraries, std::optional<size_t> selected) = 0;
};

class StandalonePreferencesController
{
public:
    static const char* const kAddApplicationFolder;  // "/usr/share/applications"

    StandalonePreferencesController(IGeneralPreferencesView& view, std::shared_ptr<IGeneralPaneLibraries> libraries,
                                    AppDesktopEntries entries);
    ~StandalonePreferencesController();
    StandalonePreferencesController(const StandalonePreferencesController&) = delete;
    StandalonePreferencesController& operator=(const StandalonePreferencesController&) = delete;

    // Reads the stores into the controls and starts observing the library
    // notifications.
    void awakeFromNib();
    // Stops observing and drops the list; once.
    void prepareToBeDeallocated();

    // ---- Actions ----
    // The add panel's end: the chosen files (none when cancelled).
    void addApplicationPanelDidEnd(const std::vector<std::string>& chosenFiles);
    void removeApplication();
    void autoActivationButtonPressed(bool on);
    void shareProfileChanged(bool on);
    void disableUserWarningsButtonPressed();
    // The pop-up's index chosen.
    void addToLibraryChanged(size_t index);
    void reloadWorkgroups();

    // ---- Table ----
    size_t numberOfRows() const { return mApplications.size(); }
    // Null past the end.
    std::shared_ptr<const PrefsAutoActivationApp> applicationAtRow(size_t row) const;
    void tableViewSelectionDidChange() { updateRemoveApplicationButtonEnabled(); }
    // Whether a drag may drop: only while the list is enabled and the drag
    // carries file names.
    bool validateDrop(bool carriesFileNames) const;
    // The dropped files; true when at least one program was taken.
    bool acceptDrop(const std::vector<std::string>& files);

    // ---- List ----
    void fillAutoActivationApplications(const std::vector<std::string>& paths);
    std::vector<std::string> extractAutoActivationApplications() const;
    // Appends the paths not listed yet; when one was appended, sorts and
    // reloads, and with select selects the rows of every given path.
    void addAutoActivationApplicationPaths(const std::vector<std::string>& paths, bool select);
    std::optional<size_t> indexOfAutoActivationApplication(const std::string& path) const;
    bool autoActivationEnabled() const { return mAutoActivationEnabled; }
    const std::vector<SLibraryChoice>& libraries() const { return mLibraries; }

private:
    // The list and its buttons follow the flag; Changed also stores it.
    void showAutoActivationEnabled();
    void autoActivationEnabledChanged();
    void updateRemoveApplicationButtonEnabled();
    void setupLibrariesPopup();
    void storeApplications();
    // The programs of the chosen or dropped files, each once, in order.
    static std::vector<std::string> programsOfFiles(const std::vector<std::string>& files);

    IGeneralPreferencesView& mView;
    std::shared_ptr<IGeneralPaneLibraries> mLibrarySource;
    AppDesktopEntries mEntries;
    std::vector<std::shared_ptr<PrefsAutoActivationApp>> mApplications;
    std::vector<SLibraryChoice> mLibraries;
    bool mAutoActivationEnabled = false;
    bool mObserving = false;
    bool mTornDown = false;
};
