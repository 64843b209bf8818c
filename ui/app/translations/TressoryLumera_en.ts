<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Localizable</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>Quit</translation>
    </message>
    <message>
        <source>TryAgain</source>
        <translation>Try Again</translation>
    </message>
    <message>
        <source>InvalidHostsError</source>
        <translation>The hosts file of this computer does not name localhost. Tressory Lumera cannot reach its agent and quits.</translation>
    </message>
    <message>
        <source>WarnUserAgentRelaunchFailedTitleStandalone</source>
        <translation>The Tressory Lumera agent is not running.</translation>
    </message>
    <message>
        <source>WarnUserAgentRelaunchFailedMessageStandalone</source>
        <translation>Tressory Lumera could not start its agent again. Try again, or quit Tressory Lumera.</translation>
    </message>
    <message>
        <source>CannotModifyOffline</source>
        <translation>This cannot be changed while you are offline.</translation>
    </message>
    <message>
        <source>CannotConnectToServer</source>
        <translation>The connection to the server was lost.</translation>
    </message>
    <message>
        <source>CohortiaPermissionDenied</source>
        <translation>You do not have permission to change this team library.</translation>
    </message>
    <message>
        <source>FromRestrictedWorkgroupError</source>
        <translation>Fonts cannot be taken from a restricted library.</translation>
    </message>
    <message>
        <source>SelectedFontsCannotBeRemoved</source>
        <translation>The selected fonts cannot be removed.</translation>
    </message>
    <message>
        <source>UnshareFailedFontsNotDownloaded</source>
        <translation>The library cannot be unshared until all of its fonts are downloaded.</translation>
    </message>
    <message>
        <source>AllOfTheFontsToExportAreUnavailableText</source>
        <translation>None of the fonts to export are available.</translation>
    </message>
    <message>
        <source>OperationCouldNotBeCompleted</source>
        <translation>The operation could not be completed.</translation>
    </message>
    <message>
        <source>GVaultArchiver::kRunningOutOfDiskSpace</source>
        <translation>There is not enough disk space to archive the vault.</translation>
    </message>
    <message>
        <source>GVaultArchiver::kRunningOutOfDiskSpace::Solution</source>
        <translation>Free some disk space, or choose another disk, and try again.</translation>
    </message>
    <message>
        <source>GVaultArchiver::kPermissionsIssue</source>
        <translation>The vault could not be archived because of file permissions.</translation>
    </message>
    <message>
        <source>GVaultArchiver::kPermissionsIssue::Solution</source>
        <translation>Check that you may write to the chosen folder and try again.</translation>
    </message>
    <message>
        <source>GenericContactAdministrator</source>
        <translation>Please contact your administrator.</translation>
    </message>
    <message>
        <source>GenericUnknownError</source>
        <translation>An unknown error occurred.</translation>
    </message>
    <message>
        <source>LastLogin</source>
        <translation>Last login:</translation>
    </message>
    <message>
        <source>ServerCouldntBeFoundError</source>
        <translation>The server could not be found.</translation>
    </message>
    <message>
        <source>ServerReturnedAnErrorWhileConnectingError</source>
        <translation>The server returned an error while connecting.</translation>
    </message>
    <message>
        <source>Activated (LOCALIZE ME)</source>
        <translation>Activated</translation>
    </message>
    <message>
        <source>Auto-Activated Fonts (LOCALIZE ME)</source>
        <translation>Auto-Activated Fonts</translation>
    </message>
    <message>
        <source>Duplicate Fonts (LOCALIZE ME)</source>
        <translation>Duplicate Fonts</translation>
    </message>
    <message>
        <source>Favorite Fonts (LOCALIZE ME)</source>
        <translation>Favorite Fonts</translation>
    </message>
    <message>
        <source>Recently Added Fonts (LOCALIZE ME)</source>
        <translation>Recently Added Fonts</translation>
    </message>
    <message>
        <source>Font Library</source>
        <translation>Font Library</translation>
    </message>
    <message>
        <source>Library</source>
        <translation>Library</translation>
    </message>
    <message>
        <source>SystemFontsWkgp</source>
        <translation>System Fonts</translation>
    </message>
    <message>
        <source>CollectedFonts</source>
        <translation>CollectedFonts</translation>
    </message>
    <message>
        <source>All Server Fonts</source>
        <translation>All Server Fonts</translation>
    </message>
    <message>
        <source>Personal Workgroup</source>
        <translation>Personal Library</translation>
    </message>
    <message>
        <source>System Fonts</source>
        <translation>System Fonts</translation>
    </message>
    <message>
        <source>My Fonts</source>
        <translation>My Fonts</translation>
    </message>
    <message>
        <source>Google Library (LOCALIZE ME)</source>
        <translation>Google Fonts</translation>
    </message>
    <message>
        <source>Typekit Library (LOCALIZE ME)</source>
        <translation>Typekit Fonts</translation>
    </message>
    <message>
        <source>Master Font Library (LOCALIZE ME)</source>
        <translation>Master Font Library</translation>
    </message>
    <message>
        <source>Multiple</source>
        <translation>Multiple Libraries</translation>
    </message>
    <message>
        <source>Local Personal Workgroup</source>
        <translation>Local Library</translation>
    </message>
    <message>
        <source>LOCALIZE ME - Other</source>
        <translation>Other System Fonts</translation>
    </message>
    <message>
        <source>LOCALIZE ME - User</source>
        <translation>User Fonts</translation>
    </message>
    <message>
        <source>LOCALIZE ME - Local</source>
        <translation>Local Fonts</translation>
    </message>
    <message>
        <source>LOCALIZE ME - Network</source>
        <translation>Network Fonts</translation>
    </message>
    <message>
        <source>LOCALIZE ME - System</source>
        <translation>System Folder Fonts</translation>
    </message>
    <message>
        <source>GlobalWorkgroup</source>
        <translation>Global Library</translation>
    </message>
    <message>
        <source>PersonalWorkgroup</source>
        <translation>Personal Library</translation>
    </message>
    <message>
        <source>StandaloneLocalPersonalWorkgroup</source>
        <translation>Local Library</translation>
    </message>
    <message>
        <source>SystemWorkgroup</source>
        <translation>System Fonts</translation>
    </message>
    <message>
        <source>GoogleWebFonts</source>
        <translation>Google Fonts</translation>
    </message>
    <message>
        <source>TypekitLibrary</source>
        <translation>Typekit Fonts</translation>
    </message>
    <message>
        <source>FontServerLibrary</source>
        <translation>Vellumix Library</translation>
    </message>
    <message>
        <source>CohortiaLibrary</source>
        <translation>Team Library</translation>
    </message>
    <message>
        <source>PreviewWorkgroup</source>
        <translation>Preview Library</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Cancelling</source>
        <translation>Cancelling…</translation>
    </message>
    <message>
        <source>Continue</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>InPlaceFontsWillBeAddedToTheVault</source>
        <translation>Fonts left in place will be copied into the vault.</translation>
    </message>
    <message>
        <source>TempFontsWillBeIgnoredVellumix</source>
        <translation>Fonts added temporarily are not carried into a Vellumix library.</translation>
    </message>
    <message>
        <source>TempFontsWillBeIgnoredCohortia</source>
        <translation>Fonts added temporarily are not carried into a Cohortia library.</translation>
    </message>
    <message>
        <source>RemoveAndReAddTempFontsVellumix</source>
        <translation>To share temporary fonts through Vellumix, remove them and add them again without the temporary option.</translation>
    </message>
    <message>
        <source>RemoveAndReAddTempFontsCohortia</source>
        <translation>To share temporary fonts with your team, remove them and add them again without the temporary option.</translation>
    </message>
    <message>
        <source>CannotAddFontsOffline</source>
        <translation>Fonts cannot be added while you are offline.</translation>
    </message>
    <message>
        <source>CorruptFont</source>
        <translation>The font file is damaged.</translation>
    </message>
    <message>
        <source>MissingPrinterFile</source>
        <translation>The printer file of the font is missing.</translation>
    </message>
    <message>
        <source>PluginInstallFailedFormat</source>
        <translation>The plug-in for %@ could not be installed.</translation>
    </message>
    <message>
        <source>UnopkgRefusesRoot</source>
        <translation>LibreOffice's extension manager does not install an extension for the root user alone. Start Tressory Lumera as your own user (or with sudo from it) to install the plug-in.</translation>
    </message>
    <message>
        <source>NotAFontFile</source>
        <translation>Not a font file; skipped.</translation>
    </message>
    <message>
        <source>FileNoLongerThere</source>
        <translation>The file is no longer there.</translation>
    </message>
    <message>
        <source>FileNotReadable</source>
        <translation>Permission denied: you may not read this file or folder.</translation>
    </message>
    <message>
        <source>PathNotRepresentable</source>
        <translation>The file's name is not valid text.</translation>
    </message>
    <message>
        <source>PostscriptNameUnavailableStr</source>
        <translation>(no PostScript name)</translation>
    </message>
    <message>
        <source>MovingInPlaceFontsToVault</source>
        <translation>Moving fonts into the vault</translation>
    </message>
    <message>
        <source>PreviewFontMissingText</source>
        <translation>The font's files are missing</translation>
    </message>
    <message>
        <source>PreviewFontWindowsOnlyText</source>
        <translation>Font for another system: no preview</translation>
    </message>
    <message>
        <source>PreviewGeneratingPreviewText</source>
        <translation>Generating preview…</translation>
    </message>
    <message>
        <source>PreviewFontNotAvailableText</source>
        <translation>Preview not available</translation>
    </message>
    <message>
        <source>FontDoesNotMatchAlertTitle</source>
        <translation>The chosen file is not the missing font.</translation>
    </message>
    <message>
        <source>FontDoesNotMatchAlertMessage</source>
        <translation>Locate the file of the font itself, or cancel to leave the font missing.</translation>
    </message>
    <message>
        <source>LocateFontLabel</source>
        <translation>Locate…</translation>
    </message>
    <message>
        <source>DuplicateFontAlertTitle</source>
        <translation>This font is already in the library.</translation>
    </message>
    <message>
        <source>DuplicateFontAlertMessage</source>
        <translation>The file was not used to repair the missing font, because the library already holds the same font.</translation>
    </message>
    <message>
        <source>SomeFontsCouldNotBeActivatedMessage</source>
        <translation>Some of the fonts could not be activated.</translation>
    </message>
    <message>
        <source>Do not show this message again</source>
        <translation>Do not show this message again</translation>
    </message>
    <message>
        <source>CannotActivateOffline</source>
        <translation>Fonts cannot be activated while you are offline.</translation>
    </message>
    <message>
        <source>CannotExportOffline</source>
        <translation>Fonts cannot be collected while you are offline.</translation>
    </message>
    <message>
        <source>TressoryLoginFailedInvalidCredentials</source>
        <translation>The email address or password is not correct.</translation>
    </message>
    <message>
        <source>TressoryLoginFailedUnableToConnect</source>
        <translation>Tressory Lumera could not connect to your account. Check your network connection and try again.</translation>
    </message>
    <message>
        <source>TressoryLoginFailedServerError</source>
        <translation>The account server had a problem. Try again later.</translation>
    </message>
    <message>
        <source>TressoryLoginFailedSessionExpired</source>
        <translation>Your session has expired. Sign in again.</translation>
    </message>
    <message>
        <source>SessionMismatchError</source>
        <translation>This vault belongs to another account. Sign in with the account that made it.</translation>
    </message>
    <message>
        <source>LoggedOutFromTressoryServer</source>
        <translation>You have been signed out of your account.</translation>
    </message>
    <message>
        <source>LoggedOutIncompatibleClient</source>
        <translation>This version of Tressory Lumera can no longer sign in to your account.</translation>
    </message>
    <message>
        <source>ClickUpdateNow</source>
        <translation>Click Update Now to get the current version.</translation>
    </message>
    <message>
        <source>Update Now</source>
        <translation>Update Now</translation>
    </message>
    <message>
        <source>VaultArchiveWindowTitle</source>
        <translation>Archive Vault</translation>
    </message>
    <message>
        <source>VaultArchiveProgressTitle</source>
        <translation>Archiving the vault</translation>
    </message>
    <message>
        <source>VaultArchiveProgressStartMessage</source>
        <translation>Preparing the archive…</translation>
    </message>
    <message>
        <source>VaultRestoreWindowTitle</source>
        <translation>Restore Vault</translation>
    </message>
    <message>
        <source>VaultRestoreProgressTitle</source>
        <translation>Restoring the vault</translation>
    </message>
    <message>
        <source>VaultRestoreProgressStartMessage</source>
        <translation>Preparing the restore…</translation>
    </message>
    <message>
        <source>GVaultArchiver::kRunningOutOfDiskSpace::UnarchiveTitle</source>
        <translation>There is not enough disk space to restore the vault.</translation>
    </message>
    <message>
        <source>GVaultArchiver::kPermissionsIssue::UnarchiveTitle</source>
        <translation>The vault could not be restored because of file permissions.</translation>
    </message>
    <message>
        <source>VaultRestoreInvalidArchive</source>
        <translation>The file is not a vault archive, or it is damaged.</translation>
    </message>
    <message>
        <source>VaultRestoreInvalidDatabase</source>
        <translation>The font database in the archive is damaged.</translation>
    </message>
    <message>
        <source>VaultRestoreIncompatibleDatabase</source>
        <translation>The archive's font database cannot be used by this version of Tressory Lumera.</translation>
    </message>
    <message>
        <source>GVaultArchiver_ShuttingDownCore</source>
        <translation>Stopping the agent…</translation>
    </message>
    <message>
        <source>GVaultArchiver_CreatingTempDir</source>
        <translation>Making a working folder…</translation>
    </message>
    <message>
        <source>GVaultArchiver_CopyingVault</source>
        <translation>Copying the vault…</translation>
    </message>
    <message>
        <source>GVaultArchiver_CollectingInPlace</source>
        <translation>Collecting fonts left in place…</translation>
    </message>
    <message>
        <source>GVaultArchiver_Compressing</source>
        <translation>Compressing the archive…</translation>
    </message>
    <message>
        <source>GVaultArchiver_RemovingTempDir</source>
        <translation>Removing the working folder…</translation>
    </message>
    <message>
        <source>GVaultArchiver_CreatingNewVault</source>
        <translation>Making the new vault…</translation>
    </message>
    <message>
        <source>GVaultArchiver_DecompressingArchive</source>
        <translation>Unpacking the archive…</translation>
    </message>
    <message>
        <source>GVaultArchiver_UpdatingInPlaceFonts</source>
        <translation>Restoring fonts left in place…</translation>
    </message>
    <message>
        <source>GVaultArchiver_ChangingVaultPath</source>
        <translation>Switching to the restored vault…</translation>
    </message>
    <message>
        <source>GVaultArchiver_RemovingArchive</source>
        <translation>Cleaning up…</translation>
    </message>
    <message>
        <source>PasteboardLanguageCode</source>
        <translation>en</translation>
    </message>
    <message>
        <source>ErrorLoadingPasteboardPicker</source>
        <translation>The sample templates could not be loaded.</translation>
    </message>
    <message>
        <source>ErrorLoadingPasteboardTemplate</source>
        <translation>This sample template could not be loaded.</translation>
    </message>
    <message>
        <source>Select</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>Font:</source>
        <translation>Font:</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>Type:</translation>
    </message>
    <message>
        <source>Foundry:</source>
        <translation>Foundry:</translation>
    </message>
    <message>
        <source>Class:</source>
        <translation>Class:</translation>
    </message>
    <message>
        <source>Family:</source>
        <translation>Family:</translation>
    </message>
    <message>
        <source>Version:</source>
        <translation>Version:</translation>
    </message>
    <message>
        <source>PasteboardDefaultFormat</source>
        <translation>{0} ({1})</translation>
    </message>
    <message>
        <source>Default</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>NA</source>
        <translation>NA</translation>
    </message>
    <message>
        <source>SomeFontsCouldNotBeAddedToNewSet</source>
        <translation>Some fonts could not be added to the new set.</translation>
    </message>
    <message>
        <source>SomeFontsInPasteboardCannotBeCopiedLibrary</source>
        <translation>Some fonts of this template belong to a library whose fonts cannot be copied into the current library.</translation>
    </message>
    <message>
        <source>PasteboardPrintBackground</source>
        <translation>Background: {0}</translation>
    </message>
    <message>
        <source>PasteboardPrintText</source>
        <translation>Text: {0}</translation>
    </message>
    <message>
        <source>PasteboardPrintDate</source>
        <translation>Printed: {0}</translation>
    </message>
    <message>
        <source>PasteboardBack</source>
        <translation>Templates</translation>
    </message>
    <message>
        <source>PasteboardInfo</source>
        <translation>Info</translation>
    </message>
    <message>
        <source>PasteboardActions</source>
        <translation>Actions</translation>
    </message>
    <message>
        <source>PasteboardPrint</source>
        <translation>Print…</translation>
    </message>
    <message>
        <source>WebPagePrintFailed</source>
        <translation>The page was not printed.</translation>
    </message>
    <message>
        <source>WebPagePrintFailedFormat</source>
        <translation>Printing to {0} did not succeed. Check that its folder can be written or that the printer is on, then print again.</translation>
    </message>
    <message>
        <source>WebPagePrintBusy</source>
        <translation>Another print is still running. Print again when it has ended.</translation>
    </message>
    <message>
        <source>WebPagePrintNoPrinter</source>
        <translation>No printer is set up here. Choose Print to File in the print dialog, or set up a printer, then print again.</translation>
    </message>
    <message>
        <source>WebPagePrintNoFile</source>
        <translation>Print to File needs a file name. Choose one in the print dialog, then print again.</translation>
    </message>
    <message>
        <source>AgentNotAnsweringNotice</source>
        <translation>The font agent does not answer. The window goes on; what needs the agent is done once it answers again.</translation>
    </message>
    <message>
        <source>AgentNotAnsweringWaitingFormat</source>
        <translation>The font agent does not answer; waiting for it: %1. The window goes on; a command it leaves unanswered is named in an alert.</translation>
    </message>
    <message>
        <source>AgentLeftCommandUnansweredFormat</source>
        <translation>The font agent did not answer “%1”, so it was not done.</translation>
    </message>
    <message>
        <source>AgentLeftCommandUnansweredInfo</source>
        <translation>The agent may be stopped or busy. Try again to hand the command on once more; it is done once the agent answers.</translation>
    </message>
    <message>
        <source>AgentRefusedCommandFormat</source>
        <translation>The font agent refused “%1”, so it was not done.</translation>
    </message>
    <message>
        <source>AgentRefusedCommandInfo</source>
        <translation>Its answer: %1 (%2). Try the command again; if it is refused again, the program's log says more.</translation>
    </message>
    <message>
        <source>CommandUnnamed</source>
        <translation>a change</translation>
    </message>
    <message>
        <source>AgentDoesNotAnswerAtStart</source>
        <translation>The font agent does not answer.</translation>
    </message>
    <message>
        <source>AgentDoesNotAnswerAtStartInfo</source>
        <translation>The agent (Typewarden) runs but is stopped or busy. The window opens once it answers again; Cancel quits, and the program may be started later.</translation>
    </message>
    <message>
        <source>CommandRenameLibrary</source>
        <translation>Rename Library</translation>
    </message>
    <message>
        <source>CommandRenameSet</source>
        <translation>Rename Set</translation>
    </message>
    <message>
        <source>CommandRenameSmartSet</source>
        <translation>Rename Smart Set</translation>
    </message>
    <message>
        <source>CommandRefreshActiveFonts</source>
        <translation>Refresh Active Fonts</translation>
    </message>
    <message>
        <source>CommandActivateSets</source>
        <translation>Activate Sets</translation>
    </message>
    <message>
        <source>CommandDeactivateSets</source>
        <translation>Deactivate Sets</translation>
    </message>
    <message>
        <source>CommandReadLibraryPermissionsFormat</source>
        <translation>Permissions of “%1”, which its drags wait for</translation>
    </message>
    <message>
        <source>CommandCheckDatabaseVersions</source>
        <translation>Check of the database versions, which the window waits for</translation>
    </message>
    <message>
        <source>LibraryPermissionsNotKnownInfo</source>
        <translation>The permissions of “%1” are not known yet: the font agent does not answer. Choose the command again once it answers.</translation>
    </message>
    <message>
        <source>CommandNewSet</source>
        <translation>New Set</translation>
    </message>
    <message>
        <source>CommandNewSmartSet</source>
        <translation>New Smart Set</translation>
    </message>
    <message>
        <source>CommandDeleteSets</source>
        <translation>Delete Sets</translation>
    </message>
    <message>
        <source>CommandDeleteFonts</source>
        <translation>Delete Fonts</translation>
    </message>
    <message>
        <source>CommandDeleteLibrary</source>
        <translation>Delete Library</translation>
    </message>
    <message>
        <source>CommandAddFontsToSet</source>
        <translation>Add Fonts to Set</translation>
    </message>
    <message>
        <source>CommandMoveFontsToSet</source>
        <translation>Move Fonts to Set</translation>
    </message>
    <message>
        <source>CommandMoveSets</source>
        <translation>Move Sets</translation>
    </message>
    <message>
        <source>CommandCopySets</source>
        <translation>Copy Sets</translation>
    </message>
    <message>
        <source>CommandNewLibrary</source>
        <translation>New Library</translation>
    </message>
    <message>
        <source>CommandEditSmartSet</source>
        <translation>Edit Smart Set</translation>
    </message>
    <message>
        <source>CommandMarkFavorite</source>
        <translation>Mark as Favorite</translation>
    </message>
    <message>
        <source>CommandUnmarkFavorite</source>
        <translation>Unmark as Favorite</translation>
    </message>
    <message>
        <source>CommandRemoveTemporaryFonts</source>
        <translation>Remove Temporary Fonts</translation>
    </message>
    <message>
        <source>CommandCheckFonts</source>
        <translation>Check Fonts</translation>
    </message>
    <message>
        <source>CommandCollectForOutput</source>
        <translation>Collect for Output</translation>
    </message>
    <message>
        <source>CommandLocateFont</source>
        <translation>Locate Missing Font</translation>
    </message>
    <message>
        <source>CommandShareLibrary</source>
        <translation>Share Library</translation>
    </message>
    <message>
        <source>CommandUnshareLibrary</source>
        <translation>Unshare Library</translation>
    </message>
    <message>
        <source>CommandLogIn</source>
        <translation>Log In</translation>
    </message>
    <message>
        <source>CommandLogOut</source>
        <translation>Log Out</translation>
    </message>
    <message>
        <source>CommandSyncFonts</source>
        <translation>Sync Fonts</translation>
    </message>
    <message>
        <source>CommandSynchronizeWebFonts</source>
        <translation>Synchronize Web Fonts</translation>
    </message>
    <message>
        <source>CommandDeactivateSystemFonts</source>
        <translation>Deactivate System Fonts</translation>
    </message>
    <message>
        <source>PrintFileDiskFullFormat</source>
        <translation>{0} was not written: its disk is full ({1} free). Make room on it or choose a place on another disk, then try again.</translation>
    </message>
    <message>
        <source>PrintFileDiskFullRoomUnknownFormat</source>
        <translation>{0} was not written: its disk is full. Make room on it or choose a place on another disk, then try again.</translation>
    </message>
    <message>
        <source>PrintFileNotWrittenFormat</source>
        <translation>{0} was not written: {1}. Check that its folder can be written, then try again.</translation>
    </message>
    <message>
        <source>PreviewPrintFailed</source>
        <translation>The previews were not printed.</translation>
    </message>
    <message>
        <source>PreviewPictureNotWritten</source>
        <translation>The preview's picture was not saved.</translation>
    </message>
    <message>
        <source>PreviewPrintNotStartedFormat</source>
        <translation>The print on {0} could not start. Check that the printer is set up and on, then print again.</translation>
    </message>
    <message>
        <source>PasteboardSaveAsSet</source>
        <translation>Save Fonts as Set</translation>
    </message>
    <message>
        <source>PasteboardSelectATemplate</source>
        <translation>Select a template</translation>
    </message>
    <message>
        <source>PluginInstallAuthorization</source>
        <translation>Tressory Lumera wants to install its plug-ins.</translation>
    </message>
    <message>
        <source>FontManagementSDKInstallFailedTitle</source>
        <translation>A component could not be installed.</translation>
    </message>
    <message>
        <source>FontManagementSDKInstallFailedMessage</source>
        <translation>Tressory Lumera could not install {0}. Check that the folder belongs to you and can be written, then install again from the Plug-in Manager.</translation>
    </message>
    <message>
        <source>Application Not Found</source>
        <translation>Application Not Found</translation>
    </message>
    <message>
        <source>RelaunchFailedTitle</source>
        <translation>Tressory Lumera could not open itself again.</translation>
    </message>
    <message>
        <source>RelaunchFailedMessage</source>
        <translation>It quits now. Open it again yourself to go on.</translation>
    </message>
    <message>
        <source>HostAppsLaunchedErrorMsgText</source>
        <translation>Restart the applications whose plug-ins changed.</translation>
    </message>
    <message>
        <source>HostAppsLaunchedErrorInfoText</source>
        <translation>An application whose plug-in was installed is still running. Quit it and open it again to load the plug-in.</translation>
    </message>
    <message>
        <source>InstallEllipsis</source>
        <translation>Install…</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>InstallPlugInMesssageText</source>
        <translation>Tressory Lumera can install or update the plug-ins for your applications. Install them now?</translation>
    </message>
    <message>
        <source>InstallSDKMesssageText</source>
        <translation>Tressory Lumera must install or update the components it needs. Install them now?</translation>
    </message>
    <message>
        <source>CacheCleanerPrimary</source>
        <translation>Clean the font caches?</translation>
    </message>
    <message>
        <source>CacheCleanerMessage</source>
        <translation>Tressory Lumera removes the font caches of your account and has fontconfig build them again. Applications that are running keep their old caches until you quit them and open them again; the computer need not restart.</translation>
    </message>
    <message>
        <source>CacheCleanerRestartButton</source>
        <translation>Clean Caches</translation>
    </message>
    <message>
        <source>CacheCleanerLearnButton</source>
        <translation>Learn More…</translation>
    </message>
    <message>
        <source>CacheCleanerURL</source>
        <translation>https://help.corvanta.com/tressory-lumera/font-cache-cleaner</translation>
    </message>
    <message>
        <source>CacheCleanerAuthorization</source>
        <translation>Tressory Lumera wants to clean the font caches.</translation>
    </message>
    <message>
        <source>TressoryLumeraWindowTitleOnline</source>
        <translation>Tressory Lumera</translation>
    </message>
    <message>
        <source>TressoryLumeraWindowTitleOffline</source>
        <translation>Tressory Lumera (offline)</translation>
    </message>
    <message>
        <source>TressoryLumeraWindowTitleOnlineFormat</source>
        <translation>Tressory Lumera — %1</translation>
    </message>
    <message>
        <source>TressoryLumeraWindowTitleOfflineFormat</source>
        <translation>Tressory Lumera — %1 (offline)</translation>
    </message>
    <message>
        <source>FontPreviewTitle</source>
        <translation>Previews</translation>
    </message>
    <message>
        <source>WorkgroupNamePreviewOnlyLabel</source>
        <translation>(preview only)</translation>
    </message>
    <message>
        <source>ProblemFontsSetName</source>
        <translation>Problem fonts %1</translation>
    </message>
    <message>
        <source>FontMissingTitle</source>
        <translation>Some fonts are missing or damaged.</translation>
    </message>
    <message>
        <source>FontMissingMessage</source>
        <translation>Their files were moved, deleted or are damaged. Such fonts are marked in the font list.</translation>
    </message>
    <message>
        <source>ProgressTitle_FontServerDataReplicating</source>
        <translation>Synchronising libraries</translation>
    </message>
    <message>
        <source>DisablingGoogleFonts</source>
        <translation>Switching off the web fonts</translation>
    </message>
    <message>
        <source>RemovingFontsFromVault</source>
        <translation>Removing the web fonts from the vault</translation>
    </message>
    <message>
        <source>TooManyFontsToPrintFormat</source>
        <translation>Tressory Lumera prints at most %1 fonts at a time. Show fewer previews and print again.</translation>
    </message>
    <message>
        <source>PreparingPrintJob</source>
        <translation>Preparing the previews for printing…</translation>
    </message>
    <message>
        <source>ProblemFontsDetectedMessage</source>
        <translation>Some files were not added.</translation>
    </message>
    <message>
        <source>FontsAddedNone</source>
        <translation>No fonts were added.</translation>
    </message>
    <message>
        <source>FontsAddedOne</source>
        <translation>1 font was added.</translation>
    </message>
    <message>
        <source>FontsAddedFormat</source>
        <translation>%1 fonts were added.</translation>
    </message>
    <message>
        <source>FontsHeldOne</source>
        <translation>1 font was already in the library.</translation>
    </message>
    <message>
        <source>FontsHeldFormat</source>
        <translation>%1 fonts were already in the library.</translation>
    </message>
    <message>
        <source>FilesRefusedNone</source>
        <translation>Every file was added.</translation>
    </message>
    <message>
        <source>FilesRefusedOne</source>
        <translation>1 file was not added.</translation>
    </message>
    <message>
        <source>FilesRefusedFormat</source>
        <translation>%1 files were not added.</translation>
    </message>
    <message>
        <source>OptionToAddFontsLeftInPlaceInformativeText</source>
        <translation>The damaged fonts among them can still be added where they are.</translation>
    </message>
    <message>
        <source>WillNotAddFontsInformativeText</source>
        <translation>These files cannot be added.</translation>
    </message>
    <message>
        <source>AddInPlaceButtonTitle</source>
        <translation>Add Where They Are</translation>
    </message>
    <message>
        <source>DoNotAddButtonTitle</source>
        <translation>Don't Add</translation>
    </message>
    <message>
        <source>ProblemFontsFileColumn</source>
        <translation>File</translation>
    </message>
    <message>
        <source>ProblemFontsReasonColumn</source>
        <translation>Reason</translation>
    </message>
    <message>
        <source>CurrentFont</source>
        <translation>Stays active</translation>
    </message>
    <message>
        <source>RequestedFont</source>
        <translation>Activated instead</translation>
    </message>
    <message>
        <source>CantActivateFontsTitle</source>
        <translation>Fonts with the same name</translation>
    </message>
    <message>
        <source>FontDisplayNameColumn</source>
        <translation>Font</translation>
    </message>
    <message>
        <source>activationOutcome</source>
        <translation>Outcome</translation>
    </message>
    <message>
        <source>QuickSearchTooltipStandalone</source>
        <translation>Search the fonts of the selected library</translation>
    </message>
    <message>
        <source>ColumnHeader_Activation</source>
        <translation>Activation</translation>
    </message>
    <message>
        <source>ColumnHeader_Favorite</source>
        <translation>Favorite</translation>
    </message>
    <message>
        <source>ColumnHeader_Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>ColumnHeader_Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>ColumnHeader_Foundry</source>
        <translation>Foundry</translation>
    </message>
    <message>
        <source>ColumnHeader_Classification</source>
        <translation>Classification</translation>
    </message>
    <message>
        <source>ColumnHeader_Family</source>
        <translation>Family</translation>
    </message>
    <message>
        <source>ColumnHeader_Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>ColumnHeader_PostScriptName</source>
        <translation>PostScript Name</translation>
    </message>
    <message>
        <source>ColumnHeader_AddedBy</source>
        <translation>Added By</translation>
    </message>
    <message>
        <source>ColumnHeader_DateAdded</source>
        <translation>Date Added</translation>
    </message>
    <message>
        <source>ColumnHeader_GlyphSeal</source>
        <translation>Checksum</translation>
    </message>
    <message>
        <source>ColumnHeader_Location</source>
        <translation>Location</translation>
    </message>
    <message>
        <source>Loading...</source>
        <translation>Loading…</translation>
    </message>
    <message>
        <source>MultipleSets</source>
        <translation>Multiple Sets</translation>
    </message>
    <message>
        <source>Find Results</source>
        <translation>Find Results</translation>
    </message>
    <message>
        <source>ClickToFavoriteToolTip</source>
        <translation>Click to make a favorite</translation>
    </message>
    <message>
        <source>ClickToUnfavoriteToolTip</source>
        <translation>Click to remove from favorites</translation>
    </message>
    <message>
        <source>TempActivate</source>
        <translation>Activate Temporarily</translation>
    </message>
    <message>
        <source>PermActivate</source>
        <translation>Activate</translation>
    </message>
    <message>
        <source>Deactivate</source>
        <translation>Deactivate</translation>
    </message>
    <message>
        <source>ViewBoth</source>
        <translation>Both</translation>
    </message>
    <message>
        <source>ViewPreviews</source>
        <translation>Previews</translation>
    </message>
    <message>
        <source>ViewList</source>
        <translation>List</translation>
    </message>
    <message>
        <source>AddLibrary</source>
        <translation>New Library</translation>
    </message>
    <message>
        <source>AddSet</source>
        <translation>New Set</translation>
    </message>
    <message>
        <source>AddSmartSet</source>
        <translation>New Smart Set</translation>
    </message>
    <message>
        <source>QuickComp</source>
        <translation>Quick Comp</translation>
    </message>
    <message>
        <source>Kinseeker</source>
        <translation>Similar Fonts</translation>
    </message>
    <message>
        <source>All</source>
        <translation>All</translation>
    </message>
    <message>
        <source>PostScriptName</source>
        <translation>PostScript Name</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Family</source>
        <translation>Family</translation>
    </message>
    <message>
        <source>Foundry</source>
        <translation>Foundry</translation>
    </message>
    <message>
        <source>Classification</source>
        <translation>Classification</translation>
    </message>
    <message>
        <source>AddedBy</source>
        <translation>Added By</translation>
    </message>
    <message>
        <source>FontType</source>
        <translation>Font Type</translation>
    </message>
    <message>
        <source>Keyword</source>
        <translation>Keyword</translation>
    </message>
    <message>
        <source>StatusbarPreviewTxtShow</source>
        <translation>Show Preview Options</translation>
    </message>
    <message>
        <source>StatusbarPreviewTxtHide</source>
        <translation>Hide Preview Options</translation>
    </message>
    <message>
        <source>Font Information Unavailable</source>
        <translation>Font information unavailable</translation>
    </message>
    <message>
        <source>SubstitutedPreview</source>
        <translation>(sample text the font can show)</translation>
    </message>
    <message>
        <source>FloatingPreviewToolTip</source>
        <translation>Drag to open a floating preview of this font</translation>
    </message>
    <message>
        <source>PreviewImageToolTip</source>
        <translation>Drag to copy a picture of this preview</translation>
    </message>
    <message>
        <source>KinseekerRelevancyIndicatorToolTip</source>
        <translation>Relevancy</translation>
    </message>
    <message>
        <source>WebPreviewThumbnailNotDrawableByWebPages</source>
        <translation>Web pages cannot draw this font's format: an OpenType or TrueType copy of it in your fonts is used instead, else the page's own font.</translation>
    </message>
    <message>
        <source>WebPreviewThumbnailTooltipFormat</source>
        <translation>%1
