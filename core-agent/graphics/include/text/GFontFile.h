#pragma once

// GFontFile: a font file opened once for FreeType. Font paths come from
// users and clients, and FreeType's own open of a FIFO waits for a writer
// for ever (of a device it reads it). A check of the name before FreeType
// opens it races with a swap of the file, so the path is opened here once,
// without waiting, that descriptor is checked to be a regular file, and
// FreeType is handed that very file, never the name again. Links are
// followed: what counts is what the path leads to.

#include <string>

#include "GScopedFd.h"
#include "GTypes.h"

// FreeType's FT_Library and FT_Face, so that this header needs none of its.
struct FT_LibraryRec_;
struct FT_FaceRec_;

class GFontFile
{
public:
    GFontFile() = default;
    GFontFile(const GFontFile&) = delete;
    GFontFile& operator=(const GFontFile&) = delete;

    // kFileNotFound (GFileSystem) when nothing is at the path or it is not
    // a regular file (a folder, a FIFO, a device); kNotSupported for a
    // regular file that cannot be opened, as FreeType's refusal of it was.
    // An open file of this object is closed first.
    TUInt32 Open(const std::string& path);

    // The open descriptor (-1 before a successful Open) and the size the
    // open found, for a caller that reads the file through a stream of its own.
    int GetDescriptor() const { return mFd.Get(); }
    TUInt64 GetSize() const { return mSize; }

    // FT_New_Face of the open file: FreeType's error, 0 for the face. The
    // face keeps what it needs of the file after this object is gone.
    int NewFace(FT_LibraryRec_* library, long faceIndex, FT_FaceRec_** face) const;

private:
    GScopedFd mFd;
    TUInt64 mSize = 0;
};
