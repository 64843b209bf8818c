#pragma once

// GSecretNames: the one rule for which names of keys, settings and fields
// carry secrets (passwords, tokens, keys, sessions, cookies, credentials).
// Their values never reach a log line or an IPC trace, and never leave the
// machine in a vault archive. Static, no state: any thread may call.

#include <string>

class GSecretNames
{
public:
    GSecretNames() = delete;

    // True when the name, in any letter case, holds a secret word (password,
    // passwd, secret, token, credential, apikey, privatekey, session, auth,
    // cookie) or ends in the word "key" ("api_key", "license.key", "Key").
    static bool IsSecretName(const std::string& strName);
};