Foundry: %2
Version: %3</translation>
    </message>
    <message>
        <source>Find</source>
        <translation>Find</translation>
    </message>
    <message>
        <source>CloseFind</source>
        <translation>Close Find</translation>
    </message>
    <message>
        <source>ShowSmartSetConditions</source>
        <translation>Show the smart set's conditions</translation>
    </message>
    <message>
        <source>HideSmartSetConditions</source>
        <translation>Hide the smart set's conditions</translation>
    </message>
    <message>
        <source>FindFonts</source>
        <translation>Find Fonts…</translation>
    </message>
    <message>
        <source>%@ (current)</source>
        <translation>%@ (current)</translation>
    </message>
    <message>
        <source>ConditionPostScriptName</source>
        <translation>PostScript name</translation>
    </message>
    <message>
        <source>ConditionMenuName</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>ConditionFamilyName</source>
        <translation>Family</translation>
    </message>
    <message>
        <source>ConditionActivation</source>
        <translation>Activation</translation>
    </message>
    <message>
        <source>ConditionDuplicates</source>
        <translation>Duplicates</translation>
    </message>
    <message>
        <source>ConditionGlyphSeal</source>
        <translation>GlyphSeal ID</translation>
    </message>
    <message>
        <source>ConditionFontType</source>
        <translation>Font type</translation>
    </message>
    <message>
        <source>ConditionVersion</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>ConditionClassification</source>
        <translation>Classification</translation>
    </message>
    <message>
        <source>ConditionFoundry</source>
        <translation>Foundry</translation>
    </message>
    <message>
        <source>ConditionKeyword</source>
        <translation>Keyword</translation>
    </message>
    <message>
        <source>ConditionStyle</source>
        <translation>Style</translation>
    </message>
    <message>
        <source>ConditionTemporaryFonts</source>
        <translation>Temporary fonts</translation>
    </message>
    <message>
        <source>ConditionAddedBy</source>
        <translation>Added by</translation>
    </message>
    <message>
        <source>ConditionDateAdded</source>
        <translation>Date added</translation>
    </message>
    <message>
        <source>ConditionFavorite</source>
        <translation>Favorite</translation>
    </message>
    <message>
        <source>OperatorContains</source>
        <translation>contains</translation>
    </message>
    <message>
        <source>OperatorDoesNotContain</source>
        <translation>does not contain</translation>
    </message>
    <message>
        <source>OperatorBeginsWith</source>
        <translation>begins with</translation>
    </message>
    <message>
        <source>OperatorDoesNotBeginWith</source>
        <translation>does not begin with</translation>
    </message>
    <message>
        <source>OperatorIs</source>
        <translation>is</translation>
    </message>
    <message>
        <source>OperatorIsNot</source>
        <translation>is not</translation>
    </message>
    <message>
        <source>OperatorIsActive</source>
        <translation>is active</translation>
    </message>
    <message>
        <source>OperatorIsNotActive</source>
        <translation>is not active</translation>
    </message>
    <message>
        <source>OperatorIsAutoActive</source>
        <translation>is auto-activated</translation>
    </message>
    <message>
        <source>OperatorHasKeyword</source>
        <translation>has keyword</translation>
    </message>
    <message>
        <source>OperatorHasNotKeyword</source>
        <translation>does not have keyword</translation>
    </message>
    <message>
        <source>OperatorHasSomeKeyword</source>
        <translation>has any keyword</translation>
    </message>
    <message>
        <source>OperatorHasNoKeyword</source>
        <translation>has no keywords</translation>
    </message>
    <message>
        <source>OperatorDuplicatePostScriptName</source>
        <translation>by PostScript name</translation>
    </message>
    <message>
        <source>OperatorDuplicateGlyphSeal</source>
        <translation>by GlyphSeal ID</translation>
    </message>
    <message>
        <source>OperatorBefore</source>
        <translation>is before</translation>
    </message>
    <message>
        <source>OperatorOn</source>
        <translation>is on</translation>
    </message>
    <message>
        <source>OperatorAfter</source>
        <translation>is after</translation>
    </message>
    <message>
        <source>OperatorRecently</source>
        <translation>is in the last 30 days</translation>
    </message>
    <message>
        <source>OperatorIsNotFavorite</source>
        <translation>is not a favorite</translation>
    </message>
    <message>
        <source>OperatorIsFavorite</source>
        <translation>is a favorite</translation>
    </message>
    <message>
        <source>FontTypeCID</source>
        <translation>CID</translation>
    </message>
    <message>
        <source>FontTypeInvalid</source>
        <translation>Invalid</translation>
    </message>
    <message>
        <source>FontTypeOpenTypePS</source>
        <translation>OpenType PostScript</translation>
    </message>
    <message>
        <source>FontTypeOpenTypeTT</source>
        <translation>OpenType TrueType</translation>
    </message>
    <message>
        <source>FontTypeOutline</source>
        <translation>Outline</translation>
    </message>
    <message>
        <source>FontTypePostScript</source>
        <translation>PostScript</translation>
    </message>
    <message>
        <source>FontTypeMultipleMaster</source>
        <translation>PostScript Multiple Master</translation>
    </message>
    <message>
        <source>FontTypeTrueType</source>
        <translation>TrueType</translation>
    </message>
    <message>
        <source>FontTypeUnknown</source>
        <translation>Unknown</translation>
    </message>
    <message>
        <source>FontTypeTrueTypeCollection</source>
        <translation>TrueType Collection</translation>
    </message>
    <message>
        <source>RemoveFontsMessage</source>
        <translation>Remove the selected fonts from “%@”?</translation>
    </message>
    <message>
        <source>RemoveFontsFromWorkgroupInfo</source>
        <translation>The fonts are removed from the library and from its sets.</translation>
    </message>
    <message>
        <source>RemoveFontsFromAllServerWorkgroupMessage</source>
        <translation>Remove the selected fonts from All Server Fonts?</translation>
    </message>
    <message>
        <source>RemoveAllFontsWarning_Standalone</source>
        <translation>Remove the selected fonts from all libraries?</translation>
    </message>
    <message>
        <source>RemoveAllFontsInformativeText_Standalone</source>
        <translation>The fonts are removed from every library and from the font vault.</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>AddFonts</source>
        <translation>Add Fonts</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>ChooseFontsToAdd</source>
        <translation>Choose the font files and folders to add.</translation>
    </message>
    <message>
        <source>ChooseFontsToAddToLibrary</source>
        <translation>Choose the font files and folders to add to “%@”.</translation>
    </message>
    <message>
        <source>ChooseFontsToAddToSet</source>
        <translation>Choose the font files and folders to add to the set “%@”.</translation>
    </message>
    <message>
        <source>ChooseFontsToAddTemporarilyToLibrary</source>
        <translation>Choose the font files and folders to add temporarily to “%@”.</translation>
    </message>
    <message>
        <source>ChooseFontsToAddTemporarilyToSet</source>
        <translation>Choose the font files and folders to add temporarily to the set “%@”.</translation>
    </message>
    <message>
        <source>CantCreateAppSetsInLibrary</source>
        <translation>Application sets cannot be made in “%@”.</translation>
    </message>
    <message>
        <source>CantCreateAppSetsInAllServerFontsLibrary</source>
        <translation>Application sets cannot be made in All Server Fonts.</translation>
    </message>
    <message>
        <source>SelectApp</source>
        <translation>Select Application</translation>
    </message>
    <message>
        <source>CreateAppSetButton</source>
        <translation>Create Set</translation>
    </message>
    <message>
        <source>ChooseAppForApplicationSet</source>
        <translation>Choose the application whose fonts the set holds.</translation>
    </message>
    <message>
        <source>ChooseAppForApplicationSetInLibrary</source>
        <translation>Choose the application whose fonts the set in “%@” holds.</translation>
    </message>
    <message>
        <source>LocateMissingFont</source>
        <translation>Locate Missing Font</translation>
    </message>
    <message>
        <source>SelectNewLocationFormat</source>
        <translation>Select the new location of “%@”, or a folder that holds it.</translation>
    </message>
    <message>
        <source>AutoSearchForOtherFonts</source>
        <translation>Also repair other missing fonts found there</translation>
    </message>
    <message>
        <source>RemoveAllTemporaryFontsWarning</source>
        <translation>Remove all temporary fonts?</translation>
    </message>
    <message>
        <source>RemoveAllTemporaryFontsInfoText</source>
        <translation>Temporary fonts are removed from every library; their files stay where they are.</translation>
    </message>
    <message>
        <source>RemoveAllTemporaryFontsButtonTitle</source>
        <translation>Remove All</translation>
    </message>
    <message>
        <source>CollectForOutputDialogTitle</source>
        <translation>Collect Fonts for Output</translation>
    </message>
    <message>
        <source>CollectButtonText</source>
        <translation>Collect</translation>
    </message>
    <message>
        <source>CollectForOutputNothingSelected</source>
        <translation>No fonts are selected.</translation>
    </message>
    <message>
        <source>CollectForOutputNothingSelectedInfo</source>
        <translation>Select the fonts to collect in the font list or the previews, then choose Collect for Output again.</translation>
    </message>
    <message>
        <source>CollectForOutputDialogDescription</source>
        <translation>Choose the folder the font files are collected into.</translation>
    </message>
    <message>
        <source>CollectOnlyAvailableFontsConfirmMsg</source>
        <translation>Some fonts are not available. Collect only the available fonts?</translation>
    </message>
    <message>
        <source>SaveFindAsSmartSet</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>MatchAllConditions</source>
        <translation>all</translation>
    </message>
    <message>
        <source>MatchAnyCondition</source>
        <translation>any</translation>
    </message>
    <message>
        <source>MatchConditionsFormat</source>
        <translation>Match %@ of the following conditions in</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>NewClassificationName</source>
        <translation>New Classification</translation>
    </message>
    <message>
        <source>NewFoundryName</source>
        <translation>New Foundry</translation>
    </message>
    <message>
        <source>NewKeywordName</source>
        <translation>New Keyword</translation>
    </message>
    <message>
        <source>NewStyleName</source>
        <translation>New Style</translation>
    </message>
    <message>
        <source>ResetFontsClassificationInfoPanel</source>
        <translation>Reset the classification of the selected fonts to the one found when they were added?</translation>
    </message>
    <message>
        <source>ResetFontsFoundryInfoPanel</source>
        <translation>Reset the foundry of the selected fonts to the one found when they were added?</translation>
    </message>
    <message>
        <source>ResetFontsStyleInfoPanel</source>
        <translation>Reset the styles of the selected fonts to those found when they were added?</translation>
    </message>
    <message>
        <source>CannotModifyAttributesLibrary</source>
        <translation>The attributes of fonts in “%@” cannot be changed.</translation>
    </message>
    <message>
        <source>DeleteAttribute</source>
        <translation>Delete Attribute</translation>
    </message>
    <message>
        <source>DeleteAttributes</source>
        <translation>Delete Attributes</translation>
    </message>
    <message>
        <source>DeleteClassification</source>
        <translation>Delete Classification</translation>
    </message>
    <message>
        <source>DeleteClassifications</source>
        <translation>Delete Classifications</translation>
    </message>
    <message>
        <source>DeleteFoundry</source>
        <translation>Delete Foundry</translation>
    </message>
    <message>
        <source>DeleteFoundries</source>
        <translation>Delete Foundries</translation>
    </message>
    <message>
        <source>DeleteKeyword</source>
        <translation>Delete Keyword</translation>
    </message>
    <message>
        <source>DeleteKeywords</source>
        <translation>Delete Keywords</translation>
    </message>
    <message>
        <source>DeleteStyle</source>
        <translation>Delete Style</translation>
    </message>
    <message>
        <source>DeleteStyles</source>
        <translation>Delete Styles</translation>
    </message>
    <message>
        <source>AttributeTypeClassifications</source>
        <translation>Classifications</translation>
    </message>
    <message>
        <source>AttributeTypeFoundries</source>
        <translation>Foundries</translation>
    </message>
    <message>
        <source>AttributeTypeKeywords</source>
        <translation>Keywords</translation>
    </message>
    <message>
        <source>AttributeTypeStyles</source>
        <translation>Styles</translation>
    </message>
    <message>
        <source>RevertAttributes</source>
        <translation>Revert</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Glyph Seal</source>
        <translation>Glyph Seal</translation>
    </message>
    <message>
        <source>InfoStyles</source>
        <translation>Styles</translation>
    </message>
    <message>
        <source>FontOrFamilyHasNoStyles</source>
        <translation>No styles</translation>
    </message>
    <message>
        <source>InfoKeywords</source>
        <translation>Keywords</translation>
    </message>
    <message>
        <source>FontOrFamilyHasNoKeywords</source>
        <translation>No keywords</translation>
    </message>
    <message>
        <source>Libraries</source>
        <translation>Libraries</translation>
    </message>
    <message>
        <source>WorkgroupType</source>
        <translation>Library Type</translation>
    </message>
    <message>
        <source>NumberOfFonts</source>
        <translation>Number of Fonts</translation>
    </message>
    <message>
        <source>FontSetFilteredBy</source>
        <translation>Fonts Filtered By</translation>
    </message>
    <message>
        <source>AllOfTheFollowingConditions</source>
        <translation>All of the following conditions:</translation>
    </message>
    <message>
        <source>AnyOfTheFollowingConditions</source>
        <translation>Any of the following conditions:</translation>
    </message>
    <message>
        <source>FontIsActivated</source>
        <translation>Font is activated</translation>
    </message>
    <message>
        <source>FontIsDeactivated</source>
        <translation>Font is deactivated</translation>
    </message>
    <message>
        <source>FontIsAutoActivated</source>
        <translation>Font is auto-activated</translation>
    </message>
    <message>
        <source>FontWasRecentlyAdded</source>
        <translation>Font was recently added</translation>
    </message>
    <message>
        <source>FontIsNotAFavorite</source>
        <translation>Font is not a favorite</translation>
    </message>
    <message>
        <source>FontIsAFavorite</source>
        <translation>Font is a favorite</translation>
    </message>
    <message>
        <source>NewSetName</source>
        <translation>New Set</translation>
    </message>
    <message>
        <source>UntitledSmartSearch</source>
        <translation>Untitled Smart Set</translation>
    </message>
    <message>
        <source>WelcomeToTressoryLumera</source>
        <translation>Welcome to Tressory Lumera</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Log In</translation>
    </message>
    <message>
        <source>ConnectingToServer</source>
        <translation>Connecting to the server…</translation>
    </message>
    <message>
        <source>NeedACorvantaAccount</source>
        <translation>Need a Corvanta account?</translation>
    </message>
    <message>
        <source>ClickHere</source>
        <translation>Click here</translation>
    </message>
    <message>
        <source>IForgotMyPassword</source>
        <translation>I forgot my password</translation>
    </message>
    <message>
        <source>CreateCorvantaAccountURL</source>
        <translation>https://account.corvanta.com/create</translation>
    </message>
    <message>
        <source>ForgotCorvantaPasswordURL</source>
        <translation>https://account.corvanta.com/reset-password</translation>
    </message>
    <message>
        <source>WizardOrganizeFonts</source>
        <translation>Organize Your Fonts</translation>
    </message>
    <message>
        <source>AddFontsToTressoryLumera</source>
        <translation>Add Fonts to Tressory Lumera</translation>
    </message>
    <message>
        <source>WizardAddFonts</source>
        <translation>Add Fonts</translation>
    </message>
    <message>
        <source>WizardPluginTitle</source>
        <translation>Auto-Activation Plug-ins</translation>
    </message>
    <message>
        <source>UpdateInstallButton</source>
        <translation>Install</translation>
    </message>
    <message>
        <source>UpgradeInstallButton</source>
        <translation>Upgrade</translation>
    </message>
    <message>
        <source>WizardUpdatesTitle</source>
        <translation>Usage Information</translation>
    </message>
    <message>
        <source>WizardFinishedTitle</source>
        <translation>You Are Ready</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>Finish</translation>
    </message>
    <message>
        <source>Go Back</source>
        <translation>Go Back</translation>
    </message>
    <message>
        <source>MainWindow</source>
        <translation>Main Window</translation>
    </message>
    <message>
        <source>LogOut(%@)…</source>
        <translation>Log Out %@…</translation>
    </message>
    <message>
        <source>LogOut…</source>
        <translation>Log Out…</translation>
    </message>
    <message>
        <source>EnableGoogleWebFonts</source>
        <translation>Enable Google Web Fonts</translation>
    </message>
    <message>
        <source>DisableGoogleWebFonts</source>
        <translation>Disable Google Web Fonts</translation>
    </message>
    <message>
        <source>CorvantaSupportURL</source>
        <translation>https://www.corvanta.com/support/tressory-lumera</translation>
    </message>
    <message>
        <source>CorvantaForumsURL</source>
        <translation>https://forums.corvanta.com/</translation>
    </message>
    <message>
        <source>CorvantaBlogURL</source>
        <translation>https://blog.corvanta.com/</translation>
    </message>
    <message>
        <source>TressoryLumeraMacHelpURL</source>
        <translation>https://help.corvanta.com/{0}/tressory-lumera/{1}/index.htm</translation>
    </message>
    <message>
        <source>CohortiaAdminURL</source>
        <translation>https://cohortia.corvanta.com/admin</translation>
    </message>
    <message>
        <source>ApplicationLanguageCode</source>
        <translation>en</translation>
    </message>
    <message>
        <source>AboutBoxPatentInfo</source>
        <translation>Protected by patents pending.</translation>
    </message>
    <message>
        <source>CreateNewVault</source>
        <translation>Create New Vault…</translation>
    </message>
    <message>
        <source>SelectVault</source>
        <translation>Select Vault…</translation>
    </message>
    <message>
        <source>General</source>
        <translation>General</translation>
    </message>
    <message>
        <source>Activation</source>
        <translation>Activation</translation>
        <source>Restart</source>
        <translation>Restart</translation>
    </message>
    <message>
        <source>CouldNotUpgradeDatabase</source>
        <translation>The font vault at {0} could not be upgraded. Tressory Lumera will quit.</translation>
    </message>
    <message>
        <source>CouldNotOpenVaultInUseLaunchPrefs</source>
        <translation>The font vault at {0} is in use by another program. Tressory Lumera will quit.</translation>
    </message>
    <message>
        <source>CouldNotOpenVaultLaunchPrefs</source>
        <translation>The font vault at {0} could not be opened. Tressory Lumera will quit.</translation>
    </message>
    <message>
        <source>CouldNotOpenVaultLaunchPrefsNoPath</source>
        <translation>The font vault could not be opened. Tressory Lumera will quit.</translation>
    </message>
    <message>
        <source>UnableToStartTressoryLumeraCore</source>
        <translation>Tressory Lumera cannot work with its background service.</translation>
    </message>
    <message>
        <source>StandaloneBadStateAtStartupInformation</source>
        <translation>The background service Typewarden could not be reached. Quit and open Tressory Lumera again.</translation>
    </message>
    <message>
        <source>TressoryLumeraDetectsIncompatableTypewardenInfoText</source>
        <translation>The running Typewarden does not match this version of Tressory Lumera. Tressory Lumera will quit.</translation>
    </message>
    <message>
        <source>TressoryLumeraNoVersion</source>
        <translation>Tressory Lumera</translation>
    </message>
    <message>
        <source>IncompatibleCoreRunningMessageFormat</source>
        <translation>Another copy of the {0} background service is running.</translation>
    </message>
    <message>
        <source>IncompatibleCoreRunningInfoFormat</source>
        <translation>{0} needs the background service it was installed with, but the one at {1} is running. Restart the installed one?</translation>
    </message>
    <message>
        <source>RestartTypewarden</source>
        <translation>Restart Typewarden</translation>
    </message>
    <message>
        <source>QuitTressoryLumeraNoVersion</source>
        <translation>Quit Tressory Lumera</translation>
    </message>
    <message>
        <source>FailedToRestartTypewardenTitle</source>
        <translation>Typewarden could not be restarted</translation>
    </message>
    <message>
        <source>FailedToRestartTypewardenMessage</source>
        <translation>{0} could not stop the running background service. Log out and in again, then open {0}.</translation>
    </message>
    <message>
        <source>SchemaVersionMismatch</source>
        <translation>Your font database needs an upgrade</translation>
    </message>
    <message>
        <source>SchemaVersionMismatchInformativeText</source>
        <translation>This version of Tressory Lumera uses a newer database. Upgrade it now, or back up your vault first.</translation>
    </message>
    <message>
        <source>Upgrade...</source>
        <translation>Upgrade...</translation>
    </message>
    <message>
        <source>Create backup and perform upgrade...</source>
        <translation>Create backup and perform upgrade...</translation>
    </message>
    <message>
        <source>Upgrading Database</source>
        <translation>Upgrading Database</translation>
    </message>
    <message>
        <source>Please wait while this operation completes.</source>
        <translation>Please wait while this operation completes.</translation>
    </message>
    <message>
        <source>AreYouSureYouWantToLogOut</source>
        <translation>Are you sure you want to log out?</translation>
    </message>
    <message>
        <source>LogOut</source>
        <translation>Log Out</translation>
    </message>
    <message>
        <source>LogoutConfirmationExplaination</source>
        <translation>Your account's libraries stay on this computer until you log in again.</translation>
    </message>
    <message>
        <source>StandaloneVaultArchiveShutdownTitle</source>
        <translation>Archive your font vault?</translation>
    </message>
    <message>
        <source>StandaloneVaultArchiveShutdownMessage</source>
        <translation>Tressory Lumera stops its background service while the archive is written, then opens again.</translation>
    </message>
    <message>
        <source>ArchiveButtonTitle</source>
        <translation>Archive</translation>
    </message>
    <message>
        <source>ChooseArchiveFolder</source>
        <translation>Choose where to save the archive</translation>
    </message>
    <message>
        <source>StandaloneVaultRestoreShutdownTitle</source>
        <translation>Restore a font vault from an archive?</translation>
    </message>
    <message>
        <source>StandaloneVaultRestoreShutdownMessage</source>
        <translation>Your current vault is replaced by the archive's. Tressory Lumera stops its background service and opens again.</translation>
    </message>
    <message>
        <source>ArchiveRefusedTitle</source>
        <translation>The vault cannot be archived or restored.</translation>
    </message>
    <message>
        <source>ArchiveNoFolderMessage</source>
        <translation>Neither your Documents folder nor your home folder exists, so there is no folder to start choosing the archive in.</translation>
    </message>
    <message>
        <source>ArchiveNoAgentLinkMessage</source>
        <translation>Tressory Lumera could not reach its background service to do it. Quit and open Tressory Lumera again, then try once more.</translation>
    </message>
    <message>
        <source>RestoreButtonTitle</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>ChooseArchiveToRestore</source>
        <translation>Choose the archive to restore</translation>
    </message>
    <message>
        <source>ChangeVaultConfirmationMessage</source>
        <translation>Tressory Lumera must restart to change the font vault.</translation>
    </message>
    <message>
        <source>FailedToCreateVault</source>
        <translation>The font vault could not be created there.</translation>
    </message>
    <message>
        <source>InvalidVaultSelectionMsg</source>
        <translation>That folder is not a usable font vault.</translation>
    </message>
    <message>
        <source>StopCoreConfirmationMessage</source>
        <translation>Stop the background service Typewarden and quit Tressory Lumera? Fonts activated by it are deactivated.</translation>
    </message>
    <message>
        <source>StopButtonTitle</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>EntireFontCodePage</source>
        <translation>Entire Font</translation>
    </message>
    <message>
        <source>SelectedGlyphNameFormat</source>
        <translation>%@</translation>
    </message>
    <message>
        <source>CodePointTooltip</source>
        <translation>Code point: %@</translation>
    </message>
    <message>
        <source>GlyphIDTooltip</source>
        <translation>Glyph: %@</translation>
    </message>
    <message>
        <source>CodePageTooltip</source>
        <translation>Block: %@</translation>
    </message>
    <message>
        <source>GlyphNameTooltip</source>
        <translation>Name: %@</translation>
    </message>
    <message>
        <source>KeystrokeTooltip</source>
        <translation>Keys: %@</translation>
    </message>
    <message>
        <source>Activate Font and Copy Glyph</source>
        <translation>Activate Font and Copy Glyph</translation>
    </message>
    <message>
        <source>GlyphSizeAutomatic</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <source>GlyphWindowTitle</source>
        <translation>Glyphs</translation>
    </message>
    <message>
        <source>GlyphWindowRecentGlyphs</source>
        <translation>Recent glyphs</translation>
    </message>
    <message>
        <source>GlyphWindowPreviousFont</source>
        <translation>Previous font</translation>
    </message>
    <message>
        <source>GlyphWindowNextFont</source>
        <translation>Next font</translation>
    </message>
    <message>
        <source>GlyphWindowGoTo</source>
        <translation>Go to…</translation>
    </message>
    <message>
        <source>GlyphWindowSize</source>
        <translation>Size:</translation>
    </message>
    <message>
        <source>GoToGlyphPrompt</source>
        <translation>Go to a glyph by code point or number</translation>
    </message>
    <message>
        <source>GoToGlyphCodePoint</source>
        <translation>Code point (U+00E9, E9 or 233)</translation>
    </message>
    <message>
        <source>GoToGlyphNumber</source>
        <translation>Glyph number</translation>
    </message>
    <message>
        <source>GoToGlyphConfirm</source>
        <translation>Go</translation>
    </message>
    <message>
        <source>PreviewABC123Text</source>
        <translation>ABCDEFGHIJKLMNOPQRSTUVWXYZ
