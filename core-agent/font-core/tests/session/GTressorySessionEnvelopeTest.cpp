// The session envelope as the agent opens it: envelopes minted by the test
// (with the fake service's signer) and every way of changing one, each of
// which must leave the agent without a session.

#include <gtest/gtest.h>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <algorithm>
#include <functional>

#include "CoreErrorCodes.h"
#include "FcSessionTestSupport.h"
#include "GLogCapture.h"

namespace
{
const char* const kMachine = "0123456789abcdef0123456789abcdef";
const char* const kUser = "Ann@Example.com";

typedef GTressoryAccountSessionManager M;

class GTressorySessionEnvelopeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(mSigner.IsValid());
        mManager.machineID = kMachine;
        GOrchidraConfig::SetConfigFileSetting(SessionVerificationKeySetting(), mSigner.GetVerificationKey());
    }
    void TearDown() override { GOrchidraConfig::SetConfigFileSetting(SessionVerificationKeySetting(), ""); }

    static TFakeSessionMembers Members()
    {
        return GFakeSessionSigner::SessionMembers(kUser, "U-ANN", "S3SS10N", "https://127.0.0.1/sessions/S3SS10N",
                                                  "2030-01-02T03:04:05.000", "2029-12-31T00:00:00.000", 5, 900);
    }
    static std::string Product() { return GOrchidraConfig::GetProductID(); }
    std::string Mint(const TFakeSessionMembers& members)
    {
        return mSigner.Mint(members, kUser, Product(), kMachine);
    }
    // The members signed, then changed by `change` (a tampered session).
    std::string MintChanged(const std::function<void(TFakeSessionMembers&)>& change)
    {
        TFakeSessionMembers members = mSigner.Signed(Members());
        change(members);
        return GFakeSessionSigner::Seal(GFakeSessionSigner::kPrefix + GFakeSessionSigner::ToJSON(members), kUser,
                                        Product(), kMachine);
    }
    static void Set(TFakeSessionMembers& members, const std::string& key, const std::string& json)
    {
        for (auto& member : members)
            if (member.first == key)
                member.second = json;
    }
    // A plaintext of exactly `length` bytes: the prefix and a session whose
    // padding member fills the rest.
    std::string PlaintextOfLength(size_t length)
    {
        TFakeSessionMembers members = Members();
        members.emplace_back("padding", GFakeSessionSigner::JSONString(""));
        const size_t base =
            std::string(GFakeSessionSigner::kPrefix).size() + GFakeSessionSigner::ToJSON(mSigner.Signed(members)).size();
        Set(members, "padding", GFakeSessionSigner::JSONString(std::string(length - base, 'p')));
        return GFakeSessionSigner::kPrefix + GFakeSessionSigner::ToJSON(mSigner.Signed(members));
    }

    GFakeSessionSigner mSigner;
    FcAccountSessionManager mManager;
};
}  // namespace

TEST_F(GTressorySessionEnvelopeTest, AMintedEnvelopeOpensIntoItsSession)
{
    GTressoryLoginSession session;
    ASSERT_EQ(0u, mManager.ParseSession(Mint(Members()), session));
    EXPECT_EQ(kUser, session.GetUsername());
    EXPECT_EQ("U-ANN", session.GetUserUUID());
    EXPECT_EQ("S3SS10N", session.GetSessionID());
    EXPECT_EQ("https://127.0.0.1/sessions/S3SS10N", session.GetSessionLink());
    EXPECT_EQ(GDateTime(std::string("2030-01-02T03:04:05.000")), session.GetSessionExpirationDate());
    EXPECT_EQ(5u, session.GetRefreshRetryMinutes());
    EXPECT_EQ(900u, session.GetSyncIntervalSeconds());
}

TEST_F(GTressorySessionEnvelopeTest, SignedTextTakesMembersInKeyOrderWithoutTheSignature)
{
    std::string signedText;
    M::TBytes signature;
    ASSERT_EQ(0u, mManager.GetVerificationComponents(
                      "{\"signature\":\"AAEC\",\"n\":5,\"b\":true,\"a\":\"x\",\"z\":null,\"l\":[1],\"m\":-7,\"f\":0.5}",
                      signedText, signature));
    EXPECT_EQ("a=x&b=true&f=0.5&l=&m=-7&n=5&z=", signedText);
    EXPECT_EQ((M::TBytes{0, 1, 2}), signature);
}

