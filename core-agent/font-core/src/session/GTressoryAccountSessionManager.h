#pragma once

// GTressoryAccountSessionManager: the login session of the user's account at
// the cloud font-sync service, installed as GTressorySessionManager's shared
// instance when the configuration names a service. It logs in with an
// e-mail address and a password, keeps the server's session envelope in the
// font database ("TressoryServerSession"."sinfo") so that a session survives
// a restart, tells whether a user is logged in, refreshes the session and
// ends it. Every server request goes through the font-server client
// (GFontServerProxy); the first login on a vault makes that account the
// vault's owner ("Settings" "UserUUID"), and a login by any other account is
// refused (kDatabaseSessionMismatch).
//
// The envelope. The server answers a login or a refresh with a JSON object
// {"username", "data"}: "data" is Base64 of AES-128-CBC ciphertext under a
// key and IV derived from "user:product:machine" (lower case; SHA-256, MD5,
// three MD5 passes), so an envelope opens only on the machine and under the
// product that received it. The plaintext is a 36-character prefix and the
// session JSON, which carries an RSA (PKCS #1 v1.5, SHA-256) signature of
// its other members, written "key=value" in key order and joined with "&".
// The verification key is the Base64 of a PEM public key, read from the
// setting GOrchidraConfig::GetSessionVerificationKey: no key is built in, so
// without the setting no session verifies. Only RSA keys are accepted. The
// signed text writes integers as signed 32-bit numbers, so a session whose
// integer members lie outside that range is refused (kDecryptionFailed):
// otherwise two values 2^32 apart would verify alike. Only the envelope is
// ever stored; the decrypted session never reaches the disk or a log, nor
// does the session id or the derived key.
//
// Logged in means: a stored envelope that decrypts, verifies and has not
// expired. GetIsLoggedIn keeps the last record it parsed together with the
// exact envelope text (and the product id and key it was parsed under), so
// asking again costs the database read and the expiry test, not the
// cryptography; the answers are those of a fresh parse. An expired session
// is logged out (at the server too) and "tressoryserver-logout" is posted
// with kSessionExpired. An envelope that does not open here counts as no
// login and stays stored until the next Login or Logout replaces it.
//
// In the client modes GetIsLoggedIn gives the answer of the database's
// logged-in user (GetIsLoggedInWithoutAccount).
//
// Threads: any thread may call. mSessionLock guards mSession only and is
// never held across a server request, a database access or another
// operation that takes it; the parse cache has a lock of its own. Database
// work uses the calling thread's connection. Logs go to
// "TressorySessionManager".

#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "GMutex.h"
#include "GTressoryLoginSession.h"
#include "GTressorySessionManager.h"

class GFontServerProxy;
class GSqliteDatabase;

class GTressoryAccountSessionManager : public GTressorySessionManager
{
public:
    typedef boost::shared_ptr<GSqliteDatabase> TDatabasePtr;
    typedef std::vector<TByte> TBytes;

    // The length of the prefix ahead of the session JSON (a UUID's text).
    static constexpr size_t kUuidLength = 36;
    // The plaintext buffer, its terminating zero included: a session is a
    // few hundred bytes, and a bound keeps a hostile envelope from growing it.
    static constexpr size_t kMaxPlaintextLength = 2048;
    static constexpr int kKeyDerivationPasses = 3;
    // The password a refresh logs in with.
    static const std::string kEmptyPassword;

    GTressoryAccountSessionManager();
    ~GTressoryAccountSessionManager() override;

