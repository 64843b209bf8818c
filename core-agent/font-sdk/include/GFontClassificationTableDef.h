#pragma once
#include "GOrchidraAttributeTableDefs.h"
