#pragma once

// What the exported functions share: their declarations with default
// visibility (everything else of the library is hidden), the check
// shorthands under "PluginInterface", the conversion of result rows into
// font-list entries, and the key strings of the records they build.

#include "CorvantaPluginInterface.h"

#include "GCheck.h"
#include "GPluginCF.h"
#include "GPluginCommon.h"
#include "GPluginFacade.h"
#include "GPluginResultset.h"

#define PI_LEVEL GLogger::kLoggingLevel_Error
#define PI_CHK_NULL(pointer) CHK_NULL(PI_LEVEL, PluginInterface::LogId(), pointer, CoreErrorCodes::kNullPointer)
#define PI_CHK_ERR(call) CHK_ERR(PI_LEVEL, PluginInterface::LogId(), call)
#define PI_CHK_COND(condition, code) CHK_COND(PI_LEVEL, PluginInterface::LogId(), condition, code)

namespace PluginInterface
{
// A constant key string, made once and kept for the process.
CFStringRef Key(const char* text);

// Appends one font-list entry per row ("fontID", "displayName",
// "postscriptName", "activated", "fontLocation", "fontIsLocal"); the first
// failing row ends it, earlier entries staying in the array.
TUInt32 ResultSetToCFArray(GPluginResultset& resultSet, CFMutableArrayRef fontsArray);
}  // namespace PluginInterface
