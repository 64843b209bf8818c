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

#include "GErrorCodeTable.h"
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
    // The helper's corruption check of the file: corrupt when it finds no
    // face or its first face's verdict is not a good one. kShapeforgeCrashed
    // when the helper died on the file, kShapeforgeFailedToLaunch when it
    // cannot be started.
    virtual TUInt32 CheckForCorruption(const GFileSystemSpec& file, bool& corrupt) = 0;

    static constexpr TUInt32 kShapeforgeCrashed = FM_REGISTERED_ERROR_CODE(GShapeforgeConnector, kShapeforgeCrashed);
    static constexpr TUInt32 kShapeforgeFailedToLaunch =
        FM_REGISTERED_ERROR_CODE(GShapeforgeConnector, kShapeforgeFailedToLaunch);
};
