// Building the similar-font index of 2,000 faces, from the refresh that
// finds them to the flush of the last bucket, through the real Limnograph
// in batches, against its anchor in this one program: the same glyph masks
// drawn in-process with FreeType (the helper's own renderer), one face
// after another, nothing stored. Goal: at least 100 faces a second, within
// 3x of the anchor (anchor_ratio = anchor time / index time, so >= 0.33).
//
// The faces are the DejaVu files left in place, taken in turn; a standalone
// database in the vault, where the helper looks for it, in a sandboxed home.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <boost/make_shared.hpp>

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "FmBenchSupport.h"
#include "FmTestSandbox.h"
#include "GFileSystem.h"
#include "GKSBucket.h"
#include "GKSDiskManager.h"
#include "GKinseekerManager.h"
#include "GLimnographConnector.h"
#include "GLimnographRenderer.h"
#include "GOrchidraConfig.h"
#include "GOrchidraPreferences.h"
#include "GOrchidraSchemaDef.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"

namespace
{
// Row ids run from 1 to this number, and the run is reported as an error unless exactly as many
// faces are found in the buckets afterwards.
const int kFaces = 2000;

// One face as both sides see it: the database rows and the in-process anchor are given the same
// path and PostScript name, so they draw from the same file.
struct SFace
{
    std::string path;
    std::string postscriptName;
};

// Tells when a turn with work has ended (the progress pair 0, 0).
class FcBenchKinseekerManager : public GKinseekerManager
{
public:
    // Stops here and not in the base destructor, because the lock, the condition and the counter
    // below are gone by the time the base is destroyed, and a turn that ends during the stop still
    // calls the override that uses them.
    ~FcBenchKinseekerManager() override { Stop(); }
    void BroadcastRenderingProgress(TUInt32 current, TUInt32 total) override
    {
        // A pair such as (500, 2000) is progress within a turn and is passed over; just (0, 0)
        // counts as an end.
        if (current != 0 || total != 0)
            return;
        std::lock_guard<std::mutex> guard(mLockOfTurns);
        ++mTurnsEnded;
        mTurnEnded.notify_all();
    }
    TUInt32 RecycleAssets() const override { return 0; }
    void WaitForTurn(int turns)
    {
        std::unique_lock<std::mutex> guard(mLockOfTurns);
        // Waits on a count and not on a bare signal, so a turn that ended before this call is
        // still seen and a spurious wake-up goes back to sleep. There is no time limit, so the
        // caller must make sure that a turn has work to do.
        mTurnEnded.wait(guard, [&] { return mTurnsEnded >= turns; });
    }

    std::mutex mLockOfTurns;
    std::condition_variable mTurnEnded;
    // Counts from the creation of this manager, guarded by mLockOfTurns. A new manager starts at
    // 0, so WaitForTurn(1) means its own first turn.
    int mTurnsEnded = 0;
};

// The state shared by all runs of the benchmark. The faces are in id order: faces[0] has row id 1.
struct SSetting
{
    bool ready = false;
    std::string vault;
    std::vector<SFace> faces;
};

// Builds the database once per process and hands back the same object later. Each early return
// leaves ready false, which the benchmark takes as a reason to skip.
SSetting& Setting()
{
    static SSetting setting;
    if (setting.ready)
        return setting;
    // Has to come first: the preferences, the vault and the database set up below belong in the
    // sandboxed home.
    FmTestSandboxInstall();
    // Failures on the way are worth seeing next to the figures.
    GLogger::GetSharedInstance().SetAppender("stdout", new GStdOutLogAppender());
    GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true);
    setting.vault = FmTestMakeTempFolder("vault");
    GOrchidraPreferences::GetSharedInstance().SetVaultPath(setting.vault);
    GSqliteDatabaseConnMgr& connMgr = GSqliteDatabaseConnMgr::GetSharedInstance();
    connMgr.SetDatabase(GFileSystemSpec(setting.vault + "/" + GOrchidraConfig::GetDatabaseFileName()),
                        boost::make_shared<GOrchidraSchemaDef>());
    boost::shared_ptr<GSqliteDatabase> db;
    connMgr.GetDatabaseConnection(db, true, false);

