// The session envelope: key derivation, decryption, the signed text and its
// verification (see GTressoryAccountSessionManager.h). Nothing here logs a
// text, a key or a digest: failure lines carry the expression and the code.

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <sstream>

#include "CoreErrorCodes.h"
#include "GCheck.h"
#include "GChecksum.h"
#include "GJSONUtils.h"
#include "GMIMEEncoding.h"
#include "GOrchidraConfig.h"
#include "GStringUtils.h"
#include "GTressoryAccountSessionManager.h"
#include "GTressoryLoginSession.h"

namespace
{
const char* const kLogId = "TressorySessionManager";
const char* const kJSONLogId = "Miscellaneous";
constexpr GLogger::LoggingLevel kError = GLogger::kLoggingLevel_Error;

const char* const kUsernameKey = "username";
const char* const kDataKey = "data";
const char* const kSignatureKey = "signature";
const char* const kKeyMaterialSeparator = ":";
constexpr size_t kAesKeyLength = 16;

struct SCipherContextFree
{
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
struct SDigestContextFree
{
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
struct SKeyFree
{
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct SBioFree
{
    void operator()(BIO* bio) const { BIO_free(bio); }
};

// A failed OpenSSL call leaves its reasons in the thread's error queue,
// where a later TLS call on this thread would find them and misreport.
class GScopedOpenSSLErrorClear
{
public:
    ~GScopedOpenSSLErrorClear() { ERR_clear_error(); }
};

// The signed text writes integers as signed 32-bit numbers; a value outside
// that range would sign like another, so it makes the session unusable.
bool FitsSigned32(double value)
{
    return value >= static_cast<double>(std::numeric_limits<std::int32_t>::min()) &&
           value <= static_cast<double>(std::numeric_limits<std::int32_t>::max());
}

// One member's value as the server signed it; kDecryptionFailed for a
// number the text cannot hold exactly enough.
TUInt32 AppendSignedValue(const GJSONUtils::Node& value, std::string& signedText)
{
    if (value.is_bool())
    {
        signedText += value.to_bool() ? "true" : "false";
        return CoreErrorCodes::kSuccess;
    }
    if (value.is_string())
    {
        signedText += value.to_string();
        return CoreErrorCodes::kSuccess;
    }
    if (value.is_int())
    {
        const std::int64_t number = value.to_int64();
        CHK_COND(kError, kLogId, !FitsSigned32(static_cast<double>(number)),
                 GTressorySessionManager::kDecryptionFailed);
        signedText += std::to_string(static_cast<std::int32_t>(number));
        return CoreErrorCodes::kSuccess;
    }
    if (value.is_double())
    {
        const double number = value.to_double();
        // An integer too long for 64 bits reads as a double: still an integer.
        CHK_COND(kError, kLogId, std::trunc(number) == number && !FitsSigned32(number),
                 GTressorySessionManager::kDecryptionFailed);
        std::ostringstream stream;
        stream << number;
        signedText += stream.str();
        return CoreErrorCodes::kSuccess;
    }
    // Null, arrays and objects contribute nothing; a number no reader can
    // take is refused rather than signed as nothing.
    CHK_COND(kError, kLogId, !value.is_null() && !value.is_array() && !value.is_object(),
             GTressorySessionManager::kDecryptionFailed);
    return CoreErrorCodes::kSuccess;
}
}  // namespace

TUInt32 GTressoryAccountSessionManager::ParseSession(const std::string& sessionText, GTressoryLoginSession& session)
{
    session.Clear();
    CHK_COND(kError, kLogId, sessionText.empty(), CoreErrorCodes::kInvalidParam);
    GJSONUtils::Parser parser;
    GJSONUtils::Node envelope;
    CHK_ERR(kError, kLogId, GJSONUtils::Parse(parser, sessionText, envelope));
    CHK_COND(kError, kJSONLogId, !envelope.is_object(), CoreErrorCodes::kError);

    std::string machineID;
    CHK_ERR(kError, kLogId, GetMachineID(machineID));
    std::string productID;
    CHK_ERR(kError, kLogId, GetProductID(productID));
    std::string userName;
    CHK_ERR(kError, kLogId, GJSONUtils::GetValueForKey(envelope, kUsernameKey, userName));
    const std::string keyMaterial = GStringUtils::OSToLowerCase(userName + kKeyMaterialSeparator + productID +
                                                                kKeyMaterialSeparator + machineID);
    TBytes key;
    TBytes iv;
    CHK_ERR(kError, kLogId, GenerateKey(keyMaterial, key, iv));

    std::string payload;
    CHK_ERR(kError, kLogId, GJSONUtils::GetValueForKey(envelope, kDataKey, payload));
    TBytes cipherText;
    // Text without Base64 characters decodes to nothing, which Decrypt refuses.
    (void)GMIMEEncoding::Base64Decode(payload, cipherText);
    std::string plainText;
    CHK_ERR(kError, kLogId, Decrypt(cipherText, key, iv, plainText));
    CHK_COND(kError, kLogId, plainText.size() < kUuidLength, kDecryptionFailed);
    const std::string sessionJSON = plainText.substr(kUuidLength);

    std::string signedText;
    TBytes signature;
    CHK_ERR(kError, kLogId, GetVerificationComponents(sessionJSON, signedText, signature));
    CHK_ERR(kError, kLogId, Verify(signedText, signature));
    CHK_ERR(kError, kLogId, session.FromJSON(sessionJSON));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryAccountSessionManager::GenerateKey(const std::string& keyMaterial, TBytes& key, TBytes& iv)
{
    const TBytes material = GStringUtils::StringToUByteVector(keyMaterial);
    TBytes hash;
    CHK_ERR(kError, kLogId, GetSHA256(material, hash));
    TBytes base;
    CHK_ERR(kError, kLogId, GetMD5(hash, base));
    TBytes nextKey;
    TBytes nextIV;
    for (int pass = 0; pass < kKeyDerivationPasses; ++pass)
    {
        CHK_ERR(kError, kLogId, GetNextGeneration(base, hash, nextKey));
        CHK_ERR(kError, kLogId, GetNextGeneration(nextKey, hash, nextIV));
        base = nextIV;
    }
    key = nextKey;
    iv = nextIV;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryAccountSessionManager::GetNextGeneration(const TBytes& first, const TBytes& second, TBytes& out)
{
    TBytes joined(first);
    joined.insert(joined.end(), second.begin(), second.end());
    CHK_ERR(kError, kLogId, GetMD5(joined, out));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryAccountSessionManager::GetSHA256(const TBytes& data, TBytes& out)
{
    CHK_ERR(kError, kLogId, GChecksumUtils::GetSHA256(data, out));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryAccountSessionManager::GetMD5(const TBytes& data, TBytes& out)
{
    CHK_ERR(kError, kLogId, GChecksumUtils::GetMD5(data, out));
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryAccountSessionManager::Decrypt(const TBytes& cipherText, const TBytes& key, const TBytes& iv,
                                                std::string& plainText)
{
    CHK_COND(kError, kLogId, cipherText.size() > kMaxPlaintextLength, CoreErrorCodes::kIndexOutOfRange);
    CHK_COND(kError, kLogId, key.size() != kAesKeyLength || iv.size() != kAesKeyLength, kDecryptionFailed);
    GScopedOpenSSLErrorClear clearErrors;
    std::unique_ptr<EVP_CIPHER_CTX, SCipherContextFree> context(EVP_CIPHER_CTX_new());
    CHK_NULL(kError, kLogId, context.get(), kDecryptionFailed);
    CHK_COND(kError, kLogId,
             EVP_DecryptInit_ex(context.get(), EVP_aes_128_cbc(), nullptr, key.data(), iv.data()) != 1,
             kDecryptionFailed);
    // Room for the update's output and the final block behind it.
    std::vector<unsigned char> buffer(kMaxPlaintextLength + EVP_MAX_BLOCK_LENGTH, 0);
    int written = 0;
    CHK_COND(kError, kLogId,
             EVP_DecryptUpdate(context.get(), buffer.data(), &written, cipherText.data(),
                               static_cast<int>(cipherText.size())) != 1,
             kDecryptionFailed);
    int finalWritten = 0;
    CHK_COND(kError, kLogId, EVP_DecryptFinal_ex(context.get(), buffer.data() + written, &finalWritten) != 1,
             kDecryptionFailed);
    const size_t length = static_cast<size_t>(written) + static_cast<size_t>(finalWritten);
    CHK_COND(kError, kLogId, length >= kMaxPlaintextLength, CoreErrorCodes::kIndexOutOfRange);
    buffer[length] = 0;
    const char* text = reinterpret_cast<const char*>(buffer.data());
    plainText.assign(text, ::strnlen(text, length));
    OPENSSL_cleanse(buffer.data(), buffer.size());
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryAccountSessionManager::GetVerificationComponents(const std::string& sessionJSON,
                                                                  std::string& signedText, TBytes& signature)
{
    GJSONUtils::Parser parser;
    GJSONUtils::Node root;
    // Opened with another machine's key, about one envelope in 256 still
    // ends in valid padding; its plaintext is then no JSON text. It did not
    // decrypt all the same, and a stored envelope of another machine must
    // read as nobody logged in here, not as a failure.
    CHK_COND(kError, kLogId, GJSONUtils::Parse(parser, sessionJSON, root) != CoreErrorCodes::kSuccess,
             kDecryptionFailed);
    CHK_COND(kError, kJSONLogId, !root.is_object(), CoreErrorCodes::kError);

    std::string text;
    // to_map orders the members by key, byte for byte.
    for (const auto& member : root.to_map())
    {
        if (member.first == kSignatureKey)
            continue;
        if (!text.empty())
            text += "&";
        text += member.first;
        text += "=";
        CHK_ERR(kError, kLogId, AppendSignedValue(member.second, text));
    }
    std::string signatureText;
    CHK_ERR(kError, kLogId, GJSONUtils::GetValueForKey(root, kSignatureKey, signatureText));
    TBytes signatureBytes;
    (void)GMIMEEncoding::Base64Decode(signatureText, signatureBytes);
    signedText = text;
    signature = signatureBytes;
    return CoreErrorCodes::kSuccess;
}

TUInt32 GTressoryAccountSessionManager::Verify(const std::string& signedText, const TBytes& signature)
{
    std::string keyText;
    CHK_ERR(kError, kLogId, GOrchidraConfig::GetSessionVerificationKey(keyText));
    std::string pem;
    (void)GMIMEEncoding::Base64Decode(keyText, pem);
    CHK_COND(kError, kLogId, pem.empty(), CoreErrorCodes::kIndexOutOfRange);

    GScopedOpenSSLErrorClear clearErrors;
    std::unique_ptr<BIO, SBioFree> bio(BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size())));
    CHK_NULL(kError, kLogId, bio.get(), CoreErrorCodes::kNullPointer);
    std::unique_ptr<EVP_PKEY, SKeyFree> publicKey(PEM_read_bio_PUBKEY(bio.get(), nullptr, nullptr, nullptr));
    CHK_NULL(kError, kLogId, publicKey.get(), CoreErrorCodes::kNullPointer);
    // The service signs with RSA; a key of any other kind is a wrong setting.
    CHK_COND(kError, kLogId, EVP_PKEY_get_base_id(publicKey.get()) != EVP_PKEY_RSA, kDecryptionFailed);

    std::unique_ptr<EVP_MD_CTX, SDigestContextFree> context(EVP_MD_CTX_new());
    CHK_NULL(kError, kLogId, context.get(), CoreErrorCodes::kNullPointer);
    CHK_COND(kError, kLogId,
             EVP_DigestVerifyInit(context.get(), nullptr, EVP_sha256(), nullptr, publicKey.get()) != 1,
             kDecryptionFailed);
    CHK_COND(kError, kLogId, EVP_DigestVerifyUpdate(context.get(), signedText.data(), signedText.size()) != 1,
             kDecryptionFailed);
    CHK_COND(kError, kLogId,
             EVP_DigestVerifyFinal(context.get(), signature.data(), signature.size()) != 1, kDecryptionFailed);
    return CoreErrorCodes::kSuccess;
}
