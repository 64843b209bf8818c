// Replication passes against the fake font server (TLS on 127.0.0.1), each
// beside its anchor in this one program:
// - the first pass of a library of 10,000 fonts (rows and vault paths for
//   every face) vs InsertFontFace of the same faces in one transaction
//   (goal: under 60 s; the ratio is printed);
// - a pass over an unchanged server (every list answers 304), 20 libraries
//   of 50 sets each (goal: under 2 s).
// A fresh standalone database and vault in a sandboxed home for each.

#include <benchmark/benchmark.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "FmTestSandbox.h"
#include "GFakeFontServer.h"
#include "GFontServerReplicationEngine.h"
#include "GHTTP.h"
#include "GOrchidraConfig.h"
#include "GOrchidraPreferences.h"
#include "GOrchidraSchemaDef.h"
#include "GOrchidraSql.h"
#include "GRestFontServerProxy.h"
#include "GScopedSqliteTransaction.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GTressorySessionManager.h"

namespace
{
const int kFonts = 10000;
// With kSetsPerLibrary this makes 20 x 50 = 1,000 sets on the server.
const int kLibraries = 20;
const int kSetsPerLibrary = 50;
const char* const kUser = "bench@example.com";
const char* const kSession = "BENCH-SESSION";

// A login that is always there: both answers are constants with the result 0, so a pass needs
// neither a stored session nor a login request.
class FcBenchSession : public GTressorySessionManager
{
public:
    TUInt32 GetLoggedInUserName(std::string& userName) override
    {
        userName = kUser;
        return 0;
    }
    // The flag is ignored; the same session comes back whatever the caller asks for.
    TUInt32 GetSessionID(std::string& sessionID, bool) override
    {
        sessionID = kSession;
        return 0;
    }
};

// The replication engine with its two outside ties replaced: it talks to the proxy it is given,
// and starting or stopping font downloads does nothing. The figures therefore cover metadata, rows
// and paths, not the transfer of font files.
class FcBenchEngine : public GFontServerReplicationEngine
{
public:
    explicit FcBenchEngine(GFontServerProxy& proxy) : mProxy(proxy) {}
    GFontServerProxy& GetFontServerProxy() override { return mProxy; }
    TUInt32 StopFontDownload() override { return 0; }
    TUInt32 StartFontDownload() override { return 0; }

private:
    // Held by reference and not owned, so the proxy has to live as long as the engine is used.
    GFontServerProxy& mProxy;
};

// Builds the metadata of font n. For n = 5 the PostScript name is "Bench5", the identifier
// "Bench5:CRV:1", the glyph seal 5 and the family "Bench Family 1". Four fonts share a family (5 /
// 4 = 1), so 10,000 fonts make 2,500 families. The values hold no quotes or backslashes, so
// nothing is escaped.
std::string FontJSON(int n)
{
    const std::string ps = "Bench" + std::to_string(n);
    return "{\"font_identifier\":\"" + ps + ":CRV:1\",\"dizovari_filename\":\"" + ps +
           ".otf\",\"printer_filename\":\"\",\"display_name\":\"" + ps + "\",\"postscript_name\":\"" + ps +
           "\",\"full_name\":\"" + ps + "\",\"win_full_name\":\"" + ps +
           "\",\"foundry\":\"Bench Foundry\",\"legacyGlyphSeal\":1,\"glyphSeal\":" + std::to_string(n) +
           ",\"kerning_checksum\":3,\"version\":\"1.0\",\"type\":\"OpenType - PS\",\"platform\":\"xplatform\","
           "\"classification\":\"Sans\",\"family\":\"Bench Family " +
           std::to_string(n / 4) + "\",\"styles\":[\"Regular\"]}";
}

// A sandboxed database and vault, the fake server and a client on it.
struct SBenchWorld
{
    // Members are destroyed in reverse order, so this handle on the engine goes before the proxy,
    // and the proxy before the server it talks to.
    std::unique_ptr<GFakeFontServer> server;
    boost::shared_ptr<GSqliteDatabase> db;
    std::unique_ptr<GRestFontServerProxy> proxy;
    std::shared_ptr<FcBenchEngine> engine;

