#pragma once

// GTressoryServerFacade: a client's access to the user's account at the
// cloud font-sync service: log in and out, end the account's session by
// force, the login state, the user name and whether the service is
// reachable, sharing a library, the user's permissions on a library, and a
// replication. The facade never talks to the service: each request goes to
// the agent, whose session manager and server client do. The agent reports
// its session manager's failures in that class; the five account requests
// hand them on in this class with the same ordinal. Failures log under
// "TressoryServerFacade". The password travels only in the request; it is
// never logged or kept.

#include <string>

#include "GErrorCodeTable.h"
#include "GOrchidraSubFacade.h"

// The user's rights on one library.
struct SWorkgroupPermissions
{
    bool isReadOnly = false;
    bool canCollect = false;
};

class GTressoryServerFacade : public GOrchidraSubFacade
{
public:
    static constexpr TUInt32 kDecryptionFailed = FM_REGISTERED_ERROR_CODE(GTressoryServerFacade, kDecryptionFailed);
    static constexpr TUInt32 kSignatureInvalid = FM_REGISTERED_ERROR_CODE(GTressoryServerFacade, kSignatureInvalid);
    static constexpr TUInt32 kSignInFailed = FM_REGISTERED_ERROR_CODE(GTressoryServerFacade, kSignInFailed);
    static constexpr TUInt32 kConnectionFailed = FM_REGISTERED_ERROR_CODE(GTressoryServerFacade, kConnectionFailed);
    static constexpr TUInt32 kInternalServerError =
        FM_REGISTERED_ERROR_CODE(GTressoryServerFacade, kInternalServerError);
    static constexpr TUInt32 kUnknownError = FM_REGISTERED_ERROR_CODE(GTressoryServerFacade, kUnknownError);
    static constexpr TUInt32 kSessionExpired = FM_REGISTERED_ERROR_CODE(GTressoryServerFacade, kSessionExpired);
    static constexpr TUInt32 kSessionEncryptionError =
        FM_REGISTERED_ERROR_CODE(GTressoryServerFacade, kSessionEncryptionError);
    static constexpr TUInt32 kSessionDeleted = FM_REGISTERED_ERROR_CODE(GTressoryServerFacade, kSessionDeleted);
    static constexpr TUInt32 kServiceUnavailable =
        FM_REGISTERED_ERROR_CODE(GTressoryServerFacade, kServiceUnavailable);
    static constexpr TUInt32 kIncompatibleClient =
        FM_REGISTERED_ERROR_CODE(GTressoryServerFacade, kIncompatibleClient);

    // Signed 32-bit on the wire; other values the agent reports are passed on.
    enum ELoginState : TSInt32
    {
        kLoginState_loggedIn = 1,
        kLoginState_notLoggedIn = 2
    };

    explicit GTressoryServerFacade(const boost::shared_ptr<GOrchidraFacade>& facade);
    ~GTressoryServerFacade() override;

    // The two UUIDs are read from every reply, also a failed one: on a
    // mismatch of the cached user and the account they tell the two apart.
    virtual TUInt32 LoginTressory(const std::string& userName, const std::string& password,
                                  std::string& storedUUID, std::string& serverUUID);
    virtual TUInt32 Logout();
    virtual TUInt32 ForceLogout(const std::string& userName, const std::string& password);
    // state reads kLoginState_notLoggedIn unless the agent answers.
    virtual TUInt32 GetLoginState(ELoginState& state);
    // userName is emptied first.
    virtual TUInt32 GetLoggedInUserName(std::string& userName);
    // Each returns once the task message is sent; the outcome reaches the proxy.
    virtual TUInt32 ShareWorkgroup(TUInt32 workgroupID, const GTaskProxy::TProxyPtr& taskProxy);
    virtual TUInt32 UnshareWorkgroup(TUInt32 workgroupID, const GTaskProxy::TProxyPtr& taskProxy);
    virtual TUInt32 ReplicateFonts(const GTaskProxy::TProxyPtr& taskProxy, bool isUserInitiated);
    // isOnline reads false unless the agent answers.
    virtual TUInt32 IsOnline(bool& isOnline);
    // permissions is written only from a successful reply.
    virtual TUInt32 GetWorkgroupPermissions(TUInt32 workgroupID, SWorkgroupPermissions& permissions);

    // The user last logged in with this database, read without the agent;
    // kNotFound (not logged) when nobody has.
    static TUInt32 GetCachedLoggedInUser(std::string& userName);

    // A code of the agent's session manager becomes this class's code of the
    // same ordinal; every other code is returned as it is.
    static TUInt32 TranslateError(TUInt32 code);
};
