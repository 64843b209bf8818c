#pragma once

// The request and the answer of every dialog, the one place the library, the
// dialog program and the plug-in core take their keys from. Every request
// names its dialog under "Dialog"; an answer that lacks what its dialog's
// line below promises is taken as the dialog's neutral result.
//
// MessageBox
//     request {"Dialog": "MessageBox", "Header": text, "Description": text,
//              "Buttons": [text, ...]}, every text localised and filled; the
//              first button is the default, Escape and closing the window
//              press the last.
//     answer  {"Button": index of the button pressed}
//
// Preferences
//     request {"Dialog": "Preferences", "ResourcesFolder": path,
//              "Placeholders": {"HostApp", "HostAppName", "FontManager",
//              "Family"}, "Preferences": the working copy}; the program
//              translates its form from the "Localizable" table of
//              ResourcesFolder and fills the placeholders itself ("HostApp"
//              is absent when the host gave none).
//     answer  {"Button": 1, "Preferences": the working copy as edited} for
//             OK; {"Button": 0} for Cancel or a closed window.
//
// ResolveFonts
//     request {"Dialog": "ResolveFonts", "ResourcesFolder", "Placeholders"
//              (as above), "ProblemFonts": [problem-font record, ...]}, each
//              record with its "PossibleReplacements".
//     answer  {"Matches": [n, ...]}: for each problem font the index of the
//             chosen candidate in its "PossibleReplacements", -1 for none
//             (skipped, or the dialog cancelled).
//
// RestrictedFonts
//     request {"Dialog": "RestrictedFonts", "ResourcesFolder",
//              "Placeholders", "Fonts": [font record, ...]}
//     answer  {"Button": the tag of the button that closed the list}
//
// MissingFonts
//     request {"Dialog": "MissingFonts", "ResourcesFolder", "Placeholders",
//              "FontNames": [font record, ...]}
//     answer  {"Button": the tag of the button that closed the list}
//
// CommandBox
//     request {"Dialog": "CommandBox", "ResourcesFolder", "Placeholders",
//              "Content": {"Workgroups", "CurrentWorkgroupID",
//              "ButtonsEnabled", "IsOnline"}}
//     answer  {"Button": the command's tag (-1 closed without one),
//             "WorkgroupID": the id of the library selected}
//     while open {"Dialog": "SetIsOnline", "IsOnline": boolean}
//
// AskForOneString
//     request {"Dialog": "AskForOneString", "ResourcesFolder",
//              "Placeholders", "InitialText": text (absent: none)}
//     answer  {"Button": 1, "Text": the text entered} for OK; {"Button": 0}
//             otherwise.
//
// SelectWorkgroup
//     request {"Dialog": "SelectWorkgroup", "ResourcesFolder",
//              "Placeholders", "Workgroups": [{"WorkgroupName"}, ...]}
//     answer  {"Button": 1, "WorkgroupName": the name chosen} for OK;
//             {"Button": 0} otherwise.
//
// AboutBox
//     request {"Dialog": "AboutBox", "ResourcesFolder", "Placeholders",
//              "PluginVersion", "FrameworkVersion", "InterfaceVersion",
//              "Copyright"}
//     answer  {"Button": 1}
//
// Progress
//     request {"Dialog": "Progress", "ResourcesFolder", "Placeholders",
//              "Progress": {"Header", "Text", "Value", "Maximum"}}; the
//              window comes on screen only with an update more than 1.5 s
//              after the request, so short work never shows it.
//     while open {"Dialog": "UpdateProgress", "Progress": {...}} merges the
//             keys given; {"Dialog": "HideProgress"} ends the window.
//     answer  {}
//
// SaveFolder
//     request {"Dialog": "SaveFolder", "Title": text, "Message": text,
//              "Name": text}, every text final: the plug-in core asks where
//              a new folder of that name goes.
//     answer  {"Button": 1, "Path": the new folder's full path} for Save;
//             {"Button": 0} otherwise.
//
// While a dialog is open the library may send further messages, each a
// dictionary naming its kind under "Dialog"; a dialog applies those it knows
// and ignores the rest. {"Dialog": "BringToFront"} raises any dialog.