    // Order matters: the sandbox comes before anything is stored, and the server must exist before
    // its certificate file and address can be handed to the client's settings.
    void Make()
    {
        FmTestSandboxInstall();
        GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true);
        GOrchidraPreferences::GetSharedInstance().SetVaultPath(FmTestMakeTempFolder("vault"));
        MakeDatabase();
        server = std::make_unique<GFakeFontServer>(FmTestMakeTempFolder("server"));
        // Reads the current settings, changes the CA file alone and writes them back, so the
        // others keep their values. Without that CA the client has no ground to accept the fake
        // server's TLS certificate.
        GHTTP::SSettings settings = GHTTP::GetSettings();
        settings.extraCAFile = server->GetCAFilePath();
        GHTTP::SetSettings(settings);
        GOrchidraConfig::SetConfigFileSetting(GOrchidraConfig::GetConfigFileKey_CloudURLBase(), server->GetBaseURL());
        GTressorySessionManager::SetSharedInstance(std::make_shared<FcBenchSession>());
        proxy = std::make_unique<GRestFontServerProxy>();
        // The client writes its uploads' answers back through the manager.
        engine = std::make_shared<FcBenchEngine>(*proxy);
        GFontServerReplicationManager::SetSharedInstance(engine);
    }
    // Moves the program to a new, empty database. It is called again between measurements, so that
    // neither side finds rows left by the other.
    void MakeDatabase()
    {
        // Lets go of this handle before the manager drops its connection; otherwise it would keep
        // the old database object alive.
        db.reset();
        GSqliteDatabaseConnMgr& connMgr = GSqliteDatabaseConnMgr::GetSharedInstance();
        (void)connMgr.RemoveConnection();
        // A new temp folder on each call gives a new file, though its name stays the same.
        connMgr.SetDatabase(GFileSystemSpec(FmTestMakeTempFolder("db") + "/fonts.db"),
                            boost::make_shared<GOrchidraSchemaDef>());
        connMgr.GetDatabaseConnection(db, true, false);
    }
};

