#pragma once

// The agent's managers behind GAgentServices: installed by the program
// before it runs the controller.

#include "GAgentServices.h"

void InstallOrchidraAgentServices();
