// Repairing a library's missing fonts from a folder of 10,000 files that
// are no fonts (the walk, the first-bytes check of each file, no helper
// started), beside the anchor: a plain recursive walk of the same folder
// that opens each regular file and reads its first 4 bytes.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <boost/make_shared.hpp>

#include "FmTestSandbox.h"
#include "GFileSystemSpec.h"
#include "GOrchidraConfig.h"
#include "GOrchidraFontManager.h"
#include "GOrchidraSchemaDef.h"
#include "GSqliteDatabase.h"
#include "GSqliteDatabaseConnMgr.h"

namespace
{
// Two timed loops share one folder of text files. The first runs the font manager's repair against
// a database whose single face is marked missing, and the second opens each file itself. Folder()
// builds the files on its first call and keeps them for the process, so both loops walk the same
// tree and its making stays out of the timings. Both report iterations times kFiles as items, so
// their per-file rates can be compared directly. Each loop also checks its outcome and skips with
// an error when the expected work did not happen.
const int kFiles = 10000;

// Counts helper connections; the run must open none.
class CountingFontManager : public GOrchidraFontManager
{
public:
    // The count goes up before the null is returned, so the loop sees that an analyzer was asked
    // for whatever the caller makes of the null.
    std::unique_ptr<GFontFileAnalyzer> NewFontFileAnalyzer() override
    {
        ++opened;
        return nullptr;
    }
    int opened = 0;
};

// The folder: 100 subfolders of 100 small text files each.
const std::string& Folder()
{
    // The static's initializer runs once, and it installs the sandbox before the first temp folder
    // is made.
    static const std::string folder = [] {
        FmTestSandboxInstall();
        const std::string root = FmTestMakeTempFolder("files");
        for (int f = 0; f < kFiles; ++f)
        {
            const std::string sub = root + "/d" + std::to_string(f / 100);
            // True for the first file of each subfolder, so the directory exists before a stream
            // opens in it: file 200 creates d2, and files 201 to 299 reuse it.
            if (f % 100 == 0)
                std::filesystem::create_directory(sub);
            std::ofstream(sub + "/file" + std::to_string(f) + ".txt") << "not a font, file " << f << "\n";
        }
        return root;
    }();
    return folder;
}

// A database with one library holding one missing face.
bool SetUpDatabase()
{
    if (GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true) != 0)
        return false;
    const std::string file = FmTestMakeTempFolder("db") + "/fonts.db";
    boost::shared_ptr<GSqliteSchemaDef> schema(new GOrchidraSchemaDef());
    GSqliteDatabaseConnMgr& connMgr = GSqliteDatabaseConnMgr::GetSharedInstance();
    if (connMgr.SetDatabase(GFileSystemSpec(file), schema) != 0)
        return false;
    boost::shared_ptr<GSqliteDatabase> db;
    if (connMgr.GetDatabaseConnection(db, true, false) != 0)
        return false;
    // The rows all use id 1, which the repair call later passes as its library.
    const TUInt32 inserted = db->ExecNonQuery(
               "INSERT INTO FontWorkgroup (id, name, type) VALUES (1, 'Library', '3');"
               "INSERT INTO FontFoundry (id, value) VALUES (1, 'Foundry');"
               "INSERT INTO FontClassification (id, value) VALUES (1, 'Sans');"
               "INSERT INTO FontFamily (id, value) VALUES (1, 'Family');"
               "INSERT INTO FamilyGroup (id, foundry_id, family_id, scanned_name, font_type) "
               "VALUES (1, 1, 1, 'Family', 'TrueType');"
               "INSERT INTO FontFace (id, scanned_foundry_id, scanned_classification_id, family_id, "
               "scanned_family_group_id, postscript_name, display_name, full_name, win_full_name, "
               "font_version, type, kerning_chk, glyphseal_chk, legacyGlyphSeal_chk, fontLocation, "
               "platform, system_font_kind) VALUES (1, 1, 1, 1, 1, 'PS', 'Face', 'Face', 'Face', '1.0', "
               "'TrueType', 0, 7, 0, '2', '2', 0);"
               "INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id) VALUES (1, 1);");
    const TUInt32 missing = GOrchidraSql::SetActivationState(db, 1, kActivationMode_missing, 0);
    return inserted == 0 && missing == 0;
}

void BM_RepairAllMissingFontsFromNonFonts(benchmark::State& state)
{
    // Must come before SetUpDatabase, which makes a temp folder of its own but leaves installing
    // the sandbox to Folder().
    const std::string folder = Folder();
    if (!SetUpDatabase())
    {
        state.SkipWithError("no database");
        return;
    }
    CountingFontManager manager;
    for (auto _ : state)
    {
        // The counter is not reset between iterations, so one request for an analyzer at any point
        // ends the run.
        if (manager.RepairAllMissingFontsInWorkgroup(GFileSystemSpec(folder), 1) != 0 || manager.opened != 0)
        {
            state.SkipWithError("repair failed or started the helper");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_RepairAllMissingFontsFromNonFonts)->Unit(benchmark::kMillisecond);

void BM_RawWalkReadingFourBytes(benchmark::State& state)
{
    const std::string folder = Folder();
    for (auto _ : state)
    {
        size_t read = 0;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        {
            // The walk also yields the 100 subfolders, which must not count as files.
            if (!entry.is_regular_file())
                continue;
            const int fd = ::open(entry.path().c_str(), O_RDONLY);
            char head[4];
            if (fd >= 0 && ::read(fd, head, sizeof head) == 4)
                ++read;
            if (fd >= 0)
                ::close(fd);
        }
        // A failed open or a short read leaves the count under 10,000, so an incomplete walk is
        // not reported as a fast one.
        if (read != static_cast<size_t>(kFiles))
        {
            state.SkipWithError("files missing");
            return;
        }
    }
    state.SetItemsProcessed(state.iterations() * kFiles);
}
BENCHMARK(BM_RawWalkReadingFourBytes)->Unit(benchmark::kMillisecond);
}  // namespace
