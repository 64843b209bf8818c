#pragma once

// The text of a message for a debug log line: its XML form with the values
// of keys that name secrets masked.

#include <string>

#include "GKVTree.h"

std::string GKVMessageLogText(const GKVTree& message);
