#pragma once

// GSystemBeep: the one beep of refusals that carry no message (a name too
// long, a removal that is not allowed). The toolkit installs the sound
// (QApplication::beep); every beep is counted, so that a test can see a
// refusal that the offscreen platform cannot sound. Any thread.

#include <functional>

class GSystemBeep
{
public:
    static void Beep();
    // Beeps since the start of the process.
    static unsigned long GetCount();
    // Null: count only.
    static void SetSound(std::function<void()> sound);
};
