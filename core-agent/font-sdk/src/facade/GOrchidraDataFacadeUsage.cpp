/*
 * Stores usage counters and settings, prepares the writable folder of pasteboard templates, and
 * asks the database about temporary fonts. Counters and settings go straight to the shared
 * preferences object. Template work runs as a chain: CopyPasteboardFiles fills the writable folder
 * from the application's resources, then the template engine works inside that folder. Two member
 * flags keep the copying and the writing of the picker page from being repeated. The
 * temporary-font questions share one query and differ only in which container argument they fill.
 */
#include "GOrchidraDataFacade.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GOrchidraDataFacadeConstants.h"
#include "GOrchidraDataFacadeInternal.h"
#include "GOrchidraPreferences.h"
#include "GProcessInfo.h"
#include "GSmartSetQuery.h"

using namespace DataFacadeInternal;

typedef GOrchidraDataFacadeConstants C;

namespace
{
// A program's resources lie beside it in "<executable name>-resources"; there
// is no bundle to walk out of on Linux.
const char* const kResourcesFolderSuffix = "-resources";
// The picker page's template and the page made from it, in the writable
// template folder.
const char* const kPickerTemplateFile = "picker-template.html";
const char* const kPickerFile = "picker.html";

GOrchidraPreferences& Preferences()
{
    return GOrchidraPreferences::GetSharedInstance();
}

// The stored word of a preview mode; the empty text for a mode without one.
std::string PreviewModeWord(TUInt32 mode)
{
    // The mode is the index, so the order of the words is the mapping itself: mode 1 gives
    // "waterfall", mode 5 gives "templatecomp". Inserting a word in the middle would change what
    // the later modes store.
    static const char* const kWords[] = {"abc123", "waterfall", "paragraph", "typeline", "web", "templatecomp"};
    // The table has six entries, so 5 is the last mode with a word; 6 and above yield the empty
    // text instead of reading past the end. The mode is unsigned, so no lower bound is needed.
    return mode < sizeof(kWords) / sizeof(kWords[0]) ? kWords[mode] : "";
}
}  // namespace

// Each use defines one method that forwards to the preferences method of the same name:
// AppLaunches becomes IncrementNumAppLaunches on both sides. A new counter therefore needs its
// declaration in both classes as well as a line here.
#define FM_DATA_FACADE_COUNTER(Name) \
    TUInt32 GOrchidraDataFacade::IncrementNum##Name() { return Preferences().IncrementNum##Name(); }
FM_DATA_FACADE_COUNTER(AppLaunches)
FM_DATA_FACADE_COUNTER(Archives)
FM_DATA_FACADE_COUNTER(Restores)
FM_DATA_FACADE_COUNTER(GlyphWindowUses)
FM_DATA_FACADE_COUNTER(KinseekerUses)
FM_DATA_FACADE_COUNTER(TempFontsInvocations)
FM_DATA_FACADE_COUNTER(CacheCleanerUses)
FM_DATA_FACADE_COUNTER(HelpUses)
FM_DATA_FACADE_COUNTER(CollectUses)
FM_DATA_FACADE_COUNTER(QuickSearchUses)
FM_DATA_FACADE_COUNTER(FindUses)
#undef FM_DATA_FACADE_COUNTER

TUInt32 GOrchidraDataFacade::SetPreviewMode(TUInt32 mode)
{
    // The preferences receive the word and not the number; a mode beyond the table is passed on as
    // the empty text.
    return Preferences().SetPreviewMode(PreviewModeWord(mode));
}

TUInt32 GOrchidraDataFacade::SetAppLanguage(const std::string& language)
{
    return Preferences().SetAppLanguage(language);
}

TUInt32 GOrchidraDataFacade::SetVaultIsInDefaultLocation(bool inDefaultLocation)
{
    return Preferences().SetVaultIsInDefaultLocation(inDefaultLocation);
}

TUInt32 GOrchidraDataFacade::SetIsFamilyViewOn(bool familyViewOn)
{
    return Preferences().SetIsFamilyViewOn(familyViewOn);
}

TUInt32 GOrchidraDataFacade::SetInstalledHostApps(const std::vector<std::string>& hostApps)
{
    return Preferences().SetInstalledHostApps(hostApps);
}

