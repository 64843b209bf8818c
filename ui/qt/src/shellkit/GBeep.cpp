#include "GBeep.h"

#include <QApplication>

#include "GSystemBeep.h"

// One beep and one count for the whole GUI: the panes below the toolkit ring
// GSystemBeep, which the toolkit's sound is given to here.
void GBeep::Beep()
{
    static const bool sSoundInstalled = []
    {
        GSystemBeep::SetSound([] { QApplication::beep(); });
        return true;
    }();
    (void)sSoundInstalled;
    GSystemBeep::Beep();
}

unsigned long GBeep::GetCount()
{
    return GSystemBeep::GetCount();
}
