#pragma once

// GVaultFontAdder: how the font manager has font files added to a library
// by the font adder (in the intake layer above it) when it moves fonts left
// in place into the vault. One adder serves one move.
//
// The intake layer installs the factory (TFactory::Set); without one a
// move fails with kNotSupported. Tests install fakes.

#include <string>
#include <utility>
#include <vector>

#include "GInstalledFactory.h"
#include "GTypes.h"

class GVaultFontAdder
{
public:
    typedef GInstalledFactory<GVaultFontAdder> TFactory;
    // Each face the adder stored, with the path of the file it came from.
    typedef std::vector<std::pair<TUInt32, std::string>> TAddedFonts;

    virtual ~GVaultFontAdder() = default;

    // Adds the files (a path listed twice is one file) to the library, as
    // vault fonts, sending nothing to the font server; with corruptOnly,
    // only the files found corrupt, kept where they are as corrupt fonts.
    virtual TUInt32 AddFonts(const std::vector<std::string>& paths, TUInt32 workgroupID, bool corruptOnly,
                             TAddedFonts& added) = 0;
    // Whether an earlier pass found corrupt files.
    virtual bool FoundCorruptFonts() const = 0;
};
