#pragma once

// GKVMessage_Login: a login message for a font server given by address and
// port. Its content is its keys; each setter replaces what it set before.

#include <string>

#include "GKVMessage.h"
#include "GTypes.h"

class GKVMessage_Login : public GKVMessage
{
public:
    GKVMessage_Login(const std::string& serverAddress, TUInt16 port, const std::string& userID,
                     const std::string& password, bool autoLoginNextTime);
    GKVMessage_Login(const std::string& serverAddress, TUInt16 port);

    void Init();
    void SetServerAddressAndPort(const std::string& serverAddress, TUInt16 port);
    void SetUserInfo(const std::string& userID, const std::string& password);
    void SetAutoLoginNextTime(bool autoLoginNextTime);
};
