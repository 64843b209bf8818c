#pragma once

// GTressorySessionTaskHandler: the session refresh task "TressorySession".
// Registered at start-up in standalone mode when a cloud service is
// configured, it runs at once and then every kTaskRefresh seconds. Each run
// asks the session manager whether a user is logged in; when so and the
// session's refresh date has passed (or nothing was refreshed yet) it
// refreshes the session with the server. A refresh the server cannot serve
// now (connection, 5xx, 503) moves the next attempt out by the session's
// retry minutes; one that ends the session (the envelope no longer opens,
// expired, deleted, not found, the client too old) logs out and posts
// "tressoryserver-logout" with that code; any other failure is logged and
// tried again at the next run. A run that finds nobody logged in after a
// login was seen logs out with kSessionDeleted; otherwise it posts the
// logout notification with the reason 0, every run, so that a client
// waiting for a login keeps being told.
//
// The handler's two members are read and written only by its own runs (one
// at a time: the task manager never runs a task twice at once); all session
// state is behind the session manager's lock. Logs go to "Task Handler".

#include <memory>

#include "GDateTime.h"
#include "GTaskHandler.h"

class GTressorySessionTaskHandler : public GTaskHandler
{
public:
    // Seconds between runs.
    static constexpr TUInt64 kTaskRefresh = 60;
    static const std::string& GetTaskIDString();

    GTressorySessionTaskHandler();
    ~GTressorySessionTaskHandler() override;

    // Schedules a new handler now, repeating; kItemAlreadyExists when it is
    // scheduled already.
    static TUInt32 RegisterTasks();

    TUInt32 HandleTask() override;
    // One run (see above).
    virtual TUInt32 RefreshSession();

    // True when the session is due for a refresh with the server.
    bool ShouldRefreshWithServer();
    // Refreshes the session; outReason is the refresh's code, outLogout true
    // when that code ends the session.
    TUInt32 HandleRefresh(TUInt32& outReason, bool& outLogout);
    void Reset();

    bool GetWasLoggedIn() const { return mWasLoggedIn; }
    const GDateTime& GetNextRefreshDate() const { return mNextRefreshDate; }

protected:
    // The clock of ShouldRefreshWithServer (tests move it).
    virtual TUInt64 GetSecondsSince1970();

private:
    TUInt32 LogoutWithReason(TUInt32 reason);

    bool mWasLoggedIn;
    GDateTime mNextRefreshDate;
};
