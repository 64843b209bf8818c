// GLibXML::ParseFile: the one XML read that opens a file, kept in the files
// layer so that the parser itself (core) does not depend on it.
#include "GLibXML.h"

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFile.h"
#include "GFileSystemSpec.h"

namespace
{
const char* const kLogId = "LibXML";
}

TUInt32 GLibXML::ParseFile(const GFileSystemSpec& inFileSpec, GLibXMLDoc& outDoc)
{
    GFile file;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.Open(inFileSpec, GFile::eRead));
    std::string strFileXml;
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, file.Read(strFileXml));
    CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, GLibXML::ParseString(strFileXml, outDoc));
    return CoreErrorCodes::kSuccess;
}
