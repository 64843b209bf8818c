#pragma once

// GBroadcastHelpers: every message the agent's managers and engines send to
// clients outside a reply. Notifications (activation changes of fonts, static
// sets and family groups, replication events, the server logout, the switches
// around bulk changes and of Google web fonts) go through the agent's
// notification manager to every client registered for their name; task
// progress and task errors go only to the client of the task that the calling
// thread runs.
//
// The operations that start from set or family-group ids post one record per
// existing row, each id once, in the order the ids were first given; ids
// without a row are left out, and nothing is posted when no id has one.
//
// No state, no instances, no locks of its own: any thread may call anything.
// A task-thread operation called off a task thread does nothing (and
// CheckTaskThreadStopping returns 0). A failure to post undoes nothing the
// caller did. Failures are logged with the check macro under the identifier
// of their family: "Orchidra Server" (getting the connection), "Font
// Activator" (activation family), "Task Handler" (current task, Debug),
// "ReplicationManager" (replication events, web-font switch, Warning) and
// "TressoryServerFacade".

#include <string>
#include <vector>

#include "GFontActivationTableDef.h"
#include "GOrchidraServerFacade.h"
#include "GTypes.h"

class GTaskThread;

class GBroadcastHelpers
{
public:
    typedef GOrchidraServerFacade::EReplicationMode EReplicationMode;

    // The web-font catalogue and font-server replications, as the agent
    // names them in replication events.
    static constexpr EReplicationMode kReplicationMode_WebFonts = static_cast<EReplicationMode>(5);
    static constexpr EReplicationMode kReplicationMode_FontServer = static_cast<EReplicationMode>(6);

    // kInvalidParam (nothing posted) when the lists differ in length; two
    // empty lists post nothing.
    static TUInt32 BroadcastActivationChange(const std::vector<TUInt32>& fontIDs,
                                             const std::vector<EActivationMode>& modes);
    // The static sets holding any of the fonts, then their ancestors in
    // ascending id order.
    static TUInt32 BroadcastStaticSetsActivationChange(const std::vector<TUInt32>& fontIDs);
    static TUInt32 BroadcastStaticSetsActivationChangeFromSetIds(const std::vector<TUInt32>& setIDs);
    static TUInt32 BroadcastFamilyGroupsActivationChange(const std::vector<TUInt32>& fontIDs);
    static TUInt32 BroadcastFamilyGroupsActivationChangeFromFamilyGroupIDs(
        const std::vector<TUInt32>& familyGroupIDs);
    // Progress of activating font `index` of `total` on the given task
    // thread; kNullPointer without one.
    static TUInt32 FontActivationChangeProgress(TUInt32 fontID, EActivationMode mode, GTaskThread* taskThread,
                                                TUInt32 total, TUInt32 index);

    // The calling thread's task.
    static void ReportTaskThreadSetCreated(TUInt32 setID);
    // Indeterminate when maximum is 0; "data" only when dataKey is not empty.
    static void ReportTaskThreadProgress(const std::string& title, const std::string& message, TUInt32 value,
                                         TUInt32 maximum, TUInt32 dataValue = 0, const std::string& dataKey = "");
    // Keys left empty are left out of the error's data.
    static void NotifyTaskThreadError(TUInt32 errorCode, const std::string& description, TUInt32 firstValue = 0,
                                      const std::string& firstKey = "", TUInt32 secondValue = 0,
                                      const std::string& secondKey = "");
    // The same for the task of taskThread, from any thread; nothing without
    // a thread. The post's code.
    static TUInt32 NotifyTaskError(GTaskThread* taskThread, TUInt32 errorCode, const std::string& description,
                                   TUInt32 firstValue, const std::string& firstKey, TUInt32 secondValue = 0,
                                   const std::string& secondKey = "");
    // CoreErrorCodes::kStopped (logged at Debug) once the task was asked to
    // stop, else 0.
    static TUInt32 CheckTaskThreadStopping();

    static void PostReplicationProgressNotification(EReplicationMode mode, TUInt32 replicationID,
                                                    const std::string& message, TUInt32 step, TUInt32 numSteps);
    static void PostReplicationStoppedNotification(EReplicationMode mode, TUInt32 replicationID, TUInt32 error);
    static void PostLibraryReplicationProgressNotification(EReplicationMode mode, TUInt32 replicationID,
                                                           bool started, TUInt32 libraryID);

    // reason: the code that names why the session ended.
    static TUInt32 BroadcastTressoryLogout(TUInt32 reason);
    // Always 0; a failure is only logged.
    static TUInt32 BroadcastGoogleWebFontsEnabled(bool enabled);

    // Bracket a bulk change of the library, so clients may set aside the
    // data-change notifications in between.
    static TUInt32 PostIgnoreDataChangeNotifications();
    static TUInt32 PostResumeDataChangeNotifications();
    static TUInt32 PostDisableGoogleFontsStartedNotifications();
    static TUInt32 PostDisableGoogleFontsFinishedNotifications();
    // Logs the message at Info under the identifier and posts the
    // notification with an empty tree.
    static TUInt32 PostNotification(const std::string& name, const std::string& logMessage,
                                    const std::string& logIdentifier);

private:
    GBroadcastHelpers() = delete;
};
