// The upgrade run on 100k faces: from 57 (the oldest start version), from 94
// and from 1008, each to 1011, beside the same rebuilds of "FontFace"
// written as plain SQLite statements in one transaction (the anchor, in the
// same program): rename, create the version's table, copy the rows (a new
// NOT NULL column without default takes 0), drop the old one, create its
// indexes.
//
// The start files are made once by plain SQLite from the hand-written
// fixtures of tests/data/schema-history, the faces copies of the fixture's
// first one, every face in a library, every hundredth with a font file in
// the vault for the display-name rescan of 97 to read (hard links of one
// file, named otherwise than the faces), under the vault's long folder
// names before 64, which the chain renames. Each iteration works on a fresh
// copy.
// The second anchor builds what the run ends on anew: a database of this
// build's schema made by plain SQLite, the upgraded rows inserted row by
// row, then its triggers. Each run's result is checked against the one this
// chain has always given: digests of its schema objects (guard-trigger
// numbers aside, which follow the process's counter) and of every table's
// rows in rowid order (values the run stamps with the day's date aside); a
// mismatch fails the benchmark and prints both.
// Counters: chain_s, plain_s and fresh_s (seconds per run), ratio (chain to
// plain) and fresh_ratio (chain to fresh).

#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "CoreErrorCodes.h"
#include "FmTestSandbox.h"
#include "GChecksum.h"
#include "GFileSystem.h"
#include "GOrchidraConfig.h"
#include "GOrchidraDatabaseUpgradeManager.h"
#include "GOrchidraSchemaDef.h"
#include "GOrchidraSchemaObjects.h"
#include "GSqliteDatabase.h"
#include "GSqliteResultset.h"
#include "GStringUtils.h"
#include "SchemaHistoryFixture.h"

