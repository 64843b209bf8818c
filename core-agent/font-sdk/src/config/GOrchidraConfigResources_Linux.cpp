// The library's resources: files in "corvanta-sdk-resources" beside the
// library file itself, in the build and installed.

#include <dlfcn.h>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFileSystem.h"
#include "GFileSystemSpec.h"
#include "GLibXML.h"
#include "GLogger.h"
#include "GOrchidraConfig.h"

namespace
{
const char* const kLogId = "Config";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
}  // namespace

TUInt32 GOrchidraConfig::OSGetProtectedSystemFonts(std::set<std::string>& postscriptNames)
{
    Dl_info library;
    void* const symbol = reinterpret_cast<void*>(&GOrchidraConfig::OSGetProtectedSystemFonts);
    CHK_COND(kErr, kLogId, ::dladdr(symbol, &library) == 0 || library.dli_fname == nullptr,
             CoreErrorCodes::kNullPointer);
    GFileSystemSpec file(library.dli_fname);
    file.RemoveLastPathComponent().AppendPathComponent("corvanta-sdk-resources").AppendPathComponent(
        "ProtectedSystemFonts.plist");
    CHK_TRUE(kErr, kLogId, GFileSystem::OSDoesFileExist(file), CoreErrorCodes::kNullPointer);
    GLibXMLDoc document;
    CHK_ERR(kErr, kLogId, GLibXML::ParseFile(file, document));
    GLibXMLNode node;
    CHK_ERR(kErr, kLogId, document.GetRootElement(node));
    CHK_ERR(kErr, kLogId, node.ToFirstChild());
    while (!node.VerifyName("array"))
        CHK_ERR(kErr, kLogId, node.ToNextSibling());
    size_t found = 0;
    for (TUInt32 err = node.ToFirstChild(); err == 0; err = node.ToNextSibling())
    {
        GLibXMLNode text;
        std::string name;
        if (node.VerifyName("string") && node.GetSoleChildTextNode(text) == 0 && text.GetContent(name) == 0 &&
            !name.empty())
        {
            postscriptNames.insert(name);
            ++found;
        }
    }
    CHK_COND(kErr, kLogId, found == 0, CoreErrorCodes::kIndexOutOfRange);
    return CoreErrorCodes::kSuccess;
}
