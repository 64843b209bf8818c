// The login state against its anchors, each in this one program:
// - GetIsLoggedIn with the stored envelope parsed before (the state every
//   activation and intake request asks for) vs the plain SELECT of the
//   stored "sinfo" on SQLite, prepared and finished each time as the
//   manager's read is (goal: p50 under 1 ms, within 2x);
// - the first parse of an envelope (a manager that has parsed nothing) vs
//   a bare decrypt and verify with OpenSSL: the key derivation, AES-128-CBC
//   and the RSA signature check of the same bytes (goal: within 2x).
// A fresh standalone database in a sandboxed home; the envelope is minted
// by the fake service's signer for this machine.

#include <benchmark/benchmark.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sqlite3.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "FmBenchSupport.h"
#include "FmTestSandbox.h"
#include "GFakeSessionEnvelope.h"
#include "GJSONUtils.h"
#include "GMIMEEncoding.h"
#include "GOrchidraConfig.h"
#include "GOrchidraSchemaDef.h"
#include "GOrchidraSql.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GSystem.h"
#include "GTressoryAccountSessionManager.h"

namespace
{
// Samples of each kind in one iteration. With 2,000 of them the p99 has about 20 slower samples
// above it.
const int kCalls = 2000;
const int kParses = 200;
// Goes into the minted envelope and into the anchor's key material; the two must agree or the
// anchor cannot decrypt.
const char* const kUser = "ann@example.com";

// Keeps fractions of a microsecond, which matter for calls this short. The steady clock does not
// jump when the system time is set.
double MicrosecondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

// A database holding one freshly minted session, along with what the benchmarks need to open it by
// hand: the envelope, the key to verify it and the machine id it is bound to.
struct SBenchSession
{
    std::string databasePath;
    std::string envelope;
    std::string verificationKey;
    std::string machineID;
    boost::shared_ptr<GSqliteDatabase> db;
    std::unique_ptr<GFakeSessionSigner> signer;

    // Returns false when the database, the machine id or the storing of the envelope fails; the
    // benchmarks then skip.
    bool Make()
    {
        FmTestSandboxInstall();
        GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true);
        databasePath = FmTestMakeTempFolder("db") + "/fonts.db";
        GSqliteDatabaseConnMgr& connMgr = GSqliteDatabaseConnMgr::GetSharedInstance();
        connMgr.SetDatabase(GFileSystemSpec(databasePath), boost::make_shared<GOrchidraSchemaDef>());
        if (connMgr.GetDatabaseConnection(db, true, false) != 0 || GSystem::GetMachineID(machineID) != 0)
            return false;
        signer = std::make_unique<GFakeSessionSigner>();
        verificationKey = signer->GetVerificationKey();
        // The signer's own key has to be in the settings before a manager opens the envelope,
        // since the signature is checked against it.
        GOrchidraConfig::SetConfigFileSetting("font-manager.session-verification-key", verificationKey);
        // Both dates are counted from now, one a day and one an hour ahead, so the session is
        // still valid while the benchmark runs.
        const long long now = static_cast<long long>(::time(nullptr));
        envelope = signer->Mint(GFakeSessionSigner::SessionMembers(
                                    kUser, "U-ANN", "S3SS10N", "https://127.0.0.1/sessions/S3SS10N",
                                    GFakeSessionSigner::ISODate(now + 86400), GFakeSessionSigner::ISODate(now + 3600),
                                    5, 900),
                                kUser, GOrchidraConfig::GetProductID(), machineID);
        // Stores the envelope where the manager's read and the plain SELECT both find it.
        return GOrchidraSql::SetTressoryServerSessionInfo(db, envelope) == 0;
    }
};

// What the envelope holds, opened with OpenSSL alone: the anchor of a parse.
struct SBareOpen
{
    // The inputs are filled in once by the benchmark. Run is const and changes none of them, so
    // each run does the same work.
    std::vector<unsigned char> cipherText;
    std::string keyMaterial;
    std::string pem;

    // Returns the raw digest, 32 bytes for SHA-256 and 16 for MD5. It may hold zero bytes, so the
    // string is built with its length.
    static std::string Digest(const EVP_MD* md, const std::string& data)
    {
        unsigned char out[EVP_MAX_MD_SIZE];
        unsigned int length = 0;
        EVP_Digest(data.data(), data.size(), out, &length, md, nullptr);
        return std::string(reinterpret_cast<const char*>(out), length);
    }

