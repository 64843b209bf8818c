#include "GResFile.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GResFileImpl_Linux.h"

namespace {

const char* const kLogId = "FileSystem";

} // namespace

GFileImpl* GResFile::OSCreateFileImpl()
{
    return new GResFileImpl_Linux();
}

GResFile::GResFile() : GFile(OSCreateFileImpl())
{
}

TUInt32 GResFile::Read(std::string&)
{
    return CoreErrorCodes::kNotImplemented;
}

TUInt32 GResFile::Write(const std::string&)
{
    return CoreErrorCodes::kNotImplemented;
}

TUInt32 GResFile::Read(const GFileSystemSpec& fileSpec, std::vector<TByte>& vOutBytes)
{
    GResFile file;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.Open(fileSpec, eRead));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.Read(vOutBytes));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.Close());
    return 0;
}
