#pragma once

// Shared by the archiver's sources only.

#include <string>

// The log identifier of the archiver, "VaultArchiver".
const std::string& GVaultArchiverLogId();
