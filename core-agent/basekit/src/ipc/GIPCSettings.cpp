/*
 * Keeps one process-wide settings record, copied in and out under a mutex.
 */
#include "GIPCSettings.h"

#include <mutex>

namespace {

std::mutex& SettingsLock()
{
    // Built on first use, even during static initialization.
    static std::mutex sLock;
    return sLock;
}

SIPCSettings& CurrentSettings()
{
    static SIPCSettings sSettings;
    return sSettings;
}

} // namespace

SIPCSettings GIPCSettings::Get()
{
    std::lock_guard<std::mutex> guard(SettingsLock());
    // The result is copied before guard unlocks.
    return CurrentSettings();
}

void GIPCSettings::Set(const SIPCSettings& settings)
{
    std::lock_guard<std::mutex> guard(SettingsLock());
    CurrentSettings() = settings;
}
