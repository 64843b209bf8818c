#pragma once

// Shared by the GOrchidraConfig sources; not part of the library's interface.

#include <string>

#include "GConfigurationFile.h"
#include "GFileSystemSpec.h"
#include "GOrchidraConfig.h"
#include "GTypes.h"

namespace GOrchidraConfigInternal
{
// The maker's folder under the XDG folders ("corvanta", as every other
// program of the system names it on Linux).
std::string OSGetCompanyFolderName();

// The product's name in a mode, whether or not the mode is set yet.
std::string GetProductNameForMode(GOrchidraConfig::EProductMode productMode);

// 0 when file is a regular file (not a link) owned by the user and
// writable by nobody else; CoreErrorCodes::kError (logged) otherwise,
// GFileSystem::kFileNotFound when it is missing.
TUInt32 OSCheckTrustedUserFile(const GFileSystemSpec& file);

// Writes the settings through the configuration writer, which refuses what
// would not read back as written and replaces file with a new 0600 file in
// one rename, so readers (and a crash) never see half a file.
TUInt32 OSWriteUserFile(const GFileSystemSpec& file, const GConfigurationFile::TConfigurationMap& settings);

// Starts the agent through its systemd user unit when the unit is installed
// and the user's service manager runs; started tells whether it did.
TUInt32 OSStartAgentUnit(bool& started);

// Whether two paths name the same executable once links are resolved.
bool OSIsSameExecutable(const GFileSystemSpec& a, const GFileSystemSpec& b);
}  // namespace GOrchidraConfigInternal
