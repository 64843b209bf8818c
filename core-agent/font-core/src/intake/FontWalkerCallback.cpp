#include "FontWalkerCallback.h"

#include <new>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GKVMessageHandler_FontAdder.h"
#include "GOrchidraConfig.h"
#include "GSystem.h"
#include "GXMLText.h"

namespace
{
const char* const kLogId = "FontAdderHandler";
}  // namespace

FontWalkerCallback::FontWalkerCallback(const GKVMessageHandler_FontAdder& adder, bool skipExclusionList,
                                       const std::vector<GFileSystemSpec>& vaultFolders)
    : mAdder(adder), mOwn(vaultFolders), mbSkipExclusionList(skipExclusionList)
{
    if (mbSkipExclusionList)
        return;
    GFileSystemSpec listFile;
    const TUInt32 err = GOrchidraConfig::GetExclusionListFileSpec(listFile);
    if (err != 0)
    {
        // Without the list file the walk still passes over packages.
        CHK_ERR_LOG(GLogger::kLoggingLevel_Info, kLogId, err);
        listFile = GFileSystemSpec();
    }
    m_Exclusion.reset(new (std::nothrow) GOrchidraExclusionList(listFile, GFileSystemSpec()));
    if (!m_Exclusion)
        CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kNullPointer);
}

FontWalkerCallback::~FontWalkerCallback()
{
}

bool FontWalkerCallback::OnFileFound(const GFileSystemSpec& fsFile)
{
    if (mAdder.RequestedStop())
        return false;
    if (GAgentOwnFiles::IsOwnFile(fsFile))
        return true;
    if (!mbSkipExclusionList)
    {
        if (!m_Exclusion)
        {
            CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kNullPointer);
            return false;
        }
        if (m_Exclusion->CheckPath(fsFile, true) == GExclusionList::kExcluded)
            return true;
    }
    if (!GXMLText::IsXMLText(fsFile.GetFullPath()))
        mUnrepresentableFiles.push_back(fsFile.GetFullPath());
    else if (KeptUnreadable(fsFile))
        return true;
    else
        mFoundFiles.push_back(fsFile.GetFullPath());
    return true;
}

bool FontWalkerCallback::OnFolderFound(const GFileSystemSpec& fsFolder, bool& bSkip)
{
    bSkip = false;
    if (mAdder.RequestedStop())
        return false;
    if (mOwn.IsOwnFolder(fsFolder))
    {
        bSkip = true;
        return true;
    }
    if (!mbSkipExclusionList && !m_Exclusion)
    {
        CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kNullPointer);
        return false;
    }
    if (!mbSkipExclusionList && m_Exclusion->CheckPath(fsFolder, !GSystem::IsWindows()) == GExclusionList::kExcluded)
    {
        bSkip = true;
        return true;
    }
    // A folder that cannot be listed would add nothing without a word.
    bSkip = GXMLText::IsXMLText(fsFolder.GetFullPath()) && KeptUnreadable(fsFolder);
    return true;
}

bool FontWalkerCallback::KeptUnreadable(const GFileSystemSpec& fsItem)
{
    const TUInt32 code = GFileSystem::OSCheckCanRead(fsItem);
    if (code != GFileSystem::kFileIsLocked)
        return false;
    mUnreadablePaths.emplace_back(fsItem.GetFullPath(), code);
    return true;
}