    // Derives the key, decrypts, and verifies the signature over the
    // decrypted bytes after the prefix (the signed text's length in bytes
    // costs the same); true when both steps ran.
    bool Run(const std::string& signature, const std::string& signedText) const
    {
        const std::string hash = Digest(EVP_sha256(), keyMaterial);
        std::string base = Digest(EVP_md5(), hash), key, iv;
        // A chain of MD5 digests, each over the one before plus the hash. With D0 = MD5(hash), the
        // passes give the pairs D1/D2, D3/D4 and D5/D6, and the last pair is used. Each digest has
        // 16 bytes, just what AES-128 needs for its key and for its IV.
        for (int pass = 0; pass < 3; ++pass)
        {
            key = Digest(EVP_md5(), base + hash);
            iv = Digest(EVP_md5(), key + hash);
            base = iv;
        }
        EVP_CIPHER_CTX* cipher = EVP_CIPHER_CTX_new();
        // OpenSSL may write up to one block (16 bytes) more than it is given while decrypting, so
        // the buffer must be larger than the cipher text.
        std::vector<unsigned char> plain(cipherText.size() + 32);
        int written = 0, finalWritten = 0;
        // The chain stops at the first step that fails. The final step checks the padding, so a
        // wrong key mostly shows up there.
        bool ok = EVP_DecryptInit_ex(cipher, EVP_aes_128_cbc(), nullptr,
                                     reinterpret_cast<const unsigned char*>(key.data()),
                                     reinterpret_cast<const unsigned char*>(iv.data())) == 1 &&
                  EVP_DecryptUpdate(cipher, plain.data(), &written, cipherText.data(),
                                    static_cast<int>(cipherText.size())) == 1 &&
                  EVP_DecryptFinal_ex(cipher, plain.data() + written, &finalWritten) == 1;
        EVP_CIPHER_CTX_free(cipher);
        // The BIO reads the PEM text in place without copying it, so pem must stay unchanged until
        // BIO_free. Reading the key is repeated in each run and is part of the anchor's time.
        BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
        EVP_PKEY* publicKey = PEM_read_bio_PUBKEY(bio, nullptr, nullptr, nullptr);
        EVP_MD_CTX* verify = EVP_MD_CTX_new();
        // Skips the check when decryption failed or the key could not be read. EVP_DigestVerify
        // gives 1 for a good signature and 0 or a negative value otherwise, hence the comparison
        // with 1. The frees below run in either case and accept null.
        ok = ok && publicKey != nullptr &&
             EVP_DigestVerifyInit(verify, nullptr, EVP_sha256(), nullptr, publicKey) == 1 &&
             EVP_DigestVerify(verify, reinterpret_cast<const unsigned char*>(signature.data()), signature.size(),
                              reinterpret_cast<const unsigned char*>(signedText.data()), signedText.size()) == 1;
        EVP_MD_CTX_free(verify);
        EVP_PKEY_free(publicKey);
        BIO_free(bio);
        return ok;
    }
};