abcdefghijklmnopqrstuvwxyz
1234567890 !?&amp;@#%()</translation>
    </message>
    <message>
        <source>PreviewWaterfallText</source>
        <translation>The quick brown fox jumps over the lazy dog</translation>
    </message>
    <message>
        <source>PreviewParagraphText</source>
        <translation>Typography is the craft of arranging type to make written language legible, readable and appealing when displayed. The arrangement of type involves selecting typefaces, point sizes, line lengths, line spacing and letter spacing.</translation>
    </message>
    <message>
        <source>PreviewTypeLineText</source>
        <translation>The quick brown fox jumps over the lazy dog.</translation>
    </message>
    <message>
        <source>ConfigWebPreviewToolTip</source>
        <translation>Show or hide the web preview settings</translation>
    </message>
    <message>
        <source>EditPreviewToolTip</source>
        <translation>Show or hide the preview settings</translation>
    </message>
    <message>
        <source>WebPreview_HelpPage_Mac</source>
        <translation>https://www.corvanta.com/help/tressory-lumera/web-preview</translation>
    </message>
    <message>
        <source>WebPreview_BrowseForFile</source>
        <translation>Browse for a File…</translation>
    </message>
    <message>
        <source>WebPreviewDomainCannotBeFound</source>
        <translation>The server of “{0}” cannot be found.</translation>
    </message>
    <message>
        <source>WebPreviewUnableToViewSecurePages</source>
        <translation>The secure page “{0}” cannot be shown.</translation>
    </message>
    <message>
        <source>WebPreviewUnableToLoadPage</source>
        <translation>The page “{0}” cannot be loaded.</translation>
    </message>
    <message>
        <source>WebPreview</source>
        <translation>Web Preview</translation>
    </message>
    <message>
        <source>ProgressTitle_LoadingWebPreview</source>
        <translation>Loading the web preview</translation>
    </message>
    <message>
        <source>WebPreview_MultipleSelections</source>
        <translation>Several elements</translation>
    </message>
    <message>
        <source>WebPreview_NoSelection</source>
        <translation>No selection</translation>
    </message>
    <message>
        <source>WebPagesCannotDrawSubstitute</source>
        <translation>Web pages cannot draw {0} files: {1} shows in a substitute face.</translation>
    </message>
    <message>
        <source>WebPagesCannotDrawTwin</source>
        <translation>Web pages cannot draw {0} files: {1} is drawn from its {2} twin.</translation>
    </message>
    <message>
        <source>WebPageFormatType1</source>
        <translation>Type 1</translation>
    </message>
    <message>
        <source>WebPageFormatMultipleMaster</source>
        <translation>Multiple Master</translation>
    </message>
    <message>
        <source>WebPageFormatCID</source>
        <translation>CID-keyed</translation>
    </message>
    <message>
        <source>WebPageFormatOpenType</source>
        <translation>OpenType</translation>
    </message>
    <message>
        <source>WebPageFormatTrueType</source>
        <translation>TrueType</translation>
    </message>
    <message>
        <source>WebPreviewSelectionInfoCSSFont</source>
        <translation>Font: {0}</translation>
    </message>
    <message>
        <source>WebPreviewAnchorTooltipTextMac</source>
        <translation>Hold Alt and click to follow this link.</translation>
    </message>
    <message>
        <source>WebPreviewNavForwardToolTip</source>
        <translation>Forward</translation>
    </message>
    <message>
        <source>WebPreviewNavBackToolTip</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>WebPreviewRefreshToolTip</source>
        <translation>Reload the page</translation>
    </message>
    <message>
        <source>WebPreviewStopLoadToolTip</source>
        <translation>Stop loading the page</translation>
    </message>
    <message>
        <source>WebPreviewURLBoxToolTip</source>
        <translation>Type an address and press Return, or choose a recent page</translation>
    </message>
    <message>
        <source>WebPreviewPaintModeToolTip</source>
        <translation>Paint mode: every clicked element takes the chosen font (or hold Shift)</translation>
    </message>
    <message>
        <source>MenuNewSet</source>
        <translation>New Set</translation>
    </message>
    <message>
        <source>MenuNewSmartSet</source>
        <translation>New Smart Set…</translation>
    </message>
    <message>
        <source>MenuNewLibrary</source>
        <translation>New Library</translation>
    </message>
    <message>
        <source>MenuDeleteLibrary</source>
        <translation>Delete Library…</translation>
    </message>
    <message>
        <source>MenuActivateSets</source>
        <translation>Activate</translation>
    </message>
    <message>
        <source>MenuRenameSet</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>MenuAddFontsToSet</source>
        <translation>Add Fonts to Set…</translation>
    </message>
    <message>
        <source>MenuDeleteSets</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>MenuEditSmartSet</source>
        <translation>Edit Smart Set</translation>
    </message>
    <message>
        <source>MenuActivateFonts</source>
        <translation>Activate</translation>
    </message>
    <message>
        <source>MenuToggleFavorite</source>
        <translation>Favorite</translation>
    </message>
    <message>
        <source>MenuShowFamilies</source>
        <translation>Show Families</translation>
    </message>
    <message>
        <source>MenuNewSetFromSelection</source>
        <translation>New Set from Selection</translation>
    </message>
    <message>
        <source>MenuRevealFiles</source>
        <translation>Show in File Manager</translation>
    </message>
    <message>
        <source>MenuCollectFonts</source>
        <translation>Collect for Output…</translation>
    </message>
    <message>
        <source>MenuDeleteFonts</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>EditSetMenu</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>EditSmartSetMenu</source>
        <translation>Edit Smart Set</translation>
    </message>
    <message>
        <source>ShowSmartSetMenu</source>
        <translation>Show Smart Set</translation>
    </message>
    <message>
        <source>DeleteLibrary</source>
        <translation>Delete Library…</translation>
    </message>
    <message>
        <source>DeleteFromLibrary</source>
        <translation>Delete from Library</translation>
    </message>
    <message>
        <source>DeleteSmartSearch</source>
        <translation>Delete Smart Set</translation>
    </message>
    <message>
        <source>DeleteSmartSearches</source>
        <translation>Delete Smart Sets</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>MissingFontsAlertTitle</source>
        <translation>Some fonts are missing</translation>
    </message>
    <message>
        <source>MissingFontsAlertMessage</source>
        <translation>The files of some fonts can no longer be found. Locate them to use the fonts again.</translation>
    </message>
    <message>
        <source>Locate</source>
        <translation>Locate…</translation>
    </message>
    <message>
        <source>MissingFontsAlertDismiss</source>
        <translation>Not Now</translation>
    </message>
    <message>
        <source>MissingFontsAlertShowAgain</source>
        <translation>Tell me about missing fonts</translation>
    </message>
    <message>
        <source>LustrelleUnavailable</source>
        <translation>The inspiration page cannot be shown right now. Check the internet connection, then open this tab again.</translation>
    </message>
    <message>
        <source>WebEngineUnavailableAsRoot</source>
        <translation>Web pages are not shown while Tressory Lumera runs as root: the web engine cannot isolate them (its sandbox) for the root user. Start the program as a normal user, or set QTWEBENGINE_DISABLE_SANDBOX=1 before starting it to show them without that protection.</translation>
    </message>
    <message>
        <source>KinseekerHeaderTextTemplateSingle</source>
        <translation>1 font similar to {0}</translation>
    </message>
    <message>
        <source>KinseekerHeaderTextTemplatePlural</source>
        <translation>{1} fonts similar to {0}</translation>
    </message>
    <message>
        <source>CloseKinseeker</source>
        <translation>Close Similar Fonts</translation>
    </message>
    <message>
        <source>KinseekerAccuracy</source>
        <translation>Accuracy</translation>
    </message>
    <message>
        <source>KinseekerMatchStyle</source>
        <translation>Match style</translation>
    </message>
    <message>
        <source>KinseekerMatchClassification</source>
        <translation>Match classification</translation>
    </message>
    <message>
        <source>NoFontsToPreview</source>
        <translation>No fonts to preview</translation>
    </message>
    <message>
        <source>FontListEmptyLibraryHint</source>
        <translation>This library has no fonts yet. Drag font files here, or choose File › Add Fonts.</translation>
    </message>
    <message>
        <source>FontListEmptyLibraryFixedHint</source>
        <translation>This library has no fonts.</translation>
    </message>
    <message>
        <source>FontListEmptyGoogleFontsHint</source>
        <translation>No Google Fonts are listed yet. They appear here once the agent has synchronised them.</translation>
    </message>
    <message>
        <source>PreviewModeABC123</source>
        <translation>ABC123</translation>
    </message>
    <message>
        <source>PreviewModeWaterfall</source>
        <translation>Waterfall</translation>
    </message>
    <message>
        <source>PreviewModeParagraph</source>
        <translation>Paragraph</translation>
    </message>
    <message>
        <source>PreviewModeTypeLine</source>
        <translation>Type Line</translation>
    </message>
    <message>
        <source>PreviewModeWebPage</source>
        <translation>Web Page</translation>
    </message>
    <message>
        <source>PreviewModeTemplateComp</source>
        <translation>Sample Templates</translation>
    </message>
    <message>
        <source>PreviewSampleLine1</source>
        <translation>The quick brown fox jumps over the lazy dog.</translation>
    </message>
    <message>
        <source>PreviewSampleLine2</source>
        <translation>Sphinx of black quartz, judge my vow.</translation>
    </message>
    <message>
        <source>PreviewSampleLine3</source>
        <translation>Pack my box with five dozen liquor jugs.</translation>
    </message>
    <message>
        <source>PreviewSampleLine4</source>
        <translation>0123456789 &amp;@?!$%</translation>
    </message>
    <message>
        <source>PreviewForegroundColor</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>PreviewBackgroundColor</source>
        <translation>Background</translation>
    </message>
    <message>
        <source>PreviewRestoreDefaults</source>
        <translation>Restore Defaults</translation>
    </message>
    <message>
        <source>WebPreviewDeselectAll</source>
        <translation>Deselect All</translation>
    </message>
    <message>
        <source>WebPreviewSelectBody</source>
        <translation>Select Body</translation>
    </message>
    <message>
        <source>ShowGlyphWindow</source>
        <translation>Show Glyphs</translation>
    </message>
    <message>
        <source>FloatingPreviews</source>
        <translation>Floating Previews</translation>
    </message>
    <message>
        <source>ShowAll</source>
        <translation>Show All</translation>
    </message>
    <message>
        <source>HideAll</source>
        <translation>Hide All</translation>
    </message>
    <message>
        <source>Merge</source>
        <translation>Merge</translation>
    </message>
    <message>
        <source>Unmerge</source>
        <translation>Unmerge</translation>
    </message>
    <message>
        <source>NextFloatingPreview</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>PreviousFloatingPreview</source>
        <translation>Previous</translation>
    </message>
    <message>
        <source>CloseAllFloatingPreviews</source>
        <translation>Close All</translation>
    </message>
    <message>
        <source>NewVaultPanelTitle</source>
        <translation>Choose a name and a place for the new font vault</translation>
    </message>
    <message>
        <source>SelectVaultPanelTitle</source>
        <translation>Choose a font vault</translation>
    </message>
    <message>
        <source>ProblemFontsFoundMessage</source>
        <translation>Damaged fonts were found. They have been put into a new set.</translation>
    </message>
    <message>
        <source>ProblemFontsNotFoundMessage</source>
        <translation>No damaged fonts were found.</translation>
    </message>
    <message>
        <source>ShowFontPreviews</source>
        <translation>Show Font Previews</translation>
    </message>
    <message>
        <source>HideFontPreviews</source>
        <translation>Hide Font Previews</translation>
    </message>
    <message>
        <source>ShowFontList</source>
        <translation>Show Font List</translation>
    </message>
    <message>
        <source>HideFontList</source>
        <translation>Hide Font List</translation>
    </message>
    <message>
        <source>ShowPreviewConfiguration</source>
        <translation>Show Preview Settings</translation>
    </message>
    <message>
        <source>HidePreviewConfiguration</source>
        <translation>Hide Preview Settings</translation>
    </message>
    <message>
        <source>ShowDetails</source>
        <translation>Show Details</translation>
    </message>
    <message>
        <source>HideDetails</source>
        <translation>Hide Details</translation>
    </message>
    <message>
        <source>ShowInformation</source>
        <translation>Show Information</translation>
    </message>
    <message>
        <source>HideInformation</source>
        <translation>Hide Information</translation>
    </message>
    <message>
        <source>ShowAttributes</source>
        <translation>Show Attributes</translation>
    </message>
    <message>
        <source>HideAttributes</source>
        <translation>Hide Attributes</translation>
    </message>
    <message>
        <source>ShowLustrelle</source>
        <translation>Show Inspiration</translation>
    </message>
    <message>
        <source>HideLustrelle</source>
        <translation>Hide Inspiration</translation>
    </message>
    <message>
        <source>NewLibraryName</source>
        <translation>New Library</translation>
    </message>
    <message>
        <source>CantCreateSetsInLibrary</source>
        <translation>Sets cannot be made in the library “%1”.</translation>
    </message>
    <message>
        <source>DeleteLibraryWarning</source>
        <translation>Delete the library “%1”?</translation>
    </message>
    <message>
        <source>DeleteLibraryInfoText</source>
        <translation>Its sets are deleted and its fonts are removed from it. This cannot be undone.</translation>
    </message>
    <message>
        <source>DeleteLibraryButtonTitle</source>
        <translation>Delete Library</translation>
    </message>
    <message>
        <source>RemoveSetsMessage</source>
        <translation>Remove the selected sets from “%1”?</translation>
    </message>
    <message>
        <source>RemoveSmartSetsMessage</source>
        <translation>Remove the selected smart sets?</translation>
    </message>
    <message>
        <source>RemoveSetsFromWorkgroupInfo</source>
        <translation>The fonts stay in the library.</translation>
    </message>
    <message>
        <source>RemoveSetsAndFontsMessage</source>
        <translation>Remove the selected sets and their fonts from “%1”?</translation>
    </message>
    <message>
        <source>RemoveSetsAndFontsFromWorkgroupInfo</source>
        <translation>The sets are deleted and their fonts are removed from the library.</translation>
    </message>
    <message>
        <source>DeleteSet</source>
        <translation>Delete Set</translation>
    </message>
    <message>
        <source>DeleteSets</source>
        <translation>Delete Sets</translation>
    </message>
    <message>
        <source>DeleteFromSet</source>
        <translation>Remove from Set</translation>
    </message>
    <message>
        <source>Standalone_DeleteFromWorkgroup</source>
        <translation>Remove from Library</translation>
    </message>
    <message>
        <source>Standalone_DeleteFromAllWorkgroups</source>
        <translation>Remove from All Libraries</translation>
    </message>
    <message>
        <source>KinseekerIndexingInProgress</source>
        <translation>Similar fonts are still being indexed, so some fonts may be missing from the results.</translation>
    </message>
