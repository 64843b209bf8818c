// From the start of the real agent to a fresh fontconfig client listing
// 5,000 user-permanent faces that the last stop parked (goal: under 5 s),
// beside the anchor: fc-cache -f over the same 5,000 files, in this program.
// The files are hard links of one DejaVu copy, so that fontconfig sees 5,000
// files without 5,000 copies on disk.

#include <benchmark/benchmark.h>

#include <fontconfig/fontconfig.h>

#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include <spawn.h>
#include <sys/wait.h>

#include "FcAgentProcess.h"
#include "FmTestSandbox.h"
#include "GLogger.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFacade.h"
#include "GSqliteDatabase.h"

namespace
{
typedef std::chrono::steady_clock TClock;
constexpr int kFaces = 5000;
const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

double SecondsSince(TClock::time_point start)
{
    return std::chrono::duration<double>(TClock::now() - start).count();
}

// How many of the files a fontconfig client that starts now lists.
int CountListed(const std::set<std::string>& files)
{
    FcConfig* config = FcInitLoadConfigAndFonts();
    FcFontSet* fonts = config != nullptr ? FcConfigGetFonts(config, FcSetSystem) : nullptr;
    int listed = 0;
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i)
    {
        FcChar8* file = nullptr;
        if (FcPatternGetString(fonts->fonts[i], FC_FILE, 0, &file) != FcResultMatch)
            continue;
        char real[PATH_MAX];
        if (::realpath(reinterpret_cast<const char*>(file), real) != nullptr && files.count(real) != 0)
            ++listed;
    }
    if (config != nullptr)
        FcConfigDestroy(config);
    return listed;
}

bool RunProgram(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (::posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct SFixture
{
    std::string folder;
    std::set<std::string> files;
    bool ready = false;

    SFixture()
    {
        FmTestSandboxInstall();
        GLogger::GetSharedInstance().ResetAllLoggingLevels();
        if (GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true) != 0)
            return;
        {
            // A first run makes the vault and its database.
            FcAgentProcess agent;
            if (!agent.StartService())
                return;
            agent.Signal(SIGTERM);
            if (agent.WaitForExit() != 0)
                return;
        }
        folder = FmTestMakeTempFolder("startup-bench");
        const std::string first = folder + "/face0.ttf";
        std::filesystem::copy_file(kDejaVu, first);
        std::string sql = "BEGIN;"
                          "INSERT INTO FontFoundry (id, value) VALUES (901, 'Foundry');"
                          "INSERT INTO FontClassification (id, value) VALUES (901, 'Sans');"
                          "INSERT INTO FontFamily (id, value) VALUES (901, 'Family');"
                          "INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) "
                          "VALUES (901, 901, 901, 'Family', 'TrueType');"
                          "INSERT INTO FontWorkgroup (id, name, type, createdBy, creation_date, modifiedBy, "
                          "modification_date) VALUES (901, 'Bench', '1', '--', '', '--', '');";
        for (int i = 0; i < kFaces; ++i)
        {
            const std::string path = folder + "/face" + std::to_string(i) + ".ttf";
            if (i != 0)
                std::filesystem::create_hard_link(first, path);
            files.insert(path);
            const std::string n = std::to_string(i + 1);
            sql += "INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
                   "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, "
                   "font_version, type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, platform, "
                   "system_font_kind) VALUES (" +
                   n + ", 901, 901, 901, 901, 'DejaVuSans', 'DejaVuSans', 'F', 'W', '1.0', 'TrueType', 0, " + n +
                   ", 0, '2', '2', 0);"
                   "INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile, isReady) VALUES (" +
                   n + ", '" + path + "', '" + folder + "', 1, 1, 1);"
                   "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (" + n + ", " + n + ");"
                   "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (" + n + ", 901);"
                   "INSERT INTO FontActivation (face_id, user_id, status, activationID) VALUES (" + n +
                   ", 0, '8', 0);";
        }
        sql += "COMMIT;";
        GFileSystemSpec database;
        if (GOrchidraFacade::GetFontVaultPath(database) != 0)
            return;
        database.AppendPathComponent(GOrchidraConfig::GetDatabaseFileName());
        GSqliteDatabase db;
        ready = db.Open(database, false) == 0 && db.ExecNonQuery(sql) == 0;
    }
};

SFixture& Fixture()
{
    static SFixture fixture;
    return fixture;
}

void BM_AgentStartToPermanentFacesListed(benchmark::State& state)
{
    SFixture& fixture = Fixture();
    if (!fixture.ready)
    {
        state.SkipWithError("fixture not ready");
        return;
    }
    double agentSeconds = 0;
    double anchorSeconds = 0;
    for (auto _ : state)
    {
        const TClock::time_point start = TClock::now();
        FcAgentProcess agent;
        if (!agent.Start({"-standalone"}))
        {
            state.SkipWithError("agent did not start");
            return;
        }
        int listed = 0;
        while (SecondsSince(start) < 120 && (listed = CountListed(fixture.files)) < kFaces)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        agentSeconds = SecondsSince(start);
        state.counters["listed"] = listed;
        // The stop parks them again for the next start.
        agent.Signal(SIGTERM);
        (void)agent.WaitForExit(120000);

        const TClock::time_point anchor = TClock::now();
        if (!RunProgram({"fc-cache", "-f", fixture.folder}))
            state.SkipWithError("fc-cache failed");
        anchorSeconds = SecondsSince(anchor);
    }
    state.counters["agent_s"] = agentSeconds;
    state.counters["fc_cache_s"] = anchorSeconds;
    state.counters["ratio"] = anchorSeconds > 0 ? agentSeconds / anchorSeconds : 0;
}
BENCHMARK(BM_AgentStartToPermanentFacesListed)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
}  // namespace
