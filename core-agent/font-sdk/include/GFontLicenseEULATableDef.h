#pragma once
#include "GFontLicenseTableDef.h"
