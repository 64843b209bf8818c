#include "GBeep.h"

#include <atomic>

#include <QApplication>

namespace
{
std::atomic<unsigned long> sBeeps{0};
}

void GBeep::Beep()
{
    ++sBeeps;
    QApplication::beep();
}

unsigned long GBeep::GetCount()
{
    return sBeeps.load();
}
