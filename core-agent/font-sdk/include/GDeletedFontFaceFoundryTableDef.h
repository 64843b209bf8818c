#pragma once
#include "GOrchidraTombstoneTableDefs.h"
