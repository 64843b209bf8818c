#pragma once

// GSfntFaceBytes: one face of a font file as a font of its own, for readers
// that take a file's first face (a web page's FontFace). A face of a
// collection is written out as a single-face sfnt of its tables, with the
// checksums recomputed; a file holding one face, or no sfnt at all, is given
// as it stands. Stateless; any thread.

#include <string>
#include <vector>

#include "GTypes.h"

class GSfntFaceBytes
{
public:
    GSfntFaceBytes() = delete;

    // Whether the file is a collection ("ttcf"); false when it cannot be read.
    static bool IsCollection(const std::string& path);

    // The bytes of the face named postScriptName (a collection's first face
    // when the name is empty). kNotFound when a collection holds no face of
    // that name, kIndexOutOfRange for a file above maxFileBytes, kError for
    // a damaged collection; bytes is then empty.
    static TUInt32 Read(const std::string& path, const std::string& postScriptName, TUInt64 maxFileBytes,
                        std::vector<TByte>& bytes);
};