</context>
<context>
    <name>VDSErrors</name>
    <message>
        <source>TressoryLumeraErrorDescription</source>
        <translation>Tressory Lumera encountered an unexpected error:</translation>
    </message>
    <message>
        <source>VDSErrorDescription</source>
        <translation>The font server reported an error.</translation>
    </message>
    <message>
        <source>CoreErrorCodes::kItemAlreadyExists</source>
        <translation>An item with that name already exists.</translation>
    </message>
    <message>
        <source>GSqliteDatabase::kDatabaseCorrupted</source>
        <translation>The font database is damaged. Tressory Lumera must quit.</translation>
    </message>
    <message>
        <source>GIPCClient::kServiceUnavailable</source>
        <translation>The Tressory Lumera agent is not available.</translation>
    </message>
    <message>
        <source>GIPCClient::kReplyTimeout</source>
        <translation>The Tressory Lumera agent did not answer in time.</translation>
    </message>
    <message>
        <source>GFileSystem::kDiskFull</source>
        <translation>The disk is full.</translation>
    </message>
    <message>
        <source>CoreErrorCodes::kOutOfMemory</source>
        <translation>There is not enough memory.</translation>
    </message>
    <message>
        <source>Standalone::GOrchidraConfig::kLoginSessionRequired</source>
        <translation>Sign in to your account to do this.</translation>
    </message>
    <message>
        <source>GFontActivationManager::kOSActivationError</source>
        <translation>The fonts could not be activated.</translation>
    </message>
    <message>
        <source>GFontActivationManager::kOSDeactivationError</source>
        <translation>The fonts could not be deactivated.</translation>
    </message>
    <message>
        <source>GZephorErrorCodes::kServerConnectFailed</source>
        <translation>Tressory Lumera could not connect to the font server.</translation>
    </message>
    <message>
        <source>GIPCSender::kConnectFailed</source>
        <translation>Tressory Lumera could not connect to its agent.</translation>
    </message>
    <message>
        <source>GActiveFontScanner::kCorruptedFontNeedToRestartComputer</source>
        <translation>A damaged font is in use. Restart your computer to finish removing it.</translation>
    </message>
    <message>
        <source>GOrchidraAssetManager::kFontPlatformIncompatibility</source>
        <translation>This font cannot be used on this platform.</translation>
    </message>
    <message>
        <source>GShapeforgeResults::kCorruptCantRepair</source>
        <translation>The font is damaged and cannot be repaired.</translation>
    </message>
    <message>
        <source>GFontServerProxy::kBadRequest</source>
        <translation>The font server refused the request.</translation>
    </message>
    <message>
        <source>GOrchidraServerFacade::kOffline</source>
        <translation>The font server is offline.</translation>
    </message>
    <message>
        <source>GOrchidraExportFonts::kCouldNotCreateFolder</source>
        <translation>The folder for the exported fonts could not be created.</translation>
    </message>
    <message>
        <source>GShapeforgeResults::kRepairFailed</source>
        <translation>The font could not be repaired.</translation>
    </message>
    <message>
        <source>GOrchidraExportFonts::kCouldNotCopyFile</source>
        <translation>A font file could not be copied.</translation>
    </message>
    <message>
        <source>GFontServerProxy::kUnknownError</source>
        <translation>The font server reported an unknown error.</translation>
    </message>
    <message>
        <source>GFontActivationManager::kCantActivateDueToNonSystemFontConflict</source>
        <translation>The font cannot be activated: another active font has the same name.</translation>
    </message>
    <message>
        <source>GOrchidraFontManager::kCannotModAttributesInSysFontWg</source>
        <translation>The attributes of system fonts cannot be changed.</translation>
    </message>
    <message>
        <source>GShapeforgeResults::kCorrupt</source>
        <translation>The font is damaged.</translation>
    </message>
    <message>
        <source>GOrchidraExportFonts::kNoFontsToExport</source>
        <translation>There are no fonts to export.</translation>
    </message>
    <message>
        <source>GOrchidraSetManager::kCannotAddSystemFontsToSet</source>
        <translation>System fonts cannot be added to a set.</translation>
    </message>
    <message>
        <source>GOrchidraFontManager::kNoFontsToScanForCorruption</source>
        <translation>There are no fonts to check.</translation>
    </message>
    <message>
        <source>GZephorErrorCodes::kInsufficientPrivileges</source>
        <translation>You do not have permission to do this on the font server.</translation>
    </message>
    <message>
        <source>GOrchidraDataFacade::kCannotAddSystemFontsToWorkgroup</source>
        <translation>System fonts cannot be added to a library.</translation>
    </message>
    <message>
        <source>GOrchidraDataFacade::kCannotAddSystemFontsToSet</source>
        <translation>System fonts cannot be added to a set.</translation>
    </message>
    <message>
        <source>GFontActivationManager::kPathTooLongToActivate</source>
        <translation>The font cannot be activated: the path of its file is too long.</translation>
    </message>
    <message>
        <source>GOrchidraExportFonts::kCannotWriteToDestinationFolder</source>
        <translation>The fonts cannot be written to the chosen folder.</translation>
    </message>
    <message>
        <source>GOrchidraSetManager::kCannotCreateSharedSetsInAllFontsWorkgroup</source>
        <translation>Shared sets cannot be made in All Fonts.</translation>
    </message>
    <message>
        <source>GZephorErrorCodes::kServerReplyTimeout</source>
        <translation>The font server did not answer in time.</translation>
    </message>
    <message>
        <source>GOrchidraSetManager::kProblemFontsNotCopiedToDestSet</source>
        <translation>Some fonts could not be copied to the set.</translation>
    </message>
    <message>
        <source>GOrchidraDataFacade::kCannotAddTypekitFontsToWorkgroup</source>
        <translation>Typekit fonts cannot be added to this library.</translation>
    </message>
    <message>
        <source>GZephorErrorCodes::kIllegalCharacterData</source>
        <translation>The text contains characters the font server does not accept.</translation>
    </message>
    <message>
        <source>GZephorErrorCodes::kServerStandbyMode</source>
        <translation>The font server is in standby mode. Try again later.</translation>
    </message>
