#pragma once

// MainWindowFontCommands: the main window's commands on fonts, sets and
// libraries that need the library panes and the permission checks:
// deleting fonts (from sets, a library, the server library or everywhere),
// adding font files and application sets, new sets and libraries, sharing,
// favourites, missing and corrupt fonts, removing temporary fonts and
// collecting fonts for output.
//
// Confirmations run through the dialog-suppression service on the main
// window (a suppressed one ends at once with its first button, 1000);
// refused permissions show the permission alert; errors of the bridge go to
// OrchidraErrors. File panels are described (SOpenPanel) and run by the
// toolkit half through the host: the add panel and the select-app panel as
// sheets, the locate panel modally. Main thread only.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FontProxies.h"
#include "GDictionary.h"
#include "ILibraryCommandsBridge.h"
#include "LibraryProxies.h"

class PermissionsController;

// A file panel the toolkit half shows.
struct SOpenPanel
{
    enum EKind
    {
        kKind_AddFonts,   // several files and folders
        kKind_SelectApp,  // one desktop file or executable
        kKind_Locate,     // one file or folder, modal
        kKind_Collect     // one folder, may be created
    };
    EKind kind = kKind_AddFonts;
    std::string title;
    std::string message;
    std::string prompt;
    std::string startFolder;  // "" for the panel's own choice
    bool chooseFiles = true;
    bool chooseFolders = true;
    bool multiple = false;
    bool canCreateFolders = false;
    double minimumWidth = 800;
    // The locate panel's check box: its title and state; enabled for a
    // selected file only (accessoryEnabledFor).
    std::optional<std::string> checkBoxTitle;
    bool checkBoxState = false;
    std::function<bool(const std::string&)> accessoryEnabledFor;
};

struct SOpenPanelResult
{
    bool ok = false;
    std::vector<std::string> paths;
    bool checkBoxState = false;
};

class IFontCommandsHost
{
public:
    typedef std::vector<std::shared_ptr<SetProxy>> TSets;
    typedef std::vector<std::shared_ptr<WorkgroupProxy>> TWorkgroups;
    typedef std::function<void(const SOpenPanelResult&)> FPanelDone;

    virtual ~IFontCommandsHost() = default;
    virtual void* window() = 0;
    virtual std::shared_ptr<WorkgroupProxy> currentOrMostRecentWorkgroup() = 0;
    virtual std::shared_ptr<WorkgroupProxy> currentWorkgroupIfSelected() = 0;
    virtual TUInt32 currentOrSmartSearchWorkgroupID() = 0;
    virtual bool isCurrentlySelectedWorkgroupSystemWorkgroup() = 0;
    virtual bool isFindShowing() = 0;
    virtual GDictionaryPtr uiStateDictionary() = 0;

    // The library pane.
    virtual TWorkgroups selectedWorkgroups() = 0;
    virtual TSets selectedStaticSets() = 0;
    virtual TSets selectedAppSets() = 0;
    virtual TSets selectedSets() = 0;
    virtual bool ifAllowedAddFiles(const std::vector<std::string>& paths,
                                   const std::shared_ptr<WorkgroupProxy>& library, const std::shared_ptr<SetProxy>& set,
                                   bool temporary) = 0;
    virtual bool createANewStaticSet(const std::vector<TUInt32>& fontIDs) = 0;
    virtual void createANewAppSet(const std::string& identifier, const std::string& name, TUInt32 workgroupID) = 0;
    virtual void createLibrary(TSInt32 type) = 0;
    // The pane that had focus last opens its selection for editing.
    virtual void editSetOrSmartSearch() = 0;

    // The smart-set pane.
    virtual TSets selectedSmartSets() = 0;
    virtual bool createNewSmartSet(const std::shared_ptr<SmartSetProxy>& smartSet, bool showQueryClauses) = 0;

    // The lists.
    virtual std::vector<std::shared_ptr<FontProxy>> fontsInFamily(const std::shared_ptr<FamilyProxy>& family) = 0;
    virtual void redrawFontTable() = 0;
    virtual bool sortingByLocation() = 0;
    virtual void getFontListAndDisplay() = 0;
    virtual void redrawPreviewFonts() = 0;

    // The missing-font record of the window ("fontFaceID", "path").
    virtual GDictionaryPtr missingFontInfo() = 0;
    virtual void setMissingFontInfo(const GDictionaryPtr& info) = 0;

    // The toolkit.
    virtual void runOpenPanel(const SOpenPanel& panel, FPanelDone done) = 0;
    // One path: the file is selected in a file-manager window; several:
    // each folder is shown.
    virtual void revealInFileManager(const std::vector<std::string>& paths, bool selectFile) = 0;
    virtual bool isMissingFontsWindowVisible() = 0;
    virtual void showMissingFontsWindow() = 0;
    virtual void hideMissingFontsWindow() = 0;
};

