#pragma once

#include <string>

// Points HOME, the XDG folders and TMPDIR at a new temporary folder of this
// process, so nothing a test does reaches the real home. Idempotent; the
// folder is removed when the process exits normally.
void FmTestSandboxInstall();

// The sandbox root ("" before FmTestSandboxInstall).
const std::string& FmTestSandboxRoot();

// A new empty folder inside the sandbox, for one test's files.
std::string FmTestMakeTempFolder(const std::string& prefix = "t");