TUInt32 GOrchidraDataFacade::SetInstalledPlugins(const std::vector<std::string>& plugins)
{
    return Preferences().SetInstalledPlugins(plugins);
}

// Only resolves the path; CopyPasteboardFiles makes sure the folder exists before it writes there.
TUInt32 GOrchidraDataFacade::GetPasteboardTemplateDirectory(GFileSystemSpec& folder)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, "Config", GOrchidraConfig::GetPasteboardDirectory(folder));
    return CoreErrorCodes::kSuccess;
}

bool GOrchidraDataFacade::GetPasteboardFilesCopied()
{
    return mPasteboardFilesCopied;
}

// Clearing the flag makes the next CopyPasteboardFiles copy everything again; setting it makes
// that method return at once without touching the disk.
void GOrchidraDataFacade::SetPasteboardFilesCopied(bool copied)
{
    mPasteboardFilesCopied = copied;
}

bool GOrchidraDataFacade::GetPasteboardPickerGenerated()
{
    return mPasteboardPickerGenerated;
}

// Clearing the flag makes the next GetPasteboardPickerFilePath write the page again, which is how
// a page in another language is obtained.
void GOrchidraDataFacade::SetPasteboardPickerGenerated(bool generated)
{
    mPasteboardPickerGenerated = generated;
}

// For an executable /opt/demo/bin/viewer the result is /opt/demo/bin/viewer-resources. The
// caller's folder is assigned only at the end, so a failure leaves it as it was.
TUInt32 GOrchidraDataFacade::GetAppResourcesDirectory(GFileSystemSpec& folder)
{
    GFileSystemSpec executable;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GProcessInfo::OSGetCurrentProcessPath(executable));
    const std::string name = executable.GetLastPathComponent();
    // Without a name the path would end in the bare suffix and point to a folder that belongs to
    // no program.
    CHK_COND(GLogger::kLoggingLevel_Error, kDataFacadeLogId, name.empty(), CoreErrorCodes::kInvalidParam);
    executable.RemoveLastPathComponent();
    executable.AppendPathComponent(name + kResourcesFolderSuffix);
    folder = executable;
    return CoreErrorCodes::kSuccess;
}

// Goes out as a task message with an empty proxy, so nothing is reported back through one; the
// return value covers only the sending.
TUInt32 GOrchidraDataFacade::TrackFontPanelClick(TUInt32 fontID, const std::string& version,
                                                 GOrchidraSdk::ESDKHostType hostType)
{
    GKVMessage request = MakeRequest(C::GetMessageActionString_trackFontPanelClick());
    request.SetMessageDataValue(C::GetOptionsKeyString_id(), GValue(fontID));
    request.SetMessageDataValue(C::GetOptionsKeyString_version(), GValue(version));
    // The enum travels as its number, so renumbering ESDKHostType would change what the receiver
    // reads.
    request.SetMessageDataValue(C::GetOptionsKeyString_ESDKHostType(), GValue(static_cast<int>(hostType)));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, SendAgentTaskMessage(request, TProxyPtr()));
    return CoreErrorCodes::kSuccess;
}

// Mirrors the preview templates from the resources into the writable folder, once for as long as
// the flag stays set. Files that exist only in the writable folder are left alone, since the loop
// walks the source and not the target.
TUInt32 GOrchidraDataFacade::CopyPasteboardFiles()
{
    if (mPasteboardFilesCopied)
        return CoreErrorCodes::kSuccess;
    GFileSystemSpec source;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetAppResourcesDirectory(source));
    source.AppendPathComponent(GOrchidraConfig::GetPreviewTemplatesFolder());
    GFileSystemSpec target;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetPasteboardTemplateDirectory(target));
    // On the first run the writable folder and its parents do not exist yet.
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GFileSystem::EnsureDirectory(target));
    std::vector<GFileSystemSpec> items;
    // The loop creates a folder when it meets it, so the list has to name a folder before the
    // files inside it.
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GFileSystem::GetFolderContents(source, true, items));
    for (const GFileSystemSpec& item : items)
    {
        std::string subPath;
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, source.GetSubPathFromSpec(item, subPath));
        GFileSystemSpec copy(target);
        copy.AppendPathComponent(subPath);
        if (GFileSystem::OSDoesDirectoryExist(item))
        {
            // An existing folder is no failure.
            GFileSystem::OSCreateDirectory(copy, false);
            continue;
        }
        // Every file anew, so the writable copies follow the installed
        // application.
        if (GFileSystem::OSDoesFileExist(copy))
        {
            CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GFileSystem::OSDeleteFile(copy));
        }
        // The copy call takes the folder to copy into, not the full name of the new file, so the
        // last component is cut off again.
        GFileSystemSpec copyFolder(copy);
        copyFolder.RemoveLastPathComponent();
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GFileSystem::OSCopyFile(item, copyFolder));
    }
    // Set only after the whole pass, so a failure halfway leaves the flag clear and the next call
    // starts over from the first item.
    mPasteboardFilesCopied = true;
    return CoreErrorCodes::kSuccess;
}

