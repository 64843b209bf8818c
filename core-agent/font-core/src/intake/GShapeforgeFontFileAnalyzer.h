#pragma once

// GShapeforgeFontFileAnalyzer: the font manager's font-file analysis done by
// the font-analysis helper: one helper connection per analyzer, quit when
// the analyzer goes. Install makes it the analyzer the font manager uses.

#include "GFontFileAnalyzer.h"
#include "GShapeforgeConnector.h"

class GShapeforgeFontFileAnalyzer : public GFontFileAnalyzer
{
public:
    // The helper beside the agent's executable, or in helperFolder (tests).
    GShapeforgeFontFileAnalyzer() = default;
    explicit GShapeforgeFontFileAnalyzer(const GFileSystemSpec& helperFolder) : mConnector(helperFolder) {}

    TUInt32 GetFontMetaData(const GFileSystemSpec& file, bool corruptionCheck,
                            std::vector<SFontMetaData>& faces) override;
    TUInt32 CheckForCorruption(const GFileSystemSpec& file, bool& corrupt) override;

    // Before the agent's tasks start.
    static void Install();

private:
    // The helper's reply for the file, read into per-face records.
    TUInt32 Analyze(const GFileSystemSpec& file, bool corruptionCheck, std::vector<SFontMetaData>& faces);

    GShapeforgeConnector mConnector;
};
