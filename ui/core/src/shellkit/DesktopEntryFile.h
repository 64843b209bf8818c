#pragma once

// DesktopEntryFile: the text of one desktop entry (a launcher's .desktop
// file, an autostart item), for the readers that take a key or two of it
// themselves. Entries lie in folders their user, or anyone who may write
// there, fills: a FIFO or device under an entry's name is not waited on.

#include <cstddef>
#include <optional>
#include <string>

namespace DesktopEntryFile
{
// An entry is a few KB; one of a megabyte is no launcher's.
constexpr size_t kMaxBytes = 1 << 20;

// The whole entry; none when the path holds no regular file of at most
// kMaxBytes or it cannot be read, as for a missing one.
std::optional<std::string> Read(const std::string& path);
}  // namespace DesktopEntryFile