    TUInt32 Login(const std::string& userName, const std::string& password, std::string& storedUUID,
                  std::string& serverUUID) override;
    // Ends the session at the server, then deletes the stored one whatever
    // the server said; the server's failure is the result.
    TUInt32 Logout() override;
    TUInt32 ForceLogout(const std::string& userName, const std::string& password) override;
    TUInt32 GetIsLoggedIn(bool& bLoggedIn) override;
    TUInt32 GetLoggedInUserName(std::string& userName) override;
    // Logs in again with the session's user name and kEmptyPassword, then
    // lets the client send its usage metrics (a failure there is only logged).
    TUInt32 RefreshSession() override;
    TUInt32 GetSessionRefreshTime(GDateTime& refreshTime) override;
    TUInt32 GetSessionRefreshRetryTime(GDateTime& retryTime) override;
    TUInt32 GetSyncIntervalSeconds(TUInt64& seconds) override;
    TUInt32 GetSessionID(std::string& sessionID, bool forLogout) override;

    // ---- Seams (tests replace the server, the clock and the machine) ----
    // A new envelope: a login at the authentication URL with a password, a
    // refresh at the session's link without one.
    virtual TUInt32 GetServerSession(const std::string& userName, const std::string& password,
                                     std::string& sessionText);
    // Clears mSession and deletes the stored envelope.
    virtual TUInt32 DeleteCachedSession();
    virtual TUInt32 GetDatabase(TDatabasePtr& db);
    virtual GFontServerProxy& GetFontServerProxy();
    virtual TUInt32 GetCurrentDateTime(GDateTime& now);
    // Stores the envelope, then makes the record mSession.
    virtual TUInt32 SetCachedSession(const GTressoryLoginSession& session, const std::string& sessionText);
    // kSessionExpired when the record's expiration date is earlier than now.
    virtual TUInt32 CheckSessionForExpiration(const GTressoryLoginSession& session);
    // Decrypts, verifies and reads an envelope; the record is cleared first
    // and stays cleared (or partly filled) on failure.
    virtual TUInt32 ParseSession(const std::string& sessionText, GTressoryLoginSession& session);
    virtual TUInt32 GetMachineID(std::string& machineID);
    virtual TUInt32 GetProductID(std::string& productID);

    // ---- The stored state ----
    // The stored envelope, parsed; without forLogout also tested for expiry.
    // Takes no lock of mSession and leaves it alone.
    TUInt32 GetCachedSession(GTressoryLoginSession& session, bool forLogout);
    // The vault owner's UUID; kNotFound before the first login.
    TUInt32 GetCachedUser(std::string& userUUID);
    // Writes the owner's UUID the first time only, and the user name always.
    TUInt32 SetCachedUser(const std::string& userUUID, const std::string& userName);
    static TUInt32 GetCachedUserName(std::string& userName);

    // ---- The envelope's steps ----
    TUInt32 GenerateKey(const std::string& keyMaterial, TBytes& key, TBytes& iv);
    // MD5 of first followed by second.
    TUInt32 GetNextGeneration(const TBytes& first, const TBytes& second, TBytes& out);
    static TUInt32 GetSHA256(const TBytes& data, TBytes& out);
    TUInt32 GetMD5(const TBytes& data, TBytes& out);
    // The text up to the first zero byte; kIndexOutOfRange for a ciphertext
    // over kMaxPlaintextLength or a plaintext that fills it.
    TUInt32 Decrypt(const TBytes& cipherText, const TBytes& key, const TBytes& iv, std::string& plainText);
    // The text the server signed and the signature's bytes.
    TUInt32 GetVerificationComponents(const std::string& sessionJSON, std::string& signedText, TBytes& signature);
    // kDecryptionFailed for a signature that does not verify.
    TUInt32 Verify(const std::string& signedText, const TBytes& signature);

private:
    // The parse of the stored envelope, kept while the envelope, the product
    // id and the key stay the same.
    TUInt32 ParseStoredSession(const std::string& sessionText, GTressoryLoginSession& session);

    GTressoryLoginSession mSession;
    GMutex mSessionLock;

    GMutex mParseCacheLock;
    std::string mParsedText;
    std::string mParsedProductID;
    std::string mParsedKey;
    GTressoryLoginSession mParsedSession;
};
