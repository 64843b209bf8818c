#pragma once
#include "GAssetFileTableDef.h"
