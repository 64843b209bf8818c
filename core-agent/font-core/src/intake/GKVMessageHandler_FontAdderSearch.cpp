// The search of an add: the request's files and folders turned into the
// flat list of font files, with a set per dropped folder when asked.

#include <algorithm>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFontAdderTexts.h"
#include "GFontAdderVaultPaths.h"
#include "FontWalkerCallback.h"
#include "GKVMessageHandler_FontAdder.h"
#include "GStringUtils.h"
#include "GType1MetricsFiles.h"

namespace
{
const char* const kLogId = "FontAdderHandler";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
namespace T = GFontAdderTexts;

// The control characters XML cannot carry: all but tab, LF and CR.
bool HoldsControlCharacter(const std::string& path)
{
    return std::any_of(path.begin(), path.end(), [](char c) {
        const unsigned char u = static_cast<unsigned char>(c);
        return u < 0x20 && u != '\t' && u != '\n' && u != '\r';
    });
}
}  // namespace

TUInt32 GKVMessageHandler_FontAdder::GetFontsFromPaths(const std::vector<std::string>& inPaths, TUInt32 workgroupID,
                                                       std::vector<std::string>& outPaths, bool skipExclusionList,
                                                       bool bAutocreateSets)
{
    GOrchidraSql::TDatabasePtr db;
    TVaultPtr vault;
    TVaultPtr serverVault;
    CHK_ERR(kErr, kLogId, GetDatabaseConnection(db));
    CHK_ERR(kErr, kLogId, GetFileVault(vault));
    CHK_ERR(kErr, kLogId, GetServerFileVault(serverVault));
    FontWalkerCallback walker(*this, skipExclusionList, {vault->GetRoot(), serverVault->GetRoot()});
    m_FileSetIDs.clear();
    m_FolderSetIDs.clear();
    CHK_COND(kErr, kLogId, !OSAreValidFontAdderPaths(inPaths), CoreErrorCodes::kInvalidParam);

    // Files of the library found among the paths stay available until the
    // search returns.
    std::vector<std::shared_ptr<void>> holds;
    const TUInt32 code = [&]() -> TUInt32 {
        size_t counted = 0;
        for (const std::string& path : inPaths)
        {
            if (RequestedStop())
                break;
            CHK_ERR(kErr, kLogId,
                    NotifyProgress(0, 0, T::kProgressTitle_Searching, T::kProgressMsg_SearchingForFile, path, "", 0));
            const GFileSystemSpec spec(path);
            // The library's own folders and databases are no fonts to add,
            // named or found in a folder.
            if (walker.OwnFiles().IsOwn(spec))
            {
                CHK_ERR_LOG(kErr, kLogId,
                            NotifyError(CoreErrorCodes::kInvalidParam, path, "", 0, "", T::kPathIsTheLibrarys));
                continue;
            }
            if (vault->IsPathSpecInVault(spec))
            {
                // A file of the library: its asset must be known, and it stays
                // available while the add runs.
                TUInt32 assetID = 0;
                std::string retained;
                std::shared_ptr<void> hold;
                const TUInt32 known = GOrchidraSql::GetAssetIDForFileLocalPath(
                    db, GFontAdderVaultPaths::StoredPath(*vault, path), false, assetID);
                if (known != 0)
                {
                    CHK_ERR_LOG(kErr, kLogId, NotifyError(known, path, "", 0, "", T::kPathIsAnUnknownVaultName));
                    CHK_FAIL(kErr, kLogId, known);
                }
                CHK_ERR(kErr, kLogId, GFontIntakeServices::Get().RetainAssetFile(assetID, retained, hold));
                holds.push_back(hold);
            }
            if (GFileSystem::OSDoesFileExist(spec))
            {
                if (!walker.OnFileFound(spec))
                    return CoreErrorCodes::kStopped;
                counted = walker.FoundCount();
            }
            else if (GFileSystem::OSDoesDirectoryExist(spec))
            {
                const TUInt32 walked = GFileSystem::OSEnumFolderContents(spec, walker, true);
                if (walked == GFileSystem::kEnumFolderContentsCanceled)
                    return CoreErrorCodes::kStopped;
                if (bAutocreateSets && walker.FoundCount() > counted)
                {
                    std::string setName;
                    TUInt32 setID = 0;
                    CHK_ERR(kErr, kLogId, GetSetNameFromPath(spec.GetFullPath(), setName));
                    CHK_ERR(kErr, kLogId, GFontIntakeServices::Get().CreateTopLevelSet(workgroupID, setName, setID));
                    m_FolderSetIDs.push_back(setID);
                    const std::vector<std::string> found = walker.FoundFiles();
                    for (size_t i = counted; i < found.size(); ++i)
                        m_FileSetIDs[found[i]].push_back(setID);
                }
                counted = walker.FoundCount();
            }
        }
        return 0;
    }();
    // A Type 1 font's metrics files come with it: not fonts, yet no refusal;
    // the font is taken by its outline, also where its metrics file alone
    // was named, and keeps the sets that file was found for.
    std::vector<std::pair<std::string, std::string>> outlinesTaken;
    outPaths = GType1MetricsFiles::WithoutCompanions(
        GType1MetricsFiles::WithOutlinesOfLoneMetrics(walker.FoundFiles(), outlinesTaken));
    for (const std::pair<std::string, std::string>& taken : outlinesTaken)
    {
        const auto sets = m_FileSetIDs.find(taken.first);
        if (sets == m_FileSetIDs.end())
            continue;
        std::vector<TUInt32>& outlineSets = m_FileSetIDs[taken.second];
        outlineSets.insert(outlineSets.end(), sets->second.begin(), sets->second.end());
    }
    // Each of them is that file's error; the rest of the add goes on.
    for (const std::string& path : walker.UnrepresentableFiles())
        CHK_ERR_LOG(kErr, kLogId,
                    NotifyError(GFileSystem::kInvalidCharacterForFileSystemRepresentation,
                                GStringUtils::EscapeURL(path, false), "", 0, "",
                                HoldsControlCharacter(path) ? T::kPathHoldsControlCharacter : T::kPathNotUTF8));
    for (const auto& unreadable : walker.UnreadablePaths())
        CHK_ERR_LOG(kErr, kLogId,
                    NotifyError(unreadable.second, unreadable.first, "", 0, "", T::kPathNotReadable));
    return code;
}
