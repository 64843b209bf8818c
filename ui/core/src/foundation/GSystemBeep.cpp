/*
 * Counts beeps and passes each one to a replaceable callback.
 */
#include "GSystemBeep.h"

#include <atomic>
#include <mutex>

namespace
{
std::atomic<unsigned long> sBeeps{0};
std::mutex sSoundLock;
std::function<void()> sSound;
}  // namespace

void GSystemBeep::Beep()
{
    ++sBeeps;
    std::function<void()> sound;
    {
        std::lock_guard<std::mutex> guard(sSoundLock);
        sound = sSound;
    }
    // Called with the lock released, so the callback may itself use SetSound; with none set, only
    // the count rises.
    if (sound)
        sound();
}

unsigned long GSystemBeep::GetCount()
{
    return sBeeps.load();
}

void GSystemBeep::SetSound(std::function<void()> sound)
{
    std::lock_guard<std::mutex> guard(sSoundLock);
    sSound = std::move(sound);
}
