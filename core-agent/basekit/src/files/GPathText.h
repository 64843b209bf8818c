#pragma once

// The platform's rules for path texts: the separator, full and partial
// paths, "~" expansion and the working folder. They belong to the path value
// (GFileSystemSpec), which uses them without going through the file-system
// operations; GFileSystem's path-text operations answer with them.
//
// No state; any thread may call. Only ExpandPath (home folders) and GetCWD
// ask the OS anything, and neither touches the disk's contents.

#include <string>

#include "GTypes.h"

namespace GPathText
{
constexpr char kSeparator = '/';
// The separator as a text; constant-initialised, so safe in static initialisers.
constexpr char kSeparatorText[] = {kSeparator, '\0'};

// True when the text is empty or does not begin with the separator.
bool IsPartialPath(const std::string& strPath);

// True for a non-empty text beginning with the separator; then trailing
// separators are removed in place (a text of separators only becomes "/").
bool MakeValidFullPath(std::string& strPath);

// Expands a leading "~" or "~user"; every other byte stays as it is, UTF-8
// or not. Always 0.
TUInt32 ExpandPath(std::string& strPath);

// The working folder; "" (logged) when it cannot be read.
std::string GetCWD();
}  // namespace GPathText