namespace CPF
{
inline constexpr char kRequestDialogKey[] = "Dialog";
inline constexpr char kAnswerButtonKey[] = "Button";

inline constexpr char kDialogMessageBox[] = "MessageBox";
inline constexpr char kMessageBoxHeaderKey[] = "Header";
inline constexpr char kMessageBoxDescriptionKey[] = "Description";
inline constexpr char kMessageBoxButtonsKey[] = "Buttons";

inline constexpr char kDialogPreferences[] = "Preferences";
inline constexpr char kRequestResourcesFolderKey[] = "ResourcesFolder";
inline constexpr char kRequestPlaceholdersKey[] = "Placeholders";
inline constexpr char kPlaceholderHostAppKey[] = "HostApp";
inline constexpr char kPlaceholderHostAppNameKey[] = "HostAppName";
inline constexpr char kPlaceholderFontManagerKey[] = "FontManager";
inline constexpr char kPlaceholderFamilyKey[] = "Family";
inline constexpr char kPreferencesWorkingCopyKey[] = "Preferences";
// The OK button's result; every other button cancels.
inline constexpr int kPreferencesOK = 1;

inline constexpr char kDialogResolveFonts[] = "ResolveFonts";
inline constexpr char kResolveProblemFontsKey[] = "ProblemFonts";
inline constexpr char kResolveMatchesKey[] = "Matches";
inline constexpr int kResolveNoMatch = -1;

inline constexpr char kDialogRestrictedFonts[] = "RestrictedFonts";
inline constexpr char kRestrictedFontsKey[] = "Fonts";
inline constexpr char kDialogMissingFonts[] = "MissingFonts";
inline constexpr char kMissingFontNamesKey[] = "FontNames";

inline constexpr char kDialogCommandBox[] = "CommandBox";
inline constexpr char kCommandBoxContentKey[] = "Content";
inline constexpr char kCommandBoxWorkgroupIDKey[] = "WorkgroupID";
inline constexpr int kCommandBoxClosed = -1;
inline constexpr char kMessageSetIsOnline[] = "SetIsOnline";
inline constexpr char kMessageIsOnlineKey[] = "IsOnline";

inline constexpr char kDialogAskForOneString[] = "AskForOneString";
inline constexpr char kAskInitialTextKey[] = "InitialText";
inline constexpr char kAskTextKey[] = "Text";

inline constexpr char kDialogSelectWorkgroup[] = "SelectWorkgroup";
inline constexpr char kSelectWorkgroupsKey[] = "Workgroups";
inline constexpr char kSelectWorkgroupNameKey[] = "WorkgroupName";

inline constexpr char kMessageBringToFront[] = "BringToFront";

inline constexpr char kDialogProgress[] = "Progress";
inline constexpr char kProgressContentKey[] = "Progress";
inline constexpr char kMessageUpdateProgress[] = "UpdateProgress";
inline constexpr char kMessageHideProgress[] = "HideProgress";
// How long a window waits before an update may put it on screen.
inline constexpr int kProgressShowDelayMs = 1500;

inline constexpr char kDialogSaveFolder[] = "SaveFolder";
inline constexpr char kSaveFolderTitleKey[] = "Title";
inline constexpr char kSaveFolderMessageKey[] = "Message";
inline constexpr char kSaveFolderNameKey[] = "Name";
inline constexpr char kSaveFolderPathKey[] = "Path";
inline constexpr int kSaveFolderSaved = 1;

inline constexpr char kDialogAboutBox[] = "AboutBox";
inline constexpr char kAboutPluginVersionKey[] = "PluginVersion";
inline constexpr char kAboutFrameworkVersionKey[] = "FrameworkVersion";
inline constexpr char kAboutInterfaceVersionKey[] = "InterfaceVersion";
inline constexpr char kAboutCopyrightKey[] = "Copyright";
}  // namespace CPF
