/*
 * Defines the domain text that GCoreAgentError exposes as kDomain.
 */
#include "GCoreAgentError.h"

const char* const GCoreAgentError::kDomain = "com.corvanta.orchidra.CoreAgent";