class MainWindowFontCommands
{
public:
    typedef ILibraryCommandsBridge::TSets TSets;
    typedef ILibraryCommandsBridge::TFonts TFonts;
    typedef std::vector<std::shared_ptr<GItem>> TItems;

    static const char* const kCreateAppSetPathKey;                   // "createAppSetPathKey"
    static const char* const kMissingFontsAutorepairButtonStateKey;  // "MissingFontsAutorepairButtonState"
    static const char* const kSuppressMissingFontsAlertKey;          // "SuppressMissingFontsAlert"
    static const char* const kFontFaceIDKey;                         // "fontFaceID"
    static const char* const kPathKey;                               // "path"

    MainWindowFontCommands(IFontCommandsHost* host, std::shared_ptr<ILibraryCommandsBridge> bridge,
                           std::shared_ptr<PermissionsController> permissions);

    // ---- Deleting fonts ----
    // The request of a pane; resetSelection forgets the pane's saved selection.
    void deleteFonts(const TItems& fonts, bool removeFromWorkgroup, const std::function<void()>& resetSelection);
    void finishDeleteFontsWithReturnCode(int returnCode, const TItems& fonts, TUInt32 workgroupID);
    void finishDeleteFontsFromAllLibrariesWithReturnCode(int returnCode, const TItems& fonts);

    // ---- Adding fonts and application sets ----
    void addFonts() { handleAddFonts(false, true); }
    void addFontsTemporarily() { handleAddFonts(true, true); }
    void handleAddFonts(bool temporary, bool checkForSets);
    void presentAddFontsDialog(const std::shared_ptr<WorkgroupProxy>& library, const std::shared_ptr<SetProxy>& set,
                               bool temporary);
    void createAppSet();
    void presentSelectAppDialog(const std::shared_ptr<WorkgroupProxy>& library);
    void selectAppPanelDidEnd(const SOpenPanelResult& result, const std::shared_ptr<WorkgroupProxy>& library);
    // The folder the select-app panel opens in.
    static std::string selectAppStartFolder();
    // An application's set identifier (the desktop-file id, else the
    // executable's file name) and name (the entry's Name, else the file
    // name without ".desktop"); no identifier for a path that has none.
    static std::optional<std::pair<std::string, std::string>> appSetIdentifierAndName(const std::string& path);

    // ---- Sets, sharing and favourites ----
    bool createNewSmartSet(const std::shared_ptr<SmartSetProxy>& smartSet, bool showQueryClauses);
    void createSmartSet();
    void createStaticSet();
    void createStaticSetFromSelection(const TItems& items);
    static bool canAddSelectedFont(TSInt32 locationType, TSInt32 workgroupType);
    void newLibrary();
    void editSetOrSmartSearch();
    void shareLibrary();
    void unshareLibrary();
    void setFontsFavorite(const TFonts& fonts, bool favorite);
    void toggleFavorite(const TItems& items);
    // 1 all favourites, 0 none (also for none), -1 mixed.
    static TSInt32 favoriteStateForItems(const TItems& items);

    // ---- Missing, corrupt and temporary fonts ----
    void handleMissingFontsDetected(const GDictionaryPtr& userInfo);
    void dismissMissingFontsAlert();
    void toggleShowMissingFontsDialog(bool ticked);
    void openFindMissingFontDialog(const TItems& selection);
    void openFindMissingFontDialogForFontID(TUInt32 fontID);
    // The default button of a failed repair's alert locates again, 0.01 s later.
    void findMissingErrorAlertDidEnd(int returnCode, TUInt32 fontID);
    // The locate panel's check box: enabled for an existing file, disabled
    // for a folder; nullopt leaves it (the path does not exist).
    static std::optional<bool> locateCheckBoxEnabledFor(const std::string& path);
    // The nearest existing folder of the path's folders; home for none.
    static std::string locateStartFolder(const std::string& path);
    void handleMissingFontRepaired();
    void revealFilesInFinder(const TItems& items);
    void removeAllTemporaryFonts();
    void checkForCorruption(const TItems& items);

    // ---- Collecting fonts for output ----
    void collectFontsForOutput(const TItems& items);
    void collectFontsForOutputPanelDidEnd(const SOpenPanelResult& result, const TItems& items, TUInt32 workgroupID);
    void unavailableFontToExportDetected(const GDictionaryPtr& userInfo);
    void doExportOfAvailableFonts(const GDictionaryPtr& context);
    void noPermissionToExportFontsAlert();

private:
    bool Permitted(const std::string& key, std::optional<TUInt32> workgroupID) const;
    void ShowPermissionAlert(const std::string& key) const;
    void ShowError(const ILibraryCommandsBridge::TError& error) const;
    static TFonts FontsOf(const TItems& items);

    IFontCommandsHost* mHost;
    std::shared_ptr<ILibraryCommandsBridge> mBridge;
    std::shared_ptr<PermissionsController> mPermissions;
    std::shared_ptr<int> mAlive = std::make_shared<int>(0);
};
