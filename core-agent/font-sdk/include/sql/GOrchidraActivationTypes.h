#pragma once

// Activation handles as the OS activation hands them out; stored and
// returned unchanged, never interpreted by the SQL layer.

#include "GTypes.h"

typedef TUInt64 TActivationToken;
