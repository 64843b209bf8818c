#pragma once

// GScopedAutoTempFolder: a private working folder that goes with its scope.
//
// The folder is made on the first GetFolderPath, below the user's temporary
// folder (GFileSystem::OSGetTempDirectory) with mkdtemp, so its name is
// unpredictable and it is created 0700 and owned by us, never a folder
// someone else made first. Cleanup and the destructor delete it with
// everything in it. The object is used by one thread at a time and is never
// copied; different objects get different folders.

#include "GFileSystemSpec.h"
#include "GTypes.h"

class GScopedAutoTempFolder
{
public:
    // Nothing is created on disk yet.
    GScopedAutoTempFolder();
    GScopedAutoTempFolder(const GScopedAutoTempFolder&) = delete;
    GScopedAutoTempFolder& operator=(const GScopedAutoTempFolder&) = delete;

    // Runs Cleanup; a failure is logged.
    virtual ~GScopedAutoTempFolder();

    // Sets outFolder to the working folder, making it on the first call;
    // later calls give the same folder without touching the disk. On
    // failure outFolder is empty and the next call tries again.
    TUInt32 GetFolderPath(GFileSystemSpec& outFolder);

    // Deletes the folder with its content (0 when there is none) and forgets
    // it even when the deletion fails; the next GetFolderPath makes a new one.
    TUInt32 Cleanup();

private:
    GFileSystemSpec mfsWorkFolder;
};
