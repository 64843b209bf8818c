#pragma once

// The adapter's idle pass, run once a second on soffice's main thread under
// the adapter lock: the menus and the panel link once, the start-up checks
// (schema versions, login, libraries) once each, then each turn the font
// refresh the documents asked for and the missing-font check of the front
// document.

#include <cstdint>

namespace TressoryIdleTask
{
// The once-a-second pass on soffice's main thread; the delay it would ask for.
uint32_t RunTask();
}  // namespace TressoryIdleTask
