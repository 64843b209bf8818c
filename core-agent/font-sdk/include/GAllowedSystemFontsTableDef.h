#pragma once
#include "GOrchidraActivationFileTableDefs.h"