// Returns the path of the picker page, copying the templates first because the page is made from
// one of them.
TUInt32 GOrchidraDataFacade::GetPasteboardPickerFilePath(const std::string& languageCode, std::string& pickerPath)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, CopyPasteboardFiles());
    GFileSystemSpec folder;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetPasteboardTemplateDirectory(folder));
    GFileSystemSpec picker(folder);
    picker.AppendPathComponent(kPickerFile);
    // The language matters only when the page is written; while the flag is set, the existing page
    // is returned whatever language is asked for.
    if (!mPasteboardPickerGenerated)
    {
        GFileSystemSpec pickerTemplate(folder);
        pickerTemplate.AppendPathComponent(kPickerTemplateFile);
        CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
                mPasteboardTemplateEngine.WritePickerFileFromTemplate(languageCode, folder, pickerTemplate, picker));
        mPasteboardPickerGenerated = true;
    }
    pickerPath = picker.GetFullPath();
    return CoreErrorCodes::kSuccess;
}

// Unlike the picker page, the answer is not kept: each call asks the engine again, with its own
// identifier and language. The outputs are filled by the engine.
TUInt32 GOrchidraDataFacade::GetPastebordTemplateForIdentifier(const std::string& identifer,
                                                               const std::string& languageCode, std::string& filePath,
                                                               std::string& category, std::string& title,
                                                               std::map<std::string, std::string>& elements,
                                                               std::string& defaultSelection)
{
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, CopyPasteboardFiles());
    GFileSystemSpec folder;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetPasteboardTemplateDirectory(folder));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            mPasteboardTemplateEngine.GetTemplateForIdentifier(identifer, languageCode, folder, filePath, category,
                                                               title, elements, defaultSelection));
    return CoreErrorCodes::kSuccess;
}

// Workgroup, sets and fonts are three ways to name what is searched; here only the workgroup is
// given and both lists stay empty.
TUInt32 GOrchidraDataFacade::GetDoesWorkgroupContainTemporaryFonts(TUInt32 workgroupID, bool& contains)
{
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GetDoContainersContainLocationTypeFonts(db, workgroupID, TIdVector(), TIdVector(),
                                                    GSmartSetQuery::GetStrFont_LeftInPlaceTemporary(), contains));
    return CoreErrorCodes::kSuccess;
}

// The workgroup ID 0 stands for no workgroup, which leaves the sets as the only containers in
// question.
TUInt32 GOrchidraDataFacade::GetDoSetsContainTemporaryFonts(const TIdVector& setIDs, bool& contains)
{
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GetDoContainersContainLocationTypeFonts(db, 0, setIDs, TIdVector(),
                                                    GSmartSetQuery::GetStrFont_LeftInPlaceTemporary(), contains));
    return CoreErrorCodes::kSuccess;
}

// The fonts themselves are passed in the last list, with no workgroup and no sets.
TUInt32 GOrchidraDataFacade::GetAreAnyFontsTemporaryFonts(const TIdVector& fontIDs, bool& contains)
{
    TDatabasePtr db;
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId, GetDatabaseConnection(db));
    CHK_ERR(GLogger::kLoggingLevel_Error, kDataFacadeLogId,
            GetDoContainersContainLocationTypeFonts(db, 0, TIdVector(), fontIDs,
                                                    GSmartSetQuery::GetStrFont_LeftInPlaceTemporary(), contains));
    return CoreErrorCodes::kSuccess;
}