void BM_FirstPassVsInsertFontFace(benchmark::State& state)
{
    SBenchWorld world;
    world.Make();
    const std::string library = world.server->AddLibrary("Bench");
    std::string all;
    for (int n = 0; n < kFonts; ++n)
    {
        const std::string json = FontJSON(n);
        // The identifier must match the "font_identifier" inside the JSON, which FontJSON builds
        // from the same n.
        world.server->AddServerFont("Bench" + std::to_string(n) + ":CRV:1", json, "x");
        // The comma goes before each item but the first, so three fonts give "a,b,c" with none
        // left over at the end.
        all += (n == 0 ? "" : ",") + json;
    }
    // Fills the library through the server object itself, before any clock starts.
    world.server->Apply("PUT", "libraries/" + library + "/fonts", "{\"font_metadata\":[" + all + "]}");
    double passSeconds = 0, insertSeconds = 0;
    for (auto _ : state)
    {
        // Without an empty database this would not be a first pass. The change is made before the
        // clock starts.
        world.MakeDatabase();
        auto start = std::chrono::steady_clock::now();
        if (world.engine->ReplicateData(true) != 0)
            state.SkipWithError("the pass failed");
        passSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

        // The anchor: the same faces, straight into the database.
        world.MakeDatabase();
        unsigned int libraryID = 0;
        // The faces below are inserted into this library, so its row has to exist and its id be
        // known first. It is left out of the timing.
        GOrchidraSql::InsertWorkgroupRow(world.db, "Bench", kWorkgroupType_FontServer, "--", GDateTime(), "--",
                                         GDateTime(), GUuid::kEmptyUuid, 0, libraryID);
        start = std::chrono::steady_clock::now();
        GScopedSqliteTransaction transaction;
        // Begin and Commit both fall within the timing, since SQLite does much of its writing at
        // the commit. One transaction spans all the faces; separate commits would make the anchor
        // far slower and flatter the ratio.
        transaction.Begin(world.db, GScopedSqliteTransaction::kChangeRecordingMode_InheritOrDontRecord);
        for (int n = 0; n < kFonts; ++n)
        {
            const std::string ps = "Bench" + std::to_string(n);
            const std::vector<SServerMetaDataField> styles{SServerMetaDataField("Regular")};
            TUInt32 fontID = 0;
            // The values repeat those of FontJSON for the same n (family n / 4, version "1.0",
            // seals 1 and n, kerning 3). Change one and the other must follow, or the two sides no
            // longer store the same faces.
            if (GOrchidraSql::InsertFontFace(
                    world.db, fontID, SServerFamilyGroupData(), "Sans", GUuid::kEmptyUuid, 0, "Sans", GUuid::kEmptyUuid,
                    0, ps, "Bench Family " + std::to_string(n / 4), GUuid::kEmptyUuid, 0, "Bench Foundry",
                    GUuid::kEmptyUuid, 0, "Bench Foundry", GUuid::kEmptyUuid, 0, "1.0", 1, n, ps, ps, 3, ps,
                    kFontType_OpenTypePostscript, kPlatform_CrossPlatform, styles, styles, {libraryID}, "--",
                    GDateTime(), GUuid::kEmptyUuid, 0, {}, kLocationType_Vault, kSystemFontKind_None) != 0)
                state.SkipWithError("InsertFontFace failed");
        }
        transaction.Commit();
        insertSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["first_pass_s"] = passSeconds / n;
    state.counters["insert_font_face_s"] = insertSeconds / n;
    // Both are totals over the same iterations, so their number cancels out. A pass of 30 s
    // against inserts of 10 s gives 3.
    state.counters["ratio_vs_insert"] = passSeconds / insertSeconds;
}
// Real time, so that waiting for the server's answers counts as part of the pass.
BENCHMARK(BM_FirstPassVsInsertFontFace)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UnchangedPass(benchmark::State& state)
{
    SBenchWorld world;
    world.Make();
    for (int l = 0; l < kLibraries; ++l)
    {
        const std::string library = world.server->AddLibrary("Library " + std::to_string(l));
        std::string tree;
        // Builds one flat list of sets for the library, with tokens from 1 to 50: "Set 0" has
        // token 1.
        for (int s = 0; s < kSetsPerLibrary; ++s)
            tree += std::string(s == 0 ? "" : ",") + "{\"name\":\"Set " + std::to_string(s) +
                    "\",\"token\":" + std::to_string(s + 1) + "}";
        world.server->Apply("PUT", "libraries/" + library + "/sets", "{\"children\":[" + tree + "]}");
    }
    // The first pass stores every list's ETag.
    if (world.engine->ReplicateData(true) != 0)
        state.SkipWithError("the first pass failed");
    double seconds = 0;
    size_t requests = 0;
    for (auto _ : state)
    {
        // Empties the server's log so that the count below is that of a single pass, without the
        // set-up or earlier iterations.
        world.server->ClearRequests();
        const auto start = std::chrono::steady_clock::now();
        if (world.engine->ReplicateData(true) != 0)
            state.SkipWithError("the pass failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        // Read after the clock has stopped. Each iteration overwrites it, so the counter shows the
        // last pass.
        requests = world.server->GetRequests().size();
    }
    state.counters["unchanged_pass_s"] = seconds / static_cast<double>(state.iterations());
    state.counters["requests"] = static_cast<double>(requests);
}
// The database is not renewed between the iterations, as the stored ETags are what makes each pass
// an unchanged one.
BENCHMARK(BM_UnchangedPass)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

// Defines main, which runs the benchmarks registered above. It has to be a global function, hence
// its place outside the unnamed namespace.
BENCHMARK_MAIN();