    // Each DejaVu file with its PostScript name (the file name is its name).
    std::vector<SFace> files;
    for (const std::string& path : FmBenchFilesIn("/usr/share/fonts/truetype/dejavu", "ttf"))
    {
        std::string name = GFileSystemSpec::GetLastPathComponent(path);
        // Cuts the extension at the last dot: "DejaVuSans-Bold.ttf" becomes "DejaVuSans-Bold".
        name = name.substr(0, name.rfind('.'));
        files.push_back({path, name});
    }
    if (files.empty())
        return setting;
    // All rows go into one transaction, so SQLite commits once and not for each of the 8,005
    // inserts (5 here and 4 for each face). The rows with id 1 come first because the face rows
    // refer to them.
    std::string sql = "BEGIN;"
                      "INSERT INTO FontFoundry (id, value) VALUES (1, 'Foundry');"
                      "INSERT INTO FontClassification (id, value) VALUES (1, 'Sans');"
                      "INSERT INTO FontFamily (id, value) VALUES (1, 'DejaVu');"
                      "INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) "
                      "VALUES (1, 1, 1, 'DejaVu', 'TrueType');"
                      "INSERT INTO FontWorkgroup (id, name, type, createdBy, creation_date, modifiedBy, "
                      "modification_date) VALUES (1, 'Library', '3', '--', '', '--', '');";
    // Every face has a file of its own (a file is one asset): a link to a
    // DejaVu file.
    const std::string links = FmTestMakeTempFolder("faces");
    for (int id = 1; id <= kFaces; ++id)
    {
        // Goes round the files: with 6 of them, id 1 takes files[1], id 6 takes files[0] and id 7
        // takes files[1] again. It is a copy, since its path is replaced below.
        SFace face = files[static_cast<size_t>(id) % files.size()];
        const std::string n = std::to_string(id);
        const std::string link = links + "/" + n + ".ttf";
        // The folder is new, so the name is free; symlink fails on a name that exists.
        if (::symlink(face.path.c_str(), link.c_str()) != 0)
            return setting;
        face.path = link;
        // The face, its file and the row joining them share one id: for 7 these are face 7, file 7
        // at "7.ttf" and the pair (7, 7), with the face in workgroup 1. EscapeString also supplies
        // the quotes, which is why the SQL text has none around those values.
        sql += "INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
               "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, font_version, "
               "type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, platform, system_font_kind, "
               "serverAssignedUuid, serverAssignedVersion) VALUES (" +
               n + ", 1, 1, 1, 1, " + GSqliteDatabase::EscapeString(face.postscriptName) +
               ", 'D', 'F', 'W', '1', 'TrueType', 3, 77, 5, '2', '2', 0, '', 0);"
               "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (" + n + ", 1);"
               "INSERT INTO AssetFile (id, local_path, local_dir, file_size, isDizovariFile, isReady, mime_type) "
               "VALUES (" + n + ", " + GSqliteDatabase::EscapeString(face.path) + ", " +
               GSqliteDatabase::EscapeString(face.path.substr(0, face.path.rfind('/'))) + ", 10, 1, 1, '');"
               "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) VALUES (" + n + ", " + n + ");";
        setting.faces.push_back(face);
    }
    if (db->ExecNonQuery(sql + "COMMIT;") != 0)
        return setting;
    GLimnographConnector::SetHelperPath(GFileSystemSpec(FM_LIMNOGRAPH_PATH));
    // Set last, once the rows are committed and the helper's path is known.
    setting.ready = true;
    return setting;
}

