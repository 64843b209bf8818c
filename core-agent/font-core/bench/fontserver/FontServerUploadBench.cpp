// The font-server client against its anchors, each in this one program:
// - AddFonts of 10,000 new fonts (4 KB files) into a library of the fake
//   server vs the same requests (verbs, URLs, headers, bodies) sent by raw
//   GHTTP calls on one thread (goal: under 20 s, within 2x);
// - QueryForFontMetadata of 10,000 faces vs the plain SELECTs of the rows
//   it reads (the faces, their files and scanned styles) through SQLite
//   (goal: under 2 s, within 3x).
// A fresh standalone database and vault in a sandboxed home; the fake
// server runs in this process on 127.0.0.1 over TLS.

#include <benchmark/benchmark.h>

#include <sqlite3.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "FmTestSandbox.h"
#include "GFakeFontServer.h"
#include "GFile.h"
#include "GFileSystem.h"
#include "GHTTP.h"
#include "GOrchidraAssetManager.h"
#include "GOrchidraConfig.h"
#include "GOrchidraPreferences.h"
#include "GOrchidraSchemaDef.h"
#include "GOrchidraServerFacade.h"
#include "GRestFontServerProxy.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"
#include "GStringUtils.h"
#include "GTressorySessionManager.h"

namespace
{
// Each benchmark fills a fresh store with kFonts faces, times one call of the font-server proxy,
// then times a barer way of doing the same work and reports the ratio of the two. The upload
// benchmark takes its anchor from the proxy itself: the fake server logs what AddFonts sent, and
// that log is replayed. The metadata benchmark needs no server and reads the same database file
// through a second SQLite connection. Both reach the code under test through process-wide settings
// and shared instances, so the store, configuration and session are put in place before the first
// timed call.
const size_t kFonts = 10000;
const size_t kFileBytes = 4096;
const char* const kUser = "bench@example.com";
const char* const kSession = "BENCH-SESSION";

// Stands in for a login: both getters hand out fixed values and report success, so the proxy gets
// a user and a session without anyone signing in.
class FcBenchSession : public GTressorySessionManager
{
public:
    TUInt32 GetLoggedInUserName(std::string& userName) override
    {
        userName = kUser;
        return 0;
    }
    TUInt32 GetSessionID(std::string& sessionID, bool) override
    {
        sessionID = kSession;
        return 0;
    }
};

// Uses the steady clock, so a change of the system time during a run cannot distort a figure.
double Seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// A vault of n faces, each with its own 4 KB file, in library 1.
struct SBenchStore
{
    std::string vault;
    boost::shared_ptr<GSqliteDatabase> db;

