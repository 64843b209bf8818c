#pragma once

// What a test sets before anything starts Qt WebEngine in its process or in
// a program it runs: the engine's sandbox off (tests run as root here, which
// Chromium refuses with it on) and host names resolved to nothing but
// 127.0.0.1, so no page a test loads reaches out.

#include <cstdlib>

inline void UiQtSetWebEngineTestEnvironment()
{
    ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
    // Qt splits the variable like a command line: the quotes keep the rule whole.
    ::setenv("QTWEBENGINE_CHROMIUM_FLAGS", "\"--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1\" --disable-gpu",
             1);
}
