#pragma once

// Keeps the asset manager's recycler off while a sequence changes which
// files the fonts need; Enable (or the end of the scope) turns it on again.

#include "GCheck.h"
#include "GOrchidraAssetManager.h"

class GScopedAssetManagerDisabler
{
public:
    explicit GScopedAssetManagerDisabler(bool bDisableNow)
    {
        if (bDisableNow)
            Disable();
    }
    ~GScopedAssetManagerDisabler() { (void)Enable(); }

    TUInt32 Disable()
    {
        if (mDisabled)
            return 0;
        CHK_ERR(GLogger::kLoggingLevel_Error, "StartupShutdown", GOrchidraAssetManager::GetSharedInstance().Disable());
        mDisabled = true;
        return 0;
    }
    TUInt32 Enable()
    {
        if (!mDisabled)
            return 0;
        mDisabled = false;
        CHK_ERR(GLogger::kLoggingLevel_Error, "StartupShutdown", GOrchidraAssetManager::GetSharedInstance().Enable());
        return 0;
    }

private:
    bool mDisabled = false;
};
