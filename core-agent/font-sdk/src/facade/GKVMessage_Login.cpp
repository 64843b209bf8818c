/*
 * Builds the login message by writing each argument under its option key. Both constructors set
 * the action through Init and then go through the public setters, so a value given at construction
 * and one set later are stored the same way.
 */
#include "GKVMessage_Login.h"

#include "GOrchidraFacadeConstants.h"

typedef GOrchidraServerFacadeConstants S;

GKVMessage_Login::GKVMessage_Login(const std::string& serverAddress, TUInt16 port, const std::string& userID,
                                   const std::string& password, bool autoLoginNextTime)
{
    Init();
    SetServerAddressAndPort(serverAddress, port);
    SetUserInfo(userID, password);
    SetAutoLoginNextTime(autoLoginNextTime);
}

// Leaves the user, password and auto-login keys unwritten; a caller who needs them calls the
// setters afterwards.
GKVMessage_Login::GKVMessage_Login(const std::string& serverAddress, TUInt16 port)
{
    Init();
    SetServerAddressAndPort(serverAddress, port);
}

void GKVMessage_Login::Init()
{
    SetMessageAction(S::GetMessageActionString_login());
}

void GKVMessage_Login::SetServerAddressAndPort(const std::string& serverAddress, TUInt16 port)
{
    SetMessageDataValue(S::GetOptionsKeyString_serverAddress(), GValue(serverAddress));
    // Widened so that the value is stored as a TUInt32.
    SetMessageDataValue(S::GetOptionsKeyString_portNumber(), GValue(static_cast<TUInt32>(port)));
}

void GKVMessage_Login::SetUserInfo(const std::string& userID, const std::string& password)
{
    SetMessageDataValue(S::GetOptionsKeyString_userId(), GValue(userID));
    SetMessageDataValue(S::GetOptionsKeyString_password(), GValue(password));
}

void GKVMessage_Login::SetAutoLoginNextTime(bool autoLoginNextTime)
{
    SetMessageDataValue(S::GetOptionsKeyString_autoLoginNextTime(), GValue(autoLoginNextTime));
}