    // The sandbox goes in first, so the product mode, vault path and database that follow are set
    // up inside it. The library type is a parameter because it is written into the one
    // FontWorkgroup row, which always gets id 1.
    void Make(size_t count, int libraryType)
    {
        FmTestSandboxInstall();
        GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true);
        vault = FmTestMakeTempFolder("vault");
        GOrchidraPreferences::GetSharedInstance().SetVaultPath(vault);
        GSqliteDatabaseConnMgr& connMgr = GSqliteDatabaseConnMgr::GetSharedInstance();
        connMgr.SetDatabase(GFileSystemSpec(FmTestMakeTempFolder("db") + "/fonts.db"),
                            boost::make_shared<GOrchidraSchemaDef>());
        connMgr.GetDatabaseConnection(db, true, false);
        // Opens one transaction that stays open until the COMMIT after the loop. Without it each
        // of the five inserts per face would commit by itself, about 50,000 commits for 10,000
        // faces.
        db->ExecNonQuery("BEGIN;"
                         "INSERT INTO FontFoundry (id, value) VALUES (1, 'Bench Foundry');"
                         "INSERT INTO FontClassification (id, value) VALUES (1, 'Sans');"
                         "INSERT INTO FontFamily (id, value) VALUES (1, 'Bench');"
                         "INSERT INTO FontStyle (id, style) VALUES (1, 'Regular');"
                         "INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) "
                         "VALUES (1, 1, 1, 'Bench', 'OpenType - PS');"
                         "INSERT INTO FontWorkgroup (id, name, type, createdBy, creation_date, modifiedBy, "
                         "modification_date) VALUES (1, 'Shared', '" + std::to_string(libraryType) +
                         "', '--', '', '--', '');");
        for (size_t i = 1; i <= count; ++i)
        {
            const std::string id = std::to_string(i);
            const std::string folder = "OT/Bench/F" + id;
            // Each face gets a folder of its own, so face 12 lies at OT/Bench/F12/Bench12.otf. The
            // same relative path goes into AssetFile below, and the two must agree for the file to
            // be found from its row.
            const std::string relative = folder + "/Bench" + id + ".otf";
            GFileSystem::OSCreateDirectory(GFileSystemSpec(vault + "/" + folder), true);
            std::string bytes;
            // Repeats the id until the size is reached, then cuts the excess, so no two faces
            // share their bytes. For face 12 the three characters "12;" are added 1,366 times,
            // giving 4,098 bytes, which are cut to 4,096.
            while (bytes.size() < kFileBytes)
                bytes += id + ";";
            bytes.resize(kFileBytes);
            GFile out;
            out.Open(GFileSystemSpec(vault + "/" + relative), GFile::eWrite | GFile::eBinary);
            out.Write(bytes.data(), bytes.size());
            out.Close();
            // The face, its asset file and the links between them all use the same id, so the
            // joins give one file and one scanned style per face. glyphseal_chk also takes the id
            // and so differs from face to face.
            db->ExecNonQuery(
                "INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
                "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, font_version, "
                "type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, platform, system_font_kind, "
                "serverAssignedUuid, serverAssignedVersion) VALUES (" +
                id + ", 1, 1, 1, 1, 'Bench" + id + "', 'Bench " + id + "', 'Bench " + id + "', 'Bench " + id +
                "', 'Version 1.0', 'OpenType - PS', 3, " + id + ", 5, '1', '2', 0, '', 0);"
                "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (" + id + ", 1);"
                "INSERT INTO FontFaceStyle (FontFace_id, FontStyle_id, IsScanned) VALUES (" + id + ", 1, 1);"
                "INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile, isReady) VALUES (" +
                id + ", '" + relative + "', '" + folder + "', " + std::to_string(kFileBytes) + ", 1, 1);"
                "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (" + id + ", " + id + ");");
        }
        db->ExecNonQuery("COMMIT;");
    }

    // Counts to kFonts and not to the number given to Make, so a store made with another count
    // would not match these ids.
    GFontServerProxy::TIdSet Ids() const
    {
        GFontServerProxy::TIdSet ids;
        for (size_t i = 1; i <= kFonts; ++i)
            ids.insert(static_cast<TUInt32>(i));
        return ids;
    }
};

// The logged requests sent again as they were, by GHTTP alone: the
// client's own header fields and the body, to the same URL.
TUInt32 ReplayRequests(const GFakeFontServer& server, const std::vector<SFakeServerRequest>& requests)
{
    // Sends the requests one after another on the calling thread and stops at the first that
    // fails.
    const std::string base = server.GetBaseURL();
    for (const SFakeServerRequest& request : requests)
    {
        THTTPHeaders headers;
        // rfind with position 0 can only match at the start, so it tests for a prefix. Other
        // logged fields are left out, because those that belong to the connection are for the HTTP
        // layer to set anew.
        for (const auto& header : request.headers)
            if (header.first.rfind("com-corvanta-", 0) == 0 || header.first == "Content-Type" ||
                header.first == "Accept")
                headers[header.first] = header.second;
        // The log keeps path and query apart, and the question mark is added only when there is a
        // query, so the URL comes out as it was first sent.
        std::string url = base + request.GetRelativePath();
        if (!request.query.empty())
            url += "?" + request.query;
        const TByteVector body(request.body.begin(), request.body.end());
        TByteVector response;
        TUInt32 status = 0;
        TUInt32 err = 0;
        if (request.method == "PUT")
            err = GHTTP::Put(url, body, response, status, headers);
        else if (request.method == "POST")
            err = GHTTP::Post(url, body, response, status, headers);
        else
        {
            THTTPHeaders responseHeaders;
            err = GHTTP::Get(url, response, status, responseHeaders, headers);
        }
        // A transport error takes precedence over the HTTP status: with err 0 and status 404 the
        // function returns 404.
        if (err != 0 || status != 200)
            return err != 0 ? err : status;
    }
    return 0;
}

