#pragma once

// The fixed texts of the add-fonts request: its data keys, the reply key,
// the progress keys the clients translate and the fault texts of its
// replies. Clients read them; change none.

namespace GFontAdderTexts
{
// Request data.
constexpr const char* kPaths = "paths";
constexpr const char* kFontIds = "fontIds";
constexpr const char* kTargetWorkgroupID = "targetWorkgroupID";
constexpr const char* kTargetSetIDs = "targetSetIDs";
constexpr const char* kAddLocation = "addLocation";
constexpr const char* kAutocreateSets = "autocreateSets";
constexpr const char* kAddCorruptOnly = "addCorruptOnly";
// Reply data: every face the add reached, and those of them the target
// library already held before the add.
constexpr const char* kFontIDs = "fontIDs";
constexpr const char* kHeldFontIDs = "heldFontIDs";

// Progress items.
constexpr const char* kProgressTitle_Searching = "ProgressTitle_AddFontsSearching";
constexpr const char* kProgressMsg_SearchingForFile = "ProgressMsg_AddFontsSearchingForFile";
constexpr const char* kProgressTitle_Processing = "ProgressTitle_AddFontsProcessing";
constexpr const char* kProgressMsg_ProcessingFile = "ProgressMsg_AddFontsProcessingFile";
constexpr const char* kProgressTitle_Finished = "ProgressTitle_AddFontsFinished";
constexpr const char* kProgressMsg_Finished = "ProgressMsg_AddFontsFinished";

// Error item data.
constexpr const char* kTModuleErrorCode = "TModuleErrorCode";
constexpr const char* kErrorCodeName = "ErrorCodeName";

// Error item descriptions of a file whose path no message can carry.
constexpr const char* kPathNotUTF8 = "The file's path is not valid UTF-8 text.";
constexpr const char* kPathHoldsControlCharacter = "The file's path holds a control character.";
// And of a file or folder this user may not read.
constexpr const char* kPathNotReadable = "Permission denied: the file or folder cannot be read.";
// And of a path that names the library's own folder or database.
constexpr const char* kPathIsTheLibrarys =
    "The library's own files (its data folder, vault and databases) are not added as fonts.";
// And of a path that leads into the vault by a name the library does not
// know its file by.
constexpr const char* kPathIsAnUnknownVaultName =
    "The path leads to a file of the vault by a name the library does not know (a second name of an activation "
    "link, for instance); add the font from its own file.";
// Refusals of a request whose path names no place on its own.
constexpr const char* kPathEmpty = "An add names each file or folder by its full path: one of the paths is empty.";
constexpr const char* kPathRelativeBefore = "An add names each file or folder by its full path: '";
constexpr const char* kPathRelativeAfter = "' does not start at '/'.";
constexpr const char* kPathRootBefore = "An add does not walk the whole file system: '";
constexpr const char* kPathRootAfter = "' names the root folder; name the folders that hold the fonts.";
}  // namespace GFontAdderTexts
