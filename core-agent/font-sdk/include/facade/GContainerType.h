#pragma once

// EContainerType: the kind of font container that a move request names,
// sent as a signed 32-bit number.

#include "GTypes.h"

enum EContainerType : TSInt32
{
    kContainerType_set = 0,
    kContainerType_workgroup = 1
};
