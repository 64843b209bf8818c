#include "GFakeSessionEnvelope.h"

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <ctime>
#include <cctype>
#include <map>
#include <sstream>

#include "GDateTime.h"
#include "GFakeFontServerState.h"

const char* const GFakeSessionSigner::kPrefix = "00000000-1111-2222-3333-444444444444";

struct GFakeSessionSigner::SKey
{
    EVP_PKEY* key = nullptr;
    ~SKey() { EVP_PKEY_free(key); }
};

namespace
{
std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::string Digest(const EVP_MD* md, const std::string& data)
{
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(data.data(), data.size(), out, &length, md, nullptr);
    return std::string(reinterpret_cast<const char*>(out), length);
}

// The key and IV both ends derive from the user, product and machine.
void DeriveKey(const std::string& material, std::string& key, std::string& iv)
{
    const std::string hash = Digest(EVP_sha256(), material);
    std::string base = Digest(EVP_md5(), hash);
    for (int pass = 0; pass < 3; ++pass)
    {
        key = Digest(EVP_md5(), base + hash);
        iv = Digest(EVP_md5(), key + hash);
        base = iv;
    }
}

// The JSON value text as the signed text writes it.
std::string SignedValue(const std::string& json)
{
    if (json.empty() || json == "null" || json[0] == '[' || json[0] == '{')
        return std::string();
    if (json[0] == '"')
    {
        // Only plain strings are minted: no escapes to undo.
        return json.substr(1, json.size() - 2);
    }
    if (json == "true" || json == "false")
        return json;
    // The service keeps an integer's low 32 bits, read as signed.
    if (json.find_first_of(".eE") == std::string::npos)
        return std::to_string(static_cast<std::int32_t>(static_cast<std::uint32_t>(std::stoll(json))));
    std::ostringstream stream;
    stream << std::stod(json);
    return stream.str();
}
}  // namespace

GFakeSessionSigner::GFakeSessionSigner() : mKey(new SKey)
{
    mKey->key = EVP_PKEY_Q_keygen(nullptr, nullptr, "RSA", static_cast<size_t>(2048));
}

GFakeSessionSigner::~GFakeSessionSigner() = default;

bool GFakeSessionSigner::IsValid() const
{
    return mKey->key != nullptr;
}

std::string GFakeSessionSigner::Base64(const std::string& bytes)
{
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int length = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(&out[0]),
                                       reinterpret_cast<const unsigned char*>(bytes.data()),
                                       static_cast<int>(bytes.size()));
    out.resize(static_cast<size_t>(length));
    return out;
}

std::string GFakeSessionSigner::GetVerificationKey() const
{
    BIO* bio = BIO_new(BIO_s_mem());
    PEM_write_bio_PUBKEY(bio, mKey->key);
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    const std::string pem(data, static_cast<size_t>(length));
    BIO_free(bio);
    return Base64(pem);
}

std::string GFakeSessionSigner::SignedText(const TFakeSessionMembers& members)
{
    std::map<std::string, std::string> ordered;
    for (const auto& member : members)
        ordered.emplace(member.first, member.second);
    std::string text;
    for (const auto& member : ordered)
    {
        if (member.first == "signature")
            continue;
        if (!text.empty())
            text += "&";
        text += member.first + "=" + SignedValue(member.second);
    }
    return text;
}

std::string GFakeSessionSigner::Sign(const std::string& signedText) const
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    std::string signature(static_cast<size_t>(EVP_PKEY_get_size(mKey->key)), '\0');
    size_t length = signature.size();
    EVP_DigestSignInit(context, nullptr, EVP_sha256(), nullptr, mKey->key);
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(&signature[0]), &length,
                   reinterpret_cast<const unsigned char*>(signedText.data()), signedText.size());
    EVP_MD_CTX_free(context);
    signature.resize(length);
    return Base64(signature);
}

TFakeSessionMembers GFakeSessionSigner::Signed(const TFakeSessionMembers& members) const
{
    TFakeSessionMembers out = members;
    out.emplace_back("signature", JSONString(Sign(SignedText(members))));
    return out;
}

