#pragma once

#include <string>
#include <vector>

// Points HOME, the XDG folders and TMPDIR at a new temporary folder of this
// process, so nothing a test does reaches the real home. Idempotent. When
// the process ends, normally or killed at a time-out, what still runs of
// the sandbox (FmEndProcessesOf) is ended, and then the folder is removed:
// at a normal exit by this process, else by the sandbox's keeper, a process
// of its own that waits for this one to end.
void FmTestSandboxInstall();

// Puts a folder a test made outside the sandbox (for another user to
// enter) in the sandbox's care: however this process ends, the folder's
// processes are ended and then the folder is removed.
void FmTestSandboxTakeFolder(const std::string& folder);

// Points HOME, the XDG folders and TMPDIR at folders below root (made,
// 0700): the layout of the sandbox, also for a second home a test runs a
// process of its own in.
void FmTestUseHomeUnder(const std::string& root);

// The sandbox root ("" before FmTestSandboxInstall).
const std::string& FmTestSandboxRoot();

// A new empty folder inside the sandbox, for one test's files.
std::string FmTestMakeTempFolder(const std::string& prefix = "t");

// The names in a folder (without "." and ".."), sorted; empty when it cannot
// be read. Unlike the system's folder walks it shows sidecars and
// temporaries too.
std::vector<std::string> FmTestFolderNames(const std::string& folder);
// The same, and whether the folder listed is still the one at its path when
// the listing ends. An open folder is read wherever it is: one renamed away
// meanwhile and emptied there lists part of its entries, which says nothing
// of what the path held.
std::vector<std::string> FmTestFolderNames(const std::string& folder, bool& stillInPlace);