// Every case is an envelope the agent must refuse, with the code it gives.
TEST_F(GTressorySessionEnvelopeTest, TamperedAndForeignEnvelopesAreRefused)
{
    const std::string valid = Mint(Members());
    const std::string tooLongPlain(M::kMaxPlaintextLength + 16, 'x');
    const struct
    {
        const char* name;
        std::function<std::string()> envelope;
        TUInt32 code;
    } cases[] = {
        {"another machine", [&] { return mSigner.Mint(Members(), kUser, Product(), "ffffffffffffffffffffffffffffffff"); },
         M::kDecryptionFailed},
        {"another product", [&] { return mSigner.Mint(Members(), kUser, "com.example.other", kMachine); },
         M::kDecryptionFailed},
        {"another user in the envelope",
         [&] {
             return GFakeSessionSigner::Seal(GFakeSessionSigner::kPrefix +
                                                 GFakeSessionSigner::ToJSON(mSigner.Signed(Members())),
                                             "bob@example.com", Product(), kMachine)
                 .replace(13, 15, "ann@example.com");
         },
         M::kDecryptionFailed},
        {"a member's value changed",
         [&] { return MintChanged([](TFakeSessionMembers& m) { Set(m, "sessionID", "\"S3SS10M\""); }); },
         M::kDecryptionFailed},
        {"a member added",
         [&] { return MintChanged([](TFakeSessionMembers& m) { m.emplace_back("isAdmin", "true"); }); },
         M::kDecryptionFailed},
        {"a member removed",
         [&] { return MintChanged([](TFakeSessionMembers& m) { m.erase(m.begin() + 1); }); }, M::kDecryptionFailed},
        // 900 + 2^32 signs as 900 in the service's text: it must not pass for it.
        {"an integer past 32 bits",
         [&] {
             TFakeSessionMembers members = Members();
             Set(members, "syncIntervalSeconds", "4294968196");
             return Mint(members);
         },
         M::kDecryptionFailed},
        {"a negative integer past 32 bits",
         [&] {
             TFakeSessionMembers members = Members();
             Set(members, "refreshRetryMinutes", "-4294967291");
             return Mint(members);
         },
         M::kDecryptionFailed},
        {"an integer past 64 bits",
         [&] {
             return MintChanged([](TFakeSessionMembers& m) { m.emplace_back("huge", "123456789012345678901234567890"); });
         },
         M::kDecryptionFailed},
        {"signed by another key",
         [&] {
             GFakeSessionSigner other;
             return other.Mint(Members(), kUser, Product(), kMachine);
         },
         M::kDecryptionFailed},
        {"a signature of other bytes",
         [&] { return MintChanged([](TFakeSessionMembers& m) { m.back().second = "\"AAAA\""; }); },
         M::kDecryptionFailed},
        {"a signature that is not a string",
         [&] { return MintChanged([](TFakeSessionMembers& m) { m.back().second = "42"; }); }, CoreErrorCodes::kError},
        {"no signature",
         [&] {
             return GFakeSessionSigner::Seal(GFakeSessionSigner::kPrefix + GFakeSessionSigner::ToJSON(Members()), kUser,
                                             Product(), kMachine);
         },
         CoreErrorCodes::kNotFound},
        {"a plaintext of 35 characters",
         [&] { return GFakeSessionSigner::Seal(std::string(35, 'a'), kUser, Product(), kMachine); },
         M::kDecryptionFailed},
        {"a plaintext of only the prefix",
         [&] { return GFakeSessionSigner::Seal(GFakeSessionSigner::kPrefix, kUser, Product(), kMachine); },
         M::kDecryptionFailed},
        {"a plaintext that is no JSON text",
         [&] {
             return GFakeSessionSigner::Seal(GFakeSessionSigner::kPrefix + std::string("\x93\x01{"), kUser, Product(),
                                             kMachine);
         },
         M::kDecryptionFailed},
        {"a ciphertext over the limit",
         [&] { return GFakeSessionSigner::Seal(tooLongPlain, kUser, Product(), kMachine); },
         CoreErrorCodes::kIndexOutOfRange},
        {"a truncated ciphertext",
         [&] { return GFakeSessionSigner::EnvelopeOf(kUser, std::vector<unsigned char>(15, 1)); },
         M::kDecryptionFailed},
        {"data without Base64 characters",
         [&] { return std::string("{\"username\":\"Ann@Example.com\",\"data\":\"!!!!\"}"); }, M::kDecryptionFailed},
        {"an empty envelope", [&] { return std::string(); }, CoreErrorCodes::kInvalidParam},
        {"an envelope that is not JSON", [&] { return std::string("{\"username\":"); }, CoreErrorCodes::kInvalidParam},
        {"an envelope that is not an object", [&] { return std::string("[1,2]"); }, CoreErrorCodes::kError},
        {"a user name that is not a string", [&] { return std::string("{\"username\":7,\"data\":\"\"}"); },
         CoreErrorCodes::kError},
        {"no data", [&] { return std::string("{\"username\":\"Ann@Example.com\"}"); }, CoreErrorCodes::kNotFound},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GTressoryLoginSession session;
        session.SetUsername("left over");
        // Opened with a wrong key ("another ..."), about one envelope in 256
        // still ends in valid padding; its plaintext is then no JSON text.
        EXPECT_EQ(c.code, mManager.ParseSession(c.envelope(), session));
        EXPECT_EQ("", session.GetSessionID());
        EXPECT_EQ("", session.GetUsername());
    }
    GTressoryLoginSession session;
    EXPECT_EQ(0u, mManager.ParseSession(valid, session));
}

