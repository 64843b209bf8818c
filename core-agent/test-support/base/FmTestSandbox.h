#pragma once

#include <string>
#include <vector>

// Points HOME, the XDG folders and TMPDIR at a new temporary folder of this
// process, so nothing a test does reaches the real home. Idempotent; the
// folder is removed when the process exits normally.
void FmTestSandboxInstall();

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
