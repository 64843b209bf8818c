#pragma once

// GBeep: the one beep of the GUI's windows (a refused edit, a refused
// drop). It rings QApplication::beep and counts, so that tests can see a
// refusal the offscreen platform cannot sound. GUI thread.

class GBeep
{
public:
    static void Beep();
    // Beeps since the start of the process.
    static unsigned long GetCount();
};
