#pragma once

// The text of an agent message for a log line.

#include <string>

#include "GKVTree.h"

// The message's XML wire form, with the value of every key (at any depth)
// whose name contains a word for a secret (password, token, session, ...)
// replaced by the text "<redacted>". The message itself is not changed.
std::string GAgentIFMessageDumpText(const GKVTree& message);
