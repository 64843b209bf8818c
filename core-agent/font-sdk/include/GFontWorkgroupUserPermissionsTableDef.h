#pragma once
#include "GOrchidraSettingsTableDefs.h"
