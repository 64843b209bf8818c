#pragma once

// GStartupManagers: what the start-up and shutdown sequences ask of the
// agent's managers that sit above the start-up layer: the refresh task of
// the active-font list, the Typekit folder watcher, the font manager and the
// library manager. The program installs the implementation that calls them;
// tests install fakes. Without one, the work of those managers is
// kNotInitialized (a sequence logs the step and goes on), while stopping the
// refresh task and starting or stopping the Typekit watcher, of which none
// runs then, succeed.
//
// Calls come from the task threads of the start-up and shutdown tasks (and
// of the login task); an implementation guards what it shares.

#include <memory>
#include <vector>

#include "GTypes.h"

class GStartupManagers
{
public:
    typedef std::shared_ptr<GStartupManagers> TPtr;

    virtual ~GStartupManagers() = default;

    // Schedules the refresh of the active-font list to run now.
    virtual TUInt32 ExecuteRefreshFontsTaskNow() = 0;
    // Unschedules and stops the refresh task; 0 also when none runs.
    virtual TUInt32 StopRefreshFontsTask() = 0;
    // Starts and stops watching the Typekit folder.
    virtual TUInt32 StartTypekitFolderWatcher() = 0;
    virtual TUInt32 StopTypekitFolderWatcher() = 0;
    // Removes every temporary font from the library (in batches when asked).
    virtual TUInt32 DeleteAllTemporaryFonts(bool bBatching) = 0;
    // Takes faces left in place into the vault, library by library.
    virtual TUInt32 MoveFontsIntoTheVault(const std::vector<TUInt32>& fontIDs) = 0;
    // The faces whose files the analysis helper finds corrupt; those found
    // so far are handed back also on failure.
    virtual TUInt32 GetCorruptFontsFromIDs(const std::vector<TUInt32>& fontIDs,
                                           std::vector<TUInt32>& corruptFontIDs) = 0;
    // Removes the faces from the libraries (and what no longer has a use).
    virtual TUInt32 DeleteFontsFromWorkgroupsInLocalDB(const std::vector<TUInt32>& fontIDs,
                                                       const std::vector<TUInt32>& workgroupIDs) = 0;

    // The installed managers; never null.
    static TPtr GetShared();
    // Null goes back to the managers that answer kNotInitialized.
    static void SetShared(const TPtr& managers);
};
