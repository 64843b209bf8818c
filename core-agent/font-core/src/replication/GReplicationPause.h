#pragma once

// GReplicationPause: a pause of replication held for the duration of one
// server change, so that replication never reads the server while the change
// is half done. Take pauses once; once it has succeeded the one Restart
// happens when the object goes, whatever the exit. A failing Restart is
// logged and changes no result. One thread owns an object.

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GFontServerReplicationManager.h"
#include "GLogger.h"

class GReplicationPause
{
public:
    GReplicationPause() = default;
    GReplicationPause(const GReplicationPause&) = delete;
    GReplicationPause& operator=(const GReplicationPause&) = delete;

    // At most once per object; a failure leaves nothing to restart.
    TUInt32 Take()
    {
        GFontServerReplicationManager& replicationManager = GFontServerReplicationManager::GetSharedInstance();
        CHK_ERR(GLogger::kLoggingLevel_Error, kLogId, replicationManager.Pause());
        mTaken = true;
        return CoreErrorCodes::kSuccess;
    }
    ~GReplicationPause()
    {
        if (!mTaken)
            return;
        GFontServerReplicationManager& replicationManager = GFontServerReplicationManager::GetSharedInstance();
        CHK_ERR_LOG(GLogger::kLoggingLevel_Error, kLogId, replicationManager.Restart());
    }

private:
    static constexpr const char* kLogId = "FontServerProxy";
    bool mTaken = false;
};
