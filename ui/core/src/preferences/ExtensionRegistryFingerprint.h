#pragma once

// What "unopkg list" answers for a LibreOffice copy depends on: the copy
// itself (its program folder and bootstraprc), its shared and bundled
// extensions, and the user profile's package map and registries. The stat
// identities (device, inode, modification time, size) of those files and
// folders make a fingerprint: an answer given under one fingerprint holds
// while the fingerprint stays the same, so the catalogue need not start
// LibreOffice again to learn it.
//
// The profile is the copy's bootstraprc "UserInstallation" with
// $SYSUSERCONFIG ($XDG_CONFIG_HOME, else ~/.config). A copy whose profile
// cannot be told (no such line, another variable, or the variable set in the
// environment, which overrides the file) has no fingerprint.
//
// Any thread may call it; it only reads the disk.

#include <optional>
#include <string>

namespace ExtensionRegistryFingerprint
{
// The fingerprint of the copy whose programs lie in programFolder; none when
// an answer must not be reused: no profile known, or a watched item changed
// too recently for its time to tell a later change from it.
std::optional<std::string> take(const std::string& programFolder);
}  // namespace ExtensionRegistryFingerprint
