#pragma once

// The XMP support's start and end, until the XMP layer provides them: no
// toolkit to start, so start-up goes on.

#include <cstdint>

int32_t InitializeGlyphsealXMP();
void TerminateGlyphsealXMP();
