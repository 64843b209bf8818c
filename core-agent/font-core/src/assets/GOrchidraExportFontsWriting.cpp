// Writing an export: family folders of fonts, and set trees.

#include "GOrchidraExportFonts.h"

#include "CoreErrorCodes.h"
#include "GAssetStoreInternal.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GFontManagerConstants.h"
#include "GOrchidraSql.h"
#include "GTaskThread.h"

#include <map>

using namespace GAssetStoreInternal;

namespace
{
const char* const kLog = GOrchidraExportFonts::kLogId;
typedef GFontManagerConstants C;

// Compares the sizes first, so files of different length are not read. A file that cannot be
// measured or read counts as different. Both contents are held in memory for the comparison.
bool AreFilesIdentical(const GFileSystemSpec& a, const GFileSystemSpec& b)
{
    TUInt64 sizeA = 0, sizeB = 0;
    if (GFileSystem::OSGetFileSize(a, sizeA) != 0 || GFileSystem::OSGetFileSize(b, sizeB) != 0 || sizeA != sizeB)
        return false;
    std::vector<TByte> bytesA, bytesB;
    return GFile::Read(a, bytesA) == 0 && GFile::Read(b, bytesB) == 0 && bytesA == bytesB;
}
}  // namespace

// Returns 0 when the copy was made or the same file is already there, so an export can be repeated
// into the same folder. A different file of that name gives kFileOrDirectoryAlreadyExists without
// logging, as the caller may try another folder. A link at the target gives the same code.
TUInt32 GOrchidraExportFonts::CopyFontFile(const GFileSystemSpec& file, const GFileSystemSpec& folder)
{
    GFileSystemSpec target = folder;
    target.AppendPathComponent(file.GetLastPathComponent());
    CHK_COND(kError, kLog, OSIsSymbolicLink(target), GFileSystem::kFileOrDirectoryAlreadyExists);
    // A bulk copy into the user's folder: never torn, not synced file by file.
    const TUInt32 err = GFileSystem::OSCopyFile(file, folder, false);
    if (err == GFileSystem::kFileOrDirectoryAlreadyExists)
    {
        // What an earlier export wrote counts as written only when it is
        // this very file.
        if (AreFilesIdentical(file, target))
            return 0;
        return err;
    }
    CHK_COND(kError, kLog, err == CoreErrorCodes::kError, kCouldNotCopyFile);
    // A source that is not found is logged as information, because the caller may try it again.
    CHK_ERR(err == GFileSystem::kFileNotFound ? kInfo : kError, kLog, err);
    return 0;
}

// Second step: copies the files that RetainAssets recorded into family folders, and skips a font
// that has no record there. The sets of handled and exported paths belong to one call, so each set
// folder, and the retry, starts afresh.
TUInt32 GOrchidraExportFonts::ExportFontsToDestinationFolder(const std::vector<TUInt32>& fontIDs,
                                                             const GFileSystemSpec& destinationFolder, bool bRetry)
{
    CHK_COND(kError, kLog, fontIDs.empty(), CoreErrorCodes::kInvalidParam);
    m_pTaskThread = GetCurrentTaskThread();
    CHK_NULL(kError, kLog, m_pTaskThread, CoreErrorCodes::kNullPointer);
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    std::string vaultPath;
    CHK_ERR(kError, "FontManager", GetVaultDirectory(vaultPath));

    // The family of every font of the pass, read at once.
    std::map<TUInt32, std::string> familyNames;
    CHK_ERR(kError, kLog, GetFamilyNames(db, fontIDs, familyNames));
    std::set<std::string> handledPaths;
    TNameSet exportedPathSet;
    std::vector<TUInt32> notFound;
    for (TUInt32 fontID : fontIDs)
    {
        ++m_nStepsDone;
        m_nCurrentFontID = fontID;
        NotifyProgress(m_nStepsDone, m_nTotalSteps, C::GetProgressTitle_ExportExportingString(),
                       C::GetProgressMsg_ExportingAssetString(), fontID);
        // Where retention found the font's main file; otherwise the path the
        // system would activate.
        GFileSystemSpec mainFile;
        const auto known = m_mapRetainedMainFiles.find(fontID);
        if (known != m_mapRetainedMainFiles.end())
        {
            mainFile = known->second;
        }
        else
        {
            std::string mainPath;
            CHK_ERR(kError, kLog, GOrchidraSql::GetActivationPathForFont(db, vaultPath, fontID, mainPath));
            CHK_ERR(kError, kLog, mainFile.SetFullPath(mainPath));
        }
        const auto retained = m_mapRetainedFiles.find(mainFile);
        if (retained == m_mapRetainedFiles.end())
            continue;
        // True for the first font of a main file. If fonts 4 and 5 lie in one file, it is copied
        // once, into the family folder of font 4.
        if (handledPaths.insert(mainFile.GetFullPath()).second)
        {
            GFileSystemSpec familyFolder;
            const auto family = familyNames.find(fontID);
            CHK_COND(kError, kLog, family == familyNames.end(), CoreErrorCodes::kNotFound);
            CHK_ERR(kError, kLog, CreateFamilyNameFolder(family->second, destinationFolder, familyFolder));
            const std::string fileName = mainFile.GetLastPathComponent();
            CHK_COND(kError, kLog, fileName.empty(), CoreErrorCodes::kInvalidParam);
            // Kept without a suffix, so that both ways of finding another folder count from the
            // plain family name.
            const GFileSystemSpec baseFolder = familyFolder;
            GFileSystemSpec target = familyFolder;
            target.AppendPathComponent(fileName);
            // Two source files of this pass can share a name and a family. The second gets its own
            // folder here even if the contents match, whereas CopyFontFile would take an identical
            // file as already written.
            if (IsDuplicateName(exportedPathSet, target.GetFullPath()))
            {
                CHK_ERR(kError, kLog, FindFolderForDupFilename(fileName, exportedPathSet, baseFolder, familyFolder));
                CHK_ERR(kError, kLog, CreateFolder(familyFolder));
            }
            TUInt32 copyErr = CopyFontFile(mainFile, familyFolder);
            // A different file of that name already there (an earlier export
            // of another font): the next free "_N" folder beside it.
            for (TUInt32 index = 1; copyErr == GFileSystem::kFileOrDirectoryAlreadyExists; ++index)
            {
                familyFolder = CreateFolderPathWithIndex(baseFolder.GetLastPathComponent(), index, baseFolder);
                CHK_ERR(kError, kLog, CreateFolder(familyFolder));
                copyErr = CopyFontFile(mainFile, familyFolder);
            }
            if (copyErr == GFileSystem::kFileNotFound)
            {
                notFound.push_back(fontID);
            }
            else
            {
                CHK_ERR(kError, kLog, copyErr);
                GFileSystemSpec copied = familyFolder;
                copied.AppendPathComponent(fileName);
                // Recorded after the copy, under the folder finally used, so a file that was not
                // found does not occupy the name.
                CHK_ERR(kError, kLog, InsertNameIntoSet(exportedPathSet, copied.GetFullPath()));
                // Printer files go beside their main file. A clash there is returned as an error,
                // and no other folder is tried.
                for (const GFileSystemSpec& printerFile : retained->second)
                    CHK_ERR(kError, kLog, CopyFontFile(printerFile, familyFolder));
            }
        }
        if (IsStopping())
            CHK_FAIL(kDebug, kLog, kTaskStopped);
    }
    // One more pass over the fonts whose main file was not found. It runs with bRetry false, which
    // ends the recursion; a font still not found then is left out and the result is 0.
    if (bRetry && !notFound.empty())
        return ExportFontsToDestinationFolder(notFound, destinationFolder, false);
    return 0;
}

