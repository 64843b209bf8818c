#pragma once

// GFakeSessionSigner: session envelopes as the cloud service mints them, for
// the fake font server and for tests that build (or tamper with) envelopes
// by hand. Its cryptography and signed text are written on OpenSSL alone,
// apart from the agent's own code, so the agent's reader is checked against
// a second implementation (dates are basekit's ISO 8601 text).
//
// A signer holds an RSA key pair made when it is constructed (2048 bits);
// GetVerificationKey gives the Base64 of its public key's PEM, the form the
// agent's setting takes. An envelope is {"username": ..., "data": Base64 of
// AES-128-CBC(prefix + session JSON)}, the key and IV derived from
// lower-case "user:product:machine" (SHA-256, MD5, three MD5 passes of the
// base and the hash). The session JSON carries "signature": RSA PKCS #1
// v1.5 over SHA-256 of the signed text, its other members as "key=value" in
// key byte order joined by "&" (strings raw, integers as their low 32 bits
// signed, booleans as true/false, null as nothing).
//
// A signer is immutable once made; any thread may use it.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// A session's members as (key, JSON text of the value), in the order they
// are written into the JSON object.
typedef std::vector<std::pair<std::string, std::string>> TFakeSessionMembers;

class GFakeSessionSigner
{
public:
    // A prefix of the length the agent skips (a UUID's text).
    static const char* const kPrefix;

    GFakeSessionSigner();
    ~GFakeSessionSigner();
    GFakeSessionSigner(const GFakeSessionSigner&) = delete;
    GFakeSessionSigner& operator=(const GFakeSessionSigner&) = delete;

    bool IsValid() const;
    // Base64 (one line) of the PEM of the public key.
    std::string GetVerificationKey() const;

    // The text the service signs for these members ("signature" skipped).
    static std::string SignedText(const TFakeSessionMembers& members);
    // Base64 of the signature of the text.
    std::string Sign(const std::string& signedText) const;
    // The members with "signature" of their signed text appended.
    TFakeSessionMembers Signed(const TFakeSessionMembers& members) const;
    // The members as one JSON object text.
    static std::string ToJSON(const TFakeSessionMembers& members);

    // The envelope of a plaintext (prefix included) for that user, product
    // and machine.
    static std::string Seal(const std::string& plainText, const std::string& userName, const std::string& productID,
                            const std::string& machineID);
    // The envelope of raw ciphertext bytes (no encryption).
    static std::string EnvelopeOf(const std::string& userName, const std::vector<unsigned char>& cipherText);
    // Signed members, as JSON behind kPrefix, sealed.
    std::string Mint(const TFakeSessionMembers& members, const std::string& userName, const std::string& productID,
                     const std::string& machineID) const;

    // JSON texts of values.
    static std::string JSONString(const std::string& text);
    static std::string JSONInteger(std::int64_t value);

    // The ordinary members of a session (username, userUUID, sessionID,
    // sessionLink, expirationDate, refreshDate, refreshRetryMinutes,
    // syncIntervalSeconds); dates are ISO 8601 texts.
    static TFakeSessionMembers SessionMembers(const std::string& userName, const std::string& userUUID,
                                              const std::string& sessionID, const std::string& sessionLink,
                                              const std::string& expirationDate, const std::string& refreshDate,
                                              std::int64_t refreshRetryMinutes, std::int64_t syncIntervalSeconds);

    // The ISO 8601 text of seconds since 1970 (UTC).
    static std::string ISODate(std::int64_t secondsSince1970);

    // Base64 without line breaks.
    static std::string Base64(const std::string& bytes);

private:
    struct SKey;
    std::unique_ptr<SKey> mKey;
};
