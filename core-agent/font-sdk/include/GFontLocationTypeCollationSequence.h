#pragma once
#include "GOrchidraCollationSequences.h"