TUInt32 GOrchidraExportFonts::ExportSetsToDestinationFolder(const std::vector<TUInt32>& setIDs,
                                                            const GFileSystemSpec& destinationFolder)
{
    CHK_COND(kError, kLog, setIDs.empty(), CoreErrorCodes::kInvalidParam);
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    // Names used at the top level, shared by the sets of this call. The list must be empty before
    // this, because the recursion finds it at position 0.
    m_vSetNamesInDirectory.push_back(TNameSet());
    for (TUInt32 setID : setIDs)
    {
        m_nDirectoryPosition = 0;
        CHK_ERR(kError, kLog, ExportSetsRecursivelyToDestinationFolder(destinationFolder, setID));
    }
    return 0;
}

// Exports one set and then its children, depth first. The folder is passed by value, as
// CreateSetFolder extends it while the caller still needs its own for the next sibling.
TUInt32 GOrchidraExportFonts::ExportSetsRecursivelyToDestinationFolder(GFileSystemSpec folder, TUInt32 setID)
{
    TDatabasePtr db;
    CHK_ERR(kError, kLog, GetDatabase(db));
    std::vector<TUInt32> fontsBelow, ownFonts, children;
    CHK_ERR(kError, kLog, GetUniqueFontIDsInSets(db, std::vector<TUInt32>{setID}, true, fontsBelow));
    CHK_ERR(kError, kLog, GetUniqueFontIDsInSets(db, std::vector<TUInt32>{setID}, false, ownFonts));
    CHK_ERR(kError, kLog, GetChildSetsUnderParent(db, setID, children));
    // A set with no fonts anywhere below it gets no folder.
    if (fontsBelow.empty() || (children.empty() && ownFonts.empty()))
        return 0;
    std::string name;
    CHK_ERR(kError, kLog, GetSetName(db, setID, name));
    // The position is the depth in the tree and selects the names used by this set's siblings.
    // at() throws if the list and the position have come apart.
    CHK_ERR(kError, kLog, CreateSetFolder(folder, name, m_vSetNamesInDirectory.at(m_nDirectoryPosition)));
    if (!ownFonts.empty())
        CHK_ERR(kError, kLog, ExportFontsToDestinationFolder(ownFonts, folder, true));
    if (!children.empty())
    {
        ++m_nDirectoryPosition;
        // Each group of children starts with no used names, so "Logos" under two different parents
        // gets no suffix in either.
        m_vSetNamesInDirectory.push_back(TNameSet());
        TUInt32 err = 0;
        for (TUInt32 child : children)
        {
            err = ExportSetsRecursivelyToDestinationFolder(folder, child);
            // Leaves the loop instead of returning, so the position and the list are put back in
            // step before the error is passed on.
            if (err != 0)
                break;
        }
        --m_nDirectoryPosition;
        m_vSetNamesInDirectory.pop_back();
        CHK_ERR(kError, kLog, err);
    }
    return 0;
}
