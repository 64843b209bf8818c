#include "GTypes.h"

static_assert(sizeof(TUInt32) == 4 && sizeof(TUInt64) == 8, "fixed-width types");
