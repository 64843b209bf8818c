#pragma once

// GOrchidraFacade: a client's way to the background agent and the rest of
// the library. A facade owns one agent link (made on first need and kept:
// once the agent has gone, a client makes a new facade, or drops the dead
// link, to reach a restarted one) and its sub-facades, which refer back to it weakly. Any number of
// facades may live at a time; CreateInstance keeps each in the list of live
// facades until DeleteInstance. Any thread may call. Lock order: the
// handler list before the agent link. Failures log under "OrchidraFacade".
//
// The vault operations are static and need no facade: the library's
// start-up uses them before any facade exists.

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GMutex.h"
#include "GOrchidraConfig.h"
#include "GTaskProxy.h"
#include "GTypes.h"

class GAgentIF;
class GFileSystemSpec;
class GFontManagerFacade;
class GKVMessage;
class GOrchidraDataFacade;
class GOrchidraNotificationHandler;
class GOrchidraServerFacade;
class GTressoryServerFacade;

class GOrchidraFacade
{
public:
    static const TUInt32 kPingTimeoutMS = 15000;

    // Instances. CreateInstance replaces what facade held; the raw forms are
    // for callers that keep no shared pointer (the live list then holds the
    // only reference, and DeleteInstanceRaw destroys the facade).
    static TUInt32 CreateInstance(boost::shared_ptr<GOrchidraFacade>& facade);
    static TUInt32 CreateInstanceRaw(GOrchidraFacade*& facade);
    static TUInt32 DeleteInstance(boost::shared_ptr<GOrchidraFacade>& facade);
    static TUInt32 DeleteInstanceRaw(GOrchidraFacade* facade);
    // Per thread: a thread that used the library closes its connections.
    static TUInt32 InitThreadInstance();
    static TUInt32 DestroyThreadInstance();

    virtual ~GOrchidraFacade();

    // The facade's agent link, made with retries on first need.
    virtual TUInt32 GetAgentIF(boost::shared_ptr<GAgentIF>& agentIF, TUInt32 nPingTimeout = kPingTimeoutMS);
    // Forgets the link once it has shut down, so that the next need connects
    // to the agent running then; a live link stays.
    TUInt32 DropShutDownAgentIF();
    virtual TUInt32 UnregisterAllNotificationsWithAgent();
    // The transport's code, else the reply's "TModuleErrorCode"; the reply
    // stays readable either way.
    virtual TUInt32 SendAgentMessage(GKVMessage& kvMsg, GKVMessage& kvReply);
    // What the agent said in words ("msg.fault", such as "no set with id 9")
    // of the last reply to SendAgentMessage on this thread that failed; empty
    // after one that succeeded or said nothing. For callers that only see the
    // code of a call built on it.
    static std::string GetLastAgentFault();
    // The same, only when that reply's code is code: the words belong to the
    // failure being reported, not to an earlier one the caller got past.
    static std::string GetLastAgentFault(TUInt32 code);
    // Forgets it, so a failure found before any request is sent is not told
    // in the words of an earlier one.
    static void ClearLastAgentFault();
    // The code of the sending; the task reports through the proxy chain.
    virtual TUInt32 SendAgentTaskMessage(GKVMessage& kvMsg, const GTaskProxy::TProxyPtr& taskProxy);
    // With deathWatch, also waits (a little over a minute at most) until the
    // agent that this user's pid file names runs no more.
    TUInt32 ShutdownAgent(bool changingVault, bool deathWatch);

    TUInt32 GetDataFacade(boost::shared_ptr<GOrchidraDataFacade>& facade);
    TUInt32 GetFontManagerFacade(boost::shared_ptr<GFontManagerFacade>& facade);
    TUInt32 GetServerFacade(boost::shared_ptr<GOrchidraServerFacade>& facade);
    TUInt32 GetTressoryServerFacade(boost::shared_ptr<GTressoryServerFacade>& facade);

    // A handler is registered through one facade at most once; the facade
    // keeps it alive while registered. A shut-down link counts as
    // unregistered.
    TUInt32 RegisterForNotifications(const boost::shared_ptr<GOrchidraNotificationHandler>& handler);
    TUInt32 UnregisterForNotifications(const boost::shared_ptr<GOrchidraNotificationHandler>& handler);
    // Tells every registered handler, on the caller's thread.
    TUInt32 NotifyDesignActivationFailedComplianceCheck(TUInt32 fontID);

    // The version stored in the open database, the one this library was
    // built for, and the one the running agent was built for.
    TUInt32 GetDatabaseSchemaVersion(TUInt32& version);
    static void GetSDKDatabaseSchemaVersion(TUInt32& version);
    TUInt32 GetAgentDatabaseSchemaVersion(TUInt32& version);

    // Forwarders to the configuration and the crash-report upload.
    static TUInt32 LaunchCoreAgentProcess(const std::vector<std::string>& args);
    static TUInt32 GetIsCoreAgentProcessRunning(bool& isRunning);
    static TUInt32 WriteCoreAgentAutoLaunchConfigFile(GOrchidraConfig::EProductMode mode,
                                                      const GFileSystemSpec& agentPath);
    static TUInt32 GetProductMode(GOrchidraConfig::EProductMode& mode);
    static std::string GetLustrelleBaseURL();
    static TUInt32 SendCrashReport(const std::string& crashReportPath, const std::string& appName,
                                   const std::string& appToken);

    // Nothing in the process holds the vault's database open afterwards.
    static TUInt32 CloseFontVault();
    // The vault folder of the current product mode.
    static TUInt32 GetFontVaultPath(GFileSystemSpec& vaultFolder);
    // The vault folder extension of the current product mode.
    static std::string GetFontVaultPathExtension();
    // True when the folder holds the mode's database, it opens and (unless
    // skipped) has this build's schema version; the reason for false is logged.
    static bool IsValidFontVaultAtPath(const GFileSystemSpec& vaultFolder, bool skipSchemaVersionCheck = false);
    // Makes the folder the user's vault (standalone mode only).
    static TUInt32 SelectFontVault(const GFileSystemSpec& vaultFolder);
    // A new vault with an empty database at the folder, replacing a file or an
    // old vault there; any other non-empty folder is refused.
    static TUInt32 CreateFontVault(const GFileSystemSpec& vaultFolder);

protected:
    GOrchidraFacade();

private:
    GOrchidraFacade(const GOrchidraFacade&) = delete;
    GOrchidraFacade& operator=(const GOrchidraFacade&) = delete;

    boost::shared_ptr<GOrchidraDataFacade> m_spDataFacade;
    boost::shared_ptr<GFontManagerFacade> m_spFontManagerFacade;
    boost::shared_ptr<GOrchidraServerFacade> m_spServerFacade;
    boost::shared_ptr<GTressoryServerFacade> m_spTressoryServerFacade;
    boost::shared_ptr<GAgentIF> m_agentIF;
    GMutex mAgentIFLock;
    GMutex mNotificationHandlersLock;
    std::vector<boost::shared_ptr<GOrchidraNotificationHandler>> m_notificationHandlers;
};