namespace
{
const int kFaces = 100000;
const int kFacesPerFile = 100;
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kVaultFontFolder = "SA/l/TT";
const char* const kLongVaultFontFolder = "SA/local/TrueType";

// The folder of the font files in a start version's vault.
const char* FontFolderOf(const std::string& version)
{
    return std::stoi(version) < 64 ? kLongVaultFontFolder : kVaultFontFolder;
}

class BenchUpgradeManager : public GOrchidraDatabaseUpgradeManager
{
public:
    explicit BenchUpgradeManager(const std::string& root) : m_root(root) {}
    TUInt32 GetVaultRoot(GFileSystemSpec& vaultRoot) override
    {
        vaultRoot = m_root;
        return CoreErrorCodes::kSuccess;
    }

private:
    GFileSystemSpec m_root;
};

std::vector<std::string> Columns(sqlite3* db, const std::string& table)
{
    std::vector<std::string> names;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, ("PRAGMA table_info(" + table + ")").c_str(), -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        names.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    return names;
}

bool Has(const std::vector<std::string>& names, const std::string& name)
{
    for (const std::string& n : names)
        if (n == name)
            return true;
    return false;
}

// The start file of a version with kFaces faces, made once per process.
std::string StartFile(const std::string& version)
{
    FmTestSandboxInstall();
    const std::string path = FmTestMakeTempFolder("upgrade-bench") + "/start-" + version + ".db";
    std::string error;
    if (!SchemaHistory::BuildDatabase(version, path, error))
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return std::string();
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    const std::vector<std::string> faceColumns = Columns(db, "FontFace");
    std::string columns, values;
    for (const std::string& c : faceColumns)
    {
        if (c == "id")
            continue;
        columns += (columns.empty() ? "" : ", ") + c;
        std::string value = c;
        if (c == "postscript_name" || c == "display_name" || c == "full_name")
            value = "'Face-' || n";
        else if (c == "isFavorite")
            value = "n % 10 = 0";
        values += (values.empty() ? "" : ", ") + value;
    }
    const bool datedMembers = Has(Columns(db, "FontFaceWorkgroup"), "date_added");
    // The asset files' folder column came at 91.
    const bool fileFolders = Has(Columns(db, "AssetFile"), "local_dir");
    const std::string fontFolder = FontFolderOf(version);
    const std::string sql =
        "BEGIN; WITH RECURSIVE seq(n) AS (SELECT 3 UNION ALL SELECT n + 1 FROM seq WHERE n < " +
        std::to_string(kFaces) + ") INSERT INTO FontFace (" + columns + ") SELECT " + values +
        " FROM seq, FontFace WHERE FontFace.id = 1; INSERT INTO FontFaceWorkgroup (FontFace_id, FontWorkgroup_id" +
        (datedMembers ? ", date_added" : "") + ") SELECT id, 1" + (datedMembers ? ", '2026-01-02T03:04:05.000Z'" : "") +
        " FROM FontFace WHERE id > 2; " + "INSERT INTO AssetFile (local_path, " + (fileFolders ? "local_dir, " : "") +
        "file_size, isDizovariFile) SELECT '" + fontFolder + "/f' || id || '.ttf', " +
        (fileFolders ? "'" + fontFolder + "', " : "") + "1, 1 FROM FontFace WHERE id % " +
        std::to_string(kFacesPerFile) + " = 0; " +
        "INSERT INTO FontFaceFile (FontFace_id, AssetFile_id) SELECT FontFace.id, AssetFile.id FROM FontFace JOIN "
        "AssetFile ON AssetFile.rowid - 1 = FontFace.id / " +
        std::to_string(kFacesPerFile) + " WHERE FontFace.id % " + std::to_string(kFacesPerFile) + " = 0; COMMIT;";
    const bool ok = SchemaHistory::Exec(db, sql, error);
    sqlite3_close(db);
    if (!ok)
    {
        std::fprintf(stderr, "%s\n", error.c_str());
        return std::string();
    }
    return path;
}

std::string CopyOf(const std::string& path, const std::string& folder)
{
    const std::string copy = folder + "/fonts.db";
    std::remove(copy.c_str());
    std::ifstream in(path, std::ios::binary);
    std::ofstream out(copy, std::ios::binary);
    out << in.rdbuf();
    return copy;
}

// The layouts "FontFace" passes through from a start version on: the
// version's table and indexes, the current one last.
std::vector<SchemaHistory::SLayout> FaceLayouts(const std::vector<std::string>& versions)
{
    std::vector<SchemaHistory::SLayout> layouts;
    std::string error;
    for (const std::string& version : versions)
    {
        SchemaHistory::SLayout layout;
        if (SchemaHistory::ReadLayout("layouts/" + version + "/FontFace.sql", layout, error))
            layouts.push_back(layout);
    }
    GSqliteDatabase fresh(boost::shared_ptr<GSqliteSchemaDef>(new GOrchidraSchemaDef()));
    fresh.OpenInMemoryDatabase();
    GSqliteResultset rs;
    fresh.ExecQuery(&rs,
                    "SELECT type, sql FROM sqlite_master WHERE tbl_name = 'FontFace' AND sql IS NOT NULL AND "
                    "type IN ('table', 'index') ORDER BY type DESC;");
    SchemaHistory::SLayout current;
    current.table = "FontFace";
    for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
    {
        std::string type, sql;
        rs.GetValue(row, 0u, type);
        rs.GetValue(row, 1u, sql);
        if (type == "table")
            current.createTable = sql + ";";
        else
            current.indexes.push_back(sql + ";");
    }
    layouts.push_back(current);
    return layouts;
}

// A column of the rebuilt table, and whether a copy must give it a value
// (NOT NULL without default).
struct SNewColumn
{
    std::string name;
    bool mustBeGiven;
};

std::vector<SNewColumn> NewColumns(sqlite3* db)
{
    std::vector<SNewColumn> columns;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA table_info(FontFace)", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
        columns.push_back({reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                           sqlite3_column_int(st, 3) != 0 && sqlite3_column_type(st, 4) == SQLITE_NULL &&
                               sqlite3_column_int(st, 5) == 0});
    sqlite3_finalize(st);
    return columns;
}

// The anchor: each rebuild as the four statements and the indexes, new
// columns left to their defaults or 0.
bool PlainRebuilds(const std::string& path, const std::vector<SchemaHistory::SLayout>& layouts)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    std::string error;
    bool ok = SchemaHistory::Exec(db, "PRAGMA legacy_alter_table = ON; BEGIN;", error);
    for (const SchemaHistory::SLayout& layout : layouts)
    {
        const std::vector<std::string> old = Columns(db, "FontFace");
        ok = ok &&
             SchemaHistory::Exec(db, "ALTER TABLE FontFace RENAME TO FontFace_upgrade; " + layout.createTable, error);
        std::string columns, values;
        for (const SNewColumn& c : NewColumns(db))
        {
            if (!Has(old, c.name) && !c.mustBeGiven)
                continue;
            columns += (columns.empty() ? "" : ", ") + c.name;
            values += (values.empty() ? "" : ", ") + (Has(old, c.name) ? c.name : std::string("0"));
        }
        std::string sql = "INSERT INTO FontFace (" + columns + ") SELECT " + values +
                          " FROM FontFace_upgrade; DROP TABLE FontFace_upgrade; ";
        for (const std::string& index : layout.indexes)
            sql += index;
        ok = ok && SchemaHistory::Exec(db, sql, error);
    }
    ok = ok && SchemaHistory::Exec(db, "COMMIT;", error);
    if (!ok)
        std::fprintf(stderr, "%s\n", error.c_str());
    sqlite3_close(db);
    return ok;
}

