/*
 * Answers 0 so that Startup goes on, and ends nothing at shutdown.
 */
#include "GlyphsealXMPStandIn.h"

int32_t InitializeGlyphsealXMP()
{
    return 0;
}

void TerminateGlyphsealXMP() {}
