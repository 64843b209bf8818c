#pragma once

// GSystemFontsManager: in the client modes the user's font server decides
// which font files may stay in the OS's font folders. A run deactivates every
// font file there whose name is not on the server's list of allowed system
// fonts and moves it, under its whole former path, into a dated folder
// "Disallowed Fonts_<time>" beside the vault; at the end that folder is
// moved into "Disallowed Fonts" on the Desktop, deleted, or left, as the
// user's management setting says. In the standalone mode, with no setting
// or with an empty list a run does nothing.
//
// On Linux the system's font folders belong to root: the agent can neither
// unregister their files (fontconfig lists them without a link of ours) nor
// move them, so only the user's font folder is managed.
//
// Runs may overlap (the refresh task, the "manageSystemFonts" request): one
// runs at a time, and a run that waits supersedes the one scanning, which
// ends with kStopped at its next file; of a burst only the newest scans.
// Failures log under "SystemFontsManager".

#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GFileSystemSpec.h"
#include "GFontWorkgroupTableDef.h"
#include "GTypes.h"

class GShapeforgeConnector;
class GSqliteDatabase;

class GSystemFontsManager
{
public:
    typedef GServerUserTableDef::ESystemFontManagementSetting ESystemFontManagementSetting;
    typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;

    static constexpr const char* kDisallowedFontsFolderName = "Disallowed Fonts";

    static GSystemFontsManager& GetSharedInstance();

    GSystemFontsManager() = default;
    virtual ~GSystemFontsManager() = default;

    // One run on the calling thread; 0, kStopped when superseded or asked to
    // stop, or the error of a set-up step.
    virtual TUInt32 ManageSystemFonts();
    virtual TUInt32 GetDatabase(TDatabasePtr& db);
    // The Desktop's "Disallowed Fonts" for eMoveToDesktop, otherwise the
    // folder that holds the vault.
    virtual TUInt32 GetDisallowedFontsParentDirectory(ESystemFontManagementSetting setting, GFileSystemSpec& folder);
    // Creates the dated folder in the parent of the setting; name receives
    // the dated name.
    virtual TUInt32 GetDisallowedFontsDirectory(ESystemFontManagementSetting setting, std::string name,
                                                GFileSystemSpec& folder);
    // The font files below the folder, as the analysis helper tells them
    // from other files, with the outline files their faces name.
    virtual TUInt32 GetFontsInPath(const GFileSystemSpec& path, std::vector<GFileSystemSpec>& vFontFiles);
    virtual std::vector<std::string> OSGetFontDirectoryPathComponents(const GFileSystemSpec& folder);
    // Append the font folders of the system domains (none here: see above)
    // and of the user.
    virtual TUInt32 OSGetSystemFontsDirectories(std::vector<GFileSystemSpec>& folders);
    virtual TUInt32 OSGetUserFontsDirectories(std::vector<GFileSystemSpec>& folders);
    virtual TUInt32 OSGetMSOfficeFontsDirectory(GFileSystemSpec& folder);
    virtual TUInt32 OSGetAdobeCS2FontsDirectory(GFileSystemSpec& folder);
    virtual TUInt32 OSGetAdobeCS3FontsDirectory(GFileSystemSpec& folder);
    // Deactivates the file and moves it below disallowedFontsDir under its
    // full path; folders made for a move that failed are removed again.
    virtual TUInt32 OSDeactivateAndMoveDisallowedFont(const GFileSystemSpec& fontPath,
                                                      const GFileSystemSpec& disallowedFontsDir);
    virtual TUInt32 OSDeactivateFile(const GFileSystemSpec& file);
    // A connection to a fresh analysis helper (tests name its folder).
    virtual std::unique_ptr<GShapeforgeConnector> CreateShapeforgeConnector();
    // Whether the calling task was asked to stop.
    virtual bool IsTaskStopping();

    // The count of runs waiting for the one in progress.
    static TUInt32 AddWaitingThread();
    static TUInt32 RemoveWaitingThread();
    // kStopped while a run waits, else 0.
    static TUInt32 NoThreadsAreWaiting();
};