// "2026-01-02T": how the run's own stamps of the day begin.
std::string DayPrefix(std::time_t when)
{
    std::tm utc{};
    gmtime_r(&when, &utc);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%dT", &utc);
    return text;
}

// The first 8 bytes of the text's SHA-256, in hexadecimal.
std::string Hex(const std::string& text)
{
    std::vector<TByte> digest;
    GChecksumUtils::GetSHA256(std::vector<TByte>(text.begin(), text.end()), digest);
    return GStringUtils::HexadecimalString(reinterpret_cast<const char*>(digest.data()), 8);
}

// The digests of a database's schema objects and of its rows; the days'
// prefixes mark the values stamped by the run.
struct SDigests
{
    std::string schema;
    std::string rows;
};

SDigests DigestsOf(const std::string& path, const std::vector<std::string>& runDays)
{
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    std::string schema;
    std::vector<std::string> tables;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT type, name, tbl_name, sql FROM sqlite_master ORDER BY type, name", -1, &st,
                       nullptr);
    while (sqlite3_step(st) == SQLITE_ROW)
    {
        std::string line;
        for (int c = 0; c < 4; ++c)
        {
            const unsigned char* text = sqlite3_column_text(st, c);
            line += std::string(text ? reinterpret_cast<const char*>(text) : "NULL") + '\x1f';
        }
        schema += GOrchidraSchemaObjects::NormaliseTriggerNumbers(line) + '\n';
        if (std::string(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))) == "table")
            tables.push_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    }
    sqlite3_finalize(st);
    std::string rows;
    for (const std::string& table : tables)
    {
        rows += "table " + table + '\n';
        sqlite3_prepare_v2(db, ("SELECT * FROM \"" + table + "\" ORDER BY rowid").c_str(), -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
        {
            for (int c = 0; c < sqlite3_column_count(st); ++c)
            {
                const int type = sqlite3_column_type(st, c);
                std::string value = type == SQLITE_NULL
                                        ? std::string()
                                        : std::string(reinterpret_cast<const char*>(sqlite3_column_blob(st, c)),
                                                      static_cast<size_t>(sqlite3_column_bytes(st, c)));
                for (const std::string& day : runDays)
                    if (type == SQLITE_TEXT && value.compare(0, day.size(), day) == 0)
                        value = "<run time>";
                rows += std::to_string(type) + ':' + value + '\x1f';
            }
            rows += '\n';
        }
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return {Hex(schema), Hex(rows)};
}

// The other anchor: a database of this build's schema made by plain SQLite,
// its tables and indexes, the rows of the upgraded file inserted table by
// table in rowid order (row by row, as writes fill a database: a plain
// SELECT * would let SQLite copy the pages), then its triggers (the guards
// would want the tables in the order of their references); one transaction.
bool FreshBuild(const std::string& upgraded, const std::string& path)
{
    struct SObject
    {
        std::string type;
        std::string table;
        std::string sql;
    };
    std::vector<SObject> objects;
    {
        GSqliteDatabase fresh(boost::shared_ptr<GSqliteSchemaDef>(new GOrchidraSchemaDef()));
        fresh.OpenInMemoryDatabase();
        GSqliteResultset rs;
        fresh.ExecQuery(&rs,
                        "SELECT type, name, sql FROM sqlite_master WHERE sql IS NOT NULL AND name NOT LIKE 'sqlite%' "
                        "ORDER BY rowid;");
        for (unsigned int row = 0; row < rs.GetRowCount(); ++row)
        {
            std::string type, name, sql;
            rs.GetValue(row, 0u, type);
            rs.GetValue(row, 1u, name);
            rs.GetValue(row, 2u, sql);
            objects.push_back({type, type == "table" ? name : std::string(), sql + ";"});
        }
    }
    sqlite3* db = nullptr;
    sqlite3_open(path.c_str(), &db);
    std::string error;
    bool ok = SchemaHistory::Exec(db, "ATTACH DATABASE '" + upgraded + "' AS up; BEGIN;", error);
    for (const SObject& object : objects)
        if (object.type != "trigger")
            ok = ok && SchemaHistory::Exec(db, object.sql, error);
    for (const SObject& object : objects)
        if (!object.table.empty())
            ok = ok && SchemaHistory::Exec(
                           db, "INSERT INTO main." + object.table + " SELECT * FROM up." + object.table +
                                       " ORDER BY rowid;",
                           error);
    for (const SObject& object : objects)
        if (object.type == "trigger")
            ok = ok && SchemaHistory::Exec(db, object.sql, error);
    ok = ok && SchemaHistory::Exec(db, "PRAGMA user_version = " + std::to_string(GOrchidraSchemaDef::GetStaticSchemaVersion()) + "; COMMIT;", error);
    if (!ok)
        std::fprintf(stderr, "%s\n", error.c_str());
    sqlite3_close(db);
    return ok;
}

double Seconds(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

void RunUpgrade(benchmark::State& state, const std::string& version, const std::vector<std::string>& faceVersions,
                const SDigests& expected)
{
    GOrchidraConfig::SetProductMode(GOrchidraConfig::eStandalone, true);
    const std::string start = StartFile(version);
    if (start.empty())
    {
        state.SkipWithError("no start file");
        return;
    }
    const std::vector<SchemaHistory::SLayout> layouts = FaceLayouts(faceVersions);
    double chain = 0;
    double plain = 0;
    double freshBuild = 0;
    for (auto _ : state)
    {
        const std::string vault = FmTestMakeTempFolder("upgrade-bench-vault");
        const std::string fontFolder = vault + "/" + FontFolderOf(version);
        GFileSystem::OSCreateDirectory(GFileSystemSpec(fontFolder), true);
        {
            std::ifstream in(kFontFile, std::ios::binary);
            std::ofstream out(fontFolder + "/font.ttf", std::ios::binary);
            out << in.rdbuf();
        }
        for (int id = kFacesPerFile; id <= kFaces; id += kFacesPerFile)
            ::link((fontFolder + "/font.ttf").c_str(), (fontFolder + "/f" + std::to_string(id) + ".ttf").c_str());
        std::string copy = CopyOf(start, vault);
        BenchUpgradeManager manager(vault);
        const std::time_t runBegan = std::time(nullptr);
        auto began = std::chrono::steady_clock::now();
        if (manager.UpgradeSchema(GFileSystemSpec(copy)) != 0)
        {
            state.SkipWithError("upgrade failed");
            return;
        }
        chain += Seconds(began);
        const SDigests got = DigestsOf(copy, {DayPrefix(runBegan), DayPrefix(std::time(nullptr))});
        if (got.schema != expected.schema || got.rows != expected.rows)
        {
            std::fprintf(stderr, "from %s: schema %s rows %s, expected schema %s rows %s\n", version.c_str(),
                         got.schema.c_str(), got.rows.c_str(), expected.schema.c_str(), expected.rows.c_str());
            state.SkipWithError("the upgraded file differs from the chain's known result");
            return;
        }
        const std::string freshPath = vault + "/fresh.db";
        began = std::chrono::steady_clock::now();
        if (!FreshBuild(copy, freshPath))
        {
            state.SkipWithError("fresh build failed");
            return;
        }
        freshBuild += Seconds(began);
        copy = CopyOf(start, vault);
        began = std::chrono::steady_clock::now();
        if (!PlainRebuilds(copy, layouts))
        {
            state.SkipWithError("plain rebuilds failed");
            return;
        }
        plain += Seconds(began);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["chain_s"] = chain / runs;
    state.counters["plain_s"] = plain / runs;
    state.counters["fresh_s"] = freshBuild / runs;
    state.counters["ratio"] = plain > 0 ? chain / plain : 0;
    state.counters["fresh_ratio"] = freshBuild > 0 ? chain / freshBuild : 0;
    state.counters["rebuilds"] = static_cast<double>(layouts.size());
}

// The expected digests are those of the chain with SQLite checking every
// copied row itself; a change to a step's result changes them on purpose.

// From 57 "FontFace" is rebuilt at 68, 72, 75, 80, 91, 93, 94 and at the
// versions from 94 on.
void BM_Upgrade57To1011(benchmark::State& state)
{
    RunUpgrade(state, "57",
               {"68", "72", "75", "80", "91", "93", "94", "97", "98", "107", "110", "1004", "1005", "1006"},
               {"F6511C0C509C16AA", "D00CBD2CF7004CEF"});
}
BENCHMARK(BM_Upgrade57To1011)->Unit(benchmark::kSecond)->Iterations(1);

// From 94 "FontFace" is rebuilt at 97, 98, 107, 110, 1004, 1005 and 1006,
// and to this build's text at the end.
void BM_Upgrade94To1011(benchmark::State& state)
{
    RunUpgrade(state, "94", {"97", "98", "107", "110", "1004", "1005", "1006"},
               {"6126ADC963187642", "B3815B48BD5C7A81"});
}
BENCHMARK(BM_Upgrade94To1011)->Unit(benchmark::kSecond)->Iterations(1);

void BM_Upgrade1008To1011(benchmark::State& state)
{
    RunUpgrade(state, "1008", {}, {"020521D117ABCEC6", "A18B9FEB7FD6CBF2"});
}
BENCHMARK(BM_Upgrade1008To1011)->Unit(benchmark::kSecond)->Iterations(1);
}  // namespace