void BM_CachedLoginStateVsSelect(benchmark::State& state)
{
    SBenchSession session;
    if (!session.Make())
    {
        state.SkipWithError("set-up failed");
        return;
    }
    GTressoryAccountSessionManager manager;
    bool loggedIn = false;
    // This first call does the parsing, outside the timing, so that the loop below measures a
    // state already held. It also proves that the session opens.
    if (manager.GetIsLoggedIn(loggedIn) != 0 || !loggedIn)
    {
        state.SkipWithError("the minted session does not open");
        return;
    }
    sqlite3* raw = nullptr;
    // A connection of its own, opened once before the loop: the SELECT is charged for its
    // statement, not for opening the file.
    sqlite3_open_v2(session.databasePath.c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);

    std::vector<double> cached, plain;
    for (auto _ : state)
    {
        // The two calls take turns, so a slow spell of the machine falls on both and not on one
        // alone.
        for (int i = 0; i < kCalls; ++i)
        {
            auto start = std::chrono::steady_clock::now();
            manager.GetIsLoggedIn(loggedIn);
            cached.push_back(MicrosecondsSince(start));

            // The statement as the manager's read makes it: prepared, stepped, finished.
            start = std::chrono::steady_clock::now();
            sqlite3_stmt* select = nullptr;
            sqlite3_prepare_v2(raw, "SELECT sinfo FROM TressoryServerSession", -1, &select, nullptr);
            std::string text;
            // The column's text belongs to the statement and is gone after sqlite3_finalize, so it
            // is copied first.
            if (sqlite3_step(select) == SQLITE_ROW)
                text.assign(reinterpret_cast<const char*>(sqlite3_column_text(select, 0)),
                            static_cast<size_t>(sqlite3_column_bytes(select, 0)));
            sqlite3_finalize(select);
            // Keeps the compiler from dropping the copy, whose result is not used otherwise.
            benchmark::DoNotOptimize(text);
            plain.push_back(MicrosecondsSince(start));
        }
    }
    sqlite3_close(raw);
    const double cachedP50 = FmBenchPercentile(cached, 50);
    const double plainP50 = FmBenchPercentile(plain, 50);
    state.counters["cached_p50_us"] = cachedP50;
    state.counters["cached_p99_us"] = FmBenchPercentile(cached, 99);
    state.counters["select_p50_us"] = plainP50;
    // A ratio of medians, so a few slow calls hardly move it: 30 us against 20 us gives 1.5.
    state.counters["ratio_vs_select"] = cachedP50 / plainP50;
    std::printf("cached GetIsLoggedIn p50 %.1f us, plain SELECT p50 %.1f us, ratio %.2f\n", cachedP50, plainP50,
                cachedP50 / plainP50);
}
BENCHMARK(BM_CachedLoginStateVsSelect)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FirstParseVsBareDecryptAndVerify(benchmark::State& state)
{
    SBenchSession session;
    if (!session.Make())
    {
        state.SkipWithError("set-up failed");
        return;
    }
    // The anchor's inputs, taken apart once outside the timing.
    GTressoryAccountSessionManager probe;
    SBareOpen bare;
    // User, product and machine joined by colons, from the same three values the envelope was
    // minted with. The derived key depends on each character, separators included.
    bare.keyMaterial = std::string(kUser) + ":" + GOrchidraConfig::GetProductID() + ":" + session.machineID;
    std::string plainText, signedText;
    GTressoryAccountSessionManager::TBytes key, iv, cipher, signature;
    {
        GJSONUtils::Parser parser;
        GJSONUtils::Node envelope;
        std::string data;
        // The cipher text is the Base64 value of the member "data".
        if (GJSONUtils::Parse(parser, session.envelope, envelope) != 0 ||
            GJSONUtils::GetValueForKey(envelope, "data", data) != 0)
        {
            state.SkipWithError("envelope unreadable");
            return;
        }
        GMIMEEncoding::Base64Decode(data, cipher);
    }
    bare.cipherText = cipher;
    // The configured key is Base64 around a PEM text; the anchor needs the PEM itself.
    GMIMEEncoding::Base64Decode(session.verificationKey, bare.pem);
    // Opens the envelope with the manager's own steps, in their order: derive the key, decrypt,
    // cut off the prefix of kUuidLength, then split the rest into signed text and signature. The
    // anchor thus verifies the very bytes the manager does.
    if (probe.GenerateKey(bare.keyMaterial, key, iv) != 0 || probe.Decrypt(cipher, key, iv, plainText) != 0 ||
        probe.GetVerificationComponents(plainText.substr(GTressoryAccountSessionManager::kUuidLength), signedText,
                                        signature) != 0)
    {
        state.SkipWithError("envelope does not open");
        return;
    }
    const std::string signatureBytes(signature.begin(), signature.end());

    double parseMicros = 0, bareMicros = 0;
    for (auto _ : state)
    {
        for (int i = 0; i < kParses; ++i)
        {
            // A new manager for each round, made before the clock starts. One used twice could
            // answer from what it had already parsed.
            GTressoryAccountSessionManager fresh;
            GTressoryLoginSession parsed;
            auto start = std::chrono::steady_clock::now();
            if (fresh.ParseSession(session.envelope, parsed) != 0)
                state.SkipWithError("parse failed");
            parseMicros += MicrosecondsSince(start);

            start = std::chrono::steady_clock::now();
            if (!bare.Run(signatureBytes, signedText))
                state.SkipWithError("bare open failed");
            bareMicros += MicrosecondsSince(start);
        }
    }
    // The number of parses behind each sum: one iteration of 200 here, so a total of 60,000 us
    // means 300 us a parse.
    const double n = static_cast<double>(state.iterations()) * kParses;
    state.counters["parse_us"] = parseMicros / n;
    state.counters["bare_us"] = bareMicros / n;
    state.counters["ratio_vs_bare"] = parseMicros / bareMicros;
    std::printf("first parse %.1f us, bare decrypt and verify %.1f us, ratio %.2f\n", parseMicros / n, bareMicros / n,
                parseMicros / bareMicros);
}
BENCHMARK(BM_FirstParseVsBareDecryptAndVerify)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
