/*
 * Loads a font file and hands back the bytes of a single face. A collection is split: the face
 * with the asked PostScript name, or the first one for an empty name, is written out as a font of
 * its own. Other files come back unchanged, without a look at the name.
 */
#include "GSfntFaceBytes.h"

#include <sys/stat.h>

#include <fstream>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFile.h"
#include "GFileSystemSpec.h"
#include "GSfntFont.h"

namespace
{
const char* const kLogId = "Graphics";
const GLogger::LoggingLevel kErr = GLogger::kLoggingLevel_Error;
}  // namespace

bool GSfntFaceBytes::IsCollection(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    char tag[4] = {};
    // A missing file or one shorter than four bytes fails the read and so counts as no collection.
    return in.read(tag, sizeof tag) && std::string(tag, sizeof tag) == "ttcf";
}

TUInt32 GSfntFaceBytes::Read(const std::string& path, const std::string& postScriptName, TUInt64 maxFileBytes,
                             std::vector<TByte>& bytes)
{
    bytes.clear();
    struct stat info = {};
    CHK_COND(kErr, kLogId, ::stat(path.c_str(), &info) != 0, CoreErrorCodes::kNotFound);
    // Tested before the read, so an oversized file is not loaded into memory.
    CHK_COND(kErr, kLogId, static_cast<TUInt64>(info.st_size) > maxFileBytes, CoreErrorCodes::kIndexOutOfRange);
    std::vector<TByte> file;
    CHK_ERR(kErr, kLogId, GFile::Read(GFileSystemSpec(path), file));
    std::vector<TUInt32> offsets;
    bool isCollection = false;
    const TUInt32 layout = GSfntReader::GetFaceOffsets(file.data(), file.size(), offsets, isCollection);
    // Data whose layout the reader does not support is passed through as well; other errors are
    // returned below.
    if (layout == CoreErrorCodes::kNotSupported || (layout == CoreErrorCodes::kSuccess && !isCollection))
    {
        bytes.swap(file);
        return CoreErrorCodes::kSuccess;
    }
    CHK_ERR(kErr, kLogId, layout);
    for (const TUInt32 offset : offsets)
    {
        SSfntFace face;
        CHK_ERR(kErr, kLogId, GSfntReader::ReadFace(file.data(), file.size(), offset, face));
        if (postScriptName.empty() || face.strPostScriptName == postScriptName)
        {
            CHK_ERR(kErr, kLogId, GSfntReader::WriteFace(file.data(), file.size(), face, bytes));
            return CoreErrorCodes::kSuccess;
        }
    }
    return CoreErrorCodes::kNotFound;
}