void BM_AddFontsVsRawHTTP(benchmark::State& state)
{
    SBenchStore store;
    store.Make(kFonts, kWorkgroupType_FontServer);
    GFakeFontServer server(FmTestMakeTempFolder("fake-font-server"));
    // Reads the current settings and changes one field, so the others keep their values. The added
    // CA file lets the client accept the certificate of the fake server.
    GHTTP::SSettings settings = GHTTP::GetSettings();
    settings.extraCAFile = server.GetCAFilePath();
    GHTTP::SetSettings(settings);
    GOrchidraConfig::SetConfigFileSetting(GOrchidraConfig::GetConfigFileKey_CloudURLBase(), server.GetBaseURL());
    GTressorySessionManager::SetSharedInstance(std::make_shared<FcBenchSession>());
    GUuid library;
    // The server picks the library's id, and the local row must carry the same one. The UPDATE
    // needs no WHERE because Make inserted a single library.
    library.Set(server.AddLibrary("Shared"));
    store.db->ExecNonQuery("UPDATE FontWorkgroup SET serverAssignedUuid = '" + library.GetString() + "';");
    GRestFontServerProxy proxy;
    const GFontServerProxy::TIdSet ids = store.Ids();

    // Part of AddFonts that is not the client's: the bytes the asset manager
    // hands over for the uploads.
    auto start = std::chrono::steady_clock::now();
    // Runs once, before the timed loop. The result is only reported beside the others as
    // upload_bytes_s and is not taken off the AddFonts time.
    for (TUInt32 fontID : ids)
    {
        std::vector<TByte> bytes;
        if (GOrchidraAssetManager::GetSharedInstance().GetFontUploadBytes(fontID, bytes) != 0)
            state.SkipWithError("upload bytes failed");
    }
    const double bytesSeconds = Seconds(start);

    double addSeconds = 0, rawSeconds = 0;
    size_t requestCount = 0;
    for (auto _ : state)
    {
        // Drops what was logged before, so that the log read after the call holds this iteration's
        // AddFonts requests only.
        server.ClearRequests();
        start = std::chrono::steady_clock::now();
        if (proxy.AddFonts(false, ids, 1, library, 0, GUuid::kEmptyUuid) != 0)
            state.SkipWithError("AddFonts failed");
        addSeconds += Seconds(start);
        // A copy, taken before the replay starts, because the replay goes to the same server and
        // would otherwise add to the list it is walking.
        const std::vector<SFakeServerRequest> requests = server.GetRequests();
        requestCount = requests.size();

        start = std::chrono::steady_clock::now();
        if (ReplayRequests(server, requests) != 0)
            state.SkipWithError("replay failed");
        rawSeconds += Seconds(start);
        // The next run uploads anew.
        state.PauseTiming();
        // Clears the uploaded mark that would let a further iteration skip the fonts. The timer is
        // paused because this reset belongs to neither side.
        store.db->ExecNonQuery("UPDATE FontFaceWorkgroup SET uploaded = 0;");
        state.ResumeTiming();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["requests"] = static_cast<double>(requestCount);
    state.counters["add_fonts_s"] = addSeconds / n;
    state.counters["raw_http_s"] = rawSeconds / n;
    // Both sums cover the same iterations, so their quotient equals the ratio of the averages.
    state.counters["ratio_vs_raw_http"] = addSeconds / rawSeconds;
    state.counters["upload_bytes_s"] = bytesSeconds;
    std::printf("AddFonts of %zu fonts: %.2f s (goal < 20 s); the same %zu requests by raw GHTTP: %.2f s; "
                "ratio %.2f (goal < 2); of AddFonts, reading the upload bytes alone: %.2f s\n",
                kFonts, addSeconds / n, requestCount, rawSeconds / n, addSeconds / rawSeconds, bytesSeconds);
    // Takes the stub session out of the shared slot, so benchmarks that run later in this process
    // do not inherit it.
    GTressorySessionManager::SetSharedInstance(nullptr);
}
// Wall time is the measure here, since waiting on the network and work on other threads would not
// show in this thread's CPU time.
BENCHMARK(BM_AddFontsVsRawHTTP)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The rows the metadata records are made of, as plain statements: the
// faces with their names, the files of each, the scanned styles of each.
const char* const kPlainSelects[] = {
    "SELECT FontFace.id, FontFace.fontLocation, FontFace.display_name, FontFace.postscript_name, "
    "FontFace.full_name, FontFace.win_full_name, FontFoundry.value, FontFace.legacyGlyphSeal_chk, "
    "FontFace.glyphseal_chk, FontFace.kerning_chk, FontFace.type, FontFace.font_version, FontFace.platform, "
    "FontClassification.value, FontFamily.value FROM FontFace "
    "JOIN FontFoundry ON FontFace.scanned_foundry_id = FontFoundry.id "
    "JOIN FontClassification ON FontFace.scanned_classification_id = FontClassification.id "
    "JOIN FontFamily ON FontFace.family_id = FontFamily.id "
    "JOIN FontFaceWorkgroup ON FontFace.id = FontFaceWorkgroup.FontFace_id "
    "WHERE FontFace.id BETWEEN 1 AND 10000 GROUP BY FontFace.id",
    "SELECT FontFaceFile.FontFace_id, AssetFile.local_path, AssetFile.isDizovariFile, FontFace.fontLocation "
    "FROM FontFace JOIN FontFaceFile ON FontFaceFile.FontFace_id = FontFace.id "
    "JOIN AssetFile ON AssetFile.id = FontFaceFile.AssetFile_id WHERE FontFace.id BETWEEN 1 AND 10000",
    "SELECT FontFaceStyle.FontFace_id, FontStyle.style FROM FontStyle "
    "JOIN FontFaceStyle ON FontFaceStyle.FontStyle_id = FontStyle.id "
    "WHERE FontFaceStyle.IsScanned = 1 AND FontFaceStyle.FontFace_id BETWEEN 1 AND 10000",
};

void BM_QueryForFontMetadataVsSelect(benchmark::State& state)
{
    SBenchStore store;
    store.Make(kFonts, kWorkgroupType_FontServer);
    // No fake server is started in this benchmark. The base URL merely has to be set, as the
    // metadata is built from the local database.
    GOrchidraConfig::SetConfigFileSetting(GOrchidraConfig::GetConfigFileKey_CloudURLBase(),
                                          "https://127.0.0.1:9/");
    GRestFontServerProxy proxy;
    const GFontServerProxy::TIdSet ids = store.Ids();
    sqlite3* raw = nullptr;
    // A read-only connection of its own to the same file, opened after Make has committed, so it
    // sees all the rows and skips the program's database classes.
    sqlite3_open_v2(store.db->GetDatabasePath().c_str(), &raw, SQLITE_OPEN_READONLY, nullptr);

    double querySeconds = 0, selectSeconds = 0;
    size_t records = 0;
    for (auto _ : state)
    {
        // Made anew in each iteration, so the record count is that of one query and not a running
        // total.
        GFontMetadataCollection metadata;
        auto start = std::chrono::steady_clock::now();
        if (proxy.QueryForFontMetadata(ids, metadata) != 0)
            state.SkipWithError("QueryForFontMetadata failed");
        querySeconds += Seconds(start);
        records = metadata.font_metadata.size();

        start = std::chrono::steady_clock::now();
        size_t bytes = 0;
        for (const char* sql : kPlainSelects)
        {
            sqlite3_stmt* statement = nullptr;
            // Preparing and finalizing fall inside the timed part, so the anchor pays for parsing
            // its three statements in every iteration.
            sqlite3_prepare_v2(raw, sql, -1, &statement, nullptr);
            // Asking for the byte length makes SQLite produce each value, numbers included, which
            // it turns into text to measure them. Stepping alone would leave the columns unread.
            while (sqlite3_step(statement) == SQLITE_ROW)
                for (int column = 0; column < sqlite3_column_count(statement); ++column)
                    bytes += static_cast<size_t>(sqlite3_column_bytes(statement, column));
            sqlite3_finalize(statement);
        }
        // Keeps the compiler from dropping the sum, which nothing else uses.
        benchmark::DoNotOptimize(bytes);
        selectSeconds += Seconds(start);
    }
    sqlite3_close(raw);
    const double n = static_cast<double>(state.iterations());
    state.counters["records"] = static_cast<double>(records);
    state.counters["query_s"] = querySeconds / n;
    state.counters["select_s"] = selectSeconds / n;
    state.counters["ratio_vs_select"] = querySeconds / selectSeconds;
    std::printf("QueryForFontMetadata of %zu faces: %.3f s (goal < 2 s); plain SELECTs: %.3f s; ratio %.2f "
                "(goal < 3)\n",
                records, querySeconds / n, selectSeconds / n, querySeconds / selectSeconds);
}
// The times printed are averages over these three iterations.
BENCHMARK(BM_QueryForFontMetadataVsSelect)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
