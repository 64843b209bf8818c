#pragma once

// The library's messages for the user's session log: standard error of the
// host, which a desktop session passes on to its journal. The library has no
// log of its own and its trace lines are discarded.

namespace CPF
{
void SystemLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The line of an exception caught on its way to the host.
void SystemLogException(const char* description);
}  // namespace CPF