</context>
<context>
    <name>OfflineMode</name>
    <message>
        <source>IsOfflineAddingFontsSharedWorkgroup</source>
        <translation>Fonts cannot be added to a shared library while you are offline.</translation>
    </message>
    <message>
        <source>IsOfflineAddingFontsPersonalWorkgroup</source>
        <translation>Fonts cannot be added to a personal library while you are offline.</translation>
    </message>
    <message>
        <source>FailedToConnectToServer</source>
        <translation>Tressory Lumera could not connect to the server.</translation>
    </message>
    <message>
        <source>IsOfflineChangingFamilyAssociationOfFonts</source>
        <translation>Font families cannot be changed while you are offline.</translation>
    </message>
    <message>
        <source>IsOfflineDeletingFonts</source>
        <translation>Fonts cannot be deleted while you are offline.</translation>
    </message>
    <message>
        <source>IsOfflineApplyingAttributes</source>
        <translation>Attributes cannot be applied while you are offline.</translation>
    </message>
    <message>
        <source>IsOfflineError</source>
        <translation>You are offline.</translation>
    </message>
    <message>
        <source>IsOfflineServerInStandby</source>
        <translation>The server is in standby mode.</translation>
    </message>
</context>
<context>
    <name>ProgressStrings</name>
    <message>
        <source>ProgressTitle_ActivatingFonts</source>
        <translation>Activating fonts</translation>
    </message>
    <message>
        <source>ProgressMsg_ActivatingFont</source>
        <translation>Activating font</translation>
    </message>
    <message>
        <source>ProgressTitle_AddFontsSearching</source>
        <translation>Looking for fonts</translation>
    </message>
    <message>
        <source>ProgressTitle_AddFontsProcessing</source>
        <translation>Adding fonts</translation>
    </message>
    <message>
        <source>ProgressTitle_AddFontsFinished</source>
        <translation>Fonts added</translation>
    </message>
    <message>
        <source>ProgressMsg_AddFontsSearchingForFile</source>
        <translation>Looking at file</translation>
    </message>
    <message>
        <source>ProgressMsg_AddFontsProcessingFile</source>
        <translation>Adding file</translation>
    </message>
    <message>
        <source>ProgressMsg_AddFontsFinished</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>ProgressTitle_ExportExporting</source>
        <translation>Exporting fonts</translation>
    </message>
    <message>
        <source>ProgressMsg_ExportingAsset</source>
        <translation>Exporting font file</translation>
    </message>
    <message>
        <source>ProgressTitle_GetCorruptFontsFromIDs</source>
        <translation>Checking fonts</translation>
    </message>
    <message>
        <source>ProgressMsg_GetCorruptFontsFromIDsProcessing</source>
        <translation>Checking font</translation>
    </message>
    <message>
        <source>ProgressMsg_GetCorruptFontsFromIDsComplete</source>
        <translation>Check complete</translation>
    </message>
    <message>
        <source>ProgressTitle_Preparing</source>
        <translation>Preparing</translation>
    </message>
    <message>
        <source>ProgressTitle_DeactivatingFonts</source>
        <translation>Deactivating fonts</translation>
    </message>
    <message>
        <source>ProgressTitle_AddFontsToWorkgroup</source>
        <translation>Adding fonts to the library</translation>
    </message>
    <message>
        <source>ProgressTitle_AddFontsToSets</source>
        <translation>Adding fonts to sets</translation>
    </message>
    <message>
        <source>ProgressTitle_ExportDownloading</source>
        <translation>Fetching fonts to export</translation>
    </message>
    <message>
        <source>ProgressTitle_BulkReplicating</source>
        <translation>Synchronising with the font server</translation>
    </message>
    <message>
        <source>ProgressTitle_IncrementallyReplicating</source>
        <translation>Updating from the font server</translation>
    </message>
    <message>
        <source>ProgressTitle_AcquiringFontFiles</source>
        <translation>Fetching font files</translation>
    </message>
    <message>
        <source>ProgressTitle_AssignFontsToFamilyGroup</source>
        <translation>Moving fonts to a family</translation>
    </message>
    <message>
        <source>ProgressTitle_AssignClassificationToFont</source>
        <translation>Setting the classification</translation>
    </message>
    <message>
        <source>ProgressTitle_AssignFoundryToFont</source>
        <translation>Setting the foundry</translation>
    </message>
    <message>
        <source>ProgressTitle_AddKeywordsToFont</source>
        <translation>Adding keywords</translation>
    </message>
    <message>
        <source>ProgressTitle_AddStylesToFont</source>
        <translation>Adding styles</translation>
    </message>
    <message>
        <source>ProgressTitle_DeleteCustomClassifications</source>
        <translation>Deleting classifications</translation>
    </message>
    <message>
        <source>ProgressTitle_DeleteCustomFoundries</source>
        <translation>Deleting foundries</translation>
    </message>
    <message>
        <source>ProgressTitle_DeleteCustomStyles</source>
        <translation>Deleting styles</translation>
    </message>
    <message>
        <source>ProgressTitle_DeleteKeywords</source>
        <translation>Deleting keywords</translation>
    </message>
    <message>
        <source>ProgressTitle_RemoveKeywordsFromFonts</source>
        <translation>Removing keywords</translation>
    </message>
    <message>
        <source>ProgressTitle_RemoveStylesFromFonts</source>
        <translation>Removing styles</translation>
    </message>
    <message>
        <source>ProgressTitle_RevertToScannedClassification</source>
        <translation>Restoring the classification</translation>
    </message>
    <message>
        <source>ProgressTitle_RevertToScannedFoundry</source>
        <translation>Restoring the foundry</translation>
    </message>
    <message>
        <source>ProgressTitle_RevertToScannedStyles</source>
        <translation>Restoring the styles</translation>
    </message>
    <message>
        <source>ProgressTitle_DeleteFontsFromWorkgroup</source>
        <translation>Removing fonts from the library</translation>
    </message>
    <message>
        <source>ProgressTitle_DeleteFontsFromSets</source>
        <translation>Removing fonts from sets</translation>
    </message>
    <message>
        <source>ProgressTitle_CopySetToWorkgroup</source>
        <translation>Copying the set to a library</translation>
    </message>
    <message>
        <source>ProgressTitle_CopySetToSet</source>
        <translation>Copying the set</translation>
    </message>
    <message>
        <source>ProgressTitle_MoveSetToWorkgroup</source>
        <translation>Moving the set to a library</translation>
    </message>
    <message>
        <source>ProgressTitle_MoveSetToSet</source>
        <translation>Moving the set</translation>
    </message>
    <message>
        <source>ProgressTitle_SetTopLevelSetType</source>
        <translation>Changing the set type</translation>
    </message>
    <message>
        <source>ProgressTitle_SetSmartSetQuery</source>
        <translation>Changing the smart set</translation>
    </message>
    <message>
        <source>ProgressTitle_DeleteSmartSets</source>
        <translation>Deleting smart sets</translation>
    </message>
    <message>
        <source>ProgressTitle_DeleteSets</source>
        <translation>Deleting sets</translation>
    </message>
    <message>
        <source>ProgressTitle_SetIsServerPermActiveSet</source>
        <translation>Changing the always-active set</translation>
    </message>
    <message>
        <source>ProgressTitle_RemoveFontsFromSetAncestries</source>
        <translation>Removing fonts from sets</translation>
    </message>
    <message>
        <source>ProgressTitle_MoveFonts</source>
        <translation>Moving fonts</translation>
    </message>
    <message>
        <source>ProgressTitle_DeleteWorkgroup</source>
        <translation>Deleting the library</translation>
    </message>
    <message>
        <source>ProgressTitle_DeleteAllTemporaryFonts</source>
        <translation>Removing temporary fonts</translation>
    </message>
    <message>
        <source>ProgressTitle_RepairMissingFonts</source>
        <translation>Repairing missing fonts</translation>
    </message>
    <message>
        <source>ProgressTitle_RepairAllMissingFonts</source>
        <translation>Repairing all missing fonts</translation>
    </message>
    <message>
        <source>ProgressTitle_FontServerDataReplicating</source>
        <translation>Synchronising libraries</translation>
    </message>
    <message>
        <source>ProgressTitle_FontServerDataUploading</source>
        <translation>Uploading to the font server</translation>
    </message>
    <message>
        <source>ProgressTitle_FontServerUnsharing</source>
        <translation>Unsharing the library</translation>
    </message>
    <message>
        <source>ProgressMsg_AddFontsToWorkgroupProcessing</source>
        <translation>Adding font</translation>
    </message>
    <message>
        <source>ProgressMsg_AddFontsToWorkgroupComplete</source>
        <translation>Fonts added to the library</translation>
    </message>
    <message>
        <source>ProgressMsg_AddFontsToSetsProcessing</source>
        <translation>Adding font</translation>
    </message>
    <message>
        <source>ProgressMsg_AddFontsToSetsComplete</source>
        <translation>Fonts added to the sets</translation>
    </message>
    <message>
        <source>ProgressMsg_DownloadingAsset</source>
        <translation>Fetching font file</translation>
    </message>
    <message>
        <source>ProgressMsg_ReplicatingUserSettings</source>
        <translation>Synchronising settings</translation>
    </message>
    <message>
        <source>ProgressMsg_ReplicatingGlobalPermissions</source>
        <translation>Synchronising permissions</translation>
    </message>
    <message>
        <source>ProgressMsg_ReplicatingClassifications</source>
        <translation>Synchronising classifications</translation>
    </message>
    <message>
        <source>ProgressMsg_ReplicatingFoundries</source>
        <translation>Synchronising foundries</translation>
    </message>
    <message>
        <source>ProgressMsg_ReplicatingFamilies</source>
        <translation>Synchronising families</translation>
    </message>
    <message>
        <source>ProgressMsg_ReplicatingStyles</source>
        <translation>Synchronising styles</translation>
    </message>
    <message>
        <source>ProgressMsg_ReplicatingKeywords</source>
        <translation>Synchronising keywords</translation>
    </message>
    <message>
        <source>ProgressMsg_ReplicatingWorkgroups</source>
        <translation>Synchronising libraries</translation>
    </message>
    <message>
        <source>ProgressMsg_ReplicatingWorkgroupPermissions</source>
        <translation>Synchronising library permissions</translation>
    </message>
    <message>
        <source>ProgressMsg_ReplicatingSets</source>
        <translation>Synchronising sets</translation>
    </message>
    <message>
        <source>ProgressMsg_ReplicatingSetServerData</source>
        <translation>Synchronising set details</translation>
    </message>
    <message>
        <source>ProgressMsg_ReplicatingSmartSets</source>
        <translation>Synchronising smart sets</translation>
    </message>
    <message>
        <source>ProgressMsg_ReplicatingFontFaces</source>
        <translation>Synchronising fonts</translation>
    </message>
    <message>
        <source>ProgressMsg_ReplicationFinishing</source>
        <translation>Finishing</translation>
    </message>
    <message>
        <source>ProgressMsg_ReplicationComplete</source>
        <translation>Synchronised</translation>
    </message>
    <message>
        <source>ProgressMsg_IncrementallyReplicating</source>
        <translation>Updating</translation>
    </message>
    <message>
        <source>ProgressMsg_AcquiringFontFile</source>
        <translation>Fetching font file</translation>
    </message>
    <message>
        <source>ProgressMsg_AssignFontsToFamilyGroupProcessing</source>
        <translation>Moving font</translation>
    </message>
    <message>
        <source>ProgressMsg_AssignFontsToFamilyGroupComplete</source>
        <translation>Fonts moved to the family</translation>
    </message>
    <message>
        <source>ProgressMsg_AssignClassificationToFontProcessing</source>
        <translation>Setting the classification of font</translation>
    </message>
    <message>
        <source>ProgressMsg_AssignClassificationToFontComplete</source>
        <translation>Classification set</translation>
    </message>
    <message>
        <source>ProgressMsg_AssignFoundryToFontProcessing</source>
        <translation>Setting the foundry of font</translation>
    </message>
    <message>
        <source>ProgressMsg_AssignFoundryToFontComplete</source>
        <translation>Foundry set</translation>
    </message>
    <message>
        <source>ProgressMsg_AddKeywordsToFontProcessing</source>
        <translation>Adding keywords to font</translation>
    </message>
    <message>
        <source>ProgressMsg_AddKeywordsToFontComplete</source>
        <translation>Keywords added</translation>
    </message>
    <message>
        <source>ProgressMsg_AddStylesToFontProcessing</source>
        <translation>Adding styles to font</translation>
    </message>
    <message>
        <source>ProgressMsg_AddStylesToFontComplete</source>
        <translation>Styles added</translation>
    </message>
    <message>
        <source>ProgressMsg_DeleteCustomClassificationsProcessing</source>
        <translation>Deleting classification</translation>
    </message>
    <message>
        <source>ProgressMsg_DeleteCustomClassificationsComplete</source>
        <translation>Classifications deleted</translation>
    </message>
    <message>
        <source>ProgressMsg_DeleteCustomFoundriesProcessing</source>
        <translation>Deleting foundry</translation>
    </message>
    <message>
        <source>ProgressMsg_DeleteCustomFoundriesComplete</source>
        <translation>Foundries deleted</translation>
    </message>
    <message>
        <source>ProgressMsg_DeleteCustomStylesProcessing</source>
        <translation>Deleting style</translation>
    </message>
    <message>
        <source>ProgressMsg_DeleteCustomStylesComplete</source>
        <translation>Styles deleted</translation>
    </message>
    <message>
        <source>ProgressMsg_DeleteKeywordsProcessing</source>
        <translation>Deleting keyword</translation>
    </message>
    <message>
        <source>ProgressMsg_DeleteKeywordsComplete</source>
        <translation>Keywords deleted</translation>
    </message>
    <message>
        <source>ProgressMsg_RemoveKeywordsFromFontsProcessing</source>
        <translation>Removing keywords from font</translation>
    </message>
    <message>
        <source>ProgressMsg_RemoveKeywordsFromFontsComplete</source>
        <translation>Keywords removed</translation>
    </message>
    <message>
        <source>ProgressMsg_RemoveStylesFromFontsProcessing</source>
        <translation>Removing styles from font</translation>
    </message>
    <message>
        <source>ProgressMsg_RemoveStylesFromFontsComplete</source>
        <translation>Styles removed</translation>
    </message>
    <message>
        <source>ProgressMsg_DeleteFontsFromWorkgroupProcessing</source>
        <translation>Removing font</translation>
    </message>
    <message>
        <source>ProgressMsg_DeleteFontsFromWorkgroupComplete</source>
        <translation>Fonts removed from the library</translation>
    </message>
    <message>
        <source>ProgressMsg_DeleteFontsFromSetsProcessing</source>
        <translation>Removing font</translation>
    </message>
    <message>
        <source>ProgressMsg_DeleteFontsFromSetsComplete</source>
        <translation>Fonts removed from the sets</translation>
    </message>
    <message>
        <source>ProgressMsg_CopySetToWorkgroupProcessing</source>
        <translation>Copying set</translation>
    </message>
    <message>
        <source>ProgressMsg_CopySetToWorkgroupComplete</source>
        <translation>Set copied to the library</translation>
    </message>
    <message>
        <source>ProgressMsg_CopySetToSetProcessing</source>
        <translation>Copying set</translation>
    </message>
    <message>
        <source>ProgressMsg_CopySetToSetComplete</source>
        <translation>Set copied</translation>
    </message>
    <message>
        <source>ProgressMsg_MoveSmartSetProcessing</source>
        <translation>Moving smart set</translation>
    </message>
    <message>
        <source>ProgressMsg_MoveSmartSetComplete</source>
        <translation>Smart set moved</translation>
    </message>
    <message>
        <source>ProgressMsg_MoveSetToWorkgroupProcessing</source>
        <translation>Moving set</translation>
    </message>
    <message>
        <source>ProgressMsg_MoveSetToWorkgroupSetComplete</source>
        <translation>Set moved to the library</translation>
    </message>
    <message>
        <source>ProgressMsg_MoveSetToSetProcessing</source>
        <translation>Moving set</translation>
    </message>
    <message>
        <source>ProgressMsg_MoveSetToSetComplete</source>
        <translation>Set moved</translation>
    </message>
    <message>
        <source>ProgressMsg_SetTopLevelSetTypeProcessing</source>
        <translation>Changing set type</translation>
    </message>
    <message>
        <source>ProgressMsg_SetTopLevelSetTypeComplete</source>
        <translation>Set type changed</translation>
    </message>
    <message>
        <source>ProgressMsg_SetSmartSetQueryProcessing</source>
        <translation>Changing smart set</translation>
    </message>
    <message>
        <source>ProgressMsg_SetSmartSetQueryComplete</source>
        <translation>Smart set changed</translation>
    </message>
    <message>
        <source>ProgressMsg_DeleteSmartSetsProcessing</source>
        <translation>Deleting smart set</translation>
    </message>
    <message>
        <source>ProgressMsg_DeleteSmartSetsComplete</source>
        <translation>Smart sets deleted</translation>
    </message>
    <message>
        <source>ProgressMsg_DeleteSetsProcessing</source>
        <translation>Deleting set</translation>
    </message>
    <message>
        <source>ProgressMsg_DeleteSetsComplete</source>
        <translation>Sets deleted</translation>
    </message>
    <message>
        <source>ProgressMsg_SetIsServerPermActiveSetProcessing</source>
        <translation>Changing always-active set</translation>
    </message>
    <message>
        <source>ProgressMsg_SetIsServerPermActiveSetComplete</source>
        <translation>Always-active set changed</translation>
    </message>
    <message>
        <source>ProgressMsg_RemoveFontsFromSetAncestriesProcessing</source>
        <translation>Removing font</translation>
    </message>
    <message>
        <source>ProgressMsg_RemoveFontsFromSetAncestriesComplete</source>
        <translation>Fonts removed from the sets</translation>
    </message>
    <message>
        <source>ProgressMsg_MoveFontsProcessing</source>
        <translation>Moving font</translation>
    </message>
    <message>
        <source>ProgressMsg_MoveFontsComplete</source>
        <translation>Fonts moved</translation>
    </message>
    <message>
        <source>ProgressMsg_DeleteWorkgroupProcessing</source>
        <translation>Deleting library</translation>
    </message>
    <message>
        <source>ProgressMsg_DeleteWorkgroupComplete</source>
        <translation>Library deleted</translation>
    </message>
    <message>
        <source>ProgressMsg_DeleteAllTemporaryFontsProcessing</source>
        <translation>Removing temporary font</translation>
    </message>
    <message>
        <source>ProgressMsg_DeleteAllTemporaryFontsComplete</source>
        <translation>Temporary fonts removed</translation>
    </message>
    <message>
        <source>ProgressMsg_RepairMissingFontsProcessing</source>
        <translation>Repairing font</translation>
    </message>
    <message>
        <source>ProgressMsg_RepairMissingFontsComplete</source>
        <translation>Missing fonts repaired</translation>
    </message>
    <message>
        <source>ProgressMsg_RepairAllMissingFontsProcessing</source>
        <translation>Repairing font</translation>
    </message>
    <message>
        <source>ProgressMsg_RepairAllMissingFontsComplete</source>
        <translation>Missing fonts repaired</translation>
    </message>
    <message>
        <source>ProgressMsg_ReplicatingFontServerData</source>
        <translation>Synchronising with the font server</translation>
    </message>
    <message>
        <source>ProgressMsg_ReplicatingLibrariesServerDataString</source>
        <translation>Synchronising libraries</translation>
    </message>
    <message>
        <source>ProgressMsg_UploadingFonts</source>
        <translation>Uploading fonts</translation>
    </message>
    <message>
        <source>ProgressMsg_UnsharingLibraryString</source>
        <translation>Unsharing library</translation>
    </message>
    <message>
        <source>GetProgressMsg_RevertToScannedClassificationProcessing</source>
        <translation>Restoring the classification of font</translation>
    </message>
    <message>
        <source>GetProgressMsg_RevertToScannedClassificationComplete</source>
        <translation>Classification restored</translation>
    </message>
    <message>
        <source>GetProgressMsg_RevertToScannedFoundryProcessing</source>
        <translation>Restoring the foundry of font</translation>
    </message>
    <message>
        <source>GetProgressMsg_RevertToScannedFoundryComplete</source>
        <translation>Foundry restored</translation>
    </message>
    <message>
        <source>GetProgressMsg_RevertToScannedStylesProcessing</source>
        <translation>Restoring the styles of font</translation>
    </message>
    <message>
        <source>GetProgressMsg_RevertToScannedStylesComplete</source>
        <translation>Styles restored</translation>
    </message>
    <message>
        <source>GetProgressMsg_ReplicatingAttributesString</source>
        <translation>Synchronising attributes</translation>
    </message>
    <message>
        <source>GetProgressMsg_ReplicatingFoundryRelationsString</source>
        <translation>Synchronising foundries of fonts</translation>
    </message>
    <message>
        <source>GetProgressMsg_ReplicatingClassificationRelationsString</source>
        <translation>Synchronising classifications of fonts</translation>
    </message>
    <message>
        <source>GetProgressMsg_ReplicatingTagRelationsString</source>
        <translation>Synchronising keywords of fonts</translation>
    </message>
    <message>
        <source>GetProgressMsg_ReplicatingStyleRelationsString</source>
        <translation>Synchronising styles of fonts</translation>
    </message>
