#pragma once
#include "GFontWorkgroupTableDef.h"
