#pragma once

// The handlers of the activation requests: "activateFonts",
// "deactivateFonts" and "refreshActivatedFonts". Each request runs on a task
// thread with a handler clone of its own and a fresh activation manager;
// requests of several clients are serialised by the activation lock, not by
// the handlers. Activation and deactivation wait for the start-up sequence
// and for a running shutdown (the start-up/shutdown lock, taken first).
// Each sends exactly one reply.

#include <map>
#include <string>
#include <vector>

#include "GFontActivationManager.h"
#include "GKVMessageHandler.h"
#include "GTaskHandler.h"
#include "GTypes.h"

class GTaskThread;

class GKVMessageHandler_ActivateFonts : public GKVMessageHandlerImpl<GKVMessageHandler_ActivateFonts>
{
public:
    TUInt32 HandleMessage(const GKVMessage& msg) override;

protected:
    virtual GTaskThread* GetCurrentTaskThread();
    // A manager that does not lock yet; the caller owns it.
    virtual GFontActivationManager* GetActivationManager();
};

class GKVMessageHandler_DeactivateFonts : public GKVMessageHandlerImpl<GKVMessageHandler_DeactivateFonts>
{
public:
    TUInt32 HandleMessage(const GKVMessage& msg) override;
    // Deactivates the faces (with the other faces of their files); sets the
    // flag when the task was asked to stop.
    virtual TUInt32 DeactivateFonts(const std::vector<TUInt32>& vFontIDs, bool& bTaskInterrupted);

private:
    struct SDeactivation;

    // The task error of one face.
    TUInt32 PostErrorNotification(TUInt32 errorCode, TUInt32 fontID);
    // The phases of DeactivateFonts, in their order: the active faces to
    // take out, recorded inactive, taken out of the OS one by one; the last
    // records what the OS step did and gives the faces left their state back.
    TUInt32 FindActiveFaces(SDeactivation& run);
    TUInt32 RecordFacesInactive(SDeactivation& run);
    TUInt32 DeactivateInOS(SDeactivation& run, bool& bTaskInterrupted);
    TUInt32 FinishDeactivation(SDeactivation& run, TUInt32 result);

    GTaskThread* m_pTaskThread = nullptr;
    TUInt32 m_nNumFontArgs = 0;
    TUInt32 m_nCurrentIndex = 0;
    bool m_bBroadcastProgress = true;
};

// Schedules the refresh; the reply says only whether it was scheduled.
FM_MESSAGE_HANDLER(GKVMessageHandler_RefreshActivatedFonts)

// The one-shot task "RefreshFontsTask": the refresh of the active-font list.
// A request while it is scheduled or running is remembered and runs it once
// more after it ends.
class GRefreshFontsTaskHandler : public GTaskHandler
{
public:
    GRefreshFontsTaskHandler();
    TUInt32 HandleTask() override;

    static TUInt32 ExecuteNow();
    static TUInt32 StopTask();
    // Whether a request arrived while a refresh was scheduled or running (tests).
    static bool IsRefreshAgainPending();
};