std::string GFakeSessionSigner::ToJSON(const TFakeSessionMembers& members)
{
    std::string json = "{";
    for (const auto& member : members)
    {
        if (json.size() > 1)
            json += ",";
        json += JSONString(member.first) + ":" + member.second;
    }
    return json + "}";
}

std::string GFakeSessionSigner::EnvelopeOf(const std::string& userName, const std::vector<unsigned char>& cipherText)
{
    const std::string bytes(cipherText.begin(), cipherText.end());
    return ToJSON({{"username", JSONString(userName)}, {"data", JSONString(Base64(bytes))}});
}

std::string GFakeSessionSigner::Seal(const std::string& plainText, const std::string& userName,
                                     const std::string& productID, const std::string& machineID)
{
    std::string key, iv;
    DeriveKey(Lower(userName + ":" + productID + ":" + machineID), key, iv);
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    std::vector<unsigned char> cipherText(plainText.size() + EVP_MAX_BLOCK_LENGTH);
    int written = 0, finalWritten = 0;
    EVP_EncryptInit_ex(context, EVP_aes_128_cbc(), nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                       reinterpret_cast<const unsigned char*>(iv.data()));
    EVP_EncryptUpdate(context, cipherText.data(), &written, reinterpret_cast<const unsigned char*>(plainText.data()),
                      static_cast<int>(plainText.size()));
    EVP_EncryptFinal_ex(context, cipherText.data() + written, &finalWritten);
    EVP_CIPHER_CTX_free(context);
    cipherText.resize(static_cast<size_t>(written + finalWritten));
    return EnvelopeOf(userName, cipherText);
}

std::string GFakeSessionSigner::Mint(const TFakeSessionMembers& members, const std::string& userName,
                                     const std::string& productID, const std::string& machineID) const
{
    return Seal(std::string(kPrefix) + ToJSON(Signed(members)), userName, productID, machineID);
}

std::string GFakeSessionSigner::JSONString(const std::string& text)
{
    std::string out = "\"";
    for (char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string GFakeSessionSigner::JSONInteger(std::int64_t value)
{
    return std::to_string(value);
}

TFakeSessionMembers GFakeSessionSigner::SessionMembers(const std::string& userName, const std::string& userUUID,
                                                       const std::string& sessionID, const std::string& sessionLink,
                                                       const std::string& expirationDate,
                                                       const std::string& refreshDate,
                                                       std::int64_t refreshRetryMinutes,
                                                       std::int64_t syncIntervalSeconds)
{
    return {{"username", JSONString(userName)},
            {"userUUID", JSONString(userUUID)},
            {"sessionID", JSONString(sessionID)},
            {"sessionLink", JSONString(sessionLink)},
            {"expirationDate", JSONString(expirationDate)},
            {"refreshDate", JSONString(refreshDate)},
            {"refreshRetryMinutes", JSONInteger(refreshRetryMinutes)},
            {"syncIntervalSeconds", JSONInteger(syncIntervalSeconds)}};
}

std::string GFakeSessionSigner::ISODate(std::int64_t secondsSince1970)
{
    return GDateTime(static_cast<TUInt64>(secondsSince1970)).GetAsISO8601String(true);
}

std::string FakeSessionEnvelope(const SFakeServerState& state, const SFakeServerRequest& request,
                                const std::string& sessionID)
{
    const auto session = state.sessions.find(sessionID);
    const std::string userName = session == state.sessions.end() ? std::string() : session->second;
    const auto uuid = state.accountUUIDs.find(userName);
    const std::int64_t now = static_cast<std::int64_t>(::time(nullptr));
    const SFakeSessionTimes& times = state.sessionTimes;
    const TFakeSessionMembers members = GFakeSessionSigner::SessionMembers(
        userName, uuid == state.accountUUIDs.end() ? std::string() : uuid->second, sessionID,
        state.baseURL + "sessions/" + sessionID, GFakeSessionSigner::ISODate(now + times.expiresIn),
        GFakeSessionSigner::ISODate(now + times.refreshIn), times.refreshRetryMinutes, times.syncIntervalSeconds);
    return state.sessionSigner->Mint(members, userName, request.GetHeader("com-corvanta-productid"),
                                     request.GetHeader("com-corvanta-machineid"));
}
