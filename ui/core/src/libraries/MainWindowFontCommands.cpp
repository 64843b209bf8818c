/*
 * Carries out the main window's font commands: deleting, adding, grouping into sets, marking as
 * favourite, repairing, revealing and collecting fonts. A command typically reads the selection
 * and library from the host, checks permission or library type, and then asks the user through an
 * alert or an open panel. The answer arrives in a callback that does the work through the bridge,
 * or through the host for adding files and creating sets. Those callbacks first test mAlive, since
 * they may outlive this object, and mostly use values captured when the command was given. The
 * locate dialog also shares one missing-font dictionary, kept by the host, with the missing fonts
 * window.
 */
#include "MainWindowFontCommands.h"

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>
#include <sys/stat.h>

#include "DesktopEntryFile.h"
#include "FontListConstants.h"
#include "GLocalizedStrings.h"
#include "GMainThread.h"
#include "GStringUtils.h"
#include "GSystemBeep.h"
#include "GUserDefaults.h"
#include "IAlertPresenter.h"
#include "IDialogSuppression.h"
#include "OrchidraErrors.h"
#include "PermissionsController.h"
#include "StringUtils.h"

namespace
{
constexpr int kFirstButton = IDialogSuppression::kSheetFirstButtonReturn;
constexpr unsigned kLocateAgainDelayMs = 10;

// A null item matches no kind. The static casts in this file rely on this test, or on the same
// comparison, having succeeded.
bool IsKind(const GItem* item, GItem::EItemKind kind)
{
    return item && item->kind() == kind;
}

std::string Format(const std::string& key, const std::string& argument)
{
    return StringUtils::stringWithFormat(GLocalizedStrings::Get(key), TFormatArgs{GFormatArg(argument)});
}

// The buttons appear in the order of their keys. The callbacks act only on the first button's
// code, so the confirming button has to be listed first. An empty informativeKey leaves the second
// text empty.
SAlert WarningAlert(const std::string& message, const std::string& informativeKey,
                    std::initializer_list<const char*> buttonKeys)
{
    SAlert alert;
    alert.style = SAlert::kStyle_Warning;
    alert.messageText = message;
    alert.informativeText = informativeKey.empty() ? std::string() : GLocalizedStrings::Get(informativeKey);
    for (const char* key : buttonKeys)
        alert.buttons.push_back(GLocalizedStrings::Get(key));
    return alert;
}

// stat follows symbolic links, so a link to a folder counts as a folder. Any failure, such as a
// missing path, gives false.
bool IsFolder(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool Exists(const std::string& path)
{
    struct stat info
    {
    };
    return ::stat(path.c_str(), &info) == 0;
}

// Gives the part before the last slash: /a/b.ttf gives /a, and /b.ttf gives / rather than an empty
// string. A name without a slash has no parent and gives an empty string, which locateStartFolder
// uses to end its climb.
std::string ParentFolder(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// A path that ends in a slash gives an empty string, which appSetIdentifierAndName treats as no
// choice.
std::string LastComponent(const std::string& path)
{
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string HomeFolder()
{
    const char* home = std::getenv("HOME");
    return home ? home : "/";
}

bool EndsWith(const std::string& text, const std::string& end)
{
    // The length is compared first because the subtraction is unsigned and would wrap for a text
    // shorter than the ending.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The "Name" of a desktop file's [Desktop Entry] group; "" for none.
std::string DesktopEntryName(const std::string& path)
{
    // A file that cannot be read becomes an empty text, so the loop finds no line and the caller
    // falls back to the file name.
    std::istringstream file(DesktopEntryFile::Read(path).value_or(""));
    std::string line;
    bool inEntry = false;
    // A desktop file is small; a long one is read no further.
    for (int lines = 0; lines < 10000 && std::getline(file, line); ++lines)
    {
        if (!line.empty() && line[0] == '[')
        {
            inEntry = line.rfind("[Desktop Entry]", 0) == 0;
            continue;
        }
        // Only the plain key counts: Name=Viewer gives Viewer, while Name[de]=Anzeige does not
        // match. A Name in another group is passed over because inEntry went false at that group's
        // header.
        if (inEntry && line.rfind("Name=", 0) == 0)
            return line.substr(5);
    }
    return std::string();
}
}  // namespace

const char* const MainWindowFontCommands::kCreateAppSetPathKey = "createAppSetPathKey";
// Holds the text 1 or 0. openFindMissingFontDialog takes any text other than 0 as ticked.
const char* const MainWindowFontCommands::kMissingFontsAutorepairButtonStateKey = "MissingFontsAutorepairButtonState";
const char* const MainWindowFontCommands::kSuppressMissingFontsAlertKey = "SuppressMissingFontsAlert";
// This key and the next belong to the missing-font dictionary, not to the preferences. The ID must
// be a number, or the locate dialog is not opened.
const char* const MainWindowFontCommands::kFontFaceIDKey = "fontFaceID";
const char* const MainWindowFontCommands::kPathKey = "path";

MainWindowFontCommands::MainWindowFontCommands(IFontCommandsHost* host, std::shared_ptr<ILibraryCommandsBridge> bridge,
                                               std::shared_ptr<PermissionsController> permissions)
    : mHost(host), mBridge(std::move(bridge)), mPermissions(std::move(permissions))
{
}

// Without a permissions controller every request is refused.
bool MainWindowFontCommands::Permitted(const std::string& key, std::optional<TUInt32> workgroupID) const
{
    return mPermissions && mPermissions->userWorkgroupPermissionForKey(key, workgroupID);
}

void MainWindowFontCommands::ShowPermissionAlert(const std::string& key) const
{
    OrchidraErrors::sharedInstance()->presentAlertAsSheet(PermissionsController::createPermissionsAlertBasedOnKey(key),
                                                          mHost->window(), std::nullopt);
}

void MainWindowFontCommands::ShowError(const ILibraryCommandsBridge::TError& error) const
{
    if (error)
        OrchidraErrors::sharedInstance()->shouldStopErrorAlert(error);
}

// Keeps the order and any duplicates, and drops null items and those that are not fonts. A
// selected family is not expanded here, unlike in toggleFavorite.
MainWindowFontCommands::TFonts MainWindowFontCommands::FontsOf(const TItems& items)
{
    TFonts fonts;
    for (const auto& item : items)
        if (IsKind(item.get(), GItem::kItem_FontProxy))
            fonts.push_back(std::static_pointer_cast<FontProxy>(item));
    return fonts;
}

// ---- Deleting fonts ----

void MainWindowFontCommands::deleteFonts(const TItems& fonts, bool removeFromWorkgroup,
                                         const std::function<void()>& resetSelection)
{
    // What is deleted depends on the selection, tested in this order: with a smart set or Find
    // showing, from all libraries; with a static or app set, from those sets, or from the library
    // if removeFromWorkgroup is set; otherwise from the library. Only the removal from sets
    // happens at once, the others ask first. Changing the order would change which deletion the
    // user is offered.
    const auto library = mHost->currentOrMostRecentWorkgroup();
    if (!library || !mBridge)
        return;
    std::weak_ptr<int> alive = mAlive;
    // May capture by reference because it is called only before deleteFonts returns. The callback
    // inside it can run later, so it copies the weak reference and the action.
    const auto run = [&](const SAlert& alert, const char* key, std::function<void(int)> done)
    {
        GDialogSuppression::Get()->RunSuppressionAlert(alert, mHost->window(), key,
                                                       [alive, done](int returnCode)
                                                       {
                                                           if (alive.lock())
                                                               done(returnCode);
                                                       });
    };
    // The ID is captured for the callbacks, so the answer applies to the library the question was
    // about, even if another one has been selected by then.
    const TUInt32 libraryID = library->workgroupID();
    const auto libraryAlert = [&]
    {
        run(WarningAlert(Format("RemoveFontsMessage", library->name()), "RemoveFontsFromWorkgroupInfo",
                         {"Remove", "Cancel"}),
            "kDeleteFontFromLibrarySuppressionKey",
            [this, fonts, libraryID](int code) { finishDeleteFontsWithReturnCode(code, fonts, libraryID); });
    };

    if (!mHost->selectedSmartSets().empty() || mHost->isFindShowing())
    {
        run(WarningAlert(GLocalizedStrings::Get("RemoveAllFontsWarning_Standalone"),
                         "RemoveAllFontsInformativeText_Standalone", {"Yes", "No"}),
            "kDeleteFontFromAllLibrariesSuppressionKey",
            [this, fonts](int code) { finishDeleteFontsFromAllLibrariesWithReturnCode(code, fonts); });
        return;
    }
    const TSets staticSets = mHost->selectedStaticSets();
    if (!staticSets.empty() || !mHost->selectedAppSets().empty())
    {
        // A single selected set of type 1 without the permission stops the whole command, before
        // any other set is touched.
        for (const auto& set : staticSets)
            if (set->setType() == 1 && !Permitted(PermissionsController::kCanModifyAnySharedSetsKey, libraryID))
            {
                ShowPermissionAlert(PermissionsController::kCanModifyAnySharedSetsKey);
                return;
            }
        if (!removeFromWorkgroup)
        {
            // No question is asked here, since the fonts leave only the sets. resetSelection runs
            // only after success, so a failed removal leaves the selection alone, and it may be an
            // empty function.
            ILibraryCommandsBridge::TError error;
            if (!mBridge->deleteFontsFromSets(FontsOf(fonts), mHost->selectedSets(), &error))
            {
                ShowError(error);
                return;
            }
            if (resetSelection)
                resetSelection();
            return;
        }
        if (!Permitted(PermissionsController::kCanDeleteFontsFromWorkgroupKey, libraryID))
        {
            ShowPermissionAlert(PermissionsController::kCanDeleteFontsFromWorkgroupKey);
            return;
        }
        libraryAlert();
        return;
    }
    if (!Permitted(PermissionsController::kCanDeleteFontsFromWorkgroupKey, libraryID))
    {
        ShowPermissionAlert(PermissionsController::kCanDeleteFontsFromWorkgroupKey);
        return;
    }
    // With no library or several libraries selected the command ends silently; the fonts are then
    // not tied to one library.
    if (mHost->selectedWorkgroups().size() != 1)
        return;
    if (mHost->isCurrentlySelectedWorkgroupSystemWorkgroup())
    {
        GSystemBeep::Beep();
        return;
    }
    // With no selected library to go by, or one of type 0, the question uses the wording for all
    // server fonts and has its own suppression key. The deletion itself is the same as in the
    // library case and uses the same libraryID.
    const auto focused = mHost->currentWorkgroupIfSelected();
    if (!focused || focused->workgroupType() == 0)
        run(WarningAlert(GLocalizedStrings::Get("RemoveFontsFromAllServerWorkgroupMessage"),
                         "RemoveFontsFromWorkgroupInfo", {"Remove", "Cancel"}),
            "kDeleteFontFromAllServerWorgroupSuppressionKey",
            [this, fonts, libraryID](int code) { finishDeleteFontsWithReturnCode(code, fonts, libraryID); });
    else
        libraryAlert();
}

// Any code other than the first button's leaves the fonts alone. Selected items that are not fonts
// are dropped by FontsOf before the call.
void MainWindowFontCommands::finishDeleteFontsWithReturnCode(int returnCode, const TItems& fonts, TUInt32 workgroupID)
{
    if (returnCode != kFirstButton || !mBridge)
        return;
    ILibraryCommandsBridge::TError error;
    if (!mBridge->deleteFontsFromWorkgroup(FontsOf(fonts), workgroupID, &error))
        ShowError(error);
}

void MainWindowFontCommands::finishDeleteFontsFromAllLibrariesWithReturnCode(int returnCode, const TItems& fonts)
{
    if (returnCode != kFirstButton || !mBridge)
        return;
    ILibraryCommandsBridge::TError error;
    if (!mBridge->deleteFontsFromAllWorkgroups(FontsOf(fonts), &error))
        ShowError(error);
}

// ---- Adding fonts ----

void MainWindowFontCommands::handleAddFonts(bool temporary, bool checkForSets)
{
    // Works through permission, target set and, for some libraries, a further question before the
    // panel opens, so the user does not choose files for an add that is then refused at one of
    // these steps.
    const auto library = mHost->currentOrMostRecentWorkgroup();
    if (!library)
        return;
    if (!Permitted(PermissionsController::kCanAddFontsKey, library->workgroupID()))
    {
        ShowPermissionAlert(PermissionsController::kCanAddFontsKey);
        return;
    }
    std::shared_ptr<SetProxy> set;
    if (checkForSets)
    {
        // App sets are looked at only when no static set is selected. The set is used only if
        // there is exactly one: with two selected, set stays null and the fonts are added to the
        // library alone.
        TSets sets = mHost->selectedStaticSets();
        if (sets.empty())
            sets = mHost->selectedAppSets();
        if (sets.size() == 1)
            set = sets.front();
    }
    const TSInt32 type = library->workgroupType();
    // The bridge comes last in the condition, so its question is asked only for a temporary add to
    // a library of type 10 or 11. A no ends the command.
    if (temporary && (type == 10 || type == 11) && mBridge &&
        !mBridge->askContinueForInPlaceAndTempFontUsageInTheCloud(type))
        return;
    presentAddFontsDialog(library, set, temporary);
}

void MainWindowFontCommands::presentAddFontsDialog(const std::shared_ptr<WorkgroupProxy>& library,
                                                   const std::shared_ptr<SetProxy>& set, bool temporary)
{
    SOpenPanel panel;
    panel.kind = SOpenPanel::kKind_AddFonts;
    panel.title = GLocalizedStrings::Get("AddFonts");
    panel.prompt = GLocalizedStrings::Get("Add");
    panel.multiple = true;
    // The message names the set or library only if a library is itself selected. If the target is
    // merely the most recent one, the general text is shown, even when a set is passed.
    const auto focused = mHost->currentWorkgroupIfSelected();
    if (!focused)
        panel.message = GLocalizedStrings::Get("ChooseFontsToAdd");
    else if (set)
        panel.message = Format(temporary ? "ChooseFontsToAddTemporarilyToSet" : "ChooseFontsToAddToSet", set->name());
    else
        panel.message =
            Format(temporary ? "ChooseFontsToAddTemporarilyToLibrary" : "ChooseFontsToAddToLibrary", focused->name());
    std::weak_ptr<int> alive = mAlive;
    mHost->runOpenPanel(panel,
                        [this, alive, library, set, temporary](const SOpenPanelResult& result)
                        {
                            if (!alive.lock() || !result.ok || result.paths.empty())
                                return;
                            // Normally the library captured at the start is used. If none was
                            // passed, the one current at the time of the answer takes its place,
                            // and the set and the temporary flag are dropped because they belonged
                            // to the original choice.
                            auto target = library ? library : mHost->currentOrMostRecentWorkgroup();
                            if (!target)
                            {
                                GSystemBeep::Beep();
                                return;
                            }
                            mHost->ifAllowedAddFiles(result.paths, target, library ? set : nullptr,
                                                     library ? temporary : false);
                        });
}

// ---- Application sets ----

void MainWindowFontCommands::createAppSet()
{
    // The listed library types are answered with an explaining sheet. Types not listed, including
    // 3, 10 and 11, go on to the application panel, so a new type that cannot hold app sets must
    // be added to the cases.
    const auto library = mHost->currentOrMostRecentWorkgroup();
    if (!library)
        return;
    SAlert alert;
    switch (library->workgroupType())
    {
        case 1:
        case 2:
        case 4:
        case 8:
        case 9:
        case 100:
            alert.messageText = Format("CantCreateAppSetsInLibrary", library->name());
            break;
        case 0:
        case 7:
            alert.messageText = GLocalizedStrings::Get("CantCreateAppSetsInAllServerFontsLibrary");
            break;
        default:
            presentSelectAppDialog(library);
            return;
    }
    alert.buttons = {GLocalizedStrings::Get("OK")};
    if (auto presenter = GAlertPresenter::Get())
        presenter->BeginSheet(alert, mHost->window(), nullptr);
}

std::string MainWindowFontCommands::selectAppStartFolder()
{
    // The folder of the last chosen application wins and is not checked for existence here.
    // Otherwise the first existing applications folder below the data folders is used, and an
    // empty result means that none was found.
    const std::string stored = GUserDefaults::Standard().GetString(kCreateAppSetPathKey);
    if (!stored.empty())
        return stored;
    const char* dirs = std::getenv("XDG_DATA_DIRS");
    std::string list = dirs && *dirs ? dirs : "/usr/local/share:/usr/share";
    size_t start = 0;
    while (start <= list.size())
    {
        // For the last entry find gives npos, which min turns into the list's length; start then
        // passes the end and the loop stops. With /opt/share:/usr/share the folders tried are
        // /opt/share/applications and then /usr/share/applications.
        const size_t end = std::min(list.find(':', start), list.size());
        const std::string folder = list.substr(start, end - start) + "/applications";
        if (IsFolder(folder))
            return folder;
        start = end + 1;
    }
    return std::string();
}

// Gives the identifier first and the display name second. A file that is not a desktop entry uses
// its file name for both, so /usr/bin/viewer gives viewer twice. A path without a last component
// gives no result, and selectAppPanelDidEnd then creates nothing.
std::optional<std::pair<std::string, std::string>> MainWindowFontCommands::appSetIdentifierAndName(
    const std::string& path)
{
    const std::string file = LastComponent(path);
    if (file.empty())
        return std::nullopt;
    if (!EndsWith(file, ".desktop"))
        return std::make_pair(file, file);
    // The desktop-file id: the path below the applications folder, its
    // slashes turned into dashes.
    std::string identifier = file;
    // The last applications folder in the path counts.
    // /usr/share/applications/tools/viewer.desktop gives tools-viewer.desktop, while a desktop
    // file outside such a folder keeps its plain file name as identifier.
    const size_t at = path.rfind("/applications/");
    if (at != std::string::npos)
    {
        identifier = path.substr(at + std::string("/applications/").size());
        std::replace(identifier.begin(), identifier.end(), '/', '-');
    }
    // If the entry has no name, the file name without its ending is used, so tools/viewer.desktop
    // would be shown as viewer.
    std::string name = DesktopEntryName(path);
    if (name.empty())
        name = file.substr(0, file.size() - std::string(".desktop").size());
    return std::make_pair(identifier, name);
}

void MainWindowFontCommands::presentSelectAppDialog(const std::shared_ptr<WorkgroupProxy>& library)
{
    SOpenPanel panel;
    panel.kind = SOpenPanel::kKind_SelectApp;
    panel.title = GLocalizedStrings::Get("SelectApp");
    panel.prompt = GLocalizedStrings::Get("CreateAppSetButton");
    const auto focused = mHost->currentWorkgroupIfSelected();
    panel.message = focused ? Format("ChooseAppForApplicationSetInLibrary", focused->name())
                            : GLocalizedStrings::Get("ChooseAppForApplicationSet");
    panel.chooseFolders = false;
    panel.startFolder = selectAppStartFolder();
    std::weak_ptr<int> alive = mAlive;
    mHost->runOpenPanel(panel,
                        [this, alive, library](const SOpenPanelResult& result)
                        {
                            if (alive.lock())
                                selectAppPanelDidEnd(result, library);
                        });
}

void MainWindowFontCommands::selectAppPanelDidEnd(const SOpenPanelResult& result,
                                                  const std::shared_ptr<WorkgroupProxy>& library)
{
    if (!result.ok || result.paths.empty())
        return;
    const std::string& path = result.paths.front();
    // Stored before the identity is worked out, so the next panel starts in this folder even if no
    // set is created from this choice.
    GUserDefaults::Standard().SetString(kCreateAppSetPathKey, ParentFolder(path));
    const auto identity = appSetIdentifierAndName(path);
    if (identity && !identity->first.empty() && library)
        mHost->createANewAppSet(identity->first, identity->second, library->workgroupID());
}

// ---- Sets, sharing and favourites ----

bool MainWindowFontCommands::createNewSmartSet(const std::shared_ptr<SmartSetProxy>& smartSet, bool showQueryClauses)
{
    return mHost->createNewSmartSet(smartSet, showQueryClauses);
}

void MainWindowFontCommands::createSmartSet()
{
    auto smartSet = std::make_shared<SmartSetProxy>();
    // The smart set is given one criterion before it goes to the host, so the list of clauses to
    // show is not empty.
    auto criterion = GDictionary::Make();
    criterion->Set(FontList::kCriteriaKey, GDictValue::Int32(1));
    criterion->Set(FontList::kOperatorKey, GDictValue::Int32(300));
    criterion->Set(FontList::kRightExpressionKey, GDictValue::String(""));
    smartSet->setSmartSetCriteriaArray({criterion});
    createNewSmartSet(smartSet, true);
}

void MainWindowFontCommands::createStaticSet()
{
    // An empty list of IDs asks for a set without fonts; createStaticSetFromSelection uses the
    // same call with the chosen IDs.
    mHost->createANewStaticSet({});
}

// Tells whether a font of the given location type may go into a set of a library of the given
// type. A font of location type 2, for example, fits library types 3, 10 and 11 but not 1.
// Location types without a case are refused, so a new one has to be entered here before its fonts
// can be used.
bool MainWindowFontCommands::canAddSelectedFont(TSInt32 locationType, TSInt32 workgroupType)
{
    const auto in = [&](std::initializer_list<TSInt32> types)
    { return std::find(types.begin(), types.end(), workgroupType) != types.end(); };
    switch (locationType)
    {
        case 1:
            return in({0, 1, 2, 3, 7, 10, 11, 100});
        case 2:
        case 3:
        case 12:
            return in({3, 10, 11});
        case 10:
            return in({1, 2, 3, 10, 11});
        default:
            return false;
    }
}

void MainWindowFontCommands::createStaticSetFromSelection(const TItems& items)
{
    const auto focused = mHost->currentWorkgroupIfSelected();
    // Without a selected library the type counts as 0, and then only fonts of location type 1 pass
    // canAddSelectedFont.
    const TSInt32 type = focused ? focused->workgroupType() : 0;
    std::vector<TUInt32> ids;
    for (const auto& item : items)
        if (IsKind(item.get(), GItem::kItem_FontProxy))
        {
            const auto& font = static_cast<const FontProxy&>(*item);
            if (canAddSelectedFont(font.locationType(), type))
                ids.push_back(font.coreAgentID());
        }
    // Fonts that do not fit are left out without a word, and the beep comes only if none remains.
    // Of three selected fonts with one refused, the set gets the other two. Selected families add
    // nothing.
    if (ids.empty())
        GSystemBeep::Beep();
    else
        mHost->createANewStaticSet(ids);
}

void MainWindowFontCommands::newLibrary()
{
    mHost->createLibrary(3);
}

void MainWindowFontCommands::editSetOrSmartSearch()
{
    mHost->editSetOrSmartSearch();
}

void MainWindowFontCommands::shareLibrary()
{
    const auto library = mHost->currentOrMostRecentWorkgroup();
    // Only a type 3 library can be shared, and unshareLibrary below accepts only type 10. For
    // other types both commands end silently.
    if (library && library->workgroupType() == 3 && mBridge)
        mBridge->shareTressoryWorkgroup(library->workgroupID());
}

void MainWindowFontCommands::unshareLibrary()
{
    const auto library = mHost->currentOrMostRecentWorkgroup();
    if (library && library->workgroupType() == 10 && mBridge)
        mBridge->unshareTressoryWorkgroup(library->workgroupID());
}

void MainWindowFontCommands::setFontsFavorite(const TFonts& fonts, bool favorite)
{
    if (mBridge)
        mBridge->setFontsFavorite(fonts, favorite);
}

// Returns 1 if all the fonts and families that count are favourites, 0 if none is, and -1 for a
// mixture. An empty selection gives 0. toggleFavorite builds on these three values.
TSInt32 MainWindowFontCommands::favoriteStateForItems(const TItems& items)
{
    bool favorite = false, plain = false;
    for (const auto& item : items)
    {
        if (!item)
            continue;
        if (item->kind() == GItem::kItem_FontProxy)
            (static_cast<const FontProxy&>(*item).isFavorite() ? favorite : plain) = true;
        else if (item->kind() == GItem::kItem_FamilyProxy)
        {
            // A family reporting -1 is mixed in itself, so it sets both flags and settles the
            // result alone.
            const TSInt64 state = static_cast<const FamilyProxy&>(*item).favoriteState();
            favorite = favorite || state == 1 || state == -1;
            plain = plain || state == 0 || state == -1;
        }
        if (favorite && plain)
            break;
    }
    return favorite && plain ? -1 : favorite ? 1 : 0;
}

void MainWindowFontCommands::toggleFavorite(const TItems& items)
{
    // A mixed selection becomes all favourites: the states 0 and -1 give true, and only 1 gives
    // false. From a mixture, the first toggle therefore marks everything and the second clears it.
    const bool value = favoriteStateForItems(items) != 1;
    TFonts fonts;
    for (const auto& item : items)
    {
        if (IsKind(item.get(), GItem::kItem_FamilyProxy))
        {
            // A family is replaced by its fonts. A font selected together with its family is
            // therefore listed twice.
            const auto members = mHost->fontsInFamily(std::static_pointer_cast<FamilyProxy>(item));
            fonts.insert(fonts.end(), members.begin(), members.end());
        }
        else if (IsKind(item.get(), GItem::kItem_FontProxy))
            fonts.push_back(std::static_pointer_cast<FontProxy>(item));
    }
    setFontsFavorite(fonts, value);
}

// ---- Missing, corrupt and temporary fonts ----

void MainWindowFontCommands::handleMissingFontsDetected(const GDictionaryPtr& userInfo)
{
    // The table is redrawn even when the window is already open or the user has suppressed it, so
    // that the rows can show the change.
    mHost->redrawFontTable();
    if (mHost->isMissingFontsWindowVisible() || GUserDefaults::Standard().GetBool(kSuppressMissingFontsAlertKey))
        return;
    // Information already held is kept, so later detections do not replace the first one until it
    // is cleared, as dismissMissingFontsAlert or the end of the locate dialog does.
    if (!mHost->missingFontInfo())
        mHost->setMissingFontInfo(userInfo);
    mHost->showMissingFontsWindow();
}

void MainWindowFontCommands::dismissMissingFontsAlert()
{
    mHost->setMissingFontInfo(nullptr);
    mHost->hideMissingFontsWindow();
}

void MainWindowFontCommands::toggleShowMissingFontsDialog(bool ticked)
{
    // The stored value is the reverse of the check box: ticked means show the window, while the
    // preference says suppress it.
    GUserDefaults::Standard().SetBool(kSuppressMissingFontsAlertKey, !ticked);
}

void MainWindowFontCommands::openFindMissingFontDialogForFontID(TUInt32 fontID)
{
    // Prepares the host's dictionary for this font and then opens the dialog with an empty
    // selection, which is not looked at because the dictionary takes precedence. If the font is
    // not found, the path is empty and the panel starts in the home folder.
    mHost->setMissingFontInfo(nullptr);
    const auto font = mBridge ? mBridge->getFontProxyFromFontID(fontID) : nullptr;
    auto info = GDictionary::Make();
    info->Set(kFontFaceIDKey, GDictValue::UInt32(fontID));
    info->Set(kPathKey, GDictValue::String(font ? font->location() : std::string()));
    mHost->setMissingFontInfo(info);
    openFindMissingFontDialog({});
}

void MainWindowFontCommands::findMissingErrorAlertDidEnd(int returnCode, TUInt32 fontID)
{
    if (returnCode != IDialogSuppression::kModalDefaultReturn)
        return;
    auto mainThread = GMainThread::GetShared();
    if (!mainThread)
        return;
    std::weak_ptr<int> alive = mAlive;
    // The dialog is opened from a later turn of the main thread, not from within the alert's
    // answer. Since this object may go away in the meantime, mAlive is tested again at that point.
    mainThread->PostDelayed(kLocateAgainDelayMs, this,
                            [this, alive, fontID]
                            {
                                if (alive.lock())
                                    openFindMissingFontDialogForFontID(fontID);
                            });
}

// Has three answers: empty for a path that is empty or does not exist, false for a folder and true
// for a file. The check box concerns a single file's repair; for a folder the repair call does not
// take it. The panel treats the empty answer like false.
std::optional<bool> MainWindowFontCommands::locateCheckBoxEnabledFor(const std::string& path)
{
    if (path.empty() || !Exists(path))
        return std::nullopt;
    return !IsFolder(path);
}

std::string MainWindowFontCommands::locateStartFolder(const std::string& path)
{
    if (path.empty())
        return HomeFolder();
    // Climbs until a folder exists. For /fonts/old/a.ttf with /fonts/old gone it tries /fonts and,
    // failing that, stops at /. A relative path runs out of slashes, ends up empty and gives the
    // home folder.
    std::string folder = ParentFolder(path);
    while (!folder.empty() && folder != "/" && !IsFolder(folder))
        folder = ParentFolder(folder);
    return folder.empty() ? HomeFolder() : folder;
}

void MainWindowFontCommands::openFindMissingFontDialog(const TItems& selection)
{
    if (mHost->isMissingFontsWindowVisible())
        mHost->hideMissingFontsWindow();
    GDictionaryPtr info = mHost->missingFontInfo();
    // The selection is used only if the host holds no information yet, and only if it is exactly
    // one font. Otherwise the dictionary set by a detection or by
    // openFindMissingFontDialogForFontID decides.
    if (!info && selection.size() == 1 && IsKind(selection.front().get(), GItem::kItem_FontProxy))
    {
        const auto& font = static_cast<const FontProxy&>(*selection.front());
        info = GDictionary::Make();
        info->Set(kFontFaceIDKey, GDictValue::UInt32(font.coreAgentID()));
        info->Set(kPathKey, GDictValue::String(font.location()));
    }
    const GDictValue* idValue = info ? info->Get(kFontFaceIDKey) : nullptr;
    if (!idValue || !idValue->IsNumber())
    {
        mHost->setMissingFontInfo(nullptr);
        return;
    }
    const TUInt32 fontID = idValue->GetUInt32();
    const std::string path = info->GetString(kPathKey);
    const auto font = mBridge ? mBridge->getFontProxyFromFontID(fontID) : nullptr;

    // The check box's state is stored as 1 when it was never stored.
    if (!GUserDefaults::Standard().HasStoredValue(kMissingFontsAutorepairButtonStateKey))
        GUserDefaults::Standard().SetString(kMissingFontsAutorepairButtonStateKey, "1");
    // Kept for the callback, which compares the check box with it to see whether the user changed
    // it.
    const bool stored = GUserDefaults::Standard().GetString(kMissingFontsAutorepairButtonStateKey) != "0";

    SOpenPanel panel;
    panel.kind = SOpenPanel::kKind_Locate;
    panel.title = GLocalizedStrings::Get("LocateMissingFont");
    // The message takes the file name from the font's present location and uses the remembered
    // path only if the font is not found. The start folder is worked out from the remembered path
    // in either case.
    panel.message = Format("SelectNewLocationFormat", LastComponent(font ? font->location() : path));
    panel.prompt = GLocalizedStrings::Get("Select");
    panel.startFolder = locateStartFolder(path);
    panel.checkBoxTitle = GLocalizedStrings::Get("AutoSearchForOtherFonts");
    panel.checkBoxState = stored;
    panel.accessoryEnabledFor = [](const std::string& chosen)
    { return locateCheckBoxEnabledFor(chosen).value_or(false); };
    std::weak_ptr<int> alive = mAlive;
    mHost->runOpenPanel(panel,
                        [this, alive, fontID, stored](const SOpenPanelResult& result)
                        {
                            if (!alive.lock())
                                return;
                            if (result.ok)
                            {
                                // The preference is written only after the panel was accepted and
                                // only if the box was changed; cancelling leaves it as it was.
                                if (result.checkBoxState != stored)
                                    GUserDefaults::Standard().SetString(kMissingFontsAutorepairButtonStateKey,
                                                                        result.checkBoxState ? "1" : "0");
                                const std::string chosen = result.paths.empty() ? std::string() : result.paths.front();
                                if (chosen.empty() || !Exists(chosen))
                                    GSystemBeep::Beep();
                                else if (mBridge)
                                {
                                    // A chosen folder starts a repair of all fonts from its files,
                                    // and neither fontID nor the check box is passed. A chosen
                                    // file repairs just this font, and the check box goes along
                                    // with it. A repair that does not start gives a beep.
                                    const bool started =
                                        IsFolder(chosen)
                                            ? mBridge->repairAllFontsWithFilesInDirectory(chosen)
                                            : mBridge->repairFontWithID(fontID, chosen, result.checkBoxState);
                                    if (!started)
                                        GSystemBeep::Beep();
                                }
                            }
                            // Cleared after cancelling too. Otherwise the next opening would find
                            // the old information and ignore the font selected by then.
                            mHost->setMissingFontInfo(nullptr);
                        });
}

void MainWindowFontCommands::handleMissingFontRepaired()
{
    // When the table is sorted by location, a repaired font may belong in another row, so the list
    // is fetched again; for other orders a redraw will do.
    if (mHost->sortingByLocation())
        mHost->getFontListAndDisplay();
    else
        mHost->redrawFontTable();
    mHost->redrawPreviewFonts();
}

void MainWindowFontCommands::revealFilesInFinder(const TItems& items)
{
    std::vector<std::string> paths;
    for (const auto& item : items)
    {
        if (!IsKind(item.get(), GItem::kItem_FontProxy))
            continue;
        const auto& font = static_cast<const FontProxy&>(*item);
        const TSInt32 location = font.locationType();
        // Missing fonts and those of location types 0, 1 and 11 are not revealed. The look at the
        // disk stands last, so it is made only for fonts that pass the other tests.
        if (font.activationMode() == FontProxy::kActivationMode_missing || location == 0 || location == 1 ||
            location == 11 || !Exists(font.location()))
            continue;
        paths.push_back(font.location());
    }
    if (paths.empty())
        return;
    // One file is passed on itself, with true. For several files their folders are passed instead,
    // with false.
    if (paths.size() == 1)
    {
        mHost->revealInFileManager(paths, true);
        return;
    }
    std::vector<std::string> folders;
    std::set<std::string> seen;
    // insert reports whether the folder is new, so each folder is listed once, in the order of
    // first appearance. The files /a/x.ttf, /a/y.ttf and /b/z.ttf give /a and /b.
    for (const auto& path : paths)
        if (seen.insert(ParentFolder(path)).second)
            folders.push_back(ParentFolder(path));
    mHost->revealInFileManager(folders, false);
}

void MainWindowFontCommands::removeAllTemporaryFonts()
{
    std::weak_ptr<int> alive = mAlive;
    GDialogSuppression::Get()->RunSuppressionAlert(
        WarningAlert(GLocalizedStrings::Get("RemoveAllTemporaryFontsWarning"), "RemoveAllTemporaryFontsInfoText",
                     {"RemoveAllTemporaryFontsButtonTitle", "Cancel"}),
        mHost->window(), "kRemoveAllTempFontsSuppressionKey",
        [this, alive](int returnCode)
        {
            // The weak reference has to be tested first, because mBridge is read through this.
            if (!alive.lock() || returnCode != kFirstButton || !mBridge)
                return;
            ILibraryCommandsBridge::TError error;
            if (!mBridge->removeAllTemporaryFonts(&error))
                ShowError(error);
        });
}

void MainWindowFontCommands::checkForCorruption(const TItems& items)
{
    if (items.empty() || !mBridge)
        return;
    const auto focused = mHost->currentWorkgroupIfSelected();
    ILibraryCommandsBridge::TError error;
    // Without a selected library no workgroup ID is passed, rather than the most recent library's.
    if (!mBridge->corruptFontsCheck(items, focused ? std::optional<TUInt32>(focused->workgroupID()) : std::nullopt,
                                    &error))
        ShowError(error);
}

// ---- Collecting fonts for output ----

void MainWindowFontCommands::collectFontsForOutput(const TItems& items)
{
    // Nothing selected is no missing permission: the user is told what to do.
    if (items.empty())
    {
        SAlert alert;
        alert.messageText = GLocalizedStrings::Get("CollectForOutputNothingSelected");
        alert.informativeText = GLocalizedStrings::Get("CollectForOutputNothingSelectedInfo");
        alert.buttons = {GLocalizedStrings::Get("OK")};
        if (auto presenter = GAlertPresenter::Get())
            presenter->BeginSheet(alert, mHost->window(), nullptr);
        return;
    }
    const auto focused = mHost->currentWorkgroupIfSelected();
    // Without a selected library or a permissions controller the export counts as allowed. An
    // empty value can come only from canExportProxies, that is, only when focused is not null; the
    // message below relies on this when it uses the library's name.
    const std::optional<bool> allowed =
        focused && mPermissions ? mPermissions->canExportProxies(items, focused.get()) : std::optional<bool>(true);
    // Not known: the agent does not answer; no missing permission is said.
    if (!allowed)
    {
        SAlert alert;
        alert.messageText = GStringUtils::StringReplace(GLocalizedStrings::Get("AgentLeftCommandUnansweredFormat"),
                                                        "%1", GLocalizedStrings::Get("CommandCollectForOutput"));
        alert.informativeText = GStringUtils::StringReplace(GLocalizedStrings::Get("LibraryPermissionsNotKnownInfo"),
                                                            "%1", focused->name());
        alert.buttons = {GLocalizedStrings::Get("OK")};
        if (auto presenter = GAlertPresenter::Get())
            presenter->BeginSheet(alert, mHost->window(), nullptr);
        return;
    }
    if (!*allowed)
    {
        ShowPermissionAlert(PermissionsController::kCanExportFontsKey);
        return;
    }
    // Read before the panel opens and handed to its callback, so a change of library while the
    // panel is open does not alter where the export is counted from.
    const TUInt32 workgroupID = mHost->currentOrSmartSearchWorkgroupID();
    SOpenPanel panel;
    panel.kind = SOpenPanel::kKind_Collect;
    panel.title = GLocalizedStrings::Get("CollectForOutputDialogTitle");
    panel.prompt = GLocalizedStrings::Get("CollectButtonText");
    panel.message = GLocalizedStrings::Get("CollectForOutputDialogDescription");
    // Only folders can be chosen, because the first path of the result is used as the destination
    // of the export.
    panel.chooseFiles = false;
    panel.canCreateFolders = true;
    std::weak_ptr<int> alive = mAlive;
    mHost->runOpenPanel(panel,
                        [this, alive, items, workgroupID](const SOpenPanelResult& result)
                        {
                            if (alive.lock())
                                collectFontsForOutputPanelDidEnd(result, items, workgroupID);
                        });
}

void MainWindowFontCommands::collectFontsForOutputPanelDidEnd(const SOpenPanelResult& result, const TItems& items,
                                                              TUInt32 workgroupID)
{
    if (!result.ok || result.paths.empty() || items.empty() || !mBridge)
        return;
    // The items are copied into the operation's own list type. The last argument is false here;
    // doExportOfAvailableFonts passes true once the user has agreed to collect only the available
    // fonts.
    mBridge->exportThings(ExportFontOperation::TThings(items.begin(), items.end()), result.paths.front(), workgroupID,
                          false);
}

void MainWindowFontCommands::unavailableFontToExportDetected(const GDictionaryPtr& userInfo)
{
    SAlert alert;
    alert.messageText = GLocalizedStrings::Get("CollectOnlyAvailableFontsConfirmMsg");
    alert.buttons = {GLocalizedStrings::Get("CollectButtonText"), GLocalizedStrings::Get("Cancel")};
    std::weak_ptr<int> alive = mAlive;
    GDialogSuppression::Get()->RunSuppressionAlert(alert, mHost->window(), "kCollectOnlyAvailableFontsSuppressionKey",
                                                   [this, alive, userInfo](int returnCode)
                                                   {
                                                       // Only the first button repeats the export, with the
                                                       // proxies, destination and workgroup ID carried in
                                                       // userInfo. Without that dictionary there is nothing
                                                       // to repeat.
                                                       if (alive.lock() && userInfo && returnCode == kFirstButton)
                                                           doExportOfAvailableFonts(userInfo);
                                                   });
}

void MainWindowFontCommands::doExportOfAvailableFonts(const GDictionaryPtr& context)
{
    if (!context || !mBridge)
        return;
    ExportFontOperation::TThings things;
    // The proxies travel in the dictionary as an object of type TThings. If the entry is absent or
    // holds another type, things stays empty, and the call below is still made.
    if (const GDictValue* proxies = context->Get(ExportFontOperation::kProxiesToExportKey))
        if (const auto* held = proxies->GetObjectAs<ExportFontOperation::TThings>())
            things = *held;
    mBridge->exportThings(things, context->GetString(ExportFontOperation::kExportDestinationFolderKey),
                          context->GetUInt32(ExportFontOperation::kWorkgroupIDExportingFromKey), true);
}

void MainWindowFontCommands::noPermissionToExportFontsAlert()
{
    ShowPermissionAlert(PermissionsController::kCanExportFontsKey);
}
