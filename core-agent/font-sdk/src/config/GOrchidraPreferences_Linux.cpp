// The Linux halves of GOrchidraPreferences.

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem_Mac.h"
#include "GLogger.h"
#include "GOrchidraPreferences.h"

namespace
{
// Supplies the platform's answers for the preferences store: the path of its key-value database
// and the default auto-activation list.
const char* const kLogId = "Miscellaneous";
}  // namespace

// $XDG_CONFIG_HOME/corvanta, made 0700 when missing.
TUInt32 GOrchidraPreferences::OSGetKeyValueDatabaseFileSpec(GFileSystemSpec& fileSpec)
{
    // Built in a local, so a failed folder lookup leaves the caller's fileSpec as it was.
    GFileSystemSpec folder;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId,
            GFileSystem_Mac::FSFindFolderToFileSystemSpec(GFileSystem_Mac::kUserDomain,
                                                          GFileSystem_Mac::kPreferencesFolderType,
                                                          GFileSystem_Mac::kCreateFolder, folder));
    // The result names the database file inside the folder; only the folder is created here, not
    // the file.
    folder.AppendPathComponent(GetOrchidraPrefsFileName());
    fileSpec = folder;
    return CoreErrorCodes::kSuccess;
}

// One entry, a fixed path returned without checking that the editor is installed.
std::vector<std::string> GOrchidraPreferences::OSGetDefaultAutoActivationWhiteList()
{
    // The desktop's plain text editor, the counterpart of TextEdit.
    return std::vector<std::string>(1, "/usr/bin/gedit");
}
