#pragma once

// PreviewImageFile: the PNG file an image drag of a preview leaves in a
// folder. The file is named after the font's display name, as one file-name
// component ("/" becomes "-"), "<name>.png", else the first free
// "<name><i>.png" for i = 1, 2, 3 ... A file is never replaced: the bytes
// are written beside the target and renamed onto a free name only, so a
// name taken meanwhile moves on to the next one.
//
// The drag offers the file as a link to a private folder (0700, inside the
// user's runtime folder) which the receiving file manager copies from.
// Any thread; errors are the file layer's codes, logged where they happen,
// and, for the alert that tells the user, the file and the OS error.

#include <string>
#include <vector>

#include "GTypes.h"

// Why a file was not written: the file (or folder) it was for and the OS
// error, 0 when there was none (no bytes to write).
struct SPreviewImageFailure
{
    std::string path;
    int osError = 0;
};

class PreviewImageFile
{
public:
    // The i-th candidate name: 0 gives "<name>.png", i gives "<name><i>.png".
    static std::string candidateFileName(const std::string& fontName, unsigned index);
    // Writes the PNG bytes into the folder under the first free name; the
    // written file's path in writtenPath (left alone on failure), else
    // why in failure.
    static TUInt32 writeFileToDestination(const std::string& folder, const std::string& fontName,
                                          const std::vector<TByte>& pngBytes, std::string* writtenPath,
                                          SPreviewImageFailure* failure = nullptr);
    // A new private folder (0700) for one drag's file, in the runtime
    // folder; else why in failure.
    static TUInt32 makePrivateDragFolder(std::string* folderPath, SPreviewImageFailure* failure = nullptr);
};
