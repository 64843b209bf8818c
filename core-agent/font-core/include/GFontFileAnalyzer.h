#pragma once

// GFontFileAnalyzer: how the font manager has a font file read by the
// font-analysis helper, without knowing the helper's connection (which
// lives in the intake layer above it). One analyzer is one connection to
// the helper, used for a whole run by one thread and closed when it goes.
//
// The intake layer installs the factory (TFactory::Set) at start-up;
// without one every analysis fails with kNotSupported. Tests install fakes.

#include <memory>
#include <vector>

#include "GFileSystemSpec.h"
#include "GInstalledFactory.h"
#include "GOrchidraFontMetaData.h"
#include "GTypes.h"

class GFontFileAnalyzer
{
public:
    typedef GInstalledFactory<GFontFileAnalyzer> TFactory;

    virtual ~GFontFileAnalyzer() = default;

    // The faces the helper reports for the file (empty: not a font); each
    // record carries the helper's error word for its face. The helper's
    // own failures (launch, crash) are returned.
    virtual TUInt32 GetFontMetaData(const GFileSystemSpec& file, bool corruptionCheck,
                                    std::vector<SFontMetaData>& faces) = 0;
};