</context>
<context>
    <name>PermissionErrors</name>
    <message>
        <source>ContactAdministratorInfo</source>
        <translation>Ask your administrator for this permission.</translation>
    </message>
    <message>
        <source>AddFontsPermissionErrorMessage</source>
        <translation>You do not have permission to add fonts to this library.</translation>
    </message>
    <message>
        <source>DeleteFontsPermissionErrorMessage</source>
        <translation>You do not have permission to remove fonts from this library.</translation>
    </message>
    <message>
        <source>CollectForOutputServerPermissionErrorMessage</source>
        <translation>You do not have permission to collect these fonts for output.</translation>
    </message>
    <message>
        <source>CollectForOutputTypekitPermissionErrorMessage</source>
        <translation>Typekit fonts cannot be collected for output.</translation>
    </message>
    <message>
        <source>CreateSharedSetsPermissionErrorMessage</source>
        <translation>You do not have permission to create shared sets in this library.</translation>
    </message>
    <message>
        <source>StartupSetsPermissionErrorMessage</source>
        <translation>You do not have permission to create permanently active server sets.</translation>
    </message>
    <message>
        <source>ModifySharedSetsPermissionErrorMessage</source>
        <translation>You do not have permission to change shared sets in this library.</translation>
    </message>
    <message>
        <source>ModifyStylesPermissionErrorMessage</source>
        <translation>You do not have permission to change the list of styles.</translation>
    </message>
    <message>
        <source>ModifyClassificationsPermissionErrorMessage</source>
        <translation>You do not have permission to change the list of classifications.</translation>
    </message>
    <message>
        <source>ModifyKeywordsPermisssionErrorMessage</source>
        <translation>You do not have permission to change the list of keywords.</translation>
    </message>
    <message>
        <source>ModifyFoundriesPermissionErrorMessage</source>
        <translation>You do not have permission to change the list of foundries.</translation>
    </message>
    <message>
        <source>ApplyStylesPermissionErrorMessage</source>
        <translation>You do not have permission to assign styles to fonts.</translation>
    </message>
    <message>
        <source>ApplyClassificationsPermissionErrorMessage</source>
        <translation>You do not have permission to assign classifications to fonts.</translation>
    </message>
    <message>
        <source>ApplyKeywordsPermissionErrorMessage</source>
        <translation>You do not have permission to assign keywords to fonts.</translation>
    </message>
    <message>
        <source>ApplyFoundriesPermissionErrorMessage</source>
        <translation>You do not have permission to assign foundries to fonts.</translation>
    </message>
    <message>
        <source>AdminWorkgroupPermissionErrorMessage</source>
        <translation>Only an administrator of this library can do this.</translation>
    </message>
    <message>
        <source>ServerAdminPermissionErrorMessage</source>
        <translation>Only a server administrator can do this.</translation>
    </message>
</context>
</TS>