TEST_F(GTressorySessionEnvelopeTest, LettersCaseOrderZeroBytesAndTheLongestPlaintextStillOpen)
{
    const struct
    {
        const char* name;
        std::function<std::string()> envelope;
    } cases[] = {
        {"machine id in capitals",
         [&] { return mSigner.Mint(Members(), kUser, Product(), "0123456789ABCDEF0123456789ABCDEF"); }},
        {"user name in other letters",
         [&] { return mSigner.Mint(Members(), "ANN@EXAMPLE.COM", Product(), kMachine).replace(13, 15, kUser); }},
        {"members in reverse order",
         [&] {
             TFakeSessionMembers members = mSigner.Signed(Members());
             std::reverse(members.begin(), members.end());
             return GFakeSessionSigner::Seal(GFakeSessionSigner::kPrefix + GFakeSessionSigner::ToJSON(members), kUser,
                                             Product(), kMachine);
         }},
        {"a null, an array and a negative 32-bit member",
         [&] {
             TFakeSessionMembers members = Members();
             members.emplace_back("none", "null");
             members.emplace_back("list", "[1,2]");
             members.emplace_back("delta", "-2147483648");
             return Mint(members);
         }},
        {"a zero byte after the session",
         [&] {
             return GFakeSessionSigner::Seal(GFakeSessionSigner::kPrefix +
                                                 GFakeSessionSigner::ToJSON(mSigner.Signed(Members())) +
                                                 std::string(1, '\0') + "trailing bytes",
                                             kUser, Product(), kMachine);
         }},
        {"a plaintext of 2047 bytes", [&] { return GFakeSessionSigner::Seal(PlaintextOfLength(2047), kUser, Product(),
                                                                             kMachine); }},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GTressoryLoginSession session;
        EXPECT_EQ(0u, mManager.ParseSession(c.envelope(), session));
        EXPECT_EQ("S3SS10N", session.GetSessionID());
    }
}

TEST_F(GTressorySessionEnvelopeTest, TheVerificationKeyIsASettingOfAnRSAPublicKey)
{
    const std::string envelope = Mint(Members());
    // A public key of another kind, made here.
    EVP_PKEY* ec = EVP_PKEY_Q_keygen(nullptr, nullptr, "EC", "P-256");
    ASSERT_NE(nullptr, ec);
    BIO* bio = BIO_new(BIO_s_mem());
    ASSERT_EQ(1, PEM_write_bio_PUBKEY(bio, ec));
    char* data = nullptr;
    const long length = BIO_get_mem_data(bio, &data);
    const std::string pem(data, static_cast<size_t>(length));
    BIO_free(bio);
    EVP_PKEY_free(ec);
    const struct
    {
        const char* name;
        std::string key;
        TUInt32 code;
    } cases[] = {
        {"an empty setting", "", CoreErrorCodes::kIndexOutOfRange},
        {"not Base64 of anything", "!!!!", CoreErrorCodes::kIndexOutOfRange},
        {"not a PEM key", GFakeSessionSigner::Base64("hello"), CoreErrorCodes::kNullPointer},
        {"an elliptic-curve key", GFakeSessionSigner::Base64(pem), M::kDecryptionFailed},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        GOrchidraConfig::SetConfigFileSetting(SessionVerificationKeySetting(), c.key);
        GTressoryLoginSession session;
        EXPECT_EQ(c.code, mManager.ParseSession(envelope, session));
    }
}

TEST_F(GTressorySessionEnvelopeTest, NothingOfTheSessionReachesTheLog)
{
    GSharedLogCapture capture(GLogger::kLoggingLevel_Debug);
    GTressoryLoginSession session;
    TFakeSessionMembers members = Members();
    Set(members, "syncIntervalSeconds", "4294968196");
    EXPECT_NE(0u, mManager.ParseSession(Mint(members), session));
    EXPECT_EQ(0u, mManager.ParseSession(Mint(Members()), session));
    EXPECT_NE(0u, mManager.ParseSession(mSigner.Mint(Members(), kUser, Product(), "ff"), session));
    const std::string log = capture.All();
    for (const char* secret : {"S3SS10N", "U-ANN", "Ann@Example.com", "2030-01-02"})
        EXPECT_EQ(std::string::npos, log.find(secret)) << secret;
}
