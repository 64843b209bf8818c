#include "GResFile.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GLogger.h"
#include "GResFileImpl_Linux.h"

namespace {

const char* const kLogID = "FileSystem";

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
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, file.Open(fileSpec, eRead));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, file.Read(vOutBytes));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogID, file.Close());
    return 0;
}
