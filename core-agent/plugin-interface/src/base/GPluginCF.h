#pragma once

// The CoreFoundation stand-in of this system (cf-lite), as the plug-in
// interface uses it: the one place that names its header.

#include "CoreFoundationLite.h"
