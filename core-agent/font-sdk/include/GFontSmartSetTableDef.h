#pragma once
#include "GFontSetTableDef.h"