// Counts from the bucket files on disk and not from a manager's memory, so it shows what was
// really flushed. Ids are distinct within a bucket; a face in two buckets would count twice.
size_t IndexedFaces()
{
    std::vector<GFileSystemSpec> buckets;
    GKSDiskManager::GetSharedInstance().GetAllBucketSpecs(buckets);
    size_t count = 0;
    for (const GFileSystemSpec& bucket : buckets)
    {
        std::set<TUInt32> fonts;
        GKSBucket::FastGetBucketFontIDs(bucket, fonts);
        count += fonts.size();
    }
    return count;
}

void BM_IndexBuildAgainstInProcessMasks(benchmark::State& state)
{
    SSetting& setting = Setting();
    if (!setting.ready)
    {
        state.SkipWithError("no DejaVu fonts in /usr/share/fonts/truetype/dejavu");
        return;
    }
    std::vector<double> indexSeconds, anchorSeconds, ratios;
    size_t indexed = 0, anchorMasks = 0;
    for (auto _ : state)
    {
        // Each iteration needs an empty index. Otherwise the next one would start from the buckets
        // of the one before and not measure a full build. The deletion is kept out of the
        // framework's time.
        state.PauseTiming();
        GFileSystemSpec index;
        GKSDiskManager::GetSharedInstance().GetKinseekerFolderSpec(index);
        (void)GFileSystem::OSDeleteDirectory(index, true);
        state.ResumeTiming();

        // Timed by hand because one iteration holds both the index build and the anchor, and the
        // framework's own figure covers the two together.
        const auto start = std::chrono::steady_clock::now();
        double seconds = 0;
        {
            // Lives in a block of its own so that it has stopped before the buckets are counted
            // and before the anchor starts. The time is read inside the block, which leaves the
            // stop out of it.
            FcBenchKinseekerManager manager;
            if (manager.Start() != 0)
            {
                state.SkipWithError("the index manager did not start");
                return;
            }
            manager.WaitForTurn(1);
            seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        indexed = IndexedFaces();

        // The anchor: the same masks drawn in this process.
        const GKinseekerManager& shared = GKinseekerManager::GetSharedInstance();
        const auto anchorStart = std::chrono::steady_clock::now();
        anchorMasks = 0;
        for (const SFace& face : setting.faces)
        {
            std::map<TUInt32, GKSBitmask> masks;
            // A face that fails to draw adds nothing, so a drop in anchor_masks shows that the
            // anchor did less work.
            if (GLimnographRenderer::RenderGlyphMasks(face.path, face.postscriptName, shared.GetCodepoints(), masks) ==
                0)
                anchorMasks += masks.size();
        }
        const double anchor = std::chrono::duration<double>(std::chrono::steady_clock::now() - anchorStart).count();
        indexSeconds.push_back(seconds);
        anchorSeconds.push_back(anchor);
        // The ratio is taken within each iteration and the median of those is reported, so both
        // times come from the same moment of the machine. An anchor of 10 s beside an index of 20
        // s gives 0.5; higher is better.
        ratios.push_back(seconds > 0 ? anchor / seconds : 0);
    }
    if (indexed != setting.faces.size())
    {
        const std::string error = "only " + std::to_string(indexed) + " faces were indexed";
        state.SkipWithError(error.c_str());
    }
    const double index = FmBenchPercentile(indexSeconds, 50), anchor = FmBenchPercentile(anchorSeconds, 50);
    state.counters["faces"] = static_cast<double>(indexed);
    state.counters["index_s"] = index;
    // Uses the median time: 2,000 faces in 16 s give 125 a second.
    state.counters["faces_per_s"] = index > 0 ? static_cast<double>(setting.faces.size()) / index : 0;
    state.counters["anchor_s"] = anchor;
    state.counters["anchor_faces_per_s"] = anchor > 0 ? static_cast<double>(setting.faces.size()) / anchor : 0;
    state.counters["anchor_masks"] = static_cast<double>(anchorMasks);
    state.counters["anchor_ratio"] = FmBenchPercentile(ratios, 50);
}
// Real time, because the helper process does the drawing and this thread mostly waits; its CPU
// time would leave that work out.
BENCHMARK(BM_IndexBuildAgainstInProcessMasks)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace
