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

FontWalkerCallback::FontWalkerCallback(const GKVMessageHandler_FontAdder& adder, bool skipExclusionList)
    : mAdder(adder), mbSkipExclusionList(skipExclusionList)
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
    if (GXMLText::IsXMLText(fsFile.GetFullPath()))
        mFoundFiles.push_back(fsFile.GetFullPath());
    else
        mUnrepresentableFiles.push_back(fsFile.GetFullPath());
    return true;
}

bool FontWalkerCallback::OnFolderFound(const GFileSystemSpec& fsFolder, bool& bSkip)
{
    bSkip = false;
    if (mAdder.RequestedStop())
        return false;
    if (mbSkipExclusionList)
        return true;
    if (!m_Exclusion)
    {
        CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kNullPointer);
        return false;
    }
    if (m_Exclusion->CheckPath(fsFolder, !GSystem::IsWindows()) == GExclusionList::kExcluded)
        bSkip = true;
    return true;
}
