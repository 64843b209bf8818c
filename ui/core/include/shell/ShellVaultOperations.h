#pragma once

// The vault preferences' operations over the shared main window's agent
// bridge and the SDK's preferences; a missing bridge fails every change.
// Main thread.

#include <memory>

#include "VaultPreferenceController.h"

std::shared_ptr<IVaultOperations> MakeShellVaultOperations();
