#include "GFontFile.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include "CoreErrorCodes.h"
#include "GFileSystem.h"

TUInt32 GFontFile::Open(const std::string& path)
{
    mSize = 0;
    struct stat info;
    // O_NOCTTY: a terminal at the path must not become the process's.
    switch (OpenRegularFile(path, O_RDONLY | O_NOCTTY, mFd, info))
    {
        case 0:
            mSize = static_cast<TUInt64>(info.st_size);
            return CoreErrorCodes::kSuccess;
        // What stops the open of a regular file that is there, where
        // FreeType's own open failed before.
        case EACCES:
        case EPERM:
        case EMFILE:
        case ENFILE:
        case ENOMEM:
            return CoreErrorCodes::kNotSupported;
        default:
            return GFileSystem::kFileNotFound;
    }
}

int GFontFile::NewFace(FT_Library library, long faceIndex, FT_Face* face) const
{
    if (mFd.Get() < 0)
        return FT_Err_Cannot_Open_Resource;
    // The descriptor's entry under /proc opens the file checked here, whatever
    // the path names by now. Chosen over a stream of our own on the
    // descriptor because FreeType then reads as it always does: it maps the
    // file and closes its own descriptor, so the face outlives this object.
    const std::string name = "/proc/self/fd/" + std::to_string(mFd.Get());
    return FT_New_Face(library, name.c_str(), static_cast<FT_Long>(faceIndex), face);
}
