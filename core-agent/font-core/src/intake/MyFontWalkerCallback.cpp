/*
 * Filters a folder walk in two stages: the agent's own files and folders are dropped first, in
 * either mode, then the exclusion list decides on the rest. The constructors settle the mode
 * before the walk starts, and both callbacks read it. Files that pass gather in mFoundFiles in
 * walk order.
 */
#include "MyFontWalkerCallback.h"

#include <new>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GOrchidraConfig.h"
#include "GSystem.h"

namespace
{
const char* const kLogId = "FontManager";
}  // namespace

MyFontWalkerCallback::MyFontWalkerCallback(bool noExclusion) : mbNoExclusion(noExclusion)
{
    if (mbNoExclusion)
        return;
    GFileSystemSpec listFile;
    const TUInt32 err = GOrchidraConfig::GetExclusionListFileSpec(listFile);
    if (err != 0)
    {
        CHK_ERR_LOG(GLogger::kLoggingLevel_Info, kLogId, err);
        // With this set the callbacks return before they reach m_Exclusion, which stays null here.
        mbNoExclusion = true;
        return;
    }
    MakeExclusionList(listFile);
}

MyFontWalkerCallback::MyFontWalkerCallback(const GFileSystemSpec& listFile) : mbNoExclusion(false)
{
    MakeExclusionList(listFile);
}

MyFontWalkerCallback::~MyFontWalkerCallback()
{
}

void MyFontWalkerCallback::MakeExclusionList(const GFileSystemSpec& listFile)
{
    // When this allocation yields null, mbNoExclusion is still false: the callbacks then keep no
    // file, yet folders other than the agent's own are still entered.
    m_Exclusion.reset(new (std::nothrow) GOrchidraExclusionList(listFile, GFileSystemSpec()));
    if (!m_Exclusion)
        CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kNullPointer);
}

bool MyFontWalkerCallback::OnFileFound(const GFileSystemSpec& fsFile)
{
    if (GAgentOwnFiles::IsOwnFile(fsFile))
        return true;
    if (mbNoExclusion)
    {
        mFoundFiles.push_back(fsFile);
        return true;
    }
    if (!m_Exclusion)
    {
        CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kNullPointer);
        return true;
    }
    if (m_Exclusion->CheckPath(fsFile, true) != GExclusionList::kExcluded)
        mFoundFiles.push_back(fsFile);
    return true;
}

bool MyFontWalkerCallback::OnFolderFound(const GFileSystemSpec& fsFolder, bool& bSkip)
{
    // Assigned for every folder, so a value left in bSkip by the caller cannot carry over.
    bSkip = mOwn.IsOwnFolder(fsFolder);
    if (bSkip || mbNoExclusion)
        return true;
    if (!m_Exclusion)
    {
        CHK_FAIL_LOG(GLogger::kLoggingLevel_Error, kLogId, CoreErrorCodes::kNullPointer);
        return true;
    }
    if (m_Exclusion->CheckPath(fsFolder, !GSystem::IsWindows()) == GExclusionList::kExcluded)
        bSkip = true;
    return true;
}
