#include "GProcessManager.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"

namespace
{
const char* const kLogId = "ProcessMgr";
}

const TUInt32 GProcessManager::kProcessAlreadyLaunched;
const TUInt32 GProcessManager::kProcessMustBeLaunched;
const TUInt32 GProcessManager::kNotExecutableFile;
const TUInt32 GProcessManager::kFailedToLaunch;
const TUInt32 GProcessManager::kStillRunning;
const TUInt32 GProcessManager::kAlreadyExited;

GProcessManager::GProcessManager()
{
}

GProcessManager::~GProcessManager()
{
    OSDestroy();
}

TUInt32 GProcessManager::SetExecutablePath(const GFileSystemSpec& executablePath)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, IsLaunched(), kProcessAlreadyLaunched);
    mExecutablePath = executablePath;
    return CoreErrorCodes::kSuccess;
}

void GProcessManager::GetExecutablePath(GFileSystemSpec& executablePath) const
{
    executablePath = mExecutablePath;
}

TUInt32 GProcessManager::SetArguments(const std::vector<std::string>& vArguments)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, IsLaunched(), kProcessAlreadyLaunched);
    mArguments = vArguments;
    return CoreErrorCodes::kSuccess;
}

void GProcessManager::GetArguments(std::vector<std::string>& vArguments) const
{
    vArguments = mArguments;
}

TUInt32 GProcessManager::SetDetached(bool detached)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, IsLaunched(), kProcessAlreadyLaunched);
    mDetached = detached;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GProcessManager::Launch()
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, IsLaunched(), kProcessAlreadyLaunched);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !GFileSystem::OSDoesFileExist(mExecutablePath),
             GFileSystem::kFileNotFound);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId,
             !GFileSystem::OSIsExecutableFile(mExecutablePath), kNotExecutableFile);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSLaunch());
    return CoreErrorCodes::kSuccess;
}

bool GProcessManager::IsLaunched() const
{
    return mProcessIdentifier != nullptr;
}

bool GProcessManager::IsRunning() const
{
    return IsLaunched() && OSIsRunning();
}

TUInt32 GProcessManager::WaitUntilExit()
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !IsLaunched(), kProcessMustBeLaunched);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSWaitUntilExit());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GProcessManager::Terminate()
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !IsLaunched(), kProcessMustBeLaunched);
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !IsRunning(), kAlreadyExited);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSTerminate());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GProcessManager::GetExitCode(int& exitCode)
{
    CHK_COND(GLogger::kLoggingLevel_Error, kLogId, !IsLaunched(), kProcessMustBeLaunched);
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, OSGetExitCode(exitCode));
    return CoreErrorCodes::kSuccess;
}
