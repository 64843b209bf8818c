#pragma once

// GFontFileAnalyzer: how the font manager has a font file read by the
// font-analysis helper, without knowing the helper's connection (which
// lives in the intake layer above it). One analyzer is one connection to
// the helper, used for a whole run by one thread and closed when it goes.
//
// The intake layer installs the factory at start-up; without one every
// analysis fails with kNotSupported. Tests install fakes.

#include <functional>
#include <memory>
#include <vector>

#include "GFileSystemSpec.h"
#include "GOrchidraFontMetaData.h"
#include "GTypes.h"

class GFontFileAnalyzer
{
public:
    typedef std::function<std::unique_ptr<GFontFileAnalyzer>()> TFactory;

    virtual ~GFontFileAnalyzer() = default;

    // The faces the helper reports for the file (empty: not a font); each
    // record carries the helper's error word for its face. The helper's
    // own failures (launch, crash) are returned.
    virtual TUInt32 GetFontMetaData(const GFileSystemSpec& file, bool corruptionCheck,
                                    std::vector<SFontMetaData>& faces) = 0;

    // Installs the factory (empty: none); before the agent's tasks start.
    static void SetFactory(const TFactory& factory);
    // A new analyzer, or null when no factory is installed.
    static std::unique_ptr<GFontFileAnalyzer> Create();
};
