#pragma once
#include "GFavoriteTableDef.h"
